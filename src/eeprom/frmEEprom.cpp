// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "frmEEprom.h"

#include "FolderList.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QHideEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <sstream>
#include <system_error>

#include "Accuracy.h"
#include "CalibrationProbe.h"
#include "EepromLog.h"
#include "MessageBoxes.h"
#include "RgbSensorProgram.h"
#include "SensorRegisterBus.h"
#include "Steps.h"
#include "TextEntry.h"
#include "TextHolder.h"
#include "clsEEprom.h"

namespace chroma {

namespace {

// Runs the calibration editor window, which lets the user read, view, write, back up and restore a
// calibration held in a file or in card memory, and try the sensor's gain trims. Button clicks
// meet in cmdEEpromIO_Click, which acts on the clsEEprom working copy, then updates the buttons
// and has the main window reload its pages. The window is loaded first, init then hands it the
// clsEEprom and probes for a card, and Form_Unload lets go of that pointer, so code that may run
// across a close tests eeprom_ again. Trim handlers open the sensor's test mode before they touch
// its registers and close it afterwards.
constexpr int kPages = 5;  // the main window's calibration pages

// A record's text box: the records speak CR LF lines, the box LF.
class RecordBox final : public TextHolder {
  public:
    // Holds a plain pointer: the box belongs to the form as its Qt child and must outlive this
    // adapter.
    explicit RecordBox(QPlainTextEdit* box) : box_(box) {}
    // Gives the box's lines in the form the record parser takes: "a\nb" in the box comes out as
    // "a\r\nb". The result is Latin-1, one byte a character, so text outside that set does not
    // survive the trip.
    std::string text() const override {
        QString t = box_->toPlainText();
        t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        return t.toLatin1().toStdString();
    }
    void setText(const std::string& text) override {
        // The size is passed explicitly, so the conversion does not depend on a terminating NUL.
        // Reading as Latin-1 mirrors text(), which keeps bytes unchanged when a record goes to the
        // box and back.
        QString t = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        box_->setPlainText(t);
    }

