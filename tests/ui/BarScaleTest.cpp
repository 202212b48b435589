// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "BarScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace chroma {
namespace {

// A graph whose full-scale bar is 220 pixels long from x = 12, its labels
// 20 pixels left of their lines.
constexpr BarGeometry kGeometry{220, 12, 20};

struct ScaleCase {
    std::array<double, 3> values;
    double fullScale;
    std::array<const char*, 3> captions;
    int line1X;
    int line2X;
};

TEST(BarScale, ChoosesTheNext125StepAboveThePeak) {
    const ScaleCase cases[] = {
        // all zero or negative: the smallest scale
        {{0, 0, 0}, 10, {"10", "5", "2"}, 12 + 110, 12 + 44},
        {{-5, -1, -30}, 10, {"10", "5", "2"}, 122, 56},
        {{9.99, 0, 0}, 10, {"10", "5", "2"}, 122, 56},
        // strictly above: a peak of exactly 10 goes to 20
        {{10, 3, 2}, 20, {"20", "10", "5"}, 12 + 110, 12 + 55},
        {{1, 2, 255}, 500, {"500", "200", "100"}, 12 + 88, 12 + 44},
        {{999, 0, 0}, 1000, {"1k", "500", "200"}, 122, 56},
        {{0, 15000, 100}, 20000, {"20k", "10k", "5k"}, 12 + 110, 12 + 55},
        {{4999999, 0, 0}, 5000000, {"5000k", "2000k", "1000k"}, 100, 56},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.values[0] << ", " << c.values[1] << ", " << c.values[2]);
        const BarScale s = chooseBarScale(c.values, kGeometry);
        EXPECT_EQ(s.fullScale, c.fullScale);
        EXPECT_EQ(s.captions[0], c.captions[0]);
        EXPECT_EQ(s.captions[1], c.captions[1]);
        EXPECT_EQ(s.captions[2], c.captions[2]);
        EXPECT_EQ(s.line1X, c.line1X);
        EXPECT_EQ(s.line2X, c.line2X);
        // labels 1 and 2 follow their lines
        EXPECT_EQ(s.label1Left, c.line1X - 20);
        EXPECT_EQ(s.label2Left, c.line2X - 20);
    }
}

TEST(BarScale, LinePositionsRoundHalfToEven) {
    // barLength 10, scale 20: lines at 5 and 2.5 -> 2; barLength 14: 7 and 3.5 -> 4
    EXPECT_EQ(chooseBarScale({15, 0, 0}, {10, 0, 0}).line2X, 2);
    EXPECT_EQ(chooseBarScale({15, 0, 0}, {14, 0, 0}).line2X, 4);
    // scale 50 with barLength 5: 2 x 5 / 5 = 2, 5 / 5 = 1
    const BarScale s = chooseBarScale({45, 0, 0}, {5, 100, 0});
    EXPECT_EQ(s.line1X, 102);
    EXPECT_EQ(s.line2X, 101);
}

TEST(BarScale, LongBarsDoNotOverflowTheTwoFifthsLine) {
    // 2 x 20000 does not fit 16 bits; the line still lands at two fifths.
    const BarScale s = chooseBarScale({400, 0, 0}, {20000, 0, 0});
    EXPECT_EQ(s.fullScale, 500);
    EXPECT_EQ(s.line1X, 8000);
    EXPECT_EQ(s.line2X, 4000);
}

TEST(BarScale, PeaksThatAreNoNumberGiveTheSmallestScaleAndHugeOnesEnd) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(fullScaleStep(inf).value(), 10);
    EXPECT_EQ(fullScaleStep(nan).value(), 10);
    EXPECT_EQ(chooseBarScale({nan, 20, inf}, kGeometry).fullScale, 50);
    EXPECT_GT(fullScaleStep(1e300).value(), 1e300);
    EXPECT_GE(fullScaleStep(std::numeric_limits<double>::max()).exponent, 300);
}

TEST(BarGraphLogic, FirstUpdateChoosesAScaleEvenWhenLocked) {
    BarGraphLogic g(kGeometry);
    std::array<double, 3> v{120, -4, 60};
    const auto u = g.update(v, false);
    EXPECT_TRUE(u.rescaled);
    EXPECT_EQ(g.fullScale(), 200);
    EXPECT_EQ(v[1], 0.0);  // negative values are cleared in the caller's array
    EXPECT_EQ(u.widths, (std::array<int, 3>{132, 0, 66}));
}

TEST(BarGraphLogic, RescaleCountdownThenLockedScaleLetsBarsOverflow) {
    // "Rescale" sets the countdown to 10; the lock is on.
    BarGraphLogic g(kGeometry);
    int countdown = 10;
    const bool locked = true;
    for (int tick = 1; tick <= 12; ++tick) {
        SCOPED_TRACE(tick);
        const bool autoRangeOn = graphAutoRangeOn(countdown, locked);
        if (countdown > 0)
            --countdown;
        std::array<double, 3> v{100.0 * tick, 0, 0};
        const auto u = g.update(v, autoRangeOn);
        if (tick <= 10) {
            EXPECT_TRUE(u.rescaled);
            EXPECT_GT(g.fullScale(), v[0]);
            EXPECT_LE(u.widths[0], 220);
        } else {
            // held at the scale of tick 10 (peak 1000 -> 2000)
            EXPECT_FALSE(u.rescaled);
            EXPECT_EQ(g.fullScale(), 2000);
            EXPECT_EQ(g.scale().captions[0], "2k");
        }
    }
    EXPECT_TRUE(graphAutoRangeOn(0, false));
    // Past the locked full scale the bar is longer than a full-scale bar.
    std::array<double, 3> v{5000, 0, 0};
    EXPECT_EQ(g.update(v, false).widths[0], 550);
}

TEST(BarGraphLogic, UnlockedScaleFollowsEveryReadingDownAsWellAsUp) {
    BarGraphLogic g(kGeometry);
    std::array<double, 3> high{15000, 0, 0};
    g.update(high, true);
    EXPECT_EQ(g.fullScale(), 20000);
    std::array<double, 3> low{0, 0, 0};
    g.update(low, true);
    EXPECT_EQ(g.fullScale(), 10);
}

TEST(BarWidth, ProportionalWithoutUpperLimitAndNeverNegative) {
    EXPECT_EQ(barWidth(250, 500, 220), 110);
    EXPECT_EQ(barWidth(1000, 500, 220), 440);
    EXPECT_EQ(barWidth(-1, 500, 220), 0);
    EXPECT_EQ(barWidth(std::numeric_limits<double>::quiet_NaN(), 500, 220), 0);
    EXPECT_GT(barWidth(1e300, 10, 220), 1000000);
}

}  // namespace
}  // namespace chroma
