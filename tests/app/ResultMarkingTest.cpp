// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// Readings whose CCT and Duv have no meaning are marked as such in the window
// and in the measurement log, and readings that have one are not.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <array>
#include <string>
#include <vector>

#include "ChromaDiagram.h"
#include "CsvFields.h"
#include "MeterGraphs.h"
#include "Presentation.h"
#include "ProgramBench.h"

using namespace chroma;

namespace {

std::vector<std::string> fields(const std::string& line) {
    return test::csvFields(line);
}

// CSV columns, from the header
constexpr std::size_t kX = 14, kY = 15, kU = 16, kV = 17, kCct = 18, kDuv = 19, kLux = 20,
                      kFlags = 21;

// A card whose sensor reads every light exactly (a linear sensor), its
// channels the sRGB primaries' linear light, so that a test's light decides
// which channel reads what: a red beyond sRGB's gamut leaves green at 0.
sim::SimCardConfig exactCard() {
    sim::SimCardConfig config;
    config.response = sim::SensorResponse::Linear;
    sim::CardCalibration cal = sim::plausibleCalibration();
    cal.compensation = 0.0f;
    cal.cardGain = {1.0f, 1.0f, 1.0f};
    cal.range = {1.0f, 1.0f, 1.0f};
    for (auto& page : cal.transform)
        page = {{{0.4124f, 0.3576f, 0.1805f},
                 {0.2126f, 0.7152f, 0.0722f},
                 {0.0193f, 0.1192f, 0.9505f}}};
    config.calibration = cal;
    return config;
}

// A reading of a window on the simulated card under the light, after a few
// ticks: the last logged line.
struct Reading {
    explicit Reading(const std::string& light, const sim::SimCardConfig& card = exactCard())
        : bench(64, card, light) {
        bench.window->onMeasurement = [this](const std::string& l) { line = l; };
        bench.tick(6);
        columns = fields(line);
    }
    test::ProgramBench bench;
    std::string line;
    std::vector<std::string> columns;
};

}  // namespace

TEST(ResultMarking, ColourTemperatureWithoutMeaningIsMarked) {
    // sRGB red and blue primaries: their nearest point of the locus lies at
    // an end of the search (below 1500 K, beyond 15000 K); a green between
    // the primaries and white lies far above the locus (Duv beyond 0.05)
    for (const char* light : {"xy:0.64,0.33@500lx", "xy:0.15,0.06@500lx", "xy:0.30,0.50@500lx"}) {
        SCOPED_TRACE(light);
        Reading r(light);
        EXPECT_EQ(r.bench.label(6), "CCT=    out of range");
        EXPECT_EQ(r.bench.control<QLabel>("lblCCT")->text(), "CCT=    out of range");
        EXPECT_EQ(r.bench.label(9), "Duv=    out of range");
        ASSERT_EQ(r.columns.size(), 22u) << r.line;
        EXPECT_EQ(r.columns[kCct], "");
        EXPECT_EQ(r.columns[kDuv], "");
        // the chromaticity itself is a result
        EXPECT_NE(r.columns[kX], "");
        EXPECT_NE(r.columns[kV], "");
    }
}

TEST(ResultMarking, NoLightHasNoChromaticityAndNoColourTemperature) {
    Reading r("D65@0lx");
    EXPECT_EQ(r.bench.label(6), "CCT=    out of range");
    EXPECT_EQ(r.bench.label(9), "Duv=    out of range");
    ASSERT_EQ(r.columns.size(), 22u) << r.line;
    for (std::size_t c : {kX, kY, kU, kV, kCct, kDuv})
        EXPECT_EQ(r.columns[c], "") << c << ": " << r.line;
    EXPECT_EQ(r.columns[kLux], "0");
}

TEST(ResultMarking, ColourTemperatureWithMeaningKeepsItsPattern) {
    // D65 (about 6504 K) and illuminant A (about 2856 K)
    const struct {
        const char* light;
        double cct;
    } cases[] = {{"D65@500lx", 6504}, {"A@200lx", 2856}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.light);
        Reading r(c.light);
        const QString label = r.bench.label(6);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^CCT=    \\d{4}$")).match(label).hasMatch())
            << label.toStdString();
        EXPECT_NEAR(label.mid(8).toDouble(), c.cct, 60);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Duv=    -?\\.\\d{4}$"))
                        .match(r.bench.label(9))
                        .hasMatch())
            << r.bench.label(9).toStdString();
        ASSERT_EQ(r.columns.size(), 22u) << r.line;
        EXPECT_NEAR(std::stod(r.columns[kCct]), c.cct, 60);
        EXPECT_NE(r.columns[kDuv], "");
    }
}