  private:
    QPlainTextEdit* box_;
};

// The names are marked for translation here and translated by cmbAddr_Click. An address outside
// the three cases gives an empty name, so the frame's title then ends at its colon.
const char* cardName(std::int32_t address) {
    switch (address) {
        case 0xA4:
            return QT_TRANSLATE_NOOP("frmEEprom", "Evaluation Card");
        case 0xA2:
            return QT_TRANSLATE_NOOP("frmEEprom", "Palette Card");
        case 0xA0:
            return QT_TRANSLATE_NOOP("frmEEprom", "System I/O Card");
        default:
            return "";
    }
}

// No zero padding: 0xA4 gives "0xA4" but 0 would give "0x0". That is why the places that mean "no
// card memory" write the literal "0x00", the exact text ReadFile compares with.
QString hexAddress(std::int32_t address) {
    return QStringLiteral("0x") + QString::number(address, 16).toUpper();
}

QFont courierNew() {
    QFont font(QStringLiteral("Courier New"), 9);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

// One line of "Courier New" in a record box is 275 twips, plus 70 for the
// frame; 15 twips make a pixel.
int recordBoxHeight(int lines) {
    // Rounded to the nearest pixel: 5 lines give (5 x 275 + 70) / 15 = 96.33, so 96 pixels.
    return static_cast<int>(std::lround((lines * 275.0 + 70.0) / 15.0));
}

// Ends the path with one separator. The test first keeps a root folder such as "/" from becoming
// "//".
QString nativeFolderText(const std::filesystem::path& folder) {
    QString text = QDir::toNativeSeparators(QString::fromStdString(folder.string()));
    if (!text.endsWith(QDir::separator()))
        text += QDir::separator();
    return text;
}

// The ranges whose transforms a write question shows: low, high, and low
// with high sensitivity.
constexpr int kWriteRanges = 3;

// A calibration's numbers, read from a calibration file's text.
struct CalibrationValues {
    // These defaults are seen only while calibrationValues fills the struct; a text that does not
    // load yields no struct at all, so zeros in it are zeros from the text.
    std::int16_t version = 0;
    float compensation = 0.0f;
    struct Page {
        std::array<std::array<float, 3>, 3> transform{};
        float range = 0.0f;
        float cardGain = 0.0f;
    };
    std::array<Page, kWriteRanges> pages{};
};

// Parses the text with a temporary clsEEprom, so the editor's working copy and its record boxes
// stay untouched. The null callback means no form is re-bound, and because getFileText loads whole
// or not at all, a result is complete.
std::optional<CalibrationValues> calibrationValues(const std::string& text) {
    ScriptedMessageBoxes quiet;  // a text that does not read is said by the caller
    clsEEprom e(quiet, ProgramFiles{});
    if (!e.getFileText(text, nullptr))
        return std::nullopt;
    CalibrationValues v;
    v.version = e.getEEpromVersion();
    // Page 0's compensation stands for the whole calibration in the write question.
    v.compensation = e.getCompensation(0);
    for (std::int16_t p = 0; p < kWriteRanges; ++p) {
        auto& page = v.pages[static_cast<std::size_t>(p)];
        for (std::int16_t r = 0; r < 3; ++r)
            for (std::int16_t c = 0; c < 3; ++c)
                page.transform[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                    e.getTransform(p, r, c);
        // Takes the diagonal entry, the factor of range p on page p: page 1 contributes
        // getRange(1, 1). The page's other range entries are not compared or shown.
        page.range = e.getRange(p, p);
        page.cardGain = e.getCardGain(p);
    }
    return v;
}

// Seven significant digits, about what a float carries. It serves for display; the comparisons in
// writePreview use the floats themselves.
std::string number(double v) {
    return QString::number(v, 'g', 7).toStdString();
}

std::string transformRow(const std::array<float, 3>& row) {
    char text[96];
    // The columns line up because the longest float in this format, such as -1.234567e+38, takes
    // 13 characters and fits the width of 14. A row is therefore 3 x 14 + 2 = 44 characters, well
    // inside the buffer.
    std::snprintf(text, sizeof text, "%14.7g %14.7g %14.7g", static_cast<double>(row[0]),
                  static_cast<double>(row[1]), static_cast<double>(row[2]));
    return text;
}

// The mean Δu′v′ of the run's lights through a page's transform, as the
// conversion scales it: transform x range factor x card gain.
std::optional<double> predictedMean(const RunLights& run, const CalibrationValues::Page& page) {
    // One factor for the whole page, applied to the nine transform elements before the lights are
    // converted: range factor 2 with card gain 1.5 multiplies each element by 3.
    const double scale = static_cast<double>(page.range) * page.cardGain;
    Matrix3x3 m{};
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            m[r][c] = static_cast<double>(page.transform[r][c]) * scale;
    double sum = 0.0;
    int n = 0;
    // A light for which accuracyErrors gives no result is left out of both the sum and the count,
    // so it does not pull the mean towards zero. When no light counts there is no mean, which also
    // avoids dividing by zero.
    for (const RunLights::Light& light : run.lights)
        if (const auto e = accuracyErrors(light.reference, applyMatrix(m, light.channels))) {
            sum += e->duvPrime;
            ++n;
        }
    if (n == 0)
        return std::nullopt;
    return sum / n;
}

}  // namespace

frmEEprom::frmEEprom(EditorEnvironment env, QWidget* parent)
    : QWidget(parent, Qt::Window), env_(std::move(env)) {
    // The controls must exist first: Form_Load measures their designed positions and fills them.
    buildControls();
    Form_Load();
    // The focus moving between the program's windows activates the window;
    // the focus coming back from elsewhere does not.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
        // The previous focus window is copied before it is overwritten, and the record is updated
        // even for a change that does not concern this window. Focus leaving the program is thus
        // stored as null, which activates() later takes as coming from elsewhere. The QPointer
        // also turns null when the window it names is destroyed.
        const QPointer<QWindow> before = lastFocusWindow_;
        lastFocusWindow_ = now;
        if (!now || now != windowHandle())
            return;
        const bool first = !activatedOnce_;
        activatedOnce_ = true;
        if (activates(before.data(), first))
            Form_Activate();
    });
}

frmEEprom::~frmEEprom() {
    if (cmbAddr_)
        cmbAddr_->clear();
}

// ---------------------------------------------------------------------------
// Controls

void frmEEprom::buildControls() {
    setObjectName(QStringLiteral("frmEEprom"));
    setWindowTitle(QCoreApplication::translate("frmEEprom", "Calibration"));

    // ---- file section ----
    frmFile_ = new QGroupBox(QCoreApplication::translate("frmEEprom", "File"), this);
    frmFile_->setObjectName(QStringLiteral("frmFile"));
    frmFile_->setGeometry(8, 8, 300, 440);

    // textEdited, connected below, reports the user's typing and not setText, so the code can
    // change this box without running tbFile_Change again.
    tbFile_ = new QLineEdit(QStringLiteral("default.txt"), frmFile_);
    tbFile_->setObjectName(QStringLiteral("tbFile"));
    tbFile_->setToolTip(QCoreApplication::translate(
        "frmEEprom",
        "Calibration File Name: the file in the folder below that Read, Write and Delete act "
        "on; type a name and press Enter to choose it"));
    tbFile_->setGeometry(8, 22, 284, 24);
    // Typing keeps the text; Enter puts the carriage return that finishes it.
    connect(tbFile_, &QLineEdit::textEdited, this,
            [this](const QString& t) { tbFile_Change(t.toStdString()); });
    connect(tbFile_, &QLineEdit::returnPressed, this,
            [this] { tbFile_Change(tbFile_->text().toStdString() + "\r"); });

    // Each with its mnemonic: the file's Read and Write take R and W, the
    // card's A and I.
    const char* captions[kButtons] = {
        QT_TRANSLATE_NOOP("frmEEprom", "&New"),   QT_TRANSLATE_NOOP("frmEEprom", "&Read"),
        QT_TRANSLATE_NOOP("frmEEprom", "&Write"), QT_TRANSLATE_NOOP("frmEEprom", "Re&ad"),
        QT_TRANSLATE_NOOP("frmEEprom", "Wr&ite"), QT_TRANSLATE_NOOP("frmEEprom", "&Delete")};
    // The entries match the captions by position. The last is null because the delete button gets
    // its tip separately below.
    const char* tips[kButtons] = {
        QT_TRANSLATE_NOOP(
            "frmEEprom",
            "New: a new, empty calibration (version 4, all values 0) in the working copy"),
        QT_TRANSLATE_NOOP("frmEEprom", "Read the file named above into the working copy"),
        QT_TRANSLATE_NOOP("frmEEprom", "Write the working copy to the file named above"),
        QT_TRANSLATE_NOOP("frmEEprom",
                          "Read the calibration from the card's memory into the working copy"),
        QT_TRANSLATE_NOOP("frmEEprom",
                          "Write the working copy to the card's memory (the card's calibration is "
                          "backed up first)"),
        nullptr};
    // The position i is the number cmdEEpromIO_Click switches on: 0 new, 1 and 2 read and write
    // the file, 3 and 4 read and write the card, 5 deletes the file. Reordering captions, tips or
    // cases alone would make a button do another one's work.
    for (int i = 0; i < kButtons; ++i) {
        auto* button = new QPushButton(QCoreApplication::translate("frmEEprom", captions[i]), this);
        button->setObjectName(QStringLiteral("cmdEEpromIO_%1").arg(i));
        if (tips[i])
            button->setToolTip(QCoreApplication::translate("frmEEprom", tips[i]));
        connect(button, &QPushButton::clicked, this, [this, i] { cmdEEpromIO_Click(i); });
        cmdEEpromIO_[static_cast<std::size_t>(i)] = button;
    }
    // The buttons were made as children of the window, so the file's three move into its frame
    // here. The geometry has to follow setParent, which resets the position and makes coordinates
    // relative to the frame: the three land at x 8, 104 and 200.
    for (int i : {1, 2, 5}) {
        auto* b = cmdEEpromIO_[static_cast<std::size_t>(i)];
        b->setParent(frmFile_);
        b->setGeometry(8 + (i == 1 ? 0 : i == 2 ? 96 : 192), 52, 88, 26);
    }
    cmdEEpromIO_[5]->setToolTip(QCoreApplication::translate(
        "frmEEprom", "Delete Selected File: deletes the file named above from the folder"));
    // Stays off until updateButtons finds a working copy with a version, as there is nothing to
    // save before that.
    cmdEEpromIO_[2]->setEnabled(false);

    Drive1_ = new QComboBox(frmFile_);
    Drive1_->setObjectName(QStringLiteral("Drive1"));
    Drive1_->setToolTip(
        QCoreApplication::translate("frmEEprom", "The drive of the calibration files' folder"));
    Drive1_->setGeometry(8, 84, 284, 24);
    for (const QFileInfo& drive : QDir::drives())
        Drive1_->addItem(QDir::toNativeSeparators(drive.absolutePath()));
    // activated reports a choice by the user, not a selection made by code, so filling the list or
    // preselecting the drive does not change the folder.
    connect(Drive1_, &QComboBox::activated, this, [this] { Drive1_Change(); });

    // The folder lists get their models (which read and watch the folder)
    // only while the editor is shown: see attachFolderLists.
    Dir1_ = new QListView(frmFile_);
    Dir1_->setObjectName(QStringLiteral("Dir1"));
    Dir1_->setToolTip(QCoreApplication::translate(
        "frmEEprom", "The folders: double-click (or Enter) to go into one"));
    // A list of many names is laid out a batch at a time, not all at once.
    Dir1_->setUniformItemSizes(true);
    Dir1_->setLayoutMode(QListView::Batched);
    Dir1_->setGeometry(8, 112, 284, 150);
    // The list includes "..", which needs no case of its own: setDir1Path resolves the joined
    // path, so ".." below /data/CCMfiles opens /data.
    connect(Dir1_, &QListView::activated, this, [this](const QModelIndex& index) {
        const auto name = index.data().toString().toStdString();
        setDir1Path(currentFolder_ / name);
    });

    File1_ = new QListView(frmFile_);
    File1_->setObjectName(QStringLiteral("File1"));
    File1_->setToolTip(QCoreApplication::translate(
        "frmEEprom",
        "The calibration files (*.txt): click to choose one, double-click to "
        "read it"));
    File1_->setUniformItemSizes(true);
    File1_->setLayoutMode(QListView::Batched);
    File1_->setGeometry(8, 266, 284, 140);
    connect(File1_, &QListView::clicked, this, [this](const QModelIndex& index) {
        File1_Click(index.data().toString().toStdString());
    });
    connect(File1_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        File1_DblClick(index.data().toString().toStdString());
    });

