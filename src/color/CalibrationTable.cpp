// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "CalibrationTable.h"

#include <Eigen/Dense>
#include <algorithm>
#include <utility>

#include <cmath>

namespace chroma {

CalibrationTable CalibrationTable::defaults() {
    CalibrationTable t;
    for (int e = 0; e < kCalibrationPages; ++e) {
        t.compensation[e] = 0;
        t.cardGain[e] = 1.0f;
        t.range[e] = 1.0f;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                t.transform[e][r][c] = (r == c) ? 1.0f : 0.0f;
    }
    return t;
}

void ColourCorrection::ensureStore() {
    if (!storeFilled_) {
        store_ = CalibrationTable::defaults();
        storeFilled_ = true;
    }
}

void ColourCorrection::calibrationStore(CalibrationTable& table, bool set) {
    ensureStore();
    if (set) {
        store_ = table;
        stale_ = true;
    } else {
        table = store_;
        stale_ = false;
    }
}

double ColourCorrection::rgbToXyz(double red, double green, double blue, std::int16_t row,
                                  std::int16_t rangeIndex) {
    bool floored = false;
    return rgbToXyz(red, green, blue, row, rangeIndex, floored);
}

double ColourCorrection::rgbToXyz(double red, double green, double blue, std::int16_t row,
                                  std::int16_t rangeIndex, bool& floored) {
    floored = false;
    if (stale_)
        calibrationStore(cached_, false);
    if (row < 0 || row > 2)
        return 0.0;
    const int e = rangeIndex < 0 ? 0 : (rangeIndex > 2 ? 2 : rangeIndex);
    const auto& t = cached_.transform[e][row];
    const double value = (static_cast<double>(t[0]) * red + static_cast<double>(t[1]) * green +
                          static_cast<double>(t[2]) * blue) *
                         static_cast<double>(cached_.range[e]) *
                         static_cast<double>(cached_.cardGain[e]);
    if (std::isnan(value) || value < 0.0) {
        floored = true;
        return 0.0;
    }
    return value;
}

CalibrationTable& ColourCorrection::table() {
    ensureStore();
    return store_;
}

namespace {
ColourCorrection*& installedCorrection() {
    static ColourCorrection* installed = nullptr;
    return installed;
}
}  // namespace

ColourCorrection& colourCorrection() {
    if (ColourCorrection* installed = installedCorrection())
        return *installed;
    static ColourCorrection fallback;
    return fallback;
}

ColourCorrection* installColourCorrection(ColourCorrection* correction) {
    return std::exchange(installedCorrection(), correction);
}

void calibrationStore(CalibrationTable& table, bool set) {
    colourCorrection().calibrationStore(table, set);
}

double rgbToXyz(double red, double green, double blue, std::int16_t row, std::int16_t rangeIndex) {
    return colourCorrection().rgbToXyz(red, green, blue, row, rangeIndex);
}

namespace {
// The conversion of one range's channels to X, Y, Z as a matrix: the page's
// transform times its range factor and card gain.
Eigen::Matrix3d conversion(const CalibrationTable& table, int range) {
    const auto e = static_cast<std::size_t>(std::clamp(range, 0, 2));
    const double factor = static_cast<double>(table.range[e]) * table.cardGain[e];
    Eigen::Matrix3d m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m(r, c) = table.transform[e][static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] *
                      factor;
    return m;
}
}  // namespace

std::array<double, 3> channelsInRange(const CalibrationTable& table,
                                      const std::array<double, 3>& channels, int from, int to) {
    const Eigen::Matrix3d target = conversion(table, to);
    if (!target.allFinite())
        return channels;
    const Eigen::FullPivLU<Eigen::Matrix3d> lu(target);
    if (!lu.isInvertible())
        return channels;
    const Eigen::Vector3d xyz =
        conversion(table, from) * Eigen::Vector3d(channels[0], channels[1], channels[2]);
    const Eigen::Vector3d out = lu.solve(xyz);
    return {out(0), out(1), out(2)};
}

}  // namespace chroma
