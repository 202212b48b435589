// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// What the honest phone of fuzz_phone_shell answers: the register values and
// the i2cget answer line, for the shell run as a child process
// (phone_shell_peer.cpp) and for the one scripted in the target's process.

#include <cstdio>
#include <string>
#include <string_view>

namespace chroma::fuzz {

inline unsigned phoneByte(unsigned reg) {
    return (reg * 37u + 11u) & 0xFFu;
}
inline unsigned phoneWord(unsigned reg) {
    return (reg * 4099u + 0x1234u) & 0xFFFFu;
}

// The answer of i2cget to a line read (without its line end): "0x" and two
// hexadecimal digits for a byte, four for a word; nothing for another line.
inline std::string honestAnswer(std::string_view line) {
    constexpr std::string_view get = "./data/i2cget -y 4 0x44 ";
    if (line.substr(0, get.size()) != get)
        return {};
    std::size_t i = get.size();
    unsigned reg = 0;
    const std::size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && reg <= 255)
        reg = reg * 10 + static_cast<unsigned>(line[i++] - '0');
    const std::string_view width = line.substr(i);
    if (i == digits || reg > 255 || (width != " b" && width != " w"))
        return {};
    char text[16];
    if (line.back() == 'w')
        std::snprintf(text, sizeof text, "0x%04x", phoneWord(reg));
    else
        std::snprintf(text, sizeof text, "0x%02x", phoneByte(reg));
    return text;
}

}  // namespace chroma::fuzz
