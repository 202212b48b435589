// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "clsMPA.h"

#include <cmath>

namespace chroma {

// Keeps a running mean and noise figure over a ring of readings without adding up the whole ring
// again: a new reading takes the oldest one's place in two running sums, one of values and one of
// squares. The constructor sizes the ring first, because readings are ignored while it has no
// storage. The extremes are held as indices, searched for again when their slot is reused.
clsMPA::clsMPA() {
    setSize(32);
    resetAvgTrip();
}

void clsMPA::setAvgTrip(double trip) {
    if (!(trip >= 2.0))
        trip_ = 2.0;
    else if (trip > 20.0)
        trip_ = 20.0;
    else
        trip_ = trip;
}

void clsMPA::resetAvgTrip() {
    trip_ = 2.0;
}

double clsMPA::getMin() const {
    return buffer_.empty() ? 0.0 : buffer_[minIndex_];
}
double clsMPA::getMax() const {
    return buffer_.empty() ? 0.0 : buffer_[maxIndex_];
}
double clsMPA::getPkPk() const {
    return getMax() - getMin();
}

void clsMPA::setSize(std::int16_t n) {
    if (n > 0)
        size_ = n;
    if (size_ < 1)
        return;
    buffer_.assign(static_cast<std::size_t>(size_), 0.0);
    squares_.assign(static_cast<std::size_t>(size_), 0.0);
    sum_ = 0.0;
    sumOfSquares_ = 0.0;
    position_ = 0;
    minIndex_ = 0;
    maxIndex_ = 0;
    primed_ = false;
}

void clsMPA::findMinimum() {
    minIndex_ = 0;
    for (std::int16_t i = 1; i < size_; ++i)
        if (buffer_[minIndex_] > buffer_[i])
            minIndex_ = i;
}

void clsMPA::findMaximum() {
    maxIndex_ = 0;
    for (std::int16_t i = 1; i < size_; ++i)
        if (buffer_[maxIndex_] < buffer_[i])
            maxIndex_ = i;
}

void clsMPA::setValue(float value, double& mean, double& rmsPercent) {
    if (buffer_.empty())
        return;
    const double v = value;  // widened before squaring
    // The slot still holds the oldest reading, or 0.0 until the ring first fills, so it must leave
    // the sums before it is overwritten.
    sum_ = sum_ - buffer_[position_] + v;
    sumOfSquares_ = sumOfSquares_ - squares_[position_] + v * v;
    buffer_[position_] = v;
    squares_[position_] = v * v;

    // The reading that held an extreme has just been overwritten.
    if (primed_) {
        if (position_ == minIndex_)
            findMinimum();
        if (position_ == maxIndex_)
            findMaximum();
    }
    if (static_cast<float>(buffer_[maxIndex_]) < value)
        maxIndex_ = position_;
    if (static_cast<float>(buffer_[minIndex_]) > value)
        minIndex_ = position_;

    ++position_;
    if (position_ >= size_) {
        position_ = 0;
        primed_ = true;
    }

    // position_ has already advanced, so a part-filled ring divides by at least 1. Readings 10 and
    // 14 give mean 12, variance 148 - 144 = 4 and noise of about 16.7 percent.
    const double n = primed_ ? size_ : position_;
    mean = sum_ / n;
    if (mean != 0.0) {
        const double variance = sumOfSquares_ / n - mean * mean;
        if (variance >= 0.0)
            rmsPercent = std::sqrt(variance) * 100.0 / mean;
    }

    // Emptying comes last, so the caller still gets this call's mean and noise; 0 keeps the ring
    // length.
    if (rmsPercent >= 0.0 && rmsPercent > trip_)
        setSize(0);
}

}  // namespace chroma
