// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "Presentation.h"

#include <cmath>
#include <cstdlib>

#include "Chromaticity.h"
#include "NumberConversion.h"
#include "NumberFormat.h"

namespace chroma {

namespace {
constexpr SlotFormat kSlots[kSlotCount] = {
    {"Red=    ", nullptr, "", 1.0},
    {"Green=  ", nullptr, "", 1.0},
    {"Blue=   ", nullptr, "", 1.0},
    {"Clear=    ", "###.00", " %/value", 100.0},
    {"x=      ", "###.0000", "", 1.0},
    {"y=      ", "###.0000", "", 1.0},
    {"CCT=    ", "####", "", 1.0},
    {"u=      ", "###.0000", "", 1.0},
    {"v=      ", "###.0000", "", 1.0},
    {"Duv=    ", "###.0000", "", 1.0},
    {"Lux=    ", "####.0", "", 1.0},
    {"X=      ", "####.0", "", 1.0},
    {"Y=      ", "####.0", "", 1.0},
    {"Z=      ", "####.0", "", 1.0},
    {"Raw Red=    ", "####0", "", 1.0},
    {"Raw Green=  ", "####0", "", 1.0},
    {"Raw Blue=   ", "####0", "", 1.0},
    {"Red Noise=   ", "##0.0", " %/value", 1.0},
    {"Green Noise= ", "##0.0", " %/value", 1.0},
    {"Blue Noise=  ", "##0.0", " %/value", 1.0},
    {"Card FSR=", "######.0", "", 1.0},
    {"DUT FSR=  ", "######.0", "", 1.0},
    {"", "####.0", "", 1.0},
};

}  // namespace

const SlotFormat& slotFormat(int slot) {
    return kSlots[slot < 0 ? 0 : (slot > 22 ? 22 : slot)];
}

std::optional<std::string> slotText(int slot, double value, double gainAdjustPercent,
                                    double displayScale) {
    if (slot < 0 || slot >= kSlotCount)
        return std::nullopt;
    const SlotFormat& f = kSlots[slot];
    if (slot >= 10 && slot <= 13)
        value = (gainAdjustPercent / 100.0 + 1.0) * value * displayScale;
    value *= f.factor;
    const char* pattern = f.pattern;
    if (!pattern) {
        // chosen before formatting: 9.999 takes "####.00" and shows 10.00
        if (value < 1.0)
            pattern = "####.000";
        else if (value < 10.0)
            pattern = "####.00";
        else
            pattern = "####.0";
    }
    const auto number = formatPattern(value, pattern);
    if (!number)
        return std::nullopt;
    return std::string(f.prefix) + *number + f.suffix;
}

std::string outOfRangeText(int slot) {
    return std::string(slotFormat(slot).prefix) + "out of range";
}

const char* slotTooltip(int slot) {
    static constexpr const char* kTips[kSlotCount] = {
        "Red channel in range units (r.u.): its code scaled so that the largest code reads the "
        "range's full scale (the mean of the last readings while averaging)",
        "Green channel in range units (r.u.): its code scaled so that the largest code reads the "
        "range's full scale (the mean of the last readings while averaging)",
        "Blue channel in range units (r.u.): its code scaled so that the largest code reads the "
        "range's full scale (the mean of the last readings while averaging)",
        "Clear channel, % of the value",
        "CIE 1931 chromaticity x",
        "CIE 1931 chromaticity y",
        "Correlated colour temperature, K (searched from 1500 K to 15000 K)",
        "CIE 1960 UCS chromaticity u",
        "CIE 1960 UCS chromaticity v",
        "Distance from the Planckian locus in CIE 1960 u, v (positive above it)",
        "Illuminance, lx (Y with the gain adjustment)",
        "CIE 1931 tristimulus X (on the scale of Y in lux)",
        "CIE 1931 tristimulus Y, lux",
        "CIE 1931 tristimulus Z (on the scale of Y in lux)",
        "Red conversion code, 0 to the resolution's largest code",
        "Green conversion code, 0 to the resolution's largest code",
        "Blue conversion code, 0 to the resolution's largest code",
        "Noise of the red readings: standard deviation, % of their mean",
        "Noise of the green readings: standard deviation, % of their mean",
        "Noise of the blue readings: standard deviation, % of their mean",
        "Card FSR: the card's full-scale lux in this range, for this light: the illuminance at "
        "which the fullest channel of the card's sensor reaches its largest code, lx",
        "DUT FSR: the full-scale lux of the device under test (the sensor the card's "
        "calibration is for) in this range: the card's full scale divided by the range's card "
        "gain, lx",
        "Infrared",
    };
    return slot >= 0 && slot < kSlotCount ? kTips[slot] : "";
}

const char* slotUnit(int slot) {
    static constexpr const char* kUnits[kSlotCount] = {
        "r.u.", "r.u.", "r.u.",   "",       "",       "", "K", "", "",   "",   "lx", "",
        "lx",   "",     "counts", "counts", "counts", "", "",  "", "lx", "lx", "",
    };
    return slot >= 0 && slot < kSlotCount ? kUnits[slot] : "";
}

std::string readingWarning(const std::array<std::int32_t, 3>& codes, std::int32_t maxCode) {
    static constexpr const char* kNames[3] = {"Red", "Green", "Blue"};
    for (std::size_t c = 0; c < 3; ++c) {
        if (maxCode > 0 && codes[c] >= maxCode)
            return std::string(kNames[c]) +
                   " at full scale: the light is too bright for this range";
    }
    // Within the dark noise there is no light for a channel at 0 to be
    // missing from.
    const bool lit = !readsNoLight({static_cast<double>(codes[0]), static_cast<double>(codes[1]),
                                    static_cast<double>(codes[2])});
    for (std::size_t c = 0; c < 3; ++c) {
        if (lit && codes[c] <= 0)
            return std::string(kNames[c]) + " reads 0: x, y, CCT and Duv are not reliable";
    }
    return {};
}

std::string readingStatusText(const Measurement& m) {
    std::array<std::int32_t, 3> codes{};
    for (std::size_t c = 0; c < 3; ++c)
        codes[c] = toInt32(m.codes[c]).value_or(0);
    const std::uint8_t flags = m.allFlags();
    const std::string channels = readingWarning(codes, m.maxCode);
    if ((flags & kFlagSaturated) && !channels.empty())
        return channels;
    if (flags & kFlagFloored)
        return kFlooredText;
    if (flags & kFlagNegative)
        return kNegativeText;
    if (!channels.empty())
        return channels;
    if (!m.chromaticity)
        return kNoLightText;
    return {};
}

bool slotInDoubt(int slot, std::uint8_t flags) {
    const bool derived = (slot >= slotIndex(Slot::x) && slot <= slotIndex(Slot::Z)) ||
                         slot == slotIndex(Slot::CardFsr) || slot == slotIndex(Slot::DutFsr);
    const bool chromaticity = slot >= slotIndex(Slot::x) && slot <= slotIndex(Slot::Duv);
    if (flags & (kFlagSaturated | kFlagFloored | kFlagNegative))
        return derived;
    if (flags & kFlagDarkChannel)
        return chromaticity;
    return false;
}

std::string gainAdjustCaption(int scrollValue) {
    const double gain = scrollValue / 10.0;
    std::string text = formatPattern(std::fabs(gain), "##0.0").value_or("0.0");
    if (gain > 0)
        text = "+" + text;
    if (gain < 0)
        text = "-" + text;
    return text + "%";
}

}  // namespace chroma
