// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "frmPrismo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "ChannelMatrix.h"
#include "Chromaticity.h"
#include "FacadeSensorRegisters.h"
#include "LibraryVersions.h"
#include "MeasureLog.h"
#include "Meter.h"
#include "MeterGraphs.h"
#include "MeterSession.h"
#include "NumberConversion.h"
#include "NumberFormat.h"
#include "OleDate.h"
#include "Platform.h"
#include "Presentation.h"
#include "QtMessageBoxes.h"
#include "ReadingHistory.h"
#include "SensorChip.h"
#include "Snapshots.h"
#include "Srgb.h"
#include "StartUp.h"
#include "StartUpCalibration.h"
#include "Steps.h"
#include "TextEntry.h"
#include "UsbTransport.h"
#include "ValueLabel.h"
#include "WindowPlaceKeeper.h"
#include "als.h"
#include "clsEEprom.h"
#include "frmAccuracy.h"
#include "frmAlsDrv.h"
#include "frmChart.h"
#include "frmEEprom.h"
#include "frmSnapshots.h"
#include "frmWhitePoint.h"

namespace chroma {

namespace {

void setValueText(QLabel* label, const QString& text) {
    if (label->text() == text)
        return;
    // Measured only when longer than any text measured for it before: the
    // numbers' digits are all of one width.
    static const char* const kMeasured = "measuredLength";
    if (text.size() > label->property(kMeasured).toInt()) {
        label->setProperty(kMeasured, static_cast<int>(text.size()));
        const QMargins m = label->contentsMargins();
        const int needed = QFontMetrics(label->font()).horizontalAdvance(text) + m.left() +
                           m.right() + 2 * label->margin();
        if (needed > label->width())
            label->setFixedWidth(needed);
    }
    label->setText(text);
}

void setYellow(QLabel* label, bool yellow) {
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window,
               yellow ? QColor(255, 255, 0) : QApplication::palette().color(QPalette::Button));
    // black on the yellow, whatever the desktop's text colour (white on a
    // dark desktop cannot be read there)
    p.setColor(QPalette::WindowText,
               yellow ? QColor(Qt::black) : QApplication::palette().color(QPalette::WindowText));
    label->setPalette(p);
}

MeterEnvironment meterEnvironment(const PrismoEnvironment& env) {
    return meterEnvironmentOf(env, env.host ? &env.host->ucALSusb1().control() : nullptr);
}

QString fromPath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// The folder a chosen file is in, kept for the next question.
std::filesystem::path folderOf(const std::string& file) {
    return std::filesystem::absolute(std::filesystem::path(file)).parent_path();
}

// Short enough for the status bar; the field's tooltip tells the rest.
constexpr const char* kNoCardText =
    "No evaluation card found: plug it in again, or start with --simulate";

// The whole story for the tooltip: the udev rule that opens the card to the
// logged-in user is the one installed with the program (<prefix>/lib/udev/
// rules.d beside <prefix>/bin), or for a program run from its build folder
// the one tools/setup.sh installs.
QString noCardToolTip() {
    const std::filesystem::path installed =
        std::filesystem::path(
            QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString())
            .parent_path() /
        "lib/udev/rules.d/70-chroma-meter.rules";
    std::error_code ec;
    const std::string rule =
        std::filesystem::exists(installed, ec)
            ? std::filesystem::weakly_canonical(installed, ec).string()
            : std::string("/etc/udev/rules.d/70-chroma-meter.rules (tools/setup.sh installs it)");
    return QString::fromStdString(
        "No evaluation card found. The udev rule " + rule +
        " gives the logged-in user access to the card; it takes effect when the card is "
        "unplugged and plugged in again. Without a card, start with --simulate to use the "
        "simulated card.");
}

// The available areas of the screens there are now.
QList<QRect> availableScreenAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.push_back(screen->availableGeometry());
    return areas;
}

// Moves a window that no screen shows (its screen was unplugged) onto one.
void keepOnScreens(QWidget* window) {
    const QPoint place = placeOnScreens(window->frameGeometry(), availableScreenAreas());
    if (place != window->frameGeometry().topLeft())
        window->move(place);
}

}  // namespace

void forgetRememberedSettings() {
    QSettings settings = RememberedSettingsFile::open();
    settings.clear();
    settings.sync();
}

Meter& frmPrismo::meterFor(PrismoEnvironment& env) {
    if (!env.messages) {
        ownMessages_ = std::make_unique<QtMessageBoxes>(this);
        env.messages = ownMessages_.get();
    }
    if (!env.sleepMs)
        env.sleepMs = [](int) {};
    if (!env.secondsSinceStart)
        env.secondsSinceStart = [] { return 0.0; };
    if (env.meter)
        return *env.meter;
    ownMeter_ = std::make_unique<Meter>(meterEnvironment(env));
    return *ownMeter_;
}

frmPrismo::frmPrismo(PrismoEnvironment env, QWidget* parent)
    : QMainWindow(parent), env_(std::move(env)), meter_(meterFor(env_)), cycle_(meter_.cycle()) {
    // A step of the window's handlers that fails is skipped, and logged.
    logStepFailures();
    settingsFile_ = RememberedSettingsFile(env_.messages);
    history_ = std::make_shared<ReadingHistory>();
    buildControls();
    readFolders();
    // Each reading and gap: the last reading, the readings over time (the
    // chart takes them once it is made) and the measurement lines.
    Meter::Listener last;
    last.reading = [this](const Measurement& m) { lastReading_ = m; };
    lastReadingListener_ = meter_.listen(std::move(last));
    historyListener_ = meter_.listen({[this](const Measurement& m) { history_->addReading(m); },
                                      [this](double seconds) { history_->addGap(seconds); }});
    Meter::Listener lines;
    lines.reading = [this](const Measurement& m) {
        if (onMeasurement)
            onMeasurement(csvLine(m));
    };
    linesListener_ = meter_.listen(std::move(lines));
    meter_.onLogStopped = [this] { updateStatusFields(); };
}

frmPrismo::~frmPrismo() {
    saveSettings();
    // The windows hidden as they go change nothing remembered.
    loaded_ = false;
    // The keepers of the windows' places ask us: they go before the windows,
    // whose hiding as they go would ask them.
    for (WindowPlaceKeeper* keeper : placeKeepers_)
        delete keeper;
    placeKeepers_.clear();
    // The windows around us go first: the editor holds the sensor access that
    // ends with us, and the white point, snapshots and workbench windows call
    // back into us.
    delete whitePoint_;
    delete editor_;
    delete chart_;
    delete snapshots_;
    delete accuracy_;
    meter_.forgetFace(this);
}

