// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The characterisation plan's grammar: lines expanded into steps, the
// shipped plan, and a bad line refused with its number.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "Plan.h"

namespace chroma::report {
namespace {

// Each test hands plan text to parsePlan and reads back either steps or an error. Here the text
// mixes a comment, a blank line, a CRLF ending and leading spaces, none of which may disturb the
// steps. Steps come out in the order of the plan's lines, and within a line the illuminance
// changes slowest, so the checks can address them by index.
TEST(Plan, ALineGivesAStepForEveryIlluminanceRangeSpeedAndCompensation) {
    const PlanParse p = parsePlan(
        "# a comment\n"
        "\n"
        "linearity D65@0.1..1000lx/5 range=0,1 speed=0\r\n"
        "  ir A@200lx ir=0..127:64,127 readings=50\n"
        "dark range=2 speed=3..5\n");
    ASSERT_EQ(p.error, "");
    // This must stop the test on a mismatch, because the lines below index up to step 15. The
    // terms are 5 illuminances x 2 ranges, 3 compensations and 3 speeds.
    ASSERT_EQ(p.steps.size(), 10u + 3u + 3u);
    // five illuminances a decade apart, the ends as written, each in ranges 0 and 1
    const double lux[] = {0.1, 1, 10, 100, 1000};
    for (std::size_t i = 0; i < 5; ++i)
        for (std::size_t r = 0; r < 2; ++r) {
            // The range changes fastest: 100 lx (i = 3) in range 1 is step 7.
            const PlanStep& s = p.steps[2 * i + r];
            EXPECT_EQ(s.study, Study::Linearity);
            EXPECT_EQ(s.light, "D65");
            EXPECT_NEAR(s.lux, lux[i], lux[i] * 1e-12);
            EXPECT_EQ(s.range, static_cast<int>(r));
            // The comment and the blank line count too, so a step points at the line an editor
            // shows.
            EXPECT_EQ(s.line, 3);
            EXPECT_FALSE(s.ir);
            EXPECT_EQ(s.maxReadings, kDefaultMaxReadings);
        }
    // 0..127:64 is 0 and 64 (128 lies beyond the last), then 127
    EXPECT_EQ(*p.steps[10].ir, 0);
    EXPECT_EQ(*p.steps[11].ir, 64);
    EXPECT_EQ(*p.steps[12].ir, 127);
    EXPECT_EQ(p.steps[10].maxReadings, 50);
    // The text spells out range and speed even where the plan left them at their default of 0.
    EXPECT_EQ(stepText(p.steps[11]), "ir A@200lx range=0 speed=0 ir=64");
    EXPECT_EQ(p.steps[13].study, Study::Dark);
    EXPECT_EQ(p.steps[13].light, "");
    // Step 15 is the last of the dark line, so FIRST..LAST includes its last value: 3, 4, 5.
    EXPECT_EQ(p.steps[15].speed, 5);
    EXPECT_EQ(stepText(p.steps[13]), "dark range=2 speed=3");
}

TEST(Plan, TheShippedPlanParses) {
    // Binary mode passes the file's line endings to the parser unchanged.
    std::ifstream file(CHROMA_DEFAULT_PLAN, std::ios::binary);
    ASSERT_TRUE(file);
    std::stringstream text;
    text << file.rdbuf();
    const PlanParse p = parsePlan(text.str());
    ASSERT_EQ(p.error, "");
    // linearity 10 x 3 x 2, noise 6 x 3, ranges 3 + 3 + 2, ir 2 x 9,
    // accuracy 8, dark 3 x 6
    EXPECT_EQ(p.steps.size(), 60u + 18u + 8u + 18u + 8u + 18u);
}

TEST(Plan, ABadLineIsRefusedWithItsNumber) {
    struct Row {
        const char* text;
        const char* error;
    };
    // Messages are compared whole, so a change of wording in the parser needs the same change
    // here. The last row keeps each option within its own limits and fails on the product alone:
    // 100 illuminances x 128 compensations x 3 ranges is 38400 steps.
    const Row rows[] = {
        {"measure D65@100lx",
         "line 1: a study (linearity, noise, ranges, ir, accuracy or dark), not \"measure\""},
        {"# fine\nnoise", "line 2: a light and its illuminance after \"noise\", such as D65@100lx"},
        {"noise D65", "line 1: LIGHT@LUX, such as D65@100lx, not \"D65\""},
        {"noise D65@100", "line 1: an illuminance such as 100lx or 0.1..50000lx/12, not \"100\""},
        {"noise D65@0lx", "line 1: an illuminance above 0 and at most 1e6 lx, not \"0lx\""},
        {"noise D65@1..10lx/1",
         "line 1: a count of 2 to 100 illuminances after \"lx/\" in \"1..10lx/1\""},
        {"noise D65@10..1lx/3", "line 1: a first illuminance below the last in \"10..1lx/3\""},
        {"noise D6<5@1lx",
         "line 1: a light's name of letters, digits and \":.,+-_\", not \"D6<5\""},
        {"noise D65@1lx range=3", "line 1: range=: values from 0 to 2, not \"3\""},
        {"noise D65@1lx speed=0..",
         "line 1: speed=: FIRST..LAST[:STEP] of whole numbers, not \"0..\""},
        {"noise D65@1lx ir=0..127:0", "line 1: ir=: a step of at least 1 in \"0..127:0\""},
        {"noise D65@1lx range=0,",
         "line 1: range=: a whole number, or FIRST..LAST[:STEP], not \"\""},
        {"noise D65@1lx range=0 range=1", "line 1: \"range=\" once"},
        {"noise D65@1lx readings=0",
         "line 1: readings=: a whole number from 1 to 10000, not \"0\""},
        {"noise D65@1lx fast", "line 1: an option range=, speed=, ir= or readings=, not \"fast\""},
        {"dark\n\nlinearity D65@0.1..1e5lx/100 ir=0..127 range=0..2",
         "line 3: the plan would have more than 5000 steps"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const PlanParse p = parsePlan(r.text);
        EXPECT_EQ(p.error, r.error);
        // The last row opens with a good "dark" line, yet no step of it may survive: a refused
        // plan is empty, not cut short.
        EXPECT_TRUE(p.steps.empty());
    }
}

TEST(Plan, AnyBytesGiveAPlanOrALineNamed) {
    // The fixed seed gives the same 3000 texts on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // Drawing mostly from the grammar's own characters gets texts further into the parser than
    // arbitrary bytes would. The bytes of a UTF-8 byte order mark are drawn singly, so they also
    // turn up out of order.
    const std::string alphabet = "linearty noisdkcu D65A@.0123456789lx/=,:rgpe#\r\n\t\xEF\xBB\xBF-";
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        // Lengths run from 0 to 79, so an empty text can occur as well.
        const int n = static_cast<int>(random() % 80);
        for (int k = 0; k < n; ++k)
            text += alphabet[random() % alphabet.size()];
        const PlanParse p = parsePlan(text);
        if (!p.error.empty()) {
            // Searching backwards from position 0 can only match at the start, which makes this a
            // test for the prefix.
            EXPECT_EQ(p.error.rfind("line ", 0), 0u) << text;
            EXPECT_TRUE(p.steps.empty());
        }
        EXPECT_LE(p.steps.size(), static_cast<std::size_t>(kMaxPlanSteps));
    }
}

}  // namespace
}  // namespace chroma::report
