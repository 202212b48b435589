// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The library of test lights against the CIE's published values: every
// illuminant accepted, its reference chromaticity within 0.0005 of CIE 015's
// x, y, the D series made from the daylight basis, and the lights of a bare
// chromaticity read by the card about as well as other lights of their
// colour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "CieTables.h"
#include "FactoryCalibration.h"
#include "Light.h"
#include "SpectralChannels.h"
#include "SpectralSensor.h"
#include "Spectrum.h"

namespace chroma::sim {
namespace {

struct Published {
    const char* name;
    double x, y;
};

// CIE 1931 2-degree chromaticities as CIE 015 publishes them (CIE 015:2018,
// Colorimetry, 4th edition, the colorimetric values beside each illuminant's
// table; A, B, C, D50, D55, D65 and D75 to five decimals, the lamps to four,
// as CIE 15:2004 Tables T.3 and T.8 give them).
const Published kPublished[] = {
    {"A", 0.44758, 0.40745},     {"B", 0.34842, 0.35161},      {"C", 0.31006, 0.31616},
    {"D50", 0.34567, 0.35851},   {"D55", 0.33243, 0.34744},    {"D65", 0.31272, 0.32903},
    {"D75", 0.29903, 0.31488},   {"E", 1.0 / 3.0, 1.0 / 3.0},  {"F1", 0.3131, 0.3373},
    {"F2", 0.3721, 0.3751},      {"F3", 0.4091, 0.3941},       {"F4", 0.4402, 0.4031},
    {"F5", 0.3138, 0.3453},      {"F6", 0.3779, 0.3882},       {"F7", 0.3129, 0.3292},
    {"F8", 0.3458, 0.3586},      {"F9", 0.3741, 0.3727},       {"F10", 0.3458, 0.3588},
    {"F11", 0.3805, 0.3769},     {"F12", 0.4370, 0.4042},      {"FL3.1", 0.4407, 0.4033},
    {"FL3.2", 0.3808, 0.3734},   {"FL3.3", 0.3153, 0.3439},    {"FL3.4", 0.4429, 0.4043},
    {"FL3.5", 0.3749, 0.3672},   {"FL3.6", 0.3488, 0.3600},    {"FL3.7", 0.4384, 0.4045},
    {"FL3.8", 0.3820, 0.3832},   {"FL3.9", 0.3499, 0.3591},    {"FL3.10", 0.3455, 0.3560},
    {"FL3.11", 0.3245, 0.3434},  {"FL3.12", 0.4377, 0.4037},   {"FL3.13", 0.3830, 0.3724},
    {"FL3.14", 0.3447, 0.3609},  {"FL3.15", 0.3127, 0.3288},   {"HP1", 0.5330, 0.4150},
    {"HP2", 0.4778, 0.4158},     {"HP3", 0.4302, 0.4075},      {"HP4", 0.3812, 0.3797},
    {"HP5", 0.3776, 0.3713},     {"LED-B1", 0.4560, 0.4078},   {"LED-B2", 0.4357, 0.4012},
    {"LED-B3", 0.3756, 0.3723},  {"LED-B4", 0.3422, 0.3502},   {"LED-B5", 0.3118, 0.3236},
    {"LED-BH1", 0.4474, 0.4066}, {"LED-RGB1", 0.4557, 0.4211}, {"LED-V1", 0.4548, 0.4044},
    {"LED-V2", 0.3781, 0.3775},
};

Chromaticity xyOf(const Spectrum& s) {
    return spectrumChromaticity(s).value_or(Chromaticity{});
}

// CIE 1976 u', v' of a chromaticity.
std::array<double, 2> uvPrime(Chromaticity xy) {
    const double d = -2.0 * xy.x + 12.0 * xy.y + 3.0;
    return {4.0 * xy.x / d, 9.0 * xy.y / d};
}

double distanceUv(Chromaticity a, Chromaticity b) {
    const auto p = uvPrime(a), q = uvPrime(b);
    return std::hypot(p[0] - q[0], p[1] - q[1]);
}

TEST(LightLibraryTest, EveryIlluminantMeetsCie015sChromaticity) {
    double worst = 0.0;
    std::string worstName;
    for (const Published& p : kPublished) {
        SCOPED_TRACE(p.name);
        const LightParse parsed = parseLight(std::string(p.name) + "@100lx");
        ASSERT_TRUE(parsed.light) << parsed.error;
        EXPECT_EQ(parsed.light->kind, LightSource::Kind::Illuminant);
        EXPECT_EQ(parsed.light->illuminant, p.name);
        const Chromaticity ref = chromaticityOf(*parsed.light);
        EXPECT_NEAR(ref.x, p.x, 5e-4);
        EXPECT_NEAR(ref.y, p.y, 5e-4);
        // The spectrum the card sees has the same chromaticity.
        const std::optional<Spectrum> s = lightSpectrum(*parsed.light);
        ASSERT_TRUE(s);
        EXPECT_NEAR(xyOf(*s).x, ref.x, 1e-4);
        EXPECT_NEAR(xyOf(*s).y, ref.y, 1e-4);
        const double miss = std::max(std::abs(ref.x - p.x), std::abs(ref.y - p.y));
        if (miss > worst) {
            worst = miss;
            worstName = p.name;
        }
    }
    std::printf("worst difference from CIE 015: %.5f (%s)\n", worst, worstName.c_str());
    // Every name the parser knows is in the published table, and lower case
    // names the same light.
    EXPECT_EQ(illuminantNames().size(), std::size(kPublished) + 1) << "and D93";
    EXPECT_EQ(parseLight("led-bh1").light->illuminant, "LED-BH1");
    EXPECT_EQ(parseLight("fl3.15").light->illuminant, "FL3.15");
}

TEST(LightLibraryTest, ColordsF10IsTheCies) {
    // CIE 015's F10 at 385 nm is 0.80 and at 605 nm 8.31 (colord's scale is
    // the CIE's over 100).
    const cie::SampledCurve f10 = *cie::cieIlluminant("F10");
    EXPECT_DOUBLE_EQ(f10.at(385.0), 0.0080);
    EXPECT_DOUBLE_EQ(f10.at(605.0), 0.0831);
    EXPECT_DOUBLE_EQ(f10.at(380.0), 0.0111);
    EXPECT_DOUBLE_EQ(f10.at(610.0), 0.4412);
}

// The D series from the daylight basis: the chromaticity of the spectrum
// made for a colour temperature lies on the daylight locus (the CIE's
// polynomial, written out here), and the CIE's own tables of D50 and D65 are
// what the basis gives at 5003 K and 6504 K.
TEST(LightLibraryTest, DaylightOfAnyTemperatureFromTheBasis) {
    const auto locus = [](double t) {
        const double x =
            t <= 7000.0 ? -4.6070e9 / (t * t * t) + 2.9678e6 / (t * t) + 0.09911e3 / t + 0.244063
                        : -2.0064e9 / (t * t * t) + 1.9018e6 / (t * t) + 0.24748e3 / t + 0.237040;
        return Chromaticity{x, -3.0 * x * x + 2.870 * x - 0.275};
    };
    for (double kelvin : {4000.0, 5000.0, 6504.0, 7000.0, 7001.0, 10000.0, 15000.0, 25000.0}) {
        SCOPED_TRACE(kelvin);
        const std::string text = "D" + std::to_string(static_cast<int>(kelvin)) + "K@250lx";
        const LightParse parsed = parseLight(text);
        ASSERT_TRUE(parsed.light) << parsed.error;
        EXPECT_EQ(parsed.light->kind, LightSource::Kind::Daylight);
        EXPECT_DOUBLE_EQ(parsed.light->kelvin, kelvin);
        const Chromaticity want = locus(kelvin);
        const Chromaticity ref = chromaticityOf(*parsed.light);
        EXPECT_NEAR(ref.x, want.x, 5e-4);
        EXPECT_NEAR(ref.y, want.y, 5e-4);
        const Spectrum s = *lightSpectrum(*parsed.light);
        EXPECT_NEAR(spectrumXyz(s).Y, 250.0, 1e-9);
        EXPECT_NEAR(xyOf(s).x, ref.x, 1e-4);
        EXPECT_NEAR(xyOf(s).y, ref.y, 1e-4);
        // Daylight's infrared: a smooth continuum, a good share of its visible.
        EXPECT_GT(s.at(1000.0), 0.1 * s.at(560.0));
    }
    for (const char* name : {"D50", "D65"}) {
        SCOPED_TRACE(name);
        const cie::SampledCurve table = *cie::cieIlluminant(name);
        const SpectralTable made = *daylightTable(*namedDaylightKelvin(name));
        double worst = 0.0;
        for (double nm = 380.0; nm <= 780.0; nm += 5.0)
            worst = std::max(worst, std::abs(100.0 * table.at(nm) - made.at(nm)));
        EXPECT_LT(worst, 0.12) << "the CIE's table, to its rounding";
    }
    EXPECT_DOUBLE_EQ(*namedDaylightKelvin("D75"), 7504.0);
    EXPECT_DOUBLE_EQ(*namedDaylightKelvin("D93"), 9305.0);
    // D93 (colord's, no CIE standard) is the D series at 9305 K.
    const Chromaticity d93 = *illuminantChromaticity("D93");
    EXPECT_NEAR(d93.x, locus(9305.0).x, 5e-4);
    EXPECT_NEAR(d93.y, locus(9305.0).y, 5e-4);

    for (const char* bad : {"D3999K", "D25001K", "D-5000K"}) {
        const LightParse parsed = parseLight(bad);
        EXPECT_FALSE(parsed.light) << bad;
        EXPECT_NE(parsed.error.find("D4000K to D25000K"), std::string::npos) << parsed.error;
    }
    for (const char* bad : {"DK", "D5000", "D50K0", "D5O00K"})
        EXPECT_FALSE(parseLight(bad).light) << bad;
    EXPECT_EQ(parseLight("d6500k").light->kind, LightSource::Kind::Daylight);
}

TEST(LightLibraryTest, NewTablesGoOnIntoTheInfrared) {
    // Equal energy stays equal to 1100 nm.
    const Spectrum e = *illuminantSpectrum("E");
    EXPECT_DOUBLE_EQ(e.at(1100.0), e.at(560.0));
    // An LED's phosphor tail keeps falling as over the table's last 50 nm.
    const Spectrum led = *illuminantSpectrum("LED-B3");
    const double fall = led.at(780.0) / led.at(730.0);
    EXPECT_NEAR(led.at(830.0) / led.at(780.0), fall, 1e-9);
    EXPECT_LT(led.at(1000.0), 1e-2 * led.at(780.0));
    // The lamps add a small tail, no more (B and C, whose tables end high,
    // the most).
    for (const char* name : {"FL3.1", "HP1", "HP5", "B", "C", "LED-RGB1"}) {
        const Spectrum s = *illuminantSpectrum(name);
        double visible = 0.0, infrared = 0.0;
        for (std::size_t i = 0; i < kSpectrumSamples; ++i)
            (Spectrum::wavelength(i) <= 780.0 ? visible : infrared) += s.values[i];
        EXPECT_LT(infrared, 0.05 * visible) << name;
        EXPECT_GE(s.at(1100.0), 0.0) << name;
    }
}

// What the card reads for a light, with its factory calibration: the channel
// values of range 0 with the stored IR compensation, through the stored
// transform, range factor and card gain.
Chromaticity cardReading(const Spectrum& light) {
    const CardCalibration& cal = plausibleCalibration();
    const std::array<double, 3> rgb =
        spectralChannelValues(channelIntegrals(light), 0, cal.compensation, {1.0, 1.0, 1.0});
    std::array<double, 3> xyz{};
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3; ++k)
            xyz[row] += static_cast<double>(cal.transform[0][row][k]) * rgb[k];
    const double sum = xyz[0] + xyz[1] + xyz[2];
    return {xyz[0] / sum, xyz[1] / sum};
}

// A chromaticity Duv away from the Planckian locus at kelvin (CIE 1960 u, v;
// positive above the locus, towards green).
Chromaticity offLocus(double kelvin, double duv) {
    const auto uv = [](Chromaticity xy) {
        const double d = -2.0 * xy.x + 12.0 * xy.y + 3.0;
        return std::array<double, 2>{4.0 * xy.x / d, 6.0 * xy.y / d};
    };
    const auto p = uv(planckianChromaticity(kelvin));
    const auto lo = uv(planckianChromaticity(kelvin * 0.99));
    const auto hi = uv(planckianChromaticity(kelvin * 1.01));
    const double tu = hi[0] - lo[0], tv = hi[1] - lo[1], n = std::hypot(tu, tv);
    // u falls as the temperature rises: the normal (tv, -tu) points up.
    const double u = p[0] + duv * tv / n, v = p[1] - duv * tu / n;
    const double d = 2.0 * u - 8.0 * v + 4.0;
    return {3.0 * u / d, 2.0 * v / d};
}

TEST(LightLibraryTest, ChromaticityLightsReadAsWellAsRealLightsOfTheirColour) {
    double worst = 0.0;
    // Above the locus the spectrum locus leaves room for Duv 0.05 from about
    // 5000 K only.
    struct Case {
        double kelvin, duv;
    };
    std::vector<Case> cases;
    for (double kelvin : {2700.0, 3000.0, 4000.0, 5000.0, 6500.0, 10000.0, 15000.0})
        for (double duv : {-0.05, -0.02, 0.0, 0.02, 0.05})
            if (duv < 0.05 || kelvin >= 5000.0)
                cases.push_back({kelvin, duv});
    for (const auto& [kelvin, duv] : cases) {
        {
            const Chromaticity want = offLocus(kelvin, duv);
            const std::string text = "xy:" + std::to_string(want.x) + "," + std::to_string(want.y);
            SCOPED_TRACE(text + " (" + std::to_string(kelvin) + " K, Duv " + std::to_string(duv) +
                         ")");
            const LightParse parsed = parseLight(text);
            ASSERT_TRUE(parsed.light) << parsed.error;
            const std::optional<Spectrum> s = lightSpectrum(*parsed.light);
            ASSERT_TRUE(s);
            // Exactly the asked chromaticity ...
            EXPECT_NEAR(xyOf(*s).x, parsed.light->xy.x, 1e-9);
            EXPECT_NEAR(xyOf(*s).y, parsed.light->xy.y, 1e-9);
            // ... with the deep red and infrared of a white LED's tail: at
            // most a fifth of the visible near the locus, two fifths for the
            // purples, whose red end the tilt raises ...
            double visible = 0.0, deepRed = 0.0;
            for (std::size_t i = 0; i < kSpectrumSamples; ++i)
                (Spectrum::wavelength(i) < 700.0 ? visible : deepRed) += s->values[i];
            EXPECT_LT(deepRed, (duv < -0.03 ? 0.4 : 0.2) * visible);
            // ... read by the card about as far off as the CIE's LED lamps
            // (up to 0.017): the card's red channel peaks at 662 nm, far
            // from x-bar's red lobe, so the purples it reads worst.
            const double miss = distanceUv(cardReading(*s), parsed.light->xy);
            EXPECT_LT(miss, std::abs(duv) > 0.03 ? 0.08 : 0.05);
            worst = std::max(worst, miss);
        }
    }
    std::printf("worst u'v' error of a chromaticity light: %.4f\n", worst);
}

}  // namespace
}  // namespace chroma::sim
