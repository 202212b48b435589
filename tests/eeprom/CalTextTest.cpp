// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "CalText.h"
#include "EepromError.h"
#include "OleDate.h"
#include "modCommonFunctions.h"

using namespace chroma;

// Checks how calibration values pass between memory, text and image bytes: day-number dates,
// single-precision numbers, the line reader built for calibration files, and the raw byte copies.
// The number tests come before the reader tests because the reader reports the same number
// refusals, with line and item put in front. Text that cannot be converted raises an EepromError
// of kind Conversion, while the date functions return an empty result instead. Expected values and
// messages are compared exactly, apart from date numbers, which get a tolerance.
TEST(OleDate, BothWays) {
    const struct {
        CivilDateTime t;
        double ole;
        const char* text;
    } cases[] = {
        {{1899, 12, 30, 0, 0, 0}, 0.0, "1899-12-30"},
        {{1900, 1, 1, 0, 0, 0}, 2.0, "1900-01-01"},
        {{2010, 5, 12, 14, 3, 9}, 40310 + 50589.0 / 86400, "2010-05-12 14:03:09"},
        {{2011, 2, 1, 16, 42, 27}, 40575 + 60147.0 / 86400, "2011-02-01 16:42:27"},
        {{1899, 12, 29, 6, 0, 0}, -1.25, "1899-12-29 06:00:00"},
        {{2024, 2, 29, 23, 59, 59}, 45351 + 86399.0 / 86400, "2024-02-29 23:59:59"},
    };
    // Each row is checked in both directions. The row at -1.25 pins the rule for days before the
    // zero date: the whole part counts days back, but the fraction still runs forward from
    // midnight, so -1 is 29 December and .25 is 06:00.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(toOleDate(c.t), c.ole, 1e-9);
        // Exact equality needs rounding to the whole second, since a fraction such as 50589/86400
        // has no exact double. 50589 is 14*3600 + 3*60 + 9.
        EXPECT_EQ(fromOleDate(c.ole).value(), c.t);
        // A time of exactly midnight is left out of the text, so whole day numbers give the date
        // alone.
        EXPECT_EQ(formatOleDate(c.ole), c.text);
        EXPECT_NEAR(parseOleDate(c.text).value(), c.ole, 1e-9);
    }
    // NaN and numbers far beyond the calendar give no date rather than a wrapped one.
    EXPECT_FALSE(fromOleDate(std::nan("")));
    EXPECT_FALSE(fromOleDate(1e300));
    for (const char* bad : {"", "2010-13-01", "2010-02-30", "2010-05-12 25:00", "yesterday",
                            "2010-05-12 10:00:00 junk", "2010-05/12"})
        EXPECT_FALSE(parseOleDate(bad)) << bad;
    // Slashes are accepted when both separators match, and the seconds may be left out: 14:03 is
    // 50580 s. The mixed form 2010-05/12 is among the refused texts above.
    EXPECT_NEAR(*parseOleDate("2010/05/12 14:03"), 40310 + 50580.0 / 86400, 1e-9);
}

