// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The sensor model on its own, driven register by register as the bus would,
// with a response that passes X, Y, Z straight through as red, green, blue so
// that each channel's value in range units is set exactly.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "SensorChip.h"
#include "SensorModel.h"

namespace chroma::sim {
namespace {

using namespace chroma::chip;

class SensorTest : public ::testing::Test {
  protected:
    SensorTest() : sensor(clock, 7, SensorNoise{0.0, 0.0}, 0x69) {
        Matrix3 identity{};
        for (int i = 0; i < 3; ++i)
            identity[i][i] = 1.0;
        sensor.setResponse({identity, identity, identity});
    }

    void write(std::uint8_t reg, std::vector<std::uint8_t> data) {
        const std::array<std::uint8_t, 1> address{reg};
        ASSERT_TRUE(sensor.write(address, data));
    }
    std::uint8_t readByte(std::uint8_t reg) {
        const std::array<std::uint8_t, 1> address{reg};
        std::array<std::uint8_t, 1> data{};
        EXPECT_TRUE(sensor.read(address, data));
        return data[0];
    }
    // Counts red, green, blue, each read as one two-byte transfer.
    std::array<int, 3> counts() {
        std::array<int, 3> result{};
        const std::array<std::uint8_t, 3> lows{kRegRedLow, kRegGreenLow, kRegBlueLow};
        for (int c = 0; c < 3; ++c) {
            const std::array<std::uint8_t, 1> address{lows[c]};
            std::array<std::uint8_t, 2> data{};
            EXPECT_TRUE(sensor.read(address, data));
            result[c] = data[0] + 256 * data[1];
        }
        return result;
    }
    void openTestMode() {
        write(kRegTestKey, {kTestModeUnlock[0]});
        write(kRegTestKey, {kTestModeUnlock[1]});
    }
    void closeTestMode() { write(kRegTestKey, {0x00}); }
    void setRgb(double red, double green, double blue) { sensor.setLight(Xyz{red, green, blue}); }

