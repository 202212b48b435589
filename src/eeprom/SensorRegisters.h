// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// What the calibration editor's gain trim section needs of the sensor: make
// it the current device on the card's bus and read or write a bit field of
// one of its registers. The main window hands the driver facade in; this
// layer never includes the driver. The editor's RgbSensorProgram reaches the
// sensor through it a whole register at a time (shift 0, mask 0xFF).

#include <cstdint>

namespace chroma {

class SensorRegisters {
  public:
    virtual ~SensorRegisters() = default;
    // Makes the sensor (bus address 0x88) the current bus device. The card
    // memory transfers leave the memory selected, so every trim access calls
    // this first: a register write must never land in the card memory.
    virtual void selectSensor() = 0;
    // Writes data into the field (mask shifted left by shift) of reg.
    virtual void writeField(std::uint8_t reg, std::uint8_t shift, std::uint8_t mask,
                            std::uint8_t data) = 0;
    // (register >> shift) & mask.
    virtual std::uint8_t readField(std::uint8_t reg, std::uint8_t shift, std::uint8_t mask) = 0;
};

}  // namespace chroma
