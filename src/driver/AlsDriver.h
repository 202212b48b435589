// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// What a sensor driver object answers for the application. Two kinds answer
// it: the driver control (the register-driver library over the transport it
// selected) and the in-program RGB sensor driver (registers over the HID
// transport). The application reaches either only through the facade `als`.
//
// Channel arguments are 0 (the RGB sensor has one set of settings for its three
// colours). Statuses are 0 for success; the facade hands those of the channel
// reads and the setters on. Arguments
// taken by reference may be changed by the driver: the facade decides whose
// variable the driver gets.

#include <cstdint>
#include <span>

namespace chroma {

class clsEEprom;

class AlsDriver {
  public:
    virtual ~AlsDriver() = default;

    // Channel values in the units of the current range: code x full scale of
    // the range / maximum code of the resolution.
    virtual std::int32_t dGetRed(double& value) = 0;
    virtual std::int32_t dGetGreen(double& value) = 0;
    virtual std::int32_t dGetBlue(double& value) = 0;

    // Range index: 0 low, 1 high, 2 low with high sensitivity.
    virtual std::int32_t dGetRange(std::int32_t channel, std::int32_t& index) = 0;
    virtual std::int32_t dSetRange(std::int32_t channel, std::int32_t& index) = 0;
    virtual std::int32_t dGetNrange(std::int32_t channel, std::int32_t& count) = 0;
    // The full scale of each range index. The list is sized with dGetNrange;
    // entries beyond the list's end are not written.
    virtual std::int32_t dGetRangeList(std::int32_t channel, std::span<std::int32_t> list) = 0;

    // Resolution index: 0, 1, 2 for 16, 12 and 8 bits.
    virtual std::int32_t dGetResolution(std::int32_t channel, std::int32_t& index) = 0;
    virtual std::int32_t dSetResolution(std::int32_t channel, std::int32_t& index) = 0;
    virtual std::int32_t dGetNresolution(std::int32_t channel, std::int32_t& count) = 0;
    // The maximum conversion code of each resolution index.
    virtual std::int32_t dGetResolutionList(std::int32_t channel, std::span<std::int32_t> list) = 0;

    // 1: the four-times faster conversion of the same resolution.
    virtual std::int32_t dEnable4x(std::int32_t& value) = 0;
    // 0 channels off, 1 green only, 2 all three.
    virtual std::int32_t dSetInputSelect(std::int32_t channel, std::int32_t& value) = 0;
    virtual std::int32_t dSetIRcomp(std::int32_t value) = 0;
    virtual std::int32_t dGetIRcomp(std::int32_t& value) = 0;

    // The one EEPROM object of the program, shared with the calibration editor.
    virtual clsEEprom& getEEpromObj() = 0;
    // Makes the device at this 8-bit write address the current bus device.
    // Always 0.
    virtual int setI2cAddr(int address) = 0;

    // A bit field of a register of the current device: (register >> shift) & mask.
    virtual std::int32_t dWriteField(std::uint8_t& reg, std::uint8_t& shift, std::uint8_t& mask,
                                     std::uint8_t& data) = 0;
    virtual std::int32_t dReadField(std::uint8_t& reg, std::uint8_t& shift, std::uint8_t& mask,
                                    std::uint8_t& data) = 0;

    // Grows each time what was set on the sensor may have been lost: the card
    // opened anew after it had gone (the sensor starts from power-on), a write
    // the card refused or never confirmed, the card answering again after it
    // had fallen silent, a reply that answered no report (one before it took
    // an earlier report's reply for its own). Whoever set the sensor up
    // (range, resolution, speed, channels, compensation) sets it up again
    // when this changes; until then a range or resolution in doubt fails the
    // channel reads.
    virtual std::uint32_t setupLosses() const = 0;
};

}  // namespace chroma
