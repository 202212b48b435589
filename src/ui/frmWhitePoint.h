// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The white point window: its whole background is one colour patch that the
// sensor looks at. The patch is a preset, three sliders set by hand, the
// brightest display colour of a chromaticity, or a slowly cycling hue. The
// window also takes the grey reference of the sRGB output ("Set Grey") and
// calibrates the "CCM: sRGB" matrix from seven measured patches
// ("Calibrate"), keeping the worksheet of the fit for the user to see and
// save.
//
// The controls sit in a panel across the top of the window; the rest of the
// window shows the patch. F11 (or the "Full-screen patch" button) lets the
// patch alone fill the screen, so that a sensor in front of the monitor sees
// nothing else; Esc or F11 brings the controls back.
//
// Setting a slider or writing a text box from code runs the same handler as
// the user's change. A text box takes its entry when the text ends in a
// carriage return: Enter in the box, or code writing "value\r".

#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MatrixFit.h"
#include "WhitePointHost.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTableWidget;
class QTimer;

namespace chroma {

class MessageBoxes;

// A preset patch: button caption and its colour.
struct PatchPreset {
    const char* caption;
    int red, green, blue;
};
// Red, Green, Blue, Cyan, Magenta, Yellow, White, Grey.
extern const std::array<PatchPreset, 8> kPatchPresets;

// What an ideal sRGB display shows for the calibration patches 0..6 (the
// presets with the same index): chromaticity x, y and luminance Y relative
// to white.
struct PatchTarget {
    double x, y, Y;
};
extern const std::array<PatchTarget, 7> kPatchTargets;
// X, Y, Z of a target: X = xY/y, Z = (1 - x - y)Y/y.
std::array<double, 3> targetXyz(const PatchTarget& t);

// The rows of a calibration and, when done, its fit, as CSV text: one line
// per patch (target X, Y, Z; measured red, green, blue; residual X, Y, Z
// after the fit), then the fitted matrix.
std::string worksheetCsv(const std::vector<FitRow>& rows, const std::optional<SrgbFit>& fit);

class frmWhitePoint : public QWidget {
  public:
    frmWhitePoint(WhitePointHost& host, MessageBoxes& messages, QWidget* parent = nullptr);
    ~frmWhitePoint() override;

    // Paints the brightest display colour of a chromaticity: x, y, or u, v
    // when useUV. The chromaticity is remembered for the scale slider even
    // when the call is ignored; calls from the measurement (fromDUT) are
    // ignored unless cbFromDut is checked.
    void setWhitePointBackColor(float a, float b, bool useUV, bool fromDUT);

    // Handlers, public so that the main window and tests can run them.
    void cmdSetColor_Click(int index);
    void cmdSetGrey_Click();
    void cmdCalibrate_Click();
    void cbLoopBorder_Click();
    void cbFromDut_Click();
    void hscRGB_Change(int index);
    void tbRGB_Change(int index, const std::string& text);
    void tmrLoopSrgb_Timer();
    void tmrCalRGB_Timer();
    void cmdSaveWorksheet_Click();

    // On: hides the controls and lets the patch fill the screen. Off: shows
    // the controls again, in the window's former state and geometry.
    void showPatchFullScreen(bool on);
    bool patchFullScreen() const { return patchFullScreen_; }
    // The part of the window that shows nothing but the patch.
    QRect patchArea() const;

    // Writes text into tbRGB(index) as code does: the box shows it up to the
    // first carriage return, and its change handler runs.
    void writeTbRGB(int index, const std::string& text);

    // The patch as a packed colour red + 256 green + 65536 blue.
    std::int32_t patchColour() const { return patchColour_; }
    // What the screen gives as a light source: the patch while the window is
    // shown, black (0) while it is hidden or closed.
    std::int32_t screenColour() const { return shown_ ? patchColour_ : 0; }
    // Told every change of screenColour.
    std::function<void(std::int32_t)> onScreenColour;
    double scale() const { return scale_; }
    int loopPhase() const { return loopPhase_; }
    bool calibrating() const { return calibrating_; }
    int patchIndex() const { return patchIndex_; }

    // The calibration worksheet: the rows recorded so far and the fit.
    const std::vector<FitRow>& worksheetRows() const { return rows_; }
    const std::optional<SrgbFit>& worksheetFit() const { return fit_; }
    // The worksheet's own window ("sRGB:Worksheet"), shown when a fit is done.
    QWidget* worksheetWindow() const { return fraWorksheet_; }
    // Writes worksheetCsv to path; false (and a message) when it cannot.
    bool saveWorksheet(const std::string& path);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void load();
    void rewriteTbRGB(int index);
    void setPatch(std::int32_t packed);
    void tellScreen();
    void setLoopChecked(bool checked);
    void showWorksheet();
    void finishCalibration();

    WhitePointHost& host_;
    MessageBoxes& messages_;

    QWidget* fraControls_ = nullptr;
    QGroupBox* fraColors_ = nullptr;
    std::array<QPushButton*, 8> cmdSetColor_{};
    QPushButton* cmdSetGrey_ = nullptr;
    QPushButton* cmdCalibrate_ = nullptr;
    QCheckBox* cbLoopBorder_ = nullptr;
    std::array<QScrollBar*, 4> hscRGB_{};
    std::array<QLineEdit*, 4> tbRGB_{};
    QGroupBox* fraHidden_ = nullptr;
    QCheckBox* cbFromDut_ = nullptr;
    QTimer* tmrLoopSrgb_ = nullptr;
    QTimer* tmrCalRGB_ = nullptr;
    QWidget* fraWorksheet_ = nullptr;
    QTableWidget* tblWorksheet_ = nullptr;
    QLabel* lblMatrix_ = nullptr;
    QPushButton* cmdSaveWorksheet_ = nullptr;
    QPushButton* cmdFullScreen_ = nullptr;

    bool patchFullScreen_ = false;
    QRect formerGeometry_;  // before the full-screen patch
    Qt::WindowStates formerState_;

    int margin_ = 0;
    bool loaded_ = false;
    double scale_ = 1.0;
    float lastA_ = 0.0F;
    float lastB_ = 0.0F;
    bool lastUV_ = false;
    std::int32_t patchColour_ = 0;
    bool shown_ = false;
    std::int32_t toldScreen_ = 0;  // black until the window is shown

    int loopPhase_ = 0;
    int loopChannel_ = 0;
    int loopDirection_ = 0;
    int loopStep_ = 0;

    bool calibrating_ = false;
    int patchIndex_ = 0;
    int calRange_ = 0;  // the range index the patches are read in
    std::vector<FitRow> rows_;
    std::optional<SrgbFit> fit_;
};

}  // namespace chroma
