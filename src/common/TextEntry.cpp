// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "TextEntry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "NumberConversion.h"

namespace chroma {

namespace {

// Whether a number that from_chars found outside a double's range is too
// small for one rather than too large: its first significant digit lies below
// the units, the exponent counted in (a hexadecimal digit is four bits, its
// exponent after 'p' a power of two). Such a number is 0 to a double.
bool tooSmall(std::string_view text, bool hex) {
    const auto isDigit = [hex](char c) {
        return (c >= '0' && c <= '9') ||
               (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    };
    std::size_t i = 0;
    while (i < text.size() && text[i] == '0')
        ++i;
    const std::size_t first = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    // the place of the first significant digit: 0 the units, -1 the first
    // after the point
    long long place = static_cast<long long>(i - first) - 1;
    if (i == first && i < text.size() && text[i] == '.') {
        ++i;
        long long zeros = 0;
        while (i < text.size() && text[i] == '0') {
            ++i;
            ++zeros;
        }
        place = -(zeros + 1);
    }
    const char mark = hex ? 'p' : 'e';
    while (i < text.size() && text[i] != mark && text[i] != mark - 'a' + 'A')
        ++i;
    long long exponent = 0;
    if (i < text.size()) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negative = text[i++] == '-';
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            exponent = std::min<long long>(exponent * 10 + (text[i] - '0'), 1'000'000'000);
        if (negative)
            exponent = -exponent;
    }
    return (hex ? 4 * place : place) + exponent < 0;
}

// The number of an entry: blanks around it, a sign, decimals and an
// exponent, or hexadecimal digits after 0x; none for anything else.
std::optional<double> entryNumber(std::string text) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    text = text.substr(first, last - first + 1);
    bool negative = false;
    std::size_t i = 0;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    auto format = std::chars_format::general;
    if (text.size() > i + 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        format = std::chars_format::hex;
        i += 2;
    }
    if (i >= text.size() || text[i] == '+' || text[i] == '-')
        return std::nullopt;
    // An exponent takes one sign. The library's hexadecimal reading takes
    // "p+-5" whole, as p-5; strtod reads no exponent there, so neither do we.
    const char marker = format == std::chars_format::hex ? 'p' : 'e';
    for (std::size_t k = i; k + 2 < text.size(); ++k)
        if ((text[k] == marker || text[k] == marker - 'a' + 'A') &&
            (text[k + 1] == '+' || text[k + 1] == '-') &&
            (text[k + 2] == '+' || text[k + 2] == '-'))
            return std::nullopt;
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto res = std::from_chars(text.data() + i, end, value, format);
    if (res.ptr != end)
        return std::nullopt;
    if (res.ec == std::errc::result_out_of_range)
        value = tooSmall(std::string_view(text).substr(i), format == std::chars_format::hex)
                    ? 0.0
                    : HUGE_VAL;
    else if (res.ec != std::errc())
        return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

std::int16_t cutAtReturn(std::string& text) {
    const auto pos = text.find('\r');
    if (pos == std::string::npos)
        return 0;
    text.resize(pos);
    return static_cast<std::int16_t>(std::min<std::size_t>(pos + 1, 32767));
}

std::string shownInMessage(std::string_view text) {
    constexpr std::size_t kShown = 40;
    std::string out(text.substr(0, kShown));
    if (text.size() > kShown) {
        // back to the start of the character the cut went into
        std::size_t end = out.size();
        while (end > 0 && (static_cast<unsigned char>(out[end - 1]) & 0xC0) == 0x80)
            --end;
        if (end > 0 && static_cast<unsigned char>(out[end - 1]) >= 0xC0) {
            const auto lead = static_cast<unsigned char>(out[end - 1]);
            const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            if (out.size() - (end - 1) < length)
                out.resize(end - 1);
        }
        out += "...";
    }
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            c = '?';
    }
    return out;
}

std::optional<std::int32_t> compensationEntry(const std::string& entry) {
    const auto number = entryNumber(entry);
    return number ? toInt32(*number) : std::nullopt;
}

double leadingNumber(const std::string& text) {
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos)
        return 0.0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    auto isDigit = [&](std::size_t k) {
        return k < text.size() && text[k] >= '0' && text[k] <= '9';
    };
    std::string number;
    while (isDigit(i))
        number += text[i++];
    if (i < text.size() && text[i] == '.') {
        number += '.';
        ++i;
        while (isDigit(i))
            number += text[i++];
    }
    if (number.empty() || number == ".")
        return 0.0;
    if (number.front() == '.')
        number.insert(number.begin(), '0');
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t k = i + 1;
        std::string exponent = "e";
        if (k < text.size() && (text[k] == '+' || text[k] == '-'))
            exponent += text[k++];
        if (isDigit(k)) {
            while (isDigit(k))
                exponent += text[k++];
            number += exponent;
        }
    }
    double value = 0.0;
    const auto res = std::from_chars(number.data(), number.data() + number.size(), value);
    if (res.ec != std::errc())  // out of any slider's range, or 0
        value = tooSmall(number, false) ? 0.0 : HUGE_VAL;
    return negative ? -value : value;
}

}  // namespace chroma
