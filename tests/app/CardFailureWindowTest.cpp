// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The main window on a simulated card that fails: a range switch the card
// refuses, replies that go missing, a card that stops answering. The window is
// run tick by tick; the card's clock shows how long each tick held it. (The
// bulk form, unplugged and plugged back, is in tests/driver/CardFailureTest:
// its card wants real pauses after each message, which the window's start-up
// would spend seconds on.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CsvFields.h"
#include "ProgramBench.h"
#include "ReadingHistory.h"

using namespace chroma;

namespace {

using Bench = test::ProgramBench;

// One tick, 100 ms after the last; the simulated milliseconds it held the
// window (waiting for the card, or sleeping).
std::int64_t heldTick(Bench& b) {
    b.card->advanceMs(Bench::kTickMs);
    const std::int64_t start = b.card->clock().nowUs();
    b.window->tmrRead_Timer();
    return (b.card->clock().nowUs() - start) / 1000;
}

// The shown channel values are those of the light in the range the window
// shows, within the simulated sensor's noise.
bool readsRight(const Bench& b) {
    const auto expected = b.card->sensor().channelValues(b.window->rangeIndex());
    for (int c = 0; c < 3; ++c) {
        const double shown = b.window->slotValues()[static_cast<std::size_t>(c)];
        if (std::fabs(shown - expected[static_cast<std::size_t>(c)]) >
            0.02 * expected[static_cast<std::size_t>(c)] + 0.05)
            return false;
    }
    return true;
}

// Ticks until the readings are right (and in the high range when asked);
// how many it took, or -1.
int ticksUntilRight(Bench& b, int most, int range = -1) {
    for (int i = 1; i <= most; ++i) {
        b.tick();
        if (b.window->measuring() && readsRight(b) &&
            (range < 0 || b.window->rangeIndex() == range))
            return i;
    }
    return -1;
}

class CardFailureWindow : public ::testing::TestWithParam<std::int16_t> {};

TEST_P(CardFailureWindow, ARefusedRangeSwitchIsMadeAgainAndReadsRight) {
    Bench b(GetParam(), {}, "D65@20lx");
    b.tick(8);
    ASSERT_EQ(b.window->rangeIndex(), 0);
    ASSERT_TRUE(readsRight(b));

    // The light goes up; the switch to the high range writes the sensor's
    // configuration register, and the card refuses that write (all six
    // attempts).
    ASSERT_EQ(b.card->setLight("D65@500lx"), "");
    b.card->refuseWrites(0x88, 0x01, 6);
    const int ticks = ticksUntilRight(b, 10, 1);
    EXPECT_EQ(b.card->refusalsLeft(), 0);
    ASSERT_GT(ticks, 0) << "green " << b.window->slotValues()[1];
    EXPECT_EQ(b.card->sensor().effectiveRange(), 1);
    // And it stays right: the program and the sensor agree on the range.
    b.tick(100);
    EXPECT_TRUE(readsRight(b));
    EXPECT_EQ(b.window->rangeIndex(), 1);
    // A card that answers with a failure is no news for the user.
    EXPECT_TRUE(b.messages.shown().empty());
}

TEST_P(CardFailureWindow, FortyMissingRepliesHoldTheWindowAboutASecondAndAreForgotten) {
    Bench b(GetParam(), {}, "D65@200lx");
    b.tick(8);
    ASSERT_TRUE(readsRight(b));
    b.card->injectFault(sim::Fault::NoReply, 40);
    std::int64_t longest = 0;
    std::int64_t total = 0;
    for (int i = 0; i < 30; ++i) {
        const std::int64_t held = heldTick(b);
        longest = std::max(longest, held);
        total += held;
    }
    // Each missing reply used to cost five waits of six seconds.
    EXPECT_LE(longest, 1200);
    EXPECT_LE(total, 3000);
    EXPECT_TRUE(readsRight(b));
    EXPECT_EQ(b.messages.texts(), std::vector<std::string>{transport::kCheckUsbMessage});
}

TEST_P(CardFailureWindow, ASilentCardLeavesTheWindowResponsiveAndIsToldOnce) {
    Bench b(GetParam(), {}, "D65@200lx");
    b.tick(8);
    ASSERT_TRUE(readsRight(b));
    b.card->injectFault(sim::Fault::NoReply, 1000000);
    const std::int64_t first = heldTick(b);
    std::int64_t longestLater = 0;
    std::int64_t longestSteady = 0;
    for (int i = 0; i < 50; ++i) {
        const std::int64_t held = heldTick(b);
        longestLater = std::max(longestLater, held);
        if (i > 0)
            longestSteady = std::max(longestSteady, held);
    }
    // The tick that finds the card silent waits its second. The next sets the
    // sensor up again (the window's own settling waits included); every later
    // tick gives each transfer only a short chance. Each read used to wait
    // five times six seconds.
    EXPECT_GE(first, 1000);
    EXPECT_LE(first, 1200);
    EXPECT_LE(longestLater, 500);
    EXPECT_LE(longestSteady, 100);
    EXPECT_EQ(b.messages.texts(), std::vector<std::string>{transport::kCheckUsbMessage});

    // The card answers again: the window sets the sensor up anew and reads
    // right within a few ticks.
    b.card->clearFaults();
    EXPECT_GT(ticksUntilRight(b, 5), 0);
    EXPECT_EQ(b.messages.shown().size(), 1u);
}

TEST_P(CardFailureWindow, TicksThatCouldNotReadLogAndAverageNothing) {
    Bench b(GetParam(), {}, "D65@200lx");
    b.tick(8);
    ASSERT_TRUE(readsRight(b));
    const double green = b.window->slotValues()[1];
    const std::int32_t range = b.window->rangeIndex();
    std::vector<std::string> lines;
    b.window->onMeasurement = [&](const std::string& l) { lines.push_back(l); };

    // The card stops answering: no tick has a reading, so none is logged and
    // no 0 reaches the averages, the labels or the range.
    b.card->injectFault(sim::Fault::NoReply, 1000000);
    for (int i = 0; i < 10; ++i)
        heldTick(b);
    EXPECT_TRUE(lines.empty()) << lines.front();
    EXPECT_EQ(b.window->slotValues()[1], green);
    EXPECT_EQ(b.window->rangeIndex(), range);
    // ... and the window says that what it shows is old.
    EXPECT_FALSE(b.window->lblValue(12)->isEnabled());
    EXPECT_TRUE(b.window->lblReadingStatus()->text().startsWith("No reading"));

    // the card answers again: readings come back, none of them a 0
    b.card->clearFaults();
    b.tick(10);
    EXPECT_TRUE(readsRight(b));
    EXPECT_TRUE(b.window->lblValue(12)->isEnabled());
    EXPECT_EQ(b.window->lblReadingStatus()->text(), "");
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {  // time, range, red, green, ...: green is light
        const std::vector<std::string> columns = test::csvFields(line);
        ASSERT_GT(columns.size(), 3u);
        EXPECT_GT(std::stod(columns[3]), 0.5 * green) << line;
    }
}

// Unplugged, no card answers: the driver control then ends on the emulation,
// whose chip model answers with a grey of its own. Nothing of it is a reading:
// no line is logged, no label shows it, the chart gets no point. Plugged back,
// the readings are the light's again.
TEST_P(CardFailureWindow, AnUnpluggedCardGivesNoReadingToShowLogOrChart) {
    auto clock = std::make_shared<std::function<double()>>([] { return 0.0; });
    Bench b(GetParam(), {}, "D65@500lx", [clock](PrismoEnvironment& env) {
        env.secondsSinceStart = [clock] { return (*clock)(); };
    });
    *clock = [card = b.card] { return static_cast<double>(card->clock().nowUs()) / 1e6; };
    b.tick(8);
    ASSERT_TRUE(readsRight(b));
    const SlotValues before = b.window->slotValues();
    const QString luxShown = b.label(slotIndex(Slot::Lux));
    std::vector<std::string> lines;
    b.window->onMeasurement = [&](const std::string& l) { lines.push_back(l); };

    b.card->unplug();
    const double unplugged = (*clock)();
    b.tick(20);
    const double replugged = (*clock)();
    EXPECT_TRUE(lines.empty()) << lines.front();
    for (Slot s : {Slot::Red, Slot::Green, Slot::Blue, Slot::Lux, Slot::x, Slot::y, Slot::Cct})
        EXPECT_EQ(b.window->slotValues()[at(s)], before[at(s)]) << slotIndex(s);
    EXPECT_EQ(b.label(slotIndex(Slot::Lux)), luxShown);
    EXPECT_FALSE(b.window->lblValue(slotIndex(Slot::Lux))->isEnabled());
    EXPECT_TRUE(b.window->lblReadingStatus()->text().startsWith("No reading"));
    EXPECT_EQ(b.window->history().statistics(ChartQuantity::Lux, unplugged + 0.001, replugged).n,
              0u);

    // Back: readings of the light, 500 lx, logged and charted.
    b.card->replug();
    b.tick(20);
    EXPECT_TRUE(readsRight(b));
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)  // lux is the last column
        EXPECT_NEAR(std::stod(test::csvFields(line).at(20)), 500.0, 25.0) << line;  // lux
    EXPECT_GT(b.window->history().statistics(ChartQuantity::Lux, replugged, (*clock)()).n, 0u);
}

INSTANTIATE_TEST_SUITE_P(BothDrivers, CardFailureWindow, ::testing::Values(64, 32),
                         [](const auto& info) {
                             return std::string(info.param > 32 ? "OwnDriver" : "DriverControl");
                         });

}  // namespace
