// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "Pacer.h"

namespace chroma {
namespace {

// A wait of two milliseconds or more goes to the timer in whole milliseconds,
// never more than the wait; a shorter one is slept out, then the timer fires
// at once.
TEST(Pacer, LongWaitsGoToTheTimerAndShortOnesAreSleptOut) {
    struct Case {
        std::int64_t waitUs;
        int ms;
        std::int64_t slept;  // -1: none
    };
    for (const Case& c :
         {Case{100000, 100, -1}, Case{99999, 99, -1}, Case{2000, 2, -1}, Case{1999, 0, 1999},
          Case{400, 0, 400}, Case{1, 0, 1}, Case{0, 0, -1}, Case{-5000, 0, -1}}) {
        std::vector<std::int64_t> sleeps;
        const int ms = pacedTimerMs(c.waitUs, [&](std::int64_t us) { sleeps.push_back(us); });
        EXPECT_EQ(ms, c.ms) << c.waitUs;
        EXPECT_LE(static_cast<std::int64_t>(ms) * 1000, std::max<std::int64_t>(c.waitUs, 0));
        if (c.slept < 0)
            EXPECT_TRUE(sleeps.empty()) << c.waitUs;
        else
            EXPECT_EQ(sleeps, std::vector<std::int64_t>{c.slept}) << c.waitUs;
    }
}

// The sleep lasts at least what was asked.
TEST(Pacer, APreciseSleepLastsNoLessThanAsked) {
    for (std::int64_t us : {0, 300, 1500}) {
        const auto start = std::chrono::steady_clock::now();
        sleepPreciselyUs(us);
        const auto slept = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count();
        EXPECT_GE(slept, us);
    }
}

}  // namespace
}  // namespace chroma
