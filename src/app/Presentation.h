// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// How each display slot of the main window turns its number into label text:
// a prefix padded with blanks to a fixed width (the labels use a fixed-width
// font), the number in the slot's pattern, and a suffix.
//
//   slot  prefix          pattern        suffix       slot  prefix          pattern
//    0    "Red=    "      by magnitude                 12   "Y=      "      "####.0"
//    1    "Green=  "      by magnitude                 13   "Z=      "      "####.0"
//    2    "Blue=   "      by magnitude                 14   "Raw Red=    "  "####0"
//    3    "Clear=    "    x100 "###.00"  " %/value"    15   "Raw Green=  "  "####0"
//    4    "x=      "      "###.0000"                   16   "Raw Blue=   "  "####0"
//    5    "y=      "      "###.0000"                   17   "Red Noise=   " "##0.0"  " %/value"
//    6    "CCT=    "      "####"                       18   "Green Noise= " "##0.0"  " %/value"
//    7    "u=      "      "###.0000"                   19   "Blue Noise=  " "##0.0"  " %/value"
//    8    "v=      "      "###.0000"                   20   "Card FSR="     "######.0"
//    9    "Duv=    "      "###.0000"                   21   "DUT FSR=  "    "######.0"
//   10    "Lux=    "      "####.0"                     22   ""              "####.0"
//   11    "X=      "      "####.0"
// Slots 0 to 2 take "####.000" below 1, "####.00" below 10, else "####.0".

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "Measurement.h"
#include "Speed.h"

namespace chroma {

struct SlotFormat {
    const char* prefix;
    const char* pattern;  // nullptr: chosen by magnitude
    const char* suffix;
    double factor;  // applied before formatting (slot 3: percent)
};

const SlotFormat& slotFormat(int slot);

// The label text of a slot. Lux and X, Y, Z (slots 10 to 13) carry the gain
// adjustment (percent) and the display scale; only the text is adjusted.
// No text for a slot outside 0..22 or a value that is infinite or undefined.
std::optional<std::string> slotText(int slot, double value, double gainAdjustPercent,
                                    double displayScale);

// The text of the CCT or Duv label (slot 6 or 9) of a reading whose CCT has no
// meaning: the slot's prefix and "out of range".
std::string outOfRangeText(int slot);

// The tooltip of a slot's label: what the value is and its unit. Empty for a
// slot outside 0..22.
const char* slotTooltip(int slot);

// What the status line says of a reading from its raw codes (slots 14 to 16)
// and the resolution's largest code: a channel at its largest code was cut
// off ("Red at full scale: ..."), a channel at 0 while another saw light
// (read above the dark noise, kDarkNoiseCodes) makes the chromaticity
// unreliable ("Green reads 0: ..."); empty when neither. The first channel found in red, green,
// blue order is named.
std::string readingWarning(const std::array<std::int32_t, 3>& codes, std::int32_t maxCode);

// What the status line says of a reading: a channel at full scale or at 0
// (readingWarning), X, Y or Z below 0 (kFlooredText, kNegativeText), no light
// (kNoLightText: no chromaticity, the channels within the dark noise or
// X + Y + Z not above 0); empty for a sound reading of a light. The first of
// them in that order.
std::string readingStatusText(const Measurement& m);
inline constexpr const char* kFlooredText =
    "X, Y or Z below 0, taken as 0: the channels do not fit the calibration, the values are "
    "not right";
inline constexpr const char* kNegativeText =
    "X, Y or Z below 0: the channels do not fit the sRGB matrix, the values are not right";
inline constexpr const char* kNoLightText =
    "No light: no channel reads more than the sensor's dark noise of 2 codes, so there is no x, "
    "y, u, v, CCT or Duv";

// Whether the value of a slot cannot be right in a reading with these flags
// (ReadingFlag): a saturated channel or an X, Y or Z below 0 makes every value
// derived from the channels wrong (x to Z, lux, the full scales); a channel
// at 0 makes the chromaticity, CCT and Duv unreliable. The channels, codes
// and noise are what the sensor gave and are never in doubt.
bool slotInDoubt(int slot, std::uint8_t flags);

// The status line of a tick that could read nothing.
inline constexpr const char* kNoReadingText =
    "No reading: the card does not answer. The values shown are the last ones read.";

// The gain adjustment caption for a scroll value in tenths of a percent:
// 25 -> "+2.5%", -5 -> "-0.5%", 0 -> "0.0%".
std::string gainAdjustCaption(int scrollValue);

// The unit of a slot's value, shown beside its label ("lx", "K", "counts");
// empty for a value without one (chromaticities, Duv) and for the percentages,
// whose suffix names them. The channels (slots 0 to 2) are in the range's
// units ("r.u."): a channel at full scale reads the range's full scale.
const char* slotUnit(int slot);
// The unit of X, Y, Z and lux while the sRGB matrix is in force.
inline constexpr const char* kRelativeUnit = "rel.";
// The status line's note in "CCM: sRGB" mode.
inline constexpr const char* kSrgbModeNote =
    "CCM: sRGB: X, Y, Z and Lux are relative (white = 1000), not lux";

}  // namespace chroma
