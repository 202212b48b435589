// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "EepromError.h"
#include "Unprivileged.h"
#include "clsEEprom.h"

using namespace chroma;
namespace fs = std::filesystem;

namespace {

// A card memory behind the driver control's page operations, at one bus
// address, honouring the page-stepping switch the way the HID transport
// does: chunk k of the image at 16k, or at 8k(k+1) with legacy stepping.
class MemoryBus final : public PageBus {
  public:
    std::map<int, std::vector<std::uint8_t>> memories;  // by 8-bit address
    int selected = -1;
    bool legacy = false;
    int transfers = 0;
    bool fail = false;

    int setI2cAddr(int address) override {
        selected = address;
        return 0;
    }
    int readI2cPage(int start, std::vector<std::uint8_t>& image, bool, int) override {
        ++transfers;
        auto it = memories.find(selected);
        if (fail || it == memories.end())
            return -1;
        for (std::size_t i = 0; i < image.size(); ++i)
            image[i] = it->second[at(start, i)];
        return 0;
    }
    int writeI2cPage(int start, const std::vector<std::uint8_t>& image, bool, int) override {
        ++transfers;
        auto it = memories.find(selected);
        if (fail || it == memories.end())
            return -1;
        for (std::size_t i = 0; i < image.size(); ++i)
            it->second[at(start, i)] = image[i];
        return 0;
    }
    void setLegacyPageStep(bool on) override { legacy = on; }

    std::size_t at(int start, std::size_t i) const {
        const std::size_t k = i / 16;
        return static_cast<std::size_t>(start) + (legacy ? 8 * k * (k + 1) : 16 * k) + i % 16;
    }
};

struct Form final : EepromCallbackForm {
    int calls = 0;
    void setEEpromObjs() override { ++calls; }
};

class EepromTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("eeprom-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "CCMfiles");
        eeprom = std::make_unique<clsEEprom>(messages,
                                             ProgramFiles{dir, "chroma-meter", "chroma-meter"});
        eeprom->setAlsDrv(&bus);
        bus.memories[0xA4] = std::vector<std::uint8_t>(8192, 0);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Binds text boxes to the current layout, as the editor does.
    void bind() {
        eeprom->setTBobj(&header, 0);
        eeprom->setTBobj(&cal, 1);
    }
    std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir;
    ScriptedMessageBoxes messages;
    MemoryBus bus;
    std::unique_ptr<clsEEprom> eeprom;
    StringTextHolder header, cal;
    Form form;
};

}  // namespace

TEST_F(EepromTest, AddressesAndVersions) {
    eeprom->setI2c(0xA2);
    EXPECT_EQ(eeprom->getI2c(), 0xA2);
    eeprom->setI2c(0x50);
    EXPECT_EQ(eeprom->getI2c(), 0xA2);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0],
              "Illegal I2C Address requested in clsEEprom.setI2c\r\nValue Ignored");

    EXPECT_EQ(eeprom->newEEprom(0), 0);  // silently nothing
    EXPECT_EQ(eeprom->layout(), nullptr);
    EXPECT_EQ(eeprom->newEEprom(5), 2);
    EvalCardLayout* five = dynamic_cast<EvalCardLayout*>(eeprom->layout());
    ASSERT_TRUE(five);
    EXPECT_EQ(eeprom->newEEprom(7), 0);
    EXPECT_EQ(messages.texts().back(), "unknown eeProm Rev in clsEEprom::newEEprom");
    EXPECT_EQ(eeprom->layout(), five);        // kept
    EXPECT_EQ(eeprom->newEEprom(1), 0);       // the system card layout has no records to count
    EXPECT_EQ(eeprom->getCardGain(0), 0.0f);  // and its accessors answer 0
}

