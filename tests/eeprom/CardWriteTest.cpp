// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// Card writes against the simulated card's memory, through the real HID
// transport: the placement of the image being written, the backup taken
// before a card is overwritten, writes broken off at every page, the check
// read, and values that must come back bit for bit.
//
// What the card holds afterwards is read with the simulated card's own image
// decoder, not with the program's.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "HidPageBus.h"
#include "SimCard.h"
#include "clsEEprom.h"
#include "ucHIDUsb.h"

using namespace chroma;
namespace fs = std::filesystem;

namespace {

// A message service whose answer can do something first (plug the card back).
class ActingMessageBoxes final : public MessageBoxes {
  public:
    MessageAnswer show(const std::string& text, MessageButtons buttons) override {
        shown.push_back({text, buttons});
        if (onShow)
            return onShow();
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
    }
    std::vector<ScriptedMessageBoxes::Shown> shown;
    std::function<MessageAnswer()> onShow;
};

fs::path scratchFolder(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::temp_directory_path() /
                   ("card-write-" + std::string(info->name()) + "-" + name + "-" +
                    std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// One program attached to a simulated card.
struct Program {
    Program(std::shared_ptr<sim::SimCard> card, const fs::path& backups)
        : card(std::move(card)),
          link(this->card->makeHidLink()),
          hid(shared, *link, transportMessages),
          bus(hid),
          eeprom(messages, ProgramFiles{}) {
        eeprom.setAlsDrv(&bus);
        eeprom.setI2c(0xA4);
        eeprom.setBackupFolders({backups});
    }
    // Binds the record boxes, as the editor does after every new layout.
    void bind() {
        eeprom.setTBobj(&header, 0);
        eeprom.setTBobj(&record, 1);
    }
    void readCard() {
        eeprom.getEEprom(nullptr);
        bind();
    }
    void loadText(const std::string& text) {
        ASSERT_TRUE(eeprom.getFileText(text, nullptr));
        bind();
    }

    std::shared_ptr<sim::SimCard> card;
    std::unique_ptr<link::HidLink> link;
    transport::SharedTransportState shared;
    ScriptedMessageBoxes transportMessages;
    ActingMessageBoxes messages;
    transport::ucHIDUsb hid;
    HidPageBus bus;
    clsEEprom eeprom;
    StringTextHolder header, record;
};

std::shared_ptr<sim::SimCard> cardOfVersion(
    int version, sim::CardCalibration calibration = sim::plausibleCalibration()) {
    sim::SimCardConfig config;
    config.imageVersion = version;
    config.calibration = calibration;
    return sim::SimCard::create(config);
}

// What the card holds, decoded by the simulated card itself; none when its
// memory holds no image it knows.
std::optional<sim::CardCalibration> cardHolds(sim::SimCard& card) {
    const auto image = sim::readImage(card.eeprom().memory());
    if (!image)
        return std::nullopt;
    return sim::decodeImage(*image);
}

int cardVersion(sim::SimCard& card) {
    const auto memory = card.eeprom().memory();
    return memory[0] * 256 + memory[1];
}

// A calibration file of a version 3 to 5, built by hand: compensation 3,
// gains 1.25 0.75 2, range factors 1 16 155, and on page p the transform
// rows (p+1)(0.5 0.25 -0.125), (0 1 0), (0.0625 0 2).
std::string newCalibrationFile(int version) {
    std::ostringstream t;
    t << "\"EEpromVersion\"," << version << ",\r\n";
    if (version >= 4) {
        t << "\"ExeRevDate\",#2010-05-12 14:03:09#,\r\n"
             "\"DllRevDate\",#2010-04-30 09:15:00#,\r\n"
             "\"EEpromDate\",#2011-02-01 16:42:27#,\r\n";
    }
    t << "\"Compensation\",3,\r\n\"CardGain\",1.25,0.75,2,\r\n\"Range\",1,16,155,\r\n\"CCM\",\r\n";
    for (int p = 1; p <= 3; ++p)
        t << 0.5 * p << "," << 0.25 * p << "," << -0.125 * p << ",\r\n0,1,0,\r\n0.0625,0,2,\r\n";
    return t.str();
}

void expectNewCalibration(const sim::CardCalibration& c) {
    EXPECT_EQ(c.compensation, 3.0f);
    EXPECT_EQ(c.cardGain, (std::array<float, 3>{1.25f, 0.75f, 2.0f}));
    EXPECT_EQ(c.range, (std::array<float, 3>{1.0f, 16.0f, 155.0f}));
    for (int p = 0; p < 3; ++p) {
        const float k = static_cast<float>(p + 1);
        EXPECT_EQ(c.transform[p][0], (std::array<float, 3>{0.5f * k, 0.25f * k, -0.125f * k}));
        EXPECT_EQ(c.transform[p][1], (std::array<float, 3>{0.0f, 1.0f, 0.0f}));
        EXPECT_EQ(c.transform[p][2], (std::array<float, 3>{0.0625f, 0.0f, 2.0f}));
    }
}

bool sameCalibration(const sim::CardCalibration& a, const sim::CardCalibration& b) {
    return a.compensation == b.compensation && a.cardGain == b.cardGain && a.range == b.range &&
           a.transform == b.transform;
}

std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A version-5 card with the factory calibration, read by a program that has
// then loaded the new calibration: ready to overwrite the card.
struct Overwrite {
    Overwrite()
        : backups(scratchFolder("backups")), card(cardOfVersion(5)), program(card, backups) {
        program.readCard();
        program.loadText(newCalibrationFile(5));
    }
    ~Overwrite() { fs::remove_all(backups); }
    fs::path backups;
    std::shared_ptr<sim::SimCard> card;
    Program program;
};

}  // namespace

TEST(CardWrite, AnImageOfAnotherVersionIsPlacedAsItsOwnVersionAndTheOldOneBackedUp) {
    struct Case {
        int cardVersion;
        int imageVersion;  // 0: "New"
    };
    for (const Case c : {Case{4, 5}, Case{3, 5}, Case{5, 4}, Case{5, 0}}) {
        SCOPED_TRACE(std::to_string(c.cardVersion) + " -> " + std::to_string(c.imageVersion));
        const fs::path backups = scratchFolder("backups");
        auto card = cardOfVersion(c.cardVersion);
        Program p(card, backups);
        p.readCard();
        ASSERT_EQ(p.eeprom.version(), c.cardVersion);
        if (c.imageVersion == 0) {
            p.eeprom.newEEprom(4);
            p.bind();
        } else {
            p.loadText(newCalibrationFile(c.imageVersion));
        }

        ASSERT_TRUE(p.eeprom.setEEprom());
        EXPECT_TRUE(p.messages.shown.empty());

        // the card holds the image in its own version's placement
        EXPECT_EQ(cardVersion(*card), c.imageVersion == 0 ? 4 : c.imageVersion);
        const auto held = cardHolds(*card);
        ASSERT_TRUE(held);
        if (c.imageVersion == 0) {
            EXPECT_EQ(held->cardGain, (std::array<float, 3>{0, 0, 0}));
            EXPECT_EQ(held->transform[1][1][1], 0.0f);
        } else {
            expectNewCalibration(*held);
        }

        // and the program reads it back the same, whatever it read before
        Program again(card, backups);
        again.readCard();
        EXPECT_EQ(again.eeprom.version(), c.imageVersion == 0 ? 4 : c.imageVersion);
        EXPECT_EQ(again.eeprom.getCardGain(2), c.imageVersion == 0 ? 0.0f : 2.0f);

        // the card's earlier calibration is in the backup folder, whole
        const fs::path backup = p.eeprom.lastBackup();
        ASSERT_FALSE(backup.empty());
        EXPECT_EQ(backup.parent_path(), backups);
        EXPECT_NE(backup.filename().string().find("_card-0xA4"), std::string::npos);
        Program restore(card, backups);
        ASSERT_TRUE(restore.eeprom.getFile(backup, nullptr));
        EXPECT_EQ(restore.eeprom.version(), c.cardVersion);
        const sim::CardCalibration old = sim::plausibleCalibration();
        for (std::int16_t page = 0; page < 3; ++page) {
            EXPECT_EQ(restore.eeprom.getCardGain(page), old.cardGain[page]);
            for (std::int16_t r = 0; r < 3; ++r)
                for (std::int16_t col = 0; col < 3; ++col)
                    EXPECT_EQ(restore.eeprom.getTransform(page, r, col),
                              old.transform[page][r][col]);
        }
        fs::remove_all(backups);
    }
}

TEST(CardWrite, AWriteBrokenOffAtAnyPageLeavesNoMixedImageAndIsToldOnce) {
    // A clean version-5 write: the version bytes made unreadable, then the
    // 11 pages of the 168-byte image.
    constexpr int kTransfers = 12;
    for (const bool unplug : {true, false}) {
        for (int at = 0; at < kTransfers; ++at) {
            SCOPED_TRACE(std::string(unplug ? "unplugged" : "refused") + " at write " +
                         std::to_string(at));
            Overwrite w;
            auto& card = w.card;
            auto& p = w.program;
            const fs::path& backups = w.backups;
            p.bus.beforeWrite = [&](int n, std::vector<std::uint8_t>&) {
                if (n != at)
                    return;
                if (unplug)
                    card->unplug();
                else
                    card->injectFault(sim::Fault::FailureStatus, 100);
            };

            EXPECT_FALSE(p.eeprom.setEEprom());
            ASSERT_EQ(p.messages.shown.size(), 1u);
            const auto& message = p.messages.shown[0];
            EXPECT_EQ(message.buttons, MessageButtons::RetryCancel);
            EXPECT_EQ(message.text.rfind("Card write failed: ", 0), 0u) << message.text;
            EXPECT_NE(message.text.find(p.eeprom.lastBackup().string()), std::string::npos);

            card->clearFaults();
            if (unplug)
                card->replug();
            // the old image whole (nothing was written yet), or no image at all
            const auto held = cardHolds(*card);
            if (held) {
                EXPECT_EQ(at, 0);
                EXPECT_TRUE(sameCalibration(*held, sim::plausibleCalibration()));
            }
            Program next(card, backups);
            next.readCard();
            EXPECT_EQ(next.eeprom.cardRead(), held.has_value());
        }
    }
}

TEST(CardWrite, RetryWritesTheWholeImageAgain) {
    Overwrite w;
    auto& card = w.card;
    auto& p = w.program;
    const fs::path& backups = w.backups;
    p.bus.beforeWrite = [&](int n, std::vector<std::uint8_t>&) {
        if (n == 5)
            card->unplug();
    };
    p.messages.onShow = [&] {
        card->replug();
        return MessageAnswer::Retry;
    };
    EXPECT_TRUE(p.eeprom.setEEprom());
    EXPECT_EQ(p.messages.shown.size(), 1u);
    const auto held = cardHolds(*card);
    ASSERT_TRUE(held);
    expectNewCalibration(*held);
    // one backup, of the calibration before the first attempt
    EXPECT_EQ(std::distance(fs::directory_iterator(backups), fs::directory_iterator{}), 1);
}

TEST(CardWrite, AByteThatReadsBackWrongIsCaughtAndTheImageLeftUnreadable) {
    Overwrite w;
    auto& card = w.card;
    auto& p = w.program;
    const fs::path& backups = w.backups;
    // the card takes page 3 (image bytes 48-63) with one bit flipped
    p.bus.beforeWrite = [&](int n, std::vector<std::uint8_t>& data) {
        if (n == 3)
            data[2] ^= 0x10;
    };
    EXPECT_FALSE(p.eeprom.setEEprom());
    ASSERT_EQ(p.messages.shown.size(), 1u);
    EXPECT_NE(p.messages.shown[0].text.find("image byte 50"), std::string::npos)
        << p.messages.shown[0].text;
    EXPECT_FALSE(cardHolds(*card));
    Program next(card, backups);
    next.readCard();
    EXPECT_FALSE(next.eeprom.cardRead());
}

TEST(CardWrite, NothingIsWrittenWhenTheOldCalibrationCannotBeKeptOrTheImageDoesNotRead) {
    const fs::path scratch = scratchFolder("scratch");
    std::ofstream(scratch / "not-a-folder") << "x";

    struct Case {
        const char* what;
        std::function<void(Program&)> spoil;
        const char* told;
    };
    const std::vector<Case> cases = {
        {"backup folder cannot be made",
         [&](Program& p) { p.eeprom.setBackupFolders({scratch / "not-a-folder" / "CCMbackup"}); },
         "could not be backed up"},
        {"record box holds a word",
         [](Program& p) {
             std::string text = p.record.text();
             text.replace(text.find("155"), 3, "abc");
             p.record.setText(text);
         },
         "abc"},
        {"record box holds NaN",
         [](Program& p) {
             std::string text = p.record.text();
             text.replace(text.find("155"), 3, "NaN");
             p.record.setText(text);
         },
         "NaN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto card = cardOfVersion(5);
        const std::vector<std::uint8_t> before(card->eeprom().memory().begin(),
                                               card->eeprom().memory().end());
        Program p(card, scratch / "backups");
        p.readCard();
        p.loadText(newCalibrationFile(5));
        const double date = p.eeprom.getEEpromDate();
        c.spoil(p);
        EXPECT_FALSE(p.eeprom.setEEprom());
        ASSERT_EQ(p.messages.shown.size(), 1u);
        EXPECT_EQ(p.messages.shown[0].buttons, MessageButtons::Ok);
        EXPECT_EQ(p.messages.shown[0].text.rfind("Card not written: ", 0), 0u);
        EXPECT_NE(p.messages.shown[0].text.find(c.told), std::string::npos)
            << p.messages.shown[0].text;
        EXPECT_EQ(p.eeprom.getEEpromDate(), date);  // not stamped
        EXPECT_TRUE(std::equal(before.begin(), before.end(), card->eeprom().memory().begin()));
    }
    fs::remove_all(scratch);
}

TEST(CardWrite, AnUneditedReadAndWriteKeepsEveryCalibrationBit) {
    sim::CardCalibration awkward = sim::plausibleCalibration();
    awkward.compensation = 0.1f;
    awkward.cardGain = {1.0f / 3.0f, 16777216.0f, 1e-40f};  // a subnormal
    awkward.range = {-0.0f, FLT_MAX, FLT_MIN};
    awkward.transform[0][0] = {0.987654321f, -2.3456789e-7f, 123456.789f};
    const fs::path backups = scratchFolder("backups");
    auto card = cardOfVersion(5, awkward);
    const std::vector<std::uint8_t> before(card->eeprom().memory().begin(),
                                           card->eeprom().memory().begin() + 168);
    Program p(card, backups);
    p.readCard();
    ASSERT_TRUE(p.eeprom.setEEprom());
    const auto after = card->eeprom().memory();
    // the version and the unused bytes, then the calibration: every byte
    // (the dates at 8 to 31 are stamped anew by every write)
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 8, after.begin()));
    EXPECT_TRUE(std::equal(before.begin() + 32, before.end(), after.begin() + 32));
    EXPECT_TRUE(std::signbit(cardHolds(*card)->range[0]));

    // and the backup of the card before the write holds the same bits
    Program restore(card, backups);
    ASSERT_TRUE(restore.eeprom.getFile(p.eeprom.lastBackup(), nullptr));
    EXPECT_EQ(restore.eeprom.getCardGain(2), 1e-40f);
    EXPECT_EQ(restore.eeprom.getRange(0, 1), FLT_MAX);
    EXPECT_EQ(restore.eeprom.getTransform(0, 0, 0), 0.987654321f);
    fs::remove_all(backups);
}

TEST(CardWrite, ACardHoldingNonFiniteValuesShowsThemAndIsNotWrittenBackUnchanged) {
    sim::CardCalibration broken = sim::plausibleCalibration();
    broken.cardGain[1] = std::numeric_limits<float>::quiet_NaN();
    broken.range[2] = std::numeric_limits<float>::infinity();
    const fs::path backups = scratchFolder("backups");
    auto card = cardOfVersion(5, broken);
    const std::vector<std::uint8_t> before(card->eeprom().memory().begin(),
                                           card->eeprom().memory().begin() + 168);
    Program p(card, backups);
    p.readCard();
    EXPECT_NE(p.record.text().find("NaN"), std::string::npos) << p.record.text();
    EXPECT_NE(p.record.text().find("Inf"), std::string::npos) << p.record.text();
    EXPECT_FALSE(p.eeprom.setEEprom());
    ASSERT_EQ(p.messages.shown.size(), 1u);
    EXPECT_EQ(p.messages.shown[0].text.rfind("Card not written: ", 0), 0u);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), card->eeprom().memory().begin()));
    fs::remove_all(backups);
}

