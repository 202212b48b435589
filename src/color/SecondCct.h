// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// A second CCT beside the search's: Robertson's (1968) isotemperature lines
// (robertsonCctDuv, the method the workbench's references use), and whether
// the two disagree by more than the reading's own uncertainty in CCT.
//
// The two methods rest on different accounts of the Planckian locus (the
// search on Krystek's approximation, stepped in whole kelvin; Robertson on
// his table's lines, interpolated), so they part by a few kelvin at most
// temperatures and up to some 30 K near 15000 K: beside a bright reading's
// σ of a kelvin or two that shows, beside a dim one's hundred it does not.

#include <optional>
#include <string>

namespace chroma {

// Robertson's CCT of x, y where it has a meaning (robertsonCctDuvInRange);
// kelvin, not rounded.
std::optional<double> robertsonCct(double x, double y);

// The search gives whole kelvin, so half a kelvin apart is no disagreement.
inline constexpr double kCctSearchResolution = 0.5;

// The two differ by more than the reading's σ_CCT (and more than the
// search's half kelvin). Without a σ only the half kelvin counts.
bool cctMethodsDisagree(double searchCct, double robertsonCct, std::optional<double> sigmaCct);

// The CCT label's tooltip: what the search found and Robertson's figure
// beside it, the reading's σ, and a sentence when the two disagree, e.g.
//   "Correlated colour temperature, K (searched from 1500 K to 15000 K)
//    Robertson (1968): 6502.4 K
//    Uncertainty: ±3 K (1σ)
//    The two methods differ by 12 K, more than the reading's uncertainty."
// The first line always; the others for what the reading has (a search
// CCT outside its meaning gives no comparison).
std::string cctTooltipText(std::optional<double> searchCct, std::optional<double> robertsonCct,
                           std::optional<double> sigmaCct);

// The log's `cct2` field: Robertson's CCT with the digits that read it back,
// empty without one.
std::string cct2CsvField(std::optional<double> robertsonCct);

}  // namespace chroma