// ---------------------------------------------------------------------------
// Start-up

bool frmPrismo::load() {
    tmrRead_->stop();
    for (auto* label : lblValue_)
        label->setText(QString());

    if (!meter_.load(*this))
        return false;
    readSettings();
    loaded_ = true;
    updateStatusFields();
    // Snapshots kept from an earlier run: a reference among them is shown
    // against the first reading.
    if (!env_.snapshotsFile.isEmpty() && QFileInfo::exists(env_.snapshotsFile))
        step([&] { snapshots(); });
    return true;
}

void frmPrismo::showCompensationNow() {
    hscrComp_->setValue(cycle_.compensationValue());
}

void frmPrismo::startReadTimer() {
    tmrRead_->setInterval(100);
    settleWait();
    tmrRead_->start();
    setWindowTitleText();
}

void frmPrismo::startUpShown() {
    loadSize_ = size();
    cmbDisplay_->setCurrentIndex(2);  // "Bars"
    graphs_->displaySwitch().cmbDisplay_Click();
    rescaleCountdown_ = 10;
    if (cbGraphAutoLock_->isChecked())
        cbGraphAutoLock_Click();
    else
        cbGraphAutoLock_->setChecked(true);
    graphs_->setSrgbCaption(QStringLiteral("sRGB"));
}

void frmPrismo::setWindowTitleText() {
    const std::string version = std::to_string(CHROMA_VERSION_MAJOR) + "." +
                                std::to_string(CHROMA_VERSION_MINOR) + "." +
                                std::to_string(CHROMA_VERSION_PATCH);
    // The register-driver library is built into the program, so its file is
    // the program's own.
    const double programDate = programFileDate(env_.programFolder, env_.executableName);
    const double libraryDate = programDate;
    const std::string title = "Chroma Meter: " + version + "::" + formatOleDate(programDate) +
                              "::" + formatOleDate(libraryDate);
    setWindowTitle(QString::fromStdString(title));
}

void frmPrismo::closeEvent(QCloseEvent* event) {
    tmrRead_->stop();
    QMainWindow::closeEvent(event);
    QCoreApplication::quit();
}

Qt::WindowStates frmPrismo::shownState() const {
    // While the state changes, a resize from the layout may clear the
    // widget's own state for a moment; the window system's stays.
    Qt::WindowStates state = windowState();
    if (const QWindow* handle = windowHandle())
        state |= handle->windowStates();
    return state;
}

void frmPrismo::applyGrowth() {
    const bool grown = (shownState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
    if (!graphs_ || grown == graphs_->grown())
        return;
    // Grown, the display area takes the room the window has beyond its
    // controls; normal, it sits at the top with its design size.
    if (QBoxLayout* outer = graphsRow_) {
        QWidget* area = graphs_->displayArea();
        outer->setStretchFactor(area, grown ? 1 : 0);
        outer->setAlignment(area, grown ? Qt::Alignment() : Qt::AlignTop);
    }
    graphs_->setGrown(grown);
    // The layouts ask their parts again now, so that the window's minimum
    // is that of the design sizes before the kept size is applied.
    centralWidget()->updateGeometry();
    if (layout())
        layout()->invalidate();
}

void frmPrismo::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        applyGrowth();
        // Back from minimised: what was read meanwhile is drawn.
        catchUpDisplay();
    }
}

void frmPrismo::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The new state may come before its change event.
    applyGrowth();
    growBigReadout();
    if (shownState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    if (!keptSize_) {
        keptSize_ = event->size();
        return;
    }
    // never smaller than the layout needs: the kept size is recorded before
    // the window is first shown, when the style's margins are not yet known
    const QSize kept = keptSize_->expandedTo(minimumSizeHint());
    if (event->size() != kept)
        resize(kept);
}

// ---------------------------------------------------------------------------
// Measuring cycle

void frmPrismo::cardFoundAgain() {
    meter_.setUpAgain();
}

CycleSettings frmPrismo::cycleSettings() const {
    CycleSettings s;
    s.filter = cbFilter_->isChecked();
    s.srgbMatrix = cbCCMselect_->isChecked();
    s.speed = sldrSpeedCtrl_->value();
    s.fixedRange = cbAutoRng_[0]->isChecked();
    s.fixedLow = cbAutoRng_[1]->isChecked();
    s.highSensitivity = cbSensitivity_->isChecked();
    return s;
}

void frmPrismo::tmrRead_Timer() {
    // The status bar names the connection again only when it changed; the
    // settings and the log are named where they change.
    const transport::UsbTransport* usb = env_.host ? env_.host->ucALSusb1().pUsb() : nullptr;
    const std::pair<const void*, bool> connection{usb, usb && usb->noUsb()};
    if (connection != shownConnectionKey_) {
        shownConnectionKey_ = connection;
        updateStatusFields();
    }
    meter_.tick(*this);
}

void frmPrismo::showReadingStatus(bool read) {
    // Values the card could not refresh are greyed: they are the last ones
    // read, not the light the sensor sees now. So are the values of a reading
    // that cannot be right (a channel cut off, X, Y or Z below 0), as the
    // status line says.
    const Measurement m = lastMeasurement();
    const std::uint8_t flags = read ? m.allFlags() : 0;
    for (int slot = 0; slot < kSlots; ++slot)
        lblValue_[static_cast<std::size_t>(slot)]->setEnabled(read && !slotInDoubt(slot, flags));
    lblLux_->setEnabled(read && !slotInDoubt(slotIndex(Slot::Lux), flags));
    lblCCT_->setEnabled(read && !slotInDoubt(slotIndex(Slot::Cct), flags));
    lblReference_->setEnabled(read && flags == 0);
    const std::string text = read ? readingStatusText(m) : kNoReadingText;
    lblReadingStatus_->setText(QString::fromStdString(text));
}

