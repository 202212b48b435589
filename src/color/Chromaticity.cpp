// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "Chromaticity.h"

#include <cmath>

#include "NumberConversion.h"

namespace chroma {

namespace {
std::optional<double> finiteOrNone(double v) {
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

// The side by u alone, where the locus's normal cannot be had: the locus u
// at the last lower probe minus the point's u.
double lastLowerSign(double lastLowerU, double u) {
    const double diff = lastLowerU - u;
    return diff > 0 ? 1.0 : (diff < 0 ? -1.0 : 0.0);
}
}  // namespace

std::optional<double> chromaX(double X, double Y, double Z) {
    const double sum = X + Y + Z;
    if (sum == 0.0)
        return std::nullopt;
    return finiteOrNone(X / sum);
}

std::optional<double> chromaY(double X, double Y, double Z) {
    const double sum = Y + X + Z;
    if (sum == 0.0)
        return std::nullopt;
    return finiteOrNone(Y / sum);
}

std::optional<double> xyToUv(double x, double y, std::int16_t which) {
    const double d = -2.0 * x + 12.0 * y + 3.0;
    if (d == 0.0)
        return std::nullopt;
    return finiteOrNone(which == 0 ? 4.0 * x / d : 6.0 * y / d);
}

std::optional<double> planckUv(std::int16_t T, std::int16_t which) {
    const double t = T;
    const double t2 = t * t;
    double num;
    double den;
    if (which == 0) {
        num = 0.860117757 + 1.54118254e-4 * t + 1.28641212e-7 * t2;
        den = 1.0 + 8.42420235e-4 * t + 7.08145163e-7 * t2;
    } else {
        num = 0.317398726 + 4.22806245e-5 * t + 4.20481691e-8 * t2;
        den = 1.0 - 2.89741816e-5 * t + 1.61456053e-7 * t2;
    }
    if (den == 0.0)
        return std::nullopt;
    return finiteOrNone(num / den);
}

std::optional<double> cctDuv(double x, double y, std::int16_t which) {
    const auto r = cctDuvSearch(x, y);
    if (!r)
        return std::nullopt;
    return which == 0 ? r->cct : r->duv;
}

std::optional<CctDuvResult> cctDuvSearch(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;

    constexpr double kStep = 1.0;
    constexpr double kLower = kCctSearchLowest;
    constexpr double kUpper = kCctSearchHighest;

    double span = (kUpper - kLower) / 2.0;
    double n = std::floor(span / kStep);
    double offset = 0.0;
    double dist = 0.0;
    double lastLowerU = 0.0;  // locus u at the lower probe of the last pass

    // A faulting uv conversion leaves u, v at their initial 0.
    const double u = xyToUv(x, y, 0).value_or(0.0);
    const double v = xyToUv(x, y, 1).value_or(0.0);

    // Squared distance from the point to the locus at T; empty on a fault.
    auto distanceAt = [&](double T, double* locusU) -> std::optional<double> {
        const auto t16 = toInt16(T);
        if (!t16)
            return std::nullopt;
        const auto uL = planckUv(*t16, 0);
        const auto vL = planckUv(*t16, 1);
        if (!uL || !vL)
            return std::nullopt;
        if (locusU)
            *locusU = *uL;
        const double du = u - *uL;
        const double dv = v - *vL;
        return du * du + dv * dv;
    };

    double d1 = 0.0;
    double d2 = 0.0;
    while (n > 0) {
        if (auto d = distanceAt(kLower + kStep * (offset + n), nullptr))
            d1 = *d;
        if (auto d = distanceAt(kLower + kStep * (offset + n - 1), &lastLowerU))
            d2 = *d;
        dist = d2;
        if (d1 <= d2) {
            offset += n;
            dist = d1;
        }
        span /= 2.0;
        n = std::floor(span / kStep + 0.5);
    }

    double cct = kLower + offset * kStep;
    // dist is the distance to the locus at the temperature found (the last
    // pass keeps the distance of the probe it moves to); the side is judged
    // there.
    const double sign = sideOfLocus(u, v, cct).value_or(lastLowerSign(lastLowerU, u));
    if (cct == kLower || cct == kUpper)
        cct = -cct;
    return CctDuvResult{cct, std::sqrt(dist) * sign};
}

std::optional<double> sideOfLocus(double u, double v, double T) {
    const auto t16 = toInt16(T);
    const auto below = toInt16(T - 1.0);
    const auto above = toInt16(T + 1.0);
    if (!t16 || !below || !above)
        return std::nullopt;
    const auto uL = planckUv(*t16, 0);
    const auto vL = planckUv(*t16, 1);
    const auto u0 = planckUv(*below, 0);
    const auto v0 = planckUv(*below, 1);
    const auto u1 = planckUv(*above, 0);
    const auto v1 = planckUv(*above, 1);
    if (!uL || !vL || !u0 || !v0 || !u1 || !v1)
        return std::nullopt;
    // The locus's direction of rising temperature (du, dv), by the central
    // difference; u falls as T rises, so the normal (dv, -du) points to
    // higher v: above the locus.
    const double du = *u1 - *u0;
    const double dv = *v1 - *v0;
    const double along = (u - *uL) * dv - (v - *vL) * du;
    if (!std::isfinite(along))
        return std::nullopt;
    return along > 0 ? 1.0 : (along < 0 ? -1.0 : 0.0);
}

bool inChromaticityDomain(double x, double y) {
    // false for NaN, as every comparison with it is
    return x >= 0.0 && y >= 0.0 && x + y <= 1.0;
}

double uvPrimeDistance(double u1, double v1, double u2, double v2) {
    return std::hypot(u2 - u1, 1.5 * (v2 - v1));
}

bool inUvDomain(double u, double v) {
    return u >= 0.0 && v >= 0.0 && u + 10.0 * v <= 4.0;
}

bool cctInSearchRange(double cct) {
    return cct > kCctSearchLowest && cct < kCctSearchHighest;
}

bool duvWithinLimit(double duv) {
    return std::fabs(duv) <= kDuvLimit;
}

std::optional<CctDuvResult> cctDuvInRange(double x, double y) {
    if (!inChromaticityDomain(x, y))
        return std::nullopt;
    const auto r = cctDuvSearch(x, y);
    if (!r || !cctInSearchRange(r->cct) || !duvWithinLimit(r->duv))
        return std::nullopt;
    return r;
}

// Robertson (1968), as tabulated by Wyszecki and Stiles (Table 1(3.11)):
// reciprocal megakelvin, u, v, t.
const IsotemperatureLine kRobertsonLines[kIsotemperatureLines] = {
    {0, 0.18006, 0.26352, -0.24341},   {10, 0.18066, 0.26589, -0.25479},
    {20, 0.18133, 0.26846, -0.26876},  {30, 0.18208, 0.27119, -0.28539},
    {40, 0.18293, 0.27407, -0.30470},  {50, 0.18388, 0.27709, -0.32675},
    {60, 0.18494, 0.28021, -0.35156},  {70, 0.18611, 0.28342, -0.37915},
    {80, 0.18740, 0.28668, -0.40955},  {90, 0.18880, 0.28997, -0.44278},
    {100, 0.19032, 0.29326, -0.47888}, {125, 0.19462, 0.30141, -0.58204},
    {150, 0.19962, 0.30921, -0.70471}, {175, 0.20525, 0.31647, -0.84901},
    {200, 0.21142, 0.32312, -1.0182},  {225, 0.21807, 0.32909, -1.2168},
    {250, 0.22511, 0.33439, -1.4512},  {275, 0.23247, 0.33904, -1.7298},
    {300, 0.24010, 0.34308, -2.0637},  {325, 0.24792, 0.34655, -2.4681},
    {350, 0.25591, 0.34951, -2.9641},  {375, 0.26400, 0.35200, -3.5814},
    {400, 0.27218, 0.35407, -4.3633},  {425, 0.28039, 0.35577, -5.3762},
    {450, 0.28863, 0.35714, -6.7262},  {475, 0.29685, 0.35823, -8.5955},
    {500, 0.30505, 0.35907, -11.324},  {525, 0.31320, 0.35968, -15.628},
    {550, 0.32129, 0.36011, -23.325},  {575, 0.32931, 0.36038, -40.770},
    {600, 0.33724, 0.36051, -116.45},
};

std::optional<CctDuvResult> robertsonCctDuv(double x, double y) {
    const auto u = xyToUv(x, y, 0);
    const auto v = xyToUv(x, y, 1);
    if (!u || !v || !std::isfinite(*u) || !std::isfinite(*v))
        return std::nullopt;
    const auto distance = [&](const IsotemperatureLine& l) {
        return ((*v - l.v) - l.t * (*u - l.u)) / std::sqrt(1.0 + l.t * l.t);
    };
    // d is positive on the side of lower temperatures (higher reciprocal
    // temperature) of a line, and falls through 0 as the lines pass the point.
    double before = distance(kRobertsonLines[0]);
    if (!(before > 0.0))
        return std::nullopt;  // on or past the line of infinite temperature
    for (std::size_t i = 1; i < kIsotemperatureLines; ++i) {
        double d = distance(kRobertsonLines[i]);
        // a point on the last line, to rounding, is at its temperature
        if (i + 1 == kIsotemperatureLines && d > 0.0 && d < 1e-12)
            d = 0.0;
        if (d > 0.0) {
            before = d;
            continue;
        }
        const IsotemperatureLine& a = kRobertsonLines[i - 1];
        const IsotemperatureLine& b = kRobertsonLines[i];
        const double f = before / (before - d);
        const double mired = a.mired + f * (b.mired - a.mired);
        // The locus point and the line's direction toward higher v, both
        // interpolated in the same proportion.
        const double uL = a.u + f * (b.u - a.u);
        const double vL = a.v + f * (b.v - a.v);
        const double la = std::sqrt(1.0 + a.t * a.t);
        const double lb = std::sqrt(1.0 + b.t * b.t);
        // t < 0: (-1, -t) / |.| points up the line, to higher v
        double du = -1.0 / la + f * (-1.0 / lb + 1.0 / la);
        double dv = -a.t / la + f * (-b.t / lb + a.t / la);
        const double len = std::hypot(du, dv);
        du /= len;
        dv /= len;
        const double duv = (*u - uL) * du + (*v - vL) * dv;
        if (!(mired > 0.0) || !std::isfinite(duv))
            return std::nullopt;
        return CctDuvResult{1e6 / mired, duv};
    }
    return std::nullopt;  // below the table's lowest temperature
}

std::optional<CctDuvResult> robertsonCctDuvInRange(double x, double y) {
    if (!inChromaticityDomain(x, y))
        return std::nullopt;
    const auto r = robertsonCctDuv(x, y);
    if (!r || !duvWithinLimit(r->duv))
        return std::nullopt;
    return r;
}

}  // namespace chroma
