// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "frmWhitePoint.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <sstream>

#include "DisplayColour.h"
#include "MessageBoxes.h"
#include "NumberConversion.h"
#include "NumberFormat.h"
#include "PackedColour.h"
#include "Srgb.h"
#include "Steps.h"
#include "TextEntry.h"

namespace chroma {

// Shows a colour patch for a sensor to look at and calibrates an sRGB matrix from what the sensor
// reads. Presets, typed values, chromaticities and the hue loop set the red, green and blue
// sliders, whose change handler packs the three values, repaints the window and reports the new
// light through onScreenColour. Calibration is driven by a timer: each tick records the patch
// shown since the previous one, then shows the next, and the last tick runs the fit, loads the
// matrix into the host, takes the grey reference and starts the hue loop. The preset table, the
// target table and the worksheet rows share one patch order, so they must be changed together.
const std::array<PatchPreset, 8> kPatchPresets{{
    {QT_TRANSLATE_NOOP("frmWhitePoint", "Red"), 255, 0, 0},
    {QT_TRANSLATE_NOOP("frmWhitePoint", "Green"), 0, 255, 0},
    {QT_TRANSLATE_NOOP("frmWhitePoint", "Blue"), 0, 0, 255},
    {QT_TRANSLATE_NOOP("frmWhitePoint", "Cyan"), 0, 255, 255},
    {QT_TRANSLATE_NOOP("frmWhitePoint", "Magenta"), 255, 0, 255},
    {QT_TRANSLATE_NOOP("frmWhitePoint", "Yellow"), 255, 255, 0},
    {QT_TRANSLATE_NOOP("frmWhitePoint", "White"), 255, 255, 255},
    {QT_TRANSLATE_NOOP("frmWhitePoint", "Grey"), 122, 122, 122},
}};

// The sRGB primaries and white (D65) of IEC 61966-2-1, the secondaries as
// the sums of two primaries; Y of the primaries is the luminance row of the
// sRGB matrix (0.2126, 0.7152, 0.0722).
const std::array<PatchTarget, 7> kPatchTargets{{
    {0.64, 0.33, 0.2126},
    {0.30, 0.60, 0.7152},
    {0.15, 0.06, 0.0722},
    {0.2246, 0.3287, 0.7874},
    {0.3209, 0.1542, 0.2848},
    {0.4193, 0.5053, 0.9278},
    {0.3127, 0.3290, 1.0},
}};

std::array<double, 3> targetXyz(const PatchTarget& t) {
    return {t.x * t.Y / t.y, t.Y, (1.0 - t.x - t.y) * t.Y / t.y};
}

namespace {

// Index of Grey in kPatchPresets. It comes after the seven calibration patches and has no entry in
// kPatchTargets.
constexpr int kGreyPreset = 7;
// The window at its default size: the control panel across the top, and
// below it a patch as large as the panel.
constexpr int kDefaultWidth = 420;
// The panel's controls have fixed positions, the lowest visible one ending at 220 + 26 = 246, so a
// control added below that needs a taller panel.
constexpr int kPanelHeight = 252;
constexpr int kDefaultHeight = 2 * kPanelHeight;
// The least patch left below the panel when the user makes the window small.
constexpr int kLeastPatchHeight = 64;
// Index of the scale in hscRGB_ and tbRGB_; indices 0 to 2 are red, green and blue, and several
// handlers branch on this difference.
constexpr int kScaleSlider = 3;
// Must equal the size of kPatchTargets, which the calibration indexes with patch numbers below
// this count.
constexpr int kPatchCount = 7;
// The short interval makes the first hue step follow almost at once; the first tick then changes
// the timer to kLoopInterval.
constexpr int kLoopFirstInterval = 10;
constexpr int kLoopInterval = 200;
// Time each calibration patch stays on screen before it is read: seven patches take 35 s, to which
// the grey measurement adds its own wait.
constexpr int kCalInterval = 5000;
// "Set Grey" lets the measurement run on the grey patch for 32 × 100 ms, so
// that the averagers settle on it before the reference is taken.
constexpr int kGreyWaits = 32;
constexpr int kGreyWaitMs = 100;

// Six significant digits, used for the matrix shown under the worksheet table.
QString cellText(double v) {
    return QString::number(v, 'g', 6);
}

// A worksheet cell, right-aligned: digits enough to read a patch at a glance
// (the saved worksheet keeps every digit).
QTableWidgetItem* worksheetCell(double v, char format, int precision) {
    // The item has no parent here; the table takes ownership when the caller passes it to setItem.
    auto* item = new QTableWidgetItem(QString::number(v, format, precision));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// A value that cannot be formatted becomes an empty field, so the columns after it keep their
// places.
std::string csvNumber(double v) {
    return formatRoundTrip(v).value_or("");
}

}  // namespace

// Row k is taken to be preset k, so rows must be in calibration order. An unfinished calibration,
// or one without a fit, still gives valid text: the residual fields stay empty and the matrix
// block is left out.
std::string worksheetCsv(const std::vector<FitRow>& rows, const std::optional<SrgbFit>& fit) {
    std::ostringstream out;
    out << "patch,target X,target Y,target Z,red,green,blue,residual X,residual Y,residual Z\n";
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // The caption is written untranslated, so the saved text does not depend on the interface
        // language.
        out << (k < kPatchPresets.size() ? kPatchPresets[k].caption : "");
        for (double v : rows[k].target)
            out << ',' << csvNumber(v);
        for (double v : rows[k].measured)
            out << ',' << csvNumber(v);
        for (int j = 0; j < 3; ++j) {
            // The comma is written even without a residual, so each row keeps the ten fields that
            // the header line names.
            out << ',';
            if (fit && k < fit->residual.size())
                out << csvNumber(fit->residual[k][static_cast<std::size_t>(j)]);
        }
        out << '\n';
    }
    if (fit) {
        // The matrix block has a header of its own because its rows have five fields: the name,
        // three channel factors and an offset.
        out << "matrix,red,green,blue,offset\n";
        const char* names[] = {"X", "Y", "Z"};
        for (std::size_t r = 0; r < 3; ++r) {
            out << names[r];
            for (double v : fit->matrix[r])
                out << ',' << csvNumber(v);
            out << '\n';
        }
    }
    return out.str();
}

// Builds the controls at fixed positions, connects their signals to the handlers and finishes with
// load(). The host and message box references are kept, so both objects must outlive the window.
// The widgets and timers belong to Qt parents and are deleted with the window.
frmWhitePoint::frmWhitePoint(WhitePointHost& host, MessageBoxes& messages, QWidget* parent)
    : QWidget(parent, Qt::Window), host_(host), messages_(messages) {
    setObjectName(QStringLiteral("frmWhitePoint"));
    setWindowTitle(QCoreApplication::translate("frmWhitePoint", "sRGB:Source"));
    setAutoFillBackground(true);
    setFocusPolicy(Qt::ClickFocus);  // takes F11 and Esc while the patch fills the screen
    resize(kDefaultWidth, kDefaultHeight);
    // The width may not shrink below the default because the controls reach x = 412; the least
    // height is 252 + 64 = 316.
    setMinimumSize(kDefaultWidth, kPanelHeight + kLeastPatchHeight);

    // The controls' panel keeps the usual window colour, so that the patch
    // colour shows only in the patch area below it.
    fraControls_ = new QWidget(this);
    fraControls_->setObjectName(QStringLiteral("fraControls"));
    fraControls_->setGeometry(0, 0, kDefaultWidth, kPanelHeight);
    {
        QPalette pal = fraControls_->palette();
        // A colour role set on the child itself is not replaced by inheritance, so the panel keeps
        // this colour when setPatch changes the window's palette.
        pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
        fraControls_->setPalette(pal);
    }
    fraControls_->setAutoFillBackground(true);

    fraColors_ =
        new QGroupBox(QCoreApplication::translate("frmWhitePoint", "Colors"), fraControls_);
    fraColors_->setObjectName(QStringLiteral("fraColors"));
    fraColors_->setGeometry(8, 4, 300, 88);
    for (std::size_t i = 0; i < cmdSetColor_.size(); ++i) {
        const PatchPreset& p = kPatchPresets[i];
        // Each preset's mnemonic is its first letter, Grey's its e.
        const QString caption = QCoreApplication::translate("frmWhitePoint", p.caption);
        // Grey needs an exception because Green already uses G as its mnemonic.
        auto* b = new QPushButton(i == 7 ? QCoreApplication::translate("frmWhitePoint", "Gr&ey")
                                         : QLatin1Char('&') + caption,
                                  fraColors_);
        b->setObjectName(QStringLiteral("cmdSetColor_%1").arg(i));
        b->setToolTip(QCoreApplication::translate("frmWhitePoint", "Show the %1 patch (%2, %3, %4)")
                          .arg(caption.toLower())
                          .arg(p.red)
                          .arg(p.green)
                          .arg(p.blue));
        // Four buttons to a row: Yellow, i = 5, falls in column 1 of row 1 and so is placed at x =
        // 80, y = 52.
        const int col = static_cast<int>(i % 4);
        const int row = static_cast<int>(i / 4);
        b->setGeometry(8 + col * 72, 20 + row * 32, 68, 28);
        // The button's own colour is its preset; the click reads it back.
        QPalette pal = b->palette();
        pal.setColor(QPalette::Button, QColor(p.red, p.green, p.blue));
        // Weighted brightness chooses a readable caption colour: red gives 76.5 and gets white
        // text, green gives 150.45 and gets black, and Grey at 122 still counts as dark.
        const bool dark = 0.3 * p.red + 0.59 * p.green + 0.11 * p.blue < 128.0;
        pal.setColor(QPalette::ButtonText, dark ? Qt::white : Qt::black);
        b->setPalette(pal);
        b->setAutoFillBackground(true);
        const int index = static_cast<int>(i);
        connect(b, &QPushButton::clicked, this, [this, index] { cmdSetColor_Click(index); });
        cmdSetColor_[i] = b;
    }

    cmdSetGrey_ =
        new QPushButton(QCoreApplication::translate("frmWhitePoint", "&Set Grey"), fraControls_);
    cmdSetGrey_->setObjectName(QStringLiteral("cmdSetGrey"));
    cmdSetGrey_->setToolTip(QCoreApplication::translate(
        "frmWhitePoint",
        "Show grey, measure it for about 3 s and take it as the sRGB output's "
        "grey reference"));
    cmdSetGrey_->setGeometry(316, 10, 96, 26);
    connect(cmdSetGrey_, &QPushButton::clicked, this, [this] { cmdSetGrey_Click(); });

    cmdCalibrate_ =
        new QPushButton(QCoreApplication::translate("frmWhitePoint", "C&alibrate"), fraControls_);
    cmdCalibrate_->setObjectName(QStringLiteral("cmdCalibrate"));
    cmdCalibrate_->setToolTip(QCoreApplication::translate(
        "frmWhitePoint",
        "Measure seven patches, 5 s each, and fit the sRGB matrix of \"CCM: "
        "sRGB\" to this display"));
    cmdCalibrate_->setGeometry(316, 40, 96, 26);
    connect(cmdCalibrate_, &QPushButton::clicked, this, [this] { cmdCalibrate_Click(); });

    cbLoopBorder_ =
        new QCheckBox(QCoreApplication::translate("frmWhitePoint", "Loop:OFF"), fraControls_);
    cbLoopBorder_->setObjectName(QStringLiteral("cbLoopBorder"));
    cbLoopBorder_->setToolTip(QCoreApplication::translate(
        "frmWhitePoint", "Loop: the patch runs slowly round the hues, red to red in about 100 s"));
    cbLoopBorder_->setGeometry(316, 70, 96, 22);
    connect(cbLoopBorder_, &QCheckBox::toggled, this, [this] { cbLoopBorder_Click(); });

    fraHidden_ =
        new QGroupBox(QCoreApplication::translate("frmWhitePoint", "Hidden"), fraControls_);
    fraHidden_->setObjectName(QStringLiteral("fraHidden"));
    fraHidden_->setGeometry(8, 230, 200, 56);
    fraHidden_->setVisible(false);

    for (std::size_t i = 0; i < hscRGB_.size(); ++i) {
        const int index = static_cast<int>(i);
        const int y = 100 + index * 30;
        auto* s = new QScrollBar(Qt::Horizontal, fraControls_);
        s->setObjectName(QStringLiteral("hscRGB_%1").arg(i));
        // Lets the slider take focus by Tab or click, so that it can be moved from the keyboard.
        s->setFocusPolicy(Qt::StrongFocus);
        static constexpr const char* kChannel[] = {QT_TRANSLATE_NOOP("frmWhitePoint", "red"),
                                                   QT_TRANSLATE_NOOP("frmWhitePoint", "green"),
                                                   QT_TRANSLATE_NOOP("frmWhitePoint", "blue")};
        s->setToolTip(
            index == kScaleSlider
                ? QCoreApplication::translate("frmWhitePoint",
                                              "A scale from 0.000 to 1.000; moving it paints the "
                                              "patch again from the last chromaticity sent")
                : QCoreApplication::translate("frmWhitePoint", "The patch's %1, 0 to 255")
                      .arg(QCoreApplication::translate("frmWhitePoint", kChannel[i])));
        // The scale is held in thousandths because a slider holds integers: 1000 stands for 1.000.
        // The range is set before the signal is connected, so no handler runs on the half-built
        // window.
        s->setRange(0, index == kScaleSlider ? 1000 : 255);
        s->setGeometry(64, y, 348, 20);
        connect(s, &QScrollBar::valueChanged, this, [this, index] { hscRGB_Change(index); });
        hscRGB_[i] = s;

        // The scale box sits in the hidden frame; the colour boxes beside
        // their sliders.
        auto* t =
            new QLineEdit(QStringLiteral("888"),
                          index == kScaleSlider ? static_cast<QWidget*>(fraHidden_) : fraControls_);
        t->setObjectName(QStringLiteral("tbRGB_%1").arg(i));
        t->setToolTip(s->toolTip() + QCoreApplication::translate("frmWhitePoint",
                                                                 ": type a value and press Enter"));
        t->setGeometry(index == kScaleSlider ? QRect(100, 22, 48, 22) : QRect(8, y - 1, 48, 22));
        // textEdited is emitted for the user's typing but not for setText, so code that fills a
        // box has to call the handler itself, as writeTbRGB does.
        connect(t, &QLineEdit::textEdited, this,
                [this, index](const QString& text) { tbRGB_Change(index, text.toStdString()); });
        // Enter adds no character to a line edit, so the carriage return that tbRGB_Change waits
        // for is appended here.
        connect(t, &QLineEdit::returnPressed, this,
                [this, index, t] { tbRGB_Change(index, t->text().toStdString() + "\r"); });
        tbRGB_[i] = t;
    }

    cmdFullScreen_ = new QPushButton(
        QCoreApplication::translate("frmWhitePoint", "&Full-screen patch"), fraControls_);
    cmdFullScreen_->setObjectName(QStringLiteral("cmdFullScreen"));
    cmdFullScreen_->setToolTip(QCoreApplication::translate(
        "frmWhitePoint",
        "The patch on the whole screen, a larger light for the sensor (F11; Esc "
        "returns)"));
    // The width follows the caption when a translation needs more than 140 pixels.
    cmdFullScreen_->setGeometry(8, 220, std::max(140, cmdFullScreen_->sizeHint().width()), 26);
    connect(cmdFullScreen_, &QPushButton::clicked, this, [this] { showPatchFullScreen(true); });

    cbFromDut_ = new QCheckBox(QCoreApplication::translate("frmWhitePoint", "DUT:OFF"), fraHidden_);
    cbFromDut_->setObjectName(QStringLiteral("cbFromDut"));
    cbFromDut_->setGeometry(8, 22, 88, 22);
    connect(cbFromDut_, &QCheckBox::toggled, this, [this] { cbFromDut_Click(); });

    tmrLoopSrgb_ = new QTimer(this);
    tmrLoopSrgb_->setObjectName(QStringLiteral("tmrLoopSrgb"));
    tmrLoopSrgb_->setInterval(kLoopFirstInterval);
    connect(tmrLoopSrgb_, &QTimer::timeout, this, [this] { tmrLoopSrgb_Timer(); });

    tmrCalRGB_ = new QTimer(this);
    tmrCalRGB_->setObjectName(QStringLiteral("tmrCalRGB"));
    connect(tmrCalRGB_, &QTimer::timeout, this, [this] { tmrCalRGB_Timer(); });

    // The worksheet of the last calibration, in a window of its own so that
    // nothing covers the patch; shown when the fit is done.
    fraWorksheet_ = new QWidget(this, Qt::Window);
    fraWorksheet_->setObjectName(QStringLiteral("fraWorksheet"));
    fraWorksheet_->setWindowTitle(QCoreApplication::translate("frmWhitePoint", "sRGB:Worksheet"));
    fraWorksheet_->resize(780, 330);
    auto* sheet = new QVBoxLayout(fraWorksheet_);
    // Nine columns in three groups: target X, Y, Z, measured red, green, blue, and the residuals.
    // showWorksheet fills them by the offsets 0, 3 and 6.
    tblWorksheet_ = new QTableWidget(kPatchCount, 9, fraWorksheet_);
    tblWorksheet_->setObjectName(QStringLiteral("tblWorksheet"));
    tblWorksheet_->setHorizontalHeaderLabels(
        {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"),
         QCoreApplication::translate("frmWhitePoint", "Red"),
         QCoreApplication::translate("frmWhitePoint", "Green"),
         QCoreApplication::translate("frmWhitePoint", "Blue"), QStringLiteral("dX"),
         QStringLiteral("dY"), QStringLiteral("dZ")});
    QStringList patchNames;
    for (int k = 0; k < kPatchCount; ++k)
        patchNames << QCoreApplication::translate(
            "frmWhitePoint", kPatchPresets[static_cast<std::size_t>(k)].caption);
    tblWorksheet_->setVerticalHeaderLabels(patchNames);
    tblWorksheet_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblWorksheet_->horizontalHeader()->setDefaultSectionSize(72);
    tblWorksheet_->verticalHeader()->setDefaultSectionSize(22);
    sheet->addWidget(tblWorksheet_, 1);
    auto* bottom = new QHBoxLayout;
    lblMatrix_ = new QLabel(fraWorksheet_);
    lblMatrix_->setObjectName(QStringLiteral("lblMatrix"));
    lblMatrix_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bottom->addWidget(lblMatrix_, 1);
    cmdSaveWorksheet_ =
        new QPushButton(QCoreApplication::translate("frmWhitePoint", "Sa&ve..."), fraWorksheet_);
    cmdSaveWorksheet_->setObjectName(QStringLiteral("cmdSaveWorksheet"));
    connect(cmdSaveWorksheet_, &QPushButton::clicked, this, [this] { cmdSaveWorksheet_Click(); });
    bottom->addWidget(cmdSaveWorksheet_, 0, Qt::AlignBottom);
    sheet->addLayout(bottom);

    // Has to come last, since it measures a slider and runs handlers that use the sliders, the
    // boxes and cbFromDut_.
    load();
}

frmWhitePoint::~frmWhitePoint() = default;

void frmWhitePoint::load() {
    // The part of the width not taken by a slider, 420 - 348 = 72 at the default size. It must be
    // read before resizeEvent starts to use it.
    margin_ = width() - hscRGB_[0]->width();
    loaded_ = true;
    scale_ = 1.0;
    // The patch is the sliders' colour (black) until something sets them.
    setPatch(patchColour_);
    // The scale box's handler sets the scale slider to 1000, whose handler
    // shows 1.000 and paints the patch from the last chromaticity.
    writeTbRGB(kScaleSlider, "1\r");
}

// Only the panel and the widths of the sliders follow the window; the other controls keep their
// places. At a width of 600 the sliders become 600 - 72 = 528 wide.
void frmWhitePoint::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Before load() has run, margin_ is not measured and the sliders may not exist yet.
    if (!loaded_)
        return;
    fraControls_->resize(width(), kPanelHeight);
    for (QScrollBar* s : hscRGB_)
        s->resize(std::max(0, width() - margin_), s->height());
}