TEST_F(EepromTest, WritesAndReadsBackEveryVersionWithItsPageStepping) {
    for (std::int16_t version : {2, 3, 4, 5}) {
        SCOPED_TRACE(version);
        eeprom->setI2c(0xA4);
        eeprom->newEEprom(version);
        bind();
        eeprom->setCompensation(0, 9);
        eeprom->setCardGain(2, 1.25f);
        eeprom->setTransform(1, 2, 0, -0.5f);
        eeprom->setRange(0, 1, 0.75f);
        eeprom->layout()->setTB();
        bus.setLegacyPageStep(version > 4);  // whatever the last read left
        EXPECT_TRUE(eeprom->setEEprom());
        if (version >= 4) {
            EXPECT_GT(eeprom->getEEpromDate(), 40000.0);  // stamped now
        }

        // Every image byte lies where the stepping puts it.
        Image image(static_cast<std::size_t>(eeprom->layout()->getSize()), 0);
        eeprom->layout()->setEEprom(image);
        const auto& mem = bus.memories[0xA4];
        for (std::size_t i = 0; i < image.size(); ++i) {
            const int address =
                version <= 4 ? legacyEepromAddress(static_cast<int>(i)) : static_cast<int>(i);
            ASSERT_EQ(mem[static_cast<std::size_t>(address)], image[i]) << i;
        }

        clsEEprom fresh(messages, ProgramFiles{dir, "", ""});
        fresh.setAlsDrv(&bus);
        fresh.setI2c(0xA4);
        bus.setLegacyPageStep(version > 4);  // the read must choose for itself
        fresh.getEEprom(&form);
        EXPECT_EQ(bus.legacy, version <= 4);
        EXPECT_EQ(fresh.version(), version);
        EXPECT_EQ(fresh.getCompensation(0), 9);
        EXPECT_EQ(fresh.getCardGain(2), 1.25f);
        EXPECT_EQ(fresh.getRange(0, 1), 0.75f);
        EXPECT_EQ(fresh.getTransform(1, 2, 0), -0.5f);
        EXPECT_EQ(fresh.getEEpromDate(), eeprom->getEEpromDate());
        bus.memories[0xA4].assign(8192, 0);
    }
    EXPECT_EQ(form.calls, 4);
}

TEST_F(EepromTest, BlankAndUnreadableCards) {
    eeprom->newEEprom(5);
    bind();
    eeprom->setCardGain(0, 3.0f);
    eeprom->setI2c(0xA4);
    // all zero: version 0, decoded with the current layout
    eeprom->getEEprom(&form);
    EXPECT_EQ(form.calls, 1);
    EXPECT_EQ(eeprom->getCardGain(0), 0.0f);
    EXPECT_EQ(dynamic_cast<clsEEpromE005*>(eeprom->layout()) != nullptr, true);

    // byte 0 = 0xFF: stops before anything is decoded or shown
    eeprom->setCardGain(0, 3.0f);
    bus.memories[0xA4][0] = 0xFF;
    eeprom->getEEprom(&form);
    EXPECT_EQ(form.calls, 1);
    EXPECT_EQ(eeprom->getCardGain(0), 3.0f);

    // a failed transfer: likewise
    bus.fail = true;
    eeprom->getEEprom(&form);
    EXPECT_EQ(form.calls, 1);
    messages.clear();
    EXPECT_FALSE(eeprom->setEEprom());  // told, nothing written
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "Card not written: the card memory at 0xA4 does not answer");

    // no card memory selected: no transfer, but the form still re-binds
    bus.fail = false;
    bus.transfers = 0;
    eeprom->setI2c(0);
    eeprom->getEEprom(&form);
    eeprom->setEEprom();
    EXPECT_EQ(bus.transfers, 0);
    EXPECT_EQ(form.calls, 2);
}

