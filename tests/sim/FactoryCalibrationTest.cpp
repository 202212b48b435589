// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The calibration a factory stores for the spectral sensor, judged as an
// evaluator judges a real card's: its matrices are well conditioned, as the
// colour-correction matrices of real RGB sensors are (condition numbers of
// about 5 to 12), X draws on the red channel (x-bar's long-wavelength lobe is
// what the red diode sees), the CIE lights read with a real sensor's
// errors, neither exactly nor far off, and so do coloured lights.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "CieTables.h"
#include "FactoryCalibration.h"
#include "Light.h"
#include "SpectralSensor.h"
#include "Spectrum.h"

namespace chroma::sim {
namespace {

// The conversion from channel values to X, Y, Z of a page, as the program
// applies it: transform times range factor times card gain.
Eigen::Matrix3d conversion(const CardCalibration& cal, std::size_t page) {
    Eigen::Matrix3d m;
    const double scale = static_cast<double>(cal.range[page]) * cal.cardGain[page];
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            m(Eigen::Index(r), Eigen::Index(c)) = cal.transform[page][r][c] * scale;
    return m;
}

std::array<double, 2> uvPrime(double X, double Y, double Z) {
    const double d = X + 15.0 * Y + 3.0 * Z;
    return {4.0 * X / d, 9.0 * Y / d};
}

// The CIE 1960 uv of a blackbody at kelvin: Planck's law weighed with the
// colour matching functions every 1 nm.
std::array<double, 2> planckianUv(double kelvin) {
    const cie::ColourMatchingFunctions& cmf = cie::cie1931TwoDegree();
    double X = 0.0, Y = 0.0, Z = 0.0;
    for (double nm = 360.0; nm <= 830.0; nm += 1.0) {
        const double power =
            std::pow(nm / 560.0, -5.0) / std::expm1(1.4388e-2 / (nm * 1e-9 * kelvin));
        X += power * cmf.x.at(nm);
        Y += power * cmf.y.at(nm);
        Z += power * cmf.z.at(nm);
    }
    const double d = X + 15.0 * Y + 3.0 * Z;
    return {4.0 * X / d, 6.0 * Y / d};
}

// The chromaticity x, y at distance duv from the Planckian locus at kelvin,
// along the locus's normal in uv (positive above the locus, to the green).
std::array<double, 2> offLocus(double kelvin, double duv) {
    const auto p = planckianUv(kelvin);
    const auto hotter = planckianUv(kelvin * 1.001), cooler = planckianUv(kelvin / 1.001);
    const double du = hotter[0] - cooler[0], dv = hotter[1] - cooler[1];
    const double length = std::hypot(du, dv);
    double nu = -dv / length, nv = du / length;
    if (nv < 0.0) {
        nu = -nu;
        nv = -nv;
    }
    const double u = p[0] + duv * nu, v = p[1] + duv * nv;
    const double d = 2.0 * u - 8.0 * v + 4.0;
    return {3.0 * u / d, 2.0 * v / d};
}

TEST(FactoryCalibrationTest, MatricesAreWellConditionedAndXDrawsOnRed) {
    const Spectrum d65 = *lightSpectrum(*parseLight("D65@500lx").light);
    for (int version : {2, 3, 4, 5}) {
        const CardCalibration cal = factoryCalibration({.imageVersion = version});
        for (std::size_t page = 0; page < 3; ++page) {
            SCOPED_TRACE(std::to_string(version) + " page " + std::to_string(page));
            const Eigen::Matrix3d m = conversion(cal, page);
            const Eigen::Vector3d s = Eigen::JacobiSVD<Eigen::Matrix3d>(m).singularValues();
            EXPECT_GT(s(0) / s(2), 3.0);
            EXPECT_LT(s(0) / s(2), 15.0);
            // Under D65, at least a tenth of X comes from the red channel.
            const auto v = spectralChannelValues(channelIntegrals(d65), static_cast<int>(page),
                                                 cal.compensation, {1.0, 1.0, 1.0});
            const Eigen::Vector3d rgb(v[0], v[1], v[2]);
            EXPECT_GT(m(0, 0) * rgb(0), 0.1 * (m.row(0) * rgb)(0));
        }
    }
}

TEST(FactoryCalibrationTest, CieLightsReadWithARealSensorsErrors) {
    const CardCalibration& cal = plausibleCalibration();
    const int high = 1;
    double sum = 0.0;
    int count = 0;
    for (const char* name : {"A", "D50", "D65", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8",
                             "F9", "F10", "F11", "F12"}) {
        SCOPED_TRACE(name);
        const Spectrum s = *lightSpectrum(*parseLight(std::string(name) + "@500lx").light);
        const Xyz want = spectrumXyz(s);
        const auto v =
            spectralChannelValues(channelIntegrals(s), high, cal.compensation, {1.0, 1.0, 1.0});
        const Eigen::Vector3d got = conversion(cal, high) * Eigen::Vector3d(v[0], v[1], v[2]);
        const auto a = uvPrime(want.X, want.Y, want.Z);
        const auto b = uvPrime(got(0), got(1), got(2));
        const double duv = std::hypot(b[0] - a[0], b[1] - a[1]);
        EXPECT_LT(duv, 0.03);  // no CIE light is far off
        EXPECT_NEAR(got(1), want.Y, 0.05 * want.Y);
        sum += duv;
        ++count;
    }
    EXPECT_GT(sum / count, 0.003);
    EXPECT_LT(sum / count, 0.010);
}

// Coloured lights well off the Planckian locus, Duv +0.05 (green) and -0.05
// (magenta) at a few colour temperatures, read through the card's own
// calibration within 0.02 in u'v' in every range, as a sensor near the
// Luther condition reads them with a matrix fitted on white lights. At
// 3000 K, Duv +0.05 lies beyond the spectrum locus (x + y above 1): no light
// has that colour, and none is made.
TEST(FactoryCalibrationTest, ColouredLightsOffTheLocusReadWithinTwoHundredthsInUvPrime) {
    const CardCalibration& cal = plausibleCalibration();
    struct Case {
        double kelvin;
        double duv;
    };
    for (const Case& c : {Case{3000.0, -0.05}, Case{4000.0, 0.05}, Case{4000.0, -0.05},
                          Case{5000.0, 0.05}, Case{5000.0, -0.05}, Case{6500.0, 0.05},
                          Case{6500.0, -0.05}, Case{8000.0, 0.05}, Case{8000.0, -0.05}}) {
        const auto xy = offLocus(c.kelvin, c.duv);
        char text[64];
        std::snprintf(text, sizeof text, "xy:%.6f,%.6f@500lx", xy[0], xy[1]);
        SCOPED_TRACE(text);
        const LightParse parsed = parseLight(text);
        ASSERT_TRUE(parsed.light);
        const std::optional<Spectrum> s = lightSpectrum(*parsed.light);
        ASSERT_TRUE(s);
        const Xyz want = spectrumXyz(*s);
        const double sum = want.X + want.Y + want.Z;
        EXPECT_NEAR(want.X / sum, xy[0], 1e-6);  // the light has the colour asked for
        EXPECT_NEAR(want.Y / sum, xy[1], 1e-6);
        for (std::size_t page = 0; page < 3; ++page) {
            const auto v = spectralChannelValues(channelIntegrals(*s), static_cast<int>(page),
                                                 cal.compensation, {1.0, 1.0, 1.0});
            const Eigen::Vector3d got = conversion(cal, page) * Eigen::Vector3d(v[0], v[1], v[2]);
            const auto a = uvPrime(want.X, want.Y, want.Z);
            const auto b = uvPrime(got(0), got(1), got(2));
            EXPECT_LT(std::hypot(b[0] - a[0], b[1] - a[1]), 0.02) << page;
        }
    }
    const auto beyond = offLocus(3000.0, 0.05);
    EXPECT_GT(beyond[0] + beyond[1], 1.0);
    char text[64];
    std::snprintf(text, sizeof text, "xy:%.6f,%.6f", beyond[0], beyond[1]);
    EXPECT_FALSE(parseLight(text).light);
}

}  // namespace
}  // namespace chroma::sim
