// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "RgbSensorProgram.h"

namespace chroma::chip {

bool RgbSensorProgram::done(Transfer t) {
    if (t == Transfer::Emulated)
        noteCardMissed();
    return t != Transfer::Failed;
}

void RgbSensorProgram::noteWriteFailed(std::uint8_t reg) {
    if (knowledge_ == Knowledge::ReadsChip)
        confirmed_[reg].reset();
}

void RgbSensorProgram::noteCardMissed() {
    cardMissed_ = true;
    forgetAll();
}

bool RgbSensorProgram::writeByte(std::uint8_t reg, std::uint8_t value) {
    const Transfer t = bus_->writeByte(reg, value);
    if (t == Transfer::Done)
        noteWritten(reg, value);
    else if (t == Transfer::Failed)
        noteWriteFailed(reg);
    return done(t);
}

bool RgbSensorProgram::readByte(std::uint8_t reg, std::uint8_t& value) {
    return done(bus_->readByte(reg, value));
}

bool RgbSensorProgram::readWord(std::uint8_t reg, std::uint16_t& value) {
    return done(bus_->readWord(reg, value));
}

// The other bits come from what the card confirmed, not from a read when that
// is known: a read the card garbled would write its nonsense back into them.
bool RgbSensorProgram::writeField(const Field& f, int value) {
    std::uint8_t current = 0;
    if (const auto known = confirmed_[f.reg]) {
        current = *known;
    } else if (knowledge_ == Knowledge::ReadsChip) {
        if (!readByte(f.reg, current))
            return false;
        // A read can come back wrong and still say success. The range,
        // resolution, 8-bit and 4x fields are this program's own settings:
        // they go back as it set them, never as read, so a wrong read cannot
        // switch them unseen. A setting in doubt goes back as read.
        auto own = [&](const Field& g, int v) {
            if (g.reg == f.reg && g.shift != f.shift)
                current = static_cast<std::uint8_t>((current & ~(g.mask << g.shift)) |
                                                    ((v & g.mask) << g.shift));
        };
        own(kEightBitField, resolution_ == 2 ? 1 : 0);
        own(kFourXField, fourX_ ? 1 : 0);
        if (!rangeInDoubt_)
            own(kRangeField, range_ == 1 ? 1 : 0);
        // In 8-bit conversion the configuration's resolution bit is not
        // known from the setting: it stays as read.
        if (!resolutionInDoubt_ && resolution_ != 2)
            own(kResolutionField, resolution_);
    }
    const int cleared = current & ~(f.mask << f.shift) & 0xFF;
    return writeByte(f.reg, static_cast<std::uint8_t>(cleared | ((value & f.mask) << f.shift)));
}

bool RgbSensorProgram::readField(const Field& f, int& value) {
    std::uint8_t current = 0;
    if (!readByte(f.reg, current))
        return false;
    value = (current >> f.shift) & f.mask;
    return true;
}

bool RgbSensorProgram::currentField(const Field& f, int& value) {
    if (knowledge_ == Knowledge::ReadsChip)
        return readField(f, value);
    value = (confirmed_[f.reg].value_or(0) >> f.shift) & f.mask;
    return true;
}

bool RgbSensorProgram::openTestMode() {
    for (std::uint8_t key : kTestModeUnlock) {
        if (!writeByte(kRegTestKey, key))
            return false;
    }
    return true;
}

bool RgbSensorProgram::closeTestMode() {
    return writeByte(kRegTestKey, 0x00);
}

bool RgbSensorProgram::setRange(int index) {
    // Whatever fails from here on leaves the chip's range unknown.
    rangeInDoubt_ = true;
    if (!writeField(kRangeField, index == 2 ? 0 : index))
        return false;
    const bool extended = withTestMode([&] {
        if (index == 2)
            return writeByte(kRegExtRangeA, kExtRangeAValue) &&
                   writeByte(kRegExtRangeB, kExtRangeBValue);
        return writeByte(kRegExtRangeB, 0x00) && writeByte(kRegExtRangeA, 0x00);
    });
    if (!extended)
        return false;
    range_ = index;
    rangeInDoubt_ = false;
    return true;
}

bool RgbSensorProgram::setResolution(int index) {
    const bool clearEightBit = resolution_ == 2 || resolutionInDoubt_ || cardMissed_;
    resolutionInDoubt_ = true;
    cardMissed_ = false;
    if (index == 2) {
        if (!withTestMode([&] { return writeField(kEightBitField, 1); }))
            return false;
    } else {
        if (clearEightBit && !withTestMode([&] { return writeField(kEightBitField, 0); }))
            return false;
        if (!writeField(kResolutionField, index))
            return false;
    }
    resolution_ = index;
    resolutionInDoubt_ = false;
    return true;
}

bool RgbSensorProgram::setFourX(bool on) {
    if (!withTestMode([&] { return writeField(kFourXField, on ? 1 : 0); }))
        return false;
    fourX_ = on;
    return true;
}

bool RgbSensorProgram::setEightBit(bool on) {
    resolutionInDoubt_ = true;
    if (!withTestMode([&] { return writeField(kEightBitField, on ? 1 : 0); }))
        return false;
    int resolution = 2;
    if (!on && !currentField(kResolutionField, resolution))
        return false;
    resolution_ = resolution;
    resolutionInDoubt_ = false;
    return true;
}

bool RgbSensorProgram::reset() {
    if (!writeByte(kRegConfig, 0) || !closeTestMode()) {
        rangeInDoubt_ = true;
        resolutionInDoubt_ = true;
        return false;
    }
    forgetSettings();
    return true;
}

void RgbSensorProgram::forgetSettings() {
    range_ = 0;
    resolution_ = 0;
    fourX_ = false;
    rangeInDoubt_ = false;
    resolutionInDoubt_ = false;
}

RgbSensorProgram::Reading RgbSensorProgram::channelValue(std::uint8_t reg, double& value) {
    std::uint16_t word = 0;
    const Transfer t = bus_->readWord(reg, word);
    if (!done(t))
        return Reading::Failed;
    // A count scaled with a range or resolution the chip may not be in would
    // be a wrong reading, not a reading. So is a count of a card that answers
    // again after it was missed: it may have started from power-on meanwhile,
    // and converts in its own settings until it is set up again.
    if (rangeInDoubt_ || resolutionInDoubt_ || (cardMissed_ && t == Transfer::Done))
        return Reading::InDoubt;
    const std::int32_t max = kMaxCode[static_cast<std::size_t>(resolution_)];
    value = static_cast<double>(word & max) * kFullScale[static_cast<std::size_t>(range_)] /
            static_cast<double>(max);
    return t == Transfer::Emulated ? Reading::Emulated : Reading::Ok;
}

std::optional<bool> RgbSensorProgram::readTrimSource() {
    int source = 0;
    if (!readField(kTrimSourceField, source))
        return std::nullopt;
    return source != 0;
}

bool RgbSensorProgram::writeTrimSource(bool fromRegister) {
    return writeField(kTrimSourceField, fromRegister ? 1 : 0);
}

// Clearing the source bit in range 2 would leave the chip in range 0 while
// its counts are scaled for range 2: while register 0x1C holds its range-2
// bit, register 0x19 gets its range-2 setting back.
bool RgbSensorProgram::chooseTrimSource(bool fromRegister) {
    const bool written = writeTrimSource(fromRegister);
    std::uint8_t extended = 0;
    if (readByte(kRegExtRangeB, extended) && (extended & kExtRangeBValue) != 0)
        return writeField({kRegExtRangeA, 0, kExtRangeAValue}, kExtRangeAValue) && written;
    return written;
}

std::optional<std::uint8_t> RgbSensorProgram::readTrimsInForce() {
    std::uint8_t both = 0;
    if (!readByte(kRegTrimReadback, both))
        return std::nullopt;
    return both;
}

bool RgbSensorProgram::writeAllTrim(std::uint8_t code) {
    return writeField(kAllTrimField, code);
}

bool RgbSensorProgram::writeRedBlueTrim(std::uint8_t code) {
    return writeField(kRedBlueTrimField, code);
}

bool RgbSensorProgram::writeTrims(std::uint8_t both) {
    return writeByte(kRegTrim, both);
}

bool RgbSensorProgram::copyFusedTrims(bool copy) {
    const auto fused = readTrimsInForce();
    bool done = chooseTrimSource(true);
    if (fused || !copy)
        done = writeTrims(static_cast<std::uint8_t>(copy ? fused.value_or(0) : 0)) && done;
    return done && (fused || !copy);
}

}  // namespace chroma::chip
