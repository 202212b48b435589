// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "Settling.h"

#include <algorithm>
#include <cmath>

namespace chroma {

SettledRule::SettledRule(int window, double coverage)
    : window_(std::max(window, 2)), coverage_(coverage > 0.0 ? coverage : kDefaultCoverage) {}

void SettledRule::reset() {
    history_.clear();
    settled_ = false;
}

bool SettledRule::add(const std::vector<Estimate>& quantities) {
    const bool finite = std::all_of(quantities.begin(), quantities.end(), [](const Estimate& e) {
        return std::isfinite(e.value) && std::isfinite(e.sigma);
    });
    if (!finite || (!history_.empty() && history_.back().size() != quantities.size()))
        history_.clear();
    if (finite)
        history_.push_back(quantities);
    while (history_.size() > static_cast<std::size_t>(window_))
        history_.pop_front();
    settled_ = history_.size() == static_cast<std::size_t>(window_) && holds();
    return settled_;
}

bool SettledRule::holds() const {
    const std::vector<Estimate>& last = history_.back();
    for (const std::vector<Estimate>& earlier : history_)
        for (std::size_t q = 0; q < last.size(); ++q) {
            const double combined = std::hypot(std::abs(earlier[q].sigma), std::abs(last[q].sigma));
            if (std::abs(earlier[q].value - last[q].value) > coverage_ * combined)
                return false;
        }
    return true;
}

std::vector<Estimate> settlingQuantities(const ReadingUncertainty& u) {
    std::vector<Estimate> q{{u.xyz.Y, u.lux}};
    const double d = u.xyz.X + 15 * u.xyz.Y + 3 * u.xyz.Z;
    if (u.uvCovariance && d > 0.0) {
        const auto& c = *u.uvCovariance;
        q.push_back({4 * u.xyz.X / d, std::sqrt(std::max(c[0][0], 0.0))});
        q.push_back({9 * u.xyz.Y / d, 1.5 * std::sqrt(std::max(c[1][1], 0.0))});
    }
    return q;
}

}  // namespace chroma