TEST(CardWrite, ABlankCardNeedsNoBackupAndContentNoLayoutReadsIsKeptAsBytes) {
    const fs::path backups = scratchFolder("backups");
    auto blank = cardOfVersion(0);
    Program p(blank, backups);
    p.loadText(newCalibrationFile(5));
    ASSERT_TRUE(p.eeprom.setEEprom());
    EXPECT_TRUE(p.eeprom.lastBackup().empty());
    expectNewCalibration(*cardHolds(*blank));

    // a version no layout knows: the raw bytes are kept
    auto odd = cardOfVersion(5);
    odd->eeprom().memory()[1] = 9;
    Program q(odd, backups);
    q.loadText(newCalibrationFile(5));
    ASSERT_TRUE(q.eeprom.setEEprom());
    ASSERT_EQ(q.eeprom.lastBackup().extension(), ".bin");
    const std::string raw = readWhole(q.eeprom.lastBackup());
    ASSERT_GE(raw.size(), 168u);
    EXPECT_EQ(static_cast<std::uint8_t>(raw[1]), 9);
    const auto image = sim::encodeImage(sim::plausibleCalibration(), 5);
    EXPECT_EQ(std::memcmp(raw.data() + 2, image.data() + 2, 166), 0);
    fs::remove_all(backups);
}

