#include <gtest/gtest.h>

#include <cmath>

#include "Chromaticity.h"

using chroma::cctDuv;
using chroma::planckUv;
using chroma::xyToUv;

TEST(Chromaticity, XyAndUv) {
    EXPECT_FALSE(chroma::chromaX(0, 0, 0));
    EXPECT_DOUBLE_EQ(*chroma::chromaX(1, 2, 1), 0.25);
    EXPECT_DOUBLE_EQ(*chroma::chromaY(1, 2, 1), 0.5);
    // D65: u = 4x / (-2x + 12y + 3), v = 6y / (...)
    EXPECT_NEAR(*xyToUv(0.3127, 0.3290, 0), 0.19783, 1e-5);
    EXPECT_NEAR(*xyToUv(0.3127, 0.3290, 1), 0.31221, 1e-5);
    EXPECT_FALSE(xyToUv(1.5, 0, 0));  // d = 0
}

TEST(Chromaticity, PlanckianLocusMatchesIlluminantA) {
    // Illuminant A is a Planckian radiator at 2856 K: x 0.44757, y 0.40745,
    // so u 0.25597, v 0.34950. The approximation holds to about 1e-4.
    EXPECT_NEAR(*planckUv(2856, 0), 0.25597, 1.5e-4);
    EXPECT_NEAR(*planckUv(2856, 1), 0.34950, 1.5e-4);
}

TEST(Chromaticity, ReferenceCctAndDuv) {
    const struct {
        double x, y, cct, duv;
    } cases[] = {{0.3127, 0.3290, 6507, 0.0033}, {0.4476, 0.4074, 2854, -0.0001}};
    for (const auto& c : cases) {
        EXPECT_EQ(*cctDuv(c.x, c.y, 0), c.cct);
        EXPECT_NEAR(*cctDuv(c.x, c.y, 1), c.duv, 0.00005);
    }
}

TEST(Chromaticity, PointsOnTheLocusComeBackAtTheirTemperature) {
    for (int T : {1600, 2000, 2856, 4000, 6500, 10000, 14000}) {
        const double u = *planckUv(static_cast<std::int16_t>(T), 0);
        const double v = *planckUv(static_cast<std::int16_t>(T), 1);
        const double d = 2 * u - 8 * v + 4;
        const double x = 3 * u / d, y = 2 * v / d;
        EXPECT_NEAR(*cctDuv(x, y, 0), T, 1) << T;
        EXPECT_NEAR(*cctDuv(x, y, 1), 0.0, 1e-5) << T;
    }
}

TEST(Chromaticity, EndsOfTheSearchComeBackNegated) {
    EXPECT_EQ(*cctDuv(0.64, 0.33, 0), -1500);   // deep red: below 1500 K
    EXPECT_EQ(*cctDuv(0.15, 0.06, 0), -15000);  // deep blue: beyond 15000 K
}

TEST(Chromaticity, CctIsWholeKelvinAndDuvSignFollowsTheSide) {
    for (double x = 0.25; x < 0.5; x += 0.0173) {
        const double y = 0.33 + (x - 0.33) * 0.6;
        const double cct = *cctDuv(x, y, 0);
        EXPECT_EQ(cct, std::floor(cct)) << x;
    }
    // above the locus (green side) is positive, below is negative
    EXPECT_GT(*cctDuv(0.31, 0.36, 1), 0.01);
    EXPECT_LT(*cctDuv(0.31, 0.29, 1), -0.01);
    EXPECT_FALSE(cctDuv(std::nan(""), 0.3, 0));
}

TEST(Chromaticity, ChromaticityDomainInXyAndUv) {
    using chroma::inChromaticityDomain;
    using chroma::inUvDomain;
    // the corners and an edge belong to it
    EXPECT_TRUE(inChromaticityDomain(0, 0));
    EXPECT_TRUE(inChromaticityDomain(1, 0));
    EXPECT_TRUE(inChromaticityDomain(0, 1));
    EXPECT_TRUE(inChromaticityDomain(0.5, 0.5));
    EXPECT_FALSE(inChromaticityDomain(0.5, 0.5001));
    EXPECT_FALSE(inChromaticityDomain(0.9, 0.9));
    EXPECT_FALSE(inChromaticityDomain(-0.001, 0.3));
    EXPECT_FALSE(inChromaticityDomain(0.3, -0.001));
    EXPECT_FALSE(inChromaticityDomain(std::nan(""), 0.3));
    EXPECT_TRUE(inUvDomain(4, 0));
    EXPECT_TRUE(inUvDomain(0, 0.4));
    EXPECT_FALSE(inUvDomain(0.2, 0.39));  // u + 10 v = 4.1
    // A point and its u, v lie on the same side of the border, over a grid
    // that stays off the border itself (where d = -2x + 12y + 3 is above 0).
    for (int i = 0; i < 15; ++i) {
        for (int j = 0; j < 15; ++j) {
            const double x = -0.15 + 0.1 * i, y = -0.12 + 0.1 * j;
            if (-2 * x + 12 * y + 3 <= 0)
                continue;
            EXPECT_EQ(inUvDomain(*xyToUv(x, y, 0), *xyToUv(x, y, 1)), inChromaticityDomain(x, y))
                << x << " " << y;
        }
    }
}

TEST(Chromaticity, CctHasAResultOnlyStrictlyInsideTheSearch) {
    using chroma::cctDuvInRange;
    const auto d65 = cctDuvInRange(0.3127, 0.3290);
    ASSERT_TRUE(d65);
    EXPECT_EQ(d65->cct, 6507);
    EXPECT_NEAR(d65->duv, 0.0033, 0.00005);
    // points on the locus just inside and outside the search's ends
    const struct {
        int T;
        bool result;
    } locus[] = {{1400, false}, {1600, true}, {14000, true}, {16500, false}};
    for (const auto& c : locus) {
        const double u = *planckUv(static_cast<std::int16_t>(c.T), 0);
        const double v = *planckUv(static_cast<std::int16_t>(c.T), 1);
        const double d = 2 * u - 8 * v + 4;
        const auto r = cctDuvInRange(3 * u / d, 2 * v / d);
        EXPECT_EQ(r.has_value(), c.result) << c.T;
        if (r) {
            EXPECT_NEAR(r->cct, c.T, 1) << c.T;
        }
    }
    EXPECT_FALSE(cctDuvInRange(0.64, 0.33));  // deep red
    EXPECT_FALSE(cctDuvInRange(0.15, 0.06));  // deep blue
    EXPECT_FALSE(cctDuvInRange(0.9, 0.9));    // no chromaticity at all
    EXPECT_FALSE(cctDuvInRange(0.0, 0.0));    // inside the domain, far from the locus
    EXPECT_FALSE(cctDuvInRange(std::nan(""), 0.3));
}
