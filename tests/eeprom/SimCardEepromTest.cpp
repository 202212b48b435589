// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The EEPROM object against the simulated card's memory, through the real
// HID transport: version detection, legacy page stepping, both address forms.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "HidPageBus.h"
#include "SimCard.h"
#include "clsEEprom.h"
#include "ucHIDUsb.h"

using namespace chroma;

namespace {

struct Bench {
    explicit Bench(sim::SimCardConfig config)
        : card(sim::SimCard::create(config)),
          link(card->makeHidLink()),
          hid(shared, *link, messages),
          bus(hid),
          eeprom(messages, ProgramFiles{}) {
        eeprom.setAlsDrv(&bus);
        eeprom.setI2c(config.eepromAddress);
        eeprom.setI2c2ByteAddr(config.eepromOneByteAddress);
        // the card's calibration is backed up before a write: not among the user's files
        eeprom.setBackupFolders({std::filesystem::temp_directory_path() / "sim-card-backups"});
    }
    std::shared_ptr<sim::SimCard> card;
    std::unique_ptr<link::HidLink> link;
    transport::SharedTransportState shared;
    ScriptedMessageBoxes messages;
    transport::ucHIDUsb hid;
    HidPageBus bus;
    clsEEprom eeprom;
};

}  // namespace

TEST(SimCardEeprom, ReadsEveryVersionWithItsPageStepping) {
    const sim::CardCalibration expected = sim::plausibleCalibration();
    for (int version : {2, 3, 4, 5}) {
        SCOPED_TRACE(version);
        sim::SimCardConfig config;
        config.imageVersion = version;
        config.calibration = expected;
        Bench b(config);
        b.eeprom.getEEprom(nullptr);
        EXPECT_EQ(b.eeprom.version(), version);
        EXPECT_EQ(b.hid.usb().legacyPageStep(), version <= 4);
        EXPECT_EQ(b.eeprom.getCompensation(0), expected.compensation);
        for (std::int16_t page = 0; page < 3; ++page) {
            const int p = version == 2 ? 0 : page;  // one page: page 0's gain and transform
            EXPECT_EQ(b.eeprom.getCardGain(page), expected.cardGain[p]);
            EXPECT_EQ(b.eeprom.getRange(page, page), expected.range[page]);
            for (std::int16_t r = 0; r < 3; ++r)
                for (std::int16_t c = 0; c < 3; ++c)
                    EXPECT_EQ(b.eeprom.getTransform(page, r, c), expected.transform[p][r][c]);
        }
        if (version >= 4) {
            EXPECT_EQ(b.eeprom.getEEpromDate(), expected.eepromDate);
        }
        EXPECT_TRUE(b.messages.shown().empty());
    }
}

TEST(SimCardEeprom, WritesAVersion5ImageAndReadsItBackIdentical) {
    for (bool oneByte : {false, true}) {
        SCOPED_TRACE(oneByte);
        sim::SimCardConfig config;
        config.eepromOneByteAddress = oneByte;
        config.eepromAddress = oneByte ? 0xA4 : 0xA2;
        Bench b(config);
        StringTextHolder header, cal;
        b.eeprom.getEEprom(nullptr);
        b.eeprom.setTBobj(&header, 0);
        b.eeprom.setTBobj(&cal, 1);
        b.eeprom.setCardGain(1, 1.5f);
        b.eeprom.setTransform(2, 0, 2, -0.125f);
        b.eeprom.layout()->setTB();
        b.eeprom.setEEprom();

        Image written(168, 0);
        b.eeprom.layout()->setEEprom(written);

        Bench again(config);
        again.card = b.card;  // the same card, a fresh program
        transport::ucHIDUsb hid2(again.shared, *b.link, again.messages);
        HidPageBus bus2(hid2);
        clsEEprom fresh(again.messages, ProgramFiles{});
        fresh.setAlsDrv(&bus2);
        fresh.setI2c(config.eepromAddress);
        fresh.setI2c2ByteAddr(oneByte);
        fresh.getEEprom(nullptr);
        Image readBack(168, 0);
        StringTextHolder h2, c2;
        fresh.setTBobj(&h2, 0);
        fresh.setTBobj(&c2, 1);
        fresh.layout()->setEEprom(readBack);
        EXPECT_EQ(readBack, written);
        EXPECT_EQ(fresh.getCardGain(1), 1.5f);
        EXPECT_EQ(fresh.getTransform(2, 0, 2), -0.125f);
    }
}

TEST(SimCardEeprom, BlankMemoryAndWrongAddressingChangeNothing) {
    sim::SimCardConfig config;
    config.imageVersion = 0;  // blank: every byte 0xFF
    Bench b(config);
    b.eeprom.newEEprom(5);
    b.eeprom.setCardGain(0, 2.0f);
    b.eeprom.getEEprom(nullptr);  // a version high byte of 0xFF stops the read
    EXPECT_EQ(b.eeprom.getCardGain(0), 2.0f);

    sim::SimCardConfig wrong;
    wrong.eepromOneByteAddress = true;  // the memory takes one address byte
    Bench w(wrong);
    w.eeprom.setI2c2ByteAddr(false);  // but we send two
    w.eeprom.newEEprom(5);
    w.eeprom.setCardGain(0, 2.0f);
    w.eeprom.getEEprom(nullptr);
    EXPECT_NE(w.eeprom.version(), 5);
}

TEST(SimCardEeprom, ShippedDefaultFileHoldsTheSimulatedCardsCalibration) {
    ScriptedMessageBoxes messages;
    clsEEprom eeprom(messages, ProgramFiles{CHROMA_DATA_DIR, "", ""});
    ASSERT_TRUE(eeprom.getFile("", nullptr));  // CCMfiles/default.txt in the program folder
    const sim::CardCalibration expected = sim::plausibleCalibration();
    EXPECT_EQ(eeprom.version(), 5);
    EXPECT_EQ(eeprom.getCompensation(0), expected.compensation);
    EXPECT_EQ(eeprom.getEEpromDate(), expected.eepromDate);
    for (std::int16_t page = 0; page < 3; ++page) {
        EXPECT_EQ(eeprom.getCardGain(page), expected.cardGain[page]);
        EXPECT_EQ(eeprom.getRange(page, page), expected.range[page]);
        for (std::int16_t r = 0; r < 3; ++r)
            for (std::int16_t c = 0; c < 3; ++c)  // seven significant digits
                EXPECT_NEAR(eeprom.getTransform(page, r, c), expected.transform[page][r][c],
                            1e-6 * std::abs(expected.transform[page][r][c]));
    }
}
