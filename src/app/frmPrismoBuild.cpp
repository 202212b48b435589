// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "frmPrismo.h"

// The main window's controls and menus as it builds them once, and the sizes
// of its big readout.

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>

#include "Meter.h"
#include "MeterGraphs.h"
#include "Presentation.h"
#include "SensorChip.h"
#include "ValueLabel.h"
#include "frmAlsDrv.h"
#include "frmSnapshots.h"
#include "frmWhitePoint.h"

namespace chroma {

namespace {

// The value labels ask for Courier New by name; on Linux the metric-compatible
// Liberation Mono answers.
QFont valueFont(int pointSize) {
    QFont font(QStringLiteral("Courier New"), pointSize);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

// A value label keeps a fixed size, so that a new text draws the label again
// without a new layout of the window: room for the sample at first, widened
// (never narrowed) when a text needs more. On the window's own background it
// fills its background itself, so that what lies behind it is not drawn again
// with it (in a frame, whose inside the style shades, it does not).
void fixLabelSize(QLabel* label, const QString& sample, bool opaque = true) {
    label->setAutoFillBackground(opaque);
    const QMargins m = label->contentsMargins();
    const QFontMetrics fm(label->font());
    label->setFixedSize(fm.horizontalAdvance(sample) + m.left() + m.right() + 2 * label->margin(),
                        fm.height() + m.top() + m.bottom() + 2 * label->margin());
}

// A range's full scale as the window shows it: "10250 lx".
std::string fullScaleText(std::size_t range) {
    return std::to_string(static_cast<long>(chip::kFullScale.at(range))) + " lx";
}

// The range check box's tooltip, with the ranges' full scales.
std::string rangeTooltip() {
    return "Range: High " + fullScaleText(1) + " or Low " + fullScaleText(0) +
           " full scale (Low with High sensitivity " + fullScaleText(2) +
           "), each nominal; Card FSR shows the full scale for the light now measured. Chosen "
           "here while the range is Fixed";
}

}  // namespace

void frmPrismo::buildControls() {
    setObjectName(QStringLiteral("frmPrismo"));
    setWindowTitle(QStringLiteral("Chroma Meter"));

    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    auto* outer = new QHBoxLayout;
    page->addLayout(outer);
    graphsRow_ = outer;

    // ---- values ----
    // Each value with its unit in a small label of its own beside it: the
    // value's text stays prefix and number.
    auto* values = new QGridLayout;
    values->setHorizontalSpacing(4);
    QFont unitFont = font();
    unitFont.setPointSizeF(unitFont.pointSizeF() * 0.85);
    for (int i = 0; i < kSlots; ++i) {
        auto* label = new ValueLabel(central);
        label->setObjectName(QStringLiteral("lblValue_%1").arg(i));
        label->setFont(valueFont(10));
        // Room for 22 characters, or for the prefix, five digits and the
        // suffix (the noise labels' "Green Noise= 100.0 %/value"), so that
        // no reading widens the label and with it the window.
        const SlotFormat& format = slotFormat(i);
        const auto longest =
            std::max<std::size_t>(22, std::strlen(format.prefix) + 5 + std::strlen(format.suffix));
        fixLabelSize(label, QString(static_cast<qsizetype>(longest), QLatin1Char('0')));
        label->setToolTip(QString::fromUtf8(slotTooltip(i)));
        lblValue_[static_cast<std::size_t>(i)] = label;
        auto* unit = new QLabel(QString::fromUtf8(slotUnit(i)), central);
        unit->setObjectName(QStringLiteral("lblUnit_%1").arg(i));
        unit->setFont(unitFont);
        unit->setToolTip(label->toolTip());
        unit->setForegroundRole(QPalette::PlaceholderText);
        lblUnit_[static_cast<std::size_t>(i)] = unit;
        // "Clear" and "IR" are not shown
        if (i == slotIndex(Slot::Clear) || i == slotIndex(Slot::Ir)) {
            label->setVisible(false);
            unit->setVisible(false);
        }
    }
    const Slot order[] = {Slot::Red,       Slot::Green,   Slot::Blue,     Slot::RawRed,
                          Slot::RawGreen,  Slot::RawBlue, Slot::RedNoise, Slot::GreenNoise,
                          Slot::BlueNoise, Slot::X,       Slot::Y,        Slot::Z,
                          Slot::x,         Slot::y,       Slot::u,        Slot::v,
                          Slot::Cct,       Slot::Duv,     Slot::Lux,      Slot::CardFsr,
                          Slot::DutFsr};
    int row = 0;
    for (Slot slot : order) {
        values->addWidget(lblValue_[at(slot)], row, 0);
        values->addWidget(lblUnit_[at(slot)], row++, 1);
    }
    values->addWidget(lblValue_[at(Slot::Clear)], row, 0);
    values->addWidget(lblValue_[at(Slot::Ir)], row, 0);
    values->setColumnStretch(2, 1);

    // The large lux and CCT readout sits in a row of its own above the
    // values, graphs and controls, so that its longest text ("CCT=    out of
    // range") has room without widening the window; it grows with the
    // graphs when the window fills the screen.
    auto* big = new QHBoxLayout;
    lblLux_ = new ValueLabel(QStringLiteral("Lux(Y)=1000"), central);
    lblLux_->setObjectName(QStringLiteral("lblLux"));
    lblLux_->setFont(valueFont(kBigPointSize));
    lblLux_->setToolTip(QString::fromUtf8(slotTooltip(slotIndex(Slot::Lux))));
    // What the values shown are worth: none read, or cut off at an end.
    lblReadingStatus_ = new QLabel(this);
    lblReadingStatus_->setObjectName(QStringLiteral("lblReadingStatus"));
    lblReadingStatus_->setToolTip(QStringLiteral(
        "What the values shown are worth: none read, cut off at an end, or no light"));
    statusBar()->addWidget(lblReadingStatus_, 1);
    // What is connected, the measuring settings, and the log being written.
    lblConnection_ = new QLabel(this);
    lblConnection_->setObjectName(QStringLiteral("lblConnection"));
    lblConnection_->setToolTip(QStringLiteral("What the program measures with"));
    lblMeterSettings_ = new QLabel(this);
    lblMeterSettings_->setObjectName(QStringLiteral("lblMeterSettings"));
    lblMeterSettings_->setToolTip(QStringLiteral("Range, sensitivity and averaging"));
    lblLog_ = new QLabel(this);
    lblLog_->setObjectName(QStringLiteral("lblLog"));
    lblLog_->setToolTip(QStringLiteral("The file the measurement lines are appended to"));
    lblLog_->setVisible(false);
    // In "CCM: sRGB" mode X, Y, Z come from the white point matrix: relative,
    // the display's white at 1000, not lux.
    lblCcmNote_ = new QLabel(QString::fromUtf8(kSrgbModeNote), this);
    lblCcmNote_->setObjectName(QStringLiteral("lblCcmNote"));
    lblCcmNote_->setToolTip(QStringLiteral(
        "The sRGB matrix (fitted by Calibrate in the sRGB window) gives X, Y and Z relative to "
        "the display's white, which reads Y = 1000; clear \"CCM: sRGB\" for lux"));
    lblCcmNote_->setVisible(false);
    // The status texts never widen the window: a longer one than the room
    // there is is cut, and its tooltip says what the field is.
    for (QLabel* l : {lblReadingStatus_, lblCcmNote_, lblConnection_, lblMeterSettings_, lblLog_})
        l->setMinimumWidth(1);
    statusBar()->addPermanentWidget(lblCcmNote_);
    statusBar()->addPermanentWidget(lblConnection_);
    statusBar()->addPermanentWidget(lblMeterSettings_);
    statusBar()->addPermanentWidget(lblLog_);

    lblCCT_ = new ValueLabel(QStringLiteral("CCT=2800"), central);
    lblCCT_->setObjectName(QStringLiteral("lblCCT"));
    lblCCT_->setFont(valueFont(kBigPointSize));
    lblCCT_->setToolTip(QString::fromUtf8(slotTooltip(slotIndex(Slot::Cct))));
    for (auto [label, slot, name] : {std::tuple{lblLux_, Slot::Lux, "lblLuxUnit"},
                                     std::tuple{lblCCT_, Slot::Cct, "lblCCTUnit"}}) {
        auto* unit = new QLabel(QString::fromUtf8(slotUnit(slotIndex(slot))), central);
        unit->setObjectName(QString::fromLatin1(name));
        unit->setToolTip(label->toolTip());
        unit->setForegroundRole(QPalette::PlaceholderText);
        big->addWidget(label);
        big->addWidget(unit, 0, Qt::AlignBottom);
        big->addSpacing(24);
        (slot == Slot::Lux ? lblLuxUnit_ : lblCCTUnit_) = unit;
    }
    big->addStretch(1);
    sizeBigReadout(kBigPointSize);

    // ---- controls ----
    auto* controls = new QVBoxLayout;

    cbHold_ = new QCheckBox(QStringLiteral("Run"), central);
    cbHold_->setObjectName(QStringLiteral("cbHold"));
    cbHold_->setToolTip(QStringLiteral(
        "Run/Hold: ticked (Hold), reading stops and the values stay as they are; clear (Run), "
        "the card is read every 100 ms"));
    connect(cbHold_, &QCheckBox::toggled, this, [this] { cbHold_Click(); });

    fmSpeedCtrl_ = new QGroupBox(QStringLiteral("Speed=1x"), central);
    fmSpeedCtrl_->setObjectName(QStringLiteral("fmSpeedCtrl"));
    sldrSpeedCtrl_ = new QSlider(Qt::Horizontal, fmSpeedCtrl_);
    sldrSpeedCtrl_->setObjectName(QStringLiteral("sldrSpeedCtrl"));
    sldrSpeedCtrl_->setRange(0, 5);
    sldrSpeedCtrl_->setPageStep(1);
    sldrSpeedCtrl_->setTickPosition(QSlider::TicksBelow);
    sldrSpeedCtrl_->setToolTip(QString::fromUtf8(kSpeedTooltip));
    (new QVBoxLayout(fmSpeedCtrl_))->addWidget(sldrSpeedCtrl_);
    connect(sldrSpeedCtrl_, &QSlider::valueChanged, this, [this] { applySpeed(); });

    cbFilter_ = new QCheckBox(QStringLiteral("1"), central);
    cbFilter_->setObjectName(QStringLiteral("cbFilter"));
    cbFilter_->setToolTip(QStringLiteral(
        "#/values averaged: ticked, the values are the mean of the last readings (up to 32) "
        "and the caption counts them; clear, each reading is shown as read"));
    connect(cbFilter_, &QCheckBox::toggled, this, [this] { cbFilter_Click(); });

    auto* rangeBox = new QGroupBox(QStringLiteral("Range"), central);
    rangeBox->setToolTip(QStringLiteral(
        "The sensor's range: chosen by the light (Auto) or held (Fixed), and its sensitivity"));
    auto* rangeLayout = new QHBoxLayout(rangeBox);
    cbAutoRng_[0] = new QCheckBox(QStringLiteral("Auto"), rangeBox);
    cbAutoRng_[0]->setObjectName(QStringLiteral("cbAutoRng_0"));
    cbAutoRng_[0]->setToolTip(QStringLiteral(
        "Auto/Manual Range Control: clear (Auto), the range follows the light; ticked (Fixed), "
        "the range chosen beside it is held"));
    cbAutoRng_[1] = new QCheckBox(QStringLiteral("High"), rangeBox);
    cbAutoRng_[1]->setObjectName(QStringLiteral("cbAutoRng_1"));
    cbAutoRng_[1]->setToolTip(QString::fromStdString(rangeTooltip()));
    cbAutoRng_[1]->setEnabled(false);
    cbSensitivity_ = new QCheckBox(QStringLiteral("Norm"), rangeBox);
    cbSensitivity_->setObjectName(QStringLiteral("cbSensitivity"));
    cbSensitivity_->setToolTip(QString::fromStdString(
        "Sensitivity of the low range: Norm, or High for dim light (" + fullScaleText(2) +
        " full scale in place of " + fullScaleText(0) + "); only in the low range"));
    for (auto* w : {cbAutoRng_[0], cbAutoRng_[1], cbSensitivity_})
        rangeLayout->addWidget(w);
    connect(cbAutoRng_[0], &QCheckBox::toggled, this, [this] { cbAutoRng_Click(0); });
    connect(cbAutoRng_[1], &QCheckBox::toggled, this, [this] { cbAutoRng_Click(1); });
    connect(cbSensitivity_, &QCheckBox::toggled, this, [this] { cbSensitivity_Click(); });

    auto* compBox = new QGroupBox(QStringLiteral("IR Compensation"), central);
    compBox->setToolTip(
        QStringLiteral("How much of the infrared the sensor takes off its channels (0 to 127)"));
    auto* compLayout = new QHBoxLayout(compBox);
    txtComp_ = new QLineEdit(QStringLiteral("888"), compBox);
    txtComp_->setObjectName(QStringLiteral("txtComp"));
    txtComp_->setToolTip(QStringLiteral(
        "Compensation: 0-127. Type a value and press Enter to send it to the sensor"));
    txtComp_->setMaximumWidth(60);
    hscrComp_ = new QScrollBar(Qt::Horizontal, compBox);
    hscrComp_->setObjectName(QStringLiteral("hscrComp"));
    hscrComp_->setRange(0, 127);
    hscrComp_->setMinimumWidth(120);
    hscrComp_->setToolTip(
        QStringLiteral("IR compensation, 0 to 127: move to send a new value to the sensor"));
    hscrComp_->setFocusPolicy(Qt::StrongFocus);
    compLayout->addWidget(txtComp_);
    compLayout->addWidget(hscrComp_);
    // Typing keeps the text; Enter puts the carriage return that finishes it.
    connect(txtComp_, &QLineEdit::textEdited, this,
            [this](const QString& t) { txtComp_Change(t.toStdString()); });
    connect(txtComp_, &QLineEdit::returnPressed, this,
            [this] { txtComp_Change(txtComp_->text().toStdString() + "\r"); });
    connect(hscrComp_, &QScrollBar::valueChanged, this, [this] { hscrComp_Change(); });

    auto* gainBox = new QGroupBox(QStringLiteral("Gain Adjust"), central);
    gainBox->setToolTip(QStringLiteral(
        "A correction of lux and X, Y, Z in percent, for a sensor behind a window or diffuser"));
    auto* gainLayout = new QHBoxLayout(gainBox);
    hscrGainAdjust_ = new QScrollBar(Qt::Horizontal, gainBox);
    hscrGainAdjust_->setObjectName(QStringLiteral("hscrGainAdjust"));
    hscrGainAdjust_->setRange(-1000, 5000);
    hscrGainAdjust_->setMinimumWidth(120);
    hscrGainAdjust_->setToolTip(QStringLiteral(
        "Gain adjustment, -100.0 % to +500.0 % in steps of 0.1 %: the lux and X, Y, Z shown "
        "are multiplied by 1 + the percentage (the values logged are not)"));
    hscrGainAdjust_->setFocusPolicy(Qt::StrongFocus);
    lblGainAdjust_ = new QLabel(QStringLiteral("0.00%"), gainBox);
    lblGainAdjust_->setObjectName(QStringLiteral("lblGainAdjust"));
    lblGainAdjust_->setToolTip(hscrGainAdjust_->toolTip());
    gainLayout->addWidget(hscrGainAdjust_);
    gainLayout->addWidget(lblGainAdjust_);
    connect(hscrGainAdjust_, &QScrollBar::valueChanged, this, [this] { hscrGainAdjust_Change(); });

    cbCCMselect_ = new QCheckBox(QStringLiteral("CCM: CCT"), central);
    cbCCMselect_->setObjectName(QStringLiteral("cbCCMselect"));
    cbCCMselect_->setToolTip(QStringLiteral(
        "Colour correction: clear (CCM: CCT), X, Y, Z in lux through the card's calibration of "
        "the range; ticked (CCM: sRGB), through the white point matrix of the sRGB window, "
        "relative (white = 1000)"));
    connect(cbCCMselect_, &QCheckBox::toggled, this, [this] { cbCCMselect_Click(); });
    // The units and the status line say what the values are in each mode.
    connect(cbCCMselect_, &QCheckBox::toggled, this, [this](bool srgb) { showColourUnits(srgb); });

    cmbDisplay_ = new QComboBox(central);
    cmbDisplay_->setObjectName(QStringLiteral("cmbDisplay"));
    cmbDisplay_->addItems({QStringLiteral("uv"), QStringLiteral("xy"), QStringLiteral("Bars")});
    cmbDisplay_->setToolTip(QStringLiteral(
        "Select Display: the bar graphs, the CIE 1931 xy diagram or the CIE 1960 uv diagram "
        "(click a diagram to show that colour in the sRGB window)"));
    cbXyUv_ = new QCheckBox(QStringLiteral("xy"), central);
    cbXyUv_->setObjectName(QStringLiteral("cbXyUv"));
    cbXyUv_->setVisible(false);

    // The sRGB bar graph (with its caption and colour) sits with the other
    // graphs; its three values sit here.
    fmSrgb_ = new CachedGroupBox(QStringLiteral("sRGB R, G, B"), central);
    fmSrgb_->setObjectName(QStringLiteral("fmSrgb"));
    fmSrgb_->setToolTip(QStringLiteral(
        "The measured colour as sRGB red, green and blue, 0 to 255 (relative to the grey "
        "reference once \"Set Grey\" in the sRGB window has taken one)"));
    auto* srgbLayout = new QHBoxLayout(fmSrgb_);
    for (int i = 0; i < 3; ++i) {
        auto* l = new ValueLabel(fmSrgb_);
        l->setObjectName(QStringLiteral("lblSrgbVal_%1").arg(i));
        fixLabelSize(l, QStringLiteral("255.0"), false);
        l->setToolTip(fmSrgb_->toolTip());
        lblSrgbVal_[static_cast<std::size_t>(i)] = l;
        srgbLayout->addWidget(l);
    }

    auto* graphScale = new QGroupBox(QStringLiteral("Graph Scale"), central);
    graphScale->setToolTip(QStringLiteral("The full scale of the bar graphs"));
    auto* graphLayout = new QHBoxLayout(graphScale);
    cbGraphAutoLock_ = new QCheckBox(QStringLiteral("Auto Range"), graphScale);
    cbGraphAutoLock_->setObjectName(QStringLiteral("cbGraphAutoLock"));
    cbGraphAutoLock_->setToolTip(QStringLiteral(
        "Ticked (Fixed Range), the graphs keep their scale; clear (Auto Range), they rescale to "
        "every reading"));
    cmbGraphRangeOnce_ = new QPushButton(QStringLiteral("Resc&ale"), graphScale);
    cmbGraphRangeOnce_->setObjectName(QStringLiteral("cmbGraphRangeOnce"));
    cmbGraphRangeOnce_->setToolTip(QStringLiteral(
        "Fit the graphs' scale to the light now (over the next ten readings), then hold it"));
    graphLayout->addWidget(cbGraphAutoLock_);
    graphLayout->addWidget(cmbGraphRangeOnce_);
    connect(cbGraphAutoLock_, &QCheckBox::toggled, this, [this] { cbGraphAutoLock_Click(); });
    connect(cmbGraphRangeOnce_, &QPushButton::clicked, this, [this] { cmbGraphRangeOnce_Click(); });

    for (QWidget* w :
         std::initializer_list<QWidget*>{cbHold_, fmSpeedCtrl_, cbFilter_, rangeBox, compBox,
                                         gainBox, cbCCMselect_, cmbDisplay_, fmSrgb_, graphScale})
        controls->addWidget(w);
    controls->addStretch();

    DisplayEnvironment displayHost;
    displayHost.designSize = [this] { return loadSize_; };
    displayHost.setKeptSize = [this](const QSize& kept) {
        keptSize_ = kept;
        // A maximised or full-screen window keeps its size; the kept one
        // applies when it is back to normal.
        if (!(shownState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            resize(kept.expandedTo(minimumSizeHint()));
    };
    graphs_ = std::make_unique<MeterGraphs>(central, cmbDisplay_, cbXyUv_, displayHost);

    page->insertLayout(0, big);
    auto* left = new QVBoxLayout;
    left->addLayout(values);
    left->addStretch();
    outer->addLayout(left);
    outer->addWidget(graphs_->displayArea(), 0, Qt::AlignTop);
    outer->addLayout(controls);
    // The live reading against the reference snapshot, under everything.
    lblReference_ = new QLabel(central);
    lblReference_->setObjectName(QStringLiteral("lblReference"));
    lblReference_->setToolTip(
        QStringLiteral("The reading now against the reference snapshot (View, Snapshots)"));
    lblReference_->setVisible(false);
    // A long snapshot label is cut rather than widening the window.
    lblReference_->setMinimumWidth(1);
    page->addWidget(lblReference_);

    mnu_EEprom_ = menuBar()->addAction(QStringLiteral("&CCM"));
    mnu_EEprom_->setObjectName(QStringLiteral("mnu_EEprom"));
    mnu_EEprom_->setToolTip(QStringLiteral("The calibration editor: the card's calibration"));
    connect(mnu_EEprom_, &QAction::triggered, this, [this] { mnu_EEprom_Click(); });
    mnu_WP_ = menuBar()->addAction(QStringLiteral("s&RGB"));
    mnu_WP_->setObjectName(QStringLiteral("mnu_WP"));
    mnu_WP_->setToolTip(QStringLiteral("The white point window: the screen as a light"));
    connect(mnu_WP_, &QAction::triggered, this, [this] { mnu_WP_Click(); });
    buildMenus();
    graphs_->onChromaticityClicked = [this](double a, double b, bool useUV) {
        whitePoint()->setWhitePointBackColor(static_cast<float>(a), static_cast<float>(b), useUV,
                                             false);
    };

    // Tab goes through the controls in reading order, top to bottom.
    QWidget* chain[] = {cbHold_,           sldrSpeedCtrl_, cbFilter_,   cbAutoRng_[0],
                        cbAutoRng_[1],     cbSensitivity_, txtComp_,    hscrComp_,
                        hscrGainAdjust_,   cbCCMselect_,   cmbDisplay_, cbGraphAutoLock_,
                        cmbGraphRangeOnce_};
    for (std::size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);

    tmrRead_ = new QTimer(this);
    tmrRead_->setObjectName(QStringLiteral("tmrRead"));
    connect(tmrRead_, &QTimer::timeout, this, [this] { tmrRead_Timer(); });
}

void frmPrismo::sizeBigReadout(int pointSize) {
    if (pointSize == bigPointSize_)
        return;
    bigPointSize_ = pointSize;
    // The longest texts the two labels show: a lux of six digits, and a CCT
    // without meaning.
    const struct {
        QLabel* label;
        QLabel* unit;
        QString sample;
    } big[] = {{lblLux_, lblLuxUnit_, QStringLiteral("Lux=    000000.0")},
               {lblCCT_, lblCCTUnit_, QStringLiteral("CCT=    out of range")}};
    for (const auto& b : big) {
        b.label->setFont(valueFont(pointSize));
        // Never narrower than a text it has shown.
        b.label->setProperty("measuredLength", 0);
        fixLabelSize(b.label,
                     b.label->text().size() > b.sample.size() ? b.label->text() : b.sample);
        b.unit->setFont(valueFont(pointSize * 3 / 5));
    }
}

void frmPrismo::growBigReadout() {
    // On a full screen the readout grows as the graphs do: with the room the
    // window has beyond its normal size, to be read from across a bench.
    int pointSize = kBigPointSize;
    if (keptSize_ && (shownState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        const double grow = std::min(static_cast<double>(width()) / keptSize_->width(),
                                     static_cast<double>(height()) / keptSize_->height());
        pointSize = static_cast<int>(std::lround(kBigPointSize * std::clamp(grow, 1.0, 4.0)));
    }
    sizeBigReadout(pointSize);
}

void frmPrismo::showColourUnits(bool srgb) {
    for (const Slot slot : {Slot::Lux, Slot::X, Slot::Y, Slot::Z}) {
        const int i = slotIndex(slot);
        lblUnit_[static_cast<std::size_t>(i)]->setText(
            QString::fromUtf8(srgb ? kRelativeUnit : slotUnit(i)));
    }
    lblLuxUnit_->setText(QString::fromUtf8(srgb ? kRelativeUnit : slotUnit(slotIndex(Slot::Lux))));
    lblCcmNote_->setVisible(srgb);
}

void frmPrismo::buildMenus() {
    const auto add = [this](QMenu* menu, const char* name, const QString& text,
                            const QKeySequence& key, auto handler) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };

    // File comes first, as on every desktop program; "CCM" and "sRGB" follow
    // it, then View and Help.
    auto* file = new QMenu(QStringLiteral("&File"), menuBar());
    file->setObjectName(QStringLiteral("mnuFile"));
    menuBar()->insertMenu(mnu_EEprom_, file);
    add(file, "mnuStartLog", QStringLiteral("&Start log…"), QKeySequence(QStringLiteral("Ctrl+L")),
        [this] { startLog(); });
    add(file, "mnuStopLog", QStringLiteral("S&top log"), QKeySequence(), [this] {
        stopLog();
    })->setEnabled(false);
    file->addSeparator();
    add(file, "mnuSavePicture", QStringLiteral("Save &picture…"),
        QKeySequence(QStringLiteral("Ctrl+S")), [this] { savePicture(); });
    add(file, "mnuSaveDiagramPicture", QStringLiteral("Save &diagram picture…"),
        QKeySequence(QStringLiteral("Ctrl+Shift+S")), [this] { saveDiagramPicture(); });
    file->addSeparator();
    add(file, "mnuQuit", QStringLiteral("&Quit"), QKeySequence(QStringLiteral("Ctrl+Q")),
        [this] { close(); });

    auto* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("mnuView"));
    add(view, "mnuDevicePanel", QStringLiteral("&Device panel"), QKeySequence(),
        [this] { showDevicePanel(); });
    add(view, "mnuFullScreenPatch", QStringLiteral("Full-screen &patch"), QKeySequence(),
        [this] { showFullScreenPatch(); });
    add(view, "mnuFullScreen", QStringLiteral("&Full screen"), QKeySequence(QStringLiteral("F11")),
        [this] { toggleFullScreen(); });
    view->addSeparator();
    add(view, "mnuChart", QStringLiteral("C&hart"), QKeySequence(QStringLiteral("Ctrl+T")),
        [this] { showChart(); });
    add(view, "mnuSnapshots", QStringLiteral("&Snapshots"), QKeySequence(QStringLiteral("Ctrl+B")),
        [this] { showSnapshots(); });
    add(view, "mnuAccuracy", QStringLiteral("&Accuracy"), QKeySequence(QStringLiteral("Ctrl+U")),
        [this] { showAccuracy(); });
    add(view, "mnuTakeSnapshot", QStringLiteral("&Take snapshot"), takeSnapshotKey(),
        [this] { takeSnapshot(); });
    // The display views, as the display selector names them, kept in step
    // with it.
    view->addSeparator();
    auto* views = new QActionGroup(view);
    for (int i = 0; i < cmbDisplay_->count(); ++i) {
        // "&uv", "&xy", "&Bars"
        QAction* action = add(view, "", QLatin1Char('&') + cmbDisplay_->itemText(i),
                              QKeySequence(QStringLiteral("Ctrl+%1").arg(i + 1)),
                              [this, i] { selectDisplay(i); });
        action->setObjectName(QStringLiteral("mnuDisplay_%1").arg(i));
        action->setCheckable(true);
        action->setChecked(i == cmbDisplay_->currentIndex());
        views->addAction(action);
    }
    connect(cmbDisplay_, &QComboBox::currentIndexChanged, this, [views](int index) {
        if (index >= 0 && index < views->actions().size())
            views->actions()[index]->setChecked(true);
    });

    auto* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    add(help, "mnuShortcuts", QStringLiteral("&Keyboard shortcuts"),
        QKeySequence(QStringLiteral("F1")), [this] { showShortcuts(); });
    add(help, "mnuAbout", QStringLiteral("&About Chroma Meter"), QKeySequence(),
        [this] { showAbout(); });
}

}  // namespace chroma