TEST(CalText, SinglesInTheShortestTextThatReadsBack) {
    // The rows pin where the notation changes: 9999999 is still plain and 12345678 takes an
    // exponent; 0.0001234 is plain and 0.00001 is not. 16777217 has no single of its own, so the
    // literal is already 16777216 before it is formatted. The nine-digit row lies about 4.79E-7
    // from 10.000072, just over half the step between neighbouring singles there, so eight digits
    // would read back as another value.
    const struct {
        float value;
        const char* text;
    } cases[] = {{0.0f, "0"},
                 {-0.0f, "-0"},
                 {1.0f, "1"},
                 {-0.25f, "-0.25"},
                 {0.9876543f, "0.9876543"},
                 {0.1f, "0.1"},
                 {1.0f / 3.0f, "0.33333334"},
                 {1.0000001f, "1.0000001"},
                 {std::bit_cast<float>(0x4120004Cu), "10.0000725"},  // nine digits
                 {3.14159274f, "3.1415927"},
                 {100.0f, "100"},
                 {1234567.0f, "1234567"},
                 {9999999.0f, "9999999"},
                 {12345678.0f, "1.2345678E+07"},
                 {16777217.0f, "1.6777216E+07"},
                 {1e20f, "1E+20"},
                 {0.0001234f, "0.0001234"},
                 {0.00001f, "1E-05"},
                 {1e-40f, "1E-40"},  // subnormal
                 {std::numeric_limits<float>::denorm_min(), "1E-45"},
                 {FLT_MIN, "1.1754944E-38"},
                 {FLT_MAX, "3.4028235E+38"},
                 {-FLT_MAX, "-3.4028235E+38"},
                 {std::numeric_limits<float>::quiet_NaN(), "NaN"},
                 {std::numeric_limits<float>::infinity(), "Inf"},
                 {-std::numeric_limits<float>::infinity(), "-Inf"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatSingle(c.value), c.text) << c.value;
}

TEST(CalText, EveryFiniteSingleReadsBackBitForBit) {
    // A spread of bit patterns over the whole range: both signs, subnormals,
    // every exponent.
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 2039) {
        // The counter is 64 bits wide so that it can pass 0xFFFFFFFF and end the loop; bit_cast
        // needs a source of the float's own size, hence the narrowing.
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        if (!std::isfinite(value))
            continue;
        const std::string text = formatSingle(value);
        // Bits are compared because -0 and 0 are equal as floats, so a lost sign would go
        // unnoticed. The assertion stops at the first mismatch instead of reporting up to two
        // million.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(parseSingle(text)), bits) << text;
    }
    // The stride of 2039 can step over the edge values, so these are named one by one.
    for (float value : {0.1f, 1.0f / 3.0f, 16777217.0f, 1e-40f, -0.0f, FLT_MAX, FLT_MIN, -FLT_MIN,
                        std::numeric_limits<float>::denorm_min()})
        EXPECT_EQ(std::bit_cast<std::uint32_t>(parseSingle(formatSingle(value))),
                  std::bit_cast<std::uint32_t>(value))
            << value;
}

// The midpoint is 1 + 2^-24 = 1.000000059604644775..., and the text exceeds it by about 2.5E-17,
// far less than the spacing of doubles there. The tie would then go to the even neighbour, 1.
TEST(CalText, ParsingRoundsStraightToTheSingle) {
    // Just above the midpoint of 1 and the next single: rounded through a
    // double it lands on the midpoint and then on 1.
    EXPECT_EQ(parseSingle("1.0000000596046448"), std::bit_cast<float>(0x3F800001u));
    EXPECT_EQ(parseSingle(" \r\n+2.5E1 "), 25.0f);
    EXPECT_EQ(parseSingle("-.5"), -0.5f);
    EXPECT_EQ(parseSingle("5."), 5.0f);
    // Subnormal singles lie about 1.4E-45 apart, so this text and 1e-40 round to the same one.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(parseSingle("9.99995e-41")),
              std::bit_cast<std::uint32_t>(1e-40f));
    // The text is slightly above FLT_MAX but rounds down to it; 3.4028236e38, refused below, is
    // past the rounding limit.
    EXPECT_EQ(parseSingle("3.4028235e38"), FLT_MAX);
    // too small for any single: zero, with its sign
    EXPECT_EQ(std::bit_cast<std::uint32_t>(parseSingle("1e-50")), 0u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(parseSingle("-0.0000001e-45")), 0x80000000u);

    // Range is judged on the value, not the exponent: 0.0001e43 is 1e39 and too large. The quoted
    // text has its outer blanks removed, as the 1.2.3 row shows.
    const struct {
        const char* text;
        const char* what;
    } refused[] = {{"abc", "\"abc\" is not a number"},
                   {"", "\"\" is not a number"},
                   {" 1.2.3 ", "\"1.2.3\" is not a number"},
                   {"1e", "\"1e\" is not a number"},
                   {"0x10", "\"0x10\" is not a number"},
                   {"+-1", "\"+-1\" is not a number"},
                   {"1 2", "\"1 2\" is not a number"},
                   {"NaN", "\"NaN\" is not a finite number"},
                   {"Inf", "\"Inf\" is not a finite number"},
                   {"-Inf", "\"-Inf\" is not a finite number"},
                   {"infinity", "\"infinity\" is not a finite number"},
                   {"1e39", "\"1e39\" is too large for a single"},
                   {"-3.4028236e38", "\"-3.4028236e38\" is too large for a single"},
                   {"0.0001e43", "\"0.0001e43\" is too large for a single"}};
    for (const auto& c : refused) {
        try {
            parseSingle(c.text);
            // Reached only if parsing returned a value; without it a text wrongly accepted would
            // pass unnoticed.
            ADD_FAILURE() << c.text << " was read";
        } catch (const EepromError& e) {
            EXPECT_EQ(e.kind(), EepromError::Kind::Conversion);
            EXPECT_EQ(std::string(e.what()), c.what);
        }
    }
}

