// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// A reading's uncertainty: the channels' noise carried through the
// conversion's Jacobian, against the scatter of many readings of the
// simulated card's sensor (its seeded noise, the card's calibration), and the
// ellipse and log fields that show it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "CalibrationTable.h"
#include "Chromaticity.h"
#include "FactoryCalibration.h"
#include "Light.h"
#include "SensorChip.h"
#include "SensorModel.h"
#include "Spectrum.h"
#include "Uncertainty.h"

namespace chroma {
namespace {

using namespace chroma::chip;

// The card's calibration in force, as its memory gives it.
CalibrationTable cardTable() {
    const sim::CardCalibration& c = sim::plausibleCalibration();
    CalibrationTable table = CalibrationTable::defaults();
    for (std::size_t page = 0; page < 3; ++page) {
        table.cardGain[page] = c.cardGain[page];
        table.range[page] = c.range[page];
        for (std::size_t row = 0; row < 3; ++row)
            for (std::size_t column = 0; column < 3; ++column)
                table.transform[page][row][column] = c.transform[page][row][column];
    }
    return table;
}

struct Case {
    const char* light;
    int range;        // 0 low (375 range units full scale), 1 high (10250)
    bool twelveBits;  // largest code 4095, else 65535
    int averaged;     // readings per mean
};

// The sensor's own account of one reading's noise: a normal deviate of
// 0.05 % of the code plus half a code, then rounded to a whole code, which
// adds the rounding's variance of 1/12 code² (the deviate spans several
// codes' widths, so the rounding error is near uniform).
double modelSigmaCodes(double code) {
    const double before = 0.0005 * code + 0.5;
    return std::sqrt(before * before + 1.0 / 12.0);
}

struct Spread {
    std::array<double, 3> meanChannels{};
    double lux = 0, x = 0, y = 0, uvPrime = 0, cct = 0, duv = 0;
};

double sd(const std::vector<double>& v) {
    double mean = 0;
    for (double a : v)
        mean += a;
    mean /= static_cast<double>(v.size());
    double ss = 0;
    for (double a : v)
        ss += (a - mean) * (a - mean);
    return std::sqrt(ss / static_cast<double>(v.size() - 1));
}

// Many readings (or means of `averaged` readings) of the light through the
// sensor's registers and the program's own conversions: the calibration
// converter, x, y, u, v and the CCT search.
Spread measureSpread(const Case& c, ColourCorrection& colour, int samples) {
    sim::ManualClock clock;
    sim::SensorModel sensor(clock, 1234, sim::SensorNoise{}, 0x69);
    sensor.useSpectralResponse();
    sensor.setLight(*sim::lightSpectrum(*sim::parseLight(c.light).light));
    const auto write = [&](std::uint8_t reg, std::uint8_t value) {
        const std::array<std::uint8_t, 1> address{reg};
        const std::array<std::uint8_t, 1> data{value};
        EXPECT_TRUE(sensor.write(address, data));
    };
    // the compensation the card's calibration was fitted with
    write(kRegIrComp, static_cast<std::uint8_t>(sim::plausibleCalibration().compensation));
    write(kRegConfig, static_cast<std::uint8_t>(kModeAll | (c.range == 1 ? kRangeBit : 0) |
                                                (c.twelveBits ? kResolutionBit : 0)));
    const double fullScale = c.range == 1 ? 10250.0 : 375.0;
    const double maxCode = c.twelveBits ? 4095.0 : 65535.0;
    const std::array<std::uint8_t, 3> lows{kRegRedLow, kRegGreenLow, kRegBlueLow};

    Spread s;
    std::vector<double> lux, xs, ys, us, vs, ccts, duvs;
    for (int i = 0; i < samples; ++i) {
        std::array<double, 3> ch{};
        for (int k = 0; k < c.averaged; ++k) {
            clock.advanceMs(100);  // a fresh conversion at either resolution
            for (std::size_t j = 0; j < 3; ++j) {
                const std::array<std::uint8_t, 1> address{lows[j]};
                std::array<std::uint8_t, 2> data{};
                EXPECT_TRUE(sensor.read(address, data));
                ch[j] += (data[0] + 256.0 * data[1]) * fullScale / maxCode / c.averaged;
            }
        }
        for (std::size_t j = 0; j < 3; ++j)
            s.meanChannels[j] += ch[j] / samples;
        const auto range = static_cast<std::int16_t>(c.range);
        const double X = colour.rgbToXyz(ch[0], ch[1], ch[2], 0, range);
        const double Y = colour.rgbToXyz(ch[0], ch[1], ch[2], 1, range);
        const double Z = colour.rgbToXyz(ch[0], ch[1], ch[2], 2, range);
        const double x = *chromaX(X, Y, Z), y = *chromaY(X, Y, Z);
        lux.push_back(Y);
        xs.push_back(x);
        ys.push_back(y);
        us.push_back(*xyToUv(x, y, 0));
        vs.push_back(*xyToUv(x, y, 1));
        const auto cd = cctDuvSearch(x, y);
        ccts.push_back(cd->cct);
        duvs.push_back(cd->duv);
    }
    s.lux = sd(lux);
    s.x = sd(xs);
    s.y = sd(ys);
    s.uvPrime = std::sqrt(sd(us) * sd(us) + 2.25 * sd(vs) * sd(vs));
    s.cct = sd(ccts);
    s.duv = sd(duvs);
    return s;
}

TEST(Uncertainty, PropagatedSigmaMatchesTheScatterOfSimulatedReadings) {
    ColourCorrection colour;
    CalibrationTable table = cardTable();
    colour.calibrationStore(table, true);
    const Case cases[] = {
        {"D65@2000lx", 1, false, 1},   // bright, high range: the relative noise rules
        {"A@150lx", 0, false, 1},      // a filament in the low range
        {"LED3000@3lx", 0, true, 1},   // dim at 12 bits: some 30 codes, 2 % noise
        {"D65@1.5lx", 0, true, 1},     // dimmer: some 16 codes, 3.5 % noise
        {"LED3000@3lx", 0, true, 16},  // the dim light averaged over 16 readings
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.light) + " averaged " + std::to_string(c.averaged));
        const Spread s = measureSpread(c, colour, 3000);
        const double fullScale = c.range == 1 ? 10250.0 : 375.0;
        const double maxCode = c.twelveBits ? 4095.0 : 65535.0;
        ChannelNoise noise;
        noise.channels = s.meanChannels;
        noise.readings = c.averaged;
        noise.codeStep = fullScale / maxCode;
        for (std::size_t j = 0; j < 3; ++j)
            noise.sigma[j] = modelSigmaCodes(s.meanChannels[j] / noise.codeStep) * noise.codeStep;
        const auto toXyz = [&](const std::array<double, 3>& ch) {
            const auto range = static_cast<std::int16_t>(c.range);
            return Xyz{colour.rgbToXyz(ch[0], ch[1], ch[2], 0, range),
                       colour.rgbToXyz(ch[0], ch[1], ch[2], 1, range),
                       colour.rgbToXyz(ch[0], ch[1], ch[2], 2, range)};
        };
        const ReadingUncertainty numeric = propagateUncertainty(toXyz, noise);
        const ReadingUncertainty analytic =
            propagateUncertainty(toXyz(noise.channels), calibrationJacobian(table, c.range), noise);
        ASSERT_TRUE(numeric.x && numeric.cct && numeric.duv && numeric.uvPrime);
        const std::pair<const char*, std::array<double, 2>> figures[] = {
            {"lux", {numeric.lux, s.lux}},  {"x", {*numeric.x, s.x}},
            {"y", {*numeric.y, s.y}},       {"u'v'", {*numeric.uvPrime, s.uvPrime}},
            {"CCT", {*numeric.cct, s.cct}}, {"Duv", {*numeric.duv, s.duv}},
        };
        for (const auto& [name, f] : figures) {
            std::printf("%-12s n=%-2d %-5s propagated %.4g simulated %.4g (%+.1f %%)\n", c.light,
                        c.averaged, name, f[0], f[1], 100.0 * (f[0] / f[1] - 1.0));
            EXPECT_NEAR(f[0] / f[1], 1.0, 0.2) << name;
        }
        // the calibration's matrix is the conversion's Jacobian
        EXPECT_NEAR(analytic.lux / numeric.lux, 1.0, 1e-6);
        EXPECT_NEAR(*analytic.uvPrime / *numeric.uvPrime, 1.0, 1e-6);
    }
}

