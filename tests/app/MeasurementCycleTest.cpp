// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The measuring cycle without the main window: readings of the simulated card
// through the driver facade, the marking of a cut-off reading, the range and
// light-change decisions as functions of a reading, and the headless meter
// and its pacing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CardBench.h"
#include "CsvFields.h"
#include "DriverControl.h"
#include "HeadlessMeter.h"
#include "MeasurementCycle.h"
#include "MeterSession.h"
#include "Presentation.h"
#include "ProgramBench.h"
#include "SimCard.h"
#include "als.h"

using namespace chroma;

namespace {

// The simulated card behind the driver control (no panel) and the facade, and
// a cycle with the card's own calibration in force; no widget at all.
struct CycleBench : test::CardBench {
    explicit CycleBench(const std::string& lightText) : CardBench(lightText) {
        control = std::make_unique<DriverControl>(*platform);
        als::selectDriver(*control, 64);

        // the card's calibration in force, as its memory gives it
        const sim::CardCalibration& c = card->sensorCalibration();
        CalibrationTable& table = session.colour.table();
        for (std::size_t page = 0; page < 3; ++page) {
            table.cardGain[page] = c.cardGain[page];
            table.range[page] = c.range[page];
            for (std::size_t row = 0; row < 3; ++row)
                for (std::size_t column = 0; column < 3; ++column)
                    table.transform[page][row][column] = c.transform[page][row][column];
        }
        session.colour.calibrationStore(table, true);

        MeasurementCycle::Environment env;
        env.colour = &session.colour;
        env.srgb = &session.srgb;
        env.clockUs = [this] { return card->clock().nowUs(); };
        cycle = std::make_unique<MeasurementCycle>(env);
        cycle->selectRange(true, false);
        cycle->selectRange(false, false);
        cycle->applySpeed(0);
        cycle->selectChannels(true);
        // the IR compensation the card was calibrated with
        cycle->applyCompensation(static_cast<std::int32_t>(card->sensorCalibration().compensation));
    }

    // Readings 100 ms apart until one comes (at most ten ticks).
    std::optional<MeasurementCycle::Reading> reading(const CycleSettings& s = {}) {
        for (int i = 0; i < 10; ++i) {
            card->advanceMs(100);
            if (!cycle->sensorHasConverted(s.speed))
                continue;
            if (auto r = cycle->measure(s, 0.0))
                return r;
        }
        return std::nullopt;
    }

    std::unique_ptr<DriverControl> control;
    std::unique_ptr<MeasurementCycle> cycle;
};

}  // namespace

// A D65 light gives the D65 white point (x 0.3127, y 0.3290) and its
// illuminance as lux, in either range and averaged or not; the reading is
// valid and has a CCT near 6504 K.
TEST(MeasurementCycle, D65GivesItsWhitePointAndLux) {
    const struct {
        const char* light;
        bool low;
        bool filter;
    } cases[] = {
        {"D65@500lx", false, false},
        {"D65@500lx", false, true},
        {"D65@60lx", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.light) + (c.low ? " low" : " high") +
                     (c.filter ? " averaged" : ""));
        CycleBench b(c.light);
        b.cycle->selectRange(c.low, false);
        CycleSettings s;
        s.filter = c.filter;
        b.reading(s);  // the first conversion in the range chosen
        const auto r = b.reading(s);
        ASSERT_TRUE(r);
        const Measurement& m = r->measurement;
        EXPECT_EQ(m.range, c.low ? 0 : 1);
        ASSERT_TRUE(m.chromaticity);
        EXPECT_NEAR(m.chromaticity->x, 0.3127, 0.003);
        EXPECT_NEAR(m.chromaticity->y, 0.3290, 0.003);
        const double lux = c.low ? 60.0 : 500.0;
        EXPECT_NEAR(m.lux, lux, 0.01 * lux);
        EXPECT_EQ(m.lux, m.xyz.Y);
        ASSERT_TRUE(m.cct);
        EXPECT_NEAR(*m.cct, 6504, 150);
        EXPECT_TRUE(m.valid());
        EXPECT_EQ(m.maxCode, 65535);
    }
}