void frmPrismo::showReading(const MeasurementCycle::Reading& reading) {
    const bool autoRangeOn = graphAutoRange();
    for (const auto& [slot, v] : reading.written) {
        showValue(slot, v);
        if (slot == Slot::Z && rescaleCountdown_ > 0)
            --rescaleCountdown_;
    }
    // Without light the chromaticity slots keep the last light's x, y, u, v;
    // their labels show none (showSlotText).
    if (!reading.measurement.chromaticity)
        for (const Slot slot : {Slot::x, Slot::y, Slot::u, Slot::v}) {
            const int i = slotIndex(slot);
            if (displayLive())
                showSlotText(i, value(slot));
            else
                slotsBehind_.set(static_cast<std::size_t>(i));
        }
    if (displayLive()) {
        drawReading(reading, autoRangeOn);
        return;
    }
    // Nothing drawn for a window nobody sees; the last reading is drawn when
    // it is seen again, on the scale a skipped reading would have set.
    behindAutoRange_ = (behindReading_ && behindAutoRange_) || autoRangeOn;
    behindReading_ = reading;
}

void frmPrismo::drawReading(const MeasurementCycle::Reading& reading, bool autoRangeOn) {
    const bool srgbMode = cbCCMselect_->isChecked();
    for (const auto& [slot, v] : reading.written) {
        if (slot == Slot::RawBlue) {
            step([&] {
                const auto& c = reading.codes;
                std::array<double, 3> shown{static_cast<double>(c[0]), static_cast<double>(c[1]),
                                            static_cast<double>(c[2])};
                graphs_->updateRgbCodes(shown, autoRangeOn);
            });
        } else if (slot == Slot::Z) {
            // graphs and the sRGB colour
            std::array<double, 3> xyz{value(Slot::X), value(Slot::Y), value(Slot::Z)};
            step([&] { graphs_->updateXyz(xyz, autoRangeOn); });
            step([&] {
                if (!reading.srgbColour)
                    return;  // keeps the previous colour and values
                std::array<double, 3> srgb = reading.srgb;
                graphs_->updateSrgb(srgb, *reading.srgbColour, autoRangeOn);
                for (std::size_t i = 0; i < 3; ++i)
                    setValueText(lblSrgbVal_[i], QString::fromStdString(
                                                     formatGeneral(reading.srgb[i]).value_or("")));
            });
        }
    }
    const bool hasChromaticity = reading.measurement.chromaticity.has_value();
    step([&] {
        if (!srgbMode || !hasChromaticity) {
            // no colour name without a chromaticity
            graphs_->setSrgbCaption(QStringLiteral("sRGB"));
        } else if (reading.x && reading.y) {
            if (auto name = chroma::guessColor(*reading.x, *reading.y))
                graphs_->setSrgbCaption(QString::fromStdString("sRGB: " + *name));
        }
    });
    // The crosshair, once x, y, u and v of this reading are all stored; none
    // for a reading without a chromaticity.
    if (!hasChromaticity)
        step([&] { graphs_->clearPlot(srgbMode, cbHold_->isChecked()); });
    else if (reading.x)
        step([&] {
            const Chromaticity c{value(Slot::x), value(Slot::y), value(Slot::u), value(Slot::v)};
            graphs_->plot(c, srgbMode, cbHold_->isChecked());
        });
}

bool frmPrismo::displayLive() const {
    // A window not shown yet draws as it goes (a window made for a test, or
    // one about to be shown); one shown and then hidden or minimised does not.
    if (isMinimized())
        return false;
    return isVisible() || !testAttribute(Qt::WA_WState_ExplicitShowHide);
}

void frmPrismo::catchUpDisplay() {
    if (!displayLive())
        return;
    for (int slot = 0; slot < kSlots; ++slot)
        if (slotsBehind_.test(static_cast<std::size_t>(slot)))
            showSlotText(slot, cycle_.slotValues()[static_cast<std::size_t>(slot)]);
    slotsBehind_.reset();
    if (behindReading_) {
        const MeasurementCycle::Reading reading = std::move(*behindReading_);
        behindReading_.reset();
        drawReading(reading, behindAutoRange_);
    }
    if (referenceBehind_)
        showReference();
}

void frmPrismo::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    catchUpDisplay();
}

double frmPrismo::getMeas(int slot) const {
    if (slot < 0 || slot >= kSlots)
        throw std::out_of_range("Subscript out of range");
    return cycle_.slotValues()[static_cast<std::size_t>(slot)];
}

bool frmPrismo::startMeasurement() {
    return meter_.startMeasurement();
}

void frmPrismo::selectChannels(bool all) {
    meter_.selectChannels(all);
}

void frmPrismo::channelsSelected(bool all) {
    setYellow(lblValue_[at(Slot::Red)], all);
    setYellow(lblValue_[at(Slot::Green)], true);
    setYellow(lblValue_[at(Slot::Blue)], all);
}

void frmPrismo::settleWait(int ms) {
    if (ms < 0)
        ms = tmrRead_->interval();
    const bool wasEnabled = tmrRead_->isActive();
    tmrRead_->stop();
    env_.sleepMs(ms);
    if (wasEnabled)
        tmrRead_->start();
}

void frmPrismo::applySpeed() {
    const SpeedSetting& s = speedSetting(sldrSpeedCtrl_->value());
    fmSpeedCtrl_->setTitle(QStringLiteral("Speed=") + QString::fromLatin1(s.caption));
    fmSpeedCtrl_->setToolTip(QString::fromLatin1(kSpeedTooltip));
    meter_.applySpeed(sldrSpeedCtrl_->value());
}

void frmPrismo::cbHold_Click() {
    if (cbHold_->isChecked()) {
        tmrRead_->stop();
        cbHold_->setText(QStringLiteral("Hold"));
    } else {
        step([&] { reapplySettings(); });
        tmrRead_->start();
        cbHold_->setText(QStringLiteral("Run"));
    }
}

void frmPrismo::showValue(int slot, double value) {
    if (slot < 0 || slot >= kSlots || !std::isfinite(value))
        return;
    cycle_.store(static_cast<Slot>(slot), value);
    if (displayLive())
        showSlotText(slot, value);
    else
        slotsBehind_.set(static_cast<std::size_t>(slot));
    // The white point window takes the chromaticity only when told to follow
    // the measurement, but remembers it for its scale slider.
    if (whitePoint_ && (slot == slotIndex(Slot::x) || slot == slotIndex(Slot::y)))
        step([&] { tellWhitePoint(); });
}

void frmPrismo::tellWhitePoint() {
    whitePoint_->setWhitePointBackColor(static_cast<float>(value(Slot::x)),
                                        static_cast<float>(value(Slot::y)), false, true);
}

