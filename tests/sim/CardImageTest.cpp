// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The calibration images the card carries, checked against their byte layout
// rather than against the encoder's own idea of it.
#include <gtest/gtest.h>

#include <cstring>

#include "CardImage.h"
#include "FactoryCalibration.h"

namespace chroma::sim {
namespace {

float singleAt(const std::vector<std::uint8_t>& image, std::size_t offset) {
    // little-endian IEEE single
    const std::uint32_t bits = image[offset] | image[offset + 1] << 8 | image[offset + 2] << 16 |
                               static_cast<std::uint32_t>(image[offset + 3]) << 24;
    float value = 0.0f;
    std::memcpy(&value, &bits, 4);
    return value;
}

double doubleAt(const std::vector<std::uint8_t>& image, std::size_t offset) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | image[offset + static_cast<std::size_t>(i)];
    double value = 0.0;
    std::memcpy(&value, &bits, 8);
    return value;
}

TEST(CardImageTest, PlausibleCalibrationIsNotTrivial) {
    const CardCalibration cal = plausibleCalibration();
    EXPECT_NE(cal.transform[0], cal.transform[1]);
    EXPECT_NE(cal.transform[1], cal.transform[2]);
    bool gainOtherThanOne = false, rangeOtherThanOne = false;
    for (int i = 0; i < 3; ++i) {
        gainOtherThanOne |= cal.cardGain[i] != 1.0f;
        rangeOtherThanOne |= cal.range[i] != 1.0f;
        EXPECT_NEAR(cal.cardGain[i], 1.0, 0.1);
        EXPECT_NEAR(cal.range[i], 1.0, 0.1);
    }
    EXPECT_TRUE(gainOtherThanOne);
    EXPECT_TRUE(rangeOtherThanOne);
}

TEST(CardImageTest, VersionFiveLayout) {
    const CardCalibration cal = plausibleCalibration();
    const auto image = encodeImage(cal, 5);
    ASSERT_EQ(image.size(), 168u);
    EXPECT_EQ(image[0], 0x00);
    EXPECT_EQ(image[1], 0x05);
    for (std::size_t i = 2; i < 8; ++i)
        EXPECT_EQ(image[i], 0) << i;
    EXPECT_EQ(doubleAt(image, 8), cal.exeRevDate);
    EXPECT_EQ(doubleAt(image, 16), cal.dllRevDate);
    EXPECT_EQ(doubleAt(image, 24), cal.eepromDate);
    EXPECT_EQ(singleAt(image, 32), cal.compensation);
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_EQ(singleAt(image, 36 + 4 * p), cal.cardGain[p]);
        EXPECT_EQ(singleAt(image, 48 + 4 * p), cal.range[p]);
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 3; ++c)
                EXPECT_EQ(singleAt(image, 60 + 4 * (9 * p + 3 * r + c)), cal.transform[p][r][c]);
    }
    // 12 May 2010 14:03:09 counted from 30 December 1899.
    EXPECT_NEAR(cal.exeRevDate, 40310 + (14 * 3600 + 3 * 60 + 9) / 86400.0, 1e-9);
}

