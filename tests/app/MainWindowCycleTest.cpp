// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The measuring cycle on the simulated card: readings across changes of range,
// speed and input, the ranging levels, the light-change restart and the
// diagram's crosshair. The read timer fires 95 to 105 ms after its last tick,
// as a coarse timer does, so that a reading can come just before or just
// after the sensor's first conversion in new settings.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QSlider>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ChromaDiagram.h"
#include "MeterGraphs.h"
#include "ProgramBench.h"

using namespace chroma;

namespace {

using Bench = test::ProgramBench;

sim::Xyz lightOf(const std::string& text) {
    const sim::LightParse parsed = sim::parseLight(text);
    EXPECT_TRUE(parsed.light) << parsed.error;
    return parsed.light ? sim::lightXyz(*parsed.light) : sim::Xyz{};
}

// A card whose sensor answers to its calibration: the light decides each
// channel's value and every range reads the light alike, as the measuring
// cycle's logic wants to be checked.
sim::SimCardConfig linearCard() {
    sim::SimCardConfig config;
    config.response = sim::SensorResponse::Linear;
    return config;
}

sim::SimCardConfig cardWith(std::uint64_t seed, const sim::CardCalibration& calibration) {
    sim::SimCardConfig config;
    config.seed = seed;
    config.calibration = calibration;
    // a sensor that answers to the calibration: each card's ranges read the
    // light as the calibration says
    config.response = sim::SensorResponse::Linear;
    return config;
}

// A read-timer tick 95 to 105 ms after the last.
void jitteryTick(Bench& b, std::mt19937& rng, int n = 1) {
    std::uniform_int_distribution<int> ms(95, 105);
    for (int i = 0; i < n; ++i) {
        b.card->advanceMs(ms(rng));
        b.window->tmrRead_Timer();
    }
}

// Checks every line the cycle logs against the light on the sensor: the
// channels must be what the sensor converts in the range the line names, to
// within five standard deviations of its noise and a count of rounding; Y
// must be the light's illuminance to within 1 % (the ranges' calibrations
// differ by more); the device full scale is the card full scale over the
// card gain of that range. The first line after the light changed may still
// show the light before, each channel the one or the other and Y between the
// two: the sensor's last conversion may have ended before the change, or
// between the reads of two channels.
struct ReadingChecker {
    explicit ReadingChecker(Bench& bench) : b(bench) {
        const std::string header = frmPrismo::csvHeader();
        std::vector<std::string> names = split(header);
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == "range")
                rangeColumn = i;
            if (names[i] == "red")
                redColumn = i;
            if (names[i] == "Y")
                yColumn = i;
        }
        b.window->onMeasurement = [this](const std::string& line) { check(line); };
    }

    static std::vector<std::string> split(const std::string& line) {
        std::vector<std::string> fields;
        std::stringstream in(line);
        for (std::string field; std::getline(in, field, ',');)
            fields.push_back(field);
        return fields;
    }

    void check(const std::string& line) {
        ++lines;
        const std::vector<std::string> f = split(line);
        const int range = std::stoi(f.at(rangeColumn));
        const auto expected = b.card->sensor().channelValues(range);
        const double lux = b.card->sensor().light().Y;
        std::vector<double> luxes{lux};
        if (previousLux)
            luxes.push_back(*previousLux);
        previousLux.reset();
        const auto near = [&](double value, double want, double allowance) {
            for (double l : luxes)
                if (std::fabs(value - want * l / lux) <= allowance)
                    return true;
            return false;
        };
        const double fullScale = sim::kFullScale.at(static_cast<std::size_t>(range));
        const double maxCode =
            sim::kMaxCode.at(static_cast<std::size_t>(b.card->sensor().effectiveResolution()));
        bool right = true;
        for (std::size_t c = 0; c < 3; ++c) {
            const double code = expected[c] / fullScale * maxCode;
            const double sigma = 0.0005 * code + 0.5;
            const double allowance = (5 * sigma + 1) * fullScale / maxCode;
            right = right && near(std::stod(f.at(redColumn + c)), expected[c], allowance);
        }
        // Y of channels from either side of a change lies between the lights'.
        const double y = std::stod(f.at(yColumn));
        const auto [lowest, highest] = std::minmax_element(luxes.begin(), luxes.end());
        right = right && y >= 0.99 * *lowest && y <= 1.01 * *highest;
        const auto& s = b.window->slotValues();
        const double gain =
            b.card->sensorCalibration().cardGain.at(static_cast<std::size_t>(range));
        right = right && std::fabs(s[21] * gain - s[20]) <= 1e-5 * s[20];
        if (!right)
            wrong.push_back(line + "  (light " + std::to_string(lux) + " lx)");
    }

    std::string report() const {
        std::string text;
        for (const auto& w : wrong)
            text += w + "\n";
        return text;
    }

    Bench& b;
    std::size_t rangeColumn = 0;
    std::size_t redColumn = 0;
    std::size_t yColumn = 0;
    int lines = 0;
    std::vector<std::string> wrong;
    // The light before the last change, until the next line.
    std::optional<double> previousLux;
};

