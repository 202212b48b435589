// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The main window: live colour measurement. A 100 ms read timer drives the
// measuring cycle; every number goes through showValue into its display slot
// and label.
//
// One tick, when measuring: the controls' state as CycleSettings -> the
// measuring cycle (MeasurementCycle: channels, codes, noise -> X, Y, Z ->
// sRGB colour -> x, y -> u, v -> CCT, Duv -> lux and full scales) -> every
// value shown, the graphs and the colour name -> range control ->
// light-change check. When not measuring, the tick prepares the sensor
// instead.

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QString>
#include <array>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Accuracy.h"
#include "AccuracyRun.h"
#include "CalibrationTable.h"
#include "LoadCalibration.h"
#include "Measurement.h"
#include "MeasurementCycle.h"
#include "MessageBoxes.h"
#include "Meter.h"
#include "MeterFace.h"
#include "RememberedSettings.h"
#include "RunLights.h"
#include "SensorRegisters.h"
#include "SrgbMatrix.h"
#include "WhitePointHost.h"
#include "WindowPlaceKeeper.h"
#include "clsMPA.h"

class QAction;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSlider;
class QTimer;

namespace chroma {

class frmAlsDrv;
class frmEEprom;
class frmAccuracy;
class frmChart;
class frmSnapshots;
class MeterGraphs;
class ReadingHistory;
class clsEEprom;
class frmWhitePoint;
struct MeterSession;

// A file the user is asked for: where it goes and what kind it is.
struct FileQuestion {
    std::string title;
    std::filesystem::path start;  // a folder, or a file in it
    std::string filter;           // such as "CSV files (*.csv)"
    // The file is appended to: choosing an existing one asks nothing.
    bool appends = false;
};

// What the main window needs of its surroundings.
struct PrismoEnvironment {
    frmAlsDrv* host = nullptr;  // the hidden driver host window
    MessageBoxes* messages = nullptr;
    // The calibration in force and the sRGB converter; none: the ones the
    // colour layer has in force.
    MeterSession* session = nullptr;
    // Blocks for the given milliseconds (QThread::msleep in the program; tests
    // move the simulated card's clock instead).
    std::function<void(int)> sleepMs;
    // Seconds since the program started, for the measurement log.
    std::function<double()> secondsSinceStart;
    // Microseconds on a steady clock: the cycle times the sensor's conversions
    // by it (tests give the simulated card's clock). Unset: the process's
    // steady clock.
    std::function<std::int64_t()> clockUs;
    // The operating system's class (probeOsVersion).
    std::int16_t osVersionClass = 64;
    // Where the program's files are (window title dates).
    std::string programFolder;
    std::string executableName;
    // The calibration editor's first folder (empty: the current directory).
    std::filesystem::path editorFolder;
    // Waits while the measurement keeps running, for the white point window.
    // Unset: sleepMs, then the pending events (the read timer among them)
    // are processed.
    std::function<void(int)> waitMs;
    // The screen took a new colour (red + 256 green + 65536 blue): the white
    // point window's patch while it is shown, black while it is hidden. The
    // screen is the light of the simulated card.
    std::function<void(std::int32_t)> patchColourChanged;
    // Asks for a file to write; empty: the user cancelled. Unset: the
    // toolkit's file dialog.
    std::function<std::string(const FileQuestion&)> chooseSaveFile;
    // The light of the simulated card, as given on the command line; empty:
    // a real card (or none).
    std::string simulatedLight;
    // The window reads its remembered settings at load and writes them when
    // it goes. Off: it neither reads nor writes any.
    bool rememberSettings = false;
    // The file the snapshots are kept in between runs; empty: they are kept
    // only while the program runs.
    QString snapshotsFile;
    // The accuracy workbench's lights on the simulated card, from their text;
    // unset with a real card. restoreSimulatedLight puts the card's own
    // light back after a run.
    std::function<TestLightsParse(const std::string&)> simulatedTestLights;
    std::function<void()> restoreSimulatedLight;
    // The run's meter; none: the window makes its own over the host's
    // driver control.
    Meter* meter = nullptr;
};

// Forgets every remembered setting.
void forgetRememberedSettings();

class frmPrismo final : public QMainWindow, public WhitePointHost, private MeterFace {
  public:
    static constexpr int kSlots = kSlotCount;

    explicit frmPrismo(PrismoEnvironment env, QWidget* parent = nullptr);
    ~frmPrismo() override;

    // The load sequence; false when start-up could not be completed (the
    // message has been shown).
    bool load();

