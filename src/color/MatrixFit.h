// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Least-squares fit of the "CCM: sRGB" matrix from measured display patches.

#include <array>
#include <optional>
#include <vector>

#include "SrgbMatrix.h"

namespace chroma {

// One row of the calibration worksheet: the patch's target X, Y, Z and the
// red, green, blue the sensor measured for it.
struct FitRow {
    std::array<double, 3> target{};
    std::array<double, 3> measured{};
};

struct SrgbFit {
    Matrix34 matrix{};                            // offset column 0
    std::vector<std::array<double, 3>> residual;  // target - fitted, per row
};

// For each of X, Y, Z the ordinary least-squares fit through the origin
// (no intercept) of the target column against the three measured columns:
// the m1, m2, m3 that minimise the sum over the rows of
// (target - (m1 red + m2 green + m3 blue))². No result with fewer than
// three rows, any value that is not finite, or measured columns that depend
// on one another (the matrix would be singular).
std::optional<SrgbFit> fitSrgbMatrix(const std::vector<FitRow>& rows);

}  // namespace chroma