// A light far above the high range's full scale drives the codes to the
// resolution's largest: the reading is marked cut off and not valid.
TEST(MeasurementCycle, SaturatedChannelMarksTheReadingInvalid) {
    CycleBench b("D65@100000lx");
    const auto r = b.reading();
    ASSERT_TRUE(r);
    const Measurement& m = r->measurement;
    EXPECT_TRUE(m.saturated());
    EXPECT_FALSE(m.valid());
    EXPECT_GE(m.codes[1], static_cast<double>(m.maxCode));

    Measurement dark = m;
    dark.maxCode = 65535;
    dark.codes = {0, 1200, 800};  // red reads 0 while the others saw light
    EXPECT_FALSE(dark.saturated());
    EXPECT_TRUE(dark.channelDark());
    EXPECT_FALSE(dark.valid());
    dark.codes = {0, 0, 0};  // no light at all: nothing to doubt
    EXPECT_TRUE(dark.valid());
}

// A calibration under which the channels of a light give a Y below 0 (they
// do not fit it, as those of a saturated channel would not): Y is taken as
// 0 and the reading flagged floored, in the measurement and its log line.
TEST(MeasurementCycle, ATristimulusValueTakenAsZeroFlagsTheReading) {
    CycleBench b("D65@300lx");
    b.reading();
    const auto sound = b.reading();
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->measurement.allFlags(), 0);

    CalibrationTable& table = b.session.colour.table();
    for (auto& page : table.transform)
        page[1] = {0.05f, 0.1f, -1.0f, 0.0f};  // blue weighs against Y
    b.session.colour.calibrationStore(table, true);
    const auto r = b.reading();
    ASSERT_TRUE(r);
    const Measurement& m = r->measurement;
    EXPECT_EQ(m.xyz.Y, 0.0);
    EXPECT_EQ(m.lux, 0.0);
    EXPECT_GT(m.xyz.X, 0.0);
    EXPECT_EQ(m.allFlags(), kFlagFloored);
    EXPECT_FALSE(m.valid());
    const std::string line = measurementCsvLine(m);
    EXPECT_EQ(line.substr(line.rfind(',') + 1), "floored");
}

// The automatic range control: below the down-level the low range, above the
// up-level the high range, at either level and between them nothing; levels
// 90 and 200 at normal sensitivity, 40 and 120 for the sensitive low range.
// In fixed mode the range chosen by hand, whatever the light.
TEST(MeasurementCycle, RangeChoiceAtTheLevels) {
    const RangeLevels normal = rangeLevels(false, true);
    EXPECT_EQ(normal.down, 90);
    EXPECT_EQ(normal.up, 200);
    EXPECT_EQ(rangeLevels(true, false).down, 90);  // high range: normal levels
    const RangeLevels sensitive = rangeLevels(true, true);
    EXPECT_EQ(sensitive.down, 40);
    EXPECT_EQ(sensitive.up, 120);

    const struct {
        std::array<double, 3> channels;
        const RangeLevels& levels;
        std::optional<bool> low;
    } cases[] = {
        {{89, 89, 89}, normal, true},        {{90, 90, 90}, normal, std::nullopt},
        {{10, 89.9, 3}, normal, true},       {{201, 0, 0}, normal, false},
        {{0, 0, 200}, normal, std::nullopt}, {{150, 120, 100}, normal, std::nullopt},
        {{39, 10, 5}, sensitive, true},      {{40, 10, 5}, sensitive, std::nullopt},
        {{0, 121, 0}, sensitive, false},     {{0, 120, 0}, sensitive, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels[0]) + "," + std::to_string(c.channels[1]) + "," +
                     std::to_string(c.channels[2]));
        EXPECT_EQ(rangeChoice(c.channels, CycleSettings{}, c.levels), c.low);
    }
    CycleSettings fixed;
    fixed.fixedRange = true;
    fixed.fixedLow = true;
    EXPECT_EQ(rangeChoice({5000, 5000, 5000}, fixed, normal), true);
    fixed.fixedLow = false;
    EXPECT_EQ(rangeChoice({1, 1, 1}, fixed, normal), false);
}

