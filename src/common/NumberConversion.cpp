// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "NumberConversion.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace chroma {

double roundHalfEven(double value) {
    if (!std::isfinite(value))
        return value;
    const double floorValue = std::floor(value);
    const double diff = value - floorValue;  // exact for doubles
    if (diff < 0.5)
        return floorValue;
    if (diff > 0.5)
        return floorValue + 1.0;
    return std::fmod(floorValue, 2.0) == 0.0 ? floorValue : floorValue + 1.0;
}

namespace {
template <typename T>
std::optional<T> toInt(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    const double r = roundHalfEven(value);
    if (r < static_cast<double>(std::numeric_limits<T>::min()) ||
        r > static_cast<double>(std::numeric_limits<T>::max()))
        return std::nullopt;
    return static_cast<T>(r);
}
}  // namespace

std::optional<std::int16_t> toInt16(double value) {
    return toInt<std::int16_t>(value);
}
std::optional<std::int32_t> toInt32(double value) {
    return toInt<std::int32_t>(value);
}

}  // namespace chroma