    // ---- measuring cycle -----------------------------------------------
    void tmrRead_Timer();
    double getMeas(int slot) const override;  // std::out_of_range outside 0..22
    void selectChannels(bool all);
    bool startMeasurement();
    void settleWait(int ms = -1) override;
    void applySpeed() override;
    void cbHold_Click();
    void showValue(int slot, double value);
    void showValue(Slot slot, double v) { showValue(slotIndex(slot), v); }

    // ---- range, sensitivity, compensation, gain ---------------------------
    void selectRange(bool low);
    void autoRange();
    void cbAutoRng_Click(int index);
    void cbSensitivity_Click();
    void setCompensationEnabled(bool on, int value);
    void setCompensationText(int value);
    void hscrComp_Change();
    // The compensation box's text changed; a carriage return finishes the entry.
    void txtComp_Change(const std::string& text);
    // Sets the box's text as code does (the change handler runs).
    void setTxtCompText(const std::string& text);
    void hscrGainAdjust_Change();
    void reapplySettings();
    // The card was found again after it had gone: its sensor starts from its
    // power-on state, so the window sets it up again and starts measuring anew.
    void cardFoundAgain();

    // ---- colour -------------------------------------------------------------
    void cbCCMselect_Click();
    void cbFilter_Click();
    // These three put a matrix in force that applies to the channels of any
    // range as read.
    void clrSrgbMtrx2() override;
    void loadDefaultSrgb();
    void setSrgbMtrx2(const Matrix34& m) override;
    void setFittedSrgbMtrx(const Matrix34& m, int fittedRange) override;
    const SrgbMatrix& srgbMatrix() const { return cycle_.srgbMatrix(); }
    // The range index the matrix in force was fitted in; none for a matrix
    // that applies to any range as read.
    std::optional<int> srgbFittedRange() const { return cycle_.srgbFittedRange(); }
    // Copies one page of the EEPROM object's calibration into the calibration
    // in force.
    void loadCalibration(std::int16_t page);

    // ---- graph controls --------------------------------------------------------
    void cbGraphAutoLock_Click();
    void cmbGraphRangeOnce_Click();

    // ---- calibration editor ------------------------------------------------
    // "CCM": shows the editor, runs its init with the EEPROM object, then
    // its ReadFile.
    void mnu_EEprom_Click();
    // The calibration editor, created (hidden) on first use.
    frmEEprom* eepromEditor();

    // ---- white point window -------------------------------------------------
    // "sRGB": shows the white point window and sends it the measured x, y.
    void mnu_WP_Click();
    // The white point window, created (hidden) on first use.
    frmWhitePoint* whitePoint();

    // ---- WhitePointHost ----------------------------------------------------
    void setCCMselect(bool checked) override;
    void setFilter(bool checked) override;
    void selectDisplay(int index) override;
    void setMPAtrip(double trip) override;
    void resetMPAtrip() override;
    void waitMs(int ms) override;
    int holdRange() override;
    void releaseRange() override;

