// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The studies' analyses over small sets of step results whose answers are
// known by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Studies.h"

namespace chroma::report {
namespace {

// D65's white at a lux: x 0.3127, y 0.3290.
Xyz d65(double lux) {
    return {lux * 0.3127 / 0.3290, lux, lux * (1 - 0.3127 - 0.3290) / 0.3290};
}
// Illuminant A's white: x 0.4476, y 0.4074.
Xyz illuminantA(double lux) {
    return {lux * 0.4476 / 0.4074, lux, lux * (1 - 0.4476 - 0.4074) / 0.4074};
}

StepResult result(Study study, const char* light, double trueLux, double readLux, int range = 0) {
    StepResult r;
    r.step.study = study;
    r.step.light = light;
    r.step.lux = trueLux;
    r.step.range = range;
    r.measured = true;
    r.settled = true;
    r.truth = d65(trueLux);
    r.xyz = d65(readLux);
    r.lux = readLux;
    r.luxSigma = 0.001 * readLux;
    return r;
}

TEST(Studies, LinearityFitsTheGainBetweenNoiseAndSaturation) {
    std::vector<StepResult> rs;
    // a gain of 1.05; at 1 lx noise of 20 %; from 1000 lx the range is cut off
    rs.push_back(result(Study::Linearity, "D65", 1, 1.05));
    rs.back().luxSigma = 0.21;
    rs.push_back(result(Study::Linearity, "D65", 10, 10.5));
    rs.push_back(result(Study::Linearity, "D65", 100, 106.05));  // 1 % above the line
    rs.push_back(result(Study::Linearity, "D65", 1000, 375));
    rs.back().saturated = true;
    rs.push_back(result(Study::Linearity, "D65", 10000, 375));
    rs.back().saturated = true;
    StepResult broken = result(Study::Linearity, "D65", 3000, 0);
    broken.measured = false;
    broken.problem = "the card did not answer";
    rs.push_back(broken);
    rs.push_back(result(Study::Linearity, "D65", 10, 10.0, 1));  // another range: its own series

    const std::vector<LinearitySeries> s = analyseLinearity(rs);
    ASSERT_EQ(s.size(), 2u);
    // gain: mean of 1.05 and 1.0605 (the noisy and saturated points left out)
    EXPECT_NEAR(s[0].gain, 1.05525, 1e-12);
    EXPECT_NEAR(s[0].maxDeviation, 1.0605 / 1.05525 - 1, 1e-12);
    ASSERT_TRUE(s[0].saturatesAt);
    EXPECT_EQ(*s[0].saturatesAt, 1000);
    ASSERT_TRUE(s[0].noiseDominatesBelow);
    EXPECT_EQ(*s[0].noiseDominatesBelow, 1);
    EXPECT_EQ(s[0].points.size(), 5u);
    ASSERT_EQ(s[0].broken.size(), 1u);
    EXPECT_EQ(s[0].broken[0], "linearity D65@3000lx range=0 speed=0: the card did not answer");
    EXPECT_EQ(s[1].range, 1);
    EXPECT_NEAR(s[1].gain, 1.0, 1e-12);
    EXPECT_FALSE(s[1].saturatesAt);
    EXPECT_FALSE(s[1].noiseDominatesBelow);
}

TEST(Studies, NoiseInPercentOfLuxByIlluminanceSaturatedLeftOut) {
    std::vector<StepResult> rs{result(Study::Noise, "LED3000", 100, 100),
                               result(Study::Noise, "LED3000", 1, 1)};
    rs[0].luxSigma = 0.05;
    rs[0].uvSigma = 1e-4;
    rs[1].luxSigma = 0.02;
    rs.push_back(result(Study::Noise, "LED3000", 1000, 375));
    rs.back().saturated = true;
    const std::vector<NoiseSeries> s = analyseNoise(rs);
    ASSERT_EQ(s.size(), 1u);
    ASSERT_EQ(s[0].points.size(), 2u);
    EXPECT_EQ(s[0].points[0].lux, 1);
    EXPECT_NEAR(s[0].points[0].luxSigmaPct, 2.0, 1e-12);
    EXPECT_NEAR(s[0].points[1].luxSigmaPct, 0.05, 1e-12);
    EXPECT_EQ(*s[0].points[1].uvSigma, 1e-4);
}

TEST(Studies, RangeJumpsBetweenRangesThatReadTheLightUncut) {
    std::vector<StepResult> rs{result(Study::Ranges, "D65", 100, 102, 1),
                               result(Study::Ranges, "D65", 100, 100, 0),
                               result(Study::Ranges, "D65", 100, 60, 2)};
    rs[2].saturated = true;  // the sensitive range is cut off at 100 lx
    // range 1 reads a little towards A: its chromaticity moves
    rs[0].xyz = illuminantA(102);
    const std::vector<RangeJump> j = analyseRanges(rs);
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0].fromRange, 0);
    EXPECT_EQ(j[0].toRange, 1);
    EXPECT_NEAR(j[0].luxJumpPct, 2.0, 1e-12);
    // D65 u'v' (0.1978, 0.4683) to A's (0.2560, 0.5243): 0.0808
    ASSERT_TRUE(j[0].uvJump);
    EXPECT_NEAR(*j[0].uvJump, 0.0808, 2e-4);
    // both 0.1 %: the jump's σ is 0.1 % √2 of 102 / 100
    EXPECT_NEAR(j[0].luxSigmaPct, 0.1 * std::sqrt(2.0) * 1.02, 1e-9);
}

