// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The card's spectral sensor through its registers: counts are the light's
// integral against each photodiode, scaled as the sensor's description says
// (range 0's green gives 1 range unit for D65 at 1 lx), less the infrared
// share the IR compensation register takes off, times the trims' gain.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "SensorChip.h"
#include "SensorModel.h"
#include "SpectralChannels.h"
#include "Spectrum.h"

namespace chroma::sim {
namespace {

using namespace chroma::chip;

// The trapezoid rule over the 1 nm grid, written out here.
double integral(const Spectrum& light, const Spectrum& responsivity) {
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < kSpectrumSamples; ++i)
        sum += 0.5 * (light.values[i] * responsivity.values[i] +
                      light.values[i + 1] * responsivity.values[i + 1]);
    return sum * kSpectrumStepNm;
}

Spectrum spectrumOf(const char* text) {
    return *lightSpectrum(*parseLight(text).light);
}

struct SpectralBench {
    SpectralBench() : sensor(clock, 3, SensorNoise{0.0, 0.0}, kFused) {
        sensor.useSpectralResponse();
        write(kRegConfig, 0x05);  // all channels, range 0, 16 bits
    }
    void write(std::uint8_t reg, std::uint8_t value) {
        const std::array<std::uint8_t, 1> address{reg};
        const std::array<std::uint8_t, 1> data{value};
        EXPECT_TRUE(sensor.write(address, data));
    }
    void writeTrims(std::uint8_t trims) {
        write(kRegTestKey, kTestModeUnlock[0]);
        write(kRegTestKey, kTestModeUnlock[1]);
        write(kRegExtRangeA, kTrimSourceBit);  // the trim register in force
        write(kRegExtRangeB, 0x00);            // but not the sensitive low range
        write(kRegTrim, trims);
        write(kRegTestKey, 0x00);
    }
    std::array<int, 3> counts(const Spectrum& light) {
        sensor.setLight(light);
        write(kRegConfig, 0x05);  // a new conversion of the new light
        clock.elapse(100000);
        std::array<int, 3> result{};
        const std::array<std::uint8_t, 3> lows{kRegRedLow, kRegGreenLow, kRegBlueLow};
        for (std::size_t c = 0; c < 3; ++c) {
            const std::array<std::uint8_t, 1> address{lows[c]};
            std::array<std::uint8_t, 2> data{};
            EXPECT_TRUE(sensor.read(address, data));
            result[c] = data[0] + 256 * data[1];
        }
        return result;
    }

    static constexpr std::uint8_t kFused = 0x69;
    ManualClock clock;
    SensorModel sensor;
};

TEST(SpectralSensor, CountsAreTheLightsIntegralAgainstEachPhotodiode) {
    const SpectralChannels& diodes = channelResponsivities();
    const double unitsPerIntegral = 1.0 / integral(spectrumOf("D65@1lx"), diodes.green);
    for (const char* text : {"F11@100lx", "LED3000@150lx", "D65@200lx", "xy:0.3,0.4@120lx"}) {
        SCOPED_TRACE(text);
        SpectralBench b;
        const Spectrum light = spectrumOf(text);
        const std::array<const Spectrum*, 3> rgb{&diodes.red, &diodes.green, &diodes.blue};
        const std::array<int, 3> got = b.counts(light);
        for (std::size_t c = 0; c < 3; ++c) {
            // range 0: 375 range units are code 65535
            const double code = integral(light, *rgb[c]) * unitsPerIntegral / 375.0 * 65535.0;
            EXPECT_NEAR(got[c], code, 0.5 + 1e-9 * code) << c;
        }
    }
}

TEST(SpectralSensor, IrCompensationTakesMoreOffAFilamentThanOffAFluorescentLamp) {
    const auto drop = [](const char* text, int channel) {
        SpectralBench b;
        const Spectrum light = spectrumOf(text);
        const double without = b.counts(light)[static_cast<std::size_t>(channel)];
        b.write(kRegIrComp, 100);
        const double with = b.counts(light)[static_cast<std::size_t>(channel)];
        return 1.0 - with / without;
    };
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const double a = drop("A@100lx", c), f11 = drop("F11@300lx", c);
        EXPECT_GT(a, 0.1);
        EXPECT_LT(f11, 0.01);
        EXPECT_GT(a, 10.0 * f11);
    }
}

TEST(SpectralSensor, TrimsScaleTheChannelsAboutTheFusedOnes) {
    SpectralBench b;
    const Spectrum light = spectrumOf("D65@150lx");
    const std::array<int, 3> fused = b.counts(light);
    // the fused trims copied into the register change nothing
    b.writeTrims(SpectralBench::kFused);
    EXPECT_EQ(b.counts(light), fused);
    // "ALL" nibble 6 (step 1) to 5 (step 2): every channel 1 % up, in the
    // ratio (1 + 0.01 (2 - 7)) / (1 + 0.01 (1 - 7))
    b.writeTrims(0x59);
    const double all = 0.95 / 0.94;
    std::array<int, 3> got = b.counts(light);
    for (std::size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], fused[c] * all, 1.0) << c;
    // "Red/Blue" nibble 9 (step 9) to 10: red and blue only
    b.writeTrims(0x6A);
    got = b.counts(light);
    const double redBlue = 1.03 / 1.02;
    EXPECT_NEAR(got[0], fused[0] * redBlue, 1.0);
    EXPECT_EQ(got[1], fused[1]);
    EXPECT_NEAR(got[2], fused[2] * redBlue, 1.0);
}

}  // namespace
}  // namespace chroma::sim