void frmPrismo::showSlotText(int slot, double value) {
    auto text = slotText(slot, value, gainAdjust_, displayScale_);
    if (!text)
        return;
    // A reading without a chromaticity (no light: the channels within the
    // dark noise, or X + Y + Z not above 0) has no x, y, u or v; the slots
    // still hold the last light's.
    if ((slot == slotIndex(Slot::x) || slot == slotIndex(Slot::y) || slot == slotIndex(Slot::u) ||
         slot == slotIndex(Slot::v)) &&
        !slotsHaveChromaticity(cycle_.slotValues()))
        text = slotFormat(slot).prefix;
    // A CCT at or beyond an end of the search, or of a reading without
    // light, is no temperature, and its Duv no distance: the labels say so
    // in place of a number. A CCT of 0 is none at all, and its pattern
    // shows nothing.
    if (((slot == slotIndex(Slot::Cct) && value != 0.0) || slot == slotIndex(Slot::Duv)) &&
        !cctHasMeaning(cycle_.slotValues()))
        text = outOfRangeText(slot);
    const QString t = QString::fromStdString(*text);
    setValueText(lblValue_[static_cast<std::size_t>(slot)], t);
    if (slot == slotIndex(Slot::Cct))
        setValueText(lblCCT_, t);
    if (slot == slotIndex(Slot::Lux))
        setValueText(lblLux_, t);
}

bool frmPrismo::graphAutoRange() const {
    return rescaleCountdown_ > 0 || !cbGraphAutoLock_->isChecked();
}

// ---------------------------------------------------------------------------
// Range, sensitivity, compensation, gain

void frmPrismo::selectRange(bool low) {
    cycle_.selectRange(low, cbSensitivity_->isChecked());
}

void frmPrismo::autoRange() {
    meter_.controlRange(*this);
}

void frmPrismo::rangeChosen(bool low) {
    // The automatic control shows the range it chose.
    cbAutoRng_[1]->setChecked(low);
}

void frmPrismo::cbAutoRng_Click(int index) {
    if (index == 0) {
        const bool fixed = cbAutoRng_[0]->isChecked();
        cbAutoRng_[0]->setText(fixed ? QStringLiteral("Fixed") : QStringLiteral("Auto"));
        cbAutoRng_[1]->setEnabled(fixed);
    } else {
        const bool low = cbAutoRng_[1]->isChecked();
        cbAutoRng_[1]->setText(low ? QStringLiteral("Low") : QStringLiteral("High"));
        cbSensitivity_->setEnabled(low);
    }
    updateStatusFields();
}

void frmPrismo::cbSensitivity_Click() {
    const bool high = cbSensitivity_->isChecked();
    cbSensitivity_->setText(high ? QStringLiteral("High") : QStringLiteral("Norm"));
    // the levels of the range now chosen (rangeLevels), and that range again
    cycle_.applySensitivity(high);
    updateStatusFields();
}

void frmPrismo::setCompensationEnabled(bool on, int value) {
    if (value < 0)
        value = cycle_.compensationValue();
    setCompensationText(on ? value : 0);
}

void frmPrismo::setCompensationText(int value) {
    setTxtCompText(std::to_string(value) + "\r");
}

void frmPrismo::hscrComp_Change() {
    setTxtCompText(std::to_string(hscrComp_->value()) + "\r");
}

void frmPrismo::setTxtCompText(const std::string& text) {
    txtCompText_ = text;
    std::string shown = text;
    cutAtReturn(shown);
    {
        const QSignalBlocker block(txtComp_);
        txtComp_->setText(QString::fromStdString(shown));
    }
    txtComp_Change(text);
}

void frmPrismo::txtComp_Change(const std::string& text) {
    const auto answer =
        meter_.applyCompensationEntry(text, hscrComp_->minimum(), hscrComp_->maximum());
    if (!answer) {
        txtCompText_ = text;  // typing in progress
        return;
    }
    if (!answer->value)
        return;
    step([&] {
        txtCompText_ = std::to_string(*answer->value);
        {
            const QSignalBlocker block(txtComp_);
            txtComp_->setText(QString::fromStdString(txtCompText_));
        }
        // a change runs this handler once more, nested
        if (answer->taken)
            hscrComp_->setValue(*answer->value);
    });
}

void frmPrismo::hscrGainAdjust_Change() {
    gainAdjust_ = hscrGainAdjust_->value() / 10.0;
    lblGainAdjust_->setText(QString::fromStdString(gainAdjustCaption(hscrGainAdjust_->value())));
}

void frmPrismo::reapplySettings() {
    const bool a = cbAutoRng_[0]->isChecked();
    const bool l = cbAutoRng_[1]->isChecked();
    const bool s = cbSensitivity_->isChecked();
    cbAutoRng_[0]->setChecked(true);
    cbAutoRng_[1]->setChecked(!l);
    if (l) {
        cbSensitivity_->setChecked(!s);
        cbSensitivity_->setChecked(s);
    }
    cbAutoRng_[1]->setChecked(l);
    if (!l) {
        cbSensitivity_->setChecked(!s);
        cbSensitivity_->setChecked(s);
    }
    cbAutoRng_[0]->setChecked(a);
    std::string text = txtCompText_;
    setTxtCompText(text + "\r");
}

// ---------------------------------------------------------------------------
// Colour, calibration and graph controls

void frmPrismo::clrSrgbMtrx2() {
    cycle_.srgbMatrix().clrSrgbMtrx2();
    cycle_.setSrgbFittedRange(std::nullopt);
}

void frmPrismo::loadDefaultSrgb() {
    meter_.loadDefaultSrgb();
}

void frmPrismo::setSrgbMtrx2(const Matrix34& m) {
    cycle_.srgbMatrix().setSrgbMtrx2(m);
    cycle_.setSrgbFittedRange(std::nullopt);
}

void frmPrismo::setFittedSrgbMtrx(const Matrix34& m, int fittedRange) {
    cycle_.srgbMatrix().setSrgbMtrx2(m);
    cycle_.setSrgbFittedRange(fittedRange);
}

int frmPrismo::holdRange() {
    if (!whitePointHold_) {
        whitePointHold_ = true;
        autoBeforeHold_ = !cbAutoRng_[0]->isChecked();
        if (autoBeforeHold_) {
            cbAutoRng_[0]->setChecked(true);   // "Fixed"
            cbAutoRng_[1]->setChecked(false);  // "High"
        }
    }
    selectRange(cbAutoRng_[1]->isChecked());
    return cycle_.rangeIndex();
}

