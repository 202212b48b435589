// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "Speed.h"

#include "SensorChip.h"

namespace chroma {

namespace {

constexpr SpeedSetting speed(const char* caption, std::int32_t fourX, std::int32_t resolution) {
    return {caption, fourX, resolution, chip::conversionUs(resolution, fourX != 0)};
}

// The index is the slider position, so the order matters: position 3 is 64x. A seventh row also
// needs the 5 in speedSetting raised to be reached.
constexpr SpeedSetting kSpeeds[] = {
    speed("1x", 0, 0),  speed("4x", 1, 0),   speed("16x", 0, 1),
    speed("64x", 1, 1), speed("256x", 0, 2), speed("1024x", 1, 2),
};
}  // namespace

const SpeedSetting& speedSetting(int sliderValue) {
    // Position -1 gives 1x and 9 gives 1024x.
    return kSpeeds[sliderValue < 0 ? 0 : (sliderValue > 5 ? 5 : sliderValue)];
}

}  // namespace chroma
