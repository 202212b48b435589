// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The main window on the simulated card, offscreen, its timer driven by hand.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <memory>

#include "CsvFields.h"
#include "ProgramBench.h"

using namespace chroma;

namespace {

using Bench = test::ProgramBench;

}  // namespace

TEST(MainWindow, ControlsCarryTheirNamesAndCaptions) {
    Bench b;
    EXPECT_EQ(b.window->objectName(), "frmPrismo");
    EXPECT_TRUE(b.window->windowTitle().startsWith("Chroma Meter: 0.1.0::"));
    for (int i = 0; i < 23; ++i) {
        auto* l = b.control<QLabel>(QStringLiteral("lblValue_%1").arg(i).toLatin1().constData());
        ASSERT_TRUE(l) << i;
        EXPECT_TRUE(l->font().fixedPitch());
    }
    EXPECT_EQ(b.control<QCheckBox>("cbGraphAutoLock")->text(), "Fixed Range");
    EXPECT_EQ(b.control<QCheckBox>("cbHold")->text(), "Run");
    EXPECT_EQ(b.control<QCheckBox>("cbAutoRng_1")->text(), "High");
    EXPECT_EQ(b.window->tmrRead()->interval(), 100);
    EXPECT_TRUE(b.window->tmrRead()->isActive());
    // the load sequence leaves the high range and the card's compensation (100)
    EXPECT_EQ(b.window->currentRange(), 1);
    EXPECT_EQ(b.control<QLineEdit>("txtComp")->text(), "100");
    EXPECT_TRUE(b.messages.shown().empty());
}

TEST(MainWindow, FirstTickOnlyPreparesThenMeasures) {
    Bench b;
    b.tick();
    EXPECT_TRUE(b.window->measuring());
    EXPECT_EQ(b.label(3), "Clear=    .00 %/value");
    EXPECT_EQ(b.label(0), "");  // no values yet
    b.tick();
    EXPECT_TRUE(b.label(0).startsWith("Red=    "));
    EXPECT_TRUE(b.label(6).startsWith("CCT=    "));
    EXPECT_EQ(b.control<QLabel>("lblCCT")->text(), b.label(6));
    EXPECT_EQ(b.control<QLabel>("lblLux")->text(), b.label(10));
}

TEST(MainWindow, ReadsTheSimulatedSensorWithBothDriverKinds) {
    for (std::int16_t osClass : {64, 32}) {
        SCOPED_TRACE(osClass);
        Bench b(osClass);
        b.tick(4);
        const auto expected = b.card->sensor().channelValues(b.window->rangeIndex());
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(b.window->slotValues()[c], expected[c], 0.01 * expected[c]) << c;
        // codes and lux follow
        EXPECT_GT(b.window->slotValues()[14], 0);
        EXPECT_EQ(b.window->slotValues()[10], b.window->slotValues()[12]);
    }
}

TEST(MainWindow, DimLightEndsLowBrightLightEndsHigh) {
    Bench dim(64, {}, "D65@30lx");
    dim.tick(6);
    EXPECT_NE(dim.window->rangeIndex(), 1);
    EXPECT_EQ(dim.control<QCheckBox>("cbAutoRng_1")->text(), "Low");
    Bench bright(64, {}, "D65@2000lx");
    bright.tick(6);
    EXPECT_EQ(bright.window->rangeIndex(), 1);
    EXPECT_EQ(bright.control<QCheckBox>("cbAutoRng_1")->text(), "High");
}

TEST(MainWindow, RangingThresholds) {
    Bench b;
    auto* low = b.control<QCheckBox>("cbAutoRng_1");
    const struct {
        bool startLow;
        double value;
        bool endLow;
    } cases[] = {{false, 90, false}, {false, 89, true}, {true, 200, true}, {true, 201, false}};
    for (const auto& c : cases) {
        b.window->selectRange(c.startLow);
        low->setChecked(c.startLow);
        for (int s = 0; s < 3; ++s)
            b.window->showValue(s, c.value);
        b.window->autoRange();
        EXPECT_EQ(low->isChecked(), c.endLow) << c.value;
        EXPECT_EQ(b.window->currentRange(), c.endLow ? 0 : 1) << c.value;
    }
    // high sensitivity in the low range: levels 40 and 120, range index 2
    b.window->selectRange(true);
    low->setChecked(true);
    b.control<QCheckBox>("cbSensitivity")->setChecked(true);
    EXPECT_EQ(b.window->rangeDownLevel(), 40);
    EXPECT_EQ(b.window->rangeUpLevel(), 120);
    EXPECT_EQ(b.window->currentRange(), 2);
    EXPECT_EQ(b.control<QCheckBox>("cbSensitivity")->text(), "High");
}

TEST(MainWindow, CompensationBox) {
    Bench b;
    auto* box = b.control<QLineEdit>("txtComp");
    auto* bar = b.control<QScrollBar>("hscrComp");
    const auto sensorComp = [&] { return b.card->sensor().registerValue(0x02); };
    b.window->txtComp_Change("200\r");
    EXPECT_EQ(box->text(), "127");
    EXPECT_EQ(bar->value(), 127);
    EXPECT_EQ(sensorComp() & 0x7F, 127);
    b.window->txtComp_Change("-5\r");
    EXPECT_EQ(box->text(), "0");
    EXPECT_EQ(sensorComp() & 0x7F, 0);
    b.window->txtComp_Change("4");  // typing: nothing yet
    EXPECT_EQ(sensorComp() & 0x7F, 0);
    b.window->txtComp_Change("42\r");
    b.window->txtComp_Change("abc\r");  // not a number: the sensor's value
    EXPECT_EQ(box->text(), "42");
}

