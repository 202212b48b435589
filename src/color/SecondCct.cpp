// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "SecondCct.h"

#include <cmath>

#include "Chromaticity.h"
#include "NumberFormat.h"

namespace chroma {

namespace {

// Kelvin as the tooltip gives them: whole above 10 K, else one decimal.
std::string kelvinText(double k) {
    return formatPattern(k, std::abs(k) >= 9.95 ? "0" : "0.0").value_or("?") + " K";
}

}  // namespace

std::optional<double> robertsonCct(double x, double y) {
    const std::optional<CctDuvResult> r = robertsonCctDuvInRange(x, y);
    if (!r)
        return std::nullopt;
    return r->cct;
}

bool cctMethodsDisagree(double searchCct, double robertsonCct, std::optional<double> sigmaCct) {
    const double difference = std::abs(searchCct - robertsonCct);
    if (!std::isfinite(difference))
        return false;
    const double sigma = sigmaCct && std::isfinite(*sigmaCct) ? std::abs(*sigmaCct) : 0.0;
    return difference > kCctSearchResolution && difference > sigma;
}

std::string cctTooltipText(std::optional<double> searchCct, std::optional<double> robertsonCct,
                           std::optional<double> sigmaCct) {
    std::string text = "Correlated colour temperature, K (searched from 1500 K to 15000 K)";
    const bool searchMeans = searchCct && cctInSearchRange(*searchCct);
    if (robertsonCct)
        text += "\nRobertson (1968): " + formatPattern(*robertsonCct, "0.0").value_or("?") + " K";
    if (searchMeans && sigmaCct)
        text += "\nUncertainty: \u00b1" + kelvinText(*sigmaCct) + " (1\u03c3)";
    if (searchMeans && robertsonCct && cctMethodsDisagree(*searchCct, *robertsonCct, sigmaCct))
        text += "\nThe two methods differ by " + kelvinText(std::abs(*searchCct - *robertsonCct)) +
                ", more than the reading's uncertainty.";
    return text;
}

std::string cct2CsvField(std::optional<double> robertsonCct) {
    if (!robertsonCct)
        return {};
    return formatRoundTrip(*robertsonCct).value_or("");
}

}  // namespace chroma
