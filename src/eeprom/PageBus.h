// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// What the EEPROM object needs of the driver control: select a device on the
// card's I2C bus and move whole images to and from it, plus the HID
// transport's page-stepping switch. The driver control implements it, so this
// layer never includes the driver control.

#include <cstdint>
#include <vector>

namespace chroma {

class PageBus {
  public:
    virtual ~PageBus() = default;

    // 8-bit write address of the device to talk to. Status: negative on failure.
    virtual int setI2cAddr(int address) = 0;
    // Fills image from memory address startAddress on (count -1: the whole
    // image). oneByteAddress: the memory takes one address byte, else two
    // (high byte first). Status: negative on failure.
    virtual int readI2cPage(int startAddress, std::vector<std::uint8_t>& image, bool oneByteAddress,
                            int count) = 0;
    virtual int writeI2cPage(int startAddress, const std::vector<std::uint8_t>& image,
                             bool oneByteAddress, int count) = 0;
    // Legacy page stepping: image page k lies at memory address 8k(k+1).
    virtual void setLegacyPageStep(bool legacy) = 0;
};

// The calibration editor, told when the records behind its text boxes change.
class EepromCallbackForm {
  public:
    virtual ~EepromCallbackForm() = default;
    virtual void setEEpromObjs() = 0;
};

}  // namespace chroma
