// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "Measurement.h"

using namespace chroma;

TEST(ReadingFlags, WordsOfTheLogsFlagsColumn) {
    EXPECT_EQ(readingFlagsText(0), "");
    EXPECT_EQ(readingFlagsText(kFlagFloored), "floored");
    EXPECT_EQ(readingFlagsText(kAllReadingFlags), "saturated|floored|negative|dark-channel");
    EXPECT_EQ(readingFlagsText(kFlagDarkChannel | kFlagSaturated), "saturated|dark-channel");
    for (std::uint8_t flags = 0; flags <= kAllReadingFlags; ++flags)
        EXPECT_EQ(readingFlagsFromText(readingFlagsText(flags)), flags) << int(flags);
    // in any order
    EXPECT_EQ(readingFlagsFromText("dark-channel|saturated"),
              std::uint8_t(kFlagDarkChannel | kFlagSaturated));
    // a word that is no flag, an empty word, another separator
    for (const char* bad : {"cut", "saturated|", "|floored", "saturated||floored",
                            "saturated floored", "Saturated"}) {
        std::string word = "?";
        EXPECT_FALSE(readingFlagsFromText(bad, &word)) << bad;
        EXPECT_NE(word, "?") << bad;
    }
    std::string word;
    readingFlagsFromText("floored|cut", &word);
    EXPECT_EQ(word, "cut");
}

TEST(ReadingFlags, AReadingIsSoundWithoutAny) {
    Measurement m;
    m.maxCode = 4095;
    m.codes = {1200, 3000, 900};
    m.xyz = {100, 110, 90};
    EXPECT_EQ(m.allFlags(), 0);
    EXPECT_TRUE(m.valid());
    const std::string line = measurementCsvLine(m);
    EXPECT_EQ(line.back(), ',');  // the flags field, empty
    const std::string header = measurementCsvHeader();
    EXPECT_EQ(header.substr(header.size() - 10), ",lux,flags");

    Measurement cut = m;
    cut.codes[1] = 4095;  // green at the resolution's largest code
    EXPECT_EQ(cut.allFlags(), kFlagSaturated);
    Measurement floored = m;
    floored.flags = kFlagFloored;  // as the cycle marks it: the numbers cannot show it
    EXPECT_EQ(floored.allFlags(), kFlagFloored);
    EXPECT_FALSE(floored.valid());
    EXPECT_EQ(measurementCsvLine(floored).substr(measurementCsvLine(floored).rfind(',')),
              ",floored");
    Measurement negative = m;
    negative.xyz.Z = -0.5;  // the sRGB matrix keeps the sign
    EXPECT_EQ(negative.allFlags(), kFlagNegative);
    Measurement dark = m;
    dark.codes[2] = 0;
    EXPECT_EQ(dark.allFlags(), kFlagDarkChannel);
    // a reading read back from a file has no largest code: its stored flags
    // stand
    Measurement back;
    back.flags = kFlagSaturated | kFlagDarkChannel;
    EXPECT_TRUE(back.saturated());
    EXPECT_TRUE(back.channelDark());
    EXPECT_FALSE(back.valid());
}

// Codes no higher than the sensor's dark noise (2 codes) are no light, as an
// X + Y + Z of 0 is: x, y, u, v, CCT and Duv are left out and none of the
// flags a light's channel at 0 or an X, Y, Z below 0 give is raised, whatever
// the noise made of X, Y, Z. One code above it is light again.
TEST(ReadingFlags, CodesWithinTheDarkNoiseAreNoLight) {
    const struct {
        std::array<double, 3> codes;
        Xyz xyz;  // as a calibration makes them of such codes
        bool light;
        std::uint8_t flags;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, false, 0},
        {{0, 0, 1}, {0, 0, 0.004}, false, 0},  // X and Y taken as 0 from below
        {{1, 0, 0}, {0.003, 0, 0}, false, 0},
        {{0, 1, 0}, {0.004, 0.0038, 0.0009}, false, 0},
        {{0, 0, 1}, {-0.001, -0.0005, 0.004}, false, 0},  // the sRGB matrix keeps the sign
        {{2, 2, 2}, {0.012, 0.012, 0.013}, false, 0},
        {{2, 0, 1}, {0.006, 0.003, 0.002}, false, 0},
        {{3, 0, 0}, {0.009, 0.001, 0}, true, kFlagDarkChannel},
        {{0, 3, 0}, {0.01, 0.011, 0.003}, true, kFlagDarkChannel},
        {{3, 3, 3}, {0.018, 0.019, 0.02}, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.codes[0]) + "," + std::to_string(c.codes[1]) + "," +
                     std::to_string(c.codes[2]));
        SlotValues s{};
        s[at(Slot::RawRed)] = c.codes[0];
        s[at(Slot::RawGreen)] = c.codes[1];
        s[at(Slot::RawBlue)] = c.codes[2];
        s[at(Slot::X)] = c.xyz.X;
        s[at(Slot::Y)] = c.xyz.Y;
        s[at(Slot::Z)] = c.xyz.Z;
        const double sum = c.xyz.X + c.xyz.Y + c.xyz.Z;
        s[at(Slot::x)] = c.xyz.X / sum;
        s[at(Slot::y)] = c.xyz.Y / sum;
        s[at(Slot::u)] = 0.2;
        s[at(Slot::v)] = 0.3;
        s[at(Slot::Cct)] = 3101;
        s[at(Slot::Duv)] = 0.01;
        s[at(Slot::Lux)] = c.xyz.Y;
        EXPECT_EQ(readsNoLight(c.codes), !c.light);
        EXPECT_EQ(slotsHaveChromaticity(s), c.light);
        const Measurement m = measurementFromSlots(s, 1.0, 0, 65535);
        EXPECT_EQ(m.noLight(), !c.light);
        EXPECT_EQ(m.chromaticity.has_value(), c.light);
        EXPECT_EQ(m.allFlags(), c.flags);
        if (!c.light) {
            EXPECT_FALSE(m.cct);
            EXPECT_FALSE(m.duv);
            // the log's x, y, u, v, cct, duv (columns 14 to 19) empty, lux as
            // read, no flags
            const std::string line = measurementCsvLine(m);
            std::vector<std::string> f;
            std::stringstream fields(line + ",");
            for (std::string field; std::getline(fields, field, ',');)
                f.push_back(field);
            ASSERT_EQ(f.size(), 22u) << line;
            for (std::size_t i = 14; i <= 19; ++i)
                EXPECT_EQ(f[i], "") << i << ": " << line;
            EXPECT_NE(f[20], "") << line;
            EXPECT_EQ(f[21], "") << line;
        }
    }
}
