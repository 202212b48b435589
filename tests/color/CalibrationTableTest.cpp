// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include "CalibrationTable.h"
#include "SrgbMatrix.h"

using chroma::CalibrationTable;
using chroma::ColourCorrection;

TEST(ColourCorrection, DefaultTableIsIdentityFlooredAtZero) {
    ColourCorrection cc;
    EXPECT_EQ(cc.rgbToXyz(10, 20, 30, 0, 0), 10);
    EXPECT_EQ(cc.rgbToXyz(10, 20, 30, 1, 0), 20);
    EXPECT_EQ(cc.rgbToXyz(10, 20, 30, 2, 0), 30);
    EXPECT_EQ(cc.rgbToXyz(-10, 20, 30, 0, 0), 0);
    CalibrationTable fetched;
    cc.calibrationStore(fetched, false);
    EXPECT_EQ(fetched, CalibrationTable::defaults());
}

// A table whose three ranges are told apart by their factors and gains.
static CalibrationTable distinctTable() {
    CalibrationTable t = CalibrationTable::defaults();
    for (int e = 0; e < 5; ++e) {
        t.range[e] = static_cast<float>(e + 1);               // 1, 2, 3, 4, 5
        t.cardGain[e] = 1.0f + 0.5f * static_cast<float>(e);  // 1, 1.5, 2, ...
        t.transform[e][0] = {0.5f, 0.25f, -1.0f, 99.0f};      // column 3 must be ignored
    }
    return t;
}

TEST(ColourCorrection, ConvertsWithTheClampedRangeIndex) {
    ColourCorrection cc;
    CalibrationTable t = distinctTable();
    cc.calibrationStore(t, true);
    // X = (0.5 r + 0.25 g - b) x range x gain, in double precision
    const double base = 0.5 * 100 + 0.25 * 40 - 1.0 * 10;  // 50
    const struct {
        std::int16_t range;
        double expected;
    } cases[] = {{0, base * 1 * 1.0}, {1, base * 2 * 1.5},  {2, base * 3 * 2.0},
                 {4, base * 3 * 2.0}, {-1, base * 1 * 1.0}, {32767, base * 3 * 2.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(cc.rgbToXyz(100, 40, 10, 0, c.range), c.expected);
    // a negative weighted sum gives exactly 0
    EXPECT_EQ(cc.rgbToXyz(0, 0, 10, 0, 1), 0.0);
    // a row outside 0..2 converts nothing
    EXPECT_EQ(cc.rgbToXyz(1, 1, 1, 3, 0), 0.0);
}

TEST(ColourCorrection, ANewTableTakesEffectAtTheNextConversion) {
    ColourCorrection cc;
    EXPECT_EQ(cc.rgbToXyz(1, 2, 3, 1, 0), 2);
    EXPECT_FALSE(cc.cacheStale());
    CalibrationTable t = CalibrationTable::defaults();
    t.cardGain[0] = 4.0f;
    cc.calibrationStore(t, true);
    EXPECT_TRUE(cc.cacheStale());
    EXPECT_EQ(cc.rgbToXyz(1, 2, 3, 1, 0), 8);
    // changing the caller's table afterwards does not reach the store
    t.cardGain[0] = 100.0f;
    EXPECT_EQ(cc.rgbToXyz(1, 2, 3, 1, 0), 8);
}

TEST(SrgbMatrix, ClearDefaultSetAndConvert) {
    chroma::SrgbMatrix m;
    EXPECT_EQ(m.toXyz(1, 1, 1), (std::array<double, 3>{0, 0, 0}));  // zero before loading
    m.clrSrgbMtrx2();
    EXPECT_EQ(m.toXyz(1, 2, 3), (std::array<double, 3>{1000, 2000, 3000}));
    m.loadDefaultSrgb();
    EXPECT_EQ(m.values()[0][0], 0.031986551);
    EXPECT_EQ(m.values()[1][2], -0.010300622);
    EXPECT_EQ(m.values()[2][1], -0.014937825);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(m.values()[r][3], 0.0);
    // no clamping: a blue-only reading has a negative Y
    EXPECT_LT(m.toXyz(0, 0, 100)[1], 0.0);
    chroma::Matrix34 in{};
    in[0] = {1, 2, 3, 0.5};
    m.setSrgbMtrx2(in);
    EXPECT_DOUBLE_EQ(m.toXyz(1, 1, 1)[0], (1 + 2 + 3 + 0.5) * 1000);
}

// Range 0 reads a light as (r, g, b) with gain 1.055 and factor 2; range 1
// has the red and green rows swapped, gain 1 and factor 1: the same X, Y, Z
// needs channels (2.11 g, 2.11 r, 2.11 b) in range 1. A range whose
// conversion cannot be inverted leaves the channels as read.
TEST(CalibrationTable, ChannelsOfOneRangeInAnother) {
    chroma::CalibrationTable t = chroma::CalibrationTable::defaults();
    t.cardGain[0] = 1.055f;
    t.range[0] = 2.0f;
    t.transform[1][0] = {0, 1, 0, 0};
    t.transform[1][1] = {1, 0, 0, 0};
    const std::array<double, 3> read{10.0, 20.0, 30.0};
    const double k = 2.0 * static_cast<double>(1.055f);
    const auto in1 = chroma::channelsInRange(t, read, 0, 1);
    EXPECT_NEAR(in1[0], 20.0 * k, 1e-9);
    EXPECT_NEAR(in1[1], 10.0 * k, 1e-9);
    EXPECT_NEAR(in1[2], 30.0 * k, 1e-9);
    const auto back = chroma::channelsInRange(t, in1, 1, 0);
    for (std::size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(back[c], read[c], 1e-9);

    t.cardGain[2] = 0.0f;  // range 2 converts everything to 0
    EXPECT_EQ(chroma::channelsInRange(t, read, 0, 2), read);
}

// The free functions work on the correction installed, and on a default one
// of the process again once it is taken away; a table changed in place takes
// effect when it is put in force.
TEST(ColourCorrection, FreeFunctionsForwardToTheOneInstalled) {
    ColourCorrection mine;
    ColourCorrection* before = chroma::installColourCorrection(&mine);
    EXPECT_EQ(&chroma::colourCorrection(), &mine);
    CalibrationTable t = CalibrationTable::defaults();
    t.cardGain[1] = 3.0f;
    chroma::calibrationStore(t, true);
    EXPECT_EQ(mine.table().cardGain[1], 3.0f);
    EXPECT_EQ(chroma::rgbToXyz(1, 2, 3, 1, 1), 6);

    mine.table().range[1] = 2.0f;
    EXPECT_EQ(chroma::rgbToXyz(1, 2, 3, 1, 1), 6);  // not yet in force
    mine.calibrationStore(mine.table(), true);
    EXPECT_EQ(chroma::rgbToXyz(1, 2, 3, 1, 1), 12);

    EXPECT_EQ(chroma::installColourCorrection(before), &mine);
    EXPECT_NE(&chroma::colourCorrection(), &mine);
}
