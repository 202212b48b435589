// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "SpectralSensor.h"

#include <cstddef>

namespace chroma::sim {
namespace {

// The three ranges' sensitivities, in range units per unit of photocurrent
// density, relative to range 0's green: the high range (1) and the sensitive
// low range (2) are made with other integration capacitors and differ by a
// few percent overall and a few tenths of a percent between the channels.
// Range 0's green gives 1 range unit for D65 at 1 lx.
constexpr std::array<std::array<double, 3>, 3> kRelativeSensitivity{{
    {1.000, 1.000, 1.000},
    {1.021, 1.018, 1.016},
    {0.953, 0.957, 0.960},
}};

double trimStep(unsigned nibble) {
    return nibble < 8 ? static_cast<double>(nibble ^ 7u) : static_cast<double>(nibble);
}

std::array<double, 3> trimFactors(std::uint8_t trims) {
    const double all = 1.0 + 0.01 * (trimStep(trims >> 4) - 7.0);
    const double redBlue = 1.0 + 0.01 * (trimStep(trims & 0x0Fu) - 7.0);
    return {all * redBlue, all, all * redBlue};
}

double rangeZeroGreenScale() {
    static const double scale = [] {
        const Spectrum d65 = withIlluminance(*illuminantSpectrum("D65"), 1.0);
        return 1.0 / channelIntegrals(d65).green;
    }();
    return scale;
}

}  // namespace

std::array<double, 3> trimGains(std::uint8_t trimsInForce, std::uint8_t fusedTrims) {
    const std::array<double, 3> now = trimFactors(trimsInForce);
    const std::array<double, 3> fused = trimFactors(fusedTrims);
    return {now[0] / fused[0], now[1] / fused[1], now[2] / fused[2]};
}

const std::array<double, 3>& infraredLeak() {
    static const std::array<double, 3> leak = [] {
        const Spectrum a = *illuminantSpectrum("A");
        const ChannelIntegrals ir = channelIntegrals(a, 700.0);
        const double diode = channelIntegrals(a).infrared;
        return std::array<double, 3>{ir.red / diode, ir.green / diode, ir.blue / diode};
    }();
    return leak;
}

std::array<double, 3> spectralChannelValues(const ChannelIntegrals& integrals, int range,
                                            double compensation,
                                            const std::array<double, 3>& trimGain) {
    const std::array<double, 3> photo{integrals.red, integrals.green, integrals.blue};
    const std::array<double, 3>& leak = infraredLeak();
    const double removed = compensation / kFullCompensation * integrals.infrared;
    const auto& relative = kRelativeSensitivity[static_cast<std::size_t>(range)];
    std::array<double, 3> value{};
    for (std::size_t c = 0; c < 3; ++c)
        value[c] =
            rangeZeroGreenScale() * relative[c] * trimGain[c] * (photo[c] - removed * leak[c]);
    return value;
}

}  // namespace chroma::sim
