// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// When a reading has settled: its mean has stopped moving beyond its own
// uncertainty. Over the last `window` readings every quantity judged (lux,
// u′, v′) of each earlier reading lies within `coverage` combined standard
// uncertainties of the latest one:
//   |q_i − q_last| ≤ k √(σ_i² + σ_last²)   for every i in the window.
// A steady light passes it (a moving mean moves far less than its σ from one
// reading to the next); a step fails it until the window holds only readings
// after the step; a drift fails it while the drift over the window exceeds
// about k √2 σ.

#include <cstddef>
#include <deque>
#include <vector>

#include "Uncertainty.h"

namespace chroma {

// A value with its standard uncertainty.
struct Estimate {
    double value = 0.0;
    double sigma = 0.0;
};

class SettledRule {
  public:
    static constexpr int kDefaultWindow = 8;
    static constexpr double kDefaultCoverage = 2.0;
    explicit SettledRule(int window = kDefaultWindow, double coverage = kDefaultCoverage);

    // Forgets every reading (a new light, new settings).
    void reset();
    // One reading's quantities, always the same ones in the same order; a
    // reading with another count starts the window again. A value or σ that is
    // not finite starts it again too (that reading cannot be judged). Returns
    // settled().
    bool add(const std::vector<Estimate>& quantities);
    // The window is full and the rule holds over it.
    bool settled() const { return settled_; }
    // Readings in the window.
    std::size_t readings() const { return history_.size(); }
    int window() const { return window_; }

  private:
    bool holds() const;

    int window_;
    double coverage_;
    std::deque<std::vector<Estimate>> history_;
    bool settled_ = false;
};

// The quantities a reading is judged on: lux, and u′ and v′ (CIE 1976) when
// it has a chromaticity, each with its σ.
std::vector<Estimate> settlingQuantities(const ReadingUncertainty& u);

}  // namespace chroma