// Until the low range is in force (at most 10 ticks).
void tickUntilLow(Bench& b, std::mt19937& rng) {
    for (int i = 0; i < 10 && b.window->currentRange() == 1; ++i)
        jitteryTick(b, rng);
    ASSERT_NE(b.window->currentRange(), 1);
}

}  // namespace

// The high range in which the window starts, under a dim light: the range
// goes down on the first reading; neither that reading (converted with the
// high range's calibration) nor the next ones (the sensor's counts are the
// high range's until it has converted in the low one; the mean of the
// averaged channels) may be off.
TEST(MeasuringCycle, DimLightSwitchesDownWithoutAWrongReading) {
    for (const auto& [osClass, averaged] :
         {std::pair<std::int16_t, bool>{64, false}, {64, true}, {32, false}, {32, true}}) {
        int wrongRuns = 0;
        std::string wrongLines;
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE("driver class " + std::to_string(osClass) +
                         (averaged ? ", averaged" : "") + ", seed " + std::to_string(seed));
            Bench b(osClass, cardWith(seed, sim::plausibleCalibration()), "A@50lx");
            b.window->setFilter(averaged);
            ReadingChecker checker(b);
            std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
            jitteryTick(b, rng, 15);
            EXPECT_EQ(b.window->currentRange(), 0);
            EXPECT_EQ(b.control<QCheckBox>("cbAutoRng_1")->text(), "Low");
            // the preparation and the tick after the switch read nothing
            EXPECT_GE(checker.lines, 12);
            if (!checker.wrong.empty()) {
                ++wrongRuns;
                wrongLines += checker.report();
            }
        }
        EXPECT_EQ(wrongRuns, 0) << "driver class " << osClass << (averaged ? ", averaged" : "")
                                << "\n"
                                << wrongLines;
    }
}

// A light that rises from 50 lx across the up-level and falls back across the
// down-level switches the range once each way, whatever the sensitivity and
// however the card's ranges read one light, and every reading is right.
TEST(MeasuringCycle, LightsCrossingEachLevelSwitchOnceEachWay) {
    sim::CardCalibration plausible = sim::plausibleCalibration();
    // ranges that read one light alike
    sim::CardCalibration alike = plausible;
    alike.range = {1.0f, 1.0f, 1.0f};
    alike.cardGain = {1.0f, 1.0f, 1.0f};
    alike.transform[0] = alike.transform[1];
    alike.transform[2] = alike.transform[1];
    // the sensitive low range reading 15 % above the high range
    sim::CardCalibration sensitiveHigher = alike;
    sensitiveHigher.range[2] = 1.0f / 1.15f;

    const struct {
        const char* card;
        const sim::CardCalibration& calibration;
        bool highSensitivity;
        int lowRange;
        double topLux;  // beyond the up-level, within the low range's full scale
    } cases[] = {
        {"plausible", plausible, false, 0, 260},
        {"plausible", plausible, true, 2, 140},
        {"alike", alike, false, 0, 260},
        {"alike", alike, true, 2, 140},
        {"sensitive higher", sensitiveHigher, true, 2, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.card) + (c.highSensitivity ? ", high sensitivity" : ""));
        Bench b(64, cardWith(7, c.calibration), "D65@50lx");
        ReadingChecker checker(b);
        std::mt19937 rng(7);
        tickUntilLow(b, rng);
        if (c.highSensitivity)
            b.control<QCheckBox>("cbSensitivity")->setChecked(true);
        jitteryTick(b, rng, 3);
        ASSERT_EQ(b.window->currentRange(), c.lowRange);

        std::vector<double> sweep;
        for (double lux = 50; lux <= c.topLux; lux += 5)
            sweep.push_back(lux);
        for (double lux = c.topLux; lux >= 50; lux -= 5)
            sweep.push_back(lux);
        int switches = 0;
        std::string ranges;
        const int linesBefore = checker.lines;
        for (double lux : sweep) {
            checker.previousLux = b.card->sensor().light().Y;
            b.card->setLight(lightOf("D65@" + std::to_string(lux) + "lx"));
            for (int i = 0; i < 4; ++i) {
                const int before = b.window->currentRange();
                jitteryTick(b, rng);
                switches += b.window->currentRange() != before;
                ranges += std::to_string(b.window->currentRange());
            }
        }
        EXPECT_EQ(switches, 2) << ranges;
        EXPECT_EQ(b.window->currentRange(), c.lowRange);
        EXPECT_GE(checker.lines - linesBefore, static_cast<int>(sweep.size()) * 4 - 4);
        EXPECT_TRUE(checker.wrong.empty()) << checker.report();
    }
}

