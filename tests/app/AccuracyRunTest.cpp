// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The workbench's readings taken into the fit's comparison.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AccuracyRun.h"

using chroma::LightReading;
using chroma::Xyz;

namespace {

Xyz fromXy(double x, double y, double lux) {
    return {x * lux / y, lux, (1 - x - y) * lux / y};
}

// Channels that are X, Y, Z themselves (an identity sensor), the reference
// off by the factors given, and the calibration reading the channels.
LightReading reading(const char* name, double x, double y, double sx, double sz,
                     bool valid = true) {
    LightReading r;
    r.name = name;
    const Xyz xyz = fromXy(x, y, 400);
    r.channels = {xyz.X, xyz.Y, xyz.Z};
    r.xyz = xyz;
    r.reference = {xyz.X * sx, xyz.Y, xyz.Z * sz};
    r.valid = valid;
    return r;
}

}  // namespace

TEST(AccuracyRun, ReadingsGoIntoTheComparisonByName) {
    const std::vector<LightReading> readings = {
        reading("A", 0.4476, 0.4074, 1.01, 0.99),    reading("D65", 0.3127, 0.3290, 0.99, 1.02),
        reading("F2", 0.3721, 0.3751, 1.02, 1.00),   reading("red", 0.64, 0.33, 1.00, 0.98),
        reading("green", 0.30, 0.60, 0.98, 1.01),    reading("blue", 0.15, 0.06, 1.00, 1.03),
        reading("cut", 0.35, 0.35, 1.0, 1.0, false),
    };
    const auto c = chroma::compareOnReadings(readings, {"A", "red", "green", "blue", "D65", "cut"},
                                             {"F2"}, {"D65"});
    ASSERT_TRUE(c.fit.matrix) << c.fit.why;
    ASSERT_EQ(c.lights.size(), readings.size());
    EXPECT_EQ(c.fittingLights, 5);  // "cut" did not read reliably
    EXPECT_EQ(c.heldLights, 1);
    EXPECT_TRUE(c.lights[2].checking);
    EXPECT_TRUE(c.lights[2].mustKeep);
    EXPECT_FALSE(c.lights[0].checking);
    EXPECT_FALSE(c.lights[6].fittedOn);
    EXPECT_FALSE(c.lights[6].calibration);
    // D65 held exact: read as its reference
    const Xyz d65 = chroma::applyMatrix(*c.fit.matrix, readings[1].channels);
    EXPECT_NEAR(d65.X, readings[1].reference.X, 1e-9);
    EXPECT_NEAR(d65.Z, readings[1].reference.Z, 1e-9);
    EXPECT_EQ(c.checking.lights, 1);
    EXPECT_EQ(c.leaveOneOut.lights, 5);

    // The summary through a matrix: the identity reads every reliable light
    // as the calibration does.
    const chroma::Matrix3x3 identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const auto s = chroma::summaryThrough(readings, identity);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->lights, 6);
    std::vector<chroma::AccuracyErrors> cal;
    for (std::size_t i = 0; i < 6; ++i)
        cal.push_back(*chroma::accuracyErrors(readings[i].reference, readings[i].xyz));
    EXPECT_DOUBLE_EQ(s->meanDuvPrime, chroma::summarize(cal)->meanDuvPrime);
    EXPECT_FALSE(chroma::summaryThrough({readings[6]}, identity));
}
