#include <gtest/gtest.h>

#include <cmath>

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
