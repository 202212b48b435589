// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Number patterns of the value labels and the program's other texts.
//
// A pattern is digits placeholders around an optional decimal separator:
//   '#'  a digit shown only when it is significant
//   '0'  a digit always shown
//   '.'  the decimal separator (always '.', whatever the locale)
// The integer part shows all its digits even when it has more than the
// pattern has places; at least as many digits as the pattern has '0's
// before the separator. The fraction has exactly as many digits as the
// pattern has places after the separator ('#' places drop trailing zeros).
// The number is taken to the nearest such value with halves away from zero,
// judged on its 15-significant-digit decimal form, so 2.675 with "0.00"
// gives 2.68 as a person reading the number expects.
//   0.31272 "###.0000" -> ".3127"     0 "####" -> ""     0.04 "##0.0" -> "0.0"
// A negative number gets a leading minus sign, also when it rounds to zero
// ("-.0000"), unless its text has no digit at all (-0.3 "####" -> "").
// An infinite or undefined value has no text: the result is empty.

#include <optional>
#include <string>
#include <string_view>

namespace chroma {

std::optional<std::string> formatPattern(double value, std::string_view pattern);

// The general number format: the shortest text of up to 15 significant
// digits, no exponent between 1e-5 and 1e15 ("117", "0.5", "-2.25").
// Empty result for an infinite or undefined value.
std::optional<std::string> formatGeneral(double value);

// Text with enough digits to read back the same double ("0.1", "6507",
// "0.31272000000000001" where needed). Empty result for NaN/infinity.
std::optional<std::string> formatRoundTrip(double value);
// The same for a single-precision value (shortest text that reads back as
// the same float).
std::optional<std::string> formatRoundTrip(float value);

}  // namespace chroma
