// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "Uncertainty.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

#include "Chromaticity.h"
#include "NumberFormat.h"

namespace chroma {

namespace {

using Eigen::Matrix2d;
using Eigen::Matrix3d;
using Eigen::RowVector3d;

// Carries channel noise to the uncertainty of lux, chromaticity, CCT and Duv by multiplying
// covariances with Jacobians. A caller gives either a ready Jacobian or a conversion, which is
// differentiated numerically and then takes the same path. Results are filled in stages, lux
// first, then chromaticity with its ellipses, then CCT and Duv; a stage that cannot be computed
// ends the work and leaves the later fields empty. The CSV writer turns those gaps into empty
// fields.
Matrix3d toEigen(const Jacobian3& j) {
    Matrix3d m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m(r, c) = j[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    return m;
}

Covariance2 fromEigen(const Matrix2d& m) {
    return {{{m(0, 0), m(0, 1)}, {m(1, 0), m(1, 1)}}};
}

Matrix2d toEigen(const Covariance2& c) {
    Matrix2d m;
    m << c[0][0], c[0][1], c[1][0], c[1][1];
    return m;
}

// The step for the central differences of CCT and Duv in x and y: large
// beside rounding (the CCT's slope is some 10⁵ K per unit of x), small beside
// the curvature of the isotemperature lines.
constexpr double kChromaticityStep = 1e-5;

// Element 0 is CCT and element 1 is Duv; the gradient rows in propagateUncertainty rely on this
// order.
std::optional<std::array<double, 2>> robertsonAt(double x, double y) {
    const std::optional<CctDuvResult> r = robertsonCctDuv(x, y);
    if (!r)
        return std::nullopt;
    return std::array<double, 2>{r->cct, r->duv};
}

// Rounding can leave a variance that should be 0 slightly negative, and its root would be NaN; a
// NaN variance fails the test too and gives 0.
double sqrtOrZero(double variance) {
    return variance > 0.0 ? std::sqrt(variance) : 0.0;
}

// A number that cannot be formatted becomes an empty field, so the column count holds.
std::string csvNumber(double v) {
    return formatRoundTrip(v).value_or("");
}

}  // namespace

std::array<double, 3> channelSigma(const std::array<double, 3>& mean,
                                   const std::array<double, 3>& noisePercent, int n) {
    std::array<double, 3> sigma{};
    if (n < 2)
        return sigma;
    // Two readings give √2: a mean of 50 with 1 % noise becomes 0.5 × 1.414 = 0.707. One reading
    // would divide by zero, hence the return above.
    const double bessel = std::sqrt(static_cast<double>(n) / (n - 1));
    for (std::size_t c = 0; c < 3; ++c) {
        const double s = std::abs(noisePercent[c] * mean[c]) / 100.0 * bessel;
        sigma[c] = std::isfinite(s) ? s : 0.0;
    }
    return sigma;
}

Ellipse covarianceEllipse(const Covariance2& covariance, double k) {
    const Eigen::SelfAdjointEigenSolver<Matrix2d> solver(toEigen(covariance));
    // eigenvalues in increasing order
    const Eigen::Vector2d values = solver.eigenvalues();
    // Column 1 belongs to the larger eigenvalue because the solver sorts them upwards.
    const Eigen::Vector2d major = solver.eigenvectors().col(1);
    Ellipse e;
    e.semiMajor = k * sqrtOrZero(values(1));
    e.semiMinor = k * sqrtOrZero(values(0));
    double angle = std::atan2(major(1), major(0));
    constexpr double pi = 3.14159265358979323846;
    // An eigenvector's sign is arbitrary, so opposite directions mean the same axis and are folded
    // into one half turn: −135° becomes 45°, and −90° becomes 90°.
    if (angle <= -pi / 2)
        angle += pi;
    else if (angle > pi / 2)
        angle -= pi;
    e.angle = angle;
    return e;
}

Jacobian3 calibrationJacobian(const CalibrationTable& table, int rangeIndex) {
    const auto e = static_cast<std::size_t>(std::clamp(rangeIndex, 0, 2));
    // One factor scales the whole matrix, so this Jacobian depends on the range but not on the
    // reading.
    const double factor = static_cast<double>(table.range[e]) * table.cardGain[e];
    Jacobian3 j{};
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            j[r][c] = static_cast<double>(table.transform[e][r][c]) * factor;
    return j;
}

Jacobian3 numericJacobian(const XyzConversion& toXyz, const std::array<double, 3>& channels,
                          const std::array<double, 3>& steps) {
    Jacobian3 j{};
    for (std::size_t c = 0; c < 3; ++c) {
        double h = std::abs(steps[c]);
        // The negated test catches NaN as well as 0. The 1e-9 floor keeps the divisor 2h above 0
        // for a channel at 0; a channel at 50 steps by 5e-5.
        if (!(h > 0.0) || !std::isfinite(h))
            h = std::max(std::abs(channels[c]) * 1e-6, 1e-9);
        std::array<double, 3> up = channels, down = channels;
        up[c] += h;
        down[c] -= h;
        const Xyz a = toXyz(up), b = toXyz(down);
        j[0][c] = (a.X - b.X) / (2 * h);
        j[1][c] = (a.Y - b.Y) / (2 * h);
        j[2][c] = (a.Z - b.Z) / (2 * h);
    }
    return j;
}

ReadingUncertainty propagateUncertainty(const Xyz& xyz, const Jacobian3& jacobian,
                                        const ChannelNoise& noise) {
    ReadingUncertainty u;
    u.xyz = xyz;
    const double n = std::max(noise.readings, 1);
    const double rounding = std::abs(noise.codeStep) / std::sqrt(12.0);
    Matrix3d channelCov = Matrix3d::Zero();
    for (int c = 0; c < 3; ++c) {
        // The rounding floor applies to a single reading, before averaging: with σ 0.1, a code
        // step of 1 and 4 readings, s is 0.289 and the variance of the mean 0.0833 / 4 = 0.0208.
        const double s = std::max(std::abs(noise.sigma[static_cast<std::size_t>(c)]), rounding);
        channelCov(c, c) = std::isfinite(s) ? s * s / n : 0.0;
    }
    const Matrix3d j = toEigen(jacobian);
    // X, Y and Z share the same channels, so their errors are correlated; the off-diagonal terms
    // must stay for the chromaticity steps below.
    const Matrix3d cov = j * channelCov * j.transpose();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            u.xyzCovariance[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = cov(r, c);
    u.lux = sqrtOrZero(cov(1, 1));

    const double X = xyz.X, Y = xyz.Y, Z = xyz.Z;
    const double s = X + Y + Z;
    const double d = X + 15 * Y + 3 * Z;
    // Without a positive, finite sum the quotients have no usable gradient; lux is already set and
    // is still returned.
    if (!(s > 0.0) || !(d > 0.0) || !std::isfinite(s) || !std::isfinite(d))
        return u;

    // x = X / S, y = Y / S
    Eigen::Matrix<double, 2, 3> gxy;
    // Quotient rule, with the common 1 / S² applied afterwards. For X = Y = Z = 1 the x row is
    // 2/9, −1/9, −1/9: it sums to 0, as scaling all three leaves x unchanged.
    gxy << (s - X), -X, -X, -Y, (s - Y), -Y;
    gxy /= s * s;
    // u = 4X / D, v = 6Y / D with D = X + 15Y + 3Z
    Eigen::Matrix<double, 2, 3> guv;
    guv << 4 * (d - X), -60 * X, -12 * X, -6 * Y, 6 * (d - 15 * Y), -18 * Y;
    guv /= d * d;
    const Matrix2d xyCov = gxy * cov * gxy.transpose();
    const Matrix2d uvCov = guv * cov * guv.transpose();
    u.xyCovariance = fromEigen(xyCov);
    u.uvCovariance = fromEigen(uvCov);
    u.x = sqrtOrZero(xyCov(0, 0));
    u.y = sqrtOrZero(xyCov(1, 1));
    // u′ = u, v′ = 1.5 v
    u.uvPrime = sqrtOrZero(uvCov(0, 0) + 2.25 * uvCov(1, 1));
    u.xyEllipse = covarianceEllipse(*u.xyCovariance);
    u.uvEllipse = covarianceEllipse(*u.uvCovariance);

    const double x = X / s, y = Y / s;
    if (!cctDuvInRange(x, y))
        return u;
    const double h = kChromaticityStep;
    const auto xp = robertsonAt(x + h, y), xm = robertsonAt(x - h, y);
    const auto yp = robertsonAt(x, y + h), ym = robertsonAt(x, y - h);
    // Near the edge of the method's range a neighbour can fail although the point itself passed;
    // CCT and Duv then both stay empty.
    if (!xp || !xm || !yp || !ym)
        return u;
    Matrix2d g;  // rows CCT, Duv; columns x, y
    for (int r = 0; r < 2; ++r) {
        const auto k = static_cast<std::size_t>(r);
        g(r, 0) = ((*xp)[k] - (*xm)[k]) / (2 * h);
        g(r, 1) = ((*yp)[k] - (*ym)[k]) / (2 * h);
    }
    // CCT and Duv depend on x and y alone, so the 2 × 2 covariance is enough. At a slope of 10⁵ K
    // per unit of x, a σ of 0.0001 in x alone gives 10 K.
    const Matrix2d cd = g * xyCov * g.transpose();
    u.cct = sqrtOrZero(cd(0, 0));
    u.duv = sqrtOrZero(cd(1, 1));
    return u;
}

ReadingUncertainty propagateUncertainty(const XyzConversion& toXyz, const ChannelNoise& noise) {
    const double rounding = std::abs(noise.codeStep) / std::sqrt(12.0);
    std::array<double, 3> steps{};
    // Uses the same rounding floor as the propagation, so the slope is taken across the span the
    // noise covers.
    for (std::size_t c = 0; c < 3; ++c)
        steps[c] = std::max(std::abs(noise.sigma[c]), rounding);
    return propagateUncertainty(toXyz(noise.channels),
                                numericJacobian(toXyz, noise.channels, steps), noise);
}

std::string uncertaintyCsvFields(const ReadingUncertainty& u) {
    return uncertaintyCsvFields(u, csvNumber);
}

std::string uncertaintyCsvFields(const ReadingUncertainty& u,
                                 const std::function<std::string(double)>& number) {
    std::string line = number(u.lux);
    // This order must match kUncertaintyCsvHeader. The comma is written even without a value, so a
    // reading with lux only ends in five commas.
    for (const std::optional<double>& value : {u.x, u.y, u.uvPrime, u.cct, u.duv}) {
        line += ",";
        if (value)
            line += number(*value);
    }
    return line;
}

}  // namespace chroma
