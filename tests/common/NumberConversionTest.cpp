// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "NumberConversion.h"

using chroma::toInt16;
using chroma::toInt32;

TEST(NumberConversion, HalvesGoToTheEvenNeighbour) {
    const struct {
        double in;
        int out;
    } cases[] = {{0.5, 0},       {1.5, 2},         {2.5, 2},          {3.5, 4},    {-0.5, 0},
                 {-1.5, -2},     {-2.5, -2},       {2.4999, 2},       {2.5001, 3}, {6506.5, 6506},
                 {6507.5, 6508}, {32767.4, 32767}, {-32768.5, -32768}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        ASSERT_TRUE(toInt16(c.in).has_value());
        EXPECT_EQ(*toInt16(c.in), c.out);
        EXPECT_EQ(*toInt32(c.in), c.out);
    }
}

TEST(NumberConversion, OverflowAndNonNumbersHaveNoResult) {
    EXPECT_FALSE(toInt16(32767.5));  // rounds to 32768
    EXPECT_FALSE(toInt16(-32768.6));
    EXPECT_FALSE(toInt16(1e9));
    EXPECT_FALSE(toInt16(std::nan("")));
    EXPECT_FALSE(toInt16(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(*toInt32(2147483647.4), 2147483647);
    EXPECT_FALSE(toInt32(2147483647.5));
    EXPECT_EQ(*toInt32(-2147483648.0), -2147483647 - 1);
    EXPECT_FALSE(toInt32(-2147483649.0));
}
