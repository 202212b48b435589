#include <gtest/gtest.h>

#include <cstring>

#include "CalibrationRecords.h"
#include "EepromError.h"
#include "HeaderRecords.h"

using namespace chroma;

namespace {
float singleAt(const Image& image, int offset) {
    float f;
    std::memcpy(&f, image.data() + offset, 4);
    return f;
}
double doubleAt(const Image& image, int offset) {
    double d;
    std::memcpy(&d, image.data() + offset, 8);
    return d;
}
}  // namespace

TEST(HeaderRecords, VersionHighByteFirstAndOverflow) {
    clsHeader000 h;
    Image image(2, 0);
    h.setEEpromVersion(0x7FFF);
    EXPECT_EQ(h.setEEprom(image, 0), 2);
    EXPECT_EQ(image, (Image{0x7F, 0xFF}));
    clsHeader000 back;
    EXPECT_EQ(back.getEEprom(image, 0), 2);
    EXPECT_EQ(back.getEEpromVersion(), 0x7FFF);
    image = {0x80, 0x00};
    EXPECT_THROW(back.getEEprom(image, 0), EepromError);
    EXPECT_EQ(back.getEEpromVersion(), 0x7FFF);  // unchanged
    h.setEEpromVersion(-1);
    EXPECT_THROW(h.setEEprom(image, 0), EepromError);
    // the first form has no dates
    h.setExeRevDate(5.0);
    EXPECT_EQ(h.getExeRevDate(), 0.0);
}

TEST(HeaderRecords, DatesRoundTripAtTheirOffsets) {
    clsHeader001 h1;
    h1.setEEpromVersion(4);
    h1.setExeRevDate(40310.25);
    h1.setDllRevDate(40298.5);
    h1.setEEpromDate(40575.75);
    Image image(26, 0);
    EXPECT_EQ(h1.setEEprom(image, 0), 26);
    EXPECT_EQ(doubleAt(image, 2), 40310.25);
    EXPECT_EQ(doubleAt(image, 10), 40298.5);
    EXPECT_EQ(doubleAt(image, 18), 40575.75);
    clsHeader001 back;
    EXPECT_EQ(back.getEEprom(image, 0), 26);
    EXPECT_EQ(back.getEEpromVersion(), 4);
    EXPECT_EQ(back.getDllRevDate(), 40298.5);

    // The last form keeps its dates at 8, 16, 24 and leaves bytes 2 to 7 alone.
    clsHeader002 h2;
    h2.setEEpromVersion(5);
    h2.setEEpromDate(40575.75);
    Image image2(32, 0xAB);
    EXPECT_EQ(h2.setEEprom(image2, 0), 32);
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(image2[i], 0xAB);
    EXPECT_EQ(doubleAt(image2, 24), 40575.75);
    clsHeader002 back2;
    EXPECT_EQ(back2.getEEprom(image2, 0), 32);
    EXPECT_EQ(back2.getEEpromDate(), 40575.75);
}

TEST(HeaderRecords, TextBoxShowsFourLines) {
    clsHeader000 h;
    h.setEEpromVersion(2);
    StringTextHolder box;
    h.setTBobj(&box);  // the first form refreshes at once
    EXPECT_EQ(box.text(),
              "\"EEpromVersion\",2\r\n\"ExeRevDate\",#1899-12-30#\r\n"
              "\"DllRevDate\",#1899-12-30#\r\n\"EEpromDate\",#1899-12-30#\r\n");
}

