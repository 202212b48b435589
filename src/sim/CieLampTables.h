// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The CIE's tables of typical lamps that colord-data does not ship: the
// fluorescent lamps FL3.1 to FL3.15, the high-pressure discharge lamps HP1 to
// HP5 and the LED lamps LED-B1 to LED-B5, LED-BH1, LED-RGB1, LED-V1 and
// LED-V2, each 380 to 780 nm at 5 nm (CieLampTables.cpp names the source).

#include <optional>
#include <span>
#include <string_view>

#include "CieTables.h"

namespace chroma::sim {

// Every lamp held, in the CIE's order, and one by its CIE name ("FL3.1",
// "HP1", "LED-B1", exact).
std::span<const cie::NamedSpectrum> cieLampTables();
std::optional<cie::SampledCurve> cieLampTable(std::string_view name);

}  // namespace chroma::sim
