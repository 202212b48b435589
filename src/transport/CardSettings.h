// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The card's USB vendor identifier as a setting: the value the program was told
// through the environment, or the default the cards ship with.

#include <cstdint>
#include <optional>
#include <string_view>

namespace chroma::transport {

// Environment variable naming another vendor identifier, in hexadecimal with or
// without "0x" (for example CHROMA_CARD_VENDOR_ID=0x04d8).
inline constexpr const char* kVendorIdVariable = "CHROMA_CARD_VENDOR_ID";

// A hexadecimal identifier from 1 to FFFF, or nothing.
std::optional<std::uint16_t> parseVendorId(std::string_view text);

// The identifier from the environment when it names one, else the default.
std::uint16_t cardVendorId();

}  // namespace chroma::transport
