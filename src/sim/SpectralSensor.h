// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// How the simulated sensor turns a spectrum into channel values, before the
// conversion to codes: each colour photodiode's photocurrent (the integral of
// the light against its responsivity, SpectralChannels.h), less the share of
// the infrared diode that the IR compensation register takes off, times the
// channel's gain after the gain trims and the range's sensitivity.
//
//   value[c] = sensitivity[range][c] * trimGain[c]
//              * (I[c] - compensation / kFullCompensation * irLeak[c] * I_ir)
//
// irLeak[c] is the ratio of channel c's signal from 700 nm up to the infrared
// diode's under a 2856 K filament (CIE A): a compensation of
// kFullCompensation takes exactly A's infrared share off every channel, and
// less or more of other lights' (their infrared has another shape).
// Values are in range units, the lux-like units of the ranges' full scales:
// the green channel of range 0 reads about the illuminance of daylight.

#include <array>
#include <cstdint>

#include "SpectralChannels.h"

namespace chroma::sim {

// The register value that removes a filament's infrared share entirely.
inline constexpr double kFullCompensation = 100.0;

// Per-channel factor of the gain trims in force (register 0x1D's arrangement:
// the "ALL" trim in bits 7-4 acts on every channel, the "Red/Blue" trim in
// bits 3-0 on red and blue). A trim nibble n stands for the step
// s = n XOR 7 below 8 and n from 8 (0 to 15, 7 for a cleared nibble); each
// step is 1 % of gain about s = 7. The chip's untrimmed gains are such that
// the trims fused at the factory give exactly 1: the factor is that of the
// trims in force over that of the fused trims.
std::array<double, 3> trimGains(std::uint8_t trimsInForce, std::uint8_t fusedTrims);

// The photocurrents that matter for a light: the three colour diodes' and the
// infrared diode's integrals (ChannelIntegrals).
std::array<double, 3> spectralChannelValues(const ChannelIntegrals& integrals, int range,
                                            double compensation,
                                            const std::array<double, 3>& trimGain);

// The infrared leak ratios irLeak (red, green, blue).
const std::array<double, 3>& infraredLeak();

}  // namespace chroma::sim
