// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The program's icon, drawn as data/desktop/org.chromameter.ChromaMeter.svg
// draws it (a chromaticity horseshoe over a light sensor's window), so that
// the windows carry it without an SVG renderer.

#include <QIcon>

namespace chroma {

QIcon programIcon();

}  // namespace chroma
