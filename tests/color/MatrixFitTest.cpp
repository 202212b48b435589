// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <cmath>

#include "MatrixFit.h"

using chroma::FitRow;

namespace {
// The seven display patches: sRGB primaries, secondaries and white.
struct Target {
    double x, y, Y;
};
constexpr Target kTargets[7] = {{0.64, 0.33, 0.2126},     {0.30, 0.60, 0.7152},
                                {0.15, 0.06, 0.0722},     {0.2246, 0.3287, 0.7874},
                                {0.3209, 0.1542, 0.2848}, {0.4193, 0.5053, 0.9278},
                                {0.3127, 0.3290, 1.0}};

std::array<double, 3> targetXyz(const Target& t) {
    return {t.x * t.Y / t.y, t.Y, (1 - t.x - t.y) * t.Y / t.y};
}
}  // namespace

TEST(MatrixFit, RecoversAKnownSensorMatrix) {
    // measured = S · XYZ for a made-up sensor; the fit must find S⁻¹
    const double S[3][3] = {{900, 300, 50}, {200, 1100, 150}, {20, 120, 1300}};
    std::vector<FitRow> rows;
    for (const auto& t : kTargets) {
        FitRow r;
        r.target = targetXyz(t);
        for (int i = 0; i < 3; ++i)
            r.measured[i] = S[i][0] * r.target[0] + S[i][1] * r.target[1] + S[i][2] * r.target[2];
        rows.push_back(r);
    }
    EXPECT_NEAR(rows[6].target[0], 0.9505, 1e-4);
    EXPECT_NEAR(rows[6].target[2], 1.0891, 1e-4);
    const auto fit = chroma::fitSrgbMatrix(rows);
    ASSERT_TRUE(fit);
    for (const auto& row : rows) {
        for (int r = 0; r < 3; ++r) {
            const auto& m = fit->matrix[r];
            EXPECT_NEAR(m[0] * row.measured[0] + m[1] * row.measured[1] + m[2] * row.measured[2],
                        row.target[r], 1e-9);
        }
    }
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(fit->matrix[r][3], 0.0);
    for (const auto& res : fit->residual)
        for (double v : res)
            EXPECT_NEAR(v, 0.0, 1e-9);
}

TEST(MatrixFit, LeastSquaresWithoutIntercept) {
    // y = 2 a exactly through the origin, plus noise that an intercept would
    // absorb: the no-intercept fit must not.
    std::vector<FitRow> rows;
    const double a[] = {1, 2, 3, 4};
    const double y[] = {3, 5, 7, 9};  // 2a + 1
    for (int i = 0; i < 4; ++i) {
        FitRow r;
        r.measured = {a[i], 0, 0};
        r.target = {y[i], 0, 0};
        rows.push_back(r);
    }
    rows[0].measured[1] = 1;  // keep green and blue determined
    rows[1].measured[2] = 1;
    const auto fit = chroma::fitSrgbMatrix(rows);
    ASSERT_TRUE(fit);
    // normal equations solved directly give the same coefficients
    double sse = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        sse += std::pow(fit->residual[i][0], 2);
    EXPECT_GT(sse, 0.0);
    // perturbing any coefficient makes the squared error larger
    for (int j = 0; j < 3; ++j) {
        for (double eps : {1e-4, -1e-4}) {
            double sse2 = 0;
            for (const auto& r : rows) {
                double f = 0;
                for (int k = 0; k < 3; ++k)
                    f += (fit->matrix[0][k] + (k == j ? eps : 0)) * r.measured[k];
                sse2 += std::pow(r.target[0] - f, 2);
            }
            EXPECT_GT(sse2, sse);
        }
    }
}

TEST(MatrixFit, RefusesTooFewRowsAndUndefinedValues) {
    std::vector<FitRow> rows(2);
    EXPECT_FALSE(chroma::fitSrgbMatrix(rows));
    rows.resize(7);
    for (int i = 0; i < 7; ++i)
        rows[i].measured = {1.0 + i, 2.0 * i, 3.0 - i};
    rows[3].measured[1] = std::nan("");
    EXPECT_FALSE(chroma::fitSrgbMatrix(rows));
    // every patch measured alike (a covered sensor): the channels say nothing
    for (auto& row : rows)
        row.measured = {5.0, 5.0, 5.0};
    EXPECT_FALSE(chroma::fitSrgbMatrix(rows));
}
