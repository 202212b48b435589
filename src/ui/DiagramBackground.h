// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The background pictures of the two chromaticity diagrams, drawn from the
// CIE 1931 2-degree colour matching functions: the spectral locus with
// wavelength marks, its inside filled with an approximate display colour,
// the Planckian locus, a labelled grid and axes at the positions of
// DiagramMapping; on the uv picture also isotherms with their temperatures.

#include <QImage>
#include <array>
#include <vector>

#include "DiagramMapping.h"

namespace chroma {

// The spectral locus as chromaticities x, y, one per nanometre, from 380 nm
// to 700 nm (beyond 700 nm the locus stays within a pixel of its end).
struct LocusPoint {
    int nm = 0;
    double x = 0.0;
    double y = 0.0;
};
const std::vector<LocusPoint>& spectralLocus();

// The picture in logical pixels, at its design size or (size) larger, drawn
// at the given device pixel ratio (the image has size x ratio pixels and
// carries the ratio, so lines and text stay sharp on high-density screens).
// A larger picture is drawn anew at that size, not scaled up from the design
// one; its positions follow DiagramMapping::scaledTo.
QImage renderDiagramBackground(DiagramKind kind, qreal devicePixelRatio, QSize size = {});

// The picture at its design size, drawn once per kind and ratio and kept.
const QImage& diagramBackground(DiagramKind kind, qreal devicePixelRatio);

// Colours used, for those who read the picture back.
inline constexpr QRgb kLocusColour = 0xff202020;
inline constexpr QRgb kPlanckColour = 0xff000000;
inline constexpr QRgb kAxisColour = 0xff000000;
inline constexpr QRgb kBackgroundColour = 0xffffffff;

}  // namespace chroma