namespace {

// The image of newCalibrationFile(version) for versions 3 and 4, byte by
// byte: the version high byte first, then (version 4) the three dates as
// little-endian doubles, then the calibration record: compensation, the
// three gains, the three range factors and the 27 transform values page by
// page, row by row, each a little-endian single.
std::vector<std::uint8_t> newCalibrationImage(int version, const std::array<double, 3>& dates) {
    std::vector<std::uint8_t> image(version == 3 ? 138 : 162, 0);
    image[0] = 0;
    image[1] = static_cast<std::uint8_t>(version);
    std::size_t at = 2;
    const auto put = [&](const void* value, std::size_t n) {
        std::memcpy(image.data() + at, value, n);
        at += n;
    };
    if (version == 4)
        for (double date : dates)
            put(&date, 8);
    const auto single = [&](double v) {
        const float f = static_cast<float>(v);
        put(&f, 4);
    };
    single(3);
    for (double gain : {1.25, 0.75, 2.0})
        single(gain);
    for (double range : {1.0, 16.0, 155.0})
        single(range);
    for (int p = 1; p <= 3; ++p)
        for (double v : {0.5 * p, 0.25 * p, -0.125 * p, 0.0, 1.0, 0.0, 0.0625, 0.0, 2.0})
            single(v);
    EXPECT_EQ(at, image.size());
    return image;
}

}  // namespace

