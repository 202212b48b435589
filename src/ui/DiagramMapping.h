// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Where a chromaticity lies on the two diagram pictures, in the pictures'
// own pixels. The pictures have a design size; a window that fills the
// screen draws them larger, every position scaled with the picture.
//
// xy picture, 533 x 599: x = 0 at column 46, x = 0.8 at column 515;
//                        y = 0 at row 548,   y = 0.9 at row 19.
// uv picture, 915 x 412: u = 0.10 at column 47, u = 0.45 at column 895;
//                        v = 0.25 at row 372,   v = 0.40 at row 9.
// u′v′ picture (CIE 1976 UCS, the accuracy workbench's), 670 x 555:
//                        u′ = 0.10 at column 47, u′ = 0.40 at column 647;
//                        v′ = 0.35 at row 515,   v′ = 0.60 at row 15
//                        (2000 pixels per unit on both axes).

#include <array>
#include <cstdint>
#include <optional>

namespace chroma {

enum class DiagramKind { xy, uv, uvPrime };

struct DiagramMapping {
    int width = 0;  // picture size in pixels
    int height = 0;
    double scaleX = 0.0;   // pixels per unit of x (or u)
    double scaleY = 0.0;   // pixels per unit of y (or v), negative: rows grow downwards
    double originX = 0.0;  // column of x = 0 (or u = 0)
    double originY = 0.0;  // row of y = 0 (or v = 0)

    // Pixel position of a chromaticity (not rounded).
    std::array<double, 2> toPixel(double a, double b) const {
        return {scaleX * a + originX, scaleY * b + originY};
    }
    // Chromaticity at a pixel position.
    std::array<double, 2> fromPixel(double px, double py) const {
        return {(px - originX) / scaleX, (py - originY) / scaleY};
    }
    // The pixel a plot marks: each coordinate rounded half to even. No pixel
    // when a coordinate is not a number or lies outside 16 bits.
    std::optional<std::array<std::int16_t, 2>> plotPixel(double a, double b) const;

    // The same diagram drawn w x h pixels: every position scales with the
    // picture, so a chromaticity keeps its place on it. At the design size
    // the mapping is unchanged.
    DiagramMapping scaledTo(int w, int h) const;
};

const DiagramMapping& xyMapping();
const DiagramMapping& uvMapping();
const DiagramMapping& uvPrimeMapping();
const DiagramMapping& diagramMapping(DiagramKind kind);

}  // namespace chroma