// The reader moves forward through the text, so the calls must follow the order of the lines.
TEST(CalText, ReaderLines) {
    CalFileReader r(
        "\"EEpromVersion\",5,\r\n"
        "\"ExeRevDate\",#2010-05-12 14:03:09#,\r\n"
        "\"Range\", .5 ,-1.5E+2,1e-3\n"  // LF only, no final comma
        "\"CCM\",\r\n"
        "7,8,9,\r\n"
        "\r\n \t\r\n\n");
    EXPECT_EQ(r.singles("EEpromVersion", 1), std::vector<float>{5.0f});
    // A comma at the end of a line closes the last item and does not open another, so this line
    // holds one number.
    EXPECT_EQ(r.where(1), "line 1 (\"EEpromVersion\"), item 1");
    EXPECT_NEAR(r.date("ExeRevDate"), 40310 + 50589.0 / 86400, 1e-9);
    EXPECT_EQ(r.singles("Range", 3), (std::vector<float>{0.5f, -150.0f, 0.001f}));
    // A count of 0 takes the label line alone and leaves the row below it for the next call.
    EXPECT_TRUE(r.singles("CCM", 0).empty());
    EXPECT_EQ(r.unlabelledSingles("CCM", 3), (std::vector<float>{7.0f, 8.0f, 9.0f}));
    // The row carries no label; the name passed by the caller serves to identify it in messages.
    EXPECT_EQ(r.where(), "line 5 (\"CCM\")");
    EXPECT_NO_THROW(r.expectEnd());  // blank lines only
}

