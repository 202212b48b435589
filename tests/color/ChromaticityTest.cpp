// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "Chromaticity.h"
#include "CieTables.h"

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

namespace {

// The Planckian locus from its definition, independent of the approximation
// under test: Planck's law (c2 = 1.4388e-2 m K, as CIE 015 takes it) over the
// CIE 1931 2-degree colour matching functions, in CIE 1960 u, v.
struct Uv {
    double u, v;
};
Uv planckianLocus(double T) {
    const auto& cmf = chroma::cie::cie1931TwoDegree();
    double X = 0, Y = 0, Z = 0;
    for (double nm = cmf.y.firstNm; nm <= cmf.y.lastNm; nm += 1.0) {
        const double m = nm * 1e-9;
        const double radiance = 1.0 / (std::pow(m, 5) * (std::exp(1.4388e-2 / (m * T)) - 1.0));
        X += radiance * cmf.x.at(nm);
        Y += radiance * cmf.y.at(nm);
        Z += radiance * cmf.z.at(nm);
    }
    const double d = X + 15 * Y + 3 * Z;
    return {4 * X / d, 6 * Y / d};
}

// The x, y of the point at a signed distance along the locus's normal at T:
// positive towards higher v (above the locus), negative below.
std::pair<double, double> offLocus(double T, double distance) {
    const Uv at = planckianLocus(T);
    const Uv lo = planckianLocus(T - 0.5);
    const Uv hi = planckianLocus(T + 0.5);
    const double du = hi.u - lo.u, dv = hi.v - lo.v;
    const double norm = std::hypot(du, dv);
    // perpendicular to the locus, the side of rising v (u falls as T rises)
    const double nu = dv / norm, nv = -du / norm;
    const double u = at.u + distance * nu, v = at.v + distance * nv;
    const double d = 2 * u - 8 * v + 4;
    return {3 * u / d, 2 * v / d};
}

}  // namespace

TEST(Chromaticity, DuvIsTheSignedDistanceAlongTheLocusNormal) {
    // Between 1500 K and about 1710 K the locus's v still rises with the
    // temperature: there a point below the locus has the smaller u, so the
    // sign of Duv cannot come from u alone. Points at a known distance along
    // the normal, above and below, at low and daylight temperatures. Little
    // lies above the locus at low temperatures: 0.005 above 1600 K is past
    // the spectrum's red end already (x + y > 1).
    const struct {
        double T, distance;
    } cases[] = {{1600, 0.003}, {1600, -0.02}, {1600, -0.04}, {1650, 0.003}, {1650, -0.03},
                 {2000, 0.005}, {2000, -0.03}, {6500, 0.02},  {6500, -0.02}, {6500, 0.04},
                 {6500, -0.04}, {10000, 0.03}, {10000, -0.03}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.T << " K, " << c.distance);
        const auto [x, y] = offLocus(c.T, c.distance);
        const auto r = chroma::cctDuvInRange(x, y);
        ASSERT_TRUE(r) << x << " " << y;
        // Krystek's locus lies within about 1e-4 of Planck's in u, v; its
        // direction differs a little, which moves the nearest point of a
        // point 0.04 away by up to 1 % in temperature.
        EXPECT_NEAR(r->duv, c.distance, 2e-4);
        EXPECT_NEAR(r->cct, c.T, c.T * 0.012);
    }
}

TEST(Chromaticity, ColouredLightHasNoColourTemperature) {
    // CIE 015: a CCT means nothing farther than 0.05 from the locus. The
    // search still runs, and its Duv gives the distance and side.
    const struct {
        double T, distance;
    } cases[] = {{1600, -0.06}, {3000, -0.06}, {6500, 0.06}, {6500, -0.06}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.T << " K, " << c.distance);
        const auto [x, y] = offLocus(c.T, c.distance);
        ASSERT_TRUE(chroma::inChromaticityDomain(x, y));
        EXPECT_FALSE(chroma::cctDuvInRange(x, y));
        const double duv = *cctDuv(x, y, 1);
        EXPECT_GT(std::fabs(duv), 0.05);
        EXPECT_EQ(duv > 0, c.distance > 0);
    }
    // the sRGB green primary (IEC 61966-2-1) and the spectral locus at
    // 530 nm, from the colour matching functions
    const auto& cmf = chroma::cie::cie1931TwoDegree();
    const double X = cmf.x.at(530), Y = cmf.y.at(530), Z = cmf.z.at(530);
    const struct {
        const char* name;
        double x, y;
    } coloured[] = {{"sRGB green", 0.30, 0.60}, {"530 nm", X / (X + Y + Z), Y / (X + Y + Z)}};
    for (const auto& c : coloured) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(chroma::cctDuvInRange(c.x, c.y));
        EXPECT_GT(*cctDuv(c.x, c.y, 1), 0.05);  // far above the locus
    }
    EXPECT_TRUE(chroma::duvWithinLimit(0.05));
    EXPECT_TRUE(chroma::duvWithinLimit(-0.05));
    EXPECT_FALSE(chroma::duvWithinLimit(0.0501));
    EXPECT_FALSE(chroma::duvWithinLimit(std::nan("")));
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

// --- Robertson's CCT, for references ---