TEST(CalibrationRecords, DefaultImageAtStart2) {
    clsRGBevalCal001 rec;
    StringTextHolder box;
    rec.setDefault();
    rec.setTBobj(&box);
    Image image(138, 0xEE);
    EXPECT_EQ(rec.setEEprom(image, 2), 138);
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(image[i], 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(Image(image.begin() + 6 + 4 * k, image.begin() + 10 + 4 * k),
                  (Image{0x00, 0x00, 0x80, 0x3F}));
    for (int p = 0; p < 3; ++p)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(singleAt(image, 30 + 4 * (9 * p + 3 * r + c)), r == c ? 1.0f : 0.0f);
    EXPECT_EQ(box.text(),
              "\"Compensation\",0,\r\n\"CardGain\",1,1,1,\r\n\"Range\",1,1,1,\r\n\"CCM\",\r\n"
              "1,0,0,\r\n0,1,0,\r\n0,0,1,\r\n1,0,0,\r\n0,1,0,\r\n0,0,1,\r\n"
              "1,0,0,\r\n0,1,0,\r\n0,0,1,\r\n");
}

TEST(CalibrationRecords, WhatTheBoxShowsIsWhatIsStored) {
    clsRGBevalCal001 rec;
    StringTextHolder box;
    rec.setDefault();
    rec.setTBobj(&box);
    std::string text = box.text();
    text.replace(text.find("\"CardGain\",1,"), 13, "\"CardGain\",2,");
    box.setText(text);
    Image image(136, 0);
    rec.setEEprom(image, 0);
    EXPECT_EQ(rec.getCardGain(0), 2.0f);
    EXPECT_EQ(singleAt(image, 4), 2.0f);
    EXPECT_EQ(rec.getCardGain(3), 0.0f);
    EXPECT_EQ(rec.getTransform(3, 0, 0), 0.0f);
}

TEST(CalibrationRecords, GetTbItemIndexesAndConversionError) {
    // Item i holds the number i, so each value shows which item it came from.
    auto items = [](int n) {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i)
            v.push_back(" " + std::to_string(i) + "\r\n");
        return v;
    };
    clsRGBevalCal000 one;
    EXPECT_EQ(one.getTB(items(19)), 18);
    EXPECT_EQ(one.getCompensation(), 1);
    EXPECT_EQ(one.getCardGain(0), 3);
    EXPECT_EQ(one.getRange(0), 5);
    EXPECT_EQ(one.getRange(2), 7);
    EXPECT_EQ(one.getTransform(0, 0, 0), 9);
    EXPECT_EQ(one.getTransform(0, 2, 2), 17);

    clsRGBevalCal001 three;
    EXPECT_EQ(three.getTB(items(39)), 38);
    EXPECT_EQ(three.getCardGain(2), 5);
    EXPECT_EQ(three.getRange(0), 7);
    EXPECT_EQ(three.getTransform(0, 0, 0), 11);
    EXPECT_EQ(three.getTransform(2, 2, 2), 37);

    // "Compensation", with no value: the next label is read as a number
    clsRGBevalCal001 bad;
    bad.setDefault();
    auto v = splitAtCommas("\"Compensation\",\r\n\"CardGain\",5,1,1,");
    EXPECT_THROW(bad.getTB(v), EepromError);
    // values before the bad item are stored
    auto w = splitAtCommas("\"Compensation\",4,\r\n\"CardGain\",x,");
    EXPECT_THROW(bad.getTB(w), EepromError);
    EXPECT_EQ(bad.getCompensation(), 4);
    // a record without a text box cannot be written
    clsRGBevalCal000 unbound;
    Image image(56, 0);
    EXPECT_THROW(unbound.setEEprom(image, 0), EepromError);
}

TEST(CalibrationRecords, FileReaderKeepsTheLastNumberForABadOne) {
    clsRGBevalCal000 rec;
    CalFileReader file(
        "\r\n\"Compensation\",3,\r\n\"CardGain\",oops,\r\n\"Range\",1.5,,2,\r\n\"CCM\",\r\n"
        "1,0,0,\r\n");  // and then the file ends
    rec.getFile(file);
    EXPECT_EQ(rec.getCompensation(), 3);
    EXPECT_EQ(rec.getCardGain(0), 3);  // "oops": the last number read
    EXPECT_EQ(rec.getRange(0), 1.5f);
    EXPECT_EQ(rec.getRange(1), 1.5f);  // empty item
    EXPECT_EQ(rec.getRange(2), 2);
    EXPECT_EQ(rec.getTransform(0, 0, 0), 1);
    EXPECT_EQ(rec.getTransform(0, 2, 2), 0);  // past the end: the last number, 0
}