TEST(CalText, ReaderRefusalsNameTheLineAndItem) {
    // Selects which reader calls a row of the table goes through.
    enum class Read { Range, Date, Row, RangeThenEnd };
    const struct {
        const char* text;
        Read read;
        const char* what;
    } cases[] = {
        {"\"Range\",1,abc,3,", Read::Range, "line 1 (\"Range\"), item 2: \"abc\" is not a number"},
        {"\"Range\",1,,3,", Read::Range, "line 1 (\"Range\"), item 2: the number is missing"},
        {"\"Range\",1,2,\r\n", Read::Range, "line 1 (\"Range\"), item 3: the number is missing"},
        {"\"Range\",1,2,3,4,", Read::Range,
         "line 1 (\"Range\"), item 4: \"4\" is one item too many (the line holds 3 numbers)"},
        {"\"Range\",1,2,3,,", Read::Range,
         "line 1 (\"Range\"), item 4: \"\" is one item too many (the line holds 3 numbers)"},
        {"\"Range\",1,nan,3,", Read::Range,
         "line 1 (\"Range\"), item 2: \"nan\" is not a finite number"},
        {"\"Range\",1,2,1e40,", Read::Range,
         "line 1 (\"Range\"), item 3: \"1e40\" is too large for a single"},
        {"\"Rnage\",1,2,3,", Read::Range,
         "line 1 (\"Range\"): the line begins with \"Rnage\" instead of the label \"Range\""},
        {"Range,1,2,3,", Read::Range,
         "line 1 (\"Range\"): the line begins with Range instead of the label \"Range\""},
        {"1,2,3,", Read::Range,
         "line 1 (\"Range\"): the line begins with 1 instead of the label \"Range\""},
        {"", Read::Range, "line 1 (\"Range\"): the line is missing"},
        {"\r\n\"Range\",1,2,3,", Read::Range, "line 1 (\"Range\"): the line is empty"},
        {"\"ExeRevDate\",#2010-13-01#,", Read::Date,
         "line 1 (\"ExeRevDate\"), item 1: \"#2010-13-01#\" is not a date"},
        {"\"ExeRevDate\",2010-05-12,", Read::Date,
         "line 1 (\"ExeRevDate\"), item 1: \"2010-05-12\" is not a date"},
        {"\"ExeRevDate\",,", Read::Date, "line 1 (\"ExeRevDate\"), item 1: the date is missing"},
        {"\"ExeRevDate\",#2010-05-12#,#2010-05-12#,", Read::Date,
         "line 1 (\"ExeRevDate\"), item 2: \"#2010-05-12#\" is one item too many (the line "
         "holds 1 date)"},
        {"1,0\r", Read::Row, "line 1 (\"CCM\"), item 3: the number is missing"},
        {"1,0,0,\"x\",", Read::Row,
         "line 1 (\"CCM\"), item 4: \"\"x\"\" is one item too many (the line holds 3 numbers)"},
        {"\"Range\",1,2,3,\r\n\r\n junk\r\n", Read::RangeThenEnd,
         "line 3: unexpected text after the last line: \"junk\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new reader for each case keeps the line numbers in the messages counting from 1.
        CalFileReader r(c.text);
        try {
            switch (c.read) {
                case Read::Range:
                    r.singles("Range", 3);
                    break;
                case Read::Date:
                    r.date("ExeRevDate");
                    break;
                case Read::Row:
                    // The label goes only into the message here, so a row that starts with a
                    // number is accepted. The case ending in a lone carriage return shows that it
                    // is not taken as part of an item.
                    r.unlabelledSingles("CCM", 3);
                    break;
                case Read::RangeThenEnd:
                    r.singles("Range", 3);
                    r.expectEnd();
                    break;
            }
            ADD_FAILURE() << "not refused";
        } catch (const EepromError& e) {
            EXPECT_EQ(e.kind(), EepromError::Kind::Conversion);
            EXPECT_EQ(std::string(e.what()), c.what);
        }
    }
}

TEST(ByteConversions, SinglesRefuseAndDoublesClipAtTheEnd) {
    Image image(10, 0);
    // The result is the offset after the value, 2 + 4 = 6, so calls can be chained. 1.0f is
    // 0x3F800000 stored low byte first, which puts 0x80 at 4 and 0x3F at 5.
    EXPECT_EQ(singleToBytes(image, 2, 1.0f), 6);
    EXPECT_EQ(image[4], 0x80);
    EXPECT_EQ(image[5], 0x3F);
    float f = 0;
    EXPECT_EQ(bytesToSingle(image, 2, f), 6);
    EXPECT_EQ(f, 1.0f);
    // Offset 7 would need bytes 7 to 10, and the last index is 9.
    EXPECT_THROW(singleToBytes(image, 7, 1.0f), EepromError);
    EXPECT_THROW(bytesToSingle(image, -1, f), EepromError);
    // 8 bytes at offset 6 of 10: four fit, the rest are dropped
    const double d = 40310.5;
    // The returned offset advances by the full 8 even though the value is cut off, so it can lie
    // beyond the end of the image.
    EXPECT_EQ(doubleToBytes(image, 6, d), 14);
    std::uint8_t raw[8];
    std::memcpy(raw, &d, 8);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(image[6 + i], raw[i]);
    double back = 0;
    EXPECT_EQ(bytesToDouble(image, 6, back), 14);  // never fails
}
