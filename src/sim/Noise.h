// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Seeded noise: the same seed gives the same numbers on every platform
// (Mersenne Twister bits turned into normal deviates by the Box-Muller method,
// not by the library's distributions, whose algorithms differ between
// standard libraries).

#include <cmath>
#include <cstdint>
#include <random>

namespace chroma::sim {

class Noise {
  public:
    explicit Noise(std::uint64_t seed) : engine_(seed) {}

    // Uniform in (0, 1).
    double uniform() {
        return (static_cast<double>(engine_() >> 11) + 0.5) * (1.0 / 9007199254740992.0);
    }

    // Normal with mean 0 and standard deviation 1.
    double normal() {
        if (spare_) {
            spare_ = false;
            return spareValue_;
        }
        constexpr double twoPi = 6.283185307179586;
        const double radius = std::sqrt(-2.0 * std::log(uniform()));
        const double angle = twoPi * uniform();
        spareValue_ = radius * std::sin(angle);
        spare_ = true;
        return radius * std::cos(angle);
    }

    std::uint8_t byte() { return static_cast<std::uint8_t>(engine_() >> 56); }

  private:
    std::mt19937_64 engine_;
    bool spare_ = false;
    double spareValue_ = 0.0;
};

}  // namespace chroma::sim
