// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "Measurement.h"

#include <algorithm>

#include "Chromaticity.h"
#include "NumberFormat.h"

namespace chroma {

bool readsNoLight(const std::array<double, 3>& codes) {
    return std::none_of(codes.begin(), codes.end(),
                        [](double code) { return code > kDarkNoiseCodes; });
}

bool slotsHaveChromaticity(const SlotValues& r) {
    return !readsNoLight({r[at(Slot::RawRed)], r[at(Slot::RawGreen)], r[at(Slot::RawBlue)]}) &&
           r[at(Slot::X)] + r[at(Slot::Y)] + r[at(Slot::Z)] > 0.0;
}

bool cctHasMeaning(const SlotValues& r) {
    return slotsHaveChromaticity(r) && inChromaticityDomain(r[at(Slot::x)], r[at(Slot::y)]) &&
           cctInSearchRange(r[at(Slot::Cct)]) && duvWithinLimit(r[at(Slot::Duv)]);
}

namespace {
struct FlagWord {
    std::uint8_t flag;
    const char* word;
};
constexpr FlagWord kFlagWords[] = {
    {kFlagSaturated, "saturated"},
    {kFlagFloored, "floored"},
    {kFlagNegative, "negative"},
    {kFlagDarkChannel, "dark-channel"},
};
constexpr char kFlagSeparator = '|';
}  // namespace

std::string readingFlagsText(std::uint8_t flags) {
    std::string text;
    for (const FlagWord& f : kFlagWords) {
        if (!(flags & f.flag))
            continue;
        if (!text.empty())
            text += kFlagSeparator;
        text += f.word;
    }
    return text;
}

std::optional<std::uint8_t> readingFlagsFromText(const std::string& text,
                                                 std::string* unknownWord) {
    std::uint8_t flags = 0;
    if (text.empty())
        return flags;
    std::size_t from = 0;
    while (true) {
        const std::size_t end = std::min(text.find(kFlagSeparator, from), text.size());
        const std::string word = text.substr(from, end - from);
        const auto known = std::find_if(std::begin(kFlagWords), std::end(kFlagWords),
                                        [&](const FlagWord& f) { return word == f.word; });
        if (known == std::end(kFlagWords)) {
            if (unknownWord)
                *unknownWord = word;
            return std::nullopt;
        }
        flags |= known->flag;
        if (end == text.size())
            return flags;
        from = end + 1;
    }
}

bool Measurement::saturated() const {
    return (flags & kFlagSaturated) ||
           (maxCode > 0 && std::any_of(codes.begin(), codes.end(), [this](double code) {
                return code >= static_cast<double>(maxCode);
            }));
}

bool Measurement::channelDark() const {
    return (flags & kFlagDarkChannel) ||
           (!noLight() &&
            std::any_of(codes.begin(), codes.end(), [](double c) { return c <= 0.0; }));
}

std::uint8_t Measurement::allFlags() const {
    std::uint8_t all = flags;
    if (saturated())
        all |= kFlagSaturated;
    if (!noLight() && (xyz.X < 0.0 || xyz.Y < 0.0 || xyz.Z < 0.0))
        all |= kFlagNegative;
    if (channelDark())
        all |= kFlagDarkChannel;
    return all;
}

Measurement measurementFromSlots(const SlotValues& s, double seconds, std::int32_t range,
                                 std::int32_t maxCode, std::uint8_t flags) {
    Measurement m;
    m.flags = flags;
    m.seconds = seconds;
    m.range = range;
    m.channels = {s[at(Slot::Red)], s[at(Slot::Green)], s[at(Slot::Blue)]};
    m.codes = {s[at(Slot::RawRed)], s[at(Slot::RawGreen)], s[at(Slot::RawBlue)]};
    m.noise = {s[at(Slot::RedNoise)], s[at(Slot::GreenNoise)], s[at(Slot::BlueNoise)]};
    m.xyz = {s[at(Slot::X)], s[at(Slot::Y)], s[at(Slot::Z)]};
    if (slotsHaveChromaticity(s))
        m.chromaticity =
            Chromaticity{s[at(Slot::x)], s[at(Slot::y)], s[at(Slot::u)], s[at(Slot::v)]};
    if (cctHasMeaning(s)) {
        m.cct = s[at(Slot::Cct)];
        m.duv = s[at(Slot::Duv)];
    }
    m.lux = s[at(Slot::Lux)];
    m.cardFullScale = s[at(Slot::CardFsr)];
    m.dutFullScale = s[at(Slot::DutFsr)];
    m.maxCode = maxCode;
    return m;
}

namespace {
std::string csvNumber(double v) {
    return formatRoundTrip(v).value_or("");
}
}  // namespace

std::string measurementCsvHeader() {
    return "time_s,range,red,green,blue,raw_red,raw_green,raw_blue,noise_red,noise_green,"
           "noise_blue,X,Y,Z,x,y,u,v,cct,duv,lux,flags";
}

std::string measurementCsvLine(const Measurement& m) {
    return measurementCsvLine(m, csvNumber);
}

std::string measurementCsvLine(const Measurement& m,
                               const std::function<std::string(double)>& number) {
    std::string line = number(m.seconds) + "," + std::to_string(m.range);
    const auto field = [&](std::optional<double> value) {
        line += ",";
        if (value)
            line += number(*value);
    };
    for (const auto& group : {m.channels, m.codes, m.noise})
        for (double value : group)
            field(value);
    field(m.xyz.X);
    field(m.xyz.Y);
    field(m.xyz.Z);
    const auto& c = m.chromaticity;
    field(c ? std::optional(c->x) : std::nullopt);
    field(c ? std::optional(c->y) : std::nullopt);
    field(c ? std::optional(c->u) : std::nullopt);
    field(c ? std::optional(c->v) : std::nullopt);
    field(m.cct);
    field(m.duv);
    field(m.lux);
    // the words need no quoting: letters, '-' and '|'
    line += "," + readingFlagsText(m.allFlags());
    return line;
}

}  // namespace chroma