// Asks isHidden rather than isVisible, so the answer depends on whether the panel itself was
// hidden and is also right while the window is not on screen.
QRect frmWhitePoint::patchArea() const {
    if (fraControls_->isHidden())
        return rect();
    return QRect(0, kPanelHeight, width(), std::max(0, height() - kPanelHeight));
}

// Switches between the two layouts. The geometry and state are saved on the way in, before
// anything changes, and restored on the way out.
void frmWhitePoint::showPatchFullScreen(bool on) {
    // A repeated request must not reach the saving code below, which would overwrite the former
    // geometry with that of the full screen.
    if (on == patchFullScreen_) {
        if (on) {
            raise();
            activateWindow();
        }
        return;
    }
    patchFullScreen_ = on;
    if (on) {
        formerGeometry_ = geometry();
        // Full-screen and minimized are removed from the saved state, so that returning gives a
        // window the user can see and work with.
        formerState_ = windowState() & ~(Qt::WindowFullScreen | Qt::WindowMinimized);
        fraControls_->hide();
        setCursor(Qt::BlankCursor);
        // The screen's size as well as the full-screen state: under a window
        // system that has no window manager to honour the state, the
        // patch still fills the screen.
        if (const QScreen* s = screen())
            setGeometry(s->geometry());
        showFullScreen();
        raise();
        activateWindow();
        // The controls are hidden, so the window itself needs the keyboard focus for keyPressEvent
        // to receive F11 and Esc.
        setFocus();
        return;
    }
    fraControls_->show();
    unsetCursor();
    setWindowState(formerState_);
    // A maximized window gets its size from its state; the saved geometry is put back only for a
    // window that was not maximized.
    if (!(formerState_ & Qt::WindowMaximized))
        setGeometry(formerGeometry_);
}