    // The digits are a filler; showDirectory replaces them during Form_Load, before the
    // constructor ends.
    lblDirectory_ = new QLabel(
        QStringLiteral(
            "12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
        frmFile_);
    lblDirectory_->setObjectName(QStringLiteral("lblDirectory"));
    lblDirectory_->setToolTip(
        QCoreApplication::translate("frmEEprom", "The folder the calibration files are in"));
    lblDirectory_->setGeometry(8, 410, 284, 22);

    // ---- new image and card memory ----
    cmdEEpromIO_[0]->setGeometry(316, 8, 200, 28);

    frmHdw_ = new QGroupBox(QCoreApplication::translate("frmEEprom", "Hardware:None"), this);
    frmHdw_->setObjectName(QStringLiteral("frmHdw"));
    frmHdw_->setGeometry(316, 44, 200, 92);
    cbByteAddr_ = new QCheckBox(QCoreApplication::translate("frmEEprom", "Addr:Word"), frmHdw_);
    cbByteAddr_->setObjectName(QStringLiteral("cbByteAddr"));
    cbByteAddr_->setToolTip(QCoreApplication::translate(
        "frmEEprom",
        "How the card's memory is addressed: one address byte (Addr:Byte) or two "
        "(Addr:Word)"));
    cbByteAddr_->setGeometry(8, 24, 96, 22);
    // toggled, unlike the combo boxes' activated, also fires when code changes the box. Code that
    // sets it must therefore block its signals, as setByteAddrChecked and restoreDesign do.
    connect(cbByteAddr_, &QCheckBox::toggled, this, [this] { cbByteAddr_Click(); });
    cmbAddr_ = new QComboBox(frmHdw_);
    cmbAddr_->setObjectName(QStringLiteral("cmbAddr"));
    cmbAddr_->setToolTip(QCoreApplication::translate(
        "frmEEprom",
        "The I2C address of the card's memory (0x00: no card memory, the "
        "calibration comes from a file)"));
    cmbAddr_->setEditable(true);
    cmbAddr_->setInsertPolicy(QComboBox::NoInsert);
    cmbAddr_->setEditText(QStringLiteral("0x00"));
    cmbAddr_->setGeometry(108, 22, 84, 24);
    connect(cmbAddr_, &QComboBox::activated, this, [this] { cmbAddr_Click(); });
    // Same move as for the file buttons, again with the geometry after setParent. Both start
    // disabled: updateButtons allows Read once an address is selected, and Write once there is a
    // version as well.
    for (int i : {3, 4}) {
        auto* b = cmdEEpromIO_[static_cast<std::size_t>(i)];
        b->setParent(frmHdw_);
        b->setGeometry(i == 3 ? 8 : 104, 56, 88, 26);
        b->setEnabled(false);
    }

    cmdRestore_ =
        new QPushButton(QCoreApplication::translate("frmEEprom", "Restore from &backup…"), this);
    cmdRestore_->setObjectName(QStringLiteral("cmdRestore"));
    cmdRestore_->setToolTip(QCoreApplication::translate(
        "frmEEprom",
        "Read a calibration the card held before a write back into the working "
        "copy; the card \"Write\" then stores it"));
    cmdRestore_->setGeometry(316, 302, 200, 28);
    connect(cmdRestore_, &QPushButton::clicked, this, [this] { restoreFromBackup(); });

    // ---- gain trims ----
    frmEMUdebug_ = new QGroupBox(QCoreApplication::translate("frmEEprom", "Gain Trim(s)"), this);
    frmEMUdebug_->setObjectName(QStringLiteral("frmEMUdebug"));
    frmEMUdebug_->setGeometry(316, 144, 200, 150);
    frmEMUdebug_->setVisible(false);
    cmdFuse2Reg_ =
        new QPushButton(QCoreApplication::translate("frmEEprom", "F&use --> Reg"), frmEMUdebug_);
    cmdFuse2Reg_->setObjectName(QStringLiteral("cmdFuse2Reg"));
    cmdFuse2Reg_->setToolTip(QCoreApplication::translate(
        "frmEEprom", "Copy the sensor's fused gain trims into its trim register"));
    cmdFuse2Reg_->setGeometry(8, 22, 184, 26);
    connect(cmdFuse2Reg_, &QPushButton::clicked, this, [this] { cmdFuse2Reg_Click(); });
    cbFuseReg_ = new QCheckBox(QCoreApplication::translate("frmEEprom", "Fuse"), frmEMUdebug_);
    cbFuseReg_->setObjectName(QStringLiteral("cbFuseReg"));
    cbFuseReg_->setToolTip(QCoreApplication::translate(
        "frmEEprom",
        "Which gain trims the sensor uses: its fuses (Fuse) or the trim register "
        "(Reg), whose trims can then be chosen below"));
    cbFuseReg_->setGeometry(8, 54, 96, 22);
    connect(cbFuseReg_, &QCheckBox::toggled, this, [this] { cbFuseReg_Click(); });

    // Builds one framed, editable list of the trims 0 to 15. The caption arrives untranslated,
    // marked at the call, and is translated here both for the frame and inside the tooltip.
    auto trimList = [this](const char* frameCaption, const char* name, int left) {
        auto* frame =
            new QGroupBox(QCoreApplication::translate("frmEEprom", frameCaption), frmEMUdebug_);
        frame->setGeometry(left, 82, 88, 58);
        auto* list = new QComboBox(frame);
        list->setObjectName(QString::fromLatin1(name));
        list->setToolTip(QCoreApplication::translate(
                             "frmEEprom", "The sensor's %1 gain trim, 0 to 15 (with Reg)")
                             .arg(QCoreApplication::translate("frmEEprom", frameCaption)));
        list->setEditable(true);
        list->setInsertPolicy(QComboBox::NoInsert);
        for (int n = 0; n < 16; ++n)
            list->addItem(QString::number(n));
        // Filling a combo box selects its first entry, so the selection is cleared before the
        // placeholder text is set. 88 lies outside the list's 0 to 15 and stays until
        // showTrimsFromReadback puts a value there.
        list->setCurrentIndex(-1);
        list->setEditText(QStringLiteral("88"));
        list->setGeometry(6, 24, 76, 24);
        return list;
    };
    cmbAll_ = trimList(QT_TRANSLATE_NOOP("frmEEprom", "ALL"), "cmbAll", 8);
    cmbRB_ = trimList(QT_TRANSLATE_NOOP("frmEEprom", "Red/Blue"), "cmbRB", 104);
    connect(cmbAll_, &QComboBox::activated, this, [this](int index) { cmbAll_Click(index); });
    connect(cmbRB_, &QComboBox::activated, this, [this](int index) { cmbRB_Click(index); });

    // ---- record boxes ----
    for (int i = 0; i < kRecordBoxes; ++i) {
        // The boxes are stacked 158 pixels apart and 150 high, leaving gaps of 8. The first two
        // are visible; resizeLayout shows more when the layout has more records.
        auto* box = new QPlainTextEdit(this);
        box->setObjectName(QStringLiteral("txtEEprom_%1").arg(i));
        box->setToolTip(
            i == 0 ? QCoreApplication::translate("frmEEprom",
                                                 "The header: the calibration's version and dates")
                   : QCoreApplication::translate("frmEEprom",
                                                 "The calibration being edited, as the file "
                                                 "holds it; Write takes it from here"));
        box->setFont(courierNew());
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        box->setGeometry(524, 8 + i * 158, 460, 150);
        box->setVisible(i < 2);
        txtEEprom_[static_cast<std::size_t>(i)] = box;
        boxHolders_[static_cast<std::size_t>(i)] = std::make_unique<RecordBox>(box);
    }
    // Stretches the second box so that it ends at 166 + 282 = 448, level with the bottom of the
    // file frame at 8 + 440.
    txtEEprom_[1]->setGeometry(524, 166, 460, 282);
    // Recorded after that stretch, so restoreDesign brings back the final design and not the
    // evenly stacked one.
    for (int i = 0; i < kRecordBoxes; ++i)
        designBoxes_[static_cast<std::size_t>(i)] =
            txtEEprom_[static_cast<std::size_t>(i)]->geometry();

    designSize_ = QSize(992, 456);
    // The least size that holds every frame whole; the layout never makes
    // the window smaller either.
    setMinimumSize(designSize_);
    resize(designSize_);
}

// ---------------------------------------------------------------------------
// Window life

void frmEEprom::Form_Load() {
    // The first load finds the window as buildControls left it. A later one must undo the sizes,
    // texts and button states of the session before, and do it before the measurements below are
    // taken.
    if (everLoaded_)
        restoreDesign();
    everLoaded_ = true;

    // 1. layout measurements; empty record boxes
    designWidth_ = width();
    designHeight_ = height();
    boxWidthDifference_ = designWidth_ - txtEEprom_[0]->width();
    boxGap_ = txtEEprom_[1]->y() - (txtEEprom_[0]->y() + txtEEprom_[0]->height());
    heightBelowFileFrame_ = designHeight_ - frmFile_->height();
    for (auto* box : txtEEprom_)
        box->setPlainText(QString());

    // 2. drive, folder (the calibration files' folder when there is one), file
    std::error_code ec;
    // The error-code overloads are used from here on, so a folder that cannot be read does not
    // stop the window from loading.
    std::filesystem::path folder = env_.startFolder;
    if (folder.empty())
        folder = std::filesystem::current_path(ec);
    folder = std::filesystem::absolute(folder, ec);
    // The root part of the path, for instance "/" on Linux or "C:\" on Windows, in the form the
    // drive list is searched for below.
    currentDrive_ = folder.root_name().string() + folder.root_directory().string();
    const std::filesystem::path calibrationFiles = folder / "CCMfiles";
    // CCMfiles is opened only when it holds at least one regular file, of any name. A missing
    // folder sets ec, the loop body does not run, and the start folder stays.
    bool hasFile = false;
    for (std::filesystem::directory_iterator it(calibrationFiles, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->is_regular_file(ec)) {
            hasFile = true;
            break;
        }
    }
    if (hasFile)
        folder = calibrationFiles;
    currentFolder_ = folder;
    // Taken over before showDirectory runs, which blanks the box when this file is not in the
    // folder.
    currentFile_ = tbFile_->text().toStdString();
    {
        const QSignalBlocker block(Drive1_);
        const int drive =
            Drive1_->findText(QDir::toNativeSeparators(QString::fromStdString(currentDrive_)));
        if (drive >= 0)
            Drive1_->setCurrentIndex(drive);
    }

    // 3.
    showDirectory();

    // 4. the card memory addresses, in probe order
    {
        const QSignalBlocker block(cmbAddr_);
        // The text is saved because clear() empties the edit field too. It is put back last, since
        // adding entries selects the first one and clearing that selection empties the field
        // again.
        const QString text = cmbAddr_->currentText();
        cmbAddr_->clear();
        for (std::int32_t address : kCardMemoryAddresses)
            cmbAddr_->addItem(hexAddress(address));
        cmbAddr_->setCurrentIndex(-1);
        cmbAddr_->setEditText(text.isEmpty() ? QStringLiteral("0x00") : text);
    }
    frmEMUdebug_->setVisible(true);
    // From here on resizeEvent lays out the record boxes. Set earlier, a resize during loading
    // could use measurements not yet taken.
    loaded_ = true;
}

// A window loaded again starts as designed, as a fresh one would.
void frmEEprom::restoreDesign() {
    // Boxes from the third on are hidden again, because resizeLayout shows boxes for a layout's
    // records but hides none.
    for (int i = 0; i < kRecordBoxes; ++i) {
        auto* box = txtEEprom_[static_cast<std::size_t>(i)];
        box->setGeometry(designBoxes_[static_cast<std::size_t>(i)]);
        box->setVisible(i < 2);
    }
    // resizeEvent ignores this while loaded_ is false, as Form_Unload leaves it, so the design
    // geometry just restored is not laid out anew.
    resize(designSize_);
    for (int i : {2, 3, 4})
        cmdEEpromIO_[static_cast<std::size_t>(i)]->setEnabled(false);
    // The two blockers last to the end of the method. Without them, unticking the boxes would run
    // their handlers, and the one for the trims writes to the sensor.
    const QSignalBlocker blockByteAddr(cbByteAddr_);
    cbByteAddr_->setChecked(false);
    cbByteAddr_->setText(QCoreApplication::translate("frmEEprom", "Addr:Word"));
    const QSignalBlocker blockFuseReg(cbFuseReg_);
    cbFuseReg_->setChecked(false);
    cbFuseReg_->setText(QCoreApplication::translate("frmEEprom", "Fuse"));
    for (auto* list : {cmbAll_, cmbRB_}) {
        list->setEnabled(true);
        list->setCurrentIndex(-1);
        list->setEditText(QStringLiteral("88"));
    }
    cmbAddr_->setEditText(QStringLiteral("0x00"));
    frmHdw_->setTitle(QCoreApplication::translate("frmEEprom", "Hardware:None"));
    tbFile_->setText(QStringLiteral("default.txt"));
    frmEMUdebug_->setVisible(false);
}

// Bringing the window to the front reaches the sensor: the fuse-to-register step runs first, and
// then the trims are read back and shown. The order matters, because both parts end by setting the
// trim source.
void frmEEprom::Form_Activate() {
    cmdFuse2Reg_Click();
    showGainTrims();
}

void frmEEprom::Form_Unload() {
    // The object is not owned, so it is let go and not deleted. A null eeprom_ is also the sign by
    // which code still running, such as a card read or the probe in init, learns that the window
    // was closed meanwhile. Clearing activatedOnce_ makes the next focus count as a first one.
    eeprom_ = nullptr;
    loaded_ = false;
    activatedOnce_ = false;
}

// Coming from another main window counts as activation; coming back from a dialog such as a
// message box does not, so answering a question starts no sensor traffic. Focus from outside the
// program arrives as null and does not count either. The first time overrides both.
bool frmEEprom::activates(const QWindow* before, bool firstTime) {
    if (firstTime)
        return true;
    return before && before->type() != Qt::Dialog;
}

// Unloading comes before the window hides, so eeprom_ is already cleared when anything waiting on
// it resumes.
void frmEEprom::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

void frmEEprom::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (loaded_)
        resizeLayout();
}