TEST_F(EepromTest, FileRoundTripAndDefaultPath) {
    eeprom->newEEprom(5);
    bind();
    eeprom->setCompensation(0, -3);
    for (std::int16_t p = 0; p < 3; ++p) {
        eeprom->setCardGain(p, 1.0f / 3.0f + static_cast<float>(p));
        for (std::int16_t r = 0; r < 3; ++r)
            for (std::int16_t c = 0; c < 3; ++c)
                eeprom->setTransform(p, r, c, 0.0123457f * static_cast<float>(1 + p + r * c));
    }
    eeprom->layout()->setTB();
    const fs::path file = dir / "CCMfiles" / "default.txt";
    ASSERT_TRUE(eeprom->setFile(file));
    const std::string text = read(file);
    EXPECT_EQ(text.rfind("\"EEpromVersion\",5,\r\n\"ExeRevDate\",#", 0), 0u);
    EXPECT_NE(
        text.find("\r\n\"Compensation\",-3,\r\n\"CardGain\",0.33333334,1.3333334,2.3333333,\r\n"),
        std::string::npos)
        << text;

    clsEEprom other(messages, ProgramFiles{dir, "", ""});
    StringTextHolder h2, c2;
    struct Rebind final : EepromCallbackForm {
        clsEEprom* e;
        StringTextHolder *h, *c;
        void setEEpromObjs() override {
            e->setTBobj(h, 0);
            e->setTBobj(c, 1);
        }
    } rebind;
    rebind.e = &other;
    rebind.h = &h2;
    rebind.c = &c2;
    const fs::path here = fs::current_path();
    fs::current_path(fs::temp_directory_path());  // whatever the current folder
    ASSERT_TRUE(other.getFile("", &rebind));
    fs::current_path(here);
    EXPECT_EQ(other.version(), 5);
    for (std::int16_t p = 0; p < 3; ++p) {
        EXPECT_EQ(other.getCardGain(p), eeprom->getCardGain(p));
        EXPECT_EQ(other.getTransform(p, 2, 2), eeprom->getTransform(p, 2, 2));
    }
    EXPECT_EQ(c2.text(), cal.text());
    // and written again, the file is the same
    ASSERT_TRUE(other.setFile(dir / "again.txt"));
    std::string again = read(dir / "again.txt");
    auto withoutDates = [](std::string s) { return s.substr(s.find("\"Compensation\"")); };
    EXPECT_EQ(withoutDates(again), withoutDates(text));
}

// Installed, the program is in <prefix>/bin and its default.txt in
// <prefix>/share/chroma-meter/CCMfiles; in a build folder CCMfiles is beside
// the program and wins.
TEST_F(EepromTest, TheShippedDefaultIsFoundWhereTheProgramIsInstalled) {
    const fs::path prefix = dir / "usr";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share" / "chroma-meter" / "CCMfiles");
    EXPECT_EQ(shippedFilesFolder(prefix / "bin"), prefix / "share" / "chroma-meter");
    EXPECT_EQ(shippedFilesFolder(dir), dir);                          // CCMfiles beside it
    EXPECT_EQ(shippedFilesFolder(dir / "nowhere"), dir / "nowhere");  // neither

    eeprom->newEEprom(5);
    bind();
    eeprom->setCompensation(0, 7);
    eeprom->layout()->setTB();
    ASSERT_TRUE(eeprom->setFile(prefix / "share" / "chroma-meter" / "CCMfiles" / "default.txt"));
    clsEEprom installed(messages, ProgramFiles{prefix / "bin", "chroma-meter", "chroma-meter"});
    installed.setTBobj(&header, 0);
    installed.setTBobj(&cal, 1);
    ASSERT_TRUE(installed.getFile("", nullptr)) << messages.texts().size();
    EXPECT_EQ(installed.getCompensation(0), 7);
}

TEST_F(EepromTest, AFailedSaveLeavesTheOldFile) {
    const fs::path file = dir / "keep.txt";
    { std::ofstream(file, std::ios::binary) << "old content"; }
    eeprom->newEEprom(5);
    bind();
    cal.setText("\"Compensation\",abc,");  // the user typed something that is no number
    EXPECT_FALSE(eeprom->setFile(file));
    EXPECT_EQ(read(file), "old content");
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_TRUE(entry.path().filename() == "keep.txt" || entry.path().filename() == "CCMfiles")
            << entry.path();
    // a folder that does not exist: nothing is created
    EXPECT_FALSE(eeprom->setFile(dir / "missing" / "x.txt"));
    // a missing file to load: told, nothing else
    EXPECT_FALSE(eeprom->getFile(dir / "nothing.txt", &form));
    EXPECT_EQ(messages.texts().back(),
              "Calibration file not loaded: " + (dir / "nothing.txt").string() +
                  "\r\nthe file does not exist");
    EXPECT_EQ(form.calls, 0);
}

