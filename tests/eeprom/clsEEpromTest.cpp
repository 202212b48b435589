#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "EepromError.h"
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
        bus.setLegacyPageStep(version <= 4);  // as the last read left it
        eeprom->setEEprom();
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
    EXPECT_THROW(eeprom->setEEprom(), EepromError);  // reaches the caller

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
        text.find("\r\n\"Compensation\",-3,\r\n\"CardGain\",0.3333333,1.333333,2.333333,\r\n"),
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
        EXPECT_NEAR(other.getCardGain(p), eeprom->getCardGain(p), 1e-6);
        EXPECT_NEAR(other.getTransform(p, 2, 2), eeprom->getTransform(p, 2, 2), 1e-8);
    }
    EXPECT_EQ(c2.text(), cal.text());
    // and written again, the file is the same
    ASSERT_TRUE(other.setFile(dir / "again.txt"));
    std::string again = read(dir / "again.txt");
    auto withoutDates = [](std::string s) { return s.substr(s.find("\"Compensation\"")); };
    EXPECT_EQ(withoutDates(again), withoutDates(text));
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
    // a missing file to load: silently nothing
    EXPECT_FALSE(eeprom->getFile(dir / "nothing.txt", &form));
    EXPECT_EQ(form.calls, 0);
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
        eeprom->getFile(file, &form);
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