void frmEEprom::resizeLayout() {
    // resize() below can call resizeEvent and come back here, and inLayout_ stops that recursion.
    // A minimised window is left alone, as its size says nothing about the layout wanted.
    if (inLayout_ || (windowState() & Qt::WindowMinimized))
        return;
    inLayout_ = true;
    step([&] {
        // The record count is held to the boxes that exist, so the indexing below stays in range.
        // No object or no records gives 0, which brings the window back to its design size.
        const int n = eeprom_ ? std::clamp<int>(eeprom_->getNrecords(), 0, kRecordBoxes) : 0;
        std::vector<std::int16_t> lines;
        if (n > 0)
            eeprom_->getTBlines(lines);
        if (n == 0) {
            resize(designWidth_, designHeight_);
            // Leaves just the lambda: the line after the step still clears inLayout_, without
            // which no later resize would be laid out.
            return;
        }
        const int w = std::max(width(), designWidth_);
        int top = txtEEprom_[0]->y();
        int bottom = top;
        for (int i = 0; i < n; ++i) {
            auto* box = txtEEprom_[static_cast<std::size_t>(i)];
            // A record without an entry in the line list counts as 0 lines and gets the height of
            // the bare frame, 70 / 15, rounded to 5 pixels.
            const int count =
                i < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(i)] : 0;
            if (i > 0)
                top = bottom + boxGap_;
            box->setVisible(true);
            // The boxes take the width the window has beyond the design: a window 1100 wide gives
            // boxes of 1100 - 532 = 568. Downwards, a first box of 5 lines at 8 ends at 104, and
            // the next starts at 112.
            box->setGeometry(box->x(), top, w - boxWidthDifference_, recordBoxHeight(count));
            bottom = top + box->height();
        }
        // Never below the design height either: short records would leave
        // the file, card and trim frames cut off at the bottom.
        resize(w, std::max(bottom + boxGap_ + heightBelowFileFrame_, designHeight_));
    });
    inLayout_ = false;
}

// ---------------------------------------------------------------------------
// Public operations

