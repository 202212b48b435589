// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "Srgb.h"

#include <cmath>
#include <utility>

#include "NumberFormat.h"

namespace chroma {

double srgbEncode(double v) {
    if (v >= 1.0)
        return 1.0;
    if (v > 0.0031308)
        return 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    return 12.92 * v;
}

std::array<double, 3> xyzToLinearSrgb(const std::array<double, 3>& xyz) {
    const double X = xyz[0], Y = xyz[1], Z = xyz[2];
    return {
        3.2406 * X - 1.5372 * Y - 0.4986 * Z,
        -0.9689 * X + 1.8758 * Y + 0.0415 * Z,
        0.0557 * X - 0.2040 * Y + 1.0570 * Z,
    };
}

std::optional<std::int32_t> SrgbConverter::xyzToSrgb(const std::array<double, 3>& xyz,
                                                     std::array<double, 3>& rgbOut,
                                                     std::int16_t mode) {
    const std::array<double, 3> linear = xyzToLinearSrgb(xyz);
    if (mode == 0) {
        rgbOut = linear;
        greyReference_ = 0.0;
        return 0;
    }

    double candidate = 0.0;
    if (greyReference_ == 0.0 || mode > 0) {
        double peak = linear[0];
        if (linear[1] > peak)
            peak = linear[1];
        if (linear[2] > peak)
            peak = linear[2];
        if (mode > 0) {
            if (peak == 0.0) {
                greyReference_ = 0.0;
                candidate = 0.0;
            } else {
                candidate = linear[1];
                greyReference_ = linear[1] / 0.18;
            }
        } else {
            candidate = peak;
        }
    }
    const double divisor = greyReference_ > 0.0 ? greyReference_ : candidate;
    if (divisor == 0.0 || !std::isfinite(divisor))
        return std::nullopt;

    std::array<double, 3> out{};
    std::int32_t packed = 0;
    for (int i = 0; i < 3; ++i) {
        double v = linear[i] / divisor;
        if (!(v >= 0.0))
            v = 0.0;  // negative or undefined
        if (v > 1.0)
            v = 1.0;
        v = std::floor(srgbEncode(v) * 255.0);
        out[i] = v;
        packed += static_cast<std::int32_t>(v) << (8 * i);
    }
    rgbOut = out;
    return packed;
}

namespace {
SrgbConverter*& installedConverter() {
    static SrgbConverter* installed = nullptr;
    return installed;
}
}  // namespace

SrgbConverter& srgbConverter() {
    if (SrgbConverter* installed = installedConverter())
        return *installed;
    static SrgbConverter fallback;
    return fallback;
}

SrgbConverter* installSrgbConverter(SrgbConverter* converter) {
    return std::exchange(installedConverter(), converter);
}

std::optional<std::int32_t> xyzToSrgb(const std::array<double, 3>& xyz,
                                      std::array<double, 3>& rgbOut, std::int16_t mode) {
    return srgbConverter().xyzToSrgb(xyz, rgbOut, mode);
}

std::optional<std::string> guessColor(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    struct Reference {
        const char* name;
        double x;
        double y;
    };
    // sRGB primaries and secondaries, and the D65 white point.
    static constexpr Reference kReferences[] = {
        {"Red", 0.64, 0.33},      {"Green", 0.30, 0.60},       {"Blue", 0.15, 0.06},
        {"Cyan", 0.2246, 0.3287}, {"Magenta", 0.3209, 0.1542}, {"Yellow", 0.4193, 0.5053},
        {"Grey", 0.3127, 0.3290},
    };
    const Reference* best = nullptr;
    double bestDistance = 0.0;
    for (const auto& ref : kReferences) {
        const double d = std::sqrt((x - ref.x) * (x - ref.x) + (y - ref.y) * (y - ref.y));
        if (!best || d < bestDistance) {
            best = &ref;
            bestDistance = d;
        }
    }
    const auto distanceText = formatPattern(bestDistance, "0.00");
    if (!distanceText)
        return std::nullopt;
    return std::string(best->name) + " dxy=" + *distanceText;
}

}  // namespace chroma