TEST(Uncertainty, EllipseAxesAndAngleComeFromTheCovariance) {
    // variances 4 and 1 along axes turned by 30 degrees: Σ = R diag(4, 1) Rᵀ
    const double a = 3.14159265358979323846 / 6, c = std::cos(a), s = std::sin(a);
    const Covariance2 cov{{{4 * c * c + s * s, 3 * c * s}, {3 * c * s, 4 * s * s + c * c}}};
    const Ellipse e = covarianceEllipse(cov);
    EXPECT_NEAR(e.semiMajor, 4.0, 1e-12);  // 2 σ of the major axis, σ = 2
    EXPECT_NEAR(e.semiMinor, 2.0, 1e-12);
    EXPECT_NEAR(e.angle, a, 1e-12);
    // an axis-aligned one along the second coordinate is turned by +90 degrees
    const Ellipse tall = covarianceEllipse({{{1.0, 0.0}, {0.0, 9.0}}}, 1.0);
    EXPECT_NEAR(tall.semiMajor, 3.0, 1e-12);
    EXPECT_NEAR(std::abs(tall.angle), 3.14159265358979323846 / 2, 1e-12);
}

TEST(Uncertainty, ChannelSigmaFromTheAveragersNoise) {
    // 2 % of 50 over a ring of 32: 1 range unit times √(32/31)
    const auto s = channelSigma({50.0, 100.0, 0.0}, {2.0, 0.5, 3.0}, 32);
    EXPECT_NEAR(s[0], std::sqrt(32.0 / 31.0), 1e-12);
    EXPECT_NEAR(s[1], 0.5 * std::sqrt(32.0 / 31.0), 1e-12);
    EXPECT_EQ(s[2], 0.0);
    EXPECT_EQ(channelSigma({50.0, 50.0, 50.0}, {2.0, 2.0, 2.0}, 1)[0], 0.0);
}