// The first two measuring readings count, the third gives the reference CCT;
// a CCT more than 15 % away from it, or 0, is a new light (the reference
// starts again at 0), but only when the chromaticity moved beyond three times
// the noise of the difference. A CCT at an end of the search (stored
// negated) is a bound, not a temperature: -15000 is 15000 K or more, -1500
// 1500 K or less, and the move must exceed 15 % for every temperature the two
// may be.
TEST(MeasurementCycle, LightChangeCheck) {
    LightCheck c = checkLightChange(0, 6400);
    EXPECT_EQ(c.reference, 1);
    c = checkLightChange(c.reference, 6450);
    EXPECT_EQ(c.reference, 2);
    c = checkLightChange(c.reference, 6500);
    EXPECT_EQ(c.reference, 6500);
    EXPECT_FALSE(c.newLight);

    constexpr double kSure = std::numeric_limits<double>::infinity();  // no noise at all
    const struct {
        double reference;
        double cct;
        double changeInNoises;
        bool newLight;
    } cases[] = {
        // 15 % of 6500 K is 975 K
        {6500, 6500, kSure, false},
        {6500, 7475, kSure, false},
        {6500, 5525, kSure, false},
        {6500, 7500, kSure, true},
        {6500, 5500, kSure, true},
        {6500, 2856, kSure, true},
        {6500, 0, 0, true},  // a CCT of 0 restarts whatever the noise
        // beyond 15 %, but not beyond three times the noise
        {6500, 2856, 1, false},
        {6500, 7500, 3, false},
        {6500, 7500, 3.01, true},
        // the ends of the search
        {6500, -15000, kSure, true},    // 15000 K or more: at least +130 %
        {14000, -15000, kSure, false},  // may be 15000 K: +7 %
        {1700, -1500, kSure, false},    // may be 1500 K: -11.8 %
        {2000, -1500, kSure, true},     // at most 1500 K: -25 % or more
        {-15000, 14990, kSure, false},  // the same light just inside the end
        {-15000, 12750, kSure, false},  // exactly 15 % below 15000 K
        {-15000, 12700, kSure, true},
        {-15000, -15000, kSure, false},
        {-15000, -1500, kSure, true},
        {-1500, 1725, kSure, false},  // exactly 15 % above 1500 K
        {-1500, 1800, kSure, true},
        {-1500, -1500, kSure, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.reference) + " K to " + std::to_string(k.cct) + " K, " +
                     std::to_string(k.changeInNoises) + " noises");
        const LightCheck after = checkLightChange(k.reference, k.cct, k.changeInNoises);
        EXPECT_EQ(after.newLight, k.newLight);
        EXPECT_EQ(after.reference, k.newLight ? 0.0 : k.reference);
    }
}

// The distance of two chromaticities in u', v' (v' = 1.5 v) over the noise
// along the line between them: every channel's move in either reading,
// projected onto that line, summed in squares.
TEST(MeasurementCycle, AChromaticityChangeIsWeighedAgainstTheNoiseAlongIt) {
    const auto point = [](double u, double v, std::array<std::array<double, 2>, 3> moves) {
        UvWithNoise p;
        p.u = u;
        p.v = v;
        p.moves = moves;
        return p;
    };
    const UvWithNoise a = point(0.20, 0.30, {{{0.01, 0}, {0, 0}, {0, 0}}});
    // 0.04 along u against a noise of 0.01 along u
    EXPECT_NEAR(chromaticityChangeInNoises(a, point(0.24, 0.30, {})), 4.0, 1e-9);
    EXPECT_NEAR(chromaticityChangeInNoises(point(0.24, 0.30, {}), a), 4.0, 1e-9);
    // a move across the line is no noise along it
    EXPECT_EQ(chromaticityChangeInNoises(a, point(0.20, 0.32, {})),
              std::numeric_limits<double>::infinity());
    // 0.02 in v is 0.03 in v'; a noise of 0.005 in v is 0.0075 in v'
    EXPECT_NEAR(chromaticityChangeInNoises(point(0.20, 0.30, {{{0, 0.005}, {0, 0}, {0, 0}}}),
                                           point(0.20, 0.32, {})),
                4.0, 1e-9);
    // both readings' noise: 0.003 and 0.004 along u make 0.005
    EXPECT_NEAR(chromaticityChangeInNoises(point(0.20, 0.30, {{{0.003, 0}, {0, 0}, {0, 0}}}),
                                           point(0.25, 0.30, {{{0, 0}, {0, 0}, {-0.004, 0}}})),
                10.0, 1e-9);
    // the same point, or a move without bound, is no change
    EXPECT_EQ(chromaticityChangeInNoises(a, a), 0.0);
    const double unbounded = std::numeric_limits<double>::infinity();
    EXPECT_EQ(
        chromaticityChangeInNoises(point(0.20, 0.30, {{{unbounded, unbounded}, {0, 0}, {0, 0}}}),
                                   point(0.25, 0.30, {})),
        0.0);
}

