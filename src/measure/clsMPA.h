// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Moving-point averager of one colour channel: the last N readings in a
// ring, their running mean and the noise (standard deviation in percent of
// the mean). A noise above the trip level empties the ring so that
// averaging starts again with the next reading, which lets the display
// follow a change of light at once instead of smearing it over N ticks.

#include <cstdint>
#include <vector>

namespace chroma {

class clsMPA {
  public:
    clsMPA();

    // Trip level in percent, held between 2.0 and 20.0 (NaN gives 2.0).
    void setAvgTrip(double trip);
    void resetAvgTrip();

    double getMin() const;
    double getMax() const;
    double getPkPk() const;

    // Empties the ring; n > 0 sets a new ring length, 0 or less keeps it.
    void setSize(std::int16_t n);

    // Adds one reading. mean and rmsPercent receive this call's results;
    // rmsPercent keeps the caller's value when the mean is 0 or the variance
    // comes out negative by rounding.
    void setValue(float value, double& mean, double& rmsPercent);

    std::int16_t size() const { return size_; }
    double trip() const { return trip_; }
    bool primed() const { return primed_; }
    std::int16_t position() const { return position_; }

  private:
    void findMinimum();
    void findMaximum();

    std::int16_t size_ = 32;
    std::vector<double> buffer_;
    std::vector<double> squares_;
    double sum_ = 0.0;
    double sumOfSquares_ = 0.0;
    std::int16_t position_ = 0;
    bool primed_ = false;
    std::int16_t minIndex_ = 0;
    std::int16_t maxIndex_ = 0;
    double trip_ = 2.0;
};

}  // namespace chroma
