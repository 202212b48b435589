// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The scale of a three-bar graph: a full scale from the 1-2-5 sequence
// (10, 20, 50, 100, ...) strictly above the largest value, two movable
// reference lines at the two sequence values below it, and three scale
// labels. Pure logic; the graph widgets only place what this computes.

#include <array>
#include <cstdint>
#include <string>

namespace chroma {

// A value of the sequence: mantissa 1, 2 or 5 times 10^exponent, exponent >= 1.
struct ScaleStep {
    int mantissa = 1;
    int exponent = 1;
    double value() const;
    bool operator==(const ScaleStep&) const = default;
};

// What the owner measured of bar 0 and line 0 when it set the graph up, in
// its own units (pixels here).
struct BarGeometry {
    std::int16_t barLength = 0;    // width of a full-scale bar
    std::int16_t barLeft = 0;      // left edge shared by the three bars
    std::int16_t labelOffset = 0;  // x of line 0 minus the left edge of label 0
};

struct BarScale {
    double fullScale = 0.0;
    std::array<ScaleStep, 3> steps{};  // full scale, then the two values below it
    std::int16_t line1X = 0;           // x of movable line 1
    std::int16_t line2X = 0;           // x of movable line 2
    std::int16_t label1Left = 0;       // left edge of label 1 (follows line 1)
    std::int16_t label2Left = 0;
    std::array<std::string, 3> captions;  // "500", "200", "100" or "20k", ...
};

// "10" .. "500" below 1000; from 1000 on thousands with "k": "1k", "20k", "5000k".
std::string scaleCaption(const ScaleStep& step);

// The first sequence value strictly above peak; never below 10. A peak that
// is not a finite number counts as 0 (an endless walk up the sequence is no
// scale), and the walk stops at the largest exponent a double can hold.
ScaleStep fullScaleStep(double peak);

// The scale for these values. The peak starts at 0 and a later value
// replaces it only when greater, so negative values never raise it; values
// that are not finite numbers are passed over.
//   mantissa 1: lines at 1/2 and 1/5 of the bar, labels F, F/2, F/5
//   mantissa 2: lines at 1/2 and 1/4,             labels F, F/2, F/4
//   mantissa 5: lines at 2/5 and 1/5,             labels F, 2F/5, F/5
// Positions are rounded half to even (a position outside 16 bits is clamped).
BarScale chooseBarScale(const std::array<double, 3>& values, const BarGeometry& g);

// Width of a bar: barLength * value / fullScale, rounded half to even; no
// upper limit short of the widget limit (a locked scale lets bars overflow).
// A negative or undefined value gives 0.
int barWidth(double value, double fullScale, std::int16_t barLength);

// Whether the graphs rescale on this reading: always while the "Rescale"
// countdown is above 0, otherwise only when the scale is not locked
// (cbGraphAutoLock clear, "Auto Range").
inline bool graphAutoRangeOn(int rescaleCountdown, bool scaleLocked) {
    return rescaleCountdown > 0 || !scaleLocked;
}

// The state of one graph between updates.
class BarGraphLogic {
  public:
    explicit BarGraphLogic(BarGeometry g = {}) : geometry_(g) {}

    struct Update {
        bool rescaled = false;        // the scale, lines and labels changed
        std::array<int, 3> widths{};  // bar widths
    };

    // Rescales when no scale was chosen yet or autoRangeOn is true; negative
    // values in the caller's array become 0.
    Update update(std::array<double, 3>& values, bool autoRangeOn);

    const BarGeometry& geometry() const { return geometry_; }
    void setGeometry(const BarGeometry& g) { geometry_ = g; }
    double fullScale() const { return scale_.fullScale; }
    const BarScale& scale() const { return scale_; }

  private:
    BarGeometry geometry_;
    BarScale scale_;
};

}  // namespace chroma
