// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The values typed into boxes: the main window's IR compensation box and the
// white point window's boxes beside its sliders (red, green, blue, and the
// scale). A box takes its entry at the first carriage return.
//
// The compensation: an entry is taken exactly when it is one number (blanks
// around it, a sign, decimals, an exponent, or hexadecimal digits after 0x)
// that rounds to a 32-bit integer; it is read as the C library reads it,
// halves to the even neighbour, and the number shown for it reads back the
// same. The white point boxes, in the real window: the slider moves only for
// an entry that has its carriage return, to the value the entry's leading
// number rounds to, never outside its range; an entry refused leaves it where
// it was; and what the box shows afterwards, typed again, leaves slider and
// box as they are.
//
// Input: byte 0 chooses the white point box (0 to 3, its low two bits); the
// rest is the text typed, the same text for the compensation box.
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "MessageBoxes.h"
#include "NullWhitePointHost.h"
#include "NumberConversion.h"
#include "TextEntry.h"
#include "WhitePointHost.h"
#include "frmWhitePoint.h"

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_typed_entries: %s\n", what);
        std::abort();
    }
}

bool blank(char c) {
    return c == ' ' || c == '\t';
}

// The whole entry (blanks around it) as strtod reads it in the C locale;
// nothing when strtod does not take all of it. A number too small for a
// double reads as 0, one too large as an infinity.
std::optional<double> wholeNumber(const std::string& entry) {
    std::size_t first = 0, last = entry.size();
    while (first < last && blank(entry[first]))
        ++first;
    while (last > first && blank(entry[last - 1]))
        --last;
    if (first == last)
        return std::nullopt;
    const std::string text = entry.substr(first, last - first);
    // strtod skips other white space of its own, and reads "nan(...)", "inf"
    // and "infinity", none of which is a compensation.
    const char c = text[0];
    if (c == '\n' || c == '\v' || c == '\f' || c == '\r')
        return std::nullopt;
    if (text.find('\0') != std::string::npos)
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size())
        return std::nullopt;
    return value;
}

void checkCompensation(const std::string& typed) {
    std::string entry = typed;
    if (chroma::cutAtReturn(entry) == 0)
        return;  // typing in progress
    const std::optional<std::int32_t> taken = chroma::compensationEntry(entry);
    const std::optional<double> number = wholeNumber(entry);
    std::optional<std::int32_t> expected;
    if (number && std::isfinite(*number)) {
        const double r = chroma::roundHalfEven(*number);
        if (r >= std::numeric_limits<std::int32_t>::min() &&
            r <= std::numeric_limits<std::int32_t>::max())
            expected = static_cast<std::int32_t>(r);
    }
    check(taken == expected, "a compensation entry not read as the number it is");
    if (taken)
        check(chroma::compensationEntry(std::to_string(*taken)) == taken,
              "the compensation shown does not read back");
}

chroma::frmWhitePoint* window = nullptr;

// The leading number of an entry as strtod reads it, for an entry that is
// only decimal: nothing when strtod could read it as something else
// (hexadecimal, an infinity, not a number) or would skip other white space.
std::optional<double> leadingDecimal(const std::string& entry) {
    std::size_t i = 0;
    while (i < entry.size() && blank(entry[i]))
        ++i;
    if (i < entry.size() && std::isspace(static_cast<unsigned char>(entry[i])))
        return std::nullopt;
    for (const char c : entry)
        if (c == 'x' || c == 'X' || c == 'n' || c == 'N' || c == 'i' || c == 'I' || c == '\0')
            return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(entry.c_str() + i, &end);
    return end == entry.c_str() + i ? 0.0 : value;
}

void checkWhitePointBox(int index, const std::string& typed) {
    auto* box = window->findChild<QLineEdit*>(QStringLiteral("tbRGB_%1").arg(index));
    auto* slider = window->findChild<QScrollBar*>(QStringLiteral("hscRGB_%1").arg(index));
    check(box && slider, "the box or its slider is missing");
    const int before = slider->value();
    const QString shownBefore = box->text();
    window->tbRGB_Change(index, typed);
    std::string entry = typed;
    if (chroma::cutAtReturn(entry) == 0) {
        check(slider->value() == before, "the slider moved while typing");
        return;
    }
    const int after = slider->value();
    check(after >= slider->minimum() && after <= slider->maximum(), "a slider outside its range");
    if (const std::optional<double> number = leadingDecimal(entry)) {
        const double wanted = index == 3 ? *number * 1000.0 : *number;
        const std::optional<std::int16_t> v = chroma::toInt16(wanted);
        const bool inRange = v && *v >= slider->minimum() && *v <= slider->maximum();
        check(after == (inRange ? *v : before), "the slider not where the entry put it");
    }
    // What the box shows reads back as the slider's value.
    const QString shown = box->text();
    window->tbRGB_Change(index, shown.toStdString() + "\r");
    check(slider->value() == after, "the value shown does not read back");
    check(box->text() == shown, "the box changed on its own value");
    (void)shownBefore;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    // the white point window needs nothing of a main window for its boxes
    static chroma::test::NullWhitePointHost host(1);
    static chroma::ScriptedMessageBoxes messages;
    window = new chroma::frmWhitePoint(host, messages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string typed(reinterpret_cast<const char*>(data) + 1, size - 1);
    checkCompensation(typed);
    checkWhitePointBox(data[0] & 3, typed);
    return 0;
}
