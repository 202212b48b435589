// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// Spectra of the lights and the spectral responsivities of the sensor's
// channels: integrals checked against sums done by hand, chromaticities
// against published values and against the lights' X, Y, Z, and the shapes
// of silicon and the dye filters.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CieTables.h"
#include "Light.h"
#include "SpectralChannels.h"
#include "Spectrum.h"

namespace chroma::sim {
namespace {

Spectrum constant(double level) {
    return sampledSpectrum([level](double) { return level; });
}

// level on the grid points from loNm to hiNm, 0 elsewhere.
Spectrum box(double loNm, double hiNm, double level) {
    return sampledSpectrum([=](double nm) { return nm >= loNm && nm <= hiNm ? level : 0.0; });
}

Chromaticity xyOf(const Spectrum& s) {
    const std::optional<Chromaticity> xy = spectrumChromaticity(s);
    EXPECT_TRUE(xy);
    return xy.value_or(Chromaticity{});
}

double powerBetween(const Spectrum& s, double loNm, double hiNm) {
    return integrateProduct(s, constant(1.0), loNm, hiNm);
}

TEST(SpectrumTest, TrapezoidRuleOnTheGrid) {
    // Exact for a straight line: the integral of nm d(nm).
    const Spectrum ramp = sampledSpectrum([](double nm) { return nm; });
    const Spectrum one = constant(1.0);
    EXPECT_NEAR(integrateProduct(ramp, one), (1100.0 * 1100.0 - 380.0 * 380.0) / 2.0, 1e-6);
    EXPECT_NEAR(integrateProduct(ramp, one, 700.0), (1100.0 * 1100.0 - 700.0 * 700.0) / 2.0, 1e-6);
    EXPECT_NEAR(integrateProduct(ramp, one, 500.0, 600.0), (600.0 * 600.0 - 500.0 * 500.0) / 2.0,
                1e-6);
    EXPECT_DOUBLE_EQ(integrateProduct(ramp, one, 600.0, 600.0), 0.0);
    EXPECT_DOUBLE_EQ(Spectrum{}.at(550.0), 0.0);
    EXPECT_DOUBLE_EQ(ramp.at(550.5), 550.5);
    EXPECT_DOUBLE_EQ(ramp.at(1100.0), 1100.0);
    EXPECT_DOUBLE_EQ(ramp.at(1101.0), 0.0);
    EXPECT_DOUBLE_EQ(ramp.at(379.0), 0.0);
}

// A light's channel integrals against the trapezoid rule written out: the
// product of light and responsivity at each nanometre, half weight at the two
// ends of the range.
TEST(SpectralChannelsTest, IntegralsOfBoxesAndLines) {
    struct Case {
        double loNm, hiNm, level, fromNm;
    };
    const Case cases[] = {
        {550.0, 550.0, 1.0, 380.0},    // one line in the green
        {940.0, 940.0, 3.0, 380.0},    // one line in the infrared
        {600.0, 620.0, 2.0, 380.0},    // a narrow band
        {380.0, 1100.0, 0.5, 380.0},   // everything: both ends at half weight
        {650.0, 750.0, 1.0, 700.0},    // only what lies from 700 nm up
        {380.0, 1100.0, 1.0, 700.0},   // the infrared share of a flat light
        {1090.0, 1100.0, 1.0, 380.0},  // beyond silicon's reach: nothing
    };
    const SpectralChannels& r = channelResponsivities();
    for (const Case& c : cases) {
        ChannelIntegrals expected;
        for (int nm = 380; nm <= 1100; ++nm) {
            if (nm < c.fromNm || nm < c.loNm || nm > c.hiNm)
                continue;
            const double weight = (nm == c.fromNm || nm == 1100) ? 0.5 : 1.0;
            const double power = c.level * weight;
            expected.red += power * r.red.at(nm);
            expected.green += power * r.green.at(nm);
            expected.blue += power * r.blue.at(nm);
            expected.infrared += power * r.infrared.at(nm);
        }
        const ChannelIntegrals got = channelIntegrals(box(c.loNm, c.hiNm, c.level), c.fromNm);
        const std::string label = std::to_string(c.loNm) + "-" + std::to_string(c.hiNm);
        EXPECT_NEAR(got.red, expected.red, 1e-12 + 1e-12 * expected.red) << label;
        EXPECT_NEAR(got.green, expected.green, 1e-12 + 1e-12 * expected.green) << label;
        EXPECT_NEAR(got.blue, expected.blue, 1e-12 + 1e-12 * expected.blue) << label;
        EXPECT_NEAR(got.infrared, expected.infrared, 1e-12 + 1e-12 * expected.infrared) << label;
    }
    EXPECT_GT(channelIntegrals(box(550.0, 550.0, 1.0)).green, 0.2);
    EXPECT_DOUBLE_EQ(channelIntegrals(box(1100.0, 1100.0, 1.0)).red, 0.0);
}

TEST(SpectrumTest, TristimulusValuesOfTheEqualEnergyLight) {
    // The CIE 1931 functions are normalised to equal areas, y-bar's being
    // 106.857 nm: a flat light is white (1/3, 1/3) and gives 683 x 106.857 lx
    // per W m^-2 nm^-1.
    const Spectrum flat = constant(1.0);
    EXPECT_NEAR(spectrumXyz(flat).Y, 683.0 * 106.857, 0.001 * 683.0 * 106.857);
    EXPECT_NEAR(xyOf(flat).x, 1.0 / 3.0, 1e-4);
    EXPECT_NEAR(xyOf(flat).y, 1.0 / 3.0, 1e-4);
    // Scaled to an illuminance, and dark stays dark.
    EXPECT_NEAR(spectrumXyz(withIlluminance(flat, 250.0)).Y, 250.0, 1e-9);
    EXPECT_DOUBLE_EQ(spectrumXyz(withIlluminance(Spectrum{}, 250.0)).Y, 0.0);
    EXPECT_FALSE(spectrumChromaticity(Spectrum{}));
    // Light beyond 830 nm is invisible.
    EXPECT_DOUBLE_EQ(spectrumXyz(box(835.0, 1100.0, 1.0)).Y, 0.0);
}

// Published chromaticities (CIE 15; A and D65 to five decimals, the others to
// four), CIE 1931 2-degree observer.
TEST(SpectrumTest, TabulatedLightsHaveTheirPublishedChromaticity) {
    struct Case {
        const char* name;
        double x, y;
    };
    const Case cases[] = {
        {"A", 0.44757, 0.40745}, {"D65", 0.31271, 0.32902}, {"D50", 0.3457, 0.3585},
        {"F2", 0.3721, 0.3751},  {"F7", 0.3129, 0.3292},    {"F11", 0.3805, 0.3769},
    };
    for (const Case& c : cases) {
        const std::optional<Spectrum> s = illuminantSpectrum(c.name);
        ASSERT_TRUE(s) << c.name;
        EXPECT_NEAR(xyOf(*s).x, c.x, 5e-4) << c.name;
        EXPECT_NEAR(xyOf(*s).y, c.y, 5e-4) << c.name;
    }
    EXPECT_FALSE(illuminantSpectrum("F13"));
}

// What keeps the card's meaning when its sensor turns spectral: every light's
// spectrum, at its illuminance, has the X, Y, Z the card is given today.
TEST(SpectrumTest, EveryLightsSpectrumHasItsTristimulusValues) {
    std::vector<std::string> texts{"2856K@300lx",         "1000K",     "4000K",
                                   "6500K@20lx",          "25000K",    "xy:0.3127,0.3290",
                                   "xy:0.45,0.41@1000lx", "xy:0.2,0.6"};
    for (const cie::NamedSpectrum& illuminant : cie::cieIlluminants())
        texts.push_back(std::string(illuminant.name) + "@800lx");
    for (const std::string& text : texts) {
        const LightParse parsed = parseLight(text);
        ASSERT_TRUE(parsed.light) << text;
        const std::optional<Spectrum> s = lightSpectrum(*parsed.light);
        ASSERT_TRUE(s) << text;
        const Xyz expected = lightXyz(*parsed.light);
        const Xyz got = spectrumXyz(*s);
        EXPECT_NEAR(got.Y, parsed.light->lux, 1e-9 * parsed.light->lux) << text;
        // 1e-4 in x and y is up to 1e-3 of X or Z (for the bluest lights).
        EXPECT_NEAR(got.X, expected.X, 1e-3 * expected.X) << text;
        EXPECT_NEAR(got.Z, expected.Z, 1e-3 * expected.Z) << text;
        const Chromaticity xy = xyOf(*s);
        EXPECT_NEAR(xy.x, chromaticityOf(*parsed.light).x, 1e-4) << text;
        EXPECT_NEAR(xy.y, chromaticityOf(*parsed.light).y, 1e-4) << text;
    }
    const std::optional<Spectrum> screen = lightSpectrum(*parseLight("screen").light);
    ASSERT_TRUE(screen);
    EXPECT_DOUBLE_EQ(spectrumXyz(*screen).Y, 0.0);  // its patch sets its light
}

TEST(SpectrumTest, TabulatedLightsGoOnIntoTheInfrared) {
    // A continues as Planck's law at 2856 K, written out here.
    const auto planck = [](double nm) {
        return std::pow(nm, -5.0) / std::expm1(1.4388e-2 / (nm * 1e-9 * 2856.0));
    };
    const Spectrum a = *illuminantSpectrum("A");
    for (double nm : {831.0, 900.0, 1000.0, 1100.0})
        EXPECT_NEAR(a.at(nm) / a.at(830.0), planck(nm) / planck(830.0), 1e-3) << nm;
    // Planck's law from 560 nm, where the tables are 1.
    EXPECT_NEAR(planckianSpectrum(2856.0).at(1000.0), planck(1000.0) / planck(560.0), 1e-12);

    // Daylight goes on smoothly and keeps much of its power; the fluorescent
    // lamps' phosphors give next to nothing beyond the table.
    for (const char* name : {"D50", "D65"}) {
        const Spectrum d = *illuminantSpectrum(name);
        const double end = name == std::string("D50") ? 780.0 : 830.0;
        EXPECT_NEAR(d.at(end + 1.0) / d.at(end), 1.0, 0.15) << name;
        EXPECT_GT(d.at(1000.0), 0.2 * d.at(560.0)) << name;
        EXPECT_LT(d.at(1000.0), d.at(end + 1.0)) << name;
    }
    for (const char* name : {"F2", "F7", "F11"}) {
        const Spectrum f = *illuminantSpectrum(name);
        EXPECT_LT(powerBetween(f, 781.0, 1100.0), 0.01 * powerBetween(f, 380.0, 780.0)) << name;
        EXPECT_GE(f.at(1100.0), 0.0) << name;
    }
}

TEST(SpectrumTest, WhiteLedsSitOnThePlanckianLocus) {
    // Planckian locus points (CIE 1931): 3000 K and 6000 K.
    struct Case {
        const char* name;
        double x, y;
    };
    for (const Case& c : {Case{"LED3000", 0.4369, 0.4041}, Case{"LED6000", 0.3221, 0.3318}}) {
        const std::optional<Spectrum> s = ledSpectrum(c.name);
        ASSERT_TRUE(s) << c.name;
        EXPECT_NEAR(xyOf(*s).x, c.x, 5e-4) << c.name;
        EXPECT_NEAR(xyOf(*s).y, c.y, 5e-4) << c.name;
        // Its blue pump peaks at 450 nm, over a valley near 480 nm.
        EXPECT_GT(s->at(450.0), s->at(440.0)) << c.name;
        EXPECT_GT(s->at(450.0), s->at(460.0)) << c.name;
        EXPECT_GT(s->at(450.0), 2.0 * s->at(480.0)) << c.name;
        // Essentially no infrared.
        EXPECT_LT(powerBetween(*s, 780.0, 1100.0), 1e-3 * powerBetween(*s, 380.0, 780.0)) << c.name;
    }
    EXPECT_FALSE(ledSpectrum("LED4000"));
}

TEST(SpectrumTest, ChromaticitySpectraHitTheirChromaticity) {
    const Chromaticity reachable[] = {
        {0.3127, 0.3290}, {0.4476, 0.4074}, {0.25, 0.25},  // whites
        {0.64, 0.33},     {0.30, 0.60},     {0.15, 0.06},  // sRGB primaries
        {0.72, 0.27},     {0.10, 0.80},     {0.17, 0.01},  // near the spectrum locus
        {0.35, 0.20},     {0.45, 0.25},                    // purples
    };
    for (const Chromaticity& want : reachable) {
        const std::optional<Spectrum> s = chromaticitySpectrum(want);
        ASSERT_TRUE(s) << want.x << "," << want.y;
        EXPECT_NEAR(xyOf(*s).x, want.x, 1e-6) << want.x << "," << want.y;
        EXPECT_NEAR(xyOf(*s).y, want.y, 1e-6) << want.x << "," << want.y;
        for (double v : s->values)
            ASSERT_GE(v, 0.0) << want.x << "," << want.y;
    }
    // Outside the spectrum locus (below the purple line, above the green
    // spectral colours) no light has the chromaticity.
    for (const Chromaticity& impossible :
         {Chromaticity{0.70, 0.10}, Chromaticity{0.02, 0.90}, Chromaticity{0.05, 0.05},
          Chromaticity{0.0, 0.3}, Chromaticity{0.6, 0.5}})
        EXPECT_FALSE(chromaticitySpectrum(impossible)) << impossible.x << "," << impossible.y;

    // Near a white LED's own chromaticity the light is that LED's spectrum
    // (CIE LED-B3, 4103 K), its blue pump and phosphor, and beyond 700 nm it
    // keeps the LED's tail.
    const Spectrum led = *illuminantSpectrum("LED-B3");
    const Spectrum s = *chromaticitySpectrum(xyOf(led));
    const double scale = s.at(560.0) / led.at(560.0);
    for (double nm : {450.0, 480.0, 550.0, 620.0, 700.0})
        EXPECT_NEAR(s.at(nm) / led.at(nm) / scale, 1.0, 0.12) << nm;
    for (double nm : {750.0, 820.0, 900.0})
        EXPECT_NEAR(s.at(nm) / s.at(700.0), led.at(nm) / led.at(700.0),
                    0.2 * led.at(nm) / led.at(700.0))
            << nm;
}

TEST(SpectrumTest, TheScreensPrimariesAreSrgbsAndItsWhiteD65) {
    const ScreenPrimaries& p = screenPrimaries();
    struct Case {
        const Spectrum* primary;
        double x, y;
        double Y;  // sRGB's luminance share
    };
    for (const Case& c : {Case{&p.red, 0.64, 0.33, 0.2126}, Case{&p.green, 0.30, 0.60, 0.7152},
                          Case{&p.blue, 0.15, 0.06, 0.0722}}) {
        EXPECT_NEAR(xyOf(*c.primary).x, c.x, 1e-3);
        EXPECT_NEAR(xyOf(*c.primary).y, c.y, 1e-3);
        EXPECT_NEAR(spectrumXyz(*c.primary).Y, c.Y, 2e-3);
    }
    const Spectrum white = screenSpectrum(0xFFFFFF, 200.0);
    EXPECT_NEAR(spectrumXyz(white).Y, 200.0, 1e-9);
    EXPECT_NEAR(xyOf(white).x, 0.3127, 1e-6);
    EXPECT_NEAR(xyOf(white).y, 0.3290, 1e-6);
    EXPECT_DOUBLE_EQ(spectrumXyz(screenSpectrum(0, 200.0)).Y, 0.0);

    // Patches mixed by linear light, as the display's X, Y, Z are.
    for (std::int32_t packed : {0x0000FF, 0x00FF00, 0xFF0000, 0x808080, 0x336699, 0x20C0F0}) {
        const Xyz expected = screenXyz(packed, 200.0);
        const Xyz got = spectrumXyz(screenSpectrum(packed, 200.0));
        EXPECT_NEAR(got.X, expected.X, 0.2) << std::hex << packed;
        EXPECT_NEAR(got.Y, expected.Y, 0.2) << std::hex << packed;
        EXPECT_NEAR(got.Z, expected.Z, 0.2) << std::hex << packed;
    }
    // A display gives no infrared.
    EXPECT_LT(powerBetween(white, 780.0, 1100.0), 1e-3 * powerBetween(white, 380.0, 780.0));
}

TEST(SpectralChannelsTest, SiliconUnderDyeFilters) {
    const Spectrum si = siliconResponsivity();
    std::size_t peak = 0;
    for (std::size_t i = 0; i < kSpectrumSamples; ++i)
        if (si.values[i] > si.values[peak])
            peak = i;
    EXPECT_GE(Spectrum::wavelength(peak), 900.0);
    EXPECT_LE(Spectrum::wavelength(peak), 950.0);
    // Below what photons could give: 1 electron each, nm / 1239.84 A/W.
    for (double nm = 380.0; nm <= 1100.0; nm += 10.0) {
        EXPECT_GE(si.at(nm), 0.0) << nm;
        EXPECT_LT(si.at(nm), nm / 1239.84) << nm;
    }
    for (double nm = 400.0; nm < 900.0; nm += 50.0)
        EXPECT_LT(si.at(nm), si.at(nm + 50.0)) << "rises through the visible at " << nm;
    EXPECT_LT(si.at(1050.0), 0.5 * si.at(950.0));
    EXPECT_DOUBLE_EQ(si.at(1100.0), 0.0);

    const DyeTransmissions& dyes = dyeTransmissions();
    for (const Spectrum* dye : {&dyes.red, &dyes.green, &dyes.blue})
        for (double v : dye->values) {
            ASSERT_GE(v, 0.0);
            ASSERT_LE(v, 1.0);
        }
    // Pass bands and stop bands, overlapping at their edges; all pass again
    // in the near infrared.
    struct Band {
        const Spectrum* dye;
        double nm;
        bool passes;
    };
    const Band bands[] = {
        {&dyes.blue, 420.0, true},  {&dyes.blue, 445.0, true},   {&dyes.blue, 560.0, false},
        {&dyes.blue, 650.0, false}, {&dyes.green, 430.0, false}, {&dyes.green, 520.0, true},
        {&dyes.green, 570.0, true}, {&dyes.green, 660.0, false}, {&dyes.red, 450.0, false},
        {&dyes.red, 530.0, false},  {&dyes.red, 620.0, true},    {&dyes.red, 700.0, true},
        {&dyes.blue, 900.0, true},  {&dyes.green, 900.0, true},  {&dyes.red, 900.0, true},
    };
    for (const Band& b : bands) {
        if (b.passes)
            EXPECT_GT(b.dye->at(b.nm), 0.5) << b.nm;
        else
            EXPECT_LT(b.dye->at(b.nm), 0.1) << b.nm;
    }
    // Where neighbours overlap, both channels see light: each at least a
    // sixth of its own peak.
    const SpectralChannels& c = channelResponsivities();
    const auto peakOf = [](const Spectrum& s) {
        double top = 0.0;
        for (double v : s.values)
            top = std::max(top, v);
        return top;
    };
    const auto seesAt = [&](const Spectrum& s, double nm) { return s.at(nm) > peakOf(s) / 6.0; };
    for (double nm : {490.0, 580.0}) {
        const int seeing = seesAt(c.blue, nm) + seesAt(c.green, nm) + seesAt(c.red, nm);
        EXPECT_EQ(seeing, 2) << nm;
    }

    // The infrared diode sees the near infrared only.
    EXPECT_GT(c.infrared.at(900.0), 0.3);
    for (double nm = 400.0; nm <= 700.0; nm += 10.0)
        EXPECT_LT(c.infrared.at(nm), 0.01 * c.infrared.at(900.0)) << nm;
    // The colour diodes lie under a coating that passes the visible: dark in
    // the near ultraviolet, half way near 423 nm, clear from the blue to the
    // orange, half way again near 647 nm and a few percent in the near
    // infrared.
    const Spectrum cut = colourCoating();
    EXPECT_LT(cut.at(400.0), 0.1);
    EXPECT_GT(cut.at(415.0), 0.1);
    EXPECT_LT(cut.at(430.0), 0.9);
    for (double nm : {450.0, 550.0, 600.0})
        EXPECT_GT(cut.at(nm), 0.97) << nm;
    EXPECT_GT(cut.at(640.0), 0.5);
    EXPECT_LT(cut.at(655.0), 0.5);
    for (double nm : {740.0, 900.0, 1050.0}) {
        EXPECT_LT(cut.at(nm), 0.03) << nm;
        EXPECT_GE(cut.at(nm), 0.02) << nm;
    }
    for (double nm : {450.0, 550.0, 650.0, 900.0}) {
        const double coated = si.at(nm) * cut.at(nm);
        EXPECT_NEAR(c.red.at(nm), coated * dyes.red.at(nm), 1e-12) << nm;
        EXPECT_NEAR(c.blue.at(nm), coated * dyes.blue.at(nm), 1e-12) << nm;
    }
}

// Each colour channel peaks where a camera's or an ambient-light sensor's
// does: blue in the blue, green in the green, red in the orange-red from 615
// to 635 nm, not at the deep red end of the visible.
TEST(SpectralChannelsTest, ChannelsPeakWhereARealSensorsDo) {
    const SpectralChannels& c = channelResponsivities();
    const auto peakNm = [](const Spectrum& s) {
        std::size_t peak = 0;
        for (std::size_t i = 0; i < kSpectrumSamples; ++i)
            if (s.values[i] > s.values[peak])
                peak = i;
        return Spectrum::wavelength(peak);
    };
    struct Expected {
        const Spectrum* channel;
        double lowNm;
        double highNm;
    };
    for (const Expected& e : {Expected{&c.blue, 440.0, 480.0}, Expected{&c.green, 520.0, 560.0},
                              Expected{&c.red, 615.0, 635.0}}) {
        const double nm = peakNm(*e.channel);
        EXPECT_GE(nm, e.lowNm);
        EXPECT_LE(nm, e.highNm);
    }
    // Past its peak the red falls off steeply, as the coating's edge does:
    // under half by 680 nm.
    EXPECT_LT(c.red.at(680.0), 0.5 * c.red.at(peakNm(c.red)));
}

// A sensor meant to read colour is made near the Luther condition: each
// colour matching function is close to a sum of the three channels, so that
// one 3 x 3 matrix reads coloured lights as well as white ones. Near, not at:
// broad dyes on silicon leave some of each unexplained, x-bar (two lobes from
// three channels) the most. The least-squares fit of x-bar, y-bar and z-bar
// by red, green and blue over 380 to 780 nm leaves a relative RMS residual
// of a few percent for y-bar and z-bar and below a quarter for x-bar.
TEST(SpectralChannelsTest, ColourMatchingFunctionsAreNearlySumsOfTheChannels) {
    const cie::ColourMatchingFunctions& cmf = cie::cie1931TwoDegree();
    const SpectralChannels& c = channelResponsivities();
    const Eigen::Index n = 401;
    Eigen::MatrixXd channels(n, 3), functions(n, 3);
    for (Eigen::Index i = 0; i < n; ++i) {
        const double nm = 380.0 + static_cast<double>(i);
        channels.row(i) << c.red.at(nm), c.green.at(nm), c.blue.at(nm);
        functions.row(i) << cmf.x.at(nm), cmf.y.at(nm), cmf.z.at(nm);
    }
    const Eigen::MatrixXd fit = channels.colPivHouseholderQr().solve(functions);
    const Eigen::MatrixXd residual = channels * fit - functions;
    const double most[3] = {0.25, 0.06, 0.06};
    for (Eigen::Index f = 0; f < 3; ++f) {
        const double share = residual.col(f).norm() / functions.col(f).norm();
        EXPECT_LT(share, most[f]) << "xyz"[f];
        EXPECT_GT(share, 0.01) << "xyz"[f];
    }
}

// The share of the colour channels' signal from 700 nm up, which the
// coating keeps small but not nil: largest for a hot filament,
// next to nothing for lamps whose light is all visible.
TEST(SpectralChannelsTest, IncandescentLightKeepsAnInfraredShare) {
    const auto infraredShare = [](const Spectrum& light) {
        const ChannelIntegrals all = channelIntegrals(light);
        const ChannelIntegrals ir = channelIntegrals(light, 700.0);
        return (ir.red + ir.green + ir.blue) / (all.red + all.green + all.blue);
    };
    struct Case {
        const char* name;
        Spectrum light;
        double lo, hi;  // bounds of the share
    };
    const Case cases[] = {
        {"A", *illuminantSpectrum("A"), 0.12, 0.4},
        {"2856K", planckianSpectrum(2856.0), 0.12, 0.4},
        {"D65", *illuminantSpectrum("D65"), 0.02, 0.12},
        {"F11", *illuminantSpectrum("F11"), 0.0, 0.02},
        {"LED3000", *ledSpectrum("LED3000"), 0.0, 0.02},
        {"LED6000", *ledSpectrum("LED6000"), 0.0, 0.02},
        {"screen", screenSpectrum(0xFFFFFF, 1.0), 0.0, 0.02},
    };
    for (const Case& c : cases) {
        const double share = infraredShare(c.light);
        EXPECT_GE(share, c.lo) << c.name;
        EXPECT_LE(share, c.hi) << c.name;
    }
    const Spectrum a = withIlluminance(*illuminantSpectrum("A"), 500.0);
    const Spectrum f11 = withIlluminance(*illuminantSpectrum("F11"), 500.0);
    EXPECT_GT(infraredShare(a), 5.0 * infraredShare(f11));
    // Every colour channel gets its share under A; the infrared diode sees
    // far more of A than of F11 at the same illuminance.
    const ChannelIntegrals all = channelIntegrals(a), ir = channelIntegrals(a, 700.0);
    EXPECT_GT(ir.red / all.red, 0.1);
    EXPECT_GT(ir.green / all.green, 0.1);
    EXPECT_GT(ir.blue / all.blue, 0.1);
    EXPECT_GT(channelIntegrals(a).infrared, 20.0 * channelIntegrals(f11).infrared);
}

}  // namespace
}  // namespace chroma::sim