// The cycle and the driver control make no widget.
TEST(MeasurementCycle, MeasuresWithoutAWindow) {
    CycleBench b("A@200lx");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(b.reading());
    for (QWidget* w : QApplication::allWidgets())
        ADD_FAILURE() << w->metaObject()->className() << " " << w->objectName().toStdString();
}

namespace {

// The speed and interval of a headless run, and how long the card takes for
// one report.
struct Pace {
    int speed = 0;
    std::optional<double> intervalMs;
    std::int64_t exchangeUs = 1000;
};

sim::SimCardConfig cardTaking(std::int64_t exchangeUs) {
    sim::SimCardConfig config;
    config.exchangeUs = exchangeUs;
    return config;
}

// The headless meter on the simulated card, its clock moved by the waits and
// the ticks.
struct HeadlessBench : test::CardBench {
    explicit HeadlessBench(const std::string& lightText, const Pace& pace = {})
        : CardBench(lightText, cardTaking(pace.exchangeUs)) {
        control = std::make_unique<DriverControl>(*platform);
        HeadlessEnvironment env;
        env.control = control.get();
        env.messages = &messages;
        env.session = &session;
        env.sleepMs = [this](int ms) { card->advanceMs(ms); };
        env.clockUs = [this] { return card->clock().nowUs(); };
        env.speed = pace.speed;
        env.intervalMs = pace.intervalMs;
        meter = std::make_unique<HeadlessMeter>(env);
        meter->onMeasurement = [this](const std::string& line) { lines.push_back(line); };
        EXPECT_TRUE(meter->load());
        meter->timer().stop();
    }
    void tick(int n) {
        for (int i = 0; i < n; ++i) {
            card->advanceMs(100);
            meter->tick();
        }
    }

    std::unique_ptr<DriverControl> control;
    std::unique_ptr<HeadlessMeter> meter;
    std::vector<std::string> lines;
};

std::vector<std::string> fields(const std::string& line) {
    return test::csvFields(line);
}

}  // namespace

// The headless run starts as the window does (the same calibration in force,
// the same compensation sent), then logs one line per reading: the first tick
// prepares, every later one reads. No widget is made.
TEST(HeadlessMeter, MeasuresLikeTheWindowWithoutOne) {
    CalibrationTable windowTable;
    std::int32_t windowCompensation = 0;
    {
        test::ProgramBench b;
        windowTable = b.window->calibrationTable();
        windowCompensation = b.card->sensor().registerValue(0x02) & 0x7F;
    }
    HeadlessBench h("D65@500lx");
    EXPECT_EQ(h.meter->calibrationTable(), windowTable);
    EXPECT_EQ(h.card->sensor().registerValue(0x02) & 0x7F, windowCompensation);
    EXPECT_TRUE(h.messages.texts().empty())
        << (h.messages.texts().empty() ? "" : h.messages.texts()[0]);

    h.tick(1);
    EXPECT_TRUE(h.lines.empty());  // the preparation
    EXPECT_TRUE(h.meter->cycle().measuring());
    h.tick(6);
    ASSERT_GE(h.lines.size(), 5u);
    const std::vector<std::string> header = fields(measurementCsvHeader());
    for (const std::string& line : h.lines) {
        const std::vector<std::string> f = fields(line);
        ASSERT_EQ(f.size(), header.size()) << line;
        EXPECT_NEAR(std::stod(f[14]), 0.3127, 0.003) << line;  // x
        EXPECT_NEAR(std::stod(f[15]), 0.3290, 0.003) << line;  // y
        EXPECT_NEAR(std::stod(f[20]), 500, 5) << line;         // lux
    }
    for (QWidget* w : QApplication::allWidgets())
        ADD_FAILURE() << w->metaObject()->className() << " " << w->objectName().toStdString();
}

