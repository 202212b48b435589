// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "MeasurementCycle.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "Chromaticity.h"
#include "NumberConversion.h"
#include "Speed.h"
#include "Steps.h"
#include "als.h"

namespace chroma {

std::int64_t steadyClockUs() {
    return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
}

RangeLevels rangeLevels(bool highSensitivity, bool lowRangeSelected) {
    if (highSensitivity && lowRangeSelected)
        return {40.0, 120.0};
    return {90.0, 200.0};
}

std::optional<bool> rangeChoice(const std::array<double, 3>& channels, const CycleSettings& s,
                                const RangeLevels& levels) {
    if (s.fixedRange)
        return s.fixedLow;
    double top = channels[0];
    if (channels[1] > top)
        top = channels[1];
    if (channels[2] > top)
        top = channels[2];
    if (top < levels.down)
        return true;
    if (top > levels.up)
        return false;
    return std::nullopt;
}

namespace {

// The temperatures a CCT slot may stand for: a number inside the search for
// itself; a CCT at an end of the search (stored negated: -1500, -15000) for
// that end or any temperature beyond it, or for none at all.
struct CctSpan {
    double low;
    double high;
};
CctSpan cctSpan(double stored) {
    if (stored >= 0)
        return {stored, stored};
    if (-stored <= kCctSearchLowest)
        return {0.0, -stored};
    return {-stored, std::numeric_limits<double>::infinity()};
}

}  // namespace

bool cctMovedBeyondLimit(double reference, double cct) {
    const CctSpan r = cctSpan(reference);
    const CctSpan c = cctSpan(cct);
    // The least move of all the pairs the two spans hold, against 15 % of
    // the reference of that pair: above the reference the highest reference
    // gives the least, below it the lowest.
    if (c.low > r.high)
        return c.low - r.high > kLightChangeShare * r.high;
    if (c.high < r.low)
        return r.low - c.high > kLightChangeShare * r.low;
    return false;  // they may be the same temperature
}

double chromaticityChangeInNoises(const UvWithNoise& a, const UvWithNoise& b) {
    // In CIE 1976 u', v' (v' = 1.5 v), where equal distances look about
    // equally different.
    const double du = b.u - a.u;
    const double dv = 1.5 * (b.v - a.v);
    const double distance = std::hypot(du, dv);
    if (!(distance > 0.0))
        return 0.0;
    double variance = 0.0;
    for (const UvWithNoise* reading : {&a, &b})
        for (const auto& move : reading->moves) {
            const double along = (move[0] * du + 1.5 * move[1] * dv) / distance;
            variance += along * along;
        }
    if (std::isnan(variance))
        return 0.0;
    if (variance == 0.0)
        return std::numeric_limits<double>::infinity();
    return distance / std::sqrt(variance);
}

LightCheck checkLightChange(double reference, double cct, double changeInNoises) {
    if (std::fabs(reference) < 3)
        return {reference == 2 ? cct : reference + 1, false};
    // A current CCT of 0 restarts measuring; otherwise a CCT more than 15 %
    // from the reference, with a chromaticity farther from the reference's
    // than the readings' noise can take it, is a new light.
    if (cct == 0 || (cctMovedBeyondLimit(reference, cct) && changeInNoises > kLightChangeNoises))
        return {0.0, true};
    return {reference, false};
}

MeasurementCycle::MeasurementCycle() : MeasurementCycle(Environment{}) {}

MeasurementCycle::MeasurementCycle(Environment env)
    : env_(std::move(env)),
      colour_(env_.colour ? env_.colour : &colourCorrection()),
      srgb_(env_.srgb ? env_.srgb : &chroma::srgbConverter()) {
    if (!env_.clockUs)
        env_.clockUs = steadyClockUs;
}

// ---------------------------------------------------------------------------
// The sensor's settings

void MeasurementCycle::selectRange(bool low, bool highSensitivity) {
    lowRangeSelected_ = low;
    rangeIndex_ = low ? (highSensitivity ? 2 : 0) : 1;
    if (rangeIndex_ != currentRange_) {
        writeSensorSettings([&] { als::alsSetRange(rangeIndex_); });
        currentRange_ = rangeIndex_;
    }
}

bool MeasurementCycle::selectChannels(bool all) {
    if (all == allChannels_)
        return false;
    writeSensorSettings([&] {
        als::alsSetInputSelect(0);
        als::alsSetInputSelect(all ? 2 : 1);
    });
    allChannels_ = all;
    return true;
}

void MeasurementCycle::applySpeed(int position) {
    const SpeedSetting& s = speedSetting(position);
    std::int32_t e = s.enable4x;
    std::int32_t r = s.resolution;
    writeSensorSettings([&] {
        step([&] { als::alsEnable4x(e); });
        step([&] { als::alsSetResolution(r); });
    });
}

std::int32_t MeasurementCycle::applyCompensation(std::int32_t value) {
    const std::int32_t v = std::clamp(value, 0, 127);
    als::alsSetIRcomp(v);
    if (measuring_)
        compensationValue_ = v;
    return v;
}

void MeasurementCycle::applySensitivity(bool highSensitivity) {
    levels_ = rangeLevels(highSensitivity, lowRangeSelected_);
    selectRange(lowRangeSelected_, highSensitivity);
}

void MeasurementCycle::writeSensorSettings(const std::function<void()>& write) {
    const auto written = [this] {
        settingsWrittenUs_ = env_.clockUs();
        // A mean over readings of two settings would mix their scales.
        for (auto& a : averagers_)
            a.setSize(0);
    };
    try {
        write();
    } catch (...) {
        written();
        throw;
    }
    written();
}

bool MeasurementCycle::sensorHasConverted(int speed) {
    if (!settingsWrittenUs_)
        return true;
    // The chip starts a new conversion when its settings are written; half a
    // conversion more allows for its oscillator running slow.
    const std::int64_t wait = speedSetting(speed).conversionUs * 3 / 2;
    if (env_.clockUs() - *settingsWrittenUs_ < wait)
        return false;
    settingsWrittenUs_.reset();
    return true;
}

void MeasurementCycle::forgetSensorSettings() {
    currentRange_ = -1;
}

std::int16_t MeasurementCycle::compensationFor(int rangeIndex) {
    return colour_->table().compensation.at(static_cast<std::size_t>(rangeIndex));
}

// ---------------------------------------------------------------------------
// Measuring

void MeasurementCycle::store(Slot slot, double value) {
    if (std::isfinite(value))
        slots_[at(slot)] = value;
}

void MeasurementCycle::write(Reading& r, Slot slot, double value) {
    if (!std::isfinite(value))
        return;
    slots_[at(slot)] = value;
    r.written.emplace_back(slot, value);
}

Measurement MeasurementCycle::lastMeasurement(double seconds) const {
    // X, Y or Z a little below 0 within the dark noise is what darkness reads.
    const bool floored = xyzFloored_ && !readsNoLight({value(Slot::RawRed), value(Slot::RawGreen),
                                                       value(Slot::RawBlue)});
    return measurementFromSlots(slots_, seconds, readingRange_, maxCode_,
                                floored ? std::uint8_t{kFlagFloored} : std::uint8_t{0});
}

bool MeasurementCycle::readChannels(const CycleSettings& s, Reading& r) {
    step([&] { als::alsSelectSensor(); });
    std::int32_t fullScale = 0;
    step([&] {
        const std::int32_t n = als::alsGetNrange();
        std::vector<std::int32_t> list(static_cast<std::size_t>(std::max(n, 0)));
        als::alsGetRangeList(list);
        readingRange_ = als::alsGetRange();
        fullScale = list.at(static_cast<std::size_t>(readingRange_));
    });
    step([&] {
        const std::int32_t m = als::alsGetNresolution();
        std::vector<std::int32_t> list(static_cast<std::size_t>(std::max(m, 0)));
        als::alsGetResolutionList(list);
        maxCode_ = list.at(static_cast<std::size_t>(als::alsGetResolution()));
    });
    // One conversion code in range units: the finest step a channel shows.
    codeStep_ = fullScale != 0 && maxCode_ != 0 ? static_cast<double>(fullScale) / maxCode_ : 0.0;

    // A channel the driver could not read (the card refused or did not
    // answer, or a setting is not confirmed) is no reading: its 0 must not
    // be averaged, stored or ranged on.
    std::array<double, 3> read{};
    bool readAll = true;
    for (int c = 0; c < 3; ++c) {
        std::int32_t status = -1;
        step([&] {
            double& v = read[static_cast<std::size_t>(c)];
            status = c == 0 ? als::alsGetRed(v) : c == 1 ? als::alsGetGreen(v) : als::alsGetBlue(v);
        });
        readAll = readAll && status == 0;
    }
    if (!readAll)
        return false;

    for (int c = 0; c < 3; ++c) {
        const auto i = static_cast<std::size_t>(c);
        double v = read[i];
        double mean = 0.0;
        double noise = 0.0;
        averagers_[i].setValue(static_cast<float>(v), mean, noise);
        if (s.filter)
            v = mean;
        if (fullScale != 0) {
            if (auto code = toInt32(static_cast<double>(maxCode_) * v / fullScale))
                r.codes[i] = *code;
        }
        const double code = r.codes[i];
        if (c == 0) {
            write(r, Slot::Red, v);
            write(r, Slot::RedNoise, noise);
            write(r, Slot::RawRed, code);
        } else if (c == 1) {
            write(r, Slot::Green, v);
            write(r, Slot::GreenNoise, noise);
            write(r, Slot::RawGreen, code);
        } else {
            write(r, Slot::BlueNoise, noise);
            write(r, Slot::Blue, v);
            write(r, Slot::RawBlue, code);
        }
    }
    return true;
}

std::array<double, 3> MeasurementCycle::toXyz(std::array<double, 3> channels, bool throughSrgb,
                                              std::int32_t range, bool* floored) {
    std::array<double, 3> xyz{};
    if (!throughSrgb) {
        for (std::int16_t k = 0; k < 3; ++k) {
            bool rowFloored = false;
            xyz[static_cast<std::size_t>(k)] = colour_->rgbToXyz(
                channels[0], channels[1], channels[2], k,
                static_cast<std::int16_t>(std::clamp(range, -32768, 32767)), rowFloored);
            if (floored && rowFloored)
                *floored = true;
        }
    } else {
        if (srgbFittedRange_ && *srgbFittedRange_ != range)
            channels = channelsInRange(colour_->table(), channels, range, *srgbFittedRange_);
        xyz = srgbMatrix_.toXyz(channels[0], channels[1], channels[2]);
    }
    return xyz;
}

std::optional<MeasurementCycle::Reading> MeasurementCycle::measure(const CycleSettings& s,
                                                                   double seconds) {
    Reading r;
    bool read = false;
    step([&] { read = readChannels(s, r); });
    if (!read)
        return std::nullopt;
    // The calibration of the range the channels were read in; the range
    // control may change the range after this reading.
    const std::int32_t range = readingRange_;

    std::array<double, 3> xyz{};
    readingThroughSrgb_ = s.srgbMatrix;
    xyzFloored_ = false;
    step([&] {
        xyz = toXyz({value(Slot::Red), value(Slot::Green), value(Slot::Blue)}, s.srgbMatrix, range,
                    &xyzFloored_);
    });
    write(r, Slot::X, xyz[0]);
    write(r, Slot::Y, xyz[1]);
    write(r, Slot::Z, xyz[2]);

    step([&] {
        // The colour of the X, Y, Z the bar graph shows: a negative one as 0.
        std::array<double, 3> shown = xyz;
        for (double& v : shown)
            if (v < 0.0)
                v = 0.0;
        std::array<double, 3> srgb = srgbValues_;
        r.srgbColour = srgb_->xyzToSrgb(shown, srgb, -1);
        if (r.srgbColour)
            srgbValues_ = srgb;  // otherwise the previous colour and values stay
    });
    r.srgb = srgbValues_;

    // Codes within the dark noise give no chromaticity, as X + Y + Z of 0
    // gives none: the slots keep the last light's x, y.
    if (!readsNoLight({value(Slot::RawRed), value(Slot::RawGreen), value(Slot::RawBlue)})) {
        r.x = chromaX(value(Slot::X), value(Slot::Y), value(Slot::Z));
        r.y = chromaY(value(Slot::X), value(Slot::Y), value(Slot::Z));
    }
    if (r.x)
        write(r, Slot::x, *r.x);
    if (r.y)
        write(r, Slot::y, *r.y);
    if (auto u = xyToUv(value(Slot::x), value(Slot::y), 0))
        write(r, Slot::u, *u);
    if (auto v = xyToUv(value(Slot::x), value(Slot::y), 1))
        write(r, Slot::v, *v);
    // one search along the locus gives both
    if (const auto search = cctDuvSearch(value(Slot::x), value(Slot::y))) {
        write(r, Slot::Cct, search->cct);
        write(r, Slot::Duv, search->duv);
    }

    // lux and the full scales
    write(r, Slot::Lux, value(Slot::Y));
    float top = 0.0f;
    bool haveTop = false;
    step([&] {
        float t = static_cast<float>(value(Slot::RawRed));
        if (static_cast<float>(value(Slot::RawGreen)) > t)
            t = static_cast<float>(value(Slot::RawGreen));
        if (static_cast<float>(value(Slot::RawBlue)) > t)
            t = static_cast<float>(value(Slot::RawBlue));
        if (maxCode_ == 0)
            throw std::domain_error("no maximum code");
        top = t / static_cast<float>(maxCode_);
        haveTop = true;
    });
    // With all codes 0 there is no full scale: the slots keep their values.
    if (haveTop && top != 0.0f)
        write(r, Slot::CardFsr, value(Slot::Lux) / static_cast<double>(top));
    step([&] {
        const float gain = colour_->table().cardGain.at(static_cast<std::size_t>(readingRange_));
        if (gain != 0.0f)
            write(r, Slot::DutFsr, value(Slot::CardFsr) / static_cast<double>(gain));
    });

    r.measurement = lastMeasurement(seconds);
    return r;
}

std::optional<bool> MeasurementCycle::controlRange(const CycleSettings& s) {
    std::optional<bool> chosen;
    step([&] {
        const std::array<double, 3> channels{value(Slot::Red), value(Slot::Green),
                                             value(Slot::Blue)};
        const auto low = rangeChoice(channels, s, levels_);
        if (!low)
            return;
        selectRange(*low, s.highSensitivity);
        if (!s.fixedRange)
            chosen = low;
    });
    return chosen;
}

void MeasurementCycle::refreshRangeIndex() {
    step([&] { rangeIndex_ = als::alsGetRange(); });
}

std::optional<UvWithNoise> MeasurementCycle::uvWithNoise(
    const std::array<double, 3>& channels, const std::array<double, 3>& channelNoise) {
    const auto uvOf = [&](const std::array<double, 3>& ch) -> std::optional<std::array<double, 2>> {
        const std::array<double, 3> xyz = toXyz(ch, readingThroughSrgb_, readingRange_);
        const auto x = chromaX(xyz[0], xyz[1], xyz[2]);
        const auto y = chromaY(xyz[0], xyz[1], xyz[2]);
        if (!x || !y)
            return std::nullopt;
        const auto u = xyToUv(*x, *y, 0);
        const auto v = xyToUv(*x, *y, 1);
        if (!u || !v)
            return std::nullopt;
        return std::array<double, 2>{*u, *v};
    };
    const auto centre = uvOf(channels);
    if (!centre)
        return std::nullopt;
    UvWithNoise r;
    r.u = (*centre)[0];
    r.v = (*centre)[1];
    constexpr double kUnbounded = std::numeric_limits<double>::infinity();
    for (std::size_t c = 0; c < 3; ++c) {
        // A channel's noise, but never less than one conversion code: at a
        // coarse resolution a steady light's reading flickers by a code
        // (its noise and the rounding of a count), and the averager, emptied
        // by every such flicker of a dim light, cannot tell it.
        const double sigma = std::max(std::fabs(channels[c]) * channelNoise[c] / 100.0, codeStep_);
        // The larger of the moves one way and the other: a few codes are far
        // from linear. A move that takes the chromaticity away leaves it
        // without bound.
        std::array<double, 2> largest{0.0, 0.0};
        double largestLength = -1.0;
        for (const double sign : {1.0, -1.0}) {
            std::array<double, 3> moved = channels;
            moved[c] = std::max(0.0, moved[c] + sign * sigma);
            const auto m = uvOf(moved);
            if (!m) {
                largest = {kUnbounded, kUnbounded};
                break;
            }
            const std::array<double, 2> d{(*m)[0] - r.u, (*m)[1] - r.v};
            const double length = std::hypot(d[0], 1.5 * d[1]);
            if (length > largestLength) {
                largest = d;
                largestLength = length;
            }
        }
        r.moves[c] = largest;
    }
    return r;
}

bool MeasurementCycle::lightChanged() {
    // A reading without a chromaticity (no light, or the channels within the
    // dark noise) shows nothing of the light's colour, and neither does one
    // whose X, Y or Z the calibration took as 0 from below: that pins its
    // chromaticity to the diagram's edge whatever the light, and no noise
    // moves it there. Such a reading neither counts towards the reference
    // nor changes it.
    if (!slotsHaveChromaticity(slots_) || xyzFloored_)
        return false;
    const double cct = value(Slot::Cct);
    const std::array<double, 3> channels{value(Slot::Red), value(Slot::Green), value(Slot::Blue)};
    const std::array<double, 3> channelNoise{value(Slot::RedNoise), value(Slot::GreenNoise),
                                             value(Slot::BlueNoise)};
    const bool takesReference = cctReference_ == 2;
    LightCheck check = checkLightChange(cctReference_, cct);
    if (takesReference) {
        // The reference's chromaticity and noise, under the steady light it
        // is taken in (the averagers were emptied when the sensor was
        // prepared), in the range and resolution read.
        referenceChannelNoise_ = channelNoise;
        referenceUv_.reset();
        step([&] { referenceUv_ = uvWithNoise(channels, channelNoise); });
    } else if (check.newLight && cct != 0 && referenceUv_) {
        // Only a move beyond 15 % is weighed against the noise. A ring that
        // holds two lights shows their difference as noise, so each
        // channel's is the smaller of its noise now and under the reference.
        // Where the noise cannot be weighed, the move of the CCT decides.
        double changeInNoises = std::numeric_limits<double>::infinity();
        step([&] {
            std::array<double, 3> least{};
            for (std::size_t c = 0; c < 3; ++c)
                least[c] = std::min(channelNoise[c], referenceChannelNoise_[c]);
            if (const auto now = uvWithNoise(channels, least))
                changeInNoises = chromaticityChangeInNoises(*referenceUv_, *now);
        });
        check = checkLightChange(cctReference_, cct, changeInNoises);
    }
    cctReference_ = check.reference;
    if (check.newLight)
        measuring_ = false;
    return check.newLight;
}

}  // namespace chroma