// Changes made by hand or re-applied on Run are waited for as the automatic
// ones are: a fixed range, the sensitivity, Hold and Run under a new light,
// and the speed.
TEST(MeasuringCycle, ManualAndReappliedChangesAreWaitedFor) {
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        Bench b(64, cardWith(seed, sim::plausibleCalibration()), "D65@60lx");
        ReadingChecker checker(b);
        std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
        tickUntilLow(b, rng);
        auto* fixed = b.control<QCheckBox>("cbAutoRng_0");
        auto* low = b.control<QCheckBox>("cbAutoRng_1");
        auto* hold = b.control<QCheckBox>("cbHold");
        auto* speed = b.control<QSlider>("sldrSpeedCtrl");

        fixed->setChecked(true);
        low->setChecked(false);
        jitteryTick(b, rng, 4);
        EXPECT_EQ(b.window->currentRange(), 1);
        low->setChecked(true);
        jitteryTick(b, rng, 4);
        EXPECT_EQ(b.window->currentRange(), 0);
        b.control<QCheckBox>("cbSensitivity")->setChecked(true);
        jitteryTick(b, rng, 4);
        EXPECT_EQ(b.window->currentRange(), 2);

        hold->setChecked(true);
        b.card->advanceMs(1000);
        b.card->setLight(lightOf("D65@90lx"));
        hold->setChecked(false);
        jitteryTick(b, rng, 4);

        speed->setValue(2);  // 12 bits
        jitteryTick(b, rng, 4);
        speed->setValue(0);  // 16 bits
        jitteryTick(b, rng, 4);
        EXPECT_GE(checker.lines, 14);
        EXPECT_TRUE(checker.wrong.empty()) << checker.report();
    }
}

// The reference is the CCT of the third reading; a later CCT more than 15 %
// above or below it is a new light: measuring restarts with the green channel
// only, the next tick prepares the sensor again and the reference is taken
// anew. Smaller changes keep measuring.
TEST(MeasuringCycle, LightChangeRestartsMeasuring) {
    const struct {
        const char* light;
        bool restarts;
    } cases[] = {
        {"6000K@500lx", false},  // -7.7 %
        {"7300K@500lx", false},  // +12.3 %
        {"5400K@500lx", true},   // -16.9 %
        {"7800K@500lx", true},   // +20 %
        {"A@500lx", true},       // 2856 K
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.light);
        Bench b(64, linearCard(), "6500K@500lx");
        const auto mode = [&] { return b.card->sensor().registerValue(0x01) & 0x07; };
        b.tick(3);
        EXPECT_EQ(b.window->cctReference(), 2);
        b.tick();
        const double reference = b.window->cctReference();
        EXPECT_EQ(reference, b.window->slotValues()[6]);
        EXPECT_NEAR(reference, 6500, 100);

        b.card->setLight(lightOf(c.light));
        b.tick();
        EXPECT_EQ(b.window->measuring(), !c.restarts);
        if (c.restarts) {
            EXPECT_EQ(mode(), 1);  // green only
            b.tick();
            EXPECT_TRUE(b.window->measuring());
            EXPECT_EQ(mode(), 5);  // all three channels
            b.tick(3);
            EXPECT_EQ(b.window->cctReference(), b.window->slotValues()[6]);
            EXPECT_NE(b.window->cctReference(), reference);
        } else {
            b.tick(5);
            EXPECT_TRUE(b.window->measuring());
            EXPECT_EQ(b.window->cctReference(), reference);
        }
    }
}

// The crosshair marks x and y (or u and v) of one reading, also on the tick
// the light changes; under a steady light it stays put.
TEST(MeasuringCycle, CrosshairMarksOneReading) {
    for (int display : {1, 0}) {  // "xy", "uv"
        SCOPED_TRACE(display == 1 ? "xy" : "uv");
        Bench b(64, linearCard(), "6500K@500lx");
        b.window->selectDisplay(display);
        ChromaDiagram* diagram =
            display == 1 ? b.window->graphs().picChroma() : b.window->graphs().picUVspace();
        const std::size_t a = display == 1 ? 4 : 7;
        b.tick(4);
        for (const char* light : {"6000K@500lx", "5700K@500lx", "6200K@500lx"}) {
            SCOPED_TRACE(light);
            const auto before = diagram->crosshair();
            b.card->setLight(lightOf(light));
            b.tick();
            const auto& s = b.window->slotValues();
            const auto marked = diagram->mapping().plotPixel(s[a], s[a + 1]);
            ASSERT_TRUE(marked && diagram->crosshair());
            EXPECT_EQ(*diagram->crosshair(), *marked);
            EXPECT_NE(diagram->crosshair(), before);
            b.tick(2);
            const auto steady = diagram->crosshair();
            ASSERT_TRUE(steady);
            EXPECT_LE(std::abs((*steady)[0] - (*marked)[0]), 1);
            EXPECT_LE(std::abs((*steady)[1] - (*marked)[1]), 1);
        }
    }
}
