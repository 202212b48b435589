// The measuring cycle without the main window: readings of the simulated card
// through the driver facade, the marking of a cut-off reading, the range and
// light-change decisions as functions of a reading, and the headless meter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CardSurroundings.h"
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
struct CycleBench : test::CardSurroundings {
    explicit CycleBench(const std::string& lightText) : CardSurroundings(lightText) {
        control = std::make_unique<DriverControl>(*platform);
        als::selectDriver(*control, 64);

        // the card's calibration in force, as its memory gives it
        const sim::CardCalibration& c = card->config().calibration;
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
        cycle->applyCompensation(0);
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
// starts again at 0).
TEST(MeasurementCycle, LightChangeCheck) {
    LightCheck c = checkLightChange(0, 6400);
    EXPECT_EQ(c.reference, 1);
    c = checkLightChange(c.reference, 6450);
    EXPECT_EQ(c.reference, 2);
    c = checkLightChange(c.reference, 6500);
    EXPECT_EQ(c.reference, 6500);
    EXPECT_FALSE(c.newLight);

    const struct {
        double cct;
        bool newLight;
    } cases[] = {{6500, false}, {7475, false}, {5525, false}, {7500, true},
                 {5500, true},  {0, true},     {2856, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.cct);
        const LightCheck after = checkLightChange(6500, k.cct);
        EXPECT_EQ(after.newLight, k.newLight);
        EXPECT_EQ(after.reference, k.newLight ? 0.0 : 6500.0);
    }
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

// The headless meter on the simulated card, its clock moved by the waits and
// the ticks.
struct HeadlessBench : test::CardSurroundings {
    explicit HeadlessBench(const std::string& lightText) : CardSurroundings(lightText) {
        control = std::make_unique<DriverControl>(*platform);
        HeadlessEnvironment env;
        env.control = control.get();
        env.messages = &messages;
        env.session = &session;
        env.sleepMs = [this](int ms) { card->advanceMs(ms); };
        env.clockUs = [this] { return card->clock().nowUs(); };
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
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string f; std::getline(in, f, ',');)
        out.push_back(f);
    return out;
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
    h.card->setLight(sim::lightXyz(*a.light));
    // the first reading may still be of the light before
    for (int i = 0; i < 3 && h.meter->cycle().measuring(); ++i)
        h.tick(1);
    EXPECT_FALSE(h.meter->cycle().measuring());
    EXPECT_EQ(mode(), 1);  // green only
    h.tick(1);
    EXPECT_TRUE(h.meter->cycle().measuring());
    EXPECT_EQ(mode(), 5);  // all three channels
}
