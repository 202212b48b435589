// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <cmath>

#include "CommandLine.h"
#include "OleDate.h"
#include "Platform.h"
#include "Presentation.h"

using namespace chroma;

// Each row runs a slot's number through slotText and compares the whole string, so the padding
// after the label, the missing zero before the point and the unit all count.
TEST(Presentation, SlotTexts) {
    const struct {
        int slot;
        // The gain is a percentage on top of the scale: Lux 100 with gain 10 and scale 1 reads
        // 110.0, and Y 250 with gain -5 reads 237.5. A scale of 0 brings the reading to zero
        // whatever the value.
        double value, gain, scale;
        const char* text;
    } cases[] = {
        {1, 0, 0, 1, "Green=  .000"},
        {2, 9.999, 0, 1, "Blue=   10.00"},  // pattern chosen before formatting
        {0, 0.5, 0, 1, "Red=    .500"},
        {0, 123.456, 0, 1, "Red=    123.5"},
        {3, 0, 0, 1, "Clear=    .00 %/value"},
        {3, 0.0123, 0, 1, "Clear=    1.23 %/value"},
        {4, 0.31272, 0, 1, "x=      .3127"},
        {6, 0, 0, 1, "CCT=    "},
        {6, 6507, 0, 1, "CCT=    6507"},
        {6, -1500, 0, 1, "CCT=    -1500"},
        {9, -0.00013, 0, 1, "Duv=    -.0001"},
        {10, 100, 10.0, 1.0, "Lux=    110.0"},
        {10, 100, 0, 0, "Lux=    .0"},  // before the calibration is loaded
        {12, 250, -5.0, 1.0, "Y=      237.5"},
        {14, 37, 0, 1, "Raw Red=    37"},
        {14, 0, 0, 1, "Raw Red=    0"},
        {17, 1.234, 0, 1, "Red Noise=   1.2 %/value"},
        {19, 0.04, 0, 1, "Blue Noise=  0.0 %/value"},
        {20, 123456.78, 0, 1, "Card FSR=123456.8"},
        {21, 375, 0, 1, "DUT FSR=  375.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(slotText(c.slot, c.value, c.gain, c.scale).value(), c.text);
    // An infinite or NaN value, or a slot number without a text, gives an empty result instead of
    // a string, so a caller must check before using it.
    EXPECT_FALSE(slotText(20, INFINITY, 0, 1));
    EXPECT_FALSE(slotText(4, NAN, 0, 1));
    EXPECT_FALSE(slotText(23, 1, 0, 1));
}

TEST(Presentation, TooltipsNameWhatEachValueIsAndItsUnit) {
    struct Case {
        Slot slot;
        const char* says;
    };
    const Case cases[] = {
        {Slot::Cct, ", K"},      {Slot::Lux, "lx"},        {Slot::x, "CIE 1931"},
        {Slot::v, "CIE 1960"},   {Slot::Duv, "Planckian"}, {Slot::RedNoise, "%"},
        {Slot::RawBlue, "code"}, {Slot::Y, "lux"},         {Slot::DutFsr, "card gain"},
    };
    // Only a fragment is looked for, so a tooltip can be reworded as long as it keeps its unit or
    // standard.
    for (const Case& c : cases)
        EXPECT_NE(std::string(slotTooltip(slotIndex(c.slot))).find(c.says), std::string::npos)
            << slotIndex(c.slot);
    for (int slot = 0; slot < kSlotCount; ++slot)
        EXPECT_STRNE(slotTooltip(slot), "") << slot;
    // One past the last slot gives an empty string, not a null pointer, which EXPECT_STREQ would
    // tell apart.
    EXPECT_STREQ(slotTooltip(kSlotCount), "");
}

// The caption's argument counts tenths of a percent, so 25 reads +2.5%. Zero carries no sign, and
// -5 must keep its minus although its whole part is 0.
TEST(Presentation, GainCaptionAndSpeeds) {
    EXPECT_EQ(gainAdjustCaption(25), "+2.5%");
    EXPECT_EQ(gainAdjustCaption(-5), "-0.5%");
    EXPECT_EQ(gainAdjustCaption(0), "0.0%");
    EXPECT_EQ(gainAdjustCaption(5000), "+500.0%");
    EXPECT_EQ(gainAdjustCaption(-1000), "-100.0%");
    const char* captions[] = {"1x", "4x", "16x", "64x", "256x", "1024x"};
    // Setting v stands for a factor of 4 to the power v, split in two: the remainder switches the
    // 4x on and the quotient picks the resolution. For v = 3 both are 1, captioned 64x.
    for (int v = 0; v < 6; ++v) {
        EXPECT_STREQ(speedSetting(v).caption, captions[v]);
        EXPECT_EQ(speedSetting(v).enable4x, v % 2);
        EXPECT_EQ(speedSetting(v).resolution, v / 2);
    }
}

TEST(CommandLine, OptionsAndMessages) {
    struct Case {
        std::vector<std::string> args;
        std::string tag;
        bool invert;
        std::vector<std::string> messages;
    };
    // Options match in either case, and -d also as /d. The word after -d is taken as its value
    // even if it looks like an option: in "-d -wa" the name is refused and invert stays off. An
    // empty name passes silently.
    const Case cases[] = {
        {{}, "", false, {}},
        {{"-D", "MyFile"}, "MyFile", false, {}},
        {{"/d", "x.txt", "-WA"}, "x.txt", true, {}},
        {{"-d"}, "", false, {"Filename not specified.", "Invalid filename."}},
        {{"-d", "-wa"}, "", false, {"Invalid filename."}},
        {{"-d", "", "x"}, "", false, {"Invalid argument: x"}},
        {{"bogus", ""}, "", false, {"Invalid argument: bogus", "Invalid argument: "}},
        {{"--count", "abc"}, "", false, {"Invalid argument: --count abc"}},
        {{"--count"}, "", false, {"Invalid argument: --count"}},
        {{"--display=bar"}, "", false, {"Invalid argument: --display=bar"}},
    };
    for (const auto& c : cases) {
        // Fresh boxes for each case keep the messages of one row out of the next.
        ScriptedMessageBoxes boxes;
        const StartOptions o = parseCommandLine(c.args, boxes);
        EXPECT_EQ(o.coeffFileTag, c.tag);
        EXPECT_EQ(o.enableInvert, c.invert);
        EXPECT_EQ(boxes.texts(), c.messages);
    }
    ScriptedMessageBoxes boxes;
    // A value may follow its option after '=' or as the next word; both forms are mixed here.
    const StartOptions o = parseCommandLine(
        {"--simulate=A@30lx", "--headless", "--count", "20", "--csv", "log.csv"}, boxes);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(o.simulate, "A@30lx");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.count, 20);
    EXPECT_EQ(o.csvFile, "log.csv");
    EXPECT_EQ(parseCommandLine({"--simulate"}, boxes).simulate, "");
    EXPECT_EQ(parseCommandLine({"--display=XY"}, boxes).display, 1);
    EXPECT_EQ(parseCommandLine({"--display=uv"}, boxes).display, 0);
    EXPECT_EQ(parseCommandLine({"--display=bars"}, boxes).display, 2);
    // The same boxes served all the parses since the full command line, so this also shows that a
    // bare --simulate and each display name raise no message.
    EXPECT_TRUE(boxes.shown().empty());
}

TEST(Platform, OsVersionClass) {
    EXPECT_EQ(osVersionClass("6.1.0-18-amd64"), 64);
    EXPECT_EQ(osVersionClass("5.10.0"), 32);
    // The major number is compared as a number: as text, "10" would sort before "6".
    EXPECT_EQ(osVersionClass("10.0"), 64);
    EXPECT_EQ(osVersionClass("garbage"), 0);
    EXPECT_NE(probeOsVersion(), 0);
    // A file that does not exist yields the date 0.0 rather than an error.
    EXPECT_EQ(programFileDate("/nonexistent", "x"), 0.0);
}
