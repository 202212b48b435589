#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "CalText.h"
#include "EepromError.h"
#include "OleDate.h"
#include "modCommonFunctions.h"

using namespace chroma;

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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(toOleDate(c.t), c.ole, 1e-9);
        EXPECT_EQ(fromOleDate(c.ole).value(), c.t);
        EXPECT_EQ(formatOleDate(c.ole), c.text);
        EXPECT_NEAR(parseOleDate(c.text).value(), c.ole, 1e-9);
    }
    EXPECT_FALSE(fromOleDate(std::nan("")));
    EXPECT_FALSE(fromOleDate(1e300));
    for (const char* bad : {"", "2010-13-01", "2010-02-30", "2010-05-12 25:00", "yesterday",
                            "2010-05-12 10:00:00 junk", "2010-05/12"})
        EXPECT_FALSE(parseOleDate(bad)) << bad;
    EXPECT_NEAR(*parseOleDate("2010/05/12 14:03"), 40310 + 50580.0 / 86400, 1e-9);
}

TEST(CalText, SinglesInPlainDecimalWithUpToSevenDigits) {
    const struct {
        float value;
        const char* text;
    } cases[] = {{0.0f, "0"},
                 {1.0f, "1"},
                 {-0.25f, "-0.25"},
                 {0.9876543f, "0.9876543"},
                 {0.1f, "0.1"},
                 {1234567.0f, "1234567"},
                 {12345678.0f, "1.234568E+07"},
                 {0.00001f, "1E-05"},
                 {0.0001234f, "0.0001234"},
                 {3.14159274f, "3.141593"},
                 {100.0f, "100"},
                 {1e20f, "1E+20"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatSingle(c.value), c.text) << c.value;
}

TEST(CalText, ReaderItems) {
    CalFileReader r(
        "\"EEpromVersion\",5,\r\n"
        "\"ExeRevDate\",#2010-05-12 14:03:09#,\r\n"
        "\"Range\", .5 ,-1.5E+2,1e-3,\r\n"
        "7,8\n"
        "\"no comma at the end\"\r\n"
        "x");
    EXPECT_EQ(r.readString(), "EEpromVersion");
    EXPECT_EQ(r.readInt16(), 5);
    EXPECT_EQ(r.readString(), "");  // the empty item before the line end
    EXPECT_EQ(r.readString(), "ExeRevDate");
    EXPECT_NEAR(r.readDate(), 40310 + 50589.0 / 86400, 1e-9);
    EXPECT_EQ(r.readString(), "");
    EXPECT_EQ(r.readString(), "Range");
    EXPECT_EQ(r.readNumber(), 0.5);
    EXPECT_EQ(r.readNumber(), -150.0);
    EXPECT_EQ(r.readNumber(), 0.001);
    EXPECT_EQ(r.readString(), "");
    EXPECT_EQ(r.readNumber(), 7);
    EXPECT_EQ(r.readNumber(), 8);  // a line end without a comma: no empty item
    EXPECT_EQ(r.readString(), "no comma at the end");
    EXPECT_THROW(r.readNumber(), EepromError);  // "x"
    EXPECT_TRUE(r.atEnd());
    EXPECT_THROW(r.readString(), EepromError);
}

TEST(CalText, ReaderRefusals) {
    for (const char* item :
         {"\"5\",", "abc,", "1.2.3,", ",", "#2010-01-01#,", "1e999,", "70000,"}) {
        CalFileReader r(item);
        EXPECT_THROW(r.readInt16(), EepromError) << item;
    }
    EXPECT_THROW(parseNumber(""), EepromError);
    EXPECT_EQ(parseNumber(" \r\n+2.5E1 "), 25.0);
    EXPECT_EQ(parseNumber("-.5"), -0.5);
}

TEST(ByteConversions, SinglesRefuseAndDoublesClipAtTheEnd) {
    Image image(10, 0);
    EXPECT_EQ(singleToBytes(image, 2, 1.0f), 6);
    EXPECT_EQ(image[4], 0x80);
    EXPECT_EQ(image[5], 0x3F);
    float f = 0;
    EXPECT_EQ(bytesToSingle(image, 2, f), 6);
    EXPECT_EQ(f, 1.0f);
    EXPECT_THROW(singleToBytes(image, 7, 1.0f), EepromError);
    EXPECT_THROW(bytesToSingle(image, -1, f), EepromError);
    // 8 bytes at offset 6 of 10: four fit, the rest are dropped
    const double d = 40310.5;
    EXPECT_EQ(doubleToBytes(image, 6, d), 14);
    std::uint8_t raw[8];
    std::memcpy(raw, &d, 8);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(image[6 + i], raw[i]);
    double back = 0;
    EXPECT_EQ(bytesToDouble(image, 6, back), 14);  // never fails
}