TEST(ResultMarking, WhichReadingsHaveAColourTemperature) {
    // slots: 0-2 channels, 4 x, 5 y, 6 CCT, 11-13 X Y Z, 14-16 codes (here
    // the channel's value in codes)
    auto reading = [](double green, double x, double y, double cct, double sum) {
        std::array<double, kSlotCount> s{};
        s[1] = green;
        s[15] = green;
        s[4] = x;
        s[5] = y;
        s[6] = cct;
        s[11] = s[12] = s[13] = sum / 3;
        return s;
    };
    EXPECT_TRUE(cctHasMeaning(reading(100, 0.3127, 0.3290, 6507, 300)));
    EXPECT_TRUE(cctHasMeaning(reading(100, 0.3127, 0.3290, 1501, 300)));
    EXPECT_TRUE(cctHasMeaning(reading(100, 0.3127, 0.3290, 14999, 300)));
    EXPECT_FALSE(cctHasMeaning(reading(100, 0.64, 0.33, -1500, 300)));   // below the search
    EXPECT_FALSE(cctHasMeaning(reading(100, 0.15, 0.06, -15000, 300)));  // beyond it
    EXPECT_FALSE(cctHasMeaning(reading(0, 0.3127, 0.3290, 6507, 300)));  // channels read nothing
    EXPECT_FALSE(cctHasMeaning(reading(2, 0.3127, 0.3290, 6507, 300)));  // or the dark noise
    EXPECT_TRUE(cctHasMeaning(reading(3, 0.3127, 0.3290, 6507, 300)));
    EXPECT_FALSE(cctHasMeaning(reading(100, 0.3127, 0.3290, 6507, 0)));    // X + Y + Z is 0
    EXPECT_FALSE(cctHasMeaning(reading(100, 0.3127, 0.3290, 6507, -30)));  // or below
    EXPECT_FALSE(cctHasMeaning(reading(100, 0.9, 0.9, 6507, 300)));        // no chromaticity
    EXPECT_FALSE(cctHasMeaning(reading(100, 0.3127, 0.3290, 0, 300)));     // nothing shown yet
    EXPECT_EQ(outOfRangeText(6), "CCT=    out of range");
    EXPECT_EQ(outOfRangeText(9), "Duv=    out of range");
}