// F11 toggles only without modifier keys, and Esc is taken only while the patch fills the screen.
// Other keys go to the base class, so they keep their usual handling.
void frmWhitePoint::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F11 && event->modifiers() == Qt::NoModifier) {
        showPatchFullScreen(!patchFullScreen_);
        return;
    }
    if (event->key() == Qt::Key_Escape && patchFullScreen_) {
        showPatchFullScreen(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

// A window closed while the patch fills the screen opens again with its
// controls.
void frmWhitePoint::closeEvent(QCloseEvent* event) {
    if (patchFullScreen_)
        showPatchFullScreen(false);
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------------------
// Patch colour

void frmWhitePoint::setPatch(std::int32_t packed) {
    // Must be stored before tellScreen(), which reads it through screenColour().
    patchColour_ = packed;
    tellScreen();
    QPalette pal = palette();
    const QColor colour = packedColour(packed);
    // autoFillBackground paints the window from this palette role, so changing the role is what
    // changes the patch on screen.
    pal.setColor(QPalette::Window, colour);
    setPalette(pal);
    // The patch is the window's own area below the controls.
    setAccessibleDescription(
        QCoreApplication::translate("frmWhitePoint", "Patch colour red %1, green %2, blue %3")
            .arg(colour.red())
            .arg(colour.green())
            .arg(colour.blue()));
}

// Reports a colour only when it differs from the last one reported. If a red patch (255) is
// hidden, 0 is reported once, and further patch changes report nothing until the window is shown
// again.
void frmWhitePoint::tellScreen() {
    const std::int32_t colour = screenColour();
    if (colour == toldScreen_)
        return;
    // Recorded before the callback runs, so a callback that leads back here with the same colour
    // does not report it again.
    toldScreen_ = colour;
    if (onScreenColour)
        onScreenColour(colour);
}

void frmWhitePoint::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The flag has to be set first, since screenColour() gives black while it is false.
    shown_ = true;
    tellScreen();
}

void frmWhitePoint::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Cleared before the report, so that listeners receive black although patchColour_ keeps the
    // patch for the next showing.
    shown_ = false;
    tellScreen();
}

// Makes the box agree with its slider, which holds the accepted value. The scale slider's 1000 is
// shown as 1.000, a colour slider's value as a plain integer.
void frmWhitePoint::rewriteTbRGB(int index) {
    const auto i = static_cast<std::size_t>(index);
    const int v = hscRGB_[i]->value();
    const std::string text =
        index == kScaleSlider ? formatPattern(v / 1000.0, ".000").value_or("") : std::to_string(v);
    const QSignalBlocker block(tbRGB_[i]);
    tbRGB_[i]->setText(QString::fromStdString(text));
}

// Every slider change ends here, whether it comes from the user, a preset, a text box or the hue
// loop. The box is rewritten first because the scale is then read back from its text.
void frmWhitePoint::hscRGB_Change(int index) {
    rewriteTbRGB(index);
    if (index == kScaleSlider) {
        scale_ = leadingNumber(tbRGB_[kScaleSlider]->text().toStdString());
        // fromDUT is false, so the repaint is not stopped by an unchecked cbFromDut_. It writes
        // sliders 0 to 2 and never the scale slider, so this branch does not call itself again.
        setWhitePointBackColor(lastA_, lastB_, lastUV_, false);
        return;
    }
    // Each slider is limited to 0..255, so the channels cannot run into one another. Magenta, for
    // example, packs to 255 + 65536 × 255 = 16711935.
    setPatch(hscRGB_[0]->value() + 256 * hscRGB_[1]->value() + 65536 * hscRGB_[2]->value());
}

void frmWhitePoint::writeTbRGB(int index, const std::string& text) {
    std::string shown = text;
    // Only the copy for display is cut; the handler below needs the carriage return to accept the
    // entry.
    cutAtReturn(shown);
    {
        const QSignalBlocker block(tbRGB_[static_cast<std::size_t>(index)]);
        tbRGB_[static_cast<std::size_t>(index)]->setText(QString::fromStdString(shown));
    }
    tbRGB_Change(index, text);
}

// Takes an entry once it holds a carriage return. "200\r" for red moves that slider to 200,
// "0.5\r" for the scale moves it to 500, and "300\r" for red is refused, after which the box shows
// the slider's old value again.
void frmWhitePoint::tbRGB_Change(int index, const std::string& text) {
    std::string entry = text;
    if (cutAtReturn(entry) == 0)
        return;  // typing in progress
    QScrollBar* s = hscRGB_[static_cast<std::size_t>(index)];
    double number = leadingNumber(entry);
    if (index == kScaleSlider)
        number *= 1000.0;
    // A value that is no 16-bit number or lies outside the slider's range
    // is refused: the slider keeps its value.
    const auto value = toInt16(number);
    // setValue runs hscRGB_Change through the signal, which repaints the patch, but only if the
    // value differs from the present one.
    if (value && *value >= s->minimum() && *value <= s->maximum())
        s->setValue(*value);
    // Needed although hscRGB_Change also rewrites the box: a refused or unchanged value emits no
    // signal, and the box would keep the text as typed.
    rewriteTbRGB(index);
}

void frmWhitePoint::setWhitePointBackColor(float a, float b, bool useUV, bool fromDUT) {
    // Stored before the checks below, so that moving the scale slider later uses this chromaticity
    // even if the call paints nothing.
    lastA_ = a;
    lastB_ = b;
    lastUV_ = useUV;
    if (fromDUT && !cbFromDut_->isChecked())
        return;
    // A chromaticity that yields no colour leaves the sliders and the patch as they are.
    const auto rgb = chromaToPatch(a, b, useUV);
    if (!rgb)
        return;
    // Each channel goes through its text box and slider and repaints by itself, so the patch can
    // pass through in-between colours before the third channel is set.
    for (int i = 0; i < 3; ++i) {
        step([&] {
            const auto text = formatRoundTrip((*rgb)[static_cast<std::size_t>(i)]);
            if (text)
                writeTbRGB(i, *text + "\r");
        });
    }
}

// Sets the sliders one after another and lets their signals repaint. Going from red to cyan, the
// patch is briefly black and then green. A slider that already has its value emits nothing, so
// choosing the colour on show repaints nothing. The index must be 0 to 7.
void frmWhitePoint::cmdSetColor_Click(int index) {
    const QColor c =
        cmdSetColor_[static_cast<std::size_t>(index)]->palette().color(QPalette::Button);
    hscRGB_[0]->setValue(c.red());
    hscRGB_[1]->setValue(c.green());
    hscRGB_[2]->setValue(c.blue());
}

// Changes only the caption; setWhitePointBackColor reads the box's checked state directly.
void frmWhitePoint::cbFromDut_Click() {
    cbFromDut_->setText(cbFromDut_->isChecked()
                            ? QCoreApplication::translate("frmWhitePoint", "DUT:ON")
                            : QCoreApplication::translate("frmWhitePoint", "DUT:OFF"));
}

// ---------------------------------------------------------------------------
// Grey reference

void frmWhitePoint::cmdSetGrey_Click() {
    // Only receives output. Both xyzToSrgb calls are made for their effect on the grey reference,
    // and the colour they return is not used.
    std::array<double, 3> rgb{};
    xyzToSrgb({0.0, 0.0, 0.0}, rgb, 0);  // clears the reference
    // Grey must be on screen before the waits begin, or the averaged reading would still contain
    // the previous patch.
    cmdSetColor_Click(kGreyPreset);
    for (int i = 0; i < kGreyWaits; ++i)
        host_.waitMs(kGreyWaitMs);
    step([&] {
        const std::array<double, 3> xyz{host_.getMeas(slotIndex(Slot::X)),
                                        host_.getMeas(slotIndex(Slot::Y)),
                                        host_.getMeas(slotIndex(Slot::Z))};
        // Only a reading with positive green gives a reference; with none
        // (no light, no sensor) or a negative one every later colour would
        // fail, so the reference stays cleared and colours keep being
        // normalised by their brightest channel.
        const auto linear = xyzToLinearSrgb(xyz);
        if (std::isfinite(linear[1]) && linear[1] > 0.0)
            xyzToSrgb(xyz, rgb, 1);
    });
}

// ---------------------------------------------------------------------------
// Hue loop

void frmWhitePoint::setLoopChecked(bool checked) {
    {
        // With the signal blocked, the handler runs exactly once, by the call below. The signal
        // alone would not do, since toggled is not emitted when the state stays the same.
        const QSignalBlocker block(cbLoopBorder_);
        cbLoopBorder_->setChecked(checked);
    }
    cbLoopBorder_Click();
}

void frmWhitePoint::cbLoopBorder_Click() {
    if (cbLoopBorder_->isChecked()) {
        cbLoopBorder_->setText(QCoreApplication::translate("frmWhitePoint", "Loop:ON"));
        // Phase 0 raises blue and assumes a red patch, so the phase and the red preset are set
        // together. Starting from another colour would send the loop through other hues.
        loopPhase_ = 0;
        cmdSetColor_Click(0);
        step([&] { host_.setMPAtrip(20.0); });
        tmrLoopSrgb_->start();
    } else {
        cbLoopBorder_->setText(QCoreApplication::translate("frmWhitePoint", "Loop:OFF"));
        step([&] { host_.resetMPAtrip(); });
        tmrLoopSrgb_->stop();
    }
}

// Moves one colour slider by one step per tick and passes to the next leg when that slider reaches
// its end. A leg takes 255 / 3 = 85 ticks, so the six legs take 510 ticks of 200 ms, about 102 s.
void frmWhitePoint::tmrLoopSrgb_Timer() {
    tmrLoopSrgb_->setInterval(kLoopInterval);
    // Leg by leg: red → magenta → blue → cyan → green → yellow → red.
    static constexpr std::array<std::array<int, 2>, 6> kLegs{
        {{2, +1}, {0, -1}, {1, +1}, {2, -1}, {0, +1}, {1, -1}}};
    // Each entry holds a slider index and a direction. Entry 0, {2, +1}, raises blue, which turns
    // red into magenta; entry 1, {0, -1}, then lowers red to reach blue.
    loopChannel_ = kLegs[static_cast<std::size_t>(loopPhase_)][0];
    loopDirection_ = kLegs[static_cast<std::size_t>(loopPhase_)][1];
    if (loopStep_ == 0)
        loopStep_ = 3;
    QScrollBar* s = hscRGB_[static_cast<std::size_t>(loopChannel_)];
    // Clamped at the ends, so that a slider moved by hand to a value off
    // the step grid still reaches its end and the loop goes on.
    const int value =
        std::clamp(s->value() + loopDirection_ * loopStep_, s->minimum(), s->maximum());
    s->setValue(value);
    // The leg ends at the limit that lies in its direction of travel, and after leg 5 the phase
    // wraps to 0. A slider that already stands at that limit ends its leg on the first tick.
    if ((value == s->minimum() && loopDirection_ < 0) ||
        (value == s->maximum() && loopDirection_ > 0))
        loopPhase_ = (loopPhase_ + 1) % 6;
}

// ---------------------------------------------------------------------------
// Calibration

void frmWhitePoint::cmdCalibrate_Click() {
    if (calibrating_)
        return;  // one calibration at a time
    // Stays set until finishCalibration has taken the grey reference, so a second click is ignored
    // during that wait as well.
    calibrating_ = true;
    patchIndex_ = 0;
    rows_.clear();
    fit_.reset();
    // With the rows and the fit cleared, this empties the table and the matrix label, so no result
    // of an earlier calibration remains.
    showWorksheet();
    fraWorksheet_->hide();
    // With the identity matrix XYZ is 1000 × the channel values while the
    // patches are measured.
    step([&] { host_.clrSrgbMtrx2(); });
    // The first patch goes up now, so the first tick finds it already shown for a full interval.
    cmdSetColor_Click(0);
    // Stops the hue timer, which would otherwise keep moving the sliders while the patches are
    // being measured.
    setLoopChecked(false);
    step([&] { host_.setCCMselect(true); });
    step([&] { host_.setFilter(true); });
    // All patches, and the grey after the fit, are read in one range: the
    // matrix is fitted to that range's channels.
    step([&] { calRange_ = host_.holdRange(); });
    tmrCalRGB_->setInterval(kCalInterval);
    tmrCalRGB_->start();
}

void frmWhitePoint::tmrCalRGB_Timer() {
    // Ignores a tick outside a calibration, and keeps the index within kPatchTargets.
    if (!calibrating_ || patchIndex_ >= kPatchCount)
        return;
    // The patch shown since the previous tick has been measured for 5 s.
    const auto k = static_cast<std::size_t>(patchIndex_);
    FitRow row;
    // the averaged red, green and blue channels
    for (int i = 0; i < 3; ++i)
        step([&] {
            // The three channels are read as consecutive slots starting at Slot::Red, so green and
            // blue must directly follow red in the slot order.
            row.measured[static_cast<std::size_t>(i)] = host_.getMeas(slotIndex(Slot::Red) + i);
        });
    row.target = targetXyz(kPatchTargets[k]);
    rows_.push_back(row);
    showWorksheet();

    patchIndex_ = patchIndex_ + 1;
    // After the seventh patch the index is 7, which is still a valid preset, Grey. The reading is
    // stored above before the patch changes, so each row belongs to the colour that was on show.
    cmdSetColor_Click(patchIndex_);
    if (patchIndex_ != kPatchCount)
        return;
    finishCalibration();
}

// The order matters: the matrix is fitted and handed to the host before grey is measured, the held
// range is released only after that measurement, and the hue loop, which changes the patch, starts
// last.
void frmWhitePoint::finishCalibration() {
    cmdSetColor_Click(kGreyPreset);
    // Stopped before the grey measurement, which lasts longer than three seconds, so that no
    // further calibration tick can come due.
    tmrCalRGB_->stop();
    patchIndex_ = 0;

    fit_ = fitSrgbMatrix(rows_);  // none for measurements that give no matrix
    // The rows were shown as they were recorded; this call adds the residuals and the matrix,
    // which exist only after the fit.
    showWorksheet();
    fraWorksheet_->show();
    if (fit_)
        step([&] { host_.setFittedSrgbMtrx(fit_->matrix, calRange_); });
    else
        messages_.show(QCoreApplication::translate(
                           "frmWhitePoint",
                           "The patch measurements give no sRGB matrix; the identity matrix "
                           "stays in force.")
                           .toStdString(),
                       MessageButtons::Ok);

    // Runs with or without a fit. The reference is computed from XYZ, so it has to be taken under
    // the matrix that will stay in use.
    cmdSetGrey_Click();
    step([&] { host_.releaseRange(); });
    setLoopChecked(true);
    step([&] { host_.selectDisplay(1); });  // "xy"
    calibrating_ = false;
}

// Rebuilds the table and the label from rows_ and fit_, so it can be called at any stage: before
// the first patch, after each one and after the fit.
void frmWhitePoint::showWorksheet() {
    // Deletes the cells but keeps the row and column headers that the constructor set.
    tblWorksheet_->clearContents();
    for (std::size_t k = 0; k < rows_.size() && k < kPatchCount; ++k) {
        const int r = static_cast<int>(k);
        for (std::size_t j = 0; j < 3; ++j) {
            const int c = static_cast<int>(j);
            tblWorksheet_->setItem(r, c, worksheetCell(rows_[k].target[j], 'f', 4));
            tblWorksheet_->setItem(r, 3 + c, worksheetCell(rows_[k].measured[j], 'f', 2));
            // Until there is a fit, the residual columns stay blank.
            if (fit_ && k < fit_->residual.size())
                tblWorksheet_->setItem(r, 6 + c, worksheetCell(fit_->residual[k][j], 'g', 3));
        }
    }
    QString text;
    if (fit_) {
        const char* names[] = {"X", "Y", "Z"};
        text = QCoreApplication::translate("frmWhitePoint",
                                           "Fitted matrix (red, green, blue, offset):");
        for (std::size_t r = 0; r < 3; ++r) {
            text += QStringLiteral("\n%1:").arg(QString::fromLatin1(names[r]));
            for (double v : fit_->matrix[r])
                text += QStringLiteral("  ") + cellText(v);
        }
    }
    // Without a fit the text is empty, which also removes the matrix of an earlier calibration.
    lblMatrix_->setText(text);
}

bool frmWhitePoint::saveWorksheet(const std::string& path) {
    // Binary mode keeps the line ends as "\n" on every platform, and truncation replaces the
    // contents of an existing file.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file)
        file << worksheetCsv(rows_, fit_);
    // Closing flushes the buffered text, so an error that appears only then, such as a full disk,
    // sets the stream's failure state before the check below.
    if (file)
        file.close();
    if (!file) {
        messages_.show(QCoreApplication::translate("frmWhitePoint",
                                                   "The worksheet could not be written to %1.")
                           .arg(QString::fromStdString(path))
                           .toStdString(),
                       MessageButtons::Ok);
        return false;
    }
    return true;
}

void frmWhitePoint::cmdSaveWorksheet_Click() {
    const QString path = QFileDialog::getSaveFileName(
        this, QCoreApplication::translate("frmWhitePoint", "Save worksheet"), QString(),
        QCoreApplication::translate("frmWhitePoint", "CSV (*.csv)"));
    // The dialog returns an empty path when the user cancels, and then nothing is written and no
    // message appears.
    if (!path.isEmpty())
        saveWorksheet(path.toStdString());
}

}  // namespace chroma
