#include <gtest/gtest.h>

#include <string>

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