    // ---- menus and status bar ------------------------------------------------
    // File: asks for a file and appends the measurement lines to it, after a
    // comment line that names the session; false when no log was started.
    bool startLog();
    // Starts the log on a given file, as the menu does after asking.
    bool startLog(const std::string& path);
    void stopLog();
    bool logging() const;
    const std::string& logPath() const;
    // The comment line a log session begins with ("# " date, the card, the
    // settings).
    std::string logSessionLine() const;
    // Asks for a file and saves a picture of the window in it as PNG.
    bool savePicture();
    bool savePicture(const std::string& path);
    // Asks for a file and saves a picture of the chromaticity diagram alone
    // (the one cbXyUv selects, at its size now) in it as PNG.
    bool saveDiagramPicture();
    bool saveDiagramPicture(const std::string& path);
    // View: the main window on the whole screen, or back as it was.
    void toggleFullScreen();
    // View: the driver control's device panel in a window of its own.
    void showDevicePanel();
    QWidget* devicePanelWindow() const { return devicePanel_; }
    // View: the white point window's patch on the whole screen.
    void showFullScreenPatch();
    // View: the readings over time. The window is made when first asked
    // for; the readings are recorded from the start.
    frmChart* chart();
    void showChart();
    // View: the snapshots. The window is made when first asked for, or at
    // the start when snapshots were kept from an earlier run (a reference
    // among them is shown at once).
    frmSnapshots* snapshots();
    void showSnapshots();
    // View: the accuracy workbench, made when first asked for.
    frmAccuracy* accuracy();
    void showAccuracy();
    // Puts a matrix fitted by the workbench (X, Y, Z from the channel values
    // of the range) into the calibration editor's working copy, shows the
    // editor and puts the calibration in force; false when it could not
    // (told), among others when the editor, shown afresh, could not read the
    // card: the calibration in force then stays as it was.
    bool applyAccuracyMatrix(int range, const Matrix3x3& m);
    // Holds a range for the workbench (0 low, 1 high, 2 low with high
    // sensitivity) with the averaging off (the workbench averages its own
    // readings of each light, none of the light before), or with none puts
    // the ranging and the averaging back as they were.
    void holdWorkbenchRange(std::optional<int> range);
    // Keeps the last reading as a snapshot, with the time and the settings;
    // false when there is no reading yet.
    bool takeSnapshot();
    // The settings a snapshot keeps with its reading.
    std::string snapshotSettingsText() const;
    // The live reading against the reference snapshot; hidden without one.
    QLabel* lblReference() const { return lblReference_; }
    const ReadingHistory& history() const { return *history_; }
    // Help
    void showAbout();
    void showShortcuts();
    // What the status bar says: what is connected, the measuring settings,
    // the log.
    std::string connectionText() const;
    std::string settingsText() const;
    void updateStatusFields();
    QLabel* lblConnection() const { return lblConnection_; }
    QLabel* lblMeterSettings() const { return lblMeterSettings_; }
    QLabel* lblLog() const { return lblLog_; }
    // The remembered settings: read at the end of load, written when the
    // window goes (only with rememberSettings). The measuring settings go
    // through the controls as the user's clicks do, after the start-up has
    // set its own; the editor, the white point window and the device panel
    // keep their places (put back when first shown, remembered when they
    // close or the program ends). A remembered value out of range or of
    // another kind is not taken; a place no screen shows is moved onto one.
    void readSettings();
    // Writes what the user changed in this run (only that: another copy's
    // changes to the other settings stay) and the places of the windows
    // open; the settings file that cannot be written is told once. Safe to
    // call at any time and again: what is written already is not written
    // twice. The window calls it when it goes.
    void saveSettings();
    int displayIndex() const;

    // ---- title ----------------------------------------------------------------
    void setWindowTitleText();

    // ---- the calibration in force (the meter's) -------------------------------
    void cmdFuse2Reg_Enable(std::int16_t enable);
    // The calibration in force itself: the window keeps no copy of it.
    CalibrationTable& calibrationTable() { return meter_.calibrationTable(); }
    std::int16_t currentRangeIndex() const { return meter_.currentRangeIndex(); }
    void setDisplayScale(double scale) override { displayScale_ = scale; }
    void setCompensationText(const std::string& text) override { setTxtCompText(text); }

    // ---- hooks -----------------------------------------------------------------
    // One line per measuring tick, in the order of csvHeader().
    std::function<void(const std::string&)> onMeasurement;
    static std::string csvHeader();
    // The line of a reading in the header's order, each number with the
    // digits to read it back exactly; a value the reading does not have (cct
    // and duv without meaning, x, y, u, v without light) is an empty field.
    static std::string csvLine(const Measurement& m);
    // The reading now shown, as a value.
    Measurement lastMeasurement() const;

