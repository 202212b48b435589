// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// sRGB output of a reading and the colour name of a chromaticity.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace chroma {

// The sRGB transfer function of IEC 61966-2-1 for a linear value v in 0..1:
//   v > 0.0031308: 1.055 v^(1/2.4) - 0.055, otherwise 12.92 v.
// 1.0 encodes to exactly 1.0 (the formula gives 0.9999999999999999 in double
// precision, which would floor a full channel to 254).
double srgbEncode(double v);

// XYZ to linear sRGB (D65), IEC 61966-2-1 with its four-decimal coefficients.
std::array<double, 3> xyzToLinearSrgb(const std::array<double, 3>& xyz);

// Turns readings into sRGB channel values 0..255 and a packed colour
// red + 256 green + 65536 blue. Brightness is normalised by the brightest
// channel of the reading, or by the grey reference once one is taken.
class SrgbConverter {
  public:
    // mode 0: clear the grey reference, rgbOut = linear RGB, result 0.
    // mode > 0: take a new grey reference (green / 0.18) from this reading,
    //           then convert.
    // mode < 0: convert with the grey reference, or the brightest channel
    //           when there is none.
    // No result when the divisor is 0 or negative-derived (all channels 0
    // with no reference, a grey reading with peak 0, a negative reference);
    // rgbOut is then left as it was.
    std::optional<std::int32_t> xyzToSrgb(const std::array<double, 3>& xyz,
                                          std::array<double, 3>& rgbOut, std::int16_t mode);

    double greyReference() const { return greyReference_; }

  private:
    double greyReference_ = 0.0;
};

// The converter in force: the one the program's session installed (the
// main window, its measuring cycle and the white point window share its grey
// reference), or, with none installed, a default one of the process.
// xyzToSrgb forwards to it.
SrgbConverter& srgbConverter();
// Makes converter the one in force (nullptr: none installed); returns the
// one installed before.
SrgbConverter* installSrgbConverter(SrgbConverter* converter);
std::optional<std::int32_t> xyzToSrgb(const std::array<double, 3>& xyz,
                                      std::array<double, 3>& rgbOut, std::int16_t mode);

// Name of the nearest reference point (sRGB primaries, secondaries and the
// D65 white, which is called "Grey") followed by " dxy=" and the distance
// with two decimals: "Grey dxy=0.01". Ties go to the earlier point. No
// result for x or y that are not finite.
std::optional<std::string> guessColor(double x, double y);

}  // namespace chroma