// Saves that the file system refuses: each is told once with the reason and
// leaves the file as it was, and nothing beside it.
TEST_F(EepromTest, SavesTheFileSystemRefusesAreToldAndLeaveTheOldFile) {
    const fs::path folder = dir / "calibrations";
    fs::create_directories(folder);
    const fs::path file = folder / "keep.txt";
    { std::ofstream(file, std::ios::binary) << "old content"; }
    eeprom->newEEprom(5);
    bind();
    auto onlyTheOldFile = [&] {
        EXPECT_EQ(read(file), "old content");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1);
    };

    // a full disk: no file may grow past 100 bytes
    {
        struct rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        struct rlimit small = old;
        small.rlim_cur = 100;
        auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        const bool saved = eeprom->setFile(file);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(saved);
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_EQ(
            messages.texts()[0].rfind("Calibration file not saved: " + file.string() + "\r\n", 0),
            0u)
            << messages.texts()[0];
        onlyTheOldFile();
    }

    // a read-only folder
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    {
        const AsUnprivilegedUser user;
        messages.clear();
        EXPECT_FALSE(eeprom->setFile(file));
    }
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0].rfind("Calibration file not saved: " + file.string() + "\r\n", 0),
              0u);
    onlyTheOldFile();
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);

    // a name as long as the folder takes (255 bytes with ".txt") saves normally
    const fs::path longName = folder / (std::string(251, 'n') + ".txt");
    messages.clear();
    EXPECT_TRUE(eeprom->setFile(longName));
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(read(longName).rfind("\"EEpromVersion\",5,\r\n", 0), 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 2);
}

TEST_F(EepromTest, MalformedFilesNeverCrash) {
    const std::string contents[] = {
        "",
        "garbage",
        "\"EEpromVersion\",99999,\r\n",
        "\"EEpromVersion\",1,\r\n",
        "\"EEpromVersion\",5,\r\n\"ExeRevDate\",#not a date#,\r\n",
        "\"EEpromVersion\",2,\r\n\"Compensation\",\"x\",\r\n,,,,,,,,,,,,,,,,,,,,",
        "\"EEpromVersion\",3\r\n\"",
        std::string("\"EEpromVersion\",5,\0\0\0", 21),
    };
    int n = 0;
    for (const auto& content : contents) {
        const fs::path file = dir / ("bad" + std::to_string(n++) + ".txt");
        std::ofstream(file, std::ios::binary) << content;
        EXPECT_FALSE(eeprom->getFile(file, &form));
        eeprom->getCardGain(0);  // the object stays usable
    }
    SUCCEED();
}

TEST_F(EepromTest, AHeaderThatCannotBeReadChangesNothing) {
    ASSERT_TRUE(eeprom->getFile(fs::path(CHROMA_DATA_DIR) / "CCMfiles" / "default.txt", &form));
    bind();
    const std::string good = eeprom->fileText().value_or("");
    ASSERT_FALSE(good.empty());
    const float gain = eeprom->getCardGain(0);
    ASSERT_NE(gain, 0.0f);
    // An unreadable date, or no dates at all: the records after the header
    // would be read from the wrong items.
    std::string badDate = good;
    const auto date = badDate.find('#', badDate.find("ExeRevDate"));
    badDate.replace(date + 1, 10, "not a date");
    const std::string versionOnly = "\"EEpromVersion\",5,\r\n";
    for (const std::string& text : {badDate, versionOnly}) {
        SCOPED_TRACE(text.substr(0, 80));
        EXPECT_FALSE(eeprom->getFileText(text, &form));
        EXPECT_EQ(eeprom->getCardGain(0), gain);
        EXPECT_EQ(eeprom->fileText(), good);
    }
}

TEST_F(EepromTest, FileRevDate) {
    EXPECT_EQ(eeprom->fileRevDate("no-such-file"), 0.0);
    { std::ofstream(dir / "prog") << "x"; }
    EXPECT_GT(eeprom->fileRevDate("prog"), 40000.0);
    fs::create_directories(dir / "a" / "b");
    fs::create_directories(dir / "output" / "Debug" / "bin");
    { std::ofstream(dir / "output" / "Debug" / "bin" / "lib") << "x"; }
    clsEEprom nested(messages, ProgramFiles{dir / "a" / "b", "", ""});
    EXPECT_GT(nested.fileRevDate("lib"), 40000.0);
}

