// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "DiagramMapping.h"

#include "NumberConversion.h"

namespace chroma {

std::optional<std::array<std::int16_t, 2>> DiagramMapping::plotPixel(double a, double b) const {
    const auto p = toPixel(a, b);
    const auto px = toInt16(p[0]);
    const auto py = toInt16(p[1]);
    if (!px || !py)
        return std::nullopt;
    return std::array<std::int16_t, 2>{*px, *py};
}

DiagramMapping DiagramMapping::scaledTo(int w, int h) const {
    if (w == width && h == height)
        return *this;
    const double fx = static_cast<double>(w) / width;
    const double fy = static_cast<double>(h) / height;
    return {w, h, scaleX * fx, scaleY * fy, originX * fx, originY * fy};
}

const DiagramMapping& xyMapping() {
    // 469 pixels for 0.8 of x, 529 pixels for 0.9 of y.
    static const DiagramMapping m{533, 599, 469.0 / 0.8, -529.0 / 0.9, 46.0, 548.0};
    return m;
}

const DiagramMapping& uvMapping() {
    // 848 pixels for 0.35 of u from u = 0.1 at column 47; 363 pixels for
    // 0.15 of v from v = 0.25 at row 372.
    constexpr double su = 848.0 / 0.35;
    constexpr double sv = -363.0 / 0.15;
    static const DiagramMapping m{915, 412, su, sv, 47.0 - 0.1 * su, 372.0 - 0.25 * sv};
    return m;
}

const DiagramMapping& uvPrimeMapping() {
    // 600 pixels for 0.30 of u′ from u′ = 0.1 at column 47; 500 pixels for
    // 0.25 of v′ from v′ = 0.35 at row 515.
    constexpr double s = 2000.0;
    static const DiagramMapping m{670, 555, s, -s, 47.0 - 0.1 * s, 515.0 + 0.35 * s};
    return m;
}

const DiagramMapping& diagramMapping(DiagramKind kind) {
    switch (kind) {
        case DiagramKind::xy:
            return xyMapping();
        case DiagramKind::uv:
            return uvMapping();
        case DiagramKind::uvPrime:
            break;
    }
    return uvPrimeMapping();
}

}  // namespace chroma
