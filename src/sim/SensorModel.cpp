// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "SensorModel.h"

#include <algorithm>
#include <cmath>

#include "NumberConversion.h"
#include "SensorChip.h"
#include "SpectralSensor.h"
#include "Spectrum.h"

namespace chroma::sim {

SensorModel::SensorModel(SimClock& clock, std::uint64_t seed, SensorNoise noise,
                         std::uint8_t fusedTrims)
    : clock_(clock), noise_(seed), noiseLevel_(noise), fusedTrims_(fusedTrims) {
    powerOn();
}

void SensorModel::powerOn() {
    regs_.fill(0);
    key_ = Key::Closed;
    counts_.fill(0);
    restartConversions();
}

bool SensorModel::write(std::span<const std::uint8_t> address, std::span<const std::uint8_t> data) {
    if (address.size() != 1)
        return false;  // the sensor takes one register byte
    std::uint8_t reg = address[0];
    for (std::uint8_t value : data)
        writeRegister(reg++, value);
    return true;
}

bool SensorModel::read(std::span<const std::uint8_t> address, std::span<std::uint8_t> data) {
    if (address.size() != 1)
        return false;
    update();
    std::uint8_t reg = address[0];
    for (std::uint8_t& value : data)
        value = readRegister(reg++);
    return true;
}

void SensorModel::writeRegister(std::uint8_t reg, std::uint8_t value) {
    using namespace chip;
    if (reg == kRegTestKey) {
        if (value == kTestModeUnlock[0])
            key_ = Key::Armed;
        else if (value == kTestModeUnlock[1] && key_ == Key::Armed)
            key_ = Key::Open;
        else
            key_ = Key::Closed;
        return;
    }
    if (key_ == Key::Armed)
        key_ = Key::Closed;  // the two key bytes must follow each other

    switch (reg) {
        case kRegConfig:
            regs_[reg] = value;
            restartConversions();
            break;
        case kRegIrComp:
            regs_[reg] = value;
            break;
        case kRegExtRangeA:
        case kRegSpeed:
        case kRegExtRangeB:
            if (key_ != Key::Open)
                break;
            regs_[reg] = value;
            restartConversions();
            break;
        case kRegTrim:
            if (key_ == Key::Open)
                regs_[reg] = value;
            break;
        default:
            break;  // counts, the read-back and unused registers take no writes
    }
}

std::uint8_t SensorModel::readRegister(std::uint8_t reg) const {
    using namespace chip;
    switch (reg) {
        case kRegConfig:
        case kRegIrComp:
            return regs_[reg];
        case kRegGreenLow:
            return static_cast<std::uint8_t>(counts_[1] & 0xFF);
        case kRegGreenLow + 1:
            return static_cast<std::uint8_t>(counts_[1] >> 8);
        case kRegRedLow:
            return static_cast<std::uint8_t>(counts_[0] & 0xFF);
        case kRegRedLow + 1:
            return static_cast<std::uint8_t>(counts_[0] >> 8);
        case kRegBlueLow:
            return static_cast<std::uint8_t>(counts_[2] & 0xFF);
        case kRegBlueLow + 1:
            return static_cast<std::uint8_t>(counts_[2] >> 8);
        case kRegExtRangeA:
        case kRegSpeed:
        case kRegTrim:
        case kRegExtRangeB:
            return key_ == Key::Open ? regs_[reg] : 0;
        case kRegTrimReadback:
            if (key_ != Key::Open)
                return 0;
            return (regs_[kRegExtRangeA] & kTrimSourceBit) ? regs_[kRegTrim] : fusedTrims_;
        default:
            return 0;
    }
}

int SensorModel::effectiveRange() const {
    using namespace chip;
    if ((regs_[kRegExtRangeA] & kExtRangeAValue) && (regs_[kRegExtRangeB] & kExtRangeBValue))
        return 2;
    return (regs_[kRegConfig] & kRangeBit) ? 1 : 0;
}

int SensorModel::effectiveResolution() const {
    using namespace chip;
    if (regs_[kRegSpeed] & kEightBitBit)
        return 2;
    return (regs_[kRegConfig] & kResolutionBit) ? 1 : 0;
}

bool SensorModel::fourX() const {
    return (regs_[chip::kRegSpeed] & chip::kFourXBit) != 0;
}

std::int64_t SensorModel::conversionTimeUs() const {
    // Resolution and conversion time: 16 bits 100 ms, 12 bits 6 ms, 8 bits 400 us;
    // the 4x setting converts four times as fast.
    constexpr std::array<std::int64_t, 3> kTimeUs{100000, 6000, 400};
    const std::int64_t t = kTimeUs[static_cast<std::size_t>(effectiveResolution())];
    return fourX() ? t / 4 : t;
}

void SensorModel::useSpectralResponse() {
    spectral_ = true;
    setLight(light_);
}

void SensorModel::setLight(const Spectrum& light) {
    light_ = spectrumXyz(light);
    integrals_ = channelIntegrals(light);
}

void SensorModel::setLight(const Xyz& light) {
    light_ = light;
    if (!spectral_)
        return;
    const double sum = light.X + light.Y + light.Z;
    if (!(light.Y > 0.0) || !(sum > 0.0) || !std::isfinite(sum)) {
        integrals_ = {};
        return;
    }
    const Chromaticity xy{light.X / sum, light.Y / sum};
    if (const std::optional<Spectrum> smooth = chromaticitySpectrum(xy)) {
        integrals_ = channelIntegrals(withIlluminance(*smooth, light.Y));
        return;
    }
    // The screen's primaries mixed to the light: weights by Cramer's rule,
    // none below 0.
    const ScreenPrimaries& p = screenPrimaries();
    const Xyz r = spectrumXyz(p.red), g = spectrumXyz(p.green), b = spectrumXyz(p.blue);
    const auto det = [](const Xyz& c0, const Xyz& c1, const Xyz& c2) {
        return c0.X * (c1.Y * c2.Z - c2.Y * c1.Z) - c1.X * (c0.Y * c2.Z - c2.Y * c0.Z) +
               c2.X * (c0.Y * c1.Z - c1.Y * c0.Z);
    };
    const double d = det(r, g, b);
    const double wr = std::max(0.0, det(light, g, b) / d);
    const double wg = std::max(0.0, det(r, light, b) / d);
    const double wb = std::max(0.0, det(r, g, light) / d);
    integrals_ = channelIntegrals(wr * p.red + wg * p.green + wb * p.blue);
}

std::uint8_t SensorModel::trimsInForce() const {
    using namespace chip;
    return (regs_[kRegExtRangeA] & kTrimSourceBit) ? regs_[kRegTrim] : fusedTrims_;
}

std::array<double, 3> SensorModel::channelValues(int range) const {
    if (spectral_)
        return spectralChannelValues(integrals_, range, regs_[chip::kRegIrComp],
                                     trimGains(trimsInForce(), fusedTrims_));
    const auto& m = response_[static_cast<std::size_t>(range)];
    if (!m)
        return {};
    const std::array<double, 3> xyz{light_.X, light_.Y, light_.Z};
    std::array<double, 3> rgb{};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k)
            rgb[c] += (*m)[c][k] * xyz[k];
    return rgb;
}