void frmEEprom::init(clsEEprom* eeprom) {
    // 1. a version-2 layout to start from, bound to the first two boxes. A
    // calibration the object holds already is the one in force: it stays
    // the working copy until a read replaces it, so a card that cannot be
    // read now leaves it as it was.
    eeprom_ = eeprom;
    // Cleared for the new object, so a failed read told for an earlier one does not linger.
    cardReadFailed_ = false;
    if (!eeprom_)
        return;
    if (eeprom_->getEEpromVersion() <= 0)
        step([&] { eeprom_->newEEprom(2); });
    // The boxes are bound before anything is read, so that the header and the first record have
    // somewhere to show.
    step([&] { eeprom_->setTBobj(boxHolders_[0].get(), 0); });
    step([&] { eeprom_->setTBobj(boxHolders_[1].get(), 1); });

    // 2. a card memory chosen before is read again; 3. otherwise the
    // addresses are probed, each try shown in the controls
    if (eeprom_->getI2c() >= 1) {
        {
            const QSignalBlocker block(cmbAddr_);
            cmbAddr_->setEditText(hexAddress(eeprom_->getI2c()));
        }
        // the memory's address bytes as chosen then (by an editor made since)
        setByteAddrChecked(eeprom_->getI2c2ByteAddr());
    }
    // The hooks capture by reference and use this window, which is fine because they live on this
    // stack frame and the probe runs inside it.
    ProbeEnvironment hooks;
    hooks.trying = [&](std::int32_t address, bool oneByte) {
        const auto at =
            std::find(kCardMemoryAddresses.begin(), kCardMemoryAddresses.end(), address);
        // The position in the address array is also the position in the list, as Form_Load fills
        // the list in that same order.
        selectAddrItem(static_cast<int>(at - kCardMemoryAddresses.begin()));
        setByteAddrChecked(oneByte);
    };
    hooks.readCard = [&] {
        // a probe's silence is no card memory there: nothing to tell yet
        probing_ = true;
        cmdEEpromIO_Click(3);
        probing_ = false;
        // False when the window was unloaded during the read, since Form_Unload clears eeprom_.
        return eeprom_ != nullptr;
    };
    switch (probeCardCalibration(*eeprom_, hooks)) {
        case ProbeOutcome::CardMemory:
            // Completes the selection the probe showed: the card's name goes into the title, the
            // address to the object, and the buttons are brought up to date.
            cmbAddr_Click();
            return;
        case ProbeOutcome::Abandoned:
            // Nothing may be touched through eeprom_ here, as an abandoned probe can mean that the
            // window was closed.
            return;
        case ProbeOutcome::ReadFailed:
            // The card is there (or was) but its calibration was not read:
            // told, and what is in force stays, shown as the working copy;
            // the memory stays selected, so "Read" tries it again.
            tellCardNotRead();
            // Binding comes first, because setTB writes into the boxes that are bound.
            setEEpromObjs();
            step([&] { eeprom_->setTB(); });
            {
                const QSignalBlocker block(cmbAddr_);
                // The text is set before cmbAddr_Click, which takes the address from this field
                // and hands it back to the object. A stale text would select another memory.
                cmbAddr_->setEditText(hexAddress(eeprom_->getI2c()));
            }
            cmbAddr_Click();
            return;
        case ProbeOutcome::NoCardMemory:
            break;
    }

    // 4. no card memory: the shipped default calibration
    step([&] { eeprom_->getFile({}, this); });
    reloadMainCalibration();
    {
        // This exact text also marks "no card memory" for ReadFile.
        const QSignalBlocker block(cmbAddr_);
        cmbAddr_->setEditText(QStringLiteral("0x00"));
    }
    frmHdw_->setTitle(QString::fromStdString(hardwareCaptionPrefix()) + QLatin1Char(':') +
                      QCoreApplication::translate("frmEEprom", "None"));
}

void frmEEprom::setEEpromObjs() {
    if (!eeprom_)
        return;
    // Records beyond the existing boxes are left unbound by this loop.
    const int n = std::min<int>(eeprom_->getNrecords(), kRecordBoxes);
    for (int i = 0; i < n; ++i)
        eeprom_->setTBobj(boxHolders_[static_cast<std::size_t>(i)].get(),
                          static_cast<std::int16_t>(i));
}

void frmEEprom::ReadFile() {
    // Acts when the address field reads "0x00", that is when the calibration comes from a file.
    // With a card address showing, the call does nothing.
    if (cmbAddr_->currentText() == QLatin1String("0x00"))
        cmdEEpromIO_Click(1);
}

// ---------------------------------------------------------------------------
// Card memory section

std::int32_t frmEEprom::addressFromText() const {
    const QString text = cmbAddr_->currentText();
    const qsizetype x = text.indexOf(QLatin1Char('x'));
    // With "0xA4" the digits after the x are A and 4, so the value is 10 x 16 + 4 = 164. "a4"
    // without a prefix gives the same, and "0xA4 card" stops at the blank.
    const QString digits = x < 0 ? text : text.mid(x + 1);
    // the leading hexadecimal digits; none read as 0
    std::int32_t value = 0;
    for (QChar c : digits) {
        const int d = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
        // The size test stands before the multiplication: the largest value let through, 0x7FFFFF,
        // becomes at most 0x7FFFFFF, which fits 32 bits however many digits are typed.
        if (d < 0 || value > 0x7FFFFF)
            break;
        value = value * 16 + d;
    }
    return value;
}

// Keeps the part before the colon as it stands, in whatever language it was set, so that
// "Hardware:None" can become "Hardware:Evaluation Card". A title without a colon is taken whole.
std::string frmEEprom::hardwareCaptionPrefix() const {
    const QString caption = frmHdw_->title();
    const qsizetype colon = caption.indexOf(QLatin1Char(':'));
    return (colon < 0 ? caption : caption.left(colon)).toStdString();
}

// Changes what the list shows and nothing more: the title, the object's address and the buttons
// follow only when cmbAddr_Click is called.
void frmEEprom::selectAddrItem(int index) {
    const QSignalBlocker block(cmbAddr_);
    cmbAddr_->setCurrentIndex(-1);
    cmbAddr_->setCurrentIndex(index);
}

// Runs the handler exactly once, by a direct call with the signal blocked. Relying on the signal
// would skip the handler when the box already has the wanted state, and the object would not be
// given the addressing.
void frmEEprom::setByteAddrChecked(bool checked) {
    {
        const QSignalBlocker block(cbByteAddr_);
        cbByteAddr_->setChecked(checked);
    }
    cbByteAddr_Click();
}

void frmEEprom::cmbAddr_Click() {
    const std::int32_t address = addressFromText();
    frmHdw_->setTitle(QString::fromStdString(hardwareCaptionPrefix()) + QLatin1Char(':') +
                      QCoreApplication::translate("frmEEprom", cardName(address)));
    // The object refuses an address other than 0 or the three cards' and tells so itself.
    // updateButtons then goes by the address the object holds, not by the text typed.
    if (eeprom_)
        step([&] { eeprom_->setI2c(address); });
    updateButtons();
}

void frmEEprom::cbByteAddr_Click() {
    const bool oneByte = cbByteAddr_->isChecked();
    cbByteAddr_->setText(oneByte ? QCoreApplication::translate("frmEEprom", "Addr:Byte")
                                 : QCoreApplication::translate("frmEEprom", "Addr:Word"));
    if (eeprom_)
        eeprom_->setI2c2ByteAddr(oneByte);
}

// Takes the name from the text box and not from currentFile_, so a name typed without Enter counts
// for the buttons. No result means that the action must not go on; the caller says nothing, since
// a refusal has been told here.
std::optional<std::filesystem::path> frmEEprom::namedFile(FileAction action) const {
    const std::string name = tbFile_->text().toStdString();
    if (name.empty())
        return std::nullopt;  // nothing named: nothing to do
    // A plain name only: no folder part, so nothing outside the current
    // folder is ever read, written or deleted.
    std::string reason;
    // The names are compared whole, so "a..b.txt" is accepted while ".." is not. "../a.txt" falls
    // to the separator test, which refuses a backslash on systems where it is an ordinary
    // character too.
    if (name == "." || name == "..")
        reason = "this names a folder, not a file";
    else if (name.find_first_of("/\\") != std::string::npos)
        reason = "a name with a folder part ('/' or '\\') is not taken";
    else if (name.find('\0') != std::string::npos)
        reason = "a file name cannot hold a NUL character";
    if (reason.empty())
        return currentFolder_ / name;
    if (env_.messages) {
        const char* what = action == FileAction::Read    ? "loaded"
                           : action == FileAction::Write ? "saved"
                                                         : "deleted";
        env_.messages->show(std::string("Calibration file not ") + what + ": \"" +
                                shownInMessage(name) + "\"\r\n" + reason +
                                ": the file section reads, writes and deletes only the files "
                                "of the folder shown (" +
                                nativeFolderText(currentFolder_).toStdString() +
                                "), each by its plain name.",
                            MessageButtons::Ok);
    }
    return std::nullopt;
}

void frmEEprom::refreshFiles() {
    if (!fileModel_)
        return;  // read afresh when the editor is shown
    fileModel_->setFolder(QString::fromStdString(currentFolder_.string()));
}

