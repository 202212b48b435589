// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "modCommonFunctions.h"

#include <bit>
#include <cstring>

#include "EepromError.h"

namespace chroma {

static_assert(std::endian::native == std::endian::little,
              "the image stores values in the machine's little-endian order");

namespace {
void checkRange(const Image& image, std::int16_t start, int bytes) {
    if (start < 0 ||
        static_cast<std::size_t>(start) + static_cast<std::size_t>(bytes) > image.size())
        throw EepromError(EepromError::Kind::OutOfRange, "image index out of range");
}
}  // namespace

std::int16_t bytesToSingle(const Image& image, std::int16_t start, float& value) {
    checkRange(image, start, 4);
    std::memcpy(&value, image.data() + start, 4);
    return static_cast<std::int16_t>(start + 4);
}

std::int16_t singleToBytes(Image& image, std::int16_t start, float value) {
    checkRange(image, start, 4);
    std::memcpy(image.data() + start, &value, 4);
    return static_cast<std::int16_t>(start + 4);
}

std::int16_t bytesToDouble(const Image& image, std::int16_t start, double& value) {
    std::uint8_t bytes[8] = {};
    std::memcpy(bytes, &value, 8);
    for (int i = 0; i < 8; ++i) {
        const int at = start + i;
        if (at >= 0 && static_cast<std::size_t>(at) < image.size())
            bytes[i] = image[static_cast<std::size_t>(at)];
    }
    std::memcpy(&value, bytes, 8);
    return static_cast<std::int16_t>(start + 8);
}

std::int16_t doubleToBytes(Image& image, std::int16_t start, double value) {
    std::uint8_t bytes[8];
    std::memcpy(bytes, &value, 8);
    for (int i = 0; i < 8; ++i) {
        const int at = start + i;
        if (at >= 0 && static_cast<std::size_t>(at) < image.size())
            image[static_cast<std::size_t>(at)] = bytes[i];
    }
    return static_cast<std::int16_t>(start + 8);
}

}  // namespace chroma