void SensorModel::restartConversions() {
    conversionStartUs_ = clock_.nowUs();
    conversionsDone_ = 0;
}

void SensorModel::update() {
    const std::uint8_t mode = regs_[chip::kRegConfig] & chip::kModeMask;
    if (mode != chip::kModeGreen && mode != chip::kModeAll)
        return;
    const std::int64_t completed = (clock_.nowUs() - conversionStartUs_) / conversionTimeUs();
    if (completed <= conversionsDone_)
        return;
    conversionsDone_ = completed;
    convert();
}

void SensorModel::convert() {
    const int range = effectiveRange();
    const std::uint32_t maxCode = kMaxCode[static_cast<std::size_t>(effectiveResolution())];
    const std::array<double, 3> rgb = channelValues(range);
    const bool all = (regs_[chip::kRegConfig] & chip::kModeMask) == chip::kModeAll;
    for (int c = 0; c < 3; ++c) {
        if (c != 1 && !all) {
            counts_[c] = 0;
            continue;
        }
        double code = rgb[c] / kFullScale[static_cast<std::size_t>(range)] * maxCode;
        const double sigma = noiseLevel_.relative * std::max(code, 0.0) + noiseLevel_.absoluteCodes;
        code += sigma * noise_.normal();
        if (!std::isfinite(code))
            code = 0.0;
        code = std::clamp(roundHalfEven(code), 0.0, static_cast<double>(maxCode));
        counts_[c] = static_cast<std::uint16_t>(code);
    }
}

}  // namespace chroma::sim