void frmPrismo::releaseRange() {
    if (!whitePointHold_)
        return;
    whitePointHold_ = false;
    if (autoBeforeHold_)
        cbAutoRng_[0]->setChecked(false);  // "Auto" from the next reading on
}

void frmPrismo::cbCCMselect_Click() {
    cbCCMselect_->setText(cbCCMselect_->isChecked() ? QStringLiteral("CCM: sRGB")
                                                    : QStringLiteral("CCM: CCT"));
}

void frmPrismo::cbFilter_Click() {
    cbFilter_->setText(cbFilter_->isChecked() ? QStringLiteral("32") : QStringLiteral("1"));
    updateStatusFields();
}

// ---------------------------------------------------------------------------
// White point window

frmWhitePoint* frmPrismo::whitePoint() {
    if (!whitePoint_) {
        whitePoint_ = new frmWhitePoint(*this, *env_.messages, this);
        // Put back now: its first showing may be on the whole screen, which
        // starts from the place it has.
        keepPlace(whitePoint_, "windows/whitePoint", true);
        // The screen lights the simulated card with the patch while the
        // window is shown and gives no light while it is hidden.
        if (env_.patchColourChanged) {
            whitePoint_->onScreenColour = env_.patchColourChanged;
            env_.patchColourChanged(whitePoint_->screenColour());
        }
        // The chromaticity measured so far, as each reading tells it.
        step([&] { tellWhitePoint(); });
    }
    return whitePoint_;
}

void frmPrismo::mnu_WP_Click() {
    frmWhitePoint* w = whitePoint();
    w->show();
    w->raise();
    w->setWhitePointBackColor(static_cast<float>(value(Slot::x)),
                              static_cast<float>(value(Slot::y)), false, false);
}

void frmPrismo::setCCMselect(bool checked) {
    cbCCMselect_->setChecked(checked);
}

void frmPrismo::setFilter(bool checked) {
    cbFilter_->setChecked(checked);
}

void frmPrismo::selectDisplay(int index) {
    cmbDisplay_->setCurrentIndex(index);
}

void frmPrismo::setMPAtrip(double trip) {
    for (auto& a : cycle_.averagers())
        a.setAvgTrip(trip);
}

void frmPrismo::resetMPAtrip() {
    for (auto& a : cycle_.averagers())
        a.resetAvgTrip();
}

void frmPrismo::waitMs(int ms) {
    if (env_.waitMs) {
        env_.waitMs(ms);
        return;
    }
    env_.sleepMs(ms);
    QCoreApplication::processEvents();
}

void frmPrismo::loadCalibration(std::int16_t page) {
    meter_.loadCalibration(page);
}

void frmPrismo::cmdFuse2Reg_Enable(std::int16_t enable) {
    meter_.cmdFuse2Reg_Enable(enable);
}

bool frmPrismo::fuseToRegister(std::int16_t enable) {
    if (!editor_)
        return false;
    editor_->cmdFuse2Reg_Enable(enable);
    return true;
}

void frmPrismo::cbGraphAutoLock_Click() {
    cbGraphAutoLock_->setText(cbGraphAutoLock_->isChecked() ? QStringLiteral("Fixed Range")
                                                            : QStringLiteral("Auto Range"));
}

void frmPrismo::cmbGraphRangeOnce_Click() {
    rescaleCountdown_ = 10;
}

// ---------------------------------------------------------------------------
// Calibration editor

frmEEprom* frmPrismo::eepromEditor() {
    if (!editor_) {
        sensorRegisters_ = std::make_unique<FacadeSensorRegisters>();
        editor_ = new frmEEprom(
            EditorEnvironment{sensorRegisters_.get(), env_.editorFolder, env_.messages}, this);
        editorStartFolder_ = editor_->currentFolder();
        editor_->setRunLights(runLights_);
        // Put back when first shown: its load measures its design first.
        keepPlace(editor_, "windows/editor", false);
        // Made after the start-up: it takes the card's calibration as the
        // start-up took it.
        if (eeprom()) {
            editor_->setCallBackForm(&meter_);
            editor_->init(eeprom());
            editorFresh_ = true;
        }
    }
    return editor_;
}

void frmPrismo::mnu_EEprom_Click() {
    frmEEprom* editor = eepromEditor();
    if (!editor->isLoaded())
        editor->Form_Load();
    editor->show();
    editor->setCallBackForm(&meter_);
    // Made just now, it has read the card already.
    if (!std::exchange(editorFresh_, false))
        editor->init(eeprom());
    editor->ReadFile();
}

// ---------------------------------------------------------------------------
// Measurement log

std::string frmPrismo::csvHeader() {
    return measurementCsvHeader();
}

std::string frmPrismo::csvLine(const Measurement& m) {
    return measurementCsvLine(m);
}

Measurement frmPrismo::lastMeasurement() const {
    return cycle_.lastMeasurement(env_.secondsSinceStart());
}

// ---------------------------------------------------------------------------
// Menus, keys and the status bar

std::string frmPrismo::askSaveFile(const FileQuestion& question) {
    if (env_.chooseSaveFile)
        return env_.chooseSaveFile(question);
    const QString chosen = QFileDialog::getSaveFileName(
        this, QString::fromStdString(question.title), fromPath(question.start),
        QString::fromStdString(question.filter), nullptr,
        question.appends ? QFileDialog::DontConfirmOverwrite : QFileDialog::Options());
    return chosen.isEmpty() ? std::string() : QFile::encodeName(chosen).toStdString();
}

bool frmPrismo::startLog() {
    const std::string path = askSaveFile(
        {"Start log", logFolder_, "CSV files (*.csv);;All files (*)", /*appends=*/true});
    return !path.empty() && startLog(path);
}

bool frmPrismo::startLog(const std::string& path) {
    stopLog();
    // A file that cannot be opened has been told; nothing is logged.
    const bool started = meter_.startLog(path, logSessionLine());
    logFolder_ = folderOf(path);
    updateStatusFields();
    return started;
}

void frmPrismo::stopLog() {
    meter_.stopLog();
    updateStatusFields();
}

bool frmPrismo::logging() const {
    return meter_.logging();
}

const std::string& frmPrismo::logPath() const {
    return meter_.logPath();
}

