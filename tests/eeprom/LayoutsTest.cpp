// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "EepromError.h"
#include "Layouts.h"

using namespace chroma;

namespace {
float singleAt(const Image& image, int offset) {
    float f;
    std::memcpy(&f, image.data() + offset, 4);
    return f;
}

// Fills a layout with values that tell every field apart, writes its image.
Image distinctImage(EvalCardLayout& layout, std::int16_t version) {
    static StringTextHolder boxes[2];
    layout.setTBobj(&boxes[0], 0);
    layout.setTBobj(&boxes[1], 1);
    layout.setEEpromVersion(version);
    layout.setExeRevDate(40000.5);
    layout.setDllRevDate(40001.5);
    layout.setEEpromDate(40002.5);
    layout.setCompensation(0, 17);
    for (std::int16_t p = 0; p < 3; ++p) {
        layout.setCardGain(p, 2.0f + static_cast<float>(p));
        layout.setRange(0, p, 10.0f + static_cast<float>(p));
        for (std::int16_t r = 0; r < 3; ++r)
            for (std::int16_t c = 0; c < 3; ++c)
                layout.setTransform(p, r, c, static_cast<float>(100 * p + 10 * r + c) + 0.5f);
    }
    layout.setTB();  // the records write what their boxes show
    Image image(static_cast<std::size_t>(layout.getSize()), 0);
    layout.setEEprom(image);
    return image;
}
}  // namespace

TEST(Layouts, SizesLinesAndRecords) {
    const struct {
        std::int16_t version, size, headerLines, calLines;
    } cases[] = {{2, 58, 1, 7}, {3, 138, 1, 13}, {4, 162, 4, 13}, {5, 168, 4, 13}};
    for (const auto& c : cases) {
        auto layout = makeLayout(c.version);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->getSize(), c.size);
        EXPECT_EQ(layout->getNrecords(), 2);
        EXPECT_EQ(layout->getNlines(), c.headerLines + c.calLines);
        std::vector<std::int16_t> lines;
        layout->getTBlines(lines);
        EXPECT_EQ(lines, (std::vector<std::int16_t>{c.headerLines, c.calLines}));
    }
    auto system = makeLayout(1);
    EXPECT_EQ(system->getSize(), 82);
    Image image(82, 0);
    EXPECT_THROW(system->getEEprom(image, 0), EepromError);
    EXPECT_THROW(system->getNrecords(), EepromError);
    EXPECT_FALSE(makeLayout(6));
    EXPECT_FALSE(makeLayout(0));
}

TEST(Layouts, ByteOffsetsPerVersion) {
    struct Offsets {
        std::int16_t version;
        int dates;  // first date, -1 for none
        int dateStep, compensation, firstGain, gains, firstRange, firstTransform;
    };
    const Offsets cases[] = {{5, 8, 8, 32, 36, 3, 48, 60},
                             {4, 2, 8, 26, 30, 3, 42, 54},
                             {3, -1, 0, 2, 6, 3, 18, 30},
                             {2, -1, 0, 2, 6, 1, 10, 22}};
    for (const auto& o : cases) {
        SCOPED_TRACE(o.version);
        auto layout = makeLayout(o.version);
        auto& eval = dynamic_cast<EvalCardLayout&>(*layout);
        const Image image = distinctImage(eval, o.version);
        EXPECT_EQ(image[0], 0);
        EXPECT_EQ(image[1], o.version);
        if (o.dates >= 0) {
            for (int k = 0; k < 3; ++k) {
                double d;
                std::memcpy(&d, image.data() + o.dates + o.dateStep * k, 8);
                EXPECT_EQ(d, 40000.5 + k);
            }
        }
        EXPECT_EQ(singleAt(image, o.compensation), 17);
        // a one-page record kept the last page written (2)
        const int first = o.gains == 1 ? 2 : 0;
        for (int g = 0; g < o.gains; ++g)
            EXPECT_EQ(singleAt(image, o.firstGain + 4 * g), 2 + first + g);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(singleAt(image, o.firstRange + 4 * k), 10 + k);
        const int pages = o.gains;
        for (int p = 0; p < pages; ++p)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(singleAt(image, o.firstTransform + 4 * (9 * p + 3 * r + c)),
                              100 * (p + first) + 10 * r + c + 0.5f);
        EXPECT_EQ(o.firstTransform + 36 * pages, layout->getSize());

        // and the image decodes back to the same values
        auto again = makeLayout(o.version);
        EXPECT_EQ(again->getEEprom(image, 0), layout->getSize());
        for (std::int16_t p = -1; p < 4; ++p) {
            EXPECT_EQ(again->getCardGain(p), layout->getCardGain(p));
            EXPECT_EQ(again->getTransform(p, 1, 2), layout->getTransform(p, 1, 2));
        }
        EXPECT_EQ(again->getEEpromDate(), layout->getEEpromDate());
    }
}

