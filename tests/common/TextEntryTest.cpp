// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>

#include "TextEntry.h"

TEST(TextEntry, CutAtReturn) {
    const struct {
        const char* in;
        int position;
        const char* out;
    } cases[] = {{"127", 0, "127"}, {"127\r", 4, "127"}, {"12\r7\r", 3, "12"}, {"\r", 1, ""},
                 {"", 0, ""},       {"12\n", 0, "12\n"}, {"5\r\n", 2, "5"}};
    for (const auto& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(chroma::cutAtReturn(text), c.position) << c.in;
        EXPECT_EQ(text, c.out);
    }
}

// A message quotes an entry on one line and short, never cutting a character
// in two: "é" is two bytes, "€" three.
TEST(TextEntry, ShownInMessage) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"Office LED", "Office LED"},
        {"a\r\nb\tc\x7f", "a??b?c?"},
        {std::string(40, 'x'), std::string(40, 'x')},
        {std::string(41, 'x'), std::string(40, 'x') + "..."},
        {std::string(39, 'x') + "\xc3\xa9" + "y", std::string(39, 'x') + "..."},
        {std::string(38, 'x') + "\xc3\xa9" + "y", std::string(38, 'x') + "\xc3\xa9..."},
        {std::string(38, 'x') + "\xe2\x82\xac" + "y", std::string(38, 'x') + "..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chroma::shownInMessage(c.in), c.out) << c.in;
}

// The compensation box takes one number that rounds to a 32-bit integer.
// Numbers too small for a double are 0, as the C library reads them: an
// entry such as 5e-616 used to be refused although 5e-300 was taken.
TEST(TextEntry, CompensationEntry) {
    const struct {
        const char* in;
        std::optional<std::int32_t> out;
    } cases[] = {
        {"127", 127},
        {" -12 ", -12},
        {"+2.5", 2},
        {"3.5", 4},
        {"0x1F", 31},
        {"-0X10", -16},
        {"2.5e2", 250},
        {"5e-300", 0},
        {"5e-616", 0},
        {"-1e-400", 0},
        {"0x1p-2000", 0},
        {"0.5e-330", 0},
        {"1e400", {}},
        {"2147483648", {}},
        {"-2147483648", INT32_MIN},
        {"", {}},
        {"12 3", {}},
        {"0x", {}},
        {"- 5", {}},
        {"inf", {}},
        {"nan", {}},
        {"5\n", {}},
        {"+-5", {}},
        // an exponent of two signs is no exponent (the whole entry no number)
        {"0x1p+-5", {}},
        {"-0x0p+-9623", {}},
        {"1e+-5", {}},
        {"0x1p-2", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chroma::compensationEntry(c.in), c.out) << c.in;
}

// A white point box reads the number at the start of its entry.
TEST(TextEntry, LeadingNumber) {
    const struct {
        const char* in;
        double out;
    } cases[] = {
        {"128", 128.0},      {"  .5", 0.5},         {"-3.25e1 lx", -32.5}, {"7e", 7.0},
        {"1e-616", 0.0},     {"0.00001e-400", 0.0}, {"abc", 0.0},          {"", 0.0},
        {"1e999", HUGE_VAL}, {"-1e999", -HUGE_VAL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chroma::leadingNumber(c.in), c.out) << c.in;
}