// A dim light: the headless run goes to the low range as the window does,
// and a new light restarts measuring with the green channel only.
TEST(HeadlessMeter, RangesAndRestartsOnANewLight) {
    HeadlessBench h("D65@50lx");
    h.tick(4);
    EXPECT_EQ(h.meter->cycle().currentRange(), 0);
    h.tick(4);
    const auto mode = [&] { return h.card->sensor().registerValue(0x01) & 0x07; };
    const sim::LightParse a = sim::parseLight("A@50lx");
    ASSERT_TRUE(a.light);
    h.card->setLight("A@50lx");
    // the first reading may still be of the light before
    for (int i = 0; i < 3 && h.meter->cycle().measuring(); ++i)
        h.tick(1);
    EXPECT_FALSE(h.meter->cycle().measuring());
    EXPECT_EQ(mode(), 1);  // green only
    h.tick(1);
    EXPECT_TRUE(h.meter->cycle().measuring());
    EXPECT_EQ(mode(), 5);  // all three channels
}

// At 8 bits a steady light's readings flicker by a code or two, and a dim
// one reads a dozen or a few dozen codes: its CCT wanders by far more than
// 15 % with no change of the light. That is no new light, so measuring goes
// on at the card's pace. A change of the light well beyond that noise is
// still caught.
TEST(HeadlessMeter, AtEightBitsNoiseIsNoNewLightButAChangeIs) {
    const struct {
        const char* light;
        int speed;
        // Illuminant A in its place is a change beyond the noise: blue falls
        // from about as many codes as red to a sixth of them (to 3 codes of
        // 23 at 500 lx); at 10 lx and below blue reads 2 codes or less,
        // within one code's flicker of D65's.
        bool changeCaught;
    } cases[] = {
        {"D65@500lx", 5, true}, {"D65@30lx", 5, true}, {"D65@5000lx", 5, true},
        {"D65@10lx", 5, false}, {"D65@5lx", 5, false}, {"D65@5lx", 4, false},
        {"D65@3lx", 5, false},  {"D65@3lx", 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.light) + " at speed " + std::to_string(c.speed));
        HeadlessBench h(c.light, {c.speed, 0.5, 10});
        // ticks until the meter has logged this many lines; the times it
        // went back to preparing
        const auto restartsUntil = [&](std::size_t lines) {
            int restarts = 0;
            for (long i = 0; i < 1000000 && h.lines.size() < lines; ++i) {
                const bool before = h.meter->cycle().measuring();
                h.card->clock().elapse(50);
                h.meter->tick();
                restarts += before && !h.meter->cycle().measuring();
            }
            return restarts;
        };
        EXPECT_EQ(restartsUntil(5000), 0);
        ASSERT_EQ(h.lines.size(), 5000u);
        const auto ccts = [&](std::size_t from) {
            std::vector<double> out;
            for (std::size_t i = from; i < h.lines.size(); ++i)
                if (const std::string f = fields(h.lines[i])[18]; !f.empty())
                    out.push_back(std::stod(f));
            return out;
        };
        const std::vector<double> steady = ccts(0);
        ASSERT_FALSE(steady.empty());
        const auto [low, high] = std::minmax_element(steady.begin(), steady.end());
        if (std::string(c.light) != "D65@5000lx") {  // a hundred codes and more
            EXPECT_GT(*high / *low, 1.3);
        }

        // Illuminant A, 2856 K, in place of 6504 K: the first reading of it
        // restarts measuring, and the readings after it are of A. A change
        // within the noise may be caught by a reading or not, but once at
        // most.
        const std::string a = "A" + std::string(c.light).substr(3);
        h.card->setLight(a);
        if (c.changeCaught) {
            EXPECT_EQ(restartsUntil(5002), 1);
            EXPECT_EQ(restartsUntil(5050), 0);
            for (const double cct : ccts(5010))
                EXPECT_LT(cct, 4000);
        } else {
            EXPECT_LE(restartsUntil(10000), 1);
        }
    }
}

