// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace chroma {

namespace {

// A non-negative decimal number: digits d1 d2 d3 ... with the decimal point
// after `point` digits (point may be negative or beyond the digits).
struct Decimal {
    std::string digits;
    int point = 0;
};

// The value's 15-significant-digit decimal form, which is what the value
// "is" for display purposes (a double carries 15 reliable decimal digits).
Decimal toDecimal15(double magnitude) {
    Decimal d;
    if (magnitude == 0.0) {
        d.digits = "0";
        d.point = 1;
        return d;
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14);
    std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    const auto e = text.find('e');
    std::string_view mantissa = text.substr(0, e);
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    for (char c : mantissa)
        if (c != '.')
            d.digits.push_back(c);
    d.point = exponent + 1;
    return d;
}

// Keep `decimals` places after the point, halves away from zero.
void roundTo(Decimal& d, int decimals) {
    const int keep = d.point + decimals;  // digits that survive
    if (keep < 0) {
        d.digits = "0";
        d.point = 1;
        return;
    }
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
            d.digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[static_cast<std::size_t>(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        }
    }
    if (d.digits.empty()) {
        d.digits = "0";
        d.point = 1;
    }
}

// Digit at position i counted from the start of the digit string, where
// positions before the first digit and after the last one are zeros.
char digitAt(const Decimal& d, int i) {
    if (i < 0 || i >= static_cast<int>(d.digits.size()))
        return '0';
    return d.digits[static_cast<std::size_t>(i)];
}

}  // namespace

std::optional<std::string> formatPattern(double value, std::string_view pattern) {
    if (!std::isfinite(value))
        return std::nullopt;

    const auto sep = pattern.find('.');
    const std::string_view intPattern = pattern.substr(0, sep);
    const std::string_view fracPattern =
        sep == std::string_view::npos ? std::string_view{} : pattern.substr(sep + 1);

    int minIntDigits = 0;
    for (char c : intPattern)
        if (c == '0')
            ++minIntDigits;
    const int decimals = static_cast<int>(fracPattern.size());
    int requiredDecimals = 0;  // up to and including the last '0' place
    for (int i = 0; i < decimals; ++i)
        if (fracPattern[static_cast<std::size_t>(i)] == '0')
            requiredDecimals = i + 1;

    Decimal d = toDecimal15(std::fabs(value));
    roundTo(d, decimals);

    std::string intText;
    for (int i = 0; i < d.point; ++i)
        intText.push_back(digitAt(d, i));
    const auto firstNonZero = intText.find_first_not_of('0');
    intText = firstNonZero == std::string::npos ? std::string{} : intText.substr(firstNonZero);
    if (static_cast<int>(intText.size()) < minIntDigits)
        intText.insert(0, static_cast<std::size_t>(minIntDigits) - intText.size(), '0');

    std::string fracText;
    for (int i = 0; i < decimals; ++i)
        fracText.push_back(digitAt(d, d.point + i));
    while (static_cast<int>(fracText.size()) > requiredDecimals && fracText.back() == '0')
        fracText.pop_back();

    // A negative number keeps its sign even when its digits round to zero
    // (a Duv just below the locus shows "-.0000"); a text with no digit at
    // all stays empty.
    std::string out;
    if (value < 0 && !(intText.empty() && sep == std::string_view::npos))
        out.push_back('-');
    out += intText;
    if (sep != std::string_view::npos) {
        out.push_back('.');
        out += fracText;
    }
    return out;
}

std::optional<std::string> formatGeneral(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    if (value == 0.0)
        return std::string("0");
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e15 || magnitude < 1e-5) {
        char buf[64];
        auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
        return std::string(buf, res.ptr);
    }
    Decimal d = toDecimal15(magnitude);
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    std::string out = value < 0 ? "-" : "";
    if (d.point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-d.point), '0');
        out += d.digits;
        return out;
    }
    for (int i = 0; i < d.point; ++i)
        out.push_back(digitAt(d, i));
    if (static_cast<int>(d.digits.size()) > d.point) {
        out.push_back('.');
        out += d.digits.substr(static_cast<std::size_t>(d.point));
    }
    return out;
}

std::optional<std::string> formatRoundTrip(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::optional<std::string> formatRoundTrip(float value) {
    if (!std::isfinite(value))
        return std::nullopt;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

}  // namespace chroma
