// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The in-program driver of the RGB light sensor TCX40210. It writes and reads
// the chip's registers itself through the HID transport's register operations,
// without the register-driver library; only the option lists and the EEPROM
// object come from the driver control it is given with setAlsDll.
//
// The settings are written by the chip layer's RgbSensorProgram (registers in
// SensorChip.h), over the HID transport's register operations.
//
// The driver never reads the chip to learn its state: it believes its shadow
// registers, filled only by its own writes, and its two indexes. So the first
// write to register 0x01 clears every field there that was not written
// through this object.
//
// It believes only what the chip took: a field write the card refused or never
// confirmed leaves the shadow as it was, and a range or resolution setting
// that failed part way leaves that index in doubt, so that the channels are
// not scaled with it (they read 0 and fail) until the setting is made again.
// Every method answers 0 for success or a status of the register-driver
// library's (alscore.h): kBusFailed, kSettingInDoubt.

#include <array>
#include <cstdint>

#include "AlsDriver.h"
#include "RgbSensorProgram.h"
#include "modHIDusb.h"

namespace chroma {

class clsAlsVbDrv final : public AlsDriver {
  public:
    // Creating the driver touches no hardware.
    explicit clsAlsVbDrv(transport::modHIDusb& hid);

    // The driver control that answers the list operations and the EEPROM object.
    void setAlsDll(AlsDriver& control) { control_ = &control; }

    // Sets the HID transport's device address. Skipped when no card is there;
    // with a card, an address outside 0 to 255 throws std::overflow_error.
    int setI2cAddr(int address) override;

    std::int32_t dGetRed(double& value) override;
    std::int32_t dGetGreen(double& value) override;
    std::int32_t dGetBlue(double& value) override;

    std::int32_t dSetInputSelect(std::int32_t channel, std::int32_t& value) override;
    std::int32_t dSetIRcomp(std::int32_t value) override;
    std::int32_t dGetIRcomp(std::int32_t& value) override;
    std::int32_t dSetRange(std::int32_t channel, std::int32_t& index) override;
    std::int32_t dGetRange(std::int32_t channel, std::int32_t& index) override;
    std::int32_t dSetResolution(std::int32_t channel, std::int32_t& index) override;
    std::int32_t dGetResolution(std::int32_t channel, std::int32_t& index) override;
    std::int32_t dEnable4x(std::int32_t& value) override;
    // Switches the 8-bit conversion on or off (test register 0x1A bit 1) and
    // takes resolution index 2, or the resolution field's, as the current one.
    std::int32_t dEnable8bit(std::int32_t value);

    // Forwarded to the driver control on channel 0; its status is discarded.
    std::int32_t dGetNrange(std::int32_t channel, std::int32_t& count) override;
    std::int32_t dGetRangeList(std::int32_t channel, std::span<std::int32_t> list) override;
    std::int32_t dGetNresolution(std::int32_t channel, std::int32_t& count) override;
    std::int32_t dGetResolutionList(std::int32_t channel, std::span<std::int32_t> list) override;
    clsEEprom& getEEpromObj() override;

    // Field write and read at any register; the write hands the masked data
    // back through data. A shift above 7 moves nothing (and reads 0).
    std::int32_t dWriteField(std::uint8_t& reg, std::uint8_t& shift, std::uint8_t& mask,
                             std::uint8_t& data) override;
    std::int32_t dReadField(std::uint8_t& reg, std::uint8_t& shift, std::uint8_t& mask,
                            std::uint8_t& data) override;

    // How often what was set on the sensor may have been lost: the HID
    // transport's count (UsbTransport::setupLosses).
    std::uint32_t setupLosses() const override { return hid_.setupLosses(); }

    // What the driver believes of the chip.
    std::uint16_t shadow(std::uint8_t reg) const { return program_.confirmed(reg).value_or(0); }
    std::int16_t rangeIndex() const { return static_cast<std::int16_t>(program_.range()); }
    bool rangeInDoubt() const { return program_.rangeInDoubt(); }
    bool resolutionInDoubt() const { return program_.resolutionInDoubt(); }

  private:
    // The HID transport's register operations as the program's bus.
    class HidRegisters final : public chip::RegisterBus {
      public:
        explicit HidRegisters(transport::modHIDusb& hid) : hid_(hid) {}
        chip::Transfer readByte(std::uint8_t reg, std::uint8_t& value) override;
        chip::Transfer writeByte(std::uint8_t reg, std::uint8_t value) override;
        chip::Transfer readWord(std::uint8_t reg, std::uint16_t& value) override;

      private:
        transport::modHIDusb& hid_;
    };

    std::int32_t channel(std::uint8_t reg, double& value);
    AlsDriver& control();

    transport::modHIDusb& hid_;
    AlsDriver* control_ = nullptr;
    HidRegisters registers_{hid_};
    chip::RgbSensorProgram program_{registers_, chip::RgbSensorProgram::Knowledge::OwnWritesOnly};
};

}  // namespace chroma
