// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The per-range colour calibration and the converter from channel values to
// CIE X, Y, Z.
//
//   X, Y or Z = (T[e][row][0]·red + T[e][row][1]·green + T[e][row][2]·blue)
//               × range[e] × cardGain[e]
//
// with e the range index clamped to 0..2. The table holds five range indexes
// because the card's images do; only 0, 1 and 2 reach the conversion.

#include <array>
#include <cstdint>

namespace chroma {

constexpr int kCalibrationPages = 5;

struct CalibrationTable {
    std::array<std::int16_t, kCalibrationPages> compensation{};  // IR compensation per range
    std::array<float, kCalibrationPages> cardGain{};             // card gain per range
    std::array<float, kCalibrationPages> range{};                // range factor per range
    // transform[range][row][column]: rows X, Y, Z; columns red, green, blue.
    // Column 3 is never loaded and never read.
    std::array<std::array<std::array<float, 4>, 3>, kCalibrationPages> transform{};

    // Compensation 0, gains and factors 1.0, identity transforms.
    static CalibrationTable defaults();

    bool operator==(const CalibrationTable&) const = default;
};

// The channels a light gives in range `to`, from those it gave in range
// `from`: each range's channels become the same X, Y, Z through its page of
// the table (above), so the channels of `to` are that page's conversion
// inverted, applied to the X, Y, Z of `from`. Range indexes are clamped to
// 0..2 as the conversion clamps them. Without an invertible conversion for
// `to` the channels are returned as given.
std::array<double, 3> channelsInRange(const CalibrationTable& table,
                                      const std::array<double, 3>& channels, int from, int to);

// The calibration in force and the converter's cached copy of it. The store
// starts empty and takes the default table at its first use; a set marks the
// cache stale, and the next conversion fetches the new table.
class ColourCorrection {
  public:
    // set = true: copy table into the store; set = false: copy the store
    // into table.
    void calibrationStore(CalibrationTable& table, bool set);

    // One of X (row 0), Y (row 1), Z (row 2) of the reading. A negative or
    // undefined result, and a row outside 0..2, give 0.
    double rgbToXyz(double red, double green, double blue, std::int16_t row,
                    std::int16_t rangeIndex);
    // The same, and whether a negative or undefined result was taken as 0
    // (the reading cannot be right: channels the calibration cannot explain).
    double rgbToXyz(double red, double green, double blue, std::int16_t row,
                    std::int16_t rangeIndex, bool& floored);

    // True when the next conversion will fetch the table from the store.
    bool cacheStale() const { return stale_; }

    // The calibration in force itself (the store). Whoever changes it puts
    // it in force with calibrationStore(table(), true).
    CalibrationTable& table();

  private:
    void ensureStore();

    bool storeFilled_ = false;
    CalibrationTable store_{};
    bool stale_ = true;
    CalibrationTable cached_{};
};

// The calibration in force: the one the program's session installed (the
// main window's loadCalibration and the measuring cycle share it), or, with
// none installed, a default one of the process. The free functions below
// forward to it.
ColourCorrection& colourCorrection();
// Makes correction the one in force (nullptr: none installed); returns the
// one installed before.
ColourCorrection* installColourCorrection(ColourCorrection* correction);
void calibrationStore(CalibrationTable& table, bool set);
double rgbToXyz(double red, double green, double blue, std::int16_t row, std::int16_t rangeIndex);

}  // namespace chroma
