// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The calibration editor window, offscreen, with the EEPROM object on the
// simulated card's memory through the real HID transport: the probe, the
// default file, card and file transfers, and the file section's folder rules.
#include <gtest/gtest.h>

#include <QWindow>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "../ui/ControlPlacement.h"
#include "OleDate.h"
#include "PseudoTranslation.h"
#include "SimCard.h"
#include "Unprivileged.h"
#include "clsEEprom.h"
#include "frmEEprom.h"
#include "ucHIDUsb.h"

using namespace chroma;
namespace fs = std::filesystem;

namespace {

// QApplication keeps references to argc and argv for its whole life, so both have static storage
// here and not a local scope.
int argc = 1;
char arg0[] = "test_eeprom_editor";
char* argv[] = {arg0, nullptr};

// The first call builds the application and later calls return that same object, as Qt allows one
// per process. It is not deleted, so widgets can't outlive it. Call this before constructing a
// widget or a QWindow.
QApplication& app() {
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// The driver control's page operations straight onto the HID transport; each
// probe (the two-byte version read) is noted with its address and form.
class RecordingPageBus final : public PageBus {
  public:
    // The defaulted comparison lets a test check a whole vector of probes, order included, in one
    // EXPECT_EQ.
    struct Probe {
        int address;
        bool oneByte;
        bool operator==(const Probe&) const = default;
    };
    explicit RecordingPageBus(transport::ucHIDUsb& hid) : hid_(hid) {}
    // The address is kept for the probe notes as well as passed on, because the read call that
    // follows carries no address of its own.
    int setI2cAddr(int address) override {
        address_ = address;
        hid_.usb().setDeviceAddress(static_cast<std::uint8_t>(address));
        return 0;
    }
    // The size of the image tells the two kinds of read apart: two bytes is a version probe and is
    // noted, other sizes count as whole reads. The counter is tested before it is lowered, so it
    // stops at zero: with failWholeReads at 1 the next whole read fails, and the one after it
    // reaches the transport. Probes neither fail nor use up the counter.
    int readI2cPage(int start, std::vector<std::uint8_t>& image, bool oneByte, int count) override {
        if (image.size() == 2)
            probes.push_back({address_, oneByte});
        else if (failWholeReads > 0 && failWholeReads-- > 0)
            return transport::kPageFailed;
        return hid_.usb().pageRead(static_cast<std::uint32_t>(start), image, oneByte, count);
    }
    int writeI2cPage(int start, const std::vector<std::uint8_t>& image, bool oneByte,
                     int count) override {
        return hid_.usb().pageWrite(static_cast<std::uint32_t>(start), image, oneByte, count);
    }
    void setLegacyPageStep(bool on) override { hid_.usb().setLegacyPageStep(on); }

    // Grows over the life of the bus, so an exact comparison fits after a single init on a fresh
    // Bench.
    std::vector<Probe> probes;
    int failWholeReads = 0;  // so many reads of a whole image fail

  private:
    // Borrowed, not owned: the transport has to outlive the bus.
    transport::ucHIDUsb& hid_;
    int address_ = 0;
};

// The main window as the editor sees it: it notes the pages reloaded.
struct ReloadRecorder final : CalibrationReloadForm {
    void loadCalibration(std::int16_t page) override { pages.push_back(page); }
    std::vector<int> pages;
};

// A fresh folder under the system's temporary folder, removed at the end.
struct TempFolder {
    // The process id keeps test programs running side by side apart, and the first remove_all
    // clears what an earlier run with the same id may have left. Within one process the name alone
    // must differ: a second live TempFolder of the same name would wipe the first.
    explicit TempFolder(const std::string& name) {
        path = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    // The error_code overload is used so that a failed removal can't throw out of the destructor.
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// Binary mode keeps "\r\n" as the caller wrote it, on each platform.
void writeText(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// A file that is missing or can't be opened gives an empty string, not an error, so callers
// compare with expected text or assert that the result isn't empty.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Wires the chain from the simulated card up to the editor: card, HID link, transport, recording
// bus, EEPROM object, window. The members are declared in that order of dependence, since C++
// constructs them in declaration order and destroys them in reverse. Its program folder has a
// fixed name, so keep one Bench alive at a time.
struct Bench {
    explicit Bench(sim::SimCardConfig config = {}, bool plugged = true, fs::path startFolder = {})
        : program("chroma-editor-program"),
          card(sim::SimCard::create(config)),
          link(card->makeHidLink()),
          hid(shared, *link, messages),
          bus(hid),
          eeprom(messages, ProgramFiles{program.path, "chroma-meter", "chroma-meter"}) {
        // The application must exist before the window is built. That is why the editor is a
        // pointer filled in the body and not a member built in the initialiser list.
        app();
        fs::create_directories(program.path / "CCMfiles");
        // This copy is what the editor falls back on when no card is read. copy_file throws if the
        // target exists, which the freshly emptied folder rules out.
        fs::copy_file(fs::path(CHROMA_DATA_DIR) / "CCMfiles" / "default.txt",
                      program.path / "CCMfiles" / "default.txt");
        // Unplugging comes before any test can call init, so the very first probe already goes
        // unanswered.
        if (!plugged)
            card->unplug();
        // From here on the EEPROM object's page reads and writes pass through the recording bus,
        // where they can be noted or made to fail.
        eeprom.setAlsDrv(&bus);
        editor = std::make_unique<frmEEprom>(EditorEnvironment{nullptr, startFolder, &messages});
        editor->setCallBackForm(&reload);
    }
    // Gives null when no child has both this name and this type; text() relies on that to find out
    // what kind of control a name belongs to.
    template <typename T>
    T* control(const char* name) const {
        return editor->findChild<T*>(QString::fromLatin1(name));
    }
    // The index follows the captions New, Read, Write, Read, Write, Delete: 1 and 2 work on the
    // file, 3 and 4 on the card, 5 deletes the file. The temporary byte array lives until the end
    // of the full expression, so the pointer handed to control() stays valid during the call.
    QPushButton* button(int index) const {
        return control<QPushButton>(QStringLiteral("cmdEEpromIO_%1").arg(index).toLatin1());
    }
    // Tries each type in turn, with the label as the last resort. That last lookup is dereferenced
    // without a check, so the name must belong to one of these five kinds of control.
    QString text(const char* name) const {
        if (auto* combo = control<QComboBox>(name))
            return combo->currentText();
        if (auto* edit = control<QLineEdit>(name))
            return edit->text();
        if (auto* box = control<QGroupBox>(name))
            return box->title();
        if (auto* check = control<QCheckBox>(name))
            return check->text();
        return control<QLabel>(name)->text();
    }
    QPlainTextEdit* box(int i) const {
        return control<QPlainTextEdit>(QStringLiteral("txtEEprom_%1").arg(i).toLatin1());
    }

    TempFolder program;
    std::shared_ptr<sim::SimCard> card;
    std::unique_ptr<link::HidLink> link;
    transport::SharedTransportState shared;
    // Holds the answers a test queues beforehand and the messages shown so far. The transport, the
    // EEPROM object and the editor share it, so a test that counts messages clears it first.
    ScriptedMessageBoxes messages;
    transport::ucHIDUsb hid;
    RecordingPageBus bus;
    clsEEprom eeprom;
    ReloadRecorder reload;
    // Some tests replace this with an editor built on another message service.
    std::unique_ptr<frmEEprom> editor;
};

using Probe = RecordingPageBus::Probe;

}  // namespace

TEST(EepromEditor, ControlsCarryTheirNamesAndDesignTexts) {
    Bench b;
    for (int i = 0; i < frmEEprom::kRecordBoxes; ++i) {
        ASSERT_TRUE(b.box(i)) << i;
        EXPECT_EQ(b.box(i)->font().family(), "Courier New");
    }
    const char* captions[] = {"New", "Read", "Write", "Read", "Write", "Delete"};
    const bool enabled[] = {true, true, false, false, false, true};
    for (int i = 0; i < frmEEprom::kButtons; ++i) {
        // The caption as shown; the & marks its mnemonic.
        EXPECT_EQ(b.button(i)->text().remove(QLatin1Char('&')), captions[i]);
        EXPECT_EQ(b.button(i)->isEnabled(), enabled[i]) << i;
    }
    EXPECT_TRUE(b.button(5)->toolTip().startsWith("Delete Selected File"));
    EXPECT_EQ(b.text("frmHdw"), "Hardware:None");
    EXPECT_EQ(b.text("cbByteAddr"), "Addr:Word");
    EXPECT_EQ(b.text("cmbAddr"), "0x00");
    auto* addr = b.control<QComboBox>("cmbAddr");
    ASSERT_EQ(addr->count(), 3);
    EXPECT_EQ(addr->itemText(0), "0xA4");
    EXPECT_EQ(addr->itemText(1), "0xA2");
    EXPECT_EQ(addr->itemText(2), "0xA0");
    EXPECT_EQ(b.text("frmFile"), "File");
    EXPECT_TRUE(b.control<QLineEdit>("tbFile")->toolTip().startsWith("Calibration File Name"));
    EXPECT_EQ(b.text("frmEMUdebug"), "Gain Trim(s)");
    EXPECT_TRUE(b.control<QGroupBox>("frmEMUdebug")->isVisibleTo(b.editor.get()));
    EXPECT_EQ(b.control<QPushButton>("cmdFuse2Reg")->text().remove(QLatin1Char('&')),
              "Fuse --> Reg");
    EXPECT_EQ(b.text("cbFuseReg"), "Fuse");
    for (const char* list : {"cmbAll", "cmbRB"}) {
        EXPECT_EQ(b.text(list), "88");
        EXPECT_EQ(b.control<QComboBox>(list)->count(), 16);
        EXPECT_EQ(b.control<QComboBox>(list)->itemText(15), "15");
    }
    for (const char* name : {"Drive1", "Dir1", "File1", "lblDirectory"})
        EXPECT_TRUE(b.editor->findChild<QWidget*>(QString::fromLatin1(name))) << name;
}

// Each case puts the memory at another address or addressing form and expects the probing to stop
// at the first answer. 0xA4 is tried with one address byte and then with two, 0xA2 with two. A
// memory at 0xA2 is therefore found on the third probe, after both forms of 0xA4 went unanswered.
TEST(EepromEditor, ProbeFindsTheCardMemoryInOrder) {
    const struct {
        std::uint8_t address;
        bool oneByte;
        std::vector<Probe> probes;
        const char* caption;
        const char* byteAddr;
    } cases[] = {
        {0xA4, true, {{0xA4, true}}, "Hardware:Evaluation Card", "Addr:Byte"},
        {0xA4, false, {{0xA4, true}, {0xA4, false}}, "Hardware:Evaluation Card", "Addr:Word"},
        {0xA2,
         false,
         {{0xA4, true}, {0xA4, false}, {0xA2, false}},
         "Hardware:Palette Card",
         "Addr:Word"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        sim::SimCardConfig config;
        config.eepromAddress = c.address;
        config.eepromOneByteAddress = c.oneByte;
        // Version 4 differs from the default file's version 5, so the version check below proves
        // that the values came from the card.
        config.imageVersion = 4;
        Bench b(config);
        b.editor->init(&b.eeprom);
        EXPECT_EQ(b.bus.probes, c.probes);
        EXPECT_EQ(b.text("frmHdw"), c.caption);
        EXPECT_EQ(b.text("cbByteAddr"), c.byteAddr);
        EXPECT_EQ(b.eeprom.getI2c(), c.address);
        EXPECT_EQ(b.eeprom.getEEpromVersion(), 4);
        EXPECT_EQ(b.eeprom.getCardGain(1), sim::plausibleCalibration().cardGain[1]);
        // All three were disabled before init; finding a card is what enables them.
        for (int i : {2, 3, 4})
            EXPECT_TRUE(b.button(i)->isEnabled()) << i;
        // every probe's read and the selection reloaded the five pages
        ASSERT_GE(b.reload.pages.size(), 5u);
        // The number of earlier reloads depends on how many probes ran, so only the last five are
        // compared. The assertion above keeps end() - 5 from pointing before the start.
        EXPECT_EQ(std::vector<int>(b.reload.pages.end() - 5, b.reload.pages.end()),
                  (std::vector<int>{0, 1, 2, 3, 4}));
        // the boxes show the records, one text line per box line
        EXPECT_TRUE(b.box(0)->toPlainText().startsWith("\"EEpromVersion\",4\n"));
        EXPECT_TRUE(b.box(1)->toPlainText().contains("\"CardGain\","));
        std::vector<std::int16_t> lines;
        b.eeprom.getTBlines(lines);
        ASSERT_EQ(lines.size(), 2u);
        // The height follows from the record's line count and is rounded to the nearest pixel: 2
        // lines give 620 / 15 = 41.3, so 41, and 3 lines give 895 / 15 = 59.7, so 60.
        EXPECT_EQ(b.box(1)->height(), static_cast<int>(std::lround((lines[1] * 275 + 70) / 15.0)));
        // The second box starts 8 pixels below the bottom edge of the first.
        EXPECT_EQ(b.box(1)->y() - (b.box(0)->y() + b.box(0)->height()), 8);
    }
}

// Opened on a card (the record boxes laid out for its image) and then
// resized by the user, the window shows every control whole: the frames,
// the file and folder lists and the folder label, beside the record boxes.
TEST(EepromEditor, EveryControlShowsWholeAtTheDefaultSizeAndAfterResizing) {
    Bench b;
    b.editor->init(&b.eeprom);
    b.editor->show();
    // Showing and resizing take effect through events, so they are processed before any size or
    // position is read, here and after each resize.
    QCoreApplication::processEvents();
    ASSERT_TRUE(b.box(1)->isVisible());
    const QSize opened = b.editor->size();
    // The part of the width that doesn't belong to the record boxes. It must stay the same at each
    // size, which shows that the boxes alone take up the change.
    const int besideBoxes = opened.width() - b.box(0)->width();
    const QSize sizes[] = {opened,
                           {opened.width() + 300, opened.height() + 200},
                           {opened.width() / 2, opened.height() / 2}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        b.editor->resize(size);
        QCoreApplication::processEvents();
        EXPECT_EQ(test::cutOffControls(*b.editor), std::vector<std::string>{});
        for (const char* name : {"frmFile", "frmHdw", "frmEMUdebug", "Dir1", "File1",
                                 "lblDirectory", "cmbAll", "cmbRB"})
            EXPECT_TRUE(b.editor->findChild<QWidget*>(name)->isVisible()) << name;
        for (int i : {0, 1}) {
            EXPECT_EQ(test::overlapping(*b.editor, *b.box(i)), std::vector<std::string>{}) << i;
            // the record boxes take the width the window gains
            EXPECT_EQ(b.editor->width() - b.box(i)->width(), besideBoxes) << i;
        }
        EXPECT_EQ(test::overlapping(*b.editor, *b.control<QWidget>("File1")),
                  std::vector<std::string>{});
        // The opening width is also the smallest, and the height is fixed. If the window opens at
        // 800 by 600, asking for 1100 by 800 leaves the height at 600, and asking for 400 by 300
        // leaves the width at 800 or more.
        EXPECT_GE(b.editor->width(), opened.width());
        EXPECT_EQ(b.editor->height(), opened.height());
    }
}

// Two default files are in play, made different on purpose: the program folder's has version 5 and
// gain 1.012, the start folder's version 4 and gain 3. The values in force therefore tell which
// one was loaded: init takes the first, ReadFile the second.
TEST(EepromEditor, WithoutACardFourProbesThenTheDefaultFileThenReadFile) {
    TempFolder start("chroma-editor-start");
    fs::create_directories(start.path / "CCMfiles");
    // the folder's own default.txt: a version-4 file with card gain 3
    writeText(start.path / "CCMfiles" / "default.txt",
              "\"EEpromVersion\",4,\r\n\"ExeRevDate\",#2010-05-12#,\r\n\"DllRevDate\",#2010-05-12#,"
              "\r\n\"EEpromDate\",#2010-05-12#,\r\n\"Compensation\",7,\r\n\"CardGain\",3,3,3,\r\n"
              "\"Range\",1,1,1,\r\n\"CCM\",\r\n1,0,0,\r\n0,1,0,\r\n0,0,1,\r\n1,0,0,\r\n0,1,0,\r\n"
              "0,0,1,\r\n1,0,0,\r\n0,1,0,\r\n0,0,1,\r\n");
    Bench b({}, false, start.path);
    // The editor was given the start folder but opens in its CCMfiles subfolder, because there is
    // one.
    EXPECT_EQ(b.editor->currentFolder(), start.path / "CCMfiles");
    EXPECT_EQ(b.text("tbFile"), "default.txt");

    b.editor->init(&b.eeprom);
    // With nothing answering, the probing runs to its end: 0xA4 in both forms, then 0xA2 and 0xA0
    // with two address bytes.
    EXPECT_EQ(b.bus.probes,
              (std::vector<Probe>{{0xA4, true}, {0xA4, false}, {0xA2, false}, {0xA0, false}}));
    EXPECT_EQ(b.text("cmbAddr"), "0x00");
    EXPECT_EQ(b.text("frmHdw"), "Hardware:None");
    // no card was read: neither "Write" is enabled (the last probe left 0xA0)
    EXPECT_FALSE(b.button(2)->isEnabled());
    EXPECT_FALSE(b.button(4)->isEnabled());
    // the program folder's default file, then the five pages
    EXPECT_EQ(b.eeprom.getEEpromVersion(), 5);
    EXPECT_FLOAT_EQ(b.eeprom.getCardGain(0), 1.012f);
    EXPECT_EQ(std::vector<int>(b.reload.pages.end() - 5, b.reload.pages.end()),
              (std::vector<int>{0, 1, 2, 3, 4}));

    // Takes the file named in the box from the current folder, and refreshes the record boxes as
    // well as the EEPROM object.
    b.editor->ReadFile();
    EXPECT_EQ(b.eeprom.getEEpromVersion(), 4);
    EXPECT_FLOAT_EQ(b.eeprom.getCardGain(0), 3.0f);
    EXPECT_TRUE(b.box(1)->toPlainText().contains("\"CardGain\",3,3,3,"));
}

TEST(EepromEditor, NewThenFileWriteSavesAVersion4ImageOfZeros) {
    TempFolder start("chroma-editor-new");
    Bench b({}, false, start.path);
    b.editor->init(&b.eeprom);
    b.button(0)->click();
    auto* name = b.control<QLineEdit>("tbFile");
    name->setText("fresh.txt");
    const double before = nowOleDate();
    b.button(2)->click();  // the question before the save, unanswered: Cancel
    EXPECT_FALSE(fs::exists(start.path / "fresh.txt"));
    ASSERT_EQ(b.messages.shown().back().buttons, MessageButtons::OkCancel);
    EXPECT_EQ(b.messages.texts().back().rfind(
                  "Save the calibration to \"" + (start.path / "fresh.txt").string() + "\"?", 0),
              0u)
        << b.messages.texts().back();
    EXPECT_NE(b.messages.texts().back().find("The file is new."), std::string::npos);
    b.messages.answer(MessageAnswer::Ok);
    b.button(2)->click();
    const std::string text = readText(start.path / "fresh.txt");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.rfind("\"EEpromVersion\",4,\r\n", 0), 0u) << text;

    clsEEprom check(b.messages, ProgramFiles{});
    ASSERT_TRUE(check.getFile(start.path / "fresh.txt", nullptr));
    EXPECT_EQ(check.getEEpromVersion(), 4);
    EXPECT_GE(check.getEEpromDate(), before - 1.0 / 86400);  // stamped at the write
    EXPECT_EQ(check.getCompensation(0), 0.0f);
    for (std::int16_t page = 0; page < 3; ++page) {
        EXPECT_EQ(check.getCardGain(page), 0.0f);
        EXPECT_EQ(check.getRange(page, page), 0.0f);
        for (std::int16_t r = 0; r < 3; ++r)
            for (std::int16_t c = 0; c < 3; ++c)
                EXPECT_EQ(check.getTransform(page, r, c), 0.0f);
    }
}

TEST(EepromEditor, CardReadAndWriteRoundTripWithAnEditedRecordBox) {
    Bench b;  // a version-5 image at 0xA4, two address bytes
    b.editor->init(&b.eeprom);
    ASSERT_EQ(b.text("frmHdw"), "Hardware:Evaluation Card");

    // the user's working copy: card gain 2 for page 0
    QString text = b.box(1)->toPlainText();
    const qsizetype from = text.indexOf("\"CardGain\"");
    const qsizetype to = text.indexOf('\n', from);
    ASSERT_GE(from, 0);
    text.replace(from, to - from, "\"CardGain\",2,1,1,");
    b.box(1)->setPlainText(text);
    b.messages.answer(MessageAnswer::Ok);
    b.button(4)->click();
    // asked first, naming what changes and where the old calibration goes
    const std::string question = b.messages.texts().back();
    EXPECT_EQ(question.rfind("Write the calibration to the card memory at 0xA4?", 0), 0u)
        << question;
    // (the factory card gains: 1.012, 0.974, 1.056)
    EXPECT_NE(question.find("Range 0: transform unchanged\r\n  card gain 1.012 becomes 2\r\n"),
              std::string::npos)
        << question;
    EXPECT_NE(question.find("Range 1: transform unchanged\r\n  card gain 0.974 becomes 1\r\n"),
              std::string::npos)
        << question;
    EXPECT_NE(question.find("saved first in " + (b.program.path / "CCMbackup").string()),
              std::string::npos)
        << question;

    const auto image = sim::readImage(b.card->eeprom().memory());
    ASSERT_TRUE(image);
    const auto stored = sim::decodeImage(*image);
    ASSERT_TRUE(stored);
    const sim::CardCalibration factory = sim::plausibleCalibration();
    EXPECT_EQ(stored->cardGain, (std::array<float, 3>{2.0f, 1.0f, 1.0f}));
    // the box shows every value to the bit: the rest is the card's as it was
    EXPECT_EQ(stored->range, factory.range);
    EXPECT_EQ(stored->transform, factory.transform);
    EXPECT_EQ(stored->compensation, factory.compensation);
    EXPECT_GT(stored->eepromDate, factory.eepromDate);
    // and what the card held before is backed up beside CCMfiles
    const fs::path backups = b.program.path / "CCMbackup";
    ASSERT_EQ(std::distance(fs::directory_iterator(backups), fs::directory_iterator{}), 1);
    clsEEprom before(b.messages, ProgramFiles{});
    ASSERT_TRUE(before.getFile(fs::directory_iterator(backups)->path(), nullptr));
    EXPECT_EQ(before.getCardGain(0), factory.cardGain[0]);
    EXPECT_EQ(before.getTransform(2, 1, 0), factory.transform[2][1][0]);

    // the card's memory changed behind the editor: Read shows it
    sim::placeImage(b.card->eeprom().memory(), sim::encodeImage(factory, 4));
    b.button(3)->click();
    EXPECT_EQ(b.eeprom.getEEpromVersion(), 4);
    EXPECT_EQ(b.eeprom.getCardGain(0), factory.cardGain[0]);
    EXPECT_TRUE(b.box(0)->toPlainText().startsWith("\"EEpromVersion\",4\n"));

    // a read that fails (card unplugged, or refused part way) keeps the
    // working copy: nothing the card did not send is decoded
    const QString kept0 = b.box(0)->toPlainText(), kept1 = b.box(1)->toPlainText();
    for (const bool unplugged : {false, true}) {
        if (unplugged)
            b.card->unplug();
        else
            b.card->injectFault(sim::Fault::FailureStatus, transport::kI2cReadAttempts);
        b.button(3)->click();
        EXPECT_EQ(b.eeprom.getEEpromVersion(), 4);
        EXPECT_EQ(b.eeprom.getCardGain(0), factory.cardGain[0]);
        EXPECT_EQ(b.box(0)->toPlainText(), kept0);
        EXPECT_EQ(b.box(1)->toPlainText(), kept1);
    }
}

TEST(EepromEditor, ACardThatStopsAnsweringIsToldAndLeavesTheCalibrationInForce) {
    // a version-4 card, so that the shipped default file (version 5) would show
    sim::SimCardConfig config;
    config.imageVersion = 4;
    for (const bool unplugged : {true, false}) {
        SCOPED_TRACE(unplugged ? "unplugged" : "the whole image fails");
        Bench b(config);
        b.editor->init(&b.eeprom);
        ASSERT_EQ(b.eeprom.getEEpromVersion(), 4);
        const QString kept0 = b.box(0)->toPlainText();
        const QString kept1 = b.box(1)->toPlainText();
        // opened again ("CCM"): the memory chosen before is read again
        if (unplugged)
            b.card->unplug();
        else
            b.bus.failWholeReads = 1;
        b.reload.pages.clear();
        const std::size_t told = b.messages.shown().size();
        b.editor->init(&b.eeprom);
        EXPECT_FALSE(b.eeprom.cardRead());
        EXPECT_TRUE(b.editor->cardReadFailed());
        ASSERT_EQ(b.messages.shown().size(), told + 1) << b.messages.texts().back();
        EXPECT_EQ(b.messages.texts().back().rfind(
                      unplugged ? "Card not read: the card memory at 0xA4 does not answer.\r\n"
                                : "Card not read: the card memory at 0xA4 stopped answering part "
                                  "way through its image.\r\n",
                      0),
                  0u)
            << b.messages.texts().back();
        // nothing reloaded: the card's calibration stays in force, and in the boxes
        EXPECT_TRUE(b.reload.pages.empty());
        EXPECT_EQ(b.eeprom.getEEpromVersion(), 4);
        EXPECT_EQ(b.eeprom.getCardGain(0), sim::plausibleCalibration().cardGain[0]);
        EXPECT_EQ(b.box(0)->toPlainText(), kept0);
        EXPECT_EQ(b.box(1)->toPlainText(), kept1);
        EXPECT_EQ(b.text("cmbAddr"), "0xA4");
        EXPECT_EQ(b.text("frmHdw"), "Hardware:Evaluation Card");

        // the card back, "Read" reads it
        if (unplugged)
            b.card->replug();
        b.button(3)->click();
        EXPECT_TRUE(b.eeprom.cardRead());
        EXPECT_FALSE(b.editor->cardReadFailed());
        EXPECT_EQ(b.messages.shown().size(), told + 1);
        EXPECT_EQ(b.reload.pages, (std::vector<int>{0, 1, 2, 3, 4}));
    }

    // No card at all: the address the last probe left is not a card gone,
    // and opening the editor again takes the default file without a word.
    Bench none(config, false);
    none.editor->init(&none.eeprom);
    none.editor->init(&none.eeprom);
    EXPECT_FALSE(none.editor->cardReadFailed());
    EXPECT_EQ(none.eeprom.getEEpromVersion(), 5);
    EXPECT_EQ(none.text("cmbAddr"), "0x00");
    for (const std::string& text : none.messages.texts())
        EXPECT_EQ(text.find("Card not read"), std::string::npos) << text;
}

// Version 5 is in the working copy when version 4 is put on the card. The first Read gets the
// version but not the image, and must leave the working copy at 5 instead of mixing the two.
TEST(EepromEditor, AFailedWholeImageReadKeepsTheWorkingCopy) {
    Bench b;  // version 5
    b.editor->init(&b.eeprom);
    sim::placeImage(b.card->eeprom().memory(), sim::encodeImage(sim::plausibleCalibration(), 4));
    const QString kept = b.box(1)->toPlainText();
    b.bus.failWholeReads = 1;  // the version (4) is read, the image is not
    b.button(3)->click();
    EXPECT_FALSE(b.eeprom.cardRead());
    EXPECT_EQ(b.eeprom.getEEpromVersion(), 5);
    EXPECT_EQ(b.box(1)->toPlainText(), kept);
    // The failure counter is back at zero, so the same button now succeeds and shows that the
    // failed read left nothing blocking the next one.
    b.button(3)->click();
    EXPECT_TRUE(b.eeprom.cardRead());
    EXPECT_EQ(b.eeprom.getEEpromVersion(), 4);
}

// The first argument is the window that had the focus before, the second says whether the editor
// is shown for the first time. A first showing counts even with no window before it; otherwise it
// takes a window of this program that isn't a dialog.
TEST(EepromEditor, ActivationComesFromTheProgramsOwnWindows) {
    app();
    QWindow window;
    QWindow dialog;
    dialog.setFlags(Qt::Dialog);
    EXPECT_TRUE(frmEEprom::activates(nullptr, true));    // shown the first time
    EXPECT_FALSE(frmEEprom::activates(nullptr, false));  // back from another program
    EXPECT_TRUE(frmEEprom::activates(&window, false));   // from the main window
    EXPECT_FALSE(frmEEprom::activates(&dialog, false));  // a message box closed over it
}

TEST(EepromEditor, FolderLabelAlignsRightFrom51Characters) {
    TempFolder base("chroma-editor-label");
    const std::string prefix = base.path.string() + "/";
    // Leaves room for the padding below. The sizes are unsigned, so a prefix longer than the
    // wanted label would make the subtraction wrap to a huge count.
    ASSERT_LT(prefix.size(), 45u);
    // The two lengths lie on either side of the switch. With a prefix of 40 characters, 50 - 1 -
    // 40 = 9 letters are added: the folder has 49 characters and the label, with its separator,
    // 50.
    for (std::size_t labelLength : {50u, 51u}) {
        // the label is the folder and a separator
        const fs::path folder = prefix + std::string(labelLength - 1 - prefix.size(), 'd');
        fs::create_directories(folder);
        Bench b({}, false, folder);
        auto* label = b.control<QLabel>("lblDirectory");
        EXPECT_EQ(label->text().size(), static_cast<qsizetype>(labelLength));
        EXPECT_TRUE(label->text().endsWith('/'));
        // The mask drops the vertical alignment bits, which would otherwise spoil the comparison.
        EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask,
                  labelLength < 51 ? Qt::AlignLeft : Qt::AlignRight)
            << labelLength;
    }
}

TEST(EepromEditor, FileNameEntryAndFolderChanges) {
    TempFolder start("chroma-editor-files");
    // Both folders get a file of the same name, so the name can follow from one to the other.
    fs::create_directories(start.path / "sub");
    writeText(start.path / "a.txt", "x");
    writeText(start.path / "sub" / "a.txt", "x");
    Bench b({}, false, start.path);
    EXPECT_EQ(b.text("tbFile"), "");  // default.txt is not in this folder

    b.editor->tbFile_Change("a.tx");  // typing: nothing taken yet
    // The current file and the text box are separate: the box is empty because the file isn't
    // here, while the name default.txt is still held.
    EXPECT_EQ(b.editor->currentFile(), "default.txt");
    // The trailing carriage return stands for the Enter key and is what makes the editor take the
    // name; it is not kept as part of it.
    b.editor->tbFile_Change("a.txt\r");
    EXPECT_EQ(b.editor->currentFile(), "a.txt");
    EXPECT_EQ(b.text("tbFile"), "a.txt");

    // the named file follows into a folder that has it, else the box empties
    b.editor->setDir1Path(start.path / "sub");
    EXPECT_EQ(b.editor->currentFolder(), start.path / "sub");
    EXPECT_EQ(b.text("tbFile"), "a.txt");
    // Paths compare element by element, so the next check passes only if the editor has resolved
    // the ".." before storing the folder.
    b.editor->setDir1Path(start.path / "sub" / "..");
    EXPECT_EQ(b.editor->currentFolder(), start.path);
    b.editor->File1_Click("missing.txt");
    EXPECT_EQ(b.text("tbFile"), "");
    b.editor->setDir1Path(start.path / "no-such-folder");  // stays
    EXPECT_EQ(b.editor->currentFolder(), start.path);
}

// Tries names that lead out of the folder, name a subfolder or are empty, with both Delete and
// Write. Each must be turned down before the question is asked, leaving the name in the box and
// the files as they were.
TEST(EepromEditor, FileActionsStayInsideTheCurrentFolder) {
    TempFolder base("chroma-editor-delete");
    const fs::path folder = base.path / "cal";
    fs::create_directories(folder / "keep");
    writeText(base.path / "outside.txt", "outside");
    writeText(folder / "gone.txt", "x");
    Bench b({}, false, folder);
    b.editor->init(&b.eeprom);
    auto* name = b.control<QLineEdit>("tbFile");

    for (const char* unsafe : {"../outside.txt", "..", "keep", ""}) {
        SCOPED_TRACE(unsafe);
        name->setText(unsafe);
        b.button(5)->click();  // Delete
        b.button(2)->click();  // Write
        EXPECT_EQ(name->text(), unsafe);
    }
    EXPECT_EQ(readText(base.path / "outside.txt"), "outside");
    EXPECT_TRUE(fs::is_directory(folder / "keep"));
    EXPECT_FALSE(fs::exists(base.path / "..txt"));

    // none of those asked anything
    for (const auto& shown : b.messages.shown())
        EXPECT_NE(shown.buttons, MessageButtons::OkCancel) << shown.text;

    name->setText("gone.txt");
    // The answer is queued before the click, since the question is put and answered while click()
    // is still running.
    b.messages.answer(MessageAnswer::Ok);
    b.button(5)->click();
    EXPECT_EQ(b.messages.texts().back(),
              "Delete the calibration file \"" + (folder / "gone.txt").string() + "\"?");
    EXPECT_FALSE(fs::exists(folder / "gone.txt"));
    EXPECT_EQ(name->text(), "");
    // A deletion that succeeds clears the held name as well as the box, which is why the next
    // click finds nothing to delete.
    EXPECT_EQ(b.editor->currentFile(), "");
    b.button(5)->click();  // nothing named: nothing happens
    EXPECT_TRUE(fs::exists(base.path / "outside.txt"));
}

// The card "Write" and the file "Write" ask first; Cancel (the answer of a
// box nobody answers) writes nothing: the card's bytes, the file and the
// backup folder stay as they were. A file replaced is backed up first.
TEST(EepromEditor, CancelAtTheWriteQuestionWritesNothing) {
    Bench b;  // a version-5 image at 0xA4
    b.editor->init(&b.eeprom);
    const fs::path file = b.program.path / "CCMfiles" / "default.txt";
    const std::string fileBefore = readText(file);
    const std::vector<std::uint8_t> cardBefore(b.card->eeprom().memory().begin(),
                                               b.card->eeprom().memory().end());
    QString text = b.box(1)->toPlainText();
    const qsizetype from = text.indexOf("\"CardGain\"");
    text.replace(from, text.indexOf('\n', from) - from, "\"CardGain\",2,1,1,");
    b.box(1)->setPlainText(text);
    b.control<QLineEdit>("tbFile")->setText("default.txt");
    b.editor->setDir1Path(file.parent_path());
    b.editor->tbFile_Change("default.txt\r");
    b.reload.pages.clear();
    for (int button : {4, 2}) {
        SCOPED_TRACE(button);
        const std::size_t asked = b.messages.shown().size();
        b.button(button)->click();
        ASSERT_EQ(b.messages.shown().size(), asked + 1);
        EXPECT_EQ(b.messages.shown().back().buttons, MessageButtons::OkCancel);
        EXPECT_NE(b.messages.texts().back().find("card gain 1.012 becomes 2"), std::string::npos)
            << b.messages.texts().back();
    }
    EXPECT_TRUE(
        std::equal(cardBefore.begin(), cardBefore.end(), b.card->eeprom().memory().begin()));
    EXPECT_EQ(readText(file), fileBefore);
    EXPECT_FALSE(fs::exists(b.program.path / "CCMbackup"));
    EXPECT_TRUE(b.reload.pages.empty());  // the calibration in force as it was

    // OK on the file's question: its old content is kept first, and listed
    // with the card backups.
    EXPECT_NE(b.messages.texts().back().find("The file's present content is saved first in " +
                                             (b.program.path / "CCMbackup").string()),
              std::string::npos)
        << b.messages.texts().back();
    b.messages.answer(MessageAnswer::Ok);
    b.button(2)->click();
    EXPECT_NE(readText(file), fileBefore);
    const auto backups = b.eeprom.backups();
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups[0].source, "file default.txt");
    EXPECT_EQ(backups[0].file.parent_path(), b.program.path / "CCMbackup");
    EXPECT_EQ(readText(backups[0].file), fileBefore);
}

// "Restore from backup…" lists what card writes kept, newest first, and
// reads the one chosen into the working copy and the calibration in force;
// the card "Write" then puts the old calibration back byte for byte (the
// header's dates are every write's own).
TEST(EepromEditor, RestoreFromBackupBringsTheOldCalibrationBackByteForByte) {
    Bench b;  // a version-5 image at 0xA4, 168 bytes
    b.editor->init(&b.eeprom);
    const auto memory = [&] {
        const auto m = b.card->eeprom().memory();
        return std::vector<std::uint8_t>(m.begin(), m.begin() + 168);
    };
    const std::vector<std::uint8_t> factory = memory();
    std::vector<std::string> listed;
    b.editor->setBackupChooser([&](const std::vector<std::string>& lines) {
        listed = lines;
        return std::optional<int>(0);
    });
    // none yet: told where they would be
    EXPECT_FALSE(b.editor->restoreFromBackup());
    EXPECT_EQ(b.messages.texts().back().rfind("There are no card backups in ", 0), 0u);
    EXPECT_TRUE(listed.empty());

    for (const char* gains : {"2,1,1", "3,1,1"}) {
        QString text = b.box(1)->toPlainText();
        const qsizetype from = text.indexOf("\"CardGain\"");
        text.replace(from, text.indexOf('\n', from) - from,
                     QStringLiteral("\"CardGain\",%1,").arg(QLatin1String(gains)));
        b.box(1)->setPlainText(text);
        b.messages.answer(MessageAnswer::Ok);
        b.button(4)->click();
    }
    ASSERT_NE(memory(), factory);
    const std::vector<clsEEprom::Backup> backups = b.eeprom.backups();
    ASSERT_EQ(backups.size(), 2u);  // the factory's, then the first write's
    b.editor->setBackupChooser([&](const std::vector<std::string>& lines) {
        listed = lines;
        return std::optional<int>(1);  // the older: the factory calibration
    });
    b.reload.pages.clear();
    ASSERT_TRUE(b.editor->restoreFromBackup());
    ASSERT_EQ(listed.size(), 2u);
    for (const std::string& line : listed) {
        EXPECT_EQ(line.size() > 19 && line[4] == '-' && line[13] == ':', true) << line;
        EXPECT_NE(line.find("   card 0xA4   version 5   "), std::string::npos) << line;
    }
    EXPECT_EQ(b.eeprom.getCardGain(0), sim::plausibleCalibration().cardGain[0]);
    EXPECT_EQ(b.reload.pages, (std::vector<int>{0, 1, 2, 3, 4}));  // in force
    EXPECT_NE(memory(), factory);                                  // not written yet
    b.messages.answer(MessageAnswer::Ok);
    b.button(4)->click();
    const std::vector<std::uint8_t> restored = memory();
    EXPECT_TRUE(std::equal(factory.begin(), factory.begin() + 8, restored.begin()));
    EXPECT_TRUE(std::equal(factory.begin() + 32, factory.end(), restored.begin() + 32));
}

// A name refused for leaving the folder is told, naming it and the action
// not taken; nothing is read, written or deleted.
TEST(EepromEditor, ANameThatWouldLeaveTheFolderIsToldNotIgnored) {
    TempFolder base("chroma-editor-names");
    const fs::path folder = base.path / "cal";
    fs::create_directories(folder / "sub");
    writeText(base.path / "x.txt", "outside");
    writeText(folder / "sub" / "x.txt", "inside sub");
    Bench b({}, false, folder);
    b.editor->init(&b.eeprom);
    auto* name = b.control<QLineEdit>("tbFile");
    const struct {
        int button;
        const char* told;
    } actions[] = {{1, "Calibration file not loaded: "},
                   {2, "Calibration file not saved: "},
                   {5, "Calibration file not deleted: "}};
    for (const char* refused : {"../x.txt", "sub/x.txt", "sub\\x.txt", ".."}) {
        for (const auto& action : actions) {
            SCOPED_TRACE(std::string(refused) + " button " + std::to_string(action.button));
            name->setText(refused);
            const std::size_t before = b.messages.shown().size();
            b.editor->cmdEEpromIO_Click(action.button);
            ASSERT_EQ(b.messages.shown().size(), before + 1);
            const auto& shown = b.messages.shown().back();
            EXPECT_EQ(shown.buttons, MessageButtons::Ok);
            EXPECT_EQ(shown.text.rfind(action.told + ("\"" + std::string(refused) + "\"\r\n"), 0),
                      0u)
                << shown.text;
            EXPECT_NE(
                shown.text.find(std::string(refused) == ".." ? "names a folder" : "folder part"),
                std::string::npos)
                << shown.text;
            EXPECT_EQ(name->text(), refused);
        }
    }
    EXPECT_EQ(readText(base.path / "x.txt"), "outside");
    EXPECT_EQ(readText(folder / "sub" / "x.txt"), "inside sub");
    EXPECT_FALSE(fs::exists(folder / "sub\\x.txt"));
    // nothing named: nothing told
    name->setText("");
    const std::size_t before = b.messages.shown().size();
    for (const auto& action : actions)
        b.editor->cmdEEpromIO_Click(action.button);
    EXPECT_EQ(b.messages.shown().size(), before);
}

namespace {

// A message service whose user, while the delete question is open, lets
// something else happen to the file and then answers OK.
struct AnswerOkAfter final : MessageBoxes {
    // The message is noted before the callback runs, so the question is on record whatever the
    // callback does. The callback runs for OK/Cancel questions alone; a plain notice is just
    // noted. An empty std::function would throw when called, hence the check.
    MessageAnswer show(const std::string& text, MessageButtons buttons) override {
        shown.push_back({text, buttons});
        if (buttons == MessageButtons::OkCancel && meanwhile)
            meanwhile();
        return MessageAnswer::Ok;
    }
    std::function<void()> meanwhile;
    std::vector<ScriptedMessageBoxes::Shown> shown;
};

// With a translation installed every caption, title and tooltip the editor
// shows is the translation's; what stays is data: the folder, the drives, the
// memory addresses and the trims' numbers.
TEST(EditorTranslation, EveryTextShownGoesThroughTheTranslator) {
    test::PseudoTranslator pseudo;
    app();
    QCoreApplication::installTranslator(&pseudo);
    {
        Bench b;
        b.editor->init(&b.eeprom);
        EXPECT_EQ(b.editor->windowTitle().toStdString(), "[[Calibration]]");
        static const QRegularExpression address(QStringLiteral("^0x[0-9A-F]{2}$"));
        const auto data = [](const QString& t) {
            return t.startsWith(QLatin1Char('/')) || address.match(t).hasMatch();
        };
        EXPECT_EQ(test::untranslatedTexts(*b.editor, data), std::vector<std::string>());
    }
    QCoreApplication::removeTranslator(&pseudo);
}

}  // namespace

// The same click is repeated with three outcomes of the question, and the file may disappear for
// OK alone. The file is written anew for each case, and the deleting case comes last.
TEST(EepromEditor, DeleteAsksFirstAndDeletesOnOkOnly) {
    TempFolder folder("chroma-editor-ask");
    const fs::path file = folder.path / "cal.txt";
    const std::string question = "Delete the calibration file \"" + file.string() + "\"?";
    Bench b({}, false, folder.path);
    b.editor->init(&b.eeprom);
    auto* name = b.control<QLineEdit>("tbFile");

    // no answer (a headless run): Cancel, as the Cancel answer itself
    const struct {
        const char* what;
        std::optional<MessageAnswer> answer;
        bool deleted;
    } cases[] = {{"unanswered", std::nullopt, false},
                 {"Cancel", MessageAnswer::Cancel, false},
                 {"OK", MessageAnswer::Ok, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeText(file, "kept?");
        name->setText("cal.txt");
        // Clears what init or the case before has shown, so that exactly one message can be
        // expected from the click.
        b.messages.clear();
        if (c.answer)
            b.messages.answer(*c.answer);
        b.button(5)->click();
        ASSERT_EQ(b.messages.shown().size(), 1u);
        EXPECT_EQ(b.messages.shown()[0].text, question);
        EXPECT_EQ(b.messages.shown()[0].buttons, MessageButtons::OkCancel);
        EXPECT_EQ(fs::exists(file), !c.deleted);
        EXPECT_EQ(name->text(), c.deleted ? "" : "cal.txt");
    }

    // a name with no file behind it: nothing to ask
    b.messages.clear();
    name->setText("missing.txt");
    b.button(5)->click();
    EXPECT_TRUE(b.messages.shown().empty());

    // an editor with nobody to ask deletes nothing
    writeText(file, "kept");
    // No message service is given this time. The new editor gets no reload form either, so the
    // init that follows has to work without one.
    b.editor = std::make_unique<frmEEprom>(EditorEnvironment{nullptr, folder.path});
    b.editor->init(&b.eeprom);
    b.control<QLineEdit>("tbFile")->setText("cal.txt");
    b.button(5)->click();
    EXPECT_EQ(readText(file), "kept");
}

// The user says OK, but by then the file has changed. The click must give two messages, the
// question and one notice of the failure, and the name must stay in the box.
TEST(EepromEditor, DeleteThatFailsIsToldOnceWithTheReason) {
    TempFolder folder("chroma-editor-fail");
    const fs::path file = folder.path / "cal.txt";
    const std::string failure = "Calibration file not deleted: " + file.string() + "\r\n";
    Bench b({}, false, folder.path);
    AnswerOkAfter user;
    b.editor = std::make_unique<frmEEprom>(EditorEnvironment{nullptr, folder.path, &user});
    b.editor->init(&b.eeprom);
    auto* name = b.control<QLineEdit>("tbFile");

    // What happens to the file while the question is open, and what must be
    // there afterwards.
    const struct {
        const char* what;
        std::function<void()> meanwhile;
        bool folderLeft;
    } cases[] = {
        {"deleted elsewhere", [&] { fs::remove(file); }, false},
        {"made a folder",
         [&] {
             // The file has to go first: create_directory can't make a folder where a file of that
             // name exists.
             fs::remove(file);
             fs::create_directory(file);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // The case before may have left a folder under this name, which writeText could not open
        // as a file; remove_all clears either kind.
        fs::remove_all(file, ec);
        writeText(file, "x");
        name->setText("cal.txt");
        user.shown.clear();
        user.meanwhile = c.meanwhile;
        b.button(5)->click();
        ASSERT_EQ(user.shown.size(), 2u);
        EXPECT_EQ(user.shown[1].buttons, MessageButtons::Ok);
        // Only the start is compared, because the reason that follows comes from the system and
        // its wording varies.
        EXPECT_EQ(user.shown[1].text.rfind(failure, 0), 0u) << user.shown[1].text;
        EXPECT_GT(user.shown[1].text.size(), failure.size());  // the reason
        EXPECT_EQ(fs::is_directory(file), c.folderLeft);       // a folder is never deleted
        EXPECT_EQ(name->text(), "cal.txt");
    }
}

TEST(EepromEditor, DeleteInAReadOnlyFolderIsToldOnce) {
    TempFolder folder("chroma-editor-readonly");
    const fs::path file = folder.path / "cal.txt";
    // Written before the permissions are taken away, as a new file could not be created
    // afterwards.
    writeText(file, "kept");
    // Removing a file needs write permission on its folder, not on the file. Read and search
    // rights stay, so the editor can still list the folder and find the file, and it is the
    // deletion itself that fails.
    fs::permissions(folder.path, fs::perms::owner_read | fs::perms::owner_exec |
                                     fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    // Declared after the folder, so destroyed before it: the permissions are back when TempFolder
    // removes the tree. This also holds when a failed assertion leaves the test early.
    struct Writable {  // the folder is writable again for the clean-up
        fs::path path;
        ~Writable() { fs::permissions(path, fs::perms::owner_all); }
    } writable{folder.path};

    // Built before the change of user below, as the Bench creates its own program folder and
    // copies a file into it.
    Bench b({}, false, folder.path);
    b.editor->init(&b.eeprom);
    b.control<QLineEdit>("tbFile")->setText("cal.txt");
    b.messages.clear();
    b.messages.answer(MessageAnswer::Ok);
    {
        // Root writes anywhere: meanwhile this thread reaches files as nobody.
        const AsUnprivilegedUser user;
        // Makes sure that the folder really refuses writing for this user; otherwise the deletion
        // would succeed and the checks below would mislead.
        ASSERT_FALSE(std::ofstream(folder.path / "probe.txt"));
        b.button(5)->click();
    }
    const std::string failure = "Calibration file not deleted: " + file.string() + "\r\n";
    // The question and one notice of failure: no second notice, and no silent failure.
    ASSERT_EQ(b.messages.shown().size(), 2u);
    EXPECT_EQ(b.messages.shown()[1].text.rfind(failure, 0), 0u) << b.messages.shown()[1].text;
    EXPECT_GT(b.messages.shown()[1].text.size(), failure.size());
    EXPECT_EQ(readText(file), "kept");
}