TEST(ResultMarking, ChannelsAtAnEndOfTheirScaleAreNamed) {
    struct Case {
        std::array<std::int32_t, 3> codes;
        std::int32_t maxCode;
        std::string warning;
    };
    const Case cases[] = {
        {{1200, 3000, 900}, 4095, ""},
        {{0, 0, 0}, 4095, ""},  // no light: nothing to be unreliable
        {{4095, 3000, 900}, 4095, "Red at full scale: the light is too bright for this range"},
        {{200, 255, 255}, 255, "Green at full scale: the light is too bright for this range"},
        {{2400, 0, 35}, 65535, "Green reads 0: x, y, CCT and Duv are not reliable"},
        {{2400, 30, 0}, 65535, "Blue reads 0: x, y, CCT and Duv are not reliable"},
        // cut off at the top says more than a channel at 0
        {{0, 65535, 10}, 65535, "Green at full scale: the light is too bright for this range"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readingWarning(c.codes, c.maxCode), c.warning)
            << c.codes[0] << " " << c.codes[1] << " " << c.codes[2];
}

TEST(ResultMarking, TheStatusLineNamesAChannelAtZero) {
    // A deep red: the green channel reads nothing while red is well lit.
    Reading red("xy:0.69,0.30@300lx");
    EXPECT_EQ(red.bench.window->lblReadingStatus()->text().toStdString(),
              "Green reads 0: x, y, CCT and Duv are not reliable");
    Reading daylight("D65@300lx");
    EXPECT_EQ(daylight.bench.window->lblReadingStatus()->text().toStdString(), "");
}

TEST(ResultMarking, ADarkReadingAfterALightKeepsNothingOfIt) {
    // The light goes out: the log's x, y, u, v, CCT and Duv are empty, and so
    // are the labels, the crosshair of either diagram and the colour name;
    // the status line says why. In the dark a channel reads a code or two of
    // noise now and then: such a reading is no light either, with none of
    // the flags a light's channel at 0 or a floored X, Y, Z would give it.
    // The light back, all of it comes back. On a sensor that reads exactly
    // and on the card's own (whose calibration takes a lone blue code to an X
    // and Y below 0).
    for (const bool exact : {true, false}) {
        for (int view : {1, 0}) {  // xy, uv
            SCOPED_TRACE(std::string(exact ? "exact sensor, " : "card's sensor, ") +
                         (view == 1 ? "xy" : "uv"));
            Reading r("D65@500lx", exact ? exactCard() : sim::SimCardConfig{});
            r.bench.control<QComboBox>("cmbDisplay")->setCurrentIndex(view);
            r.bench.tick(2);
            ChromaDiagram* diagram = view == 1 ? r.bench.window->graphs().picChroma()
                                               : r.bench.window->graphs().picUVspace();
            ASSERT_TRUE(diagram->crosshair());
            EXPECT_EQ(r.bench.label(4).left(8), "x=      ");
            EXPECT_NE(r.bench.label(4).size(), 8);

            ASSERT_EQ(r.bench.card->setLight("D65@0lx"), "");
            r.bench.tick(2);  // the first reading may still be of the light
            int withACode = 0;
            int allZero = 0;
            for (int i = 0; i < 200 && (withACode < 3 || allZero < 3); ++i) {
                r.bench.tick();
                const auto dark = fields(r.line);
                ASSERT_EQ(dark.size(), 22u) << r.line;
                const bool zero = dark[5] == "0" && dark[6] == "0" && dark[7] == "0";
                (zero ? allZero : withACode) += 1;
                for (std::size_t c : {kX, kY, kU, kV, kCct, kDuv})
                    EXPECT_EQ(dark[c], "") << c << ": " << r.line;
                EXPECT_EQ(dark[kFlags], "") << r.line;  // darkness is read right
                EXPECT_EQ(r.bench.label(4), "x=      ") << r.line;
                EXPECT_EQ(r.bench.label(5), "y=      ");
                EXPECT_EQ(r.bench.label(7), "u=      ");
                EXPECT_EQ(r.bench.label(8), "v=      ");
                EXPECT_EQ(r.bench.label(6), "CCT=    out of range") << r.line;
                EXPECT_EQ(r.bench.control<QLabel>("lblCCT")->text(), "CCT=    out of range");
                EXPECT_EQ(r.bench.label(9), "Duv=    out of range");
                EXPECT_EQ(r.bench.label(10), "Lux=    .0");
                for (int slot : {4, 5, 6, 7, 8, 9, 10})
                    EXPECT_TRUE(r.bench.window->lblValue(slot)->isEnabled()) << slot;
                EXPECT_FALSE(diagram->crosshair()) << r.line;
                EXPECT_EQ(r.bench.window->lblReadingStatus()->text().toStdString(), kNoLightText)
                    << r.line;
            }
            EXPECT_GE(withACode, 3);
            EXPECT_GE(allZero, 3);
            EXPECT_NE(
                r.bench.window->lblReadingStatus()->text().indexOf(QStringLiteral("No light")), -1);

            ASSERT_EQ(r.bench.card->setLight("A@200lx"), "");
            r.bench.tick(4);
            EXPECT_NEAR(r.bench.label(4).mid(8).toDouble(), 0.4476, 0.01);
            EXPECT_TRUE(diagram->crosshair());
            EXPECT_EQ(r.bench.window->lblReadingStatus()->text(), "");
        }
    }
}

TEST(ResultMarking, ASaturatedReadingIsFlaggedAndItsValuesGreyed) {
    // Far above the high range's full scale: every channel is cut off.
    Reading r("D65@100000lx");
    ASSERT_EQ(r.columns.size(), 22u) << r.line;
    EXPECT_EQ(r.columns[kFlags], "saturated");
    EXPECT_NE(r.bench.window->lblReadingStatus()->text().indexOf(QStringLiteral("at full scale")),
              -1);
    // what the sensor gave stands; what is made from it is greyed
    for (int slot : {0, 1, 2, 14, 15, 16})
        EXPECT_TRUE(r.bench.window->lblValue(slot)->isEnabled()) << slot;
    for (int slot : {4, 5, 6, 9, 10, 11, 12, 13, 20})
        EXPECT_FALSE(r.bench.window->lblValue(slot)->isEnabled()) << slot;
    EXPECT_FALSE(r.bench.control<QLabel>("lblLux")->isEnabled());
    // the light dimmed, the reading is sound again
    ASSERT_EQ(r.bench.card->setLight("D65@500lx"), "");
    r.bench.tick(6);
    EXPECT_EQ(fields(r.line).at(kFlags), "");
    EXPECT_TRUE(r.bench.window->lblValue(10)->isEnabled());
    EXPECT_TRUE(r.bench.control<QLabel>("lblLux")->isEnabled());
}

TEST(ResultMarking, WhichValuesAReadingsFlagsPutInDoubt) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const bool derived = (slot >= 4 && slot <= 13) || slot == 20 || slot == 21;
        EXPECT_FALSE(slotInDoubt(slot, 0)) << slot;
        EXPECT_EQ(slotInDoubt(slot, kFlagSaturated), derived) << slot;
        EXPECT_EQ(slotInDoubt(slot, kFlagFloored), derived) << slot;
        EXPECT_EQ(slotInDoubt(slot, kFlagNegative), derived) << slot;
        EXPECT_EQ(slotInDoubt(slot, kFlagDarkChannel), slot >= 4 && slot <= 9) << slot;
    }
    // the status line: what is worst first
    Measurement m;
    m.maxCode = 4095;
    m.codes = {4095, 0, 100};
    m.xyz = {10, 20, 30};
    m.chromaticity = Chromaticity{};
    EXPECT_EQ(readingStatusText(m), "Red at full scale: the light is too bright for this range");
    m.codes = {400, 0, 100};
    m.flags = kFlagFloored;
    EXPECT_EQ(readingStatusText(m), kFlooredText);
    m.flags = 0;
    EXPECT_EQ(readingStatusText(m), "Green reads 0: x, y, CCT and Duv are not reliable");
    m.xyz.Y = -1;
    EXPECT_EQ(readingStatusText(m), kNegativeText);
    m.codes = {400, 300, 100};
    m.xyz.Y = 20;
    EXPECT_EQ(readingStatusText(m), "");
    m.codes = {0, 0, 0};
    m.xyz = {};
    m.chromaticity.reset();
    EXPECT_EQ(readingStatusText(m), kNoLightText);
    // codes within the dark noise: no light, whatever a code of noise made
    // of X, Y, Z (taken as 0 from below, or below 0)
    for (const std::array<double, 3> codes :
         {std::array<double, 3>{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {2, 2, 0}}) {
        m.codes = codes;
        m.xyz = {-0.002, 0.001, 0.004};
        m.flags = 0;
        EXPECT_EQ(readingStatusText(m), kNoLightText) << codes[0] << codes[1] << codes[2];
        EXPECT_EQ(readingWarning(
                      {static_cast<std::int32_t>(codes[0]), static_cast<std::int32_t>(codes[1]),
                       static_cast<std::int32_t>(codes[2])},
                      255),
                  "");
    }
    m.codes = {3, 0, 1};  // one code above the noise: light, with a channel at 0
    m.xyz = {0.01, 0.004, 0.002};
    m.chromaticity = Chromaticity{};
    EXPECT_EQ(readingStatusText(m), "Green reads 0: x, y, CCT and Duv are not reliable");
}