void frmEEprom::cmdEEpromIO_Click(int index) {
    // Reset on each click, so an earlier cancelled write does not keep this click from reloading
    // the main window.
    writeCancelled_ = false;
    if (eeprom_) {
        step([&] {
            switch (index) {
                case 0:
                    // Replaces the working copy at once, without a question; the card and the
                    // files are not touched.
                    eeprom_->newEEprom(4);
                    break;
                case 1:
                    if (const auto file = namedFile(FileAction::Read))
                        eeprom_->getFile(*file, this);
                    break;
                case 2:
                    // The order of the tests is the rule here: name, then the user's consent, then
                    // a backup of the old content, then the save. A failure at one of them leaves
                    // the file as it was.
                    if (const auto file = namedFile(FileAction::Write);
                        file && confirmWrite(false, *file) && backUpFile(*file)) {
                        eeprom_->setFile(*file);
                        // A newly made file then appears in the list.
                        refreshFiles();
                    }
                    break;
                case 3:
                    eeprom_->getEEprom(this);
                    // The pointer is tested again because the window may have been closed during
                    // the read. For a version 4 image the driver is switched to the other page
                    // placement: page 2 lies at 8 x 2 x 3 = 48, not at 16 x 2 = 32.
                    if (eeprom_ && eeprom_->version() == 4)
                        eeprom_->setLegacyPageStep(true);
                    break;
                case 4:
                    // no card memory selected: nothing is written, nothing asked
                    if (eeprom_->getI2c() < 1 || confirmWrite(true, {}))
                        eeprom_->setEEprom();
                    break;
                case 5:
                    deleteNamedFile();
                    break;
                default:
                    break;
            }
        });
    }
    // A card read that failed counts as a card with no version: the working
    // copy it kept enables nothing more. It is told (a probe's tries are
    // told by init, when they end in a failure), and the calibration in
    // force is not reloaded: it stays as it was.
    using End = clsEEprom::CardReadEnd;
    // NoMemory is left out: with no address selected nothing was tried, so there is no failure to
    // tell.
    const bool readFailed = index == 3 && eeprom_ && eeprom_->cardReadEnd() != End::Whole &&
                            eeprom_->cardReadEnd() != End::NoMemory;
    if (index == 3 && eeprom_ && !probing_) {
        // A read that succeeds clears the flag here, so it describes the latest read made outside
        // the probe.
        cardReadFailed_ = readFailed;
        if (readFailed)
            tellCardNotRead();
    }
    updateButtons(index == 3 && eeprom_ && !eeprom_->cardRead());
    // A write the user cancelled leaves the calibration in force as it was
    // (the working copy keeps what the record box shows).
    if (!readFailed && !writeCancelled_)
        reloadMainCalibration();
}

// Composes the question and writes nothing, though for a card it does read the memory, to compare
// it with the working copy. An empty result means that the working copy cannot be turned into a
// calibration text that reads back.
std::string frmEEprom::writePreview(bool card, const std::filesystem::path& file) {
    if (!eeprom_)
        return {};
    // The working copy goes through its file text and back, so the numbers shown are those a
    // reader of the text would get, just like the numbers of the old content.
    const std::optional<std::string> newText = eeprom_->fileText();
    const std::optional<CalibrationValues> next =
        newText ? calibrationValues(*newText) : std::nullopt;
    if (!next)
        return {};

    // What is there now: the card's calibration, or the file's.
    std::optional<CalibrationValues> old;
    std::string oldWhat;  // why there is nothing to compare with
    std::string text;
    if (card) {
        const std::string address = hexAddress(eeprom_->getI2c()).toStdString();
        text = "Write the calibration to the card memory at " + address + "?";
        std::string reason;
        const auto present = eeprom_->presentCardContent(reason);
        // Four states of the card are told apart: no answer or no reading, blank, raw bytes, and a
        // calibration. Only the last sets old, and only with old are there "becomes" lines further
        // down.
        if (!present)
            oldWhat = "The card's present calibration could not be read: " + reason + ".";
        else if (present->text.empty())
            oldWhat = "The card memory holds no calibration now.";
        else if (!present->calibration || !(old = calibrationValues(present->text)))
            oldWhat = "The card memory holds no calibration that reads now.";
    } else {
        text = "Save the calibration to \"" + file.string() + "\"?";
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            // This sentence is also a marker: the end of the method compares oldWhat with it to
            // choose the closing text. Change both together.
            oldWhat = "The file is new.";
        } else {
            std::ostringstream content;
            content << in.rdbuf();
            if (!(old = calibrationValues(content.str())))
                oldWhat = "The file holds no calibration that reads now.";
        }
    }
    const char* now = card ? "on the card now" : "in the file now";
    text += "\r\n";
    if (old && old->version != next->version)
        text += "\r\nImage version " + std::to_string(old->version) + " becomes " +
                std::to_string(next->version) + ".";
    if (!oldWhat.empty())
        text += "\r\n" + oldWhat;
    if (old && old->compensation != next->compensation)
        text += "\r\nCompensation " + number(old->compensation) + " becomes " +
                number(next->compensation) + ".";
    for (int p = 0; p < kWriteRanges; ++p) {
        const auto& n = next->pages[static_cast<std::size_t>(p)];
        // Points into old, which is not changed after this, or is null when there is nothing to
        // compare with. The differences below are shown only when it is set.
        const CalibrationValues::Page* o = old ? &old->pages[static_cast<std::size_t>(p)] : nullptr;
        const std::string range = "Range " + std::to_string(p);
        // Exact comparison of floats, without a tolerance, so a change in the last bit is reported
        // as a change. A range where everything matches shrinks to one line.
        if (o && o->transform == n.transform && o->range == n.range && o->cardGain == n.cardGain) {
            text += "\r\n" + range + ": unchanged.";
            continue;
        }
        text += "\r\n" + range + ":";
        if (o && o->transform == n.transform) {
            text += " transform unchanged";
        } else {
            text += " transform (X, Y, Z from red, green, blue)";
            if (o) {
                text += "\r\n  " + std::string(now) + ":";
                for (const auto& row : o->transform)
                    text += "\r\n    " + transformRow(row);
            }
            text += "\r\n  to be written:";
            for (const auto& row : n.transform)
                text += "\r\n    " + transformRow(row);
        }
        if (o && o->range != n.range)
            text += "\r\n  range factor " + number(o->range) + " becomes " + number(n.range);
        if (o && o->cardGain != n.cardGain)
            text += "\r\n  card gain " + number(o->cardGain) + " becomes " + number(n.cardGain);
        // The lights were measured in one range, so their predicted error is shown under that
        // range alone. It compares the old and the new numbers on the same lights, before anything
        // is written.
        if (runLights_ && runLights_->range == p) {
            const auto after = predictedMean(*runLights_, n);
            const auto before = o ? predictedMean(*runLights_, *o) : std::nullopt;
            char line[200];
            if (after && before)
                std::snprintf(line, sizeof line,
                              "\r\n  the %zu lights of the last accuracy run: mean "
                              "Δu′v′ %.4f %s, %.4f written",
                              runLights_->lights.size(), *before, now, *after);
            else if (after)
                std::snprintf(line, sizeof line,
                              "\r\n  the %zu lights of the last accuracy run: mean "
                              "Δu′v′ %.4f written",
                              runLights_->lights.size(), *after);
            else
                line[0] = 0;
            text += line;
        }
    }
    text += "\r\n\r\n";
    if (card) {
        // Names the folders in the order they are tried, so the user knows before agreeing where
        // the old calibration can be found.
        const auto& folders = eeprom_->backupFolders();
        if (folders.empty()) {
            text +=
                "There is no backup folder: the card is not written without a backup of "
                "what it holds now.";
        } else {
            text += "The card's present calibration is saved first in " + folders[0].string();
            for (std::size_t i = 1; i < folders.size(); ++i)
                text += ", or where that cannot be written, " + folders[i].string();
            text += " (\"Restore from backup…\" reads it back).";
        }
    } else if (oldWhat == "The file is new.") {
        text += "The file is made.";
    } else {
        const auto& folders = eeprom_->backupFolders();
        text += folders.empty()
                    ? std::string(
                          "There is no backup folder: the file is not "
                          "saved without a backup of what it holds now.")
                    : "The file's present content is saved first in " + folders[0].string() +
                          " (\"Restore from backup…\" reads it "
                          "back).";
    }
    return text;
}

// True means "go on", not "the user agreed": a folder in the file's place and an unreadable
// working copy pass without a question, because the write refuses them itself. writeCancelled_ is
// set when the write is dropped here, so that cmdEEpromIO_Click skips the reload.
bool frmEEprom::confirmWrite(bool card, const std::filesystem::path& file) {
    // Nobody to ask: nothing is written.
    if (!env_.messages) {
        writeCancelled_ = true;
        return false;
    }
    // A folder in the file's place is refused by the save, with its reason.
    std::error_code ec;
    if (!card && std::filesystem::is_directory(file, ec))
        return true;
    const std::string preview = writePreview(card, file);
    // A working copy that does not read is refused by the write itself,
    // with its reason.
    if (preview.empty())
        return true;
    // Any answer but Ok counts as a cancel.
    writeCancelled_ = env_.messages->show(preview, MessageButtons::OkCancel) != MessageAnswer::Ok;
    return !writeCancelled_;
}

