// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The sensor's speed positions, as the window's speed slider numbers them.

#include <cstdint>

namespace chroma {

// The speed slider: caption text, 4x switch, resolution index and the
// sensor's conversion time per position (16 bits 100 ms, 12 bits 6 ms, 8 bits
// 400 us, and a quarter of that with 4x).
struct SpeedSetting {
    const char* caption;
    std::int32_t enable4x;
    std::int32_t resolution;
    std::int64_t conversionUs;
};
const SpeedSetting& speedSetting(int sliderValue);  // clamped to 0..5
inline constexpr const char* kSpeedTooltip =
    "Res,CT = {16,100ms; 16,25ms; 12,6ms; 12,1.5ms; 8,400us; 8,100us}: the resolution in "
    "bits and the sensor's conversion time of each position, slow to fast (every other one "
    "with 4x conversion). Slower reads finer and with less noise; faster follows a changing "
    "light.";

}  // namespace chroma
