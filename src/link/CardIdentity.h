// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// How the evaluation card shows itself on USB. The card comes in two forms that
// share the vendor identifier: a HID form carrying I2C transfers in 64-byte
// reports, and a bulk form driven through two bulk endpoints.

#include <cstdint>

namespace chroma::link {

// The card's USB vendor identifier. It is a setting of the program; this is the
// value it takes when nothing else is said, and the simulated card answers to it.
inline constexpr std::uint16_t kDefaultCardVendorId = 0x1209;

inline constexpr std::uint16_t kHidProductId = 0x2019;   // HID form
inline constexpr std::uint16_t kBulkProductId = 0x2005;  // bulk form

}  // namespace chroma::link
