// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "BarScale.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "NumberConversion.h"

namespace chroma {

namespace {

std::int16_t clampToInt16(double v) {
    if (std::isnan(v))
        return 0;
    const double r = roundHalfEven(v);
    if (r > std::numeric_limits<std::int16_t>::max())
        return std::numeric_limits<std::int16_t>::max();
    if (r < std::numeric_limits<std::int16_t>::min())
        return std::numeric_limits<std::int16_t>::min();
    return static_cast<std::int16_t>(r);
}

double pow10(int e) {
    return std::pow(10.0, e);
}

}  // namespace

double ScaleStep::value() const {
    return mantissa * pow10(exponent);
}

std::string scaleCaption(const ScaleStep& step) {
    if (step.exponent < 3)
        return std::to_string(static_cast<long long>(step.value()));
    // Thousands: the mantissa followed by (exponent - 3) zeros and "k".
    return std::to_string(step.mantissa) +
           std::string(static_cast<std::size_t>(step.exponent - 3), '0') + "k";
}

ScaleStep fullScaleStep(double peak) {
    if (!std::isfinite(peak))
        peak = 0.0;
    static constexpr int kMantissas[] = {1, 2, 5};
    for (int e = 1; e <= DBL_MAX_10_EXP; ++e)
        for (int m : kMantissas)
            if (m * pow10(e) > peak)
                return {m, e};
    return {1, DBL_MAX_10_EXP};
}

BarScale chooseBarScale(const std::array<double, 3>& values, const BarGeometry& g) {
    double peak = 0.0;
    for (double v : values)
        if (std::isfinite(v) && v > peak)
            peak = v;

    BarScale s;
    const ScaleStep top = fullScaleStep(peak);
    s.fullScale = top.value();
    s.steps[0] = top;
    const double left = g.barLeft;
    const double length = g.barLength;
    double line1 = 0.0;
    double line2 = 0.0;
    switch (top.mantissa) {
        case 1:
            s.steps[1] = {5, top.exponent - 1};
            s.steps[2] = {2, top.exponent - 1};
            line1 = left + length / 2;
            line2 = left + length / 5;
            break;
        case 2:
            s.steps[1] = {1, top.exponent};
            s.steps[2] = {5, top.exponent - 1};
            line1 = left + length / 2;
            line2 = left + length / 4;
            break;
        default:  // 5
            s.steps[1] = {2, top.exponent};
            s.steps[2] = {1, top.exponent};
            // Formed in double: 2 x barLength does not always fit 16 bits.
            line1 = left + 2.0 * length / 5;
            line2 = left + length / 5;
            break;
    }
    s.line1X = clampToInt16(line1);
    s.line2X = clampToInt16(line2);
    s.label1Left = clampToInt16(static_cast<double>(s.line1X) - g.labelOffset);
    s.label2Left = clampToInt16(static_cast<double>(s.line2X) - g.labelOffset);
    for (std::size_t i = 0; i < 3; ++i)
        s.captions[i] = scaleCaption(s.steps[i]);
    return s;
}

int barWidth(double value, double fullScale, std::int16_t barLength) {
    if (!(value > 0.0) || !(fullScale > 0.0))
        return 0;
    const double w = roundHalfEven(barLength * value / fullScale);
    // Beyond this a widget cannot be sized; a locked scale overflows up to it.
    constexpr double kMaxWidth = 16777215.0;
    if (!(w < kMaxWidth))
        return static_cast<int>(kMaxWidth);
    return static_cast<int>(w);
}

BarGraphLogic::Update BarGraphLogic::update(std::array<double, 3>& values, bool autoRangeOn) {
    Update u;
    if (scale_.fullScale == 0.0 || autoRangeOn) {
        scale_ = chooseBarScale(values, geometry_);
        u.rescaled = true;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if (values[i] < 0.0)
            values[i] = 0.0;
        u.widths[i] = barWidth(values[i], scale_.fullScale, geometry_.barLength);
    }
    return u;
}

}  // namespace chroma
