// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "clsAlsVbDrv.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "SensorChip.h"
#include "Transfer.h"
#include "alscore.h"

namespace chroma {

clsAlsVbDrv::clsAlsVbDrv(transport::modHIDusb& hid) : hid_(hid) {}

int clsAlsVbDrv::setI2cAddr(int address) {
    // Without a card the transport keeps the address it had.
    if (!hid_.ensureCard())
        return 0;
    if (address < 0 || address > 255)
        throw std::overflow_error("setI2cAddr: address outside 0 to 255");
    std::vector<std::int32_t> none{0};
    hid_.DllCallBack(transport::kSetAddress, address, none);
    return 0;
}

namespace {
using driver::alscore::kBusFailed;
using driver::alscore::kOk;
using driver::alscore::kSettingInDoubt;

std::int32_t status(bool done) {
    return done ? kOk : kBusFailed;
}
}  // namespace

// Without a card a write is lost as well (silently: the card's next opening
// calls for a new set-up anyway).
chip::Transfer clsAlsVbDrv::HidRegisters::writeByte(std::uint8_t reg, std::uint8_t value) {
    return hid_.writeByte(reg, value) == transport::kTransferAck ? chip::Transfer::Done
                                                                 : chip::Transfer::Failed;
}

chip::Transfer clsAlsVbDrv::HidRegisters::readByte(std::uint8_t reg, std::uint8_t& value) {
    const std::optional<std::uint8_t> byte = hid_.readByte(reg);
    value = byte.value_or(0);
    return byte ? chip::Transfer::Done : chip::Transfer::Failed;
}

chip::Transfer clsAlsVbDrv::HidRegisters::readWord(std::uint8_t reg, std::uint16_t& value) {
    const std::optional<std::uint16_t> word = hid_.readWord(reg);
    value = word.value_or(0);
    return word ? chip::Transfer::Done : chip::Transfer::Failed;
}

std::int32_t clsAlsVbDrv::channel(std::uint8_t reg, double& value) {
    value = 0.0;
    switch (program_.channelValue(reg, value)) {
        case chip::RgbSensorProgram::Reading::Ok:
            return kOk;
        case chip::RgbSensorProgram::Reading::InDoubt:
            return kSettingInDoubt;
        case chip::RgbSensorProgram::Reading::Emulated:  // the HID transport has no stand-in
        case chip::RgbSensorProgram::Reading::Failed:
            break;
    }
    value = 0.0;
    return kBusFailed;  // no card, or no answer: 0, and not a reading
}

std::int32_t clsAlsVbDrv::dGetRed(double& value) {
    return channel(chip::kRegRedLow, value);
}
std::int32_t clsAlsVbDrv::dGetGreen(double& value) {
    return channel(chip::kRegGreenLow, value);
}
std::int32_t clsAlsVbDrv::dGetBlue(double& value) {
    return channel(chip::kRegBlueLow, value);
}

std::int32_t clsAlsVbDrv::dSetInputSelect(std::int32_t, std::int32_t& value) {
    // "All three channels" is mode 5 in the chip; other values are taken as
    // modes, the caller's value reduced to the field.
    if (value == 2)
        return status(program_.writeField(chip::kModeField, chip::kModeAll));
    value &= chip::kModeField.mask;
    return status(program_.writeField(chip::kModeField, value));
}

std::int32_t clsAlsVbDrv::dSetIRcomp(std::int32_t value) {
    // Written whole, past the shadow.
    return status(hid_.writeByte(chip::kRegIrComp, static_cast<std::uint8_t>(value & 0xFF)) ==
                  transport::kTransferAck);
}

std::int32_t clsAlsVbDrv::dGetIRcomp(std::int32_t& value) {
    const std::optional<std::uint8_t> byte = hid_.readByte(chip::kRegIrComp);
    value = byte.value_or(0);
    return status(byte.has_value());
}

std::int32_t clsAlsVbDrv::dSetRange(std::int32_t, std::int32_t& index) {
    // Index 2 and above is range 2; below, the caller's index is reduced to
    // the range bit.
    if (index < 2)
        index &= chip::kRangeField.mask;
    return status(program_.setRange(index < 2 ? index : 2));
}

std::int32_t clsAlsVbDrv::dGetRange(std::int32_t, std::int32_t& index) {
    index = program_.range();
    return 0;
}

std::int32_t clsAlsVbDrv::dSetResolution(std::int32_t, std::int32_t& index) {
    // Index 2 and above is 8 bits; below, the caller's index is reduced to the
    // resolution bit.
    if (index < 2)
        index &= chip::kResolutionField.mask;
    return status(program_.setResolution(index < 2 ? index : 2));
}

std::int32_t clsAlsVbDrv::dGetResolution(std::int32_t, std::int32_t& index) {
    index = program_.resolution();
    return 0;
}

std::int32_t clsAlsVbDrv::dEnable4x(std::int32_t& value) {
    value &= chip::kFourXField.mask;
    return status(program_.setFourX(value != 0));
}

std::int32_t clsAlsVbDrv::dEnable8bit(std::int32_t value) {
    return status(program_.setEightBit(value != 0));
}

AlsDriver& clsAlsVbDrv::control() {
    if (control_ == nullptr)
        throw std::logic_error("clsAlsVbDrv: no driver control given with setAlsDll");
    return *control_;
}

std::int32_t clsAlsVbDrv::dGetNrange(std::int32_t, std::int32_t& count) {
    control().dGetNrange(0, count);
    return 0;
}
std::int32_t clsAlsVbDrv::dGetRangeList(std::int32_t, std::span<std::int32_t> list) {
    control().dGetRangeList(0, list);
    return 0;
}
std::int32_t clsAlsVbDrv::dGetNresolution(std::int32_t, std::int32_t& count) {
    control().dGetNresolution(0, count);
    return 0;
}
std::int32_t clsAlsVbDrv::dGetResolutionList(std::int32_t, std::span<std::int32_t> list) {
    control().dGetResolutionList(0, list);
    return 0;
}

clsEEprom& clsAlsVbDrv::getEEpromObj() {
    return control().getEEpromObj();
}

std::int32_t clsAlsVbDrv::dWriteField(std::uint8_t& reg, std::uint8_t& shift, std::uint8_t& mask,
                                      std::uint8_t& data) {
    // A shift past the byte moves nothing.
    if (shift > 7)
        return kOk;
    data &= mask;
    return status(program_.writeField({reg, shift, mask}, data));
}

std::int32_t clsAlsVbDrv::dReadField(std::uint8_t& reg, std::uint8_t& shift, std::uint8_t& mask,
                                     std::uint8_t& data) {
    const std::optional<std::uint8_t> byte = hid_.readByte(reg);
    data = shift > 7 ? 0 : static_cast<std::uint8_t>((byte.value_or(0) >> shift) & mask);
    return status(byte.has_value());
}

}  // namespace chroma