TEST(Uncertainty, IdenticalReadingsKeepTheRoundingsUncertaintyAndAveragingShrinksIt) {
    // identity conversion, lux = green: σ of lux is the green channel's
    const Jacobian3 identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    ChannelNoise n;
    n.channels = {100.0, 100.0, 100.0};
    n.codeStep = 0.5;
    const ReadingUncertainty still = propagateUncertainty({100, 100, 100}, identity, n);
    EXPECT_NEAR(still.lux, 0.5 / std::sqrt(12.0), 1e-12);
    n.sigma = {2.0, 2.0, 2.0};
    n.readings = 16;
    EXPECT_NEAR(propagateUncertainty({100, 100, 100}, identity, n).lux, 0.5, 1e-12);
}

TEST(Uncertainty, LogFieldsLeaveOutWhatTheReadingLacks) {
    ReadingUncertainty u;
    u.lux = 0.25;
    EXPECT_EQ(uncertaintyCsvFields(u), "0.25,,,,,");
    u.x = 0.001;
    u.y = 0.002;
    u.uvPrime = 0.0015;
    u.cct = 12.5;
    u.duv = 0.0025;
    EXPECT_EQ(uncertaintyCsvFields(u), "0.25,0.001,0.002,0.0015,12.5,0.0025");
    EXPECT_EQ(std::string(kUncertaintyCsvHeader), "u_lux,u_x,u_y,u_uv,u_cct,u_duv");
    // a dark reading: no chromaticity, so only lux
    const Jacobian3 identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    ChannelNoise n;
    n.sigma = {0.1, 0.1, 0.1};
    EXPECT_EQ(uncertaintyCsvFields(propagateUncertainty({0, 0, 0}, identity, n)), "0.1,,,,,");
}

}  // namespace
}  // namespace chroma
