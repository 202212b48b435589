// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "DisplayColour.h"

#include <cmath>

#include "Srgb.h"

namespace chroma {

Vector3f matrixTimesVector(const Matrix34f& m, const Vector3f& v) {
    Vector3f r{};
    for (int i = 0; i < 3; ++i)
        r[i] = m[i][3] + m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}

std::optional<Vector3f> chromaToPatch(float a, float b, bool useUV) {
    float x = a;
    float y = b;
    if (useUV) {
        x = 0.0f;  // a faulting inverse leaves x, y at 0
        y = 0.0f;
        // inverse of the CIE 1960 UCS: x = 3u / (2u - 8v + 4), y = 2v / (...)
        const float d = 2.0f * a - 8.0f * b + 4.0f;
        if (d != 0.0f) {
            x = 3.0f * a / d;
            y = 2.0f * b / d;
        }
    }

    constexpr float kY = 50.0f;
    float X = kY;
    float Z = kY;
    if (y != 0.0f) {
        const float q = x * kY / y;
        if (std::isfinite(q))
            X = q;
        const float r = (1.0f - x - y) * kY / y;
        if (std::isfinite(r))
            Z = r;
    }
    if (!(X >= 0.0f) || !(Z >= 0.0f) || !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;

    // XYZ to linear sRGB (D65), offset column 0.
    static constexpr Matrix34f kXyzToSrgb = {{
        {3.2404542f, -1.5371385f, -0.4985314f, 0.0f},
        {-0.9692660f, 1.8760108f, 0.0415560f, 0.0f},
        {0.0556434f, -0.2040259f, 1.0572252f, 0.0f},
    }};
    Vector3f rgb = matrixTimesVector(kXyzToSrgb, {X, kY, Z});

    float peak = rgb[0];
    if (rgb[1] > peak)
        peak = rgb[1];
    if (rgb[2] > peak)
        peak = rgb[2];

    for (float& c : rgb) {
        if (c < 0.0f) {
            c = 0.0f;
        } else if (peak != 0.0f) {
            c = c / peak;
        }
        c = static_cast<float>(srgbEncode(static_cast<double>(c))) * 255.0f;
    }
    return rgb;
}

}  // namespace chroma