namespace {

std::string joinLines(const std::vector<std::string>& lines, std::size_t count,
                      const char* end = "\r\n") {
    std::string text;
    for (std::size_t i = 0; i < count && i < lines.size(); ++i)
        text += lines[i] + end;
    return text;
}

// A three-page body: compensation, three gains, three range factors, the
// "CCM" line and nine transform rows.
std::vector<std::string> threePageBody() {
    std::vector<std::string> lines = {"\"Compensation\",12,", "\"CardGain\",1.5,0.75,2,",
                                      "\"Range\",1,0.985,1.042,", "\"CCM\","};
    for (int row = 0; row < 9; ++row)
        lines.push_back(std::to_string(row + 1) + ",0.5,-0.25,");
    return lines;
}

std::vector<std::string> withVersion(std::int16_t version, std::vector<std::string> body) {
    body.insert(body.begin(), "\"EEpromVersion\"," + std::to_string(version) + ",");
    if (version >= 4)
        body.insert(body.begin() + 1, {"\"ExeRevDate\",#2010-05-12 14:03:09#,",
                                       "\"DllRevDate\",#2010-04-30 09:15:00#,",
                                       "\"EEpromDate\",#2011-02-01 16:42:27#,"});
    return body;
}

std::vector<std::string> replaced(std::vector<std::string> lines, std::size_t lineNumber,
                                  const std::string& text) {
    lines[lineNumber - 1] = text;
    return lines;
}

}  // namespace

TEST_F(EepromTest, DamagedFilesAreRefusedWholeWithOneMessage) {
    const auto v3 = withVersion(3, threePageBody());
    const auto v5 = withVersion(5, threePageBody());
    const struct {
        std::string content;
        std::string what;
    } cases[] = {
        {joinLines(v3, 4), "line 5 (\"CCM\"): the line is missing"},  // cut after "Range"
        {joinLines(v3, 8), "line 9 (\"CCM\"): the line is missing"},  // mid-CCM
        {joinLines(v3, 9) + "10,0.5", "line 10 (\"CCM\"), item 3: the number is missing"},
        {joinLines(replaced(v3, 4, "\"Range\",1,abc,1.042,"), 14),
         "line 4 (\"Range\"), item 2: \"abc\" is not a number"},
        {joinLines(replaced(v3, 3, "\"CardGain\",1.5,,2,"), 14),
         "line 3 (\"CardGain\"), item 2: the number is missing"},
        {joinLines(withVersion(2, threePageBody()), 14),  // a version-2 line over three pages
         "line 3 (\"CardGain\"), item 2: \"0.75\" is one item too many (the line holds 1 number)"},
        {joinLines(replaced(v3, 7, "2,0.5,NaN,"), 14),
         "line 7 (\"CCM\"), item 3: \"NaN\" is not a finite number"},
        {joinLines(v3, 14) + "1,0,0,\r\n",
         "line 15: unexpected text after the last line: \"1,0,0,\""},
        {joinLines(replaced(v3, 2, "\"Compensaton\",12,"), 14),
         "line 2 (\"Compensation\"): the line begins with \"Compensaton\" instead of the label "
         "\"Compensation\""},
        {joinLines(withVersion(1, threePageBody()), 14),
         "line 1 (\"EEpromVersion\"), item 1: version 1 (the system I/O card) has no calibration "
         "file"},
        {joinLines(withVersion(7, threePageBody()), 14),
         "line 1 (\"EEpromVersion\"), item 1: 7 is not a calibration file version (2 to 5)"},
        {joinLines(withVersion(0, threePageBody()), 14),
         "line 1 (\"EEpromVersion\"), item 1: 0 is not a calibration file version (2 to 5)"},
        {joinLines(replaced(v5, 3, "\"DllRevDate\",#2010-02-30#,"), 17),
         "line 3 (\"DllRevDate\"), item 1: \"#2010-02-30#\" is not a date"},
        {joinLines(replaced(v5, 5, "\"Compensation\",1e39,"), 17),
         "line 5 (\"Compensation\"), item 1: \"1e39\" is too large for a single"},
        {joinLines(withVersion(5, {}), 1) + joinLines(threePageBody(), 13),  // no dates
         "line 2 (\"ExeRevDate\"): the line begins with \"Compensation\" instead of the label "
         "\"ExeRevDate\""},
        {"", "line 1 (\"EEpromVersion\"): the line is missing"},
    };

    // A loaded calibration, shown in the boxes.
    const fs::path good = dir / "good.txt";
    std::ofstream(good, std::ios::binary) << joinLines(v5, 17);
    ASSERT_TRUE(eeprom->getFile(good, &form));
    bind();
    ASSERT_EQ(eeprom->getRange(0, 1), 0.985f);
    auto state = [&] {
        std::vector<double> values = {static_cast<double>(eeprom->version()),
                                      eeprom->getEEpromDate(), eeprom->getCompensation(0)};
        for (std::int16_t p = 0; p < 3; ++p) {
            values.push_back(eeprom->getCardGain(p));
            values.push_back(eeprom->getRange(0, p));
            for (std::int16_t r = 0; r < 3; ++r)
                for (std::int16_t c = 0; c < 3; ++c)
                    values.push_back(eeprom->getTransform(p, r, c));
        }
        return values;
    };
    const auto before = state();
    const EepromLayout* layout = eeprom->layout();
    const std::string headerBox = header.text(), calBox = cal.text();
    const int calls = form.calls;
    messages.clear();

    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir / ("damaged" + std::to_string(n++) + ".txt");
        std::ofstream(file, std::ios::binary) << c.content;
        EXPECT_FALSE(eeprom->getFile(file, &form));
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text,
                  "Calibration file not loaded: " + file.string() + "\r\n" + c.what);
        EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::Ok);
        messages.clear();
        EXPECT_EQ(state(), before);
        EXPECT_EQ(eeprom->layout(), layout);
        EXPECT_EQ(header.text(), headerBox);
        EXPECT_EQ(cal.text(), calBox);
        EXPECT_EQ(form.calls, calls);
    }

    // The default file, cut at start-up, is refused the same way.
    const fs::path defaultTxt = dir / "CCMfiles" / "default.txt";
    std::ofstream(defaultTxt, std::ios::binary) << joinLines(v3, 4);
    EXPECT_FALSE(eeprom->getFile("", &form));
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Calibration file not loaded: " + defaultTxt.string() +
                                       "\r\nline 5 (\"CCM\"): the line is missing"});
    messages.clear();
    // and a file that is not there
    EXPECT_FALSE(eeprom->getFile(dir / "nothing.txt", &form));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Calibration file not loaded: " +
                                                         (dir / "nothing.txt").string() +
                                                         "\r\nthe file does not exist"});
    EXPECT_EQ(state(), before);
    EXPECT_EQ(eeprom->layout(), layout);
}

