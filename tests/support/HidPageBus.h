// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The driver control's page operations, reduced to what the EEPROM object
// calls, straight onto the HID transport. A test may hook the page writes:
// the hook runs before the n-th write (counted from 0) and may change its
// bytes or break the card's connection.

#include <cstdint>
#include <functional>
#include <vector>

#include "PageBus.h"
#include "ucHIDUsb.h"

class HidPageBus final : public chroma::PageBus {
  public:
    explicit HidPageBus(chroma::transport::ucHIDUsb& hid) : hid_(hid) {}
    int setI2cAddr(int address) override {
        hid_.usb().setDeviceAddress(static_cast<std::uint8_t>(address));
        return 0;
    }
    int readI2cPage(int start, std::vector<std::uint8_t>& image, bool oneByte, int count) override {
        return hid_.usb().pageRead(static_cast<std::uint32_t>(start), image, oneByte, count);
    }
    int writeI2cPage(int start, const std::vector<std::uint8_t>& image, bool oneByte,
                     int count) override {
        std::vector<std::uint8_t> data = image;
        if (beforeWrite)
            beforeWrite(writes, data);
        ++writes;
        return hid_.usb().pageWrite(static_cast<std::uint32_t>(start), data, oneByte, count);
    }
    void setLegacyPageStep(bool on) override { hid_.usb().setLegacyPageStep(on); }

    int writes = 0;
    std::function<void(int, std::vector<std::uint8_t>&)> beforeWrite;

  private:
    chroma::transport::ucHIDUsb& hid_;
};
