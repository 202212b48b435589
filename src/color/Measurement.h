// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// One reading of the meter as numbers: what the main window shows in its value
// slots, what the log writes and what the other windows take from it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace chroma {

// The main window's value slots, in their order (the slot numbers are part of
// the window's interface: the white point window asks for slots by number).
enum class Slot : int {
    Red = 0,
    Green,
    Blue,
    Clear,
    x,
    y,
    Cct,
    u,
    v,
    Duv,
    Lux,
    X,
    Y,
    Z,
    RawRed,
    RawGreen,
    RawBlue,
    RedNoise,
    GreenNoise,
    BlueNoise,
    CardFsr,
    DutFsr,
    Ir,
};
inline constexpr int kSlotCount = 23;
constexpr int slotIndex(Slot s) {
    return static_cast<int>(s);
}
constexpr std::size_t at(Slot s) {
    return static_cast<std::size_t>(s);
}
using SlotValues = std::array<double, kSlotCount>;

struct Xyz {
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
};

// CIE 1931 x, y and CIE 1960 u, v of one reading.
struct Chromaticity {
    double x = 0.0;
    double y = 0.0;
    double u = 0.0;
    double v = 0.0;
};

// The most a channel's conversion code reads with no light on the sensor, at
// any resolution (the converter's dark noise is in codes, whatever the
// conversion time). The card's dark readings carry about half a code of noise
// (rms) on each channel: rounded, a channel reads 1 on about one reading in
// nine and 2 on one in nine hundred (three times the noise); 3, five times
// the noise, comes once in millions of readings. A reading of codes no higher than this
// cannot be told from darkness, and its chromaticity would be the noise's: at
// 2 codes one code more or less moves a channel by half its value, so the
// point could lie anywhere in the diagram.
inline constexpr double kDarkNoiseCodes = 2.0;

// No channel's code above kDarkNoiseCodes: the sensor sees no light, and the
// reading has no x, y, u, v, CCT or Duv, as one of X + Y + Z not above 0.
bool readsNoLight(const std::array<double, 3>& codes);

// What makes a reading one that cannot stand for the light, as the log's
// flags column names them (in this order, separated by '|').
enum ReadingFlag : std::uint8_t {
    // "saturated": a channel's code reached the resolution's largest: the
    // light was cut off and every value made from it reads too low.
    kFlagSaturated = 1,
    // "floored": the calibration gave X, Y or Z below 0 (the channels do not
    // fit it: a channel saturated, noise in the dark) and took it as 0.
    kFlagFloored = 2,
    // "negative": X, Y or Z is below 0 (the sRGB matrix keeps the sign).
    kFlagNegative = 4,
    // "dark-channel": a channel reads 0 while another saw light: x, y, CCT
    // and Duv are not reliable.
    kFlagDarkChannel = 8,
};
// A reading of no light (readsNoLight) carries none of them from its numbers:
// within the dark noise a code of 0 beside one of 1, or an X, Y or Z a little
// below 0, is what darkness reads, and the reading shows no chromaticity to
// be unreliable; its X, Y, Z and lux stand as read.
inline constexpr std::uint8_t kAllReadingFlags =
    kFlagSaturated | kFlagFloored | kFlagNegative | kFlagDarkChannel;

// The flags as the log writes them: "saturated|floored"; empty for none.
std::string readingFlagsText(std::uint8_t flags);
// The flags of such a text (an empty text: none); none for a word that is
// not a flag (the word in unknownWord when given).
std::optional<std::uint8_t> readingFlagsFromText(const std::string& text,
                                                 std::string* unknownWord = nullptr);

struct Measurement {
    double seconds = 0.0;              // since the program started
    std::int32_t range = 0;            // the range the channels were read in
    std::array<double, 3> channels{};  // red, green, blue in range units (the mean when averaging)
    std::array<double, 3> codes{};     // red, green, blue conversion codes
    std::array<double, 3> noise{};     // red, green, blue noise, percent of the mean
    Xyz xyz;
    std::optional<Chromaticity> chromaticity;  // none when X + Y + Z is not above 0
    std::optional<double> cct;                 // kelvin; none where it has no meaning
    std::optional<double> duv;                 // with the CCT
    double lux = 0.0;
    double cardFullScale = 0.0;  // the lux at which the largest code would reach the top
    double dutFullScale = 0.0;   // the card full scale over the range's card gain
    std::int32_t maxCode = 0;    // the largest code of the resolution read in (0: not known)
    // Flags found when the reading was made that its numbers cannot show
    // (floored), or read back from a file whose lines lack the maximum code;
    // allFlags() adds those the numbers show.
    std::uint8_t flags = 0;

    // A channel's code reached the resolution's largest: the light was cut
    // off and the reading is too low.
    bool saturated() const;
    // One channel reads 0 while another saw light: x, y, CCT and Duv are not
    // reliable.
    bool channelDark() const;
    // The channels' codes are within the dark noise (readsNoLight).
    bool noLight() const { return readsNoLight(codes); }
    // Every ReadingFlag of the reading: the stored ones and those its codes
    // and X, Y, Z show.
    std::uint8_t allFlags() const;
    // None of them: the reading stands for the light (a sound reading).
    bool valid() const { return allFlags() == 0; }
};

// Whether the slots hold a reading with a chromaticity: the channels saw
// light (one of the codes' slots RawRed, RawGreen, RawBlue above
// kDarkNoiseCodes) and X + Y + Z is above 0. Without one the slots x, y, u, v
// still hold an earlier reading's.
bool slotsHaveChromaticity(const SlotValues& reading);

// Whether the CCT and Duv of a reading (slots Cct and Duv) mean anything,
// judged from the reading's other slots: it has a chromaticity
// (slotsHaveChromaticity), x, y lie in the chromaticity
// domain, the CCT search ended strictly inside 1500 K to 15000 K (the
// search returns an end negated) and |Duv| is at most 0.05 (kDuvLimit).
// Without light the chromaticity slots still hold an earlier reading's x, y,
// so their CCT is not this one's.
bool cctHasMeaning(const SlotValues& reading);

// The reading the slots hold, with what has no meaning left out (see
// cctHasMeaning; x, y, u, v without slotsHaveChromaticity), read with the
// largest code maxCode; flags those the slots cannot show (kFlagFloored).
Measurement measurementFromSlots(const SlotValues& slots, double seconds, std::int32_t range,
                                 std::int32_t maxCode = 0, std::uint8_t flags = 0);

// The measurement log: its header, and the line of a reading in the header's
// order, each number with the digits to read it back exactly; a value the
// reading does not have (cct and duv without meaning, x, y, u, v without
// light or below the dark noise) is an empty field. The last column, flags, holds the reading's
// flags (readingFlagsText of allFlags()), empty for a sound reading.
std::string measurementCsvHeader();
std::string measurementCsvLine(const Measurement& m);
// The same line with each number written by `number`.
std::string measurementCsvLine(const Measurement& m,
                               const std::function<std::string(double)>& number);

}  // namespace chroma
