// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "ucEmuUsb.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace chroma::transport {

namespace {

std::string trimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Locale-independent: the program's locale may use a decimal comma.
std::optional<double> parseNumber(const std::string& item) {
    double value = 0;
    const char* first = item.data();
    const char* last = first + item.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // Text left after the number, as in 1.5x, is refused through ptr, and the finite check is
    // needed because from_chars accepts inf and nan.
    if (item.empty() || ec != std::errc{} || ptr != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

SampleFile parseSampleText(std::string_view text) {
    SampleFile result;
    int lineNumber = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string line(text.substr(at, end - at));
        at = end + 1;
        ++lineNumber;
        // A blank line holds no item; so does a final line break.
        const std::string trimmed = trimBlanks(line);
        if (trimmed.empty())
            continue;
        std::size_t from = 0;
        for (;;) {
            const std::size_t comma = trimmed.find(',', from);
            const std::string item = trimBlanks(trimmed.substr(
                from, comma == std::string::npos ? std::string::npos : comma - from));
            // An empty item fails too, so 1,,2 or a trailing comma rejects the whole text, and the
            // values gathered so far are dropped.
            const std::optional<double> value = parseNumber(item);
            if (!value) {
                result.values.clear();
                result.error =
                    "Not a number in line " + std::to_string(lineNumber) + ": \"" + item + "\"";
                return result;
            }
            result.values.push_back(*value);
            if (comma == std::string::npos)
                break;
            from = comma + 1;
        }
    }
    return result;
}

SampleFile readSampleFile(const std::string& path) {
    // Binary mode keeps the carriage return of a CRLF line end on every platform; trimBlanks
    // strips it.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SampleFile result;
        result.error = "File not found: " + path;
        return result;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parseSampleText(text.str());
}

ucEmuUsb::ucEmuUsb(SharedTransportState& shared, usJungoUsb& bulk, EmulatorLibrary emulator)
    : SharedStateTransport(shared, bulk, "Emulation"), bulk_(bulk), emulator_(emulator) {
    shared_.noDevice = true;
}

void ucEmuUsb::setDecimation(std::int32_t value) {
    if (value != 0 && value < static_cast<std::int32_t>(samples_.size()))
        decimation_ = value;
}

std::int32_t ucEmuUsb::setDevice(std::int32_t value) {
    return emulator_.setDevice != nullptr ? emulator_.setDevice(value) : -1;
}

std::optional<std::string> ucEmuUsb::setDataFile(const std::string& path) {
    SampleFile file = readSampleFile(path);
    if (!file.error.empty())
        return file.error;
    samples_ = std::move(file.values);
    // The library gets a pointer into samples_, whose storage the next successful load replaces,
    // so samples_ must be filled before this call.
    if (emulator_.setData != nullptr)
        emulator_.setData(static_cast<std::int32_t>(samples_.size()), samples_.data());
    return std::nullopt;
}

}  // namespace chroma::transport
