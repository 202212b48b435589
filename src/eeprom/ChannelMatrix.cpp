// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "ChannelMatrix.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "clsEEprom.h"

namespace chroma {

// Converts a fitted matrix to the units of one calibration page and puts it there through the
// EEPROM object's accessors. The checks and the whole conversion come before the first write, so a
// refusal there has changed nothing. After writing, the page is read back, and if it differs the
// saved coefficients are written again.
std::optional<std::string> putChannelMatrix(clsEEprom& eeprom, int range, const Matrix3x3& m) {
    const auto refuse = [](const std::string& text) { return std::optional<std::string>(text); };
    if (eeprom.version() <= 0)
        return refuse(kNoCalibrationForMatrix);
    const auto page = static_cast<std::int16_t>(range);
    // With a range factor of 2 and a gain of 4 the scale is 8, and a coefficient of 0.5 is stored
    // as 0.0625.
    const double scale =
        static_cast<double>(eeprom.getRange(page, page)) * eeprom.getCardGain(page);
    // Written as a negated comparison so that NaN, which compares false, is refused too.
    if (!(scale > 0.0) || !std::isfinite(scale))
        return refuse("The calibration's range factor or card gain for range " +
                      std::to_string(range) + " is not above 0: the matrix was not put in.");
    std::array<std::array<float, 3>, 3> stored{};
    for (std::int16_t r = 0; r < 3; ++r)
        for (std::int16_t c = 0; c < 3; ++c) {
            stored[r][c] = static_cast<float>(m[r][c] / scale);
            // Tested after narrowing, since a finite double can be too large for a float.
            if (!std::isfinite(stored[r][c]))
                return refuse(
                    "The fitted matrix does not fit the calibration's numbers: it was "
                    "not put in.");
        }
    const std::array<std::array<float, 3>, 3> before = [&] {
        std::array<std::array<float, 3>, 3> t{};
        for (std::int16_t r = 0; r < 3; ++r)
            for (std::int16_t c = 0; c < 3; ++c)
                t[r][c] = eeprom.getTransform(page, r, c);
        return t;
    }();
    for (std::int16_t r = 0; r < 3; ++r)
        for (std::int16_t c = 0; c < 3; ++c)
            eeprom.setTransform(page, r, c, stored[r][c]);
    // A write that the layout ignores shows only on reading back. The comparison is exact because
    // the very floats written are expected.
    bool taken = true;
    for (std::int16_t r = 0; r < 3; ++r)
        for (std::int16_t c = 0; c < 3; ++c)
            taken = taken && eeprom.getTransform(page, r, c) == stored[r][c];
    if (!taken) {
        for (std::int16_t r = 0; r < 3; ++r)
            for (std::int16_t c = 0; c < 3; ++c)
                eeprom.setTransform(page, r, c, before[r][c]);
        return refuse(
            "The calibration in the editor keeps one transform for all ranges: the "
            "matrix for range " +
            std::to_string(range) + " was not put in.");
    }
    return std::nullopt;
}

}  // namespace chroma
