// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The accuracy workbench: how well the sensor reads a set of test lights,
// and a correction matrix that reads them better.
//
// The lights: on the simulated card, typed in the light grammar
// ("A;D65;F11@300lx") and stepped by the program, each reference computed
// from its spectrum; with a real card, typed with their reference meter's
// readings (NAME=x,y,lux;...) or imported from its CSV file (X, Y, Z or x, y
// and lux per light), each set by the user when asked.
// "Measure" holds the range chosen (the high one unless told otherwise) and
// averages a number of readings of each light after it settled; a light
// whose reading cut a channel off or left one at 0 is marked and left out of
// the summaries and the fit; the table shows each light's reference, reading
// and errors (Δx, Δy, Δu′v′, ΔCCT, ΔDuv, lux %), the summary below it, and
// the uv diagram arrows from each reference to its reading.
//
// "Fit" fits a 3 × 3 matrix from the recorded channel values to the
// references of every light not ticked in the "Check" column (absolute or
// relative weighting, each light with its "Weight"; lights ticked "Hold
// exact" read exactly by the matrix), and compares it, light by light and in
// the summary, with the calibration in force: on the checking lights, on
// each fitting light when the matrix is fitted without it (left out), and on
// the lights ticked "Must keep". A light the fit reads worse is red. Changing
// a mark fits again. "Apply" hands the matrix to the main window, which puts
// it into the calibration editor's working copy for the range measured in,
// from where the card and file paths write it (nothing is put in when the
// editor, opened for it, could not read the card); when the fit is worse it
// asks first, naming the figures, Cancel the default. "Export" writes the
// table and the matrix as CSV.
//
// The diagram draws the errors as they are measured, in CIE 1976 u′v′, with
// a circle of the checking tolerance (the "Tolerance" box, Δu′v′ 0.005 unless
// set) around each reference.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Accuracy.h"
#include "AccuracyRun.h"
#include "Measurement.h"
#include "MessageBoxes.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace chroma {

class AccuracyDiagram;

// The checking tolerance the diagram draws unless the user sets another: a
// Δu′v′ of 0.005, about the least colour difference a viewer sees between
// two whites side by side.
inline constexpr double kCheckingTolerance = 0.005;

// What the workbench asks of the program around it.
struct AccuracyEnvironment {
    // The lights of the simulated card from their text; unset with a real
    // card (the lights come from a reference file).
    std::function<TestLightsParse(const std::string&)> simulatedLights;
    // Holds a range (0 low, 1 high, 2 low with high sensitivity) for the run,
    // or, with none, gives the ranging back as it was.
    std::function<void(std::optional<int>)> holdRange;
    // The run ended: the simulated card gets its own light back.
    std::function<void()> runEnded;
    // Puts the matrix (X, Y, Z from the channel values of the range) into
    // the calibration's working copy; false when it could not (the host has
    // told why).
    std::function<bool(int range, const Matrix3x3&)> applyMatrix;
    // A run ended with these readings, made in this range: the calibration
    // editor predicts from them what a write changes.
    std::function<void(int range, const std::vector<LightReading>&)> runMeasured;
    // File choosers (title, filter); an empty answer cancels. Default: the
    // Qt file dialogs.
    std::function<QString(const QString&, const QString&)> chooseSaveFile;
    std::function<QString(const QString&, const QString&)> chooseOpenFile;
};

class frmAccuracy : public QWidget {
  public:
    // The table's columns, in order.
    enum Column {
        ColLight,
        ColCheck,     // a checking light: never fitted on
        ColWeight,    // the light's weight in the fit
        ColHold,      // held exact by the fit
        ColMustKeep,  // the fit must not read it worse
        ColRefX,
        ColRefY,
        ColRefCct,
        ColRefDuv,
        ColRefLux,
        ColX,
        ColY,
        ColCct,
        ColDuv,
        ColLux,
        ColDx,
        ColDy,
        ColDuvPrime,  // through the calibration in force
        ColFitDuvPrime,
        ColLeftOutDuvPrime,  // a fitting light, through the fit without it
        ColDCct,
        ColFitDCct,
        ColDDuv,
        ColLuxPct,
        ColFitLuxPct,
        ColumnCount
    };

