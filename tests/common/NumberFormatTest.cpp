// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "NumberFormat.h"

using chroma::formatGeneral;
using chroma::formatPattern;
using chroma::formatRoundTrip;

TEST(NumberFormat, LabelPatterns) {
    const struct {
        double value;
        const char* pattern;
        const char* text;
    } cases[] = {
        // the label examples
        {0.31272, "###.0000", ".3127"},
        {6504.4, "####", "6504"},
        {0, "####", ""},
        {0.5, "####.000", ".500"},
        {123456.78, "######.0", "123456.8"},
        {0.04, "##0.0", "0.0"},
        {37, "####0", "37"},
        {0, "####.000", ".000"},
        {9.999, "####.00", "10.00"},
        {0, "###.00", ".00"},
        {1.234, "##0.0", "1.2"},
        {0, "####.0", ".0"},
        {0, "####0", "0"},
        {0.01, "0.00", "0.01"},
        {0.5, ".000", ".500"},
        {5, "#", "5"},
        {0, "#", ""},
        {7, "0", "7"},
        // halves away from zero, judged on the decimal value
        {0.125, "0.00", "0.13"},
        {2.675, "0.00", "2.68"},
        {1.005, "0.00", "1.01"},
        {-0.125, "0.00", "-0.13"},
        {6504.5, "####", "6505"},
        {-6504.5, "####", "-6505"},
        {0.00005, "###.0000", ".0001"},
        {0.99995, "###.0000", "1.0000"},
        {999.95, "####.0", "1000.0"},
        // more integer digits than places; negatives
        {123456789, "####", "123456789"},
        {-0.0033, "###.0000", "-.0033"},
        {-1500, "####", "-1500"},
        {-0.00001, "###.0000", "-.0000"},  // rounds to zero: still below zero
        {-0.3, "####", ""},                // no digit at all: no lone sign
        {1e20, "####", "100000000000000000000"},
        {1e-20, "####.0", ".0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + std::to_string(c.value));
        ASSERT_TRUE(formatPattern(c.value, c.pattern).has_value());
        EXPECT_EQ(*formatPattern(c.value, c.pattern), c.text);
    }
}

TEST(NumberFormat, UndefinedValuesHaveNoText) {
    EXPECT_FALSE(formatPattern(std::nan(""), "####.0"));
    EXPECT_FALSE(formatPattern(std::numeric_limits<double>::infinity(), "####"));
    EXPECT_FALSE(formatGeneral(-std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(formatRoundTrip(std::nan("")));
}

TEST(NumberFormat, GeneralFormat) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{117, "117"},         {0, "0"},
                 {0.5, "0.5"},         {-2.25, "-2.25"},
                 {0.1, "0.1"},         {1.0 / 3, "0.333333333333333"},
                 {255, "255"},         {123456.78, "123456.78"},
                 {0.00012, "0.00012"}, {1e20, "1e+20"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatGeneral(c.value).value(), c.text) << c.value;
}

TEST(NumberFormat, RoundTripReadsBackTheSameValue) {
    for (double v : {0.1, 0.31272, 1.0 / 3, 6507.0, -0.0033, 1e-300}) {
        const std::string text = *formatRoundTrip(v);
        EXPECT_EQ(std::stod(text), v) << text;
    }
    EXPECT_EQ(*formatRoundTrip(6507.0), "6507");
    EXPECT_EQ(*formatRoundTrip(254.95529f), "254.95529");
}
