// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "CalText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "EepromError.h"
#include "OleDate.h"
#include "TextEntry.h"

namespace chroma {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string quoted(std::string_view text) {
    return "\"" + shownInMessage(text) + "\"";
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// For a number text (no sign) that a single cannot hold: whether it is too
// large rather than too small, i.e. whether its first significant digit
// stands for a power of ten of 0 or more.
bool tooLarge(std::string_view t) {
    std::size_t i = 0;
    long long power = 0;
    bool found = false;
    while (i < t.size() && isDigit(t[i])) {
        if (!found && t[i] != '0') {
            found = true;
            power = -1;
        }
        if (found)
            ++power;
        ++i;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        long long place = -1;
        while (i < t.size() && isDigit(t[i])) {
            if (!found && t[i] != '0') {
                found = true;
                power = place;
            }
            --place;
            ++i;
        }
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        const bool negative = i < t.size() && t[i] == '-';
        if (i < t.size() && (t[i] == '-' || t[i] == '+'))
            ++i;
        long long exponent = 0;
        while (i < t.size() && isDigit(t[i])) {
            if (exponent < 1'000'000'000)
                exponent = exponent * 10 + (t[i] - '0');
            ++i;
        }
        power += negative ? -exponent : exponent;
    }
    return found && power >= 0;
}

}  // namespace

std::string formatSingle(float value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Inf" : "Inf";
    if (value == 0.0f)
        return std::signbit(value) ? "-0" : "0";
    // The shortest digits that read back as the same single (nine at most).
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    // sci: [-]d[.ddd]e[+-]XX
    const bool negative = sci[0] == '-';
    const std::size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
        if (c != '.')
            digits.push_back(c);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int exponent = std::stoi(sci.substr(e + 1));

    std::string out = negative ? "-" : "";
    const double magnitude = std::fabs(static_cast<double>(value));
    if (magnitude >= 1e7 || magnitude < 1e-5) {
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        char ex[16];
        std::snprintf(ex, sizeof ex, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + ex;
    }
    const int point = exponent + 1;  // digits before the decimal point
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        return out + digits;
    }
    if (static_cast<int>(digits.size()) <= point) {
        out += digits;
        out.append(static_cast<std::size_t>(point) - digits.size(), '0');
        return out;
    }
    return out + digits.substr(0, static_cast<std::size_t>(point)) + "." +
           digits.substr(static_cast<std::size_t>(point));
}

float parseSingle(std::string_view text) {
    text = trimmed(text);
    auto refuse = [&](const char* what) {
        throw EepromError(EepromError::Kind::Conversion, quoted(text) + what);
    };
    std::string_view t = text;
    if (!t.empty() && t.front() == '+') {
        // from_chars takes no '+'; a sign after it is no number
        t.remove_prefix(1);
        if (!t.empty() && (t.front() == '+' || t.front() == '-'))
            refuse(" is not a number");
    }
    // Straight to the nearest single: rounding through a double first could
    // land one step off.
    float value = 0.0f;
    const char* last = t.data() + t.size();
    const auto res = std::from_chars(t.data(), last, value, std::chars_format::general);
    if (t.empty() || res.ptr != last ||
        (res.ec != std::errc{} && res.ec != std::errc::result_out_of_range))
        refuse(" is not a number");
    if (res.ec == std::errc::result_out_of_range) {
        const bool negative = t.front() == '-';
        if (tooLarge(negative ? t.substr(1) : t))
            refuse(" is too large for a single");
        value = negative ? -0.0f : 0.0f;  // too small for any single: zero
    }
    if (!std::isfinite(value))
        refuse(" is not a finite number");
    return value;
}

void CalFileWriter::label(std::string_view text) {
    text_ += '"';
    text_ += text;
    text_ += "\",";
}

void CalFileWriter::integer(long value) {
    text_ += std::to_string(value) + ",";
}

void CalFileWriter::single(float value) {
    text_ += formatSingle(value) + ",";
}

void CalFileWriter::date(double oleDate) {
    text_ += "#" + formatOleDate(oleDate) + "#,";
}

void CalFileWriter::endLine() {
    text_ += "\r\n";
}

std::string CalFileReader::where(std::size_t item) const {
    std::string text = "line " + std::to_string(lineNumber_);
    if (!lineName_.empty())
        text += " (\"" + lineName_ + "\")";
    if (item > 0)
        text += ", item " + std::to_string(item);
    return text;
}

void CalFileReader::refuse(std::size_t item, const std::string& what) const {
    throw EepromError(EepromError::Kind::Conversion, where(item) + ": " + what);
}

std::vector<CalFileReader::Item> CalFileReader::line(std::string_view label, bool labelled,
                                                     std::size_t count) {
    ++lineNumber_;
    lineName_ = std::string(label);
    valuesEnd_ = pos_;
    if (pos_ >= content_.size())
        refuse(0, "the line is missing");
    const std::size_t start = pos_;
    const std::size_t newline = content_.find('\n', pos_);
    std::size_t end = newline == std::string::npos ? content_.size() : newline;
    pos_ = newline == std::string::npos ? content_.size() : newline + 1;
    if (end > start && content_[end - 1] == '\r')
        --end;

    std::vector<Item> items;
    const std::string_view text(content_.data() + start, end - start);
    std::size_t from = 0;
    while (true) {
        std::size_t comma = text.find(',', from);
        if (comma == std::string_view::npos)
            comma = text.size();
        std::string_view item = text.substr(from, comma - from);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
            item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t'))
            item.remove_suffix(1);
        items.push_back({item, start + comma});
        if (comma == text.size())
            break;
        from = comma + 1;
    }
    // The comma after the last item leaves an empty piece: no item.
    if (items.size() > 1 && items.back().text.empty())
        items.pop_back();
    if (items.size() == 1 && items.front().text.empty() && (labelled || count > 0))
        refuse(0, "the line is empty");
    if (labelled) {
        const std::string expected = "\"" + std::string(label) + "\"";
        if (items.front().text != expected)
            refuse(0, "the line begins with " + shownInMessage(items.front().text) +
                          " instead of the label " + expected);
        items.erase(items.begin());
    }
    return items;
}

namespace {
std::string holds(std::size_t count, const char* noun) {
    if (count == 0)
        return std::string("(the line holds no ") + noun + "s)";
    return "(the line holds " + std::to_string(count) + " " + noun + (count == 1 ? ")" : "s)");
}
}  // namespace

std::vector<float> CalFileReader::singles(std::string_view label, std::size_t count) {
    return readSingles(label, true, count);
}

std::vector<float> CalFileReader::unlabelledSingles(std::string_view section, std::size_t count) {
    return readSingles(section, false, count);
}

std::vector<float> CalFileReader::readSingles(std::string_view label, bool labelled,
                                              std::size_t count) {
    const std::vector<Item> items = line(label, labelled, count);
    std::vector<float> values;
    for (std::size_t k = 0; k < count; ++k) {
        if (k >= items.size() || items[k].text.empty())
            refuse(k + 1, "the number is missing");
        try {
            values.push_back(parseSingle(items[k].text));
        } catch (const EepromError& e) {
            refuse(k + 1, e.what());
        }
        valuesEnd_ = items[k].end;
    }
    if (items.size() > count)
        refuse(count + 1,
               quoted(items[count].text) + " is one item too many " + holds(count, "number"));
    return values;
}

double CalFileReader::date(std::string_view label) {
    const std::vector<Item> items = line(label, true, 1);
    if (items.empty() || items.front().text.empty())
        refuse(1, "the date is missing");
    const std::string_view text = items.front().text;
    std::optional<double> value;
    if (text.size() >= 2 && text.front() == '#' && text.back() == '#')
        value = parseOleDate(std::string(text.substr(1, text.size() - 2)));
    if (!value)
        refuse(1, quoted(text) + " is not a date");
    valuesEnd_ = items.front().end;
    if (items.size() > 1)
        refuse(2, quoted(items[1].text) + " is one item too many " + holds(1, "date"));
    return *value;
}

void CalFileReader::expectEnd() {
    while (pos_ < content_.size()) {
        ++lineNumber_;
        lineName_.clear();
        const std::size_t newline = content_.find('\n', pos_);
        const std::size_t end = newline == std::string::npos ? content_.size() : newline;
        const std::string_view text = trimmed(std::string_view(content_).substr(pos_, end - pos_));
        pos_ = newline == std::string::npos ? content_.size() : newline + 1;
        if (!text.empty())
            refuse(0, "unexpected text after the last line: " + quoted(text));
    }
}

}  // namespace chroma