namespace {

// x, y of a Planckian radiator at T kelvin, from Planck's law (c2 =
// 1.4388e-2 m K, CIE 015) through the CIE 1931 2° observer, at its 5 nm steps.
std::pair<double, double> planckXy(double T) {
    const auto& cmf = chroma::cie::cie1931TwoDegree();
    double X = 0, Y = 0, Z = 0;
    for (std::size_t i = 0; i < cmf.y.values.size(); ++i) {
        const double nm = cmf.y.firstNm + cmf.y.stepNm() * static_cast<double>(i);
        const double m = nm * 1e-9;
        const double power = 1.0 / (std::pow(m, 5) * (std::exp(1.4388e-2 / (m * T)) - 1.0));
        X += power * cmf.x.values[i];
        Y += power * cmf.y.values[i];
        Z += power * cmf.z.values[i];
    }
    return {X / (X + Y + Z), Y / (X + Y + Z)};
}

}  // namespace

TEST(RobertsonCct, PublishedIlluminants) {
    // CIE 015's illuminants, chromaticity and CCT as published: A 2856 K,
    // the D series at 5003, 5503, 6504 and 7504 K (their CCTs with
    // c2 = 1.4388e-2; Duv about +0.0032, on the green side), and the F
    // series, whose CCTs CIE 015 gives to 10 K from x, y to four decimals
    // (a rounding of 0.00005 in x moves the CCT by up to 3 K). Robertson's
    // interpolation between lines 25 reciprocal megakelvin apart is good to
    // about 1 K here.
    const struct {
        const char* name;
        double x, y, cct, tolerance;
    } cases[] = {
        {"A", 0.44757, 0.40745, 2856, 1.5}, {"D50", 0.34567, 0.35850, 5003, 2},
        {"D55", 0.33242, 0.34743, 5503, 2}, {"D65", 0.31271, 0.32902, 6504, 2},
        {"D75", 0.29902, 0.31485, 7504, 3}, {"F1", 0.3131, 0.3371, 6430, 10},
        {"F2", 0.3721, 0.3751, 4230, 10},   {"F3", 0.4091, 0.3941, 3450, 10},
        {"F4", 0.4402, 0.4031, 2940, 10},   {"F5", 0.3138, 0.3452, 6350, 10},
        {"F6", 0.3779, 0.3882, 4150, 10},   {"F7", 0.3129, 0.3292, 6500, 10},
        {"F8", 0.3458, 0.3586, 5000, 10},   {"F9", 0.3741, 0.3727, 4150, 10},
        {"F10", 0.3458, 0.3588, 5000, 10},  {"F11", 0.3805, 0.3769, 4000, 10},
        {"F12", 0.4370, 0.4042, 3000, 10},
    };
    for (const auto& c : cases) {
        const auto r = chroma::robertsonCctDuv(c.x, c.y);
        ASSERT_TRUE(r) << c.name;
        EXPECT_NEAR(r->cct, c.cct, c.tolerance) << c.name;
    }
    EXPECT_NEAR(chroma::robertsonCctDuv(0.44757, 0.40745)->duv, 0.0, 0.00005);
    EXPECT_NEAR(chroma::robertsonCctDuv(0.31271, 0.32902)->duv, 0.0032, 0.0001);
}

TEST(RobertsonCct, TheTablesLinesAndPlancksLaw) {
    // On each line of the table the temperature is the line's, and a point
    // moved along the line by 0.01 keeps it, with a Duv of ±0.01 (up: higher
    // v). The line's direction from its slope t: (1, t) / sqrt(1 + t²).
    for (std::size_t i = 1; i < chroma::kIsotemperatureLines; ++i) {
        const auto& l = chroma::kRobertsonLines[i];
        for (double along : {0.0, 0.01, -0.01}) {
            const double n = std::sqrt(1 + l.t * l.t);
            // t < 0: going up the line is going to lower u
            const double u = l.u - along / n;
            const double v = l.v - along * l.t / n;
            const double d = 2 * u - 8 * v + 4;
            const auto r = chroma::robertsonCctDuv(3 * u / d, 2 * v / d);
            ASSERT_TRUE(r) << l.mired << ' ' << along;
            EXPECT_NEAR(r->cct, 1e6 / l.mired, 1e-6 * 1e6 / l.mired) << l.mired << ' ' << along;
            EXPECT_NEAR(r->duv, along, 1e-12) << l.mired << ' ' << along;
        }
    }
    // The radiator itself by Planck's law: within 6 K from 1700 K to
    // 14000 K (the table's u, v to five decimals), Duv within 0.0002.
    for (double T : {1700.0, 2000.0, 2856.0, 4000.0, 5000.0, 6500.0, 8000.0, 9000.0, 10000.0,
                     12000.0, 14000.0}) {
        const auto [x, y] = planckXy(T);
        const auto r = chroma::robertsonCctDuv(x, y);
        ASSERT_TRUE(r) << T;
        EXPECT_NEAR(r->cct, T, 6) << T;
        EXPECT_NEAR(r->duv, 0.0, 0.0002) << T;
    }
    // Past the table's ends: no CCT. Below 1667 K (600 reciprocal
    // megakelvin), or beyond the line of infinite temperature.
    const auto [x1500, y1500] = planckXy(1500);
    EXPECT_FALSE(chroma::robertsonCctDuv(x1500, y1500));
    EXPECT_FALSE(chroma::robertsonCctDuv(0.15, 0.06));
    EXPECT_FALSE(chroma::robertsonCctDuv(std::nan(""), 0.3));
    // Coloured lights have a Robertson CCT but no meaning for one.
    EXPECT_FALSE(chroma::robertsonCctDuvInRange(0.30, 0.60));
    EXPECT_TRUE(chroma::robertsonCctDuvInRange(0.31271, 0.32902));
}