std::string frmPrismo::logSessionLine() const {
    const std::string when = QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();
    return "# " + when + ", " + connectionText() + ", " + settingsText() + ", " +
           fmSpeedCtrl_->title().toStdString() + ", " + cbCCMselect_->text().toStdString();
}

std::string frmPrismo::askPicturePath(const std::string& title, const char* name) {
    return askSaveFile({title, pictureFolder_ / name, "PNG pictures (*.png)", /*appends=*/false});
}

bool frmPrismo::savePicture() {
    const std::string path = askPicturePath("Save picture", "chroma-meter.png");
    return !path.empty() && savePicture(path);
}

bool frmPrismo::savePicture(const std::string& path) {
    return savePictureOf(this, path);
}

bool frmPrismo::saveDiagramPicture() {
    const std::string path = askPicturePath("Save diagram picture", "chroma-diagram.png");
    return !path.empty() && saveDiagramPicture(path);
}

bool frmPrismo::saveDiagramPicture(const std::string& path) {
    // The diagram the view shows, or would show with the bars in its place.
    ChromaDiagram* diagram = cbXyUv_->isChecked() ? graphs_->picUVspace() : graphs_->picChroma();
    return savePictureOf(diagram, path);
}

void frmPrismo::toggleFullScreen() {
    // A window maximised before is maximised again after.
    setWindowState(windowState() ^ Qt::WindowFullScreen);
}

bool frmPrismo::savePictureOf(QWidget* widget, const std::string& path) {
    pictureFolder_ = folderOf(path);
    // The widget's own rectangle: without one, a window not shown is
    // grabbed at the size its layout would like. Grabbing polishes what was
    // not yet, which may still resize the window: the picture is taken
    // again until it has the widget's size.
    QPixmap picture = widget->grab(widget->rect());
    for (int i = 0; i < 3 && picture.deviceIndependentSize().toSize() != widget->size(); ++i)
        picture = widget->grab(widget->rect());
    if (!picture.save(QFile::decodeName(path.c_str()), "PNG")) {
        env_.messages->show("Cannot save the picture " + path + ".", MessageButtons::Ok);
        return false;
    }
    return true;
}

void frmPrismo::showDevicePanel() {
    if (!env_.host)
        return;
    if (!devicePanel_) {
        // A window of the hidden host, so that the panel lives as long as the
        // driver control it shows.
        auto* window = new QWidget(env_.host, Qt::Window);
        window->setObjectName(QStringLiteral("frmDevicePanel"));
        window->setWindowTitle(QStringLiteral("Device panel"));
        auto* layout = new QVBoxLayout(window);
        ucALSusb& panel = env_.host->ucALSusb1();
        // Its widgets are made now, the first time it is shown.
        panel.ensurePanel();
        panel.setParent(window);
        layout->addWidget(&panel);
        panel.show();
        devicePanel_ = window;
        keepPlace(window, "windows/devicePanel", true);
    }
    devicePanel_->show();
    devicePanel_->raise();
    devicePanel_->activateWindow();
}

void frmPrismo::showFullScreenPatch() {
    whitePoint()->showPatchFullScreen(true);
}

// ---------------------------------------------------------------------------
// Readings over time and snapshots

frmChart* frmPrismo::chart() {
    if (!chart_) {
        chart_ = new frmChart(*env_.messages, history_, this);
        chart_->setObjectName(QStringLiteral("frmChart"));
        // Clock time of the start: the readings carry seconds since then.
        chart_->setStartTime(QDateTime::currentDateTime().addMSecs(
            -static_cast<qint64>(std::llround(env_.secondsSinceStart() * 1000.0))));
        if (env_.chooseSaveFile)
            chart_->chooseSaveFile = windowFileChooser();
        keepPlace(chart_, "windows/chart", true);
        // The readings over time go to the chart from now on.
        historyListener_ = meter_.listen({[this](const Measurement& m) { chart_->addReading(m); },
                                          [this](double seconds) { chart_->addGap(seconds); }});
    }
    return chart_;
}

std::function<QString(const QString&, const QString&)> frmPrismo::windowFileChooser() {
    return [this](const QString& title, const QString& filter) {
        return QFile::decodeName(
            env_.chooseSaveFile({title.toStdString(), {}, filter.toStdString()}).c_str());
    };
}

void frmPrismo::showChart() {
    frmChart* w = chart();
    w->show();
    w->raise();
    w->activateWindow();
}

frmSnapshots* frmPrismo::snapshots() {
    if (!snapshots_) {
        if (!env_.snapshotsFile.isEmpty())
            QDir().mkpath(QFileInfo(env_.snapshotsFile).absolutePath());
        snapshots_ = new frmSnapshots(*env_.messages, env_.snapshotsFile, this);
        snapshots_->setObjectName(QStringLiteral("frmSnapshots"));
        snapshots_->onTakeRequested = [this] { takeSnapshot(); };
        snapshots_->onReferenceChanged = [this] { showReference(); };
        if (env_.chooseSaveFile)
            snapshots_->chooseSaveFile = windowFileChooser();
        keepPlace(snapshots_, "windows/snapshots", true);
        Meter::Listener reference;
        reference.reading = [this](const Measurement&) {
            if (snapshots_->reference())
                showReference();
        };
        referenceListener_ = meter_.listen(std::move(reference));
        showReference();
    }
    return snapshots_;
}

void frmPrismo::showSnapshots() {
    frmSnapshots* w = snapshots();
    w->show();
    w->raise();
    w->activateWindow();
}

frmAccuracy* frmPrismo::accuracy() {
    if (!accuracy_) {
        AccuracyEnvironment host;
        host.simulatedLights = env_.simulatedTestLights;
        host.runEnded = env_.restoreSimulatedLight;
        host.holdRange = [this](std::optional<int> range) { holdWorkbenchRange(range); };
        host.applyMatrix = [this](int range, const Matrix3x3& m) {
            return applyAccuracyMatrix(range, m);
        };
        host.runMeasured = [this](int range, const std::vector<LightReading>& readings) {
            RunLights run;
            run.range = range;
            for (const LightReading& r : readings)
                if (r.valid)
                    run.lights.push_back({r.name, r.channels, r.reference});
            runLights_ = std::move(run);
            if (editor_)
                editor_->setRunLights(runLights_);
        };
        if (env_.chooseSaveFile)
            host.chooseSaveFile = windowFileChooser();
        accuracy_ = new frmAccuracy(*env_.messages, std::move(host), this);
        accuracy_->setObjectName(QStringLiteral("frmAccuracy"));
        keepPlace(accuracy_, "windows/accuracy", true);
        Meter::Listener workbench;
        workbench.reading = [this](const Measurement& m) { accuracy_->addReading(m); };
        accuracyListener_ = meter_.listen(std::move(workbench));
    }
    return accuracy_;
}

