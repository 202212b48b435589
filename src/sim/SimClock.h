// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Time as the simulated card sees it, in microseconds. Conversions complete
// and timeouts pass in this time. Tests use the manual clock and move it on
// themselves; a whole-program run may use the steady one, on which a report
// exchange takes as long as on the card's link.

#include <chrono>
#include <cstdint>
#include <thread>

namespace chroma::sim {

class SimClock {
  public:
    virtual ~SimClock() = default;
    virtual std::int64_t nowUs() const = 0;
    // Time the card spends on its own (a timeout that passes). A manual
    // clock moves on; a real-time clock has already moved.
    virtual void elapse(std::int64_t us) = 0;
    // The time one exchange takes on the card's link (a report written and
    // its reply, a message and its input). A manual clock moves on; a
    // real-time clock waits it out, as the host waits for a real card.
    virtual void exchange(std::int64_t us) { elapse(us); }
};

class ManualClock final : public SimClock {
  public:
    std::int64_t nowUs() const override { return now_; }
    void elapse(std::int64_t us) override { now_ += us > 0 ? us : 0; }
    void advanceMs(std::int64_t ms) { elapse(ms * 1000); }

  private:
    std::int64_t now_ = 0;
};

class SteadyClock final : public SimClock {
  public:
    std::int64_t nowUs() const override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - start_)
            .count();
    }
    void elapse(std::int64_t) override {}
    void exchange(std::int64_t us) override {
        if (us > 0)
            std::this_thread::sleep_until(std::chrono::steady_clock::now() +
                                          std::chrono::microseconds(us));
    }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace chroma::sim