    // ---- state, for the windows around it and for tests --------------------
    const std::array<double, kSlots>& slotValues() const { return cycle_.slotValues(); }
    bool measuring() const { return cycle_.measuring(); }
    int rangeIndex() const { return cycle_.rangeIndex(); }
    std::int32_t currentRange() const { return cycle_.currentRange(); }
    std::int32_t maxCode() const { return cycle_.maxCode(); }
    double rangeDownLevel() const { return cycle_.levels().down; }
    double rangeUpLevel() const { return cycle_.levels().up; }
    std::int32_t compensationValue() const { return cycle_.compensationValue(); }
    double displayScale() const { return displayScale_; }
    int rescaleCountdown() const { return rescaleCountdown_; }
    double cctReference() const { return cycle_.cctReference(); }
    const std::string& eepromVersionText() const { return meter_.eepromVersionText(); }
    clsEEprom* eeprom() const { return meter_.eeprom(); }
    QTimer* tmrRead() const { return tmrRead_; }
    MeterGraphs& graphs() const { return *graphs_; }
    QLabel* lblValue(int slot) const { return lblValue_[static_cast<std::size_t>(slot)]; }
    // The unit beside a value label (empty for a value without one).
    QLabel* lblUnit(int slot) const { return lblUnit_[static_cast<std::size_t>(slot)]; }
    // Shown in "CCM: sRGB" mode: X, Y, Z and lux are then relative.
    QLabel* lblCcmNote() const { return lblCcmNote_; }
    QLabel* lblReadingStatus() const { return lblReadingStatus_; }
    const std::array<clsMPA, 3>& averagers() const { return cycle_.averagers(); }
    // The controls' state as the measuring cycle takes it.
    CycleSettings cycleSettings() const;
    MeasurementCycle& cycle() { return cycle_; }
    Meter& meter() { return meter_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    // Maximised or on the full screen the graphs grow; back to normal, they
    // have their design sizes again.
    void changeEvent(QEvent* event) override;
    // Closing the main window ends the whole program at once.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void buildControls();
    // The large lux and CCT labels at a point size, each with room for its
    // longest text.
    void sizeBigReadout(int pointSize);
    // The large readout grows with the window on a full screen.
    void growBigReadout();
    // The units of X, Y, Z and lux, and the status note, for the colour
    // correction in force (sRGB: relative).
    void showColourUnits(bool srgb);
    static constexpr int kBigPointSize = 20;
    void buildMenus();
    // The picture file the user chooses, starting at the last picture folder.
    std::string askPicturePath(const std::string& title, const char* name);
    std::string askSaveFile(const FileQuestion& question);
    // The graphs grown while the window is maximised or on the full screen,
    // at their design sizes otherwise.
    void applyGrowth();
    // The window's state, as the widget or the window system has it.
    Qt::WindowStates shownState() const;
    bool savePictureOf(QWidget* widget, const std::string& path);
    // The remembered folders, before the editor is made.
    void readFolders();
    // Keeps the window's place between runs under the key (windows/...):
    // put back now, or when it is first shown.
    void keepPlace(QWidget* window, const char* key, bool restoreNow);
    RememberedLimits rememberedLimits() const;
    // The settings the window writes, as they are now.
    QVariantMap rememberedValues() const;
    // The graphs rescale while the countdown runs, or on every tick while the
    // scale is not locked.
    bool graphAutoRange() const;
    // The window's meter: the environment's, or one of its own.
    Meter& meterFor(PrismoEnvironment& env);

    // ---- MeterFace: the window's steps in the load sequence and a tick ----
    CycleSettings settingsNow() override { return cycleSettings(); }
    void channelsSelected(bool all) override;
    void settingsAgain() override { reapplySettings(); }
    void showCompensationNow() override;
    void startReadTimer() override;
    void startUpShown() override;
    bool patchShown() const override { return whitePoint_ != nullptr; }
    void markSlot(Slot slot) override { showValue(slot, 0.0); }
    void rangeChosen(bool low) override;
    void sensitivityAgain() override { cbSensitivity_Click(); }
    void readingMarked(bool read) override { showReadingStatus(read); }
    bool fuseToRegister(std::int16_t enable) override;

    // Shows a reading of the cycle: its values in the order it wrote them,
    // the graphs, the sRGB colour and its name, and the crosshair.
    void showReading(const MeasurementCycle::Reading& reading) override;
    // Draws a reading already stored: its labels' graphs, the sRGB colour and
    // its name, and the crosshair.
    void drawReading(const MeasurementCycle::Reading& reading, bool autoRangeOn);
    // One slot's text on its label (and on the large lux or CCT label).
    void showSlotText(int slot, double value);
    // Whether what is read is drawn now: not while the window is minimised,
    // or hidden after it was shown.
    bool displayLive() const;
    // Draws what was read while nothing was drawn.
    void catchUpDisplay();
    void tellWhitePoint();
    // The chooser of a file to write that the chart, snapshots and accuracy
    // windows take (title, filter), asking env_.chooseSaveFile.
    std::function<QString(const QString&, const QString&)> windowFileChooser();
    void showReference();
    // Greys the values when the tick read nothing, and says what they are
    // worth in the status line.
    void showReadingStatus(bool read);
    double value(Slot slot) const { return cycle_.slotValues()[at(slot)]; }

    PrismoEnvironment env_;
    std::unique_ptr<MessageBoxes> ownMessages_;  // when the environment brings none
    std::unique_ptr<Meter> ownMeter_;            // when the environment brings none
    Meter& meter_;
    // The meter's cycle: it holds the values, the sensor's settings and the
    // calibration in force.
    MeasurementCycle& cycle_;
    // Every read tick goes to these: a reading, or a gap (no reading: the
    // sensor still converting after a change of range, speed or input
    // select, the card not answering, measuring not yet started).
    Meter::Subscription lastReadingListener_, historyListener_, linesListener_, referenceListener_,
        accuracyListener_;

    // controls
    std::array<QLabel*, kSlots> lblValue_{};
    std::array<QLabel*, kSlots> lblUnit_{};
    QLabel* lblLuxUnit_ = nullptr;
    QLabel* lblCCTUnit_ = nullptr;
    QLabel* lblCcmNote_ = nullptr;
    int bigPointSize_ = 0;
    QLabel* lblLux_ = nullptr;
    QLabel* lblCCT_ = nullptr;
    QLabel* lblReadingStatus_ = nullptr;
    QTimer* tmrRead_ = nullptr;
    QCheckBox* cbHold_ = nullptr;
    QGroupBox* fmSpeedCtrl_ = nullptr;
    QSlider* sldrSpeedCtrl_ = nullptr;
    QCheckBox* cbFilter_ = nullptr;
    std::array<QCheckBox*, 2> cbAutoRng_{};
    QCheckBox* cbSensitivity_ = nullptr;
    QLineEdit* txtComp_ = nullptr;
    QScrollBar* hscrComp_ = nullptr;
    QScrollBar* hscrGainAdjust_ = nullptr;
    QLabel* lblGainAdjust_ = nullptr;
    QCheckBox* cbCCMselect_ = nullptr;
    QComboBox* cmbDisplay_ = nullptr;
    QCheckBox* cbXyUv_ = nullptr;
    QGroupBox* fmSrgb_ = nullptr;
    std::unique_ptr<MeterGraphs> graphs_;
    std::array<QLabel*, 3> lblSrgbVal_{};
    QCheckBox* cbGraphAutoLock_ = nullptr;
    QPushButton* cmbGraphRangeOnce_ = nullptr;
    QAction* mnu_EEprom_ = nullptr;
    QAction* mnu_WP_ = nullptr;
    QLabel* lblConnection_ = nullptr;
    QLabel* lblMeterSettings_ = nullptr;
    QLabel* lblLog_ = nullptr;
    QLabel* lblReference_ = nullptr;
    // The row of the values, the graphs and the controls.
    QBoxLayout* graphsRow_ = nullptr;
    std::shared_ptr<ReadingHistory> history_;
    frmChart* chart_ = nullptr;
    frmSnapshots* snapshots_ = nullptr;
    frmAccuracy* accuracy_ = nullptr;
    // The range check boxes, the sensitivity and the averaging as they were
    // before the workbench held the range.
    std::optional<std::array<bool, 4>> workbenchHold_;
    // The last reading made, for a snapshot and the reference line.
    std::optional<Measurement> lastReading_;
    bool referenceBehind_ = false;   // the reference line waits for the window to be seen
    QPointer<QWidget> devicePanel_;  // a child of the host window

    // the folder of the last log started from the File menu
    std::filesystem::path logFolder_;
    std::filesystem::path pictureFolder_;
    // The no-card message: shown, and done with once a card was reached.
    bool noCardTold_ = false;
    bool noCardDone_ = false;
    // What the status fields show, so a tick that changes nothing sets nothing.
    std::string shownConnection_, shownSettings_;
    std::optional<bool> shownLogging_;
    // The transport and whether it reaches a card, as last named.
    std::optional<std::pair<const void*, bool>> shownConnectionKey_;
    bool loaded_ = false;
    std::filesystem::path editorStartFolder_;
    std::vector<WindowPlaceKeeper*> placeKeepers_;  // children of the window
    RememberedSettingsFile settingsFile_;

    int rescaleCountdown_ = 10;
    // Read while the window was not drawn: the slots whose labels are behind,
    // the last reading, and whether a skipped reading rescaled the graphs.
    std::bitset<kSlots> slotsBehind_;
    std::optional<MeasurementCycle::Reading> behindReading_;
    bool behindAutoRange_ = false;

    // gain, compensation box
    double gainAdjust_ = 0.0;
    double displayScale_ = 0.0;
    std::string txtCompText_ = "888";
    // Held for the white point calibration; automatic ranging was on before.
    bool whitePointHold_ = false;
    bool autoBeforeHold_ = false;

    std::unique_ptr<SensorRegisters> sensorRegisters_;
    frmEEprom* editor_ = nullptr;
    // The accuracy workbench's last run, for the editor's write question.
    std::optional<RunLights> runLights_;
    // Made after the start-up and not yet opened: it has read the card.
    bool editorFresh_ = false;
    frmWhitePoint* whitePoint_ = nullptr;
    std::optional<QSize> keptSize_;
    QSize loadSize_;
};

}  // namespace chroma