    ManualClock clock;
    SensorModel sensor;
};

TEST_F(SensorTest, CodeIsValueOverFullScaleTimesMaximumCode) {
    struct Case {
        const char* what;
        std::uint8_t config;  // besides mode 5
        bool eightBit;
        bool extended;
        double value;
        int code;
    };
    const Case cases[] = {
        {"range 0, 16 bits: full scale 375 is 65535", 0x00, false, false, 375.0, 65535},
        {"range 0, 16 bits: half scale rounds the exact half to even", 0x00, false, false, 187.5,
         32768},
        {"range 1, 12 bits: full scale 10250 is 4095", kRangeBit | kResolutionBit, false, false,
         10250.0, 4095},
        {"range 1, 16 bits", kRangeBit, false, false, 5125.0, 32768},
        {"range 2 (extended), 16 bits: full scale 155", 0x00, false, true, 155.0, 65535},
        {"range 2 wins over the range bit", kRangeBit, false, true, 77.5, 32768},
        {"8 bits: maximum code 255", 0x00, true, false, 375.0, 255},
        {"above full scale saturates", 0x00, false, false, 1000.0, 65535},
        {"8 bits saturate at 255", kRangeBit, true, false, 20000.0, 255},
        {"a negative value reads 0", 0x00, false, false, -10.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sensor.powerOn();
        openTestMode();
        write(kRegExtRangeA, {static_cast<std::uint8_t>(c.extended ? 0x40 : 0x00)});
        write(kRegExtRangeB, {static_cast<std::uint8_t>(c.extended ? 0x02 : 0x00)});
        write(kRegSpeed, {static_cast<std::uint8_t>(c.eightBit ? kEightBitBit : 0)});
        closeTestMode();
        write(kRegConfig, {static_cast<std::uint8_t>(kModeAll | c.config)});
        setRgb(c.value, c.value, c.value);
        clock.advanceMs(100);
        EXPECT_EQ(counts(), (std::array<int, 3>{c.code, c.code, c.code}));
    }
}

TEST_F(SensorTest, ChannelsFollowTheirOwnValuesAndRegisters) {
    write(kRegConfig, {kModeAll});
    setRgb(100.0, 200.0, 300.0);
    clock.advanceMs(100);
    // red 0x0B/0x0C, green 0x09/0x0A, blue 0x0D/0x0E, low byte first
    const int red = 17476, green = 34952, blue = 52428;
    EXPECT_EQ(counts(), (std::array<int, 3>{red, green, blue}));
    EXPECT_EQ(readByte(0x0B), red & 0xFF);
    EXPECT_EQ(readByte(0x0C), red >> 8);
    EXPECT_EQ(readByte(0x0D), blue & 0xFF);
    EXPECT_EQ(readByte(0x0E), blue >> 8);
}

TEST_F(SensorTest, ModeFieldSelectsTheConvertedChannels) {
    setRgb(100.0, 200.0, 300.0);
    clock.advanceMs(500);
    EXPECT_EQ(counts(), (std::array<int, 3>{0, 0, 0})) << "power-on mode 0 converts nothing";

    write(kRegConfig, {kModeGreen});
    clock.advanceMs(100);
    EXPECT_EQ(counts(), (std::array<int, 3>{0, 34952, 0}));

    write(kRegConfig, {kModeAll});
    clock.advanceMs(100);
    EXPECT_EQ(counts(), (std::array<int, 3>{17476, 34952, 52428}));

    write(kRegConfig, {kModeOff});
    setRgb(1.0, 1.0, 1.0);
    clock.advanceMs(500);
    EXPECT_EQ(counts(), (std::array<int, 3>{17476, 34952, 52428}))
        << "mode 0 keeps the last counts";
}

TEST_F(SensorTest, CountsRefreshAtTheConversionTime) {
    struct Case {
        std::uint8_t config;
        std::uint8_t speed;  // register 0x1A
        std::int64_t timeUs;
    };
    const Case cases[] = {
        {0x00, 0x00, 100000},                   // 16 bits
        {0x00, kFourXBit, 25000},               // 16 bits, 4x
        {kResolutionBit, 0x00, 6000},           // 12 bits
        {kResolutionBit, kFourXBit, 1500},      // 12 bits, 4x
        {0x00, kEightBitBit, 400},              // 8 bits
        {0x00, kEightBitBit | kFourXBit, 100},  // 8 bits, 4x
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeUs);
        sensor.powerOn();
        openTestMode();
        write(kRegSpeed, {c.speed});
        closeTestMode();
        setRgb(300.0, 300.0, 300.0);
        write(kRegConfig, {static_cast<std::uint8_t>(kModeAll | c.config)});
        EXPECT_EQ(sensor.conversionTimeUs(), c.timeUs);
        clock.elapse(c.timeUs - 1);
        EXPECT_EQ(counts()[1], 0) << "no conversion has completed yet";
        clock.elapse(1);
        const int first = counts()[1];
        EXPECT_GT(first, 0);
        setRgb(150.0, 150.0, 150.0);
        clock.elapse(c.timeUs - 1);
        EXPECT_EQ(counts()[1], first) << "counts hold until the next conversion completes";
        clock.elapse(1);
        EXPECT_LT(counts()[1], first);
    }
}

TEST_F(SensorTest, ConfigurationChangeRestartsTheConversion) {
    write(kRegConfig, {kModeAll});
    setRgb(100.0, 100.0, 100.0);
    clock.advanceMs(90);
    write(kRegConfig, {kModeAll | kRangeBit});
    clock.advanceMs(90);
    EXPECT_EQ(counts()[1], 0);
    clock.advanceMs(10);
    EXPECT_EQ(counts()[1], 639);  // 100 / 10250 * 65535
}

TEST_F(SensorTest, TestRegistersTakeWritesOnlyWhileTestModeIsOpen) {
    write(kRegExtRangeA, {0x40});
    write(kRegSpeed, {0x06});
    write(kRegTrim, {0x5A});
    write(kRegExtRangeB, {0x02});
    for (std::uint8_t reg : {kRegExtRangeA, kRegSpeed, kRegTrim, kRegExtRangeB})
        EXPECT_EQ(sensor.registerValue(reg), 0) << int{reg};

    openTestMode();
    EXPECT_TRUE(sensor.testModeOpen());
    write(kRegExtRangeA, {0x40});
    write(kRegExtRangeB, {0x02});
    EXPECT_EQ(readByte(kRegExtRangeA), 0x40);
    EXPECT_EQ(sensor.effectiveRange(), 2);

    closeTestMode();
    EXPECT_FALSE(sensor.testModeOpen());
    EXPECT_EQ(readByte(kRegExtRangeA), 0) << "test registers read 0 while closed";
    EXPECT_EQ(sensor.effectiveRange(), 2) << "but keep their values";
}

TEST_F(SensorTest, ExtendedRangeNeedsBothRegisters) {
    openTestMode();
    write(kRegExtRangeA, {0x40});
    EXPECT_EQ(sensor.effectiveRange(), 0);
    write(kRegExtRangeA, {0x00});
    write(kRegExtRangeB, {0x02});
    EXPECT_EQ(sensor.effectiveRange(), 0);
    write(kRegExtRangeA, {0x40});
    EXPECT_EQ(sensor.effectiveRange(), 2);
    write(kRegExtRangeB, {0x00});
    write(kRegExtRangeA, {0x00});
    write(kRegConfig, {kRangeBit});
    EXPECT_EQ(sensor.effectiveRange(), 1);
}

TEST_F(SensorTest, UnlockBytesMustFollowEachOther) {
    write(kRegTestKey, {kTestModeUnlock[1]});
    write(kRegTestKey, {kTestModeUnlock[0]});
    EXPECT_FALSE(sensor.testModeOpen()) << "reversed order";

    write(kRegTestKey, {kTestModeUnlock[0]});
    write(kRegIrComp, {0x10});
    write(kRegTestKey, {kTestModeUnlock[1]});
    EXPECT_FALSE(sensor.testModeOpen()) << "another register written in between";

    write(kRegTestKey, {kTestModeUnlock[0]});
    write(kRegTestKey, {0x77});
    write(kRegTestKey, {kTestModeUnlock[1]});
    EXPECT_FALSE(sensor.testModeOpen()) << "a wrong byte in between";

    openTestMode();
    EXPECT_TRUE(sensor.testModeOpen());
    EXPECT_EQ(readByte(kRegTestKey), 0);
    closeTestMode();
    EXPECT_FALSE(sensor.testModeOpen());
}

TEST_F(SensorTest, TrimReadBackFollowsTheTrimSource) {
    openTestMode();
    EXPECT_EQ(readByte(kRegTrimReadback), 0x69) << "fused trims while bit 6 of 0x19 is clear";
    write(kRegTrim, {0xA5});
    EXPECT_EQ(readByte(kRegTrim), 0xA5);
    EXPECT_EQ(readByte(kRegTrimReadback), 0x69);
    write(kRegExtRangeA, {kTrimSourceBit});
    EXPECT_EQ(readByte(kRegTrimReadback), 0xA5) << "the trim register while bit 6 is set";
    write(kRegTrimReadback, {0x11});
    EXPECT_EQ(readByte(kRegTrimReadback), 0xA5) << "the read-back takes no writes";
    closeTestMode();
    EXPECT_EQ(readByte(kRegTrimReadback), 0);
}

TEST_F(SensorTest, ConfigurationAndCompensationReadBackAsWritten) {
    write(kRegConfig, {0x1D});
    write(kRegIrComp, {0xC8});
    EXPECT_EQ(readByte(kRegConfig), 0x1D);
    EXPECT_EQ(readByte(kRegIrComp), 0xC8);
    write(kRegConfig, {0x05, 0x33});  // two bytes: 0x01, then 0x02
    EXPECT_EQ(readByte(kRegIrComp), 0x33);
}

TEST_F(SensorTest, RegisterTransfersTakeExactlyOneAddressByte) {
    const std::array<std::uint8_t, 2> twoBytes{0x00, 0x09};
    std::array<std::uint8_t, 2> data{};
    EXPECT_FALSE(sensor.read(twoBytes, data));
    EXPECT_FALSE(sensor.write(twoBytes, data));
    EXPECT_FALSE(sensor.read(std::span<const std::uint8_t>{}, data));
}

TEST(SensorNoiseTest, SeededNoiseRepeatsAndStaysSmall) {
    auto run = [](std::uint64_t seed) {
        ManualClock clock;
        SensorModel sensor(clock, seed, SensorNoise{}, 0x69);
        Matrix3 identity{};
        for (int i = 0; i < 3; ++i)
            identity[i][i] = 1.0;
        sensor.setResponse({identity, identity, identity});
        sensor.setLight(Xyz{200.0, 200.0, 200.0});
        const std::array<std::uint8_t, 1> config{kRegConfig};
        const std::array<std::uint8_t, 1> mode{kModeAll};
        sensor.write(config, mode);
        std::vector<int> greens;
        for (int i = 0; i < 200; ++i) {
            clock.advanceMs(100);
            const std::array<std::uint8_t, 1> green{kRegGreenLow};
            std::array<std::uint8_t, 2> data{};
            sensor.read(green, data);
            greens.push_back(data[0] + 256 * data[1]);
        }
        return greens;
    };
    const std::vector<int> a = run(42), b = run(42), c = run(43);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // 200 / 375 * 65535 = 34952; the default noise is 0.05 % plus half a code.
    double sum = 0.0, sumSquares = 0.0;
    for (int v : a) {
        sum += v;
        sumSquares += static_cast<double>(v) * v;
    }
    const double mean = sum / a.size();
    const double sd = std::sqrt(sumSquares / a.size() - mean * mean);
    EXPECT_NEAR(mean, 34952.0, 5.0);
    EXPECT_GT(sd, 8.0);
    EXPECT_LT(sd, 30.0);
}

}  // namespace
}  // namespace chroma::sim
