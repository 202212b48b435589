// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "MatrixFit.h"

#include <Eigen/Dense>
#include <cmath>

namespace chroma {

std::optional<SrgbFit> fitSrgbMatrix(const std::vector<FitRow>& rows) {
    if (rows.size() < 3)
        return std::nullopt;
    const auto n = static_cast<Eigen::Index>(rows.size());
    Eigen::MatrixXd a(n, 3);
    Eigen::MatrixXd b(n, 3);
    for (Eigen::Index i = 0; i < n; ++i) {
        const auto& row = rows[static_cast<std::size_t>(i)];
        for (int j = 0; j < 3; ++j) {
            if (!std::isfinite(row.measured[j]) || !std::isfinite(row.target[j]))
                return std::nullopt;
            a(i, j) = row.measured[j];
            b(i, j) = row.target[j];
        }
    }
    // Measurements that do not tell the three channels apart (no light, a
    // covered sensor) would give a singular matrix that turns every reading
    // into one point: no fit.
    const Eigen::CompleteOrthogonalDecomposition<Eigen::MatrixXd> cod(a);
    if (cod.rank() < 3)
        return std::nullopt;
    const Eigen::MatrixXd coeff = cod.solve(b);  // 3 x 3
    if (!coeff.allFinite())
        return std::nullopt;

    SrgbFit fit;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            fit.matrix[r][c] = coeff(c, r);
        fit.matrix[r][3] = 0.0;
    }
    const Eigen::MatrixXd res = b - a * coeff;
    fit.residual.resize(rows.size());
    for (Eigen::Index i = 0; i < n; ++i)
        for (int j = 0; j < 3; ++j)
            fit.residual[static_cast<std::size_t>(i)][j] = res(i, j);
    return fit;
}

}  // namespace chroma