TEST(Layouts, PageMapping) {
    clsEEpromE002 v2;
    v2.setCardGain(0, 4.0f);
    v2.setTransform(0, 0, 0, 7.0f);
    v2.setCardGain(2, 5.0f);  // one record page: every page is the same
    EXPECT_EQ(v2.getCardGain(0), 5.0f);
    EXPECT_EQ(v2.getCardGain(1), 5.0f);
    EXPECT_EQ(v2.getTransform(3, 0, 0), 7.0f);
    EXPECT_EQ(v2.getTransform(-1, 0, 0), 0.0f);

    clsEEpromE005 v5;
    v5.setCardGain(1, 4.0f);
    v5.setCardGain(3, 9.0f);  // not written
    EXPECT_EQ(v5.getCardGain(0), 0.0f);
    EXPECT_EQ(v5.getCardGain(1), 4.0f);
    EXPECT_EQ(v5.getCardGain(3), 0.0f);
    v5.setTransform(0, 0, 0, 7.0f);
    EXPECT_EQ(v5.getTransform(3, 0, 0), 0.0f);
    v5.setCompensation(4, 12.0f);  // any page of 0 or more: the record's one value
    EXPECT_EQ(v5.getCompensation(0), 12.0f);
    EXPECT_EQ(v5.getCompensation(-1), 0.0f);

    StringTextHolder box;
    v5.setTBobj(&box, 2);  // nothing bound
    EXPECT_EQ(box.text(), "");
}

TEST(Layouts, LegacyPlacement) {
    EXPECT_EQ(legacyEepromAddress(0), 0);
    EXPECT_EQ(legacyEepromAddress(15), 15);
    EXPECT_EQ(legacyEepromAddress(16), 16);
    EXPECT_EQ(legacyEepromAddress(32), 48);
    EXPECT_EQ(legacyEepromAddress(48), 96);    // last page of a version-2 image
    EXPECT_EQ(legacyEepromAddress(128), 576);  // version 3
    EXPECT_EQ(legacyEepromAddress(160), 880);  // version 4
}

// Page k at 8k(k+1), or at 16k, taken modulo the memory's address range.
TEST(Layouts, PagesOfAnImageFallOnPlacesOfTheirOwn) {
    struct Case {
        std::size_t size;
        bool legacy, oneByte;
        std::optional<PagePlacementClash> clash;
    };
    const Case cases[] = {
        {58, true, true, {}},    // version 2: 0, 16, 48, 96
        {138, true, true, {}},   // version 3: ... 336, 448, 576 = 80, 192, 64 of 256
        {162, true, true, {}},   // version 4: ... 720, 880 = 208, 112 of 256
        {168, false, true, {}},  // version 5, 0 to 167
        {256, true, true, {}},   // 16 pages, each on its own 16 bytes
        // page 16 at 2176 = 128 of 256, where page 15 (1920) lies
        {272, true, true, PagePlacementClash{16, 128, 15}},
        {272, true, false, {}},
        // page 16 at 256 = 0 of 256, over page 0
        {257, false, true, PagePlacementClash{16, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + (c.legacy ? " legacy" : "") +
                     (c.oneByte ? " one byte" : " two bytes"));
        const auto clash = pagePlacementClash(c.size, c.legacy, c.oneByte);
        ASSERT_EQ(clash.has_value(), c.clash.has_value());
        if (clash) {
            EXPECT_EQ(clash->page, c.clash->page);
            EXPECT_EQ(clash->memoryAddress, c.clash->memoryAddress);
            EXPECT_EQ(clash->overPage, c.clash->overPage);
        }
    }
}

TEST(Layouts, AnUneditedImageIsWrittenBackByteForByte) {
    // Every single a card may hold, subnormals and negative zero included,
    // survives being shown in the record box and parsed back from it.
    const float singles[] = {0.1f,     1.0f / 3.0f, 16777217.0f, 1e-40f,   -0.0f,
                             FLT_MAX,  FLT_MIN,     -FLT_MIN,    1.0e-45f, -2.0f / 3.0f,
                             0.98765f, 12345.678f,  -7.0e-39f};
    for (std::int16_t version : {2, 3, 4, 5}) {
        SCOPED_TRACE(version);
        auto layout = makeLayout(version);
        Image card(static_cast<std::size_t>(layout->getSize()), 0);
        card[1] = static_cast<std::uint8_t>(version);
        const std::size_t calibration = card.size() - (version == 2 ? 56 : 136);
        for (std::size_t i = 2; i < calibration; ++i)  // dates: any bytes
            card[i] = static_cast<std::uint8_t>(37 * i);
        if (version == 5)
            std::fill(card.begin() + 2, card.begin() + 8, 0);  // not written
        for (std::size_t at = calibration, k = 0; at < card.size(); at += 4, ++k)
            singleToBytes(card, static_cast<std::int16_t>(at), singles[k % 13]);
        StringTextHolder boxes[2];
        layout->setTBobj(&boxes[0], 0);
        layout->setTBobj(&boxes[1], 1);
        layout->getEEprom(card, 0);
        Image written(card.size(), 0);
        layout->setEEprom(written);
        EXPECT_EQ(written, card);
    }
}