TEST(Studies, IrRejectionFindsTheCompensationWhereFilamentAndLedReadAlike) {
    std::vector<StepResult> rs;
    const auto at = [&](const char* light, int ir, double errorPct) {
        StepResult r = result(Study::Ir, light, 200, 200 * (1 + errorPct / 100));
        r.step.ir = ir;
        rs.push_back(r);
    };
    // a filament reads 20 % high uncompensated, 1 % at 100, -5 % at 127;
    // the LED has no infrared and reads 0 % throughout
    at("A", 0, 20);
    at("LED3000", 0, 0);
    at("A", 100, 1);
    at("LED3000", 100, 0);
    at("A", 127, -5);
    at("LED3000", 127, 0);
    const std::vector<IrStudy> s = analyseIr(rs);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].lights, (std::vector<std::string>{"A", "LED3000"}));
    ASSERT_EQ(s[0].spreadPct.size(), 3u);
    EXPECT_NEAR(s[0].spreadPct[0].second, 20.0, 1e-9);
    EXPECT_NEAR(s[0].spreadPct[1].second, 1.0, 1e-9);
    EXPECT_NEAR(s[0].spreadPct[2].second, 5.0, 1e-9);
    EXPECT_EQ(s[0].bestIr, 100);
    EXPECT_NEAR(s[0].points[0].luxErrorPct, 20.0, 1e-9);
    EXPECT_NEAR(*s[0].points[0].uvError, 0.0, 1e-12);
}

TEST(Studies, DarkAndAccuracyTables) {
    StepResult dark;
    dark.step.study = Study::Dark;
    dark.step.range = 2;
    dark.step.speed = 5;
    dark.measured = true;
    dark.codes = {0.4, 0.5, 0.3};
    dark.codeSigma = {0.5, 0.55, 0.45};
    const std::vector<DarkRow> d = analyseDark({dark});
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].range, 2);
    EXPECT_EQ(d[0].sigmaCodes[1], 0.55);

    std::vector<StepResult> rs{result(Study::Accuracy, "D65", 200, 200),
                               result(Study::Accuracy, "A", 200, 210)};
    rs[1].truth = illuminantA(200);
    rs[1].xyz = d65(210);  // reads A as D65, 5 % high
    const AccuracyStudy a = analyseAccuracy(rs);
    ASSERT_EQ(a.rows.size(), 2u);
    EXPECT_NEAR(a.rows[0].errors.duvPrime, 0.0, 1e-12);
    EXPECT_NEAR(a.rows[1].errors.duvPrime, 0.0808, 2e-4);
    EXPECT_NEAR(*a.rows[1].errors.luxErrorPct, 5.0, 1e-9);
    ASSERT_TRUE(a.summary);
    EXPECT_EQ(a.summary->lights, 2);
    EXPECT_NEAR(a.summary->maxDuvPrime, 0.0808, 2e-4);
}

}  // namespace
}  // namespace chroma::report
