// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "RgbSensorProgram.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace chroma::chip {
namespace {

using Writes = std::vector<std::pair<int, int>>;
using Program = RgbSensorProgram;

// A sensor's registers behind a bus that can fail one chosen write, garble
// one read, or answer as a stand-in for a card that is gone.
class FakeBus final : public RegisterBus {
  public:
    Transfer readByte(std::uint8_t reg, std::uint8_t& value) override {
        reads.push_back(reg);
        if (failReadOf == reg)
            return Transfer::Failed;
        value = garbled ? *garbled : regs[reg];
        garbled.reset();
        return answer;
    }
    Transfer writeByte(std::uint8_t reg, std::uint8_t value) override {
        writes.emplace_back(reg, value);
        if (failWrite && writes.size() == *failWrite + 1)
            return Transfer::Failed;
        if (answer == Transfer::Done)
            regs[reg] = value;
        return answer;
    }
    Transfer readWord(std::uint8_t reg, std::uint16_t& value) override {
        reads.push_back(reg);
        value = count;
        return answer;
    }

    std::array<std::uint8_t, 256> regs{};
    Writes writes;
    std::vector<int> reads;
    std::optional<std::size_t> failWrite;  // this write (0 the first) fails
    std::optional<std::uint8_t> garbled;   // the next byte read answers this
    std::optional<int> failReadOf;         // reads of this register fail
    Transfer answer = Transfer::Done;
    std::uint16_t count = 0;
};

constexpr int kKey0 = kTestModeUnlock[0];
constexpr int kKey1 = kTestModeUnlock[1];

TEST(RgbSensorProgram, AWriteFailingPartWayLeavesTheRangeInDoubt) {
    // Range 2 is written as: range bit, unlock, unlock, 0x19, 0x1C, close.
    // Whichever of them fails, no reading is scaled until range 2 is set
    // whole; once the unlock was tried, test mode is closed all the same.
    for (std::size_t failing = 0; failing < 6; ++failing) {
        SCOPED_TRACE(failing);
        FakeBus bus;
        Program program(bus);
        bus.failWrite = failing;
        EXPECT_FALSE(program.setRange(2));
        EXPECT_TRUE(program.rangeInDoubt());
        if (failing > 0)
            EXPECT_EQ(bus.writes.back(), (std::pair<int, int>{0x00, 0x00}));
        else
            EXPECT_EQ(bus.writes.size(), 1u);

        bus.count = 0x8000;
        bus.reads.clear();
        double value = -1.0;
        EXPECT_EQ(program.channelValue(kRegRedLow, value), Program::Reading::InDoubt);
        EXPECT_EQ(bus.reads, std::vector<int>{kRegRedLow});  // read all the same
        EXPECT_EQ(value, -1.0);

        bus.failWrite.reset();
        ASSERT_TRUE(program.setRange(2));
        EXPECT_EQ(program.channelValue(kRegRedLow, value), Program::Reading::Ok);
        EXPECT_DOUBLE_EQ(value, 0x8000 * 155.0 / 65535.0);
    }
}

// The stand-in's counts are its own, never a reading; and a card that answers
// again after it was missed may have started from power-on: its counts are no
// reading either until the set-up (its resolution among it) is made again.
TEST(RgbSensorProgram, CountsOfTheStandInOrOfACardBackAreNoReading) {
    FakeBus bus;
    Program program(bus);
    ASSERT_TRUE(program.setRange(1));
    bus.answer = Transfer::Emulated;
    bus.count = 4095;
    double value = -1.0;
    EXPECT_EQ(program.channelValue(kRegGreenLow, value), Program::Reading::Emulated);
    EXPECT_DOUBLE_EQ(value, 4095 * 10250.0 / 65535.0);  // the stand-in's, scaled

    bus.answer = Transfer::Done;
    value = -1.0;
    EXPECT_EQ(program.channelValue(kRegGreenLow, value), Program::Reading::InDoubt);
    EXPECT_EQ(value, -1.0);
    ASSERT_TRUE(program.setRange(1));  // not enough: the resolution is the chip's own
    EXPECT_EQ(program.channelValue(kRegGreenLow, value), Program::Reading::InDoubt);
    ASSERT_TRUE(program.setResolution(0));
    EXPECT_EQ(program.channelValue(kRegGreenLow, value), Program::Reading::Ok);
    EXPECT_DOUBLE_EQ(value, 4095 * 10250.0 / 65535.0);
}

TEST(RgbSensorProgram, AResolutionFailingPartWayIsUndoneWholeNextTime) {
    FakeBus bus;
    Program program(bus);
    bus.failWrite = 2;  // the 8-bit field's write, after both unlock bytes
    EXPECT_FALSE(program.setResolution(2));
    EXPECT_TRUE(program.resolutionInDoubt());
    // The chip may or may not have taken the 8-bit field: 16 bits clears it.
    bus.failWrite.reset();
    bus.writes.clear();
    ASSERT_TRUE(program.setResolution(0));
    EXPECT_EQ(bus.writes,
              (Writes{{0x00, kKey0}, {0x00, kKey1}, {0x1A, 0x00}, {0x00, 0x00}, {0x01, 0x00}}));
    EXPECT_FALSE(program.resolutionInDoubt());
}

TEST(RgbSensorProgram, AFieldIsBuiltOnWhatTheCardConfirmedNotOnARead) {
    FakeBus bus;
    bus.regs[kRegConfig] = 0x05;  // all three channels, set by someone else
    Program program(bus);
    ASSERT_TRUE(program.setRange(1));  // nothing known of 0x01 yet: read first
    EXPECT_EQ(bus.writes.front(), (std::pair<int, int>{0x01, 0x0D}));

    // A garbled read is never written back: the register is known.
    bus.garbled = 0xFF;
    bus.reads.clear();
    bus.writes.clear();
    ASSERT_TRUE(program.setResolution(1));
    EXPECT_EQ(bus.writes, (Writes{{0x01, 0x1D}}));
    EXPECT_TRUE(bus.reads.empty());

    // A write that failed may or may not have taken: the register is read
    // again before the next field is written into it.
    bus.garbled.reset();
    bus.failWrite = 0;
    bus.writes.clear();
    EXPECT_FALSE(program.setRange(0));
    bus.failWrite.reset();
    bus.reads.clear();
    bus.writes.clear();
    ASSERT_TRUE(program.setResolution(0));
    EXPECT_EQ(bus.reads, std::vector<int>{0x01});
    EXPECT_EQ(bus.writes, (Writes{{0x01, 0x0D}}));
}

// The speed register is read when nothing is known of it, and a read can come
// back wrong while saying success. Its 8-bit and 4x bits are the program's
// own settings: a 4x write puts the 8-bit bit back as the program set it (off,
// 16-bit conversion), and an 8-bit write keeps 4x as set, whatever was read.
TEST(RgbSensorProgram, AWrongReadCannotSwitchTheProgramsOwnBits) {
    const std::uint8_t eightBit = 1u << 1, fourX = 1u << 2;
    {
        FakeBus bus;
        Program program(bus);
        bus.garbled = static_cast<std::uint8_t>(0xF0 | eightBit);  // 8-bit on, read wrongly
        ASSERT_TRUE(program.setFourX(true));
        EXPECT_EQ(bus.regs[kRegSpeed] & (eightBit | fourX), fourX);
        EXPECT_EQ(bus.regs[kRegSpeed] & 0xF0, 0xF0);  // other bits go back as read
    }
    {
        FakeBus bus;
        Program program(bus);
        bus.garbled = fourX;  // 4x on, read wrongly
        ASSERT_TRUE(program.setResolution(2));
        EXPECT_EQ(bus.regs[kRegSpeed] & (eightBit | fourX), eightBit);
    }
    // The same for the configuration register's range (bit 3) and
    // resolution (bit 4), once the program has set them.
    const std::uint8_t rangeBit = 1u << 3, resolutionBit = 1u << 4;
    {
        FakeBus bus;
        Program program(bus);
        ASSERT_TRUE(program.setResolution(1));
        bus.failWrite = bus.writes.size();  // forgets what 0x01 holds
        EXPECT_FALSE(program.writeField(kModeField, kModeAll));
        bus.failWrite.reset();
        bus.garbled = 0x00;  // 12-bit off, read wrongly
        ASSERT_TRUE(program.setRange(1));
        EXPECT_EQ(bus.regs[kRegConfig] & (rangeBit | resolutionBit), rangeBit | resolutionBit);
        bus.failWrite = bus.writes.size();
        EXPECT_FALSE(program.writeField(kModeField, kModeAll));
        bus.failWrite.reset();
        bus.garbled = resolutionBit;  // the high range off, read wrongly
        ASSERT_TRUE(program.writeField(kModeField, kModeAll));
        EXPECT_EQ(bus.regs[kRegConfig], rangeBit | resolutionBit | kModeAll);
    }
}

TEST(RgbSensorProgram, AWriterOfItsOwnWritesOnlyNeverReads) {
    FakeBus bus;
    bus.regs[kRegConfig] = 0x05;
    Program program(bus, Program::Knowledge::OwnWritesOnly);
    ASSERT_TRUE(program.setRange(1));  // the fields it never wrote are cleared
    EXPECT_EQ(bus.writes.front(), (std::pair<int, int>{0x01, 0x08}));
    // A failed write leaves the belief as it was.
    bus.failWrite = bus.writes.size();
    EXPECT_FALSE(program.setResolution(1));
    bus.failWrite.reset();
    bus.writes.clear();
    ASSERT_TRUE(program.writeField(kModeField, kModeAll));
    EXPECT_EQ(bus.writes, (Writes{{0x01, 0x0D}}));
    // 8 bits off takes the resolution from the register it believes.
    ASSERT_TRUE(program.setEightBit(false));
    EXPECT_EQ(program.resolution(), 0);
    EXPECT_TRUE(bus.reads.empty());
}

TEST(RgbSensorProgram, SettingsTheCardMissedClearTheEightBitFieldNextTime) {
    FakeBus bus;
    bus.regs[kRegSpeed] = kEightBitBit;  // the card's chip kept 8 bits from before
    Program program(bus);
    bus.answer = Transfer::Emulated;  // the card is gone: a stand-in answers
    ASSERT_TRUE(program.setResolution(0));
    EXPECT_TRUE(program.cardMissed());

    bus.answer = Transfer::Done;  // back
    bus.writes.clear();
    ASSERT_TRUE(program.setResolution(0));
    EXPECT_EQ(bus.regs[kRegSpeed] & kEightBitBit, 0);
    EXPECT_EQ(bus.writes,
              (Writes{{0x00, kKey0}, {0x00, kKey1}, {0x1A, 0x00}, {0x00, 0x00}, {0x01, 0x00}}));
    bus.writes.clear();
    ASSERT_TRUE(program.setResolution(0));  // known now: nothing to clear
    EXPECT_EQ(bus.writes, (Writes{{0x01, 0x00}}));
}

TEST(RgbSensorProgram, CountsAreScaledToTheRangeAndResolution) {
    struct Case {
        int range, resolution;
        std::uint16_t count;
        double expected;  // (count & largest code) x full scale / largest code
    };
    const Case cases[] = {
        {0, 0, 0xFFFF, 375.0},
        {1, 1, 0xF123, 0x123 * 10250.0 / 4095.0},
        {2, 2, 0x1234, 0x34 * 155.0 / 255.0},
        {2, 0, 0x0000, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range * 10 + c.resolution);
        FakeBus bus;
        Program program(bus);
        ASSERT_TRUE(program.setRange(c.range));
        ASSERT_TRUE(program.setResolution(c.resolution));
        bus.count = c.count;
        double value = -1.0;
        ASSERT_EQ(program.channelValue(kRegGreenLow, value), Program::Reading::Ok);
        EXPECT_DOUBLE_EQ(value, c.expected);
    }
}

// The fuse-to-register step: the trim register becomes the source and gets the
// fused trims (read back from 0x1D) or 0; with the fused trims unreadable only
// 0 may be written.
TEST(RgbSensorProgram, TheFuseToRegisterStepCopiesTheFusedTrimsOrZero) {
    struct Case {
        bool copy;
        bool readFails;
        std::optional<int> trims;  // what the trim register 0x1B gets
        bool result;
    };
    const Case cases[] = {
        {true, false, 0x69, true},
        {false, false, 0x00, true},
        {true, true, std::nullopt, false},
        {false, true, 0x00, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "copy " << c.copy << " read fails " << c.readFails);
        FakeBus bus;
        bus.regs[kRegTrimReadback] = 0x69;
        bus.regs[kRegTrim] = 0x33;
        if (c.readFails)
            bus.failReadOf = kRegTrimReadback;
        Program program(bus);
        EXPECT_EQ(program.copyFusedTrims(c.copy), c.result);
        EXPECT_EQ(bus.regs[kRegExtRangeA] & kTrimSourceBit, kTrimSourceBit);
        EXPECT_EQ(bus.regs[kRegTrim], c.trims.value_or(0x33));
    }
}

}  // namespace
}  // namespace chroma::chip
