// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Conversions of doubles to the 16- and 32-bit integers that the stored
// formats and the card use. Halves go to the even neighbour (2.5 -> 2,
// 3.5 -> 4); a value outside the target range, or not a number, has no
// conversion and the caller is told so through an empty result.

#include <cstdint>
#include <optional>

namespace chroma {

std::optional<std::int16_t> toInt16(double value);
std::optional<std::int32_t> toInt32(double value);

// Round half to even without a range check; NaN and infinities pass through.
double roundHalfEven(double value);

}  // namespace chroma