    frmAccuracy(MessageBoxes& messages, AccuracyEnvironment host, QWidget* parent = nullptr);
    ~frmAccuracy() override;

    // The lights to measure, as the text box holds them.
    void setLightsText(const QString& text);
    // A reference meter's file: its lights replace the list.
    bool importReferences(const QString& file);
    // Readings averaged per light.
    void setTicks(int ticks);
    // The range to measure in: 0 low, 1 high, 2 low with high sensitivity.
    void setRange(int range);
    // The range the readings were made in.
    int measuredRange() const { return measuredRange_; }

    // Starts measuring the lights; false when there are none (told).
    bool measure();
    // Stops a run; what was measured stays.
    void stop();
    bool running() const { return static_cast<bool>(run_); }
    // Each reading of the main window while the workbench is open.
    void addReading(const Measurement& m);

    // Fits on the ticked lights; false when it cannot (told).
    bool fit();
    bool apply();
    bool exportCsv(const QString& file);

    void setWeighting(FitWeighting w);
    // The marks of a light (by row): a fitting light is one not marked for
    // checking. Each fits again when there is a fit.
    void setFitting(int row, bool fitting) { setChecking(row, !fitting); }
    void setChecking(int row, bool checking);
    void setWeight(int row, double weight);
    void setHoldExact(int row, bool hold);
    void setMustKeep(int row, bool keep);
    // The checking tolerance drawn on the diagram, in Δu′v′.
    void setTolerance(double duvPrime);
    double tolerance() const;
    // The last fit's comparison with the calibration in force.
    const FitComparison& comparison() const { return comparison_; }
    // The verdict shown under the summary (red when the fit is worse).
    QString verdictText() const;

    const std::vector<LightReading>& readings() const { return readings_; }
    const std::optional<Matrix3x3>& matrix() const { return matrix_; }
    QString summaryText() const;
    QString progressText() const;
    AccuracyDiagram* diagram() const { return diagram_; }
    QTableWidget* table() const { return table_; }

  protected:
    // Closing the window ends a run: the range and the averaging go back.
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void askForLight();
    void finishRun();
    void showTable();
    void showDiagram();
    std::vector<FitLight> fitLights() const;
    // Fits on the marks as they are; tells why not only when asked to.
    bool refit(bool tell);
    void markChanged();
    void exportClicked();
    void importClicked();

    MessageBoxes& messages_;
    AccuracyEnvironment host_;
    QLineEdit* txtLights_ = nullptr;
    QSpinBox* spnTicks_ = nullptr;
    QComboBox* cmbRange_ = nullptr;
    QPushButton* cmdMeasure_ = nullptr;
    QPushButton* cmdStop_ = nullptr;
    QPushButton* cmdImport_ = nullptr;
    QComboBox* cmbWeighting_ = nullptr;
    QPushButton* cmdFit_ = nullptr;
    QPushButton* cmdApply_ = nullptr;
    QPushButton* cmdExport_ = nullptr;
    QLabel* lblProgress_ = nullptr;
    QLabel* lblSummary_ = nullptr;
    QLabel* lblMatrix_ = nullptr;
    QLabel* lblVerdict_ = nullptr;
    QDoubleSpinBox* spnTolerance_ = nullptr;
    QTableWidget* table_ = nullptr;
    AccuracyDiagram* diagram_ = nullptr;

    // Lights from a reference file (a real card), or none: the text box.
    std::vector<TestLight> imported_;
    std::unique_ptr<AccuracyRun> run_;
    std::vector<LightReading> readings_;
    // Per reading, the user's marks.
    struct Marks {
        bool checking = false;
        double weight = 1.0;
        bool holdExact = false;
        bool mustKeep = false;
    };
    std::vector<Marks> marks_;
    std::optional<Matrix3x3> matrix_;
    FitComparison comparison_;
    int measuredRange_ = kWorkbenchRange;
    bool asking_ = false;
};

}  // namespace chroma