// In the dark at 8 bits a channel reads a code or two of noise on many
// readings (and each code is worth 40 lx in the high range): every one of
// them is a reading of no light, logged without x, y, u, v, CCT, Duv or a
// flag, and none restarts measuring.
TEST(HeadlessMeter, DarknessWithACodeOfNoiseIsNoLight) {
    for (int speed : {4, 0}) {
        SCOPED_TRACE(speed);
        HeadlessBench h("D65@0lx", {speed, 0.5, 10});
        int restarts = 0;
        for (long i = 0; i < 1000000 && h.lines.size() < 2000; ++i) {
            const bool before = h.meter->cycle().measuring();
            h.card->clock().elapse(speed == 0 ? 100000 : 50);
            h.meter->tick();
            restarts += before && !h.meter->cycle().measuring();
        }
        ASSERT_EQ(h.lines.size(), 2000u);
        EXPECT_EQ(restarts, 0);
        int withACode = 0;
        for (const std::string& line : h.lines) {
            const std::vector<std::string> f = fields(line);
            ASSERT_EQ(f.size(), 22u) << line;
            withACode += f[5] != "0" || f[6] != "0" || f[7] != "0";
            for (std::size_t c = 14; c <= 19; ++c)  // x, y, u, v, cct, duv
                EXPECT_EQ(f[c], "") << c << ": " << line;
            EXPECT_EQ(f[21], "") << line;  // flags
        }
        EXPECT_GT(withACode, 200);
    }
}

namespace {

std::string msText(std::int64_t us) {
    std::ostringstream text;
    text << static_cast<double>(us) / 1000.0;
    return text.str();
}

}  // namespace

// The first reading comes after the same four waits as in the window: the
// settle wait at the end of the start-up (the ranges and channels set before
// it wait for nothing: the read timer has no interval yet), the first timer
// interval, the settle wait of the tick that prepares the sensor, and the next
// interval. The card's transfers take no time here; its memory waits a little
// during the start-up's read.
TEST(HeadlessMeter, TheFirstReadingComesAfterFourWaits) {
    HeadlessBench h("D65@500lx", {0, std::nullopt, 0});
    // one settle wait, and the card memory's own write waits
    EXPECT_GE(h.card->clock().nowUs(), 100000);
    EXPECT_LE(h.card->clock().nowUs(), 120000);
    // the read timer's first interval, as the start-up set it
    ASSERT_EQ(h.meter->timer().interval(), 100);
    h.card->clock().elapse(100000);
    while (h.lines.empty() && h.card->clock().nowUs() < 1000000) {
        h.card->clock().elapse(1000);
        h.meter->tick();
    }
    ASSERT_EQ(h.lines.size(), 1u);
    // The ticks come every millisecond here, a little after each wait ends.
    EXPECT_GE(h.card->clock().nowUs(), 400000);
    EXPECT_LE(h.card->clock().nowUs(), 420000);
}

