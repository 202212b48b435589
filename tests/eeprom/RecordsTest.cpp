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

TEST(CalibrationRecords, GetTbItemIndexes) {
    // Every value holds the index of its item in the box split at commas, so
    // each value shows which item it came from.
    clsRGBevalCal000 one;
    const std::string oneBox =
        "\"Compensation\",1,\r\n\"CardGain\",3,\r\n\"Range\",5,6,7,\r\n\"CCM\",\r\n"
        "9,10,11,\r\n12,13,14,\r\n15,16,17,\r\n";
    EXPECT_EQ(one.getTB(splitAtCommas(oneBox)), 18);
    EXPECT_EQ(one.getCompensation(), 1);
    EXPECT_EQ(one.getCardGain(0), 3);
    EXPECT_EQ(one.getRange(0), 5);
    EXPECT_EQ(one.getRange(2), 7);
    EXPECT_EQ(one.getTransform(0, 0, 0), 9);
    EXPECT_EQ(one.getTransform(0, 2, 2), 17);

    clsRGBevalCal001 three;
    std::string threeBox =
        "\"Compensation\",1,\r\n\"CardGain\",3,4,5,\r\n\"Range\",7,8,9,\r\n\"CCM\",\r\n";
    for (int row = 0; row < 9; ++row) {
        for (int c = 0; c < 3; ++c)
            threeBox += std::to_string(11 + 3 * row + c) + ",";
        threeBox += "\r\n";
    }
    EXPECT_EQ(three.getTB(splitAtCommas(threeBox)), 38);
    EXPECT_EQ(three.getCardGain(2), 5);
    EXPECT_EQ(three.getRange(0), 7);
    EXPECT_EQ(three.getTransform(0, 0, 0), 11);
    EXPECT_EQ(three.getTransform(2, 2, 2), 37);

    // The box as a text edit hands it: LF line ends, blanks around items, a
    // final comma missing (the first line's value then shares its item with
    // the next label: one item fewer).
    clsRGBevalCal000 edited;
    EXPECT_EQ(edited.getTB(splitAtCommas("\"Compensation\", 2\n\"CardGain\",3,\n\"Range\",4,5,6,\n"
                                         "\"CCM\",\n1,0,0,\n0,1,0,\n0,0,1\n\n")),
              17);
    EXPECT_EQ(edited.getCompensation(), 2);
    EXPECT_EQ(edited.getTransform(0, 2, 2), 1);
}