// The box takes a number as written by hand or by code: blanks around it, a
// sign, decimals (halves to the even neighbour), an exponent or hexadecimal
// digits; anything else shows the compensation the sensor holds.
TEST(MainWindow, CompensationEntries) {
    Bench b;
    auto* box = b.control<QLineEdit>("txtComp");
    const auto sensorComp = [&] { return b.card->sensor().registerValue(0x02) & 0x7F; };
    const struct {
        const char* entry;
        int shown;
    } cases[] = {
        {" 12 \r", 12}, {"+7\r", 7},     {"2.5\r", 2},   {"3.5\r", 4},  {"1e1\r", 10},
        {"0x1F\r", 31}, {"12abc\r", 31}, {"\r", 31},     {"--3\r", 31}, {"1e400\r", 31},
        {"-0x2\r", 0},  {"99.9\r", 100}, {"5 5\r", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        b.window->txtComp_Change(c.entry);
        EXPECT_EQ(box->text().toStdString(), std::to_string(c.shown));
        EXPECT_EQ(sensorComp(), c.shown);
    }
}

TEST(MainWindow, GainCaptionsAndShownValues) {
    Bench b;
    auto* gain = b.control<QScrollBar>("hscrGainAdjust");
    auto* caption = b.control<QLabel>("lblGainAdjust");
    gain->setValue(25);
    EXPECT_EQ(caption->text(), "+2.5%");
    gain->setValue(-5);
    EXPECT_EQ(caption->text(), "-0.5%");
    gain->setValue(100);
    b.window->setDisplayScale(1.0);
    b.window->showValue(10, 100);
    EXPECT_EQ(b.label(10), "Lux=    110.0");
    EXPECT_EQ(b.window->slotValues()[10], 100);
    b.window->setDisplayScale(0.0);
    b.window->showValue(11, 100);
    EXPECT_EQ(b.label(11), "X=      .0");
    b.window->showValue(6, 0);
    EXPECT_EQ(b.control<QLabel>("lblCCT")->text(), "CCT=    ");
    b.window->showValue(20, NAN);  // never shown, slot kept
    EXPECT_EQ(b.window->slotValues()[20], 0);
}

TEST(MainWindow, RunHold) {
    Bench b;
    auto* hold = b.control<QCheckBox>("cbHold");
    hold->setChecked(true);
    EXPECT_EQ(hold->text(), "Hold");
    EXPECT_FALSE(b.window->tmrRead()->isActive());
    hold->setChecked(false);
    EXPECT_EQ(hold->text(), "Run");
    EXPECT_TRUE(b.window->tmrRead()->isActive());
    EXPECT_EQ(b.control<QLineEdit>("txtComp")->text(), "100");  // applied again
}

TEST(MainWindow, CsvLineFollowsTheSlots) {
    Bench b;
    std::vector<std::string> lines;
    b.window->onMeasurement = [&](const std::string& l) { lines.push_back(l); };
    b.tick(3);
    ASSERT_EQ(lines.size(), 2u);  // the first tick only prepared
    int commas = 0;
    for (char c : lines[0])
        commas += c == ',';
    EXPECT_EQ(commas, 21);
}

TEST(MainWindow, HeadlessRunPrintsTheCsv) {
    const std::string command =
        std::string(CHROMA_METER_EXE) + " --simulate=A@200lx --headless --count 3 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string out;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, pipe))
        out += buf;
    EXPECT_EQ(pclose(pipe), 0);
    int newlines = 0;
    for (char c : out)
        newlines += c == '\n';
    EXPECT_EQ(newlines, 4) << out;
    EXPECT_EQ(out.rfind(frmPrismo::csvHeader() + "\n", 0), 0u);

    FILE* bad =
        popen((std::string(CHROMA_METER_EXE) + " --simulate=Z9 --headless 2>&1").c_str(), "r");
    std::string err;
    while (std::fgets(buf, sizeof buf, bad))
        err += buf;
    EXPECT_NE(pclose(bad), 0);
    EXPECT_NE(err.find("Invalid argument: --simulate=Z9"), std::string::npos) << err;

    // The screen as the light: a headless run never shows the white point
    // window (the first shown value creates it hidden), so the screen gives
    // the sensor no light.
    FILE* screen = popen((std::string(CHROMA_METER_EXE) +
                          " --simulate=screen --display=xy --headless --count 6 2>/dev/null")
                             .c_str(),
                         "r");
    std::string lines;
    while (std::fgets(buf, sizeof buf, screen))
        lines += buf;
    EXPECT_EQ(pclose(screen), 0);
    std::string last = lines.substr(lines.rfind('\n', lines.size() - 2) + 1);
    last.pop_back();
    // lux: the column before flags
    EXPECT_LT(std::stod(test::csvFields(last).at(20)), 1.0) << lines;
}

TEST(MainWindow, AnUnpluggedCardIsFoundAgainWhenPluggedBack) {
    for (std::int16_t osClass : {64, 32}) {
        SCOPED_TRACE(osClass);
        Bench b(osClass);
        b.tick(5);
        const double green = b.window->slotValues()[1];
        ASSERT_GT(green, 100.0);
        b.card->unplug();
        b.tick(10);
        // The driver control, which selects a transport before every reading,
        // ends on the emulation and says once that the bulk form is missing;
        // the in-program driver reads nothing. Neither asks on every tick.
        EXPECT_LE(b.messages.shown().size(), 1u);
        b.card->replug();
        b.tick(10);
        EXPECT_TRUE(b.window->measuring());
        EXPECT_NEAR(b.window->slotValues()[1], green, 0.02 * green);
    }
}