// A memory with one address byte takes the low byte of each page's address
// 8k(k+1): the 9 pages of a version-3 image and the 11 of a version-4 one
// fall on places of their own in its 256 bytes, and the program writes and
// reads them there (a blank memory, and one holding a version-3 image that
// is read, backed up and overwritten).
TEST(CardWrite, Version3And4ImagesOnAMemoryWithOneAddressByte) {
    struct Case {
        int cardVersion;  // 0: blank, 0xFF in every byte
        int version;      // written
    };
    for (const Case c : {Case{0, 3}, Case{0, 4}, Case{3, 4}}) {
        SCOPED_TRACE(std::to_string(c.cardVersion) + " -> " + std::to_string(c.version));
        const int version = c.version;
        const fs::path backups = scratchFolder("backups");
        sim::SimCardConfig config;
        config.imageVersion = c.cardVersion;
        config.calibration = sim::plausibleCalibration();
        config.eepromOneByteAddress = true;
        auto card = sim::SimCard::create(config);
        const std::vector<std::uint8_t> before(card->eeprom().memory().begin(),
                                               card->eeprom().memory().end());
        Program p(card, backups);
        p.eeprom.setI2c2ByteAddr(true);
        if (c.cardVersion != 0) {
            p.readCard();
            ASSERT_TRUE(p.eeprom.cardRead());
            EXPECT_EQ(p.eeprom.version(), c.cardVersion);
            EXPECT_EQ(p.eeprom.getCardGain(2), sim::plausibleCalibration().cardGain[2]);
        }
        p.loadText(newCalibrationFile(version));
        ASSERT_TRUE(p.eeprom.setEEprom());
        EXPECT_TRUE(p.messages.shown.empty());

        const auto image = newCalibrationImage(
            version,
            {p.eeprom.getExeRevDate(), p.eeprom.getDllRevDate(), p.eeprom.getEEpromDate()});
        const auto memory = card->eeprom().memory();
        ASSERT_EQ(memory.size(), 256u);
        std::vector<bool> taken(256, false);
        for (std::size_t o = 0; o < image.size(); ++o) {
            const std::size_t k = o / 16;
            const std::size_t address = (8 * k * (k + 1) + o % 16) % 256;
            EXPECT_FALSE(taken[address]) << "image byte " << o;
            taken[address] = true;
            EXPECT_EQ(memory[address], image[o]) << "image byte " << o << " at " << address;
        }
        // the rest of the memory as it was
        for (std::size_t a = 0; a < 256; ++a) {
            if (!taken[a]) {
                EXPECT_EQ(memory[a], before[a]) << "memory address " << a;
            }
        }
        // the card's version-3 calibration kept in the backup, whole
        if (c.cardVersion != 0) {
            Program restore(card, backups);
            ASSERT_TRUE(restore.eeprom.getFile(p.eeprom.lastBackup(), nullptr));
            EXPECT_EQ(restore.eeprom.version(), c.cardVersion);
            EXPECT_EQ(restore.eeprom.getCardGain(1), sim::plausibleCalibration().cardGain[1]);
            EXPECT_EQ(restore.eeprom.getTransform(2, 1, 0),
                      sim::plausibleCalibration().transform[2][1][0]);
        }

        // a fresh program reads the same calibration back
        Program again(card, backups);
        again.eeprom.setI2c2ByteAddr(true);
        again.readCard();
        ASSERT_TRUE(again.eeprom.cardRead());
        EXPECT_EQ(again.eeprom.version(), version);
        EXPECT_EQ(again.eeprom.getCompensation(0), 3.0f);
        for (std::int16_t page = 0; page < 3; ++page) {
            EXPECT_EQ(again.eeprom.getCardGain(page), p.eeprom.getCardGain(page));
            EXPECT_EQ(again.eeprom.getRange(page, page), p.eeprom.getRange(page, page));
            for (std::int16_t r = 0; r < 3; ++r)
                for (std::int16_t c = 0; c < 3; ++c)
                    EXPECT_EQ(again.eeprom.getTransform(page, r, c),
                              p.eeprom.getTransform(page, r, c));
        }
        EXPECT_EQ(again.eeprom.getEEpromDate(), p.eeprom.getEEpromDate());
        fs::remove_all(backups);
    }
}
