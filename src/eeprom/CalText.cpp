#include "CalText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "EepromError.h"
#include "NumberConversion.h"
#include "OleDate.h"

namespace chroma {

std::string formatSingle(float value) {
    if (!std::isfinite(value))
        return "0";  // a single in a calibration is always finite
    if (value == 0.0f)
        return "0";
    char buf[64];
    // Shortest text that reads back as the same single; when that needs more
    // than seven digits, seven digits rounded.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    auto mantissaDigits = [](const std::string& s) {
        std::size_t n = 0;
        for (char c : s.substr(0, s.find('e')))
            if (c >= '0' && c <= '9')
                ++n;
        return n;
    };
    if (mantissaDigits(sci) > 7) {
        res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 6);
        sci.assign(buf, res.ptr);
    }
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

double parseNumber(std::string_view text) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    std::string t(text);
    if (!t.empty() && t[0] == '+')
        t.erase(0, 1);
    // from_chars takes no leading '+' and needs a digit before the point
    bool negative = false;
    if (!t.empty() && t[0] == '-') {
        negative = true;
        t.erase(0, 1);
    }
    if (!t.empty() && t[0] == '.')
        t.insert(0, "0");
    for (char& c : t)
        if (c == 'E')
            c = 'e';
    double value = 0.0;
    const char* first = t.data();
    const char* last = t.data() + t.size();
    auto res = std::from_chars(first, last, value);
    if (t.empty() || res.ec != std::errc{} || res.ptr != last || !std::isfinite(value))
        throw EepromError(EepromError::Kind::Conversion, "not a number: " + std::string(text));
    return negative ? -value : value;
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

bool CalFileReader::atEnd() const {
    return pos_ >= content_.size();
}

std::string CalFileReader::nextItem(ItemKind& kind) {
    if (atEnd())
        throw EepromError(EepromError::Kind::EndOfFile, "input past end of file");
    auto peek = [&]() -> char { return pos_ < content_.size() ? content_[pos_] : '\0'; };
    auto isLineEnd = [](char c) { return c == '\r' || c == '\n'; };
    auto consumeLineEnd = [&]() {
        if (peek() == '\r')
            ++pos_;
        if (peek() == '\n')
            ++pos_;
    };

    while (peek() == ' ' || peek() == '\t')
        ++pos_;
    std::string item;
    kind = ItemKind::Plain;
    if (peek() == '"' || peek() == '#') {
        const char close = peek();
        kind = close == '"' ? ItemKind::Quoted : ItemKind::Date;
        ++pos_;
        while (!atEnd() && peek() != close && !(kind == ItemKind::Date && isLineEnd(peek())))
            item.push_back(content_[pos_++]);
        if (peek() == close)
            ++pos_;
        // anything between the closing mark and the separator is dropped
        while (!atEnd() && peek() != ',' && !isLineEnd(peek()))
            ++pos_;
    } else {
        while (!atEnd() && peek() != ',' && !isLineEnd(peek()))
            item.push_back(content_[pos_++]);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t'))
            item.pop_back();
    }
    // The separator: a comma (a line end right after it is then the next,
    // empty, item) or a line end.
    if (peek() == ',')
        ++pos_;
    else
        consumeLineEnd();
    return item;
}

std::string CalFileReader::readString() {
    ItemKind kind;
    return nextItem(kind);
}

double CalFileReader::readNumber() {
    ItemKind kind;
    const std::string item = nextItem(kind);
    if (kind != ItemKind::Plain)
        throw EepromError(EepromError::Kind::Conversion, "not a number: " + item);
    return parseNumber(item);
}

std::int16_t CalFileReader::readInt16() {
    const double v = readNumber();
    const auto i = toInt16(v);
    if (!i)
        throw EepromError(EepromError::Kind::Conversion, "not a 16-bit integer");
    return *i;
}

double CalFileReader::readDate() {
    ItemKind kind;
    const std::string item = nextItem(kind);
    const auto date = parseOleDate(item);
    if (!date)
        throw EepromError(EepromError::Kind::Conversion, "not a date: " + item);
    return *date;
}

}  // namespace chroma
