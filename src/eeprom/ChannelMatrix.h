// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// A matrix fitted from channel values (X, Y, Z from the red, green and blue
// values of a range as read) put into that range's calibration page: the page
// keeps its transform in channel codes' units, so each coefficient is divided
// by the page's range factor times its card gain. A matrix the page cannot
// hold leaves the page as it was.

#include <optional>
#include <string>

#include "Accuracy.h"

namespace chroma {

class clsEEprom;

inline constexpr const char* kNoCalibrationForMatrix =
    "There is no calibration to put the matrix into: read the card or load a file in the "
    "calibration editor first.";

// None when the matrix is in the page; else why it is not (a text for the
// user): no calibration, a range factor or card gain not above 0, numbers
// the page cannot hold, or a layout with one transform for all ranges.
std::optional<std::string> putChannelMatrix(clsEEprom& eeprom, int range, const Matrix3x3& m);

}  // namespace chroma