TEST(CalibrationRecords, TheBoxIsRefusedWholeNamingTheLineAndItem) {
    const struct {
        const char* from;  // a piece of the default box ...
        const char* to;    // ... edited to this
        const char* what;
    } cases[] = {
        {"\"Range\",1,1,1,", "\"Range\",1,abc,1,",
         "line 3 (\"Range\"), item 2: \"abc\" is not a number"},
        {"\"Range\",1,1,1,", "\"Range\",1,NaN,1,",
         "line 3 (\"Range\"), item 2: \"NaN\" is not a finite number"},
        {"\"Range\",1,1,1,", "\"Range\",1,1,Inf,",
         "line 3 (\"Range\"), item 3: \"Inf\" is not a finite number"},
        {"\"Range\",1,1,1,", "\"Range\",1e39,1,1,",
         "line 3 (\"Range\"), item 1: \"1e39\" is too large for a single"},
        {"\"Compensation\",4,", "\"Compensation\",",
         "line 1 (\"Compensation\"), item 1: the number is missing"},
        {"\"CardGain\",1,1,1,", "\"CardGain\",1,1,",
         "line 2 (\"CardGain\"), item 3: the number is missing"},
        {"\"CardGain\",1,1,1,", "\"CardGain\",1,,1,",
         "line 2 (\"CardGain\"), item 2: the number is missing"},
        {"\"CCM\",\r\n1,0,0,\r\n0,1,0,", "\"CCM\",\r\n1,0,0,\r\n0,1,",
         "line 6 (\"CCM\"), item 3: the number is missing"},
        {"\"Range\",1,1,1,", "\"Range\",1,1,1,1,",
         "line 3 (\"Range\"), item 4: \"1\" is one item too many (the line holds 3 numbers)"},
        {"\"Range\",1,1,1,", "1,1,1,",
         "line 3 (\"Range\"): the line begins with 1 instead of the label \"Range\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        clsRGBevalCal001 rec;
        StringTextHolder box;
        rec.setDefault();
        rec.setCompensation(7.0f);
        rec.setTBobj(&box);
        std::string text = box.text();
        // the first line edited too: nothing before the bad item is stored
        text.replace(text.find("\"Compensation\",7,"), 17, "\"Compensation\",4,");
        const auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(c.from), c.to);
        box.setText(text);
        Image image(136, 0xEE);
        try {
            rec.setEEprom(image, 0);
            ADD_FAILURE() << "not refused";
        } catch (const EepromError& e) {
            EXPECT_EQ(e.kind(), EepromError::Kind::Conversion);
            EXPECT_EQ(std::string(e.what()), c.what);
        }
        EXPECT_EQ(rec.getCompensation(), 7.0f);
        EXPECT_EQ(rec.getCardGain(1), 1.0f);
        EXPECT_EQ(rec.getRange(0), 1.0f);
        EXPECT_EQ(image, Image(136, 0xEE));
    }
    // the last matrix row deleted
    clsRGBevalCal000 one;
    StringTextHolder box;
    one.setDefault();
    one.setTBobj(&box);
    std::string text = box.text();
    text.erase(text.rfind("0,0,1,"));
    box.setText(text);
    Image image(56, 0);
    try {
        one.setEEprom(image, 0);
        ADD_FAILURE() << "not refused";
    } catch (const EepromError& e) {
        EXPECT_EQ(std::string(e.what()), "line 7 (\"CCM\"): the line is missing");
    }
    // a record without a text box cannot be written
    clsRGBevalCal000 unbound;
    EXPECT_THROW(unbound.setEEprom(image, 0), EepromError);
}

namespace {
// Singles that seven digits do not carry: every value of a record differs.
float awkward(int i) {
    const float values[] = {0.1f,         1.0f / 3.0f,
                            16777217.0f,  1e-40f,
                            -0.0f,        FLT_MAX,
                            FLT_MIN,      std::numeric_limits<float>::denorm_min(),
                            -2.0f / 3.0f, std::bit_cast<float>(0x4120004Cu),
                            0.9876543f,   -FLT_MAX,
                            1.0000001f};
    return values[i % 13] * (i < 13 ? 1.0f : -1.0f);
}
std::uint32_t bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}
}  // namespace

TEST(CalibrationRecords, EveryValueSurvivesTheBoxAndTheFileBitForBit) {
    clsRGBevalCal001 rec;
    rec.setCompensation(awkward(0));
    int i = 1;
    for (std::int16_t p = 0; p < 3; ++p)
        rec.setCardGain(p, awkward(i++));
    for (std::int16_t k = 0; k < 3; ++k)
        rec.setRange(k, awkward(i++));
    for (std::int16_t p = 0; p < 3; ++p)
        for (std::int16_t r = 0; r < 3; ++r)
            for (std::int16_t c = 0; c < 3; ++c)
                rec.setTransform(p, r, c, awkward(i++));
    StringTextHolder box;
    rec.setTBobj(&box);
    EXPECT_NE(
        box.text().find("\"Compensation\",0.1,\r\n\"CardGain\",0.33333334,1.6777216E+07,1E-40,"),
        std::string::npos)
        << box.text();

    // the box, unedited, written to an image: the same bits
    Image image(136, 0);
    rec.setEEprom(image, 0);
    clsRGBevalCal001 fromImage;
    fromImage.getEEprom(image, 0);
    // the same to a file and back
    CalFileWriter file;
    rec.setFile(file);
    EXPECT_EQ(file.text(), box.text());
    clsRGBevalCal001 fromFile;
    CalFileReader reader(file.text());
    fromFile.getFile(reader);
    for (const CalibrationRecord* back : {static_cast<const CalibrationRecord*>(&fromImage),
                                          static_cast<const CalibrationRecord*>(&fromFile)}) {
        EXPECT_EQ(bits(back->getCompensation()), bits(rec.getCompensation()));
        for (std::int16_t p = 0; p < 3; ++p) {
            EXPECT_EQ(bits(back->getCardGain(p)), bits(rec.getCardGain(p)));
            EXPECT_EQ(bits(back->getRange(p)), bits(rec.getRange(p)));
            for (std::int16_t r = 0; r < 3; ++r)
                for (std::int16_t c = 0; c < 3; ++c)
                    EXPECT_EQ(bits(back->getTransform(p, r, c)), bits(rec.getTransform(p, r, c)));
        }
    }
}

