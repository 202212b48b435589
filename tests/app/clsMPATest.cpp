// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <cmath>

#include "clsMPA.h"

using chroma::clsMPA;

namespace {
struct Out {
    double mean = -1;
    double rms = -1;
};
Out feed(clsMPA& a, float v, double rmsIn = -1) {
    Out o;
    o.rms = rmsIn;
    a.setValue(v, o.mean, o.rms);
    return o;
}
}  // namespace

TEST(clsMPA, TripLevelIsHeldBetween2And20) {
    clsMPA a;
    EXPECT_EQ(a.trip(), 2.0);
    const struct {
        double in, out;
    } cases[] = {{1.0, 2.0}, {25.0, 20.0}, {5.0, 5.0}, {2.0, 2.0}, {20.0, 20.0}, {NAN, 2.0}};
    for (const auto& c : cases) {
        a.setAvgTrip(c.in);
        EXPECT_EQ(a.trip(), c.out) << c.in;
    }
    a.resetAvgTrip();
    EXPECT_EQ(a.trip(), 2.0);
}

TEST(clsMPA, NoisyReadingEmptiesTheRingAfterTheCall) {
    clsMPA a;
    Out o = feed(a, 10.0f);
    EXPECT_EQ(o.mean, 10.0);
    EXPECT_EQ(o.rms, 0.0);
    o = feed(a, 11.0f);
    EXPECT_DOUBLE_EQ(o.mean, 10.5);
    EXPECT_NEAR(o.rms, 100 * 0.5 / 10.5, 1e-12);  // 4.76 % > 2 %
    EXPECT_EQ(a.position(), 0);                   // emptied
    o = feed(a, 20.0f);
    EXPECT_EQ(o.mean, 20.0);  // a new mean starts
    EXPECT_EQ(a.size(), 32);
}

TEST(clsMPA, NoiseEqualToTheTripDoesNotEmpty) {
    clsMPA a;
    // two readings 1 and 3: mean 2, standard deviation 1, noise exactly 50 %
    a.setAvgTrip(20.0);
    a.setSize(2);
    feed(a, 10.0f);
    Out o = feed(a, 12.0f);  // noise 100 * 1 / 11 = 9.09 %
    EXPECT_LT(o.rms, 20.0);
    EXPECT_TRUE(a.primed());
    // readings 9 and 11 in a ring of 2: mean 10, sd 1, noise exactly 10 %
    clsMPA b;
    b.setSize(2);
    b.setAvgTrip(10.0);
    feed(b, 9.0f);
    o = feed(b, 11.0f);
    EXPECT_DOUBLE_EQ(o.rms, 10.0);
    EXPECT_TRUE(b.primed());  // not emptied
}

TEST(clsMPA, MeanOverAFullRingAndExtremes) {
    clsMPA a;
    a.setAvgTrip(20.0);
    a.setSize(4);
    Out o;
    for (float v : {100.f, 101.f, 102.f, 103.f, 104.f, 105.f})
        o = feed(a, v);
    EXPECT_DOUBLE_EQ(o.mean, (102 + 103 + 104 + 105) / 4.0);  // the oldest were replaced
    EXPECT_EQ(a.getMin(), 102.0);
    EXPECT_EQ(a.getMax(), 105.0);
    EXPECT_EQ(a.getPkPk(), 3.0);
}

TEST(clsMPA, SetSizeZeroKeepsTheSizeAndEmpties) {
    clsMPA a;
    feed(a, 5.0f);
    a.setSize(0);
    EXPECT_EQ(a.size(), 32);
    EXPECT_EQ(a.position(), 0);
    EXPECT_EQ(feed(a, 7.0f).mean, 7.0);
    a.setSize(-3);
    EXPECT_EQ(a.size(), 32);
}

TEST(clsMPA, ZeroMeanLeavesTheCallersNoiseUntouched) {
    clsMPA a;
    Out o = feed(a, 0.0f, 42.0);
    EXPECT_EQ(o.mean, 0.0);
    EXPECT_EQ(o.rms, 42.0);
    // identical readings may leave a tiny negative variance: the caller's
    // value stays, and the ring is not emptied by it
    clsMPA b;
    for (int i = 0; i < 40; ++i) {
        o = feed(b, 0.1f, 0.0);
        EXPECT_GE(o.rms, 0.0);
        EXPECT_LT(o.rms, 1e-3);
    }
    EXPECT_TRUE(b.primed());
}