void frmPrismo::showAccuracy() {
    frmAccuracy* w = accuracy();
    w->show();
    w->raise();
    w->activateWindow();
}

void frmPrismo::holdWorkbenchRange(std::optional<int> range) {
    if (range) {
        if (!workbenchHold_)
            workbenchHold_ =
                std::array<bool, 4>{cbAutoRng_[0]->isChecked(), cbAutoRng_[1]->isChecked(),
                                    cbSensitivity_->isChecked(), cbFilter_->isChecked()};
        cbFilter_->setChecked(false);            // "1"
        cbAutoRng_[0]->setChecked(true);         // "Fixed"
        cbAutoRng_[1]->setChecked(*range != 1);  // "Low" or "High"
        cbSensitivity_->setChecked(*range == 2);
        return;
    }
    if (!workbenchHold_)
        return;
    cbSensitivity_->setChecked((*workbenchHold_)[2]);
    cbAutoRng_[1]->setChecked((*workbenchHold_)[1]);
    cbAutoRng_[0]->setChecked((*workbenchHold_)[0]);
    cbFilter_->setChecked((*workbenchHold_)[3]);
    workbenchHold_.reset();
}

bool frmPrismo::applyAccuracyMatrix(int range, const Matrix3x3& m) {
    // The editor first: shown afresh, it reads the card (or file) it works
    // on, and the matrix goes into that working copy. An editor already shown
    // keeps its working copy (a matrix applied before, the user's edits).
    if (eepromEditor()->isVisible()) {
        eepromEditor()->raise();
    } else {
        mnu_EEprom_Click();
        // A card that could not be read (unplugged part way) has been told by
        // the editor, which kept the calibration in force: no matrix goes
        // into a copy that is not the card's.
        if (eepromEditor()->cardReadFailed()) {
            statusBar()->showMessage(
                QStringLiteral("The fitted matrix was not put in: the card's calibration could "
                               "not be read."),
                8000);
            return false;
        }
    }
    if (const auto refusal = eeprom() ? putChannelMatrix(*eeprom(), range, m)
                                      : std::optional<std::string>(kNoCalibrationForMatrix)) {
        env_.messages->show(*refusal, MessageButtons::Ok);
        return false;
    }
    eeprom()->setTB();
    for (std::int16_t p = 0; p < 5; ++p)
        step([&] { loadCalibration(p); });
    statusBar()->showMessage(
        QStringLiteral("The fitted matrix is in the calibration editor for range %1: write it "
                       "to the card or save it to a file there.")
            .arg(range),
        8000);
    return true;
}

std::string frmPrismo::snapshotSettingsText() const {
    return settingsText() + ", Speed: " + speedSetting(sldrSpeedCtrl_->value()).caption +
           ", IR Compensation: " + std::to_string(cycle_.compensationValue()) +
           ", sRGB matrix: " + (cbCCMselect_->isChecked() ? "on" : "off");
}

bool frmPrismo::takeSnapshot() {
    if (!lastReading_) {
        statusBar()->showMessage(QStringLiteral("No reading yet: nothing to keep."), 3000);
        return false;
    }
    frmSnapshots* w = snapshots();
    w->take(*lastReading_, snapshotSettingsText(), QDateTime::currentDateTime());
    statusBar()->showMessage(
        QStringLiteral("Kept as \"%1\".").arg(QString::fromStdString(w->snapshots().back().label)),
        3000);
    return true;
}

void frmPrismo::showReference() {
    const Snapshot* reference = snapshots_ ? snapshots_->reference() : nullptr;
    if (!reference) {
        referenceBehind_ = false;
        if (lblReference_->isVisibleTo(this))
            lblReference_->setVisible(false);
        return;
    }
    // Nothing drawn for a window nobody sees.
    if (!displayLive()) {
        referenceBehind_ = true;
        return;
    }
    referenceBehind_ = false;
    const QString text = lastReading_
                             ? QString::fromStdString(referenceDifferenceText(
                                   *reference, *lastReading_, snapshots_->includeUnsound()))
                             : QStringLiteral("Reference \"%1\": no reading yet")
                                   .arg(QString::fromStdString(reference->label));
    lblReference_->setText(text);
    if (!lblReference_->isVisibleTo(this))
        lblReference_->setVisible(true);
}

void frmPrismo::showAbout() {
    env_.messages->show(std::string("Chroma Meter ") + CHROMA_VERSION_TEXT +
                            "\nLive colour measurement with the TCX40210 evaluation card."
                            "\n\nQt " +
                            qVersion() + " (built with Qt " QT_VERSION_STR ")\n" +
                            link::linkLibraryVersions(),
                        MessageButtons::Ok);
}

void frmPrismo::showShortcuts() {
    std::string text = "Keyboard shortcuts\n";
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        for (QAction* action : menu->actions()) {
            if (action->shortcut().isEmpty())
                continue;
            text += "\n" + action->shortcut().toString(QKeySequence::NativeText).toStdString() +
                    "\t" + action->text().remove(QLatin1Char('&')).toStdString();
        }
    }
    text +=
        "\n\nIn the \"sRGB\" window: F11 fills the screen with the patch, Esc brings the "
        "window back.";
    env_.messages->show(text, MessageButtons::Ok);
}

std::string frmPrismo::connectionText() const {
    if (!env_.simulatedLight.empty())
        return "Simulated card: " + env_.simulatedLight;
    if (!env_.host)
        return "No card";
    switch (env_.host->ucALSusb1().control().connectionKind()) {
        case DriverControl::ConnectionKind::None:
            return "No card";
        case DriverControl::ConnectionKind::Emulation:
            return "Emulation (no card)";
        case DriverControl::ConnectionKind::HidCard:
            return "HID card";
        case DriverControl::ConnectionKind::BulkCard:
            return "Bulk card";
        case DriverControl::ConnectionKind::Phone:
            return "Phone";
    }
    return "No card";
}

