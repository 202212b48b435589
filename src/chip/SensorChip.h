// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The RGB light sensor chip TCX40210 as its driver and the simulated card both
// see it: bus address, register numbers, fields, the test-mode key and the
// full scales and largest counts. One place for each chip setting; how the
// settings are written is RgbSensorProgram.h.

#include <array>
#include <cstddef>
#include <cstdint>

namespace chroma::chip {

// 8-bit I2C write address of the sensor on the card; a read uses the address + 1.
inline constexpr std::uint8_t kSensorAddress = 0x88;

// Registers (8-bit numbers). Counts are 16-bit words, low byte first.
inline constexpr std::uint8_t kRegTestKey = 0x00;       // test-mode key, write only
inline constexpr std::uint8_t kRegConfig = 0x01;        // bits 0-2 mode, 3 range, 4 resolution
inline constexpr std::uint8_t kRegIrComp = 0x02;        // IR compensation, whole byte
inline constexpr std::uint8_t kRegGreenLow = 0x09;      // green count, high byte at 0x0A
inline constexpr std::uint8_t kRegRedLow = 0x0B;        // red count, high byte at 0x0C
inline constexpr std::uint8_t kRegBlueLow = 0x0D;       // blue count, high byte at 0x0E
inline constexpr std::uint8_t kRegExtRangeA = 0x19;     // test: 0x40 in range 2; bit 6 trim source
inline constexpr std::uint8_t kRegSpeed = 0x1A;         // test: bit 1 8-bit, bit 2 4x
inline constexpr std::uint8_t kRegTrim = 0x1B;          // test: trims, ALL 7-4, Red/Blue 3-0
inline constexpr std::uint8_t kRegExtRangeB = 0x1C;     // test: 0x02 in range 2
inline constexpr std::uint8_t kRegTrimReadback = 0x1D;  // test: the trims in force, read only

// Field positions inside those registers.
inline constexpr std::uint8_t kModeMask = 0x07;        // register 0x01 bits 0-2
inline constexpr std::uint8_t kRangeBit = 0x08;        // register 0x01 bit 3
inline constexpr std::uint8_t kResolutionBit = 0x10;   // register 0x01 bit 4
inline constexpr std::uint8_t kEightBitBit = 0x02;     // register 0x1A bit 1
inline constexpr std::uint8_t kFourXBit = 0x04;        // register 0x1A bit 2
inline constexpr std::uint8_t kTrimSourceBit = 0x40;   // register 0x19 bit 6: 1 = register 0x1B
inline constexpr std::uint8_t kExtRangeAValue = 0x40;  // register 0x19 in range 2
inline constexpr std::uint8_t kExtRangeBValue = 0x02;  // register 0x1C in range 2

// Mode field values: 0 no conversions, 1 green only, 5 all three channels.
inline constexpr std::uint8_t kModeOff = 0;
inline constexpr std::uint8_t kModeGreen = 1;
inline constexpr std::uint8_t kModeAll = 5;

// The test-mode unlock sequence: these two bytes written to register 0x00, one
// after the other, open test mode; writing 0x00 there closes it again.
inline constexpr std::array<std::uint8_t, 2> kTestModeUnlock{0x5A, 0xC3};

// A bit field of one register: (register >> shift) & mask.
struct Field {
    std::uint8_t reg = 0;
    std::uint8_t shift = 0;
    std::uint8_t mask = 0;
};

inline constexpr Field kModeField{kRegConfig, 0, kModeMask};
inline constexpr Field kRangeField{kRegConfig, 3, 1};
inline constexpr Field kResolutionField{kRegConfig, 4, 1};
inline constexpr Field kEightBitField{kRegSpeed, 1, 1};
inline constexpr Field kFourXField{kRegSpeed, 2, 1};
inline constexpr Field kTrimSourceField{kRegExtRangeA, 6, 1};  // 1: trims from register 0x1B
inline constexpr Field kAllTrimField{kRegTrim, 4, 0x0F};
inline constexpr Field kRedBlueTrimField{kRegTrim, 0, 0x0F};
static_assert((kRangeField.mask << kRangeField.shift) == kRangeBit);
static_assert((kResolutionField.mask << kResolutionField.shift) == kResolutionBit);
static_assert((kEightBitField.mask << kEightBitField.shift) == kEightBitBit);
static_assert((kFourXField.mask << kFourXField.shift) == kFourXBit);
static_assert((kTrimSourceField.mask << kTrimSourceField.shift) == kTrimSourceBit);
// The trim source bit is also the range-2 setting of its register: the chip
// is in range 2 only while it is set (and register 0x1C holds its range-2 bit).
static_assert((kExtRangeAValue & kTrimSourceBit) != 0);

// Full scale of each range index, in the range's units: the third range is
// the low one with the extended-range test registers set, the most sensitive.
inline constexpr std::array<double, 3> kFullScale{375.0, 10250.0, 155.0};
// Largest count of each resolution index: 16, 12 and 8 bits.
inline constexpr std::array<std::int32_t, 3> kMaxCode{65535, 4095, 255};
// One conversion of each resolution index in microseconds: 100 ms at 16 bits,
// 6 ms at 12 bits, 400 us at 8 bits; the 4x switch takes a quarter of it.
inline constexpr std::array<std::int64_t, 3> kConversionUs{100000, 6000, 400};
constexpr std::int64_t conversionUs(int resolution, bool fourX) {
    return kConversionUs[static_cast<std::size_t>(resolution)] / (fourX ? 4 : 1);
}

// The test registers, 0x19 to 0x1D: written and read only in test mode.
inline constexpr std::uint8_t kFirstTestRegister = kRegExtRangeA;
inline constexpr std::uint8_t kLastTestRegister = kRegTrimReadback;
constexpr bool isTestRegister(std::uint8_t reg) {
    return reg >= kFirstTestRegister && reg <= kLastTestRegister;
}

// A 4-bit gain trim as the calibration editor shows it (and lists it) against
// the code the trim field holds: n XOR 7 below 8, n itself from 8 on; the
// mapping is its own inverse.
constexpr std::uint8_t trimCode(std::uint8_t n) {
    return n < 8 ? static_cast<std::uint8_t>(n ^ 7) : n;
}

}  // namespace chroma::chip