// Called after the user has agreed and before setFile, while the old content is still there to
// copy. It also returns true when there was nothing to keep; false stops the save, once the reason
// has been told.
bool frmEEprom::backUpFile(const std::filesystem::path& file) {
    std::filesystem::path saved;
    std::string reason;
    if (eeprom_->backupFile(file, saved, reason))
        return true;
    if (env_.messages)
        env_.messages->show("Calibration file not saved: " + file.string() + "\r\n" + reason,
                            MessageButtons::Ok);
    return false;
}

bool frmEEprom::restoreFromBackup() {
    if (!eeprom_)
        return false;
    // Fetched once: the choice below is an index into this list, and the lines offered are built
    // from it in the same order.
    const std::vector<clsEEprom::Backup> list = eeprom_->backups();
    const auto tell = [this](const std::string& text) {
        if (env_.messages)
            env_.messages->show(text, MessageButtons::Ok);
    };
    if (list.empty()) {
        std::string folders;
        for (const auto& f : eeprom_->backupFolders())
            folders += (folders.empty() ? "" : ", ") + f.string();
        tell("There are no card backups" + (folders.empty() ? std::string() : " in " + folders) +
             ": a card write keeps one before it overwrites the card.");
        return false;
    }
    std::vector<std::string> lines;
    for (const auto& b : list)
        lines.push_back(
            b.date + "   " + b.source + "   " +
            (b.calibration ? "version " + std::to_string(b.version) : std::string("raw bytes")) +
            "   " + b.file.filename().string());
    std::optional<int> choice;
    // A chooser that has been set takes the dialog's place and gets the same lines. It answers
    // with an index, or with nothing for a cancel.
    if (chooseBackup_) {
        choice = chooseBackup_(lines);
    } else {
        QStringList items;
        for (const auto& l : lines)
            items << QString::fromStdString(l);
        bool ok = false;
        const QString picked = QInputDialog::getItem(
            this, QStringLiteral("Restore from backup"),
            QStringLiteral("The card's calibrations before its writes, newest first:"), items, 0,
            false, &ok);
        // The dialog returns the text picked, not its position, so the line is looked up again.
        // The file name at its end keeps apart two backups made in the same second in one folder.
        if (ok)
            choice = static_cast<int>(items.indexOf(picked));
    }
    // Checked for both ways of choosing, so an index from a chooser cannot reach past the list.
    if (!choice || *choice < 0 || *choice >= static_cast<int>(list.size()))
        return false;
    const clsEEprom::Backup& b = list[static_cast<std::size_t>(*choice)];
    if (!b.calibration) {
        tell("The backup " + b.file.string() +
             " holds the raw bytes of a card memory no layout read: it is not read back as a "
             "calibration.");
        return false;
    }
    // Starts false so that the restore counts as done only when getFile says so.
    bool read = false;
    step([&] { read = eeprom_->getFile(b.file, this); });
    updateButtons();
    if (!read)
        return false;  // told by the file read, nothing changed
    // The main window takes up the restored numbers before the message says they are in force. The
    // card and the calibration files are still as they were; storing takes a separate Write.
    reloadMainCalibration();
    tell("The calibration of the backup of " + b.date + " (" + b.source +
         ") is in the working copy and in force. Press the card \"Write\" to store it on the "
         "card, or the file \"Write\" to save it to a file.");
    return true;
}

void frmEEprom::tellCardNotRead() {
    // Set before the test for a message service, so the failure is recorded even when nobody can
    // be told.
    cardReadFailed_ = true;
    if (!env_.messages || !eeprom_)
        return;
    env_.messages->show("Card not read: " + eeprom_->cardReadFailure() +
                            ".\r\nThe calibration in force and the editor's working copy "
                            "stay as they were. Press \"Read\" to read the card again.",
                        MessageButtons::Ok);
}

void frmEEprom::deleteNamedFile() {
    namespace fs = std::filesystem;
    const auto file = namedFile(FileAction::Delete);
    if (!file)
        return;
    // only a file (or a link to one), never a folder
    const auto isFile = [&] {
        // symlink_status looks at the link and not at its target, so a link to a folder passes as
        // a link. The remove below then takes away the link and leaves the target.
        std::error_code ec;
        const auto status = fs::symlink_status(*file, ec);
        return !ec && (fs::is_regular_file(status) || fs::is_symlink(status));
    };
    if (!isFile())
        return;  // nothing to delete: nothing asked
    // Nobody to ask (or no OK): the file stays.
    const std::string path = file->string();
    if (!env_.messages || env_.messages->show("Delete the calibration file \"" + path + "\"?",
                                              MessageButtons::OkCancel) != MessageAnswer::Ok)
        return;
    std::error_code ec;
    // Tested again because the message box can stay open for any length of time, and the name may
    // mean something else by the time OK is pressed.
    if (!isFile()) {
        // gone, or made a folder, while the question was open
        std::error_code statusEc;
        ec = std::make_error_code(fs::is_directory(*file, statusEc)
                                      ? std::errc::is_a_directory
                                      : std::errc::no_such_file_or_directory);
    } else if (!fs::remove(*file, ec) && !ec) {
        // remove() reports a file that is already gone by returning false without an error, so the
        // error is supplied here. Otherwise the user would be left thinking that this click
        // deleted it.
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
    }
    if (ec) {
        env_.messages->show("Calibration file not deleted: " + path + "\r\n" + ec.message(),
                            MessageButtons::Ok);
        return;
    }
    // With the name gone, a further Read, Write or Delete has no file to act on until one is
    // chosen. The working copy keeps its calibration.
    tbFile_->setText(QString());
    currentFile_.clear();
    refreshFiles();
}

// Switches buttons on and not off; restoreDesign is what disables them again. Selecting 0x00 after
// a card therefore leaves the card buttons usable, and cmdEEpromIO_Click deals with a missing
// address itself.
void frmEEprom::updateButtons(bool noVersion) {
    if (!eeprom_)
        return;
    step([&] {
        if (eeprom_->getI2c() != 0)
            cmdEEpromIO_[3]->setEnabled(true);
        // Stops before the layout as well: without a version there are no new records to size or
        // bind the boxes for.
        if (noVersion || eeprom_->getEEpromVersion() == 0)
            return;
        cmdEEpromIO_[2]->setEnabled(true);
        if (eeprom_->getI2c() != 0)
            cmdEEpromIO_[4]->setEnabled(true);
        // The boxes are made visible and sized for the records first, and bound to them
        // afterwards.
        resizeLayout();
        setEEpromObjs();
    });
}

void frmEEprom::reloadMainCalibration() {
    if (!callBackForm_)
        return;
    // Reloads pages 0 to 4, whichever of them changed. Without a main window set there is nothing
    // to tell.
    for (std::int16_t page = 0; page < kPages; ++page)
        step([&] { callBackForm_->loadCalibration(page); });
}

// ---------------------------------------------------------------------------
// File section

void frmEEprom::attachFolderLists() {
    // Can be called repeatedly: the models are made the first time, and later calls just point
    // them at the current folder, which is how showDirectory follows a folder change.
    if (!fileModel_) {
        // Read and watched off this thread, in batches: a folder of many
        // files delays no reading of the main window.
        dirModel_ = new FolderList(QDir::AllDirs | QDir::NoDot, {}, this);
        Dir1_->setModel(dirModel_);
        fileModel_ = new FolderList(QDir::Files, {QStringLiteral("*.txt")}, this);
        File1_->setModel(fileModel_);
    }
    const QString folder = QString::fromStdString(currentFolder_.string());
    fileModel_->setFolder(folder);
    dirModel_->setFolder(folder);
}

void frmEEprom::detachFolderLists() {
    // A folder of many files costs nothing while the editor is hidden: its
    // lists are neither read nor watched.
    File1_->setModel(nullptr);
    // Both views let go of their models before these are deleted. The pointers are then cleared
    // because refreshFiles, showDirectory and attachFolderLists take a null fileModel_ to mean
    // that the editor is hidden.
    Dir1_->setModel(nullptr);
    delete fileModel_;
    delete dirModel_;
    fileModel_ = nullptr;
    dirModel_ = nullptr;
}