TEST(CardImageTest, OlderLayouts) {
    const CardCalibration cal = plausibleCalibration();
    const auto v4 = encodeImage(cal, 4);
    ASSERT_EQ(v4.size(), 162u);
    EXPECT_EQ(doubleAt(v4, 2), cal.exeRevDate);
    EXPECT_EQ(doubleAt(v4, 10), cal.dllRevDate);
    EXPECT_EQ(doubleAt(v4, 18), cal.eepromDate);
    EXPECT_EQ(singleAt(v4, 26), cal.compensation);
    EXPECT_EQ(singleAt(v4, 30 + 4 * 2), cal.cardGain[2]);
    EXPECT_EQ(singleAt(v4, 54), cal.transform[0][0][0]);
    EXPECT_EQ(singleAt(v4, 158), cal.transform[2][2][2]);

    const auto v3 = encodeImage(cal, 3);
    ASSERT_EQ(v3.size(), 138u);
    EXPECT_EQ(v3[1], 3);
    EXPECT_EQ(singleAt(v3, 2), cal.compensation);
    EXPECT_EQ(singleAt(v3, 18), cal.range[0]);
    EXPECT_EQ(singleAt(v3, 134), cal.transform[2][2][2]);

    const auto v2 = encodeImage(cal, 2);
    ASSERT_EQ(v2.size(), 58u);
    EXPECT_EQ(singleAt(v2, 6), cal.cardGain[0]) << "one gain: page 0's";
    EXPECT_EQ(singleAt(v2, 10), cal.range[0]);
    EXPECT_EQ(singleAt(v2, 22), cal.transform[0][0][0]);
    EXPECT_EQ(singleAt(v2, 54), cal.transform[0][2][2]);

    EXPECT_TRUE(encodeImage(cal, 1).empty());
    EXPECT_TRUE(encodeImage(cal, 6).empty());
}

TEST(CardImageTest, DecodeGivesBackWhatWasEncoded) {
    const CardCalibration cal = plausibleCalibration();
    for (int version : {3, 4, 5}) {
        SCOPED_TRACE(version);
        const auto decoded = decodeImage(encodeImage(cal, version));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->compensation, cal.compensation);
        EXPECT_EQ(decoded->cardGain, cal.cardGain);
        EXPECT_EQ(decoded->range, cal.range);
        EXPECT_EQ(decoded->transform, cal.transform);
    }
    const auto v2 = decodeImage(encodeImage(cal, 2));
    ASSERT_TRUE(v2);
    for (int page = 0; page < 3; ++page) {
        EXPECT_EQ(v2->cardGain[page], cal.cardGain[0]);
        EXPECT_EQ(v2->transform[page], cal.transform[0]);
    }
    EXPECT_FALSE(decodeImage(std::vector<std::uint8_t>(168, 0xFF))) << "blank";
    auto truncated = encodeImage(cal, 5);
    truncated.pop_back();
    EXPECT_FALSE(decodeImage(truncated));
}

TEST(CardImageTest, PlacementAndReadBack) {
    EXPECT_EQ(imageAddress(5, 100), 100u);
    // Old page stepping: page k at 8 k (k + 1).
    EXPECT_EQ(imageAddress(4, 0), 0u);
    EXPECT_EQ(imageAddress(4, 17), 17u);
    EXPECT_EQ(imageAddress(4, 32), 48u);
    EXPECT_EQ(imageAddress(4, 161), 880u + 1u);

    const CardCalibration cal = plausibleCalibration();
    for (int version : {2, 3, 4, 5}) {
        std::vector<std::uint8_t> memory(8192, 0xFF);
        placeImage(memory, encodeImage(cal, version));
        EXPECT_EQ(readImage(memory), encodeImage(cal, version)) << version;
    }
    std::vector<std::uint8_t> blank(8192, 0xFF);
    EXPECT_FALSE(readImage(blank));
}

TEST(CardImageTest, InverseConversionUndoesTheStoredConversion) {
    const CardCalibration cal = plausibleCalibration();
    for (int page = 0; page < 3; ++page) {
        const auto inverse = inverseConversion(cal, page);
        ASSERT_TRUE(inverse);
        const double factor = static_cast<double>(cal.range[page]) * cal.cardGain[page];
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                double sum = 0.0;
                for (int k = 0; k < 3; ++k)
                    sum += cal.transform[page][r][k] * (*inverse)[k][c];
                EXPECT_NEAR(sum * factor, r == c ? 1.0 : 0.0, 1e-12);
            }
        }
    }
    CardCalibration singular;  // all transforms zero
    EXPECT_FALSE(inverseConversion(singular, 0));
    EXPECT_FALSE(inverseConversion(cal, 3));
}

}  // namespace
}  // namespace chroma::sim
