// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "CardSettings.h"

#include <charconv>
#include <cstdlib>

#include "CardIdentity.h"

namespace chroma::transport {

std::optional<std::uint16_t> parseVendorId(std::string_view text) {
    if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    if (text.empty() || text.size() > 4)
        return std::nullopt;
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc{} || end != text.data() + text.size() || value == 0)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::uint16_t cardVendorId() {
    const char* text = std::getenv(kVendorIdVariable);
    if (text == nullptr)
        return link::kDefaultCardVendorId;
    return parseVendorId(text).value_or(link::kDefaultCardVendorId);
}

}  // namespace chroma::transport
