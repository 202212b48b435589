// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "alsemu.h"

#include <algorithm>
#include <cmath>

#include "ChipTable.h"
#include "SensorChip.h"
#include "Transfer.h"

namespace chroma::driver::alsemu {

namespace {

// Red, green and blue of a neutral light of a few hundred lux on the high range.
const std::vector<double> kDefaultSamples{310.0, 400.0, 270.0};

bool isCountLow(std::uint8_t reg) {
    return reg == chip::kRegGreenLow || reg == chip::kRegRedLow || reg == chip::kRegBlueLow;
}

}  // namespace

ChipModel::ChipModel() : samples_(kDefaultSamples) {}

void ChipModel::reset() {
    regs_.fill(0);
    key_ = Key::Closed;
    heldHigh_ = 0;
}

void ChipModel::setSamples(std::vector<double> samples) {
    samples_ = samples.empty() ? kDefaultSamples : std::move(samples);
    cursor_ = 0;
}

int ChipModel::range() const {
    if (regs_[chip::kRegExtRangeA] == chip::kExtRangeAValue &&
        regs_[chip::kRegExtRangeB] == chip::kExtRangeBValue)
        return 2;
    return (regs_[chip::kRegConfig] & chip::kRangeBit) != 0 ? 1 : 0;
}

int ChipModel::resolution() const {
    if ((regs_[chip::kRegSpeed] & chip::kEightBitBit) != 0)
        return 2;
    return (regs_[chip::kRegConfig] & chip::kResolutionBit) != 0 ? 1 : 0;
}

std::uint16_t ChipModel::nextCount() {
    const double sample = samples_[cursor_];
    cursor_ = (cursor_ + 1) % samples_.size();
    const auto r = static_cast<std::size_t>(range());
    const auto q = static_cast<std::size_t>(resolution());
    const auto maxCode = static_cast<double>(::chroma::chip::kMaxCode[q]);
    double code = std::nearbyint(sample / ::chroma::chip::kFullScale[r] * maxCode);
    if (!std::isfinite(code))
        code = 0;
    code = std::clamp(code, 0.0, maxCode);
    return static_cast<std::uint16_t>(code);
}

void ChipModel::writeRegister(std::uint8_t reg, std::uint8_t value) {
    if (reg == chip::kRegTestKey) {
        if (value == chip::kTestModeUnlock[0])
            key_ = Key::Armed;
        else if (value == chip::kTestModeUnlock[1] && key_ == Key::Armed)
            key_ = Key::Open;
        else
            key_ = Key::Closed;
        return;
    }
    if (key_ == Key::Armed)
        key_ = Key::Closed;
    if (chip::isTestRegister(reg) && key_ != Key::Open)
        return;
    if (isCountLow(reg) || reg == 0x0A || reg == 0x0C || reg == 0x0E)
        return;  // read only
    regs_[reg] = value;
}

std::uint8_t ChipModel::readRegister(std::uint8_t reg) {
    if (reg == chip::kRegTestKey)
        return 0;
    if (chip::isTestRegister(reg) && key_ != Key::Open)
        return 0;
    if (isCountLow(reg)) {
        const std::uint16_t count = nextCount();
        heldHigh_ = static_cast<std::uint8_t>(count >> 8);
        return static_cast<std::uint8_t>(count & 0xFF);
    }
    if (reg == 0x0A || reg == 0x0C || reg == 0x0E)
        return heldHigh_;
    return regs_[reg];
}

void ChipModel::transfer(std::int32_t kind, std::uint8_t reg, std::int32_t& value) {
    switch (kind) {
        case transport::kWriteByte:
            writeRegister(reg, static_cast<std::uint8_t>(value & 0xFF));
            break;
        case transport::kWriteWord:
            writeRegister(reg, static_cast<std::uint8_t>(value & 0xFF));
            writeRegister(static_cast<std::uint8_t>(reg + 1),
                          static_cast<std::uint8_t>((value >> 8) & 0xFF));
            break;
        case transport::kReadByte:
            value = readRegister(reg);
            break;
        case transport::kReadWord: {
            const std::uint8_t low = readRegister(reg);
            const std::uint8_t high = readRegister(static_cast<std::uint8_t>(reg + 1));
            value = low + 256 * high;
            break;
        }
        default:
            break;
    }
}

ChipModel& model() {
    return ChipModel::current();
}

std::int32_t cSetDevice(std::int32_t value) {
    if (value < 0 || value >= static_cast<std::int32_t>(chipTable().size()))
        return 1;
    model().setDevice(value);
    return 0;
}

std::int32_t cSetData(std::int32_t count, const double* first) {
    if (count < 0 || (count > 0 && first == nullptr))
        return 1;
    model().setSamples(std::vector<double>(first, first + count));
    return 0;
}

}  // namespace chroma::driver::alsemu
