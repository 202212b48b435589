// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Text boxes take an entry when it ends in a carriage return: in a multi-line
// box Enter inserts one, and code that sets a value writes the value followed
// by one so that the change handler takes it at once.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace chroma {

// Returns the 1-based position of the first carriage return (character 13)
// in text, or 0 when there is none. When the position p is not 0 the text is
// cut to its first p - 1 characters. Positions beyond 32767 are reported as
// 32767 (the text is still cut at the return).
std::int16_t cutAtReturn(std::string& text);

// An entry as a message quotes it: on one line (control characters as '?')
// and at most 40 bytes, cut before a character's continuation bytes, with
// "..." after a cut.
std::string shownInMessage(std::string_view text);

// The compensation an entry asks for (the text before its carriage return):
// a number with blanks around it, a sign, decimals (halves to the even
// neighbour), an exponent, or hexadecimal digits after 0x, as a 32-bit
// integer (a number too small for a double is 0); none for anything else.
std::optional<std::int32_t> compensationEntry(const std::string& entry);

// The decimal number at the start of a text, as a person typing into the
// box means it: leading blanks, an optional sign, digits with an optional
// decimal point ('.', whatever the locale) and exponent. Anything after it
// is ignored; no number reads as 0, one too small for a double as 0, one too
// large for a double as an infinity (outside any slider's range).
double leadingNumber(const std::string& text);

}  // namespace chroma