// A reading starts one interval after the one before, but only once a whole
// conversion has passed since the one before ended (its transfers take 30 us
// here, three reports of 10 us): a shorter interval is told once and the meter
// then reads at the first tick that can read a new conversion. The light
// alternates between two illuminances after each reading, so a reading of
// counts converted before the change would show the other one. The clock
// moves by 10 us between ticks.
TEST(HeadlessMeter, ReadsEachIntervalButNeverTheSameConversionTwice) {
    const struct {
        int speed;
        std::optional<double> intervalMs;
        bool told;
    } cases[] = {
        {0, std::nullopt, false},  // the default 100 ms, stretched quietly
        {0, 100.0, true},          // asked for: 100 ms cannot be kept at 1x
        {2, 50.0, false},          // the interval, far above a conversion
        {3, 1.0, true},            // below one conversion
        {4, 0.43, false},          // one conversion and the transfers exactly
        {5, 0.5, false},           // under a millisecond, kept
        {5, 0.05, true},           // below one conversion
    };
    const std::int64_t conversionUs[] = {100000, 25000, 6000, 1500, 400, 100};
    for (const auto& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed) + ", interval " +
                     (c.intervalMs ? std::to_string(*c.intervalMs) : "default"));
        HeadlessBench h("D65@4500lx", {c.speed, c.intervalMs, 10});
        const std::int64_t intervalUs = std::llround(c.intervalMs.value_or(100.0) * 1000);
        const std::int64_t conversion = conversionUs[c.speed];
        const double luxes[] = {4500, 5500};
        const sim::Spectrum lights[] = {*sim::lightSpectrum(*sim::parseLight("D65@4500lx").light),
                                        *sim::lightSpectrum(*sim::parseLight("D65@5500lx").light)};
        struct Read {
            std::int64_t start, end;
        };
        std::vector<Read> reads;
        for (long i = 0; i < 200000 && reads.size() < 8; ++i) {
            h.card->clock().elapse(10);
            const std::int64_t start = h.card->clock().nowUs();
            const std::size_t before = h.lines.size();
            h.meter->tick();
            if (h.lines.size() == before)
                continue;
            ASSERT_EQ(h.lines.size(), before + 1);
            const double lux = luxes[reads.size() % 2];
            reads.push_back({start, h.card->clock().nowUs()});
            EXPECT_NEAR(std::stod(fields(h.lines.back())[20]), lux, 0.02 * lux);
            h.card->setLight(lights[reads.size() % 2]);
        }
        ASSERT_EQ(reads.size(), 8u);
        for (std::size_t k = 1; k < reads.size(); ++k) {
            const Read& a = reads[k - 1];
            EXPECT_EQ(a.end - a.start, 30);
            EXPECT_EQ(reads[k].start - a.start, std::max(intervalUs, a.end - a.start + conversion))
                << "reading " << k;
        }
        const std::vector<std::string> texts = h.messages.texts();
        EXPECT_EQ(texts.size(), c.told ? 1u : 0u);
        if (c.told && !texts.empty()) {
            EXPECT_NE(texts[0].find("every " + msText(conversion + 30) + " ms, instead of every " +
                                    msText(intervalUs) + " ms"),
                      std::string::npos)
                << texts[0];
        }
    }
}

// The read timer is armed for the next tick and never past it: whole
// milliseconds ahead on a precise timer, the last part slept out before a
// 0 ms turn of the event loop (here, with the card's clock held, each turn
// comes before the reading is due and does nothing).
// A tick of the timer arms it again until the meter is stopped.
TEST(HeadlessMeter, ArmsItsTimerNoLaterThanTheNextReading) {
    HeadlessBench h("D65@4500lx", {2, 50.0, 10});
    std::int64_t start = 0;
    for (int i = 0; i < 100000 && h.lines.empty(); ++i) {
        h.card->clock().elapse(10);
        start = h.card->clock().nowUs();
        h.meter->tick();
    }
    ASSERT_EQ(h.lines.size(), 1u);
    const std::int64_t due = start + 50000;
    QTimer& timer = h.meter->timer();
    h.meter->armTimer();
    EXPECT_TRUE(timer.isActive());
    EXPECT_TRUE(timer.isSingleShot());
    EXPECT_EQ(timer.timerType(), Qt::PreciseTimer);
    const std::int64_t wait = due - h.card->clock().nowUs();
    EXPECT_LE(timer.interval() * 1000, wait);
    EXPECT_GT(timer.interval() * 1000, wait - 1000);

    h.card->clock().elapse(wait - 400);
    h.meter->armTimer();
    EXPECT_EQ(timer.interval(), 0);
    const auto turns = [&] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    turns();
    EXPECT_EQ(h.lines.size(), 1u);
    EXPECT_TRUE(timer.isActive());
    h.card->clock().elapse(400);
    turns();
    EXPECT_EQ(h.lines.size(), 2u);
    EXPECT_TRUE(timer.isActive());  // for the reading after

    h.meter->onMeasurement = [&](const std::string& line) {
        h.lines.push_back(line);
        h.meter->stop();
    };
    h.card->clock().elapse(50000);
    h.meter->armTimer();
    turns();
    EXPECT_EQ(h.lines.size(), 3u);
    EXPECT_FALSE(timer.isActive());
}
