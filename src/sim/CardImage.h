// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The calibration the card carries in its serial EEPROM, and the image bytes
// that hold it. The simulated card writes an image from a calibration when it
// is made, and reads its own image back to know what its sensor must answer.
//
// Image layouts by version (offsets in bytes; singles are 4-byte IEEE-754
// little-endian, dates 8-byte little-endian doubles counting days since
// 30 December 1899; the version is 2 bytes, high byte first):
//
//   version 2,  58 bytes: 0 version | 2 compensation | 6 gain | 10 range x3 | 22 transform 3x3
//   version 3, 138 bytes: 0 version | 2 compensation | 6 gain x3 | 18 range x3 | 30 transform 3x3x3
//   version 4, 162 bytes: 0 version | 2 exe date | 10 dll date | 18 image date
//                         | 26 compensation | 30 gain x3 | 42 range x3 | 54 transform 3x3x3
//   version 5, 168 bytes: 0 version | 2-7 unused | 8 exe date | 16 dll date | 24 image date
//                         | 32 compensation | 36 gain x3 | 48 range x3 | 60 transform 3x3x3
//
// Transforms run page by page, row (X, Y, Z) by row, column (red, green, blue)
// by column.
//
// Placement in the memory: a version-5 image lies at address 0 onwards. Images
// of versions 2 to 4 were written with the old page stepping: the 16-byte page
// k of the image (offsets 16k to 16k + 15) lies at address 8 k (k + 1).

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace chroma::sim {

using Matrix3 = std::array<std::array<double, 3>, 3>;

// One card's calibration, per range index 0 to 2 ("page"). Values as stored:
// the program's conversion of channel values (red, green, blue) in range units
// to X, Y, Z is  value[row] = (transform[e][row] . rgb) * range[e] * cardGain[e].
struct CardCalibration {
    float compensation = 0.0f;
    std::array<float, 3> cardGain{1.0f, 1.0f, 1.0f};
    std::array<float, 3> range{1.0f, 1.0f, 1.0f};
    std::array<std::array<std::array<float, 3>, 3>, 3> transform{};
    // Header dates of versions 4 and 5.
    double exeRevDate = 0.0;
    double dllRevDate = 0.0;
    double eepromDate = 0.0;
};

// A calibration for a linear sensor whose channels have the chromaticities of
// display-like primaries, a different set on each page, with range factors
// and card gains a few percent away from 1: what a linear simulated card
// carries unless told otherwise (FactoryCalibration.h has the spectral
// card's).
CardCalibration primariesCalibration();

// An OLE Automation date: days since 30 December 1899, the fraction the time
// of day.
double oleDate(std::chrono::year_month_day day, int hour, int minute, int second);

// Image size of a version (2 to 5), 0 for any other.
std::size_t imageSize(int version);

// The image of a calibration in a version's layout (2 to 5). Version 2 keeps
// one gain and one transform: those of page 0.
std::vector<std::uint8_t> encodeImage(const CardCalibration& calibration, int version);

// Decodes an image (version in its first two bytes); empty when the version is
// not 2 to 5 or the image is too short. Version 2 gives the same gain and
// transform on every page.
std::optional<CardCalibration> decodeImage(std::span<const std::uint8_t> image);

// Memory address of an image offset in the memory: the offset itself for
// version 5, the old page stepping for versions 2 to 4.
std::size_t imageAddress(int version, std::size_t offset);

// Lays an image into memory (wrapping at its end) / gathers it back, both by
// imageAddress. readImage reads the version first, then as many bytes as that
// version's image has; empty for a version it does not know.
void placeImage(std::span<std::uint8_t> memory, std::span<const std::uint8_t> image);
std::optional<std::vector<std::uint8_t>> readImage(std::span<const std::uint8_t> memory);

// The sensor's true response on a page: the inverse of the stored conversion,
//   rgb = transform[e]^-1 . XYZ / (range[e] * cardGain[e]).
// Empty when the transform cannot be inverted or the factors are 0.
std::optional<Matrix3> inverseConversion(const CardCalibration& calibration, int page);

}  // namespace chroma::sim
