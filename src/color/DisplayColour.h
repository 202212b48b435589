// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The brightest display colour of a given chromaticity, for painting a patch
// of the screen that the sensor then looks at.

#include <array>
#include <optional>

namespace chroma {

using Matrix34f = std::array<std::array<float, 4>, 3>;
using Vector3f = std::array<float, 3>;

// result[i] = m[i][3] + sum over j of m[i][j] · v[j], in single precision.
Vector3f matrixTimesVector(const Matrix34f& m, const Vector3f& v);

// Red, green, blue (0..255, not rounded) of the brightest sRGB display colour
// of the chromaticity a, b: x, y when useUV is false, CIE 1960 u, v when it
// is true. The colour is built at Y = 50 (X = xY/y, Z = (1-x-y)Y/y; a
// division that faults leaves that component at 50), turned into linear
// sRGB, negative channels set to 0, the rest divided by the brightest one
// and encoded with the sRGB transfer function, so the brightest channel is
// exactly 255. No result when X, Y or Z would be negative or undefined.
std::optional<Vector3f> chromaToPatch(float a, float b, bool useUV);

}  // namespace chroma