void frmEEprom::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    attachFolderLists();
}

void frmEEprom::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // a hide of the window itself, not of its minimised form
    if (!event->spontaneous())
        detachFolderLists();
}

void frmEEprom::showDirectory() {
    // While the window is hidden there are no models, and showEvent attaches them with the folder
    // then current.
    if (fileModel_)
        attachFolderLists();
    const QString label = nativeFolderText(currentFolder_);
    lblDirectory_->setText(label);
    // A long path is aligned right so that its end, the folder itself, stays in view and the
    // beginning is cut off.
    lblDirectory_->setAlignment(
        (label.size() < kDirectoryLabelRightAlignFrom ? Qt::AlignLeft : Qt::AlignRight) |
        Qt::AlignVCenter);
    // The box shows the file's name only if it exists in this folder, and is blank otherwise.
    // currentFile_ keeps the name, so returning to the file's folder brings it back into the box.
    std::error_code ec;
    const bool exists =
        !currentFile_.empty() && std::filesystem::exists(currentFolder_ / currentFile_, ec);
    tbFile_->setText(exists ? QString::fromStdString(currentFile_) : QString());
}

void frmEEprom::Drive1_Change() {
    // Undoes the native separators put in when the list was filled.
    currentDrive_ = QDir::fromNativeSeparators(Drive1_->currentText()).toStdString();
    setDir1Path(currentDrive_);
}

void frmEEprom::setDir1Path(const std::filesystem::path& folder) {
    std::error_code ec;
    // Resolves ".." and links, so currentFolder_ does not grow into /data/CCMfiles/../CCMfiles as
    // the user moves about. A path that cannot be resolved or is no folder changes nothing, and
    // the old folder stays shown.
    const auto canonical = std::filesystem::weakly_canonical(folder, ec);
    if (ec || !std::filesystem::is_directory(canonical, ec))
        return;
    currentFolder_ = canonical;
    Dir1_Change();
}

void frmEEprom::Dir1_Change() {
    showDirectory();
}

void frmEEprom::File1_Click(const std::string& name) {
    // showDirectory then puts the name into the text box, from which Read, Write and Delete take
    // it; a file that has vanished since the list was read leaves the box blank.
    currentFile_ = name;
    showDirectory();
}

void frmEEprom::File1_DblClick(const std::string& name) {
    // The click has to come first, as the read goes by the name in the text box. If the file is
    // gone, the box is blank and nothing is read.
    File1_Click(name);
    cmdEEpromIO_Click(1);
}

void frmEEprom::tbFile_Change(const std::string& text) {
    std::string entry = text;
    // The "\r" that the Enter handler appends marks the name as finished. Without one this
    // returns, and currentFile_ keeps the last finished name while the user types.
    if (cutAtReturn(entry) == 0)
        return;  // typing in progress
    // The file need not exist, which is how a name for a new file is given before Write.
    currentFile_ = entry;
    const QSignalBlocker block(tbFile_);
    tbFile_->setText(QString::fromStdString(entry));
}

// ---------------------------------------------------------------------------
// Gain trims

chip::RgbSensorProgram& frmEEprom::trims() {
    // Made at first use and then kept. The program object works through a reference to the bus, so
    // the bus is made first and must live at least as long.
    if (!trims_) {
        trimBus_ = std::make_unique<SensorRegisterBus>(env_.sensor, lcEeprom);
        trims_ = std::make_unique<chip::RgbSensorProgram>(*trimBus_);
    }
    return *trims_;
}

// Used in both directions: list numbers pass through it on their way to the register, and
// read-back codes on their way to the screen. The number shown matches the one chosen only if
// applying it twice gives the number back.
std::uint8_t frmEEprom::trimCode(std::uint8_t n) {
    return chip::trimCode(n);
}

void frmEEprom::enterTestMode() {
    // Without a sensor nothing is opened. Neither this nor a failure below is reported to the
    // caller, which goes on with its next step; a failure leaves a line in the log.
    if (!env_.sensor)
        return;
    try {
        // What the registers held may have been changed by the drivers since.
        trims().forgetAll();
        trims().openTestMode();
    } catch (const std::exception& e) {
        qCWarning(lcEeprom, "entering the sensor's test mode failed: %s", e.what());
    }
}

void frmEEprom::exitTestMode() {
    trims().closeTestMode();
}

// In range 2 the chip stays there and takes its trims from the trim register,
// whatever the check box shows (see RgbSensorProgram::chooseTrimSource). Test
// mode must be open.
void frmEEprom::writeTrimSource(std::uint8_t source) {
    trims().chooseTrimSource(source != 0);
}

void frmEEprom::showTrimsFromReadback() {
    // When the read gives no result the lists keep what they showed. One value carries both trims,
    // and they are separated here.
    if (const auto both = trims().readTrimsInForce()) {
        cmbAll_->setEditText(QString::number(trimCode(chip::RgbSensorProgram::allTrim(*both))));
        cmbRB_->setEditText(QString::number(trimCode(chip::RgbSensorProgram::redBlueTrim(*both))));
    }
}

void frmEEprom::showGainTrims() {
    enterTestMode();
    // Read before the next line overwrites it, so that the source in use can be put back after the
    // fused trims have been shown. A source that could not be read counts as the fuses.
    const auto fromRegister = trims().readTrimSource();
    trims().writeTrimSource(false);  // the fused trims shown
    showTrimsFromReadback();
    writeTrimSource(fromRegister.value_or(false) ? 1 : 0);
    exitTestMode();
}

void frmEEprom::cbFuseReg_Click() {
    const bool reg = cbFuseReg_->isChecked();
    cbFuseReg_->setText(reg ? QStringLiteral("Reg") : QStringLiteral("Fuse"));
    enterTestMode();
    // The source is switched before the read-back, so the lists show the trims of the source just
    // chosen. They can be changed with Reg alone, because choosing a trim writes to the register.
    writeTrimSource(reg ? 1 : 0);
    cmbAll_->setEnabled(reg);
    cmbRB_->setEnabled(reg);
    showTrimsFromReadback();
    exitTestMode();
}

// Same pattern as setByteAddrChecked: the handler runs once even if the box already has the state,
// so the sensor's source is written in any case.
void frmEEprom::setFuseRegChecked(bool checked) {
    {
        const QSignalBlocker block(cbFuseReg_);
        cbFuseReg_->setChecked(checked);
    }
    cbFuseReg_Click();
}

void frmEEprom::cmbAll_Click(int index) {
    // Also keeps -1, a combo box's "no selection", from being turned into a large unsigned number
    // by the cast below.
    if (index < 0 || index > 15)
        return;
    enterTestMode();
    trims().writeAllTrim(trimCode(static_cast<std::uint8_t>(index)));
    // Finishes the job: it writes the source again, shows the trims now in force and closes the
    // test mode opened above. That is why this method has no exitTestMode of its own.
    cbFuseReg_Click();
}

void frmEEprom::cmbRB_Click(int index) {
    if (index < 0 || index > 15)
        return;
    enterTestMode();
    // Like cmbAll_Click, but for the red/blue trim; the call that follows closes the test mode
    // here too.
    trims().writeRedBlueTrim(trimCode(static_cast<std::uint8_t>(index)));
    cbFuseReg_Click();
}

void frmEEprom::cmdFuse2Reg_Enable(std::int16_t enable) {
    // Remembered because the copy runs with the fuses as the source, and the user's choice is put
    // back at the end.
    const bool wasReg = cbFuseReg_->isChecked();
    setFuseRegChecked(false);  // fuse source: the fused trims shown
    // Opened anew because setFuseRegChecked ends by closing the test mode. The last call closes it
    // again, after the copy.
    enterTestMode();
    trims().copyFusedTrims(enable != 0);
    setFuseRegChecked(wasReg);
}

// Shared by the button and by Form_Activate, so the copy also runs each time the window is
// activated.
void frmEEprom::cmdFuse2Reg_Click() {
    cmdFuse2Reg_Enable(1);
}

}  // namespace chroma
