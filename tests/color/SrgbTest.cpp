// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <cmath>

#include "Srgb.h"

using chroma::SrgbConverter;
using Rgb = std::array<double, 3>;

TEST(Srgb, TransferFunctionEncodesFullScaleExactly) {
    EXPECT_EQ(chroma::srgbEncode(1.0), 1.0);
    EXPECT_EQ(chroma::srgbEncode(0.0), 0.0);
    EXPECT_DOUBLE_EQ(chroma::srgbEncode(0.002), 12.92 * 0.002);
    EXPECT_NEAR(chroma::srgbEncode(0.18), 0.4613561, 1e-6);
}

TEST(Srgb, BrightestChannelIs255WhateverTheBrightness) {
    SrgbConverter c;
    Rgb first{}, rgb{};
    const auto p1 = c.xyzToSrgb({41.24, 21.26, 1.93}, first, -1);  // sRGB red
    ASSERT_TRUE(p1);
    EXPECT_EQ(first[0], 255);
    for (double scale : {0.001, 3.0, 1e6}) {
        const auto p = c.xyzToSrgb({41.24 * scale, 21.26 * scale, 1.93 * scale}, rgb, -1);
        EXPECT_EQ(p, p1) << scale;
        EXPECT_EQ(rgb, first);
    }
    EXPECT_EQ(*p1, static_cast<int>(first[0]) + 256 * static_cast<int>(first[1]) +
                       65536 * static_cast<int>(first[2]));
    // D65 white: all three near full scale
    ASSERT_TRUE(c.xyzToSrgb({95.047, 100, 108.883}, rgb, -1));
    for (double v : rgb)
        EXPECT_GE(v, 254);
}

TEST(Srgb, GreyReference) {
    SrgbConverter c;
    Rgb rgb{};
    const std::array<double, 3> grey{95.047 * 0.3, 30, 108.883 * 0.3};
    ASSERT_EQ(*c.xyzToSrgb(grey, rgb, 0), 0);  // mode 0: linear RGB out
    EXPECT_NEAR(rgb[1], 30 * 1.0, 0.05);
    EXPECT_EQ(c.greyReference(), 0.0);
    ASSERT_TRUE(c.xyzToSrgb(grey, rgb, 1));
    EXPECT_GT(c.greyReference(), 0.0);
    EXPECT_EQ(rgb[1], 117);  // floor(255 (1.055 0.18^(1/2.4) - 0.055))
    ASSERT_TRUE(c.xyzToSrgb(grey, rgb, -1));
    EXPECT_EQ(rgb[1], 117);
    ASSERT_TRUE(c.xyzToSrgb({grey[0] * 10, grey[1] * 10, grey[2] * 10}, rgb, -1));
    EXPECT_EQ(rgb, (Rgb{255, 255, 255}));  // brighter saturates
}

TEST(Srgb, ZeroDivisorHasNoResultAndKeepsTheOutput) {
    SrgbConverter c;
    Rgb rgb{1, 2, 3};
    EXPECT_FALSE(c.xyzToSrgb({0, 0, 0}, rgb, -1));
    EXPECT_EQ(rgb, (Rgb{1, 2, 3}));
    EXPECT_FALSE(c.xyzToSrgb({0, 0, 0}, rgb, 1));  // grey with peak 0
    EXPECT_EQ(c.greyReference(), 0.0);
    // a grey reference from negative green is negative: later readings fault
    // until the next grey reading clears it
    ASSERT_TRUE(c.xyzToSrgb({10, -5, 0}, rgb, 1));
    EXPECT_LT(c.greyReference(), 0.0);
    EXPECT_FALSE(c.xyzToSrgb({95, 100, 108}, rgb, -1));
    c.xyzToSrgb({95, 100, 108}, rgb, 0);
    EXPECT_TRUE(c.xyzToSrgb({95, 100, 108}, rgb, -1));
}

TEST(Srgb, GuessColor) {
    const struct {
        double x, y;
        const char* name;
    } cases[] = {
        {0.32, 0.33, "Grey dxy=0.01"},        {0.3127, 0.3290, "Grey dxy=0.00"},
        {0.64, 0.33, "Red dxy=0.00"},         {0.70, 0.29, "Red dxy=0.07"},
        {0.15, 0.06, "Blue dxy=0.00"},        {0.42, 0.50, "Yellow dxy=0.01"},
        {0.30, 0.60, "Green dxy=0.00"},       {0.2246, 0.3287, "Cyan dxy=0.00"},
        {0.3209, 0.1542, "Magenta dxy=0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(*chroma::guessColor(c.x, c.y), c.name) << c.x << "," << c.y;
    EXPECT_FALSE(chroma::guessColor(std::nan(""), 0.3));
}

// xyzToSrgb works on the converter installed: its grey reference is that
// converter's and no other's.
TEST(Srgb, FreeConversionUsesTheConverterInstalled) {
    SrgbConverter mine;
    SrgbConverter* before = chroma::installSrgbConverter(&mine);
    EXPECT_EQ(&chroma::srgbConverter(), &mine);
    Rgb rgb{};
    ASSERT_TRUE(chroma::xyzToSrgb({20.0, 21.0, 23.0}, rgb, 1));  // takes a grey reference
    EXPECT_GT(mine.greyReference(), 0.0);
    EXPECT_EQ(chroma::installSrgbConverter(before), &mine);
    EXPECT_NE(&chroma::srgbConverter(), &mine);
    SrgbConverter fresh;
    EXPECT_EQ(fresh.greyReference(), 0.0);
}