TEST_F(EepromTest, FilesLoadWithLfEndsMissingFinalCommasAndTrailingBlankLines) {
    std::vector<std::string> lines = withVersion(3, threePageBody());
    for (auto& line : lines)
        line.pop_back();  // no final comma
    const std::string text = joinLines(lines, lines.size(), "\n") + "\n \r\n\n";
    ASSERT_TRUE(eeprom->getFileText(text, &form));
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(form.calls, 1);
    EXPECT_EQ(eeprom->version(), 3);
    EXPECT_EQ(eeprom->getCompensation(0), 12.0f);
    EXPECT_EQ(eeprom->getCardGain(1), 0.75f);
    EXPECT_EQ(eeprom->getRange(0, 2), 1.042f);
    EXPECT_EQ(eeprom->getTransform(2, 2, 0), 9.0f);
    EXPECT_EQ(eeprom->getTransform(2, 2, 2), -0.25f);
}

TEST_F(EepromTest, AnUneditedFileIsWrittenBackUnchanged) {
    // Singles that seven digits do not carry, in every place of a record.
    const float awkward[] = {0.1f,    1.0f / 3.0f, 16777217.0f,  1e-40f,      -0.0f,
                             FLT_MAX, FLT_MIN,     -2.0f / 3.0f, 0.98765432f, 1.0000001f};
    eeprom->newEEprom(5);
    bind();
    int i = 0;
    eeprom->setCompensation(0, awkward[i++ % 10]);
    for (std::int16_t p = 0; p < 3; ++p) {
        eeprom->setCardGain(p, awkward[i++ % 10]);
        eeprom->setRange(0, p, awkward[i++ % 10]);
        for (std::int16_t r = 0; r < 3; ++r)
            for (std::int16_t c = 0; c < 3; ++c)
                eeprom->setTransform(p, r, c, awkward[i++ % 10]);
    }
    eeprom->layout()->setTB();
    const std::string text = eeprom->fileText().value();

    clsEEprom other(messages, ProgramFiles{dir, "", ""});
    struct Rebind final : EepromCallbackForm {
        clsEEprom* e = nullptr;
        StringTextHolder h, c;
        void setEEpromObjs() override {
            e->setTBobj(&h, 0);
            e->setTBobj(&c, 1);
        }
    } rebind;
    rebind.e = &other;
    ASSERT_TRUE(other.getFileText(text, &rebind));
    auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    EXPECT_EQ(bits(other.getCompensation(0)), bits(eeprom->getCompensation(0)));
    for (std::int16_t p = 0; p < 3; ++p) {
        EXPECT_EQ(bits(other.getCardGain(p)), bits(eeprom->getCardGain(p)));
        EXPECT_EQ(bits(other.getRange(0, p)), bits(eeprom->getRange(0, p)));
        for (std::int16_t r = 0; r < 3; ++r)
            for (std::int16_t c = 0; c < 3; ++c)
                EXPECT_EQ(bits(other.getTransform(p, r, c)), bits(eeprom->getTransform(p, r, c)));
    }
    EXPECT_EQ(rebind.c.text(), cal.text());
    EXPECT_EQ(other.fileText(), text);  // byte for byte
}

