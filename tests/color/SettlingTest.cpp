// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// When a reading has settled, and the second CCT beside the search's.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SecondCct.h"
#include "Settling.h"

namespace chroma {
namespace {

// One quantity with its σ.
std::vector<Estimate> one(double value, double sigma) {
    return {{value, sigma}};
}

TEST(Settling, AStepIsSettledOnlyOnceTheWindowHoldsNoReadingFromBefore) {
    SettledRule rule(8);
    int firstSettled = -1;
    for (int i = 0; i < 40; ++i) {
        const double level = i < 20 ? 100.0 : 110.0;  // the light steps at reading 20
        // a jitter of a tenth of σ, as a moving mean of a steady light wanders
        const double jitter = (i % 2 ? 0.01 : -0.01);
        const bool settled = rule.add(one(level + jitter, 0.1));
        if (i == 7) {
            EXPECT_TRUE(settled);  // 8 steady readings fill the window
        }
        if (i < 7) {
            EXPECT_FALSE(settled) << i;
        }
        if (i >= 20 && settled && firstSettled < 0)
            firstSettled = i;
    }
    EXPECT_EQ(firstSettled, 27);  // the eighth reading after the step
}

TEST(Settling, ADriftBeyondTheUncertaintyNeverSettlesASlowOneDoes) {
    // σ 0.1: over the window's 7 steps the rule allows 2 √2 0.1 = 0.28
    struct Drift {
        double perReading;
        bool settles;
    };
    for (const Drift d :
         {Drift{0.1, false}, Drift{0.05, false}, Drift{0.03, true}, Drift{0.001, true}}) {
        SCOPED_TRACE(d.perReading);
        SettledRule rule(8);
        bool ever = false;
        for (int i = 0; i < 50; ++i)
            ever = rule.add(one(100.0 + d.perReading * i, 0.1)) || ever;
        EXPECT_EQ(ever, d.settles);
    }
}

TEST(Settling, EveryQuantityMustHoldAndAChangedReadingStartsAgain) {
    SettledRule rule(3);
    // lux steady, u' moving
    rule.add({{100.0, 0.1}, {0.20, 0.0001}});
    rule.add({{100.0, 0.1}, {0.201, 0.0001}});
    EXPECT_FALSE(rule.add({{100.0, 0.1}, {0.202, 0.0001}}));
    // a reading without a chromaticity (one quantity) starts the window again
    EXPECT_FALSE(rule.add({{100.0, 0.1}}));
    EXPECT_EQ(rule.readings(), 1u);
    rule.add({{100.0, 0.1}});
    EXPECT_TRUE(rule.add({{100.0, 0.1}}));
    // a value that is not finite is no reading to judge
    EXPECT_FALSE(rule.add({{std::nan(""), 0.1}}));
    EXPECT_EQ(rule.readings(), 0u);
    rule.reset();
    EXPECT_FALSE(rule.settled());
}

TEST(Settling, TheQuantitiesAreLuxAndUvPrimeWithTheirSigma) {
    ReadingUncertainty u;
    u.xyz = {95.047, 100.0, 108.883};  // D65 white at 100 lx
    u.lux = 0.5;
    EXPECT_EQ(settlingQuantities(u).size(), 1u);
    u.uvCovariance = Covariance2{{{4e-8, 0.0}, {0.0, 1e-8}}};
    const std::vector<Estimate> q = settlingQuantities(u);
    ASSERT_EQ(q.size(), 3u);
    EXPECT_DOUBLE_EQ(q[0].value, 100.0);
    EXPECT_DOUBLE_EQ(q[0].sigma, 0.5);
    EXPECT_NEAR(q[1].value, 0.1978, 1e-4);  // D65's u', v' (CIE 015)
    EXPECT_NEAR(q[2].value, 0.4683, 1e-4);
    EXPECT_NEAR(q[1].sigma, 2e-4, 1e-12);
    EXPECT_NEAR(q[2].sigma, 1.5e-4, 1e-12);  // v' = 1.5 v
}

TEST(SecondCct, RobertsonsCctOfD65IsItsPublishedOne) {
    // D65 at x 0.3127, y 0.3290: 6504 K by Robertson's method (CIE 015)
    ASSERT_TRUE(robertsonCct(0.3127, 0.3290));
    EXPECT_NEAR(*robertsonCct(0.3127, 0.3290), 6504.0, 3.0);
    EXPECT_FALSE(robertsonCct(0.70, 0.29));  // a deep red has none
}

TEST(SecondCct, MethodsDisagreeBeyondTheReadingsSigmaAndTheSearchsHalfKelvin) {
    struct Row {
        double search, robertson;
        std::optional<double> sigma;
        bool disagree;
    };
    for (const Row& r : {Row{6507, 6504, 1.0, true}, Row{6507, 6504, 5.0, false},
                         Row{6500, 6500.4, std::nullopt, false},
                         Row{6500, 6502, std::nullopt, true}, Row{6500, 6497, 3.0, false}}) {
        SCOPED_TRACE(r.robertson);
        EXPECT_EQ(cctMethodsDisagree(r.search, r.robertson, r.sigma), r.disagree);
    }
}

TEST(SecondCct, TooltipSaysWhenTheTwoDiffer) {
    const std::string head = "Correlated colour temperature, K (searched from 1500 K to 15000 K)";
    EXPECT_EQ(cctTooltipText(6507.0, 6504.36, 1.2),
              head +
                  "\nRobertson (1968): 6504.4 K\nUncertainty: \u00b11.2 K (1\u03c3)"
                  "\nThe two methods differ by 2.6 K, more than the reading's uncertainty.");
    EXPECT_EQ(cctTooltipText(6507.0, 6504.36, 40.0),
              head + "\nRobertson (1968): 6504.4 K\nUncertainty: \u00b140 K (1\u03c3)");
    // a search at its end (negated) compares nothing
    EXPECT_EQ(cctTooltipText(-15000.0, std::nullopt, 3.0), head);
    EXPECT_EQ(cct2CsvField(6504.5), "6504.5");
    EXPECT_EQ(cct2CsvField(std::nullopt), "");
}

}  // namespace
}  // namespace chroma