TEST(CalibrationRecords, AnUneditedCardImageIsWrittenBackByteForByte) {
    // Finite singles of every kind, as a card may hold them.
    Image card(56);
    for (std::size_t i = 0; i < card.size(); i += 4) {
        const std::uint32_t pattern = 0x9E3779B9u * static_cast<std::uint32_t>(i + 1);
        float f = std::bit_cast<float>(pattern);
        if (!std::isfinite(f))
            f = awkward(static_cast<int>(i / 4));
        singleToBytes(card, static_cast<std::int16_t>(i), f);
    }
    clsRGBevalCal000 rec;
    StringTextHolder box;
    rec.setTBobj(&box);
    rec.getEEprom(card, 0);
    Image written(56, 0);
    rec.setEEprom(written, 0);
    EXPECT_EQ(written, card);
}

TEST(CalibrationRecords, NonFiniteValuesShowAsSuchAndAreNotWritten) {
    clsRGBevalCal000 rec;
    rec.setDefault();
    rec.setCompensation(std::numeric_limits<float>::quiet_NaN());
    rec.setCardGain(0, std::numeric_limits<float>::infinity());
    rec.setRange(1, -std::numeric_limits<float>::infinity());
    StringTextHolder box;
    rec.setTBobj(&box);
    EXPECT_EQ(box.text().substr(0, box.text().find("\"CCM\"")),
              "\"Compensation\",NaN,\r\n\"CardGain\",Inf,\r\n\"Range\",1,-Inf,1,\r\n");
    Image image(56, 0);
    try {
        rec.setEEprom(image, 0);
        ADD_FAILURE() << "not refused";
    } catch (const EepromError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "line 1 (\"Compensation\"), item 1: \"NaN\" is not a finite number");
    }
    EXPECT_EQ(image, Image(56, 0));
    CalFileWriter file;
    EXPECT_THROW(rec.setFile(file), EepromError);
    EXPECT_EQ(file.text(), "");
}

TEST(CalibrationRecords, ARefusedFileChangesNothing) {
    // A file that ends after "Range": no transform element may take the last
    // range factor, and nothing read before the cut is kept.
    clsRGBevalCal001 rec;
    StringTextHolder box;
    rec.setDefault();
    rec.setTBobj(&box);
    const std::string shown = box.text();
    CalFileReader file("\"Compensation\",3,\r\n\"CardGain\",2,2,2,\r\n\"Range\",1.5,1.5,2.5,\r\n");
    try {
        rec.getFile(file);
        ADD_FAILURE() << "not refused";
    } catch (const EepromError& e) {
        EXPECT_EQ(std::string(e.what()), "line 4 (\"CCM\"): the line is missing");
    }
    EXPECT_EQ(rec.getCompensation(), 0.0f);
    EXPECT_EQ(rec.getCardGain(1), 1.0f);
    EXPECT_EQ(rec.getRange(2), 1.0f);
    EXPECT_EQ(rec.getTransform(2, 2, 2), 1.0f);
    EXPECT_EQ(rec.getTransform(0, 0, 1), 0.0f);
    EXPECT_EQ(box.text(), shown);
}