// Backups go beside a program run from its build folder, into the user's data
// folder for an installed one; backups an older version left beside an
// installed program are still found.
TEST(BackupFolders, BesideAPortableProgramOnlyAndOldOnesStillListed) {
    const fs::path data = fs::temp_directory_path() / "backup-folders-data";
    const fs::path build = fs::temp_directory_path() / "backup-folders-build";
    const fs::path home = fs::temp_directory_path() / "backup-folders-home/.local";
    fs::create_directories(build);
    fs::create_directories(home / "bin");
    fs::create_directories(home / "share/chroma-meter/CCMfiles");
    struct Case {
        fs::path program;
        std::vector<fs::path> write;
    };
    const Case cases[] = {
        {"/usr/bin", {data / "CCMbackup"}},
        {"/usr/local/bin", {data / "CCMbackup"}},
        {"/opt/chroma-meter/bin", {data / "CCMbackup"}},
        {"/bin", {data / "CCMbackup"}},
        {build, {build / "CCMbackup", data / "CCMbackup"}},
        // installed in the user's own prefix: writable, and still not used
        {home / "bin", {data / "CCMbackup"}},
    };
    for (const Case& c : cases) {
        const BackupFolders folders = chooseBackupFolders(c.program, data);
        EXPECT_EQ(folders.write, c.write) << c.program;
        EXPECT_EQ(folders.listed, c.write) << c.program;
    }
    EXPECT_TRUE(chooseBackupFolders("/usr/bin", {}).write.empty());
    EXPECT_FALSE(isSystemFolder(build));
    EXPECT_FALSE(isSystemFolder("/home/user/chroma-meter/build"));
    EXPECT_TRUE(isSystemFolder("/usr/bin/../lib/x"));
    fs::remove_all(build);
    fs::remove_all(home.parent_path());

    // An older version's backups beside a program in a system folder (/var
    // is one, and writable for a test): listed, not written to, and found by
    // the program started there with its data folder from XDG_DATA_HOME.
    const fs::path old = fs::path("/var/tmp") / ("backup-folders-" + std::to_string(::getpid()));
    fs::create_directories(old / "CCMbackup");
    {
        std::ofstream(old / "CCMbackup" / "2026-11-02_101500_card-0xA4.txt", std::ios::binary)
            << "\"EEpromVersion\",5,\r\n";
    }
    const BackupFolders folders = chooseBackupFolders(old, data);
    EXPECT_EQ(folders.write, std::vector<fs::path>{data / "CCMbackup"});
    EXPECT_EQ(folders.listed, (std::vector<fs::path>{data / "CCMbackup", old / "CCMbackup"}));

    const char* given = std::getenv("XDG_DATA_HOME");
    const std::string before = given ? given : "";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ScriptedMessageBoxes messages;
    const clsEEprom eeprom(messages, ProgramFiles{old, "chroma-meter", "chroma-meter"});
    if (given)
        ::setenv("XDG_DATA_HOME", before.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(eeprom.backupFolders().size(), 1u);
    const fs::path written = eeprom.backupFolders()[0];
    EXPECT_EQ(written.filename(), "CCMbackup");
    EXPECT_EQ(written.string().rfind(data.string(), 0), 0u) << written;
    const auto list = eeprom.backups();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].file, old / "CCMbackup" / "2026-11-02_101500_card-0xA4.txt");
    EXPECT_EQ(list[0].version, 5);
    fs::remove_all(old);
    fs::remove_all(data);
}