TEST(ResultMarking, ADeepBlueThatTheCalibrationTakesBelowZeroIsFlagged) {
    // A calibration whose Y row takes a share of blue off (what a fit on
    // white lights alone can make of a sensor whose green sees some blue)
    // takes the channels of a deep blue (a royal-blue LED's colour, bluer
    // than the sRGB primary), where the blue channel reads about nine times the
    // green, to a Y below 0: read as 0 lx, a reading that cannot be right,
    // and said so.
    sim::SimCardConfig config;
    sim::CardCalibration cal = sim::plausibleCalibration();
    for (auto& page : cal.transform)
        page[1][2] = -0.5f;
    config.calibration = cal;
    test::ProgramBench bench(64, config, "xy:0.16,0.03@300lx");
    std::string line;
    bench.window->onMeasurement = [&](const std::string& l) { line = l; };
    bench.tick(6);
    const auto f = fields(line);
    ASSERT_EQ(f.size(), 22u) << line;
    EXPECT_EQ(f[kLux], "0");
    EXPECT_EQ(f[kFlags], "floored");
    EXPECT_EQ(bench.window->lblReadingStatus()->text().toStdString(), kFlooredText);
    EXPECT_FALSE(bench.window->lblValue(10)->isEnabled());
    EXPECT_FALSE(bench.control<QLabel>("lblLux")->isEnabled());
    EXPECT_TRUE(bench.window->lblValue(2)->isEnabled());  // the blue channel itself
}