std::string frmPrismo::settingsText() const {
    return "Range: " + std::string(cbAutoRng_[0]->isChecked() ? "Fixed" : "Auto") + " (" +
           cbAutoRng_[1]->text().toStdString() +
           "), Sensitivity: " + cbSensitivity_->text().toStdString() +
           ", Averaging: " + cbFilter_->text().toStdString();
}

void frmPrismo::updateStatusFields() {
    std::string connection = connectionText();
    const bool card = !env_.simulatedLight.empty() ||
                      (env_.host && env_.host->ucALSusb1().control().cardReached());
    // With no card the field says how to get one, once: until a card is
    // reached. A card lost later is named shortly.
    if (card) {
        noCardDone_ = noCardDone_ || noCardTold_;
    } else if (!noCardDone_) {
        noCardTold_ = true;
        connection = kNoCardText;
    }
    std::string settings = settingsText();
    if (connection == shownConnection_ && settings == shownSettings_ &&
        shownLogging_ == logging() && !logging())
        return;
    shownConnection_ = connection;
    shownSettings_ = std::move(settings);
    shownLogging_ = logging();
    lblConnection_->setText(QString::fromStdString(connection));
    lblConnection_->setToolTip(connection == kNoCardText
                                   ? noCardToolTip()
                                   : QStringLiteral("What the program measures with"));
    lblMeterSettings_->setText(QString::fromStdString(shownSettings_));
    lblLog_->setVisible(logging());
    lblLog_->setText(logging() ? QStringLiteral("Log: ") + QFile::decodeName(logPath().c_str())
                               : QString());
    if (auto* stop = findChild<QAction*>(QStringLiteral("mnuStopLog")))
        stop->setEnabled(logging());
}

int frmPrismo::displayIndex() const {
    return cmbDisplay_->currentIndex();
}

RememberedLimits frmPrismo::rememberedLimits() const {
    return {cmbDisplay_->count(), sldrSpeedCtrl_->minimum(), sldrSpeedCtrl_->maximum()};
}

void frmPrismo::readFolders() {
    if (!env_.rememberSettings)
        return;
    const RememberedValues r =
        readRememberedValues(RememberedSettingsFile::open(), rememberedLimits());
    logFolder_ = r.logFolder.toStdString();
    pictureFolder_ = r.pictureFolder.toStdString();
    const std::filesystem::path calibration = r.calibrationFolder.toStdString();
    std::error_code ec;
    if (env_.editorFolder.empty() && !calibration.empty() &&
        std::filesystem::is_directory(calibration, ec))
        env_.editorFolder = calibration;
}

void frmPrismo::readSettings() {
    if (!env_.rememberSettings)
        return;
    const RememberedValues r =
        readRememberedValues(RememberedSettingsFile::open(), rememberedLimits());
    if (r.mainWindowPosition)
        move(*r.mainWindowPosition);
    // A place that no screen shows any more (a screen unplugged) is moved
    // onto one.
    keepOnScreens(this);
    if (r.view)
        selectDisplay(*r.view);

    // The measuring settings go through the controls as the user's clicks
    // do: each handler runs and sends its setting to the sensor.
    step([&] {
        if (r.speed)
            sldrSpeedCtrl_->setValue(*r.speed);
        if (r.averaging)
            cbFilter_->setChecked(*r.averaging);
        if (r.fixedRange)
            cbAutoRng_[0]->setChecked(*r.fixedRange);
        if (cbAutoRng_[0]->isChecked()) {
            if (r.lowRange)
                cbAutoRng_[1]->setChecked(*r.lowRange);
            // The fixed range from the first reading on, as each reading's
            // range control would set it; the sensitivity below takes it.
            selectRange(cbAutoRng_[1]->isChecked());
        }
        if (r.highSensitivity)
            cbSensitivity_->setChecked(*r.highSensitivity);
        if (r.graphScaleFixed)
            cbGraphAutoLock_->setChecked(*r.graphScaleFixed);
    });
    // What the window starts from is written again only when it changes.
    settingsFile_.startFrom(rememberedValues());
    settingsFile_.tellIfNotWritable();
}

void frmPrismo::keepPlace(QWidget* window, const char* key, bool restoreNow) {
    const QString name = QString::fromLatin1(key);
    WindowPlaceStore store;
    store.reads = [this] { return env_.rememberSettings; };
    store.writes = [this] { return env_.rememberSettings && loaded_; };
    // What another kind of value or a broken one would give is not taken:
    // the window keeps the place it was made with.
    store.read = [name] { return rememberedPlace(RememberedSettingsFile::open(), name); };
    store.startFrom = [this, name](const QByteArray& place) {
        settingsFile_.startFrom(name, place);
    };
    store.write = [this, name](const QByteArray& place) { settingsFile_.write({{name, place}}); };
    store.keepOnScreens = keepOnScreens;
    auto* keeper = new WindowPlaceKeeper(window, std::move(store), this);
    placeKeepers_.push_back(keeper);
    if (restoreNow)
        keeper->restore();
}

QVariantMap frmPrismo::rememberedValues() const {
    RememberedValues v;
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        v.mainWindowPosition = pos();
    v.view = cmbDisplay_->currentIndex();
    // The measuring settings as the user left them: a range held for the
    // white point calibration was automatic before.
    v.fixedRange = cbAutoRng_[0]->isChecked() && !(whitePointHold_ && autoBeforeHold_);
    v.lowRange = cbAutoRng_[1]->isChecked();
    v.highSensitivity = cbSensitivity_->isChecked();
    v.averaging = cbFilter_->isChecked();
    v.speed = sldrSpeedCtrl_->value();
    v.graphScaleFixed = cbGraphAutoLock_->isChecked();
    v.logFolder = fromPath(logFolder_);
    v.pictureFolder = fromPath(pictureFolder_);
    // The editor's folder only once the user went elsewhere than where it
    // started.
    if (editor_ && !editor_->currentFolder().empty() &&
        editor_->currentFolder() != editorStartFolder_)
        v.calibrationFolder = fromPath(editor_->currentFolder());
    return rememberedMap(v);
}

void frmPrismo::saveSettings() {
    // A window that never loaded has nothing of the user's to keep.
    if (!env_.rememberSettings || !loaded_)
        return;
    settingsFile_.write(rememberedValues());
    for (const WindowPlaceKeeper* keeper : placeKeepers_)
        keeper->rememberIfOpen();
}

}  // namespace chroma
