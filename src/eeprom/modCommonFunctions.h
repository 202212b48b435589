// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Encoding of numbers in the card's calibration image. Values are copied as
// their raw bytes in little-endian order, no conversion, rounding or scaling:
//   single  4 bytes  IEEE-754 binary32   (calibration values)
//   double  8 bytes  IEEE-754 binary64   (OLE Automation dates)
// Each function takes the image and a start offset and returns the offset
// after the value.

#include <cstdint>
#include <vector>

namespace chroma {

using Image = std::vector<std::uint8_t>;

// A 4-byte value that does not lie wholly inside the image is an error for
// the caller (EepromError OutOfRange); nothing is read or written then.
std::int16_t bytesToSingle(const Image& image, std::int16_t start, float& value);
std::int16_t singleToBytes(Image& image, std::int16_t start, float value);

// An 8-byte value is copied byte by byte; bytes that fall outside the image
// are skipped (a read keeps the value's own bytes there) and the rest still copied. Never fails.
std::int16_t bytesToDouble(const Image& image, std::int16_t start, double& value);
std::int16_t doubleToBytes(Image& image, std::int16_t start, double value);

}  // namespace chroma
