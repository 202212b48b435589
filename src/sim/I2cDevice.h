// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// A device on the card's I2C bus as the microcontroller drives it: a transfer
// starts with the memory-address bytes (a register number, or a memory
// address high byte first) and then writes or reads data bytes. A device that
// does not acknowledge answers false, and the microcontroller reports a
// failure status.

#include <cstdint>
#include <span>

namespace chroma::sim {

class I2cDevice {
  public:
    virtual ~I2cDevice() = default;
    virtual bool write(std::span<const std::uint8_t> address,
                       std::span<const std::uint8_t> data) = 0;
    virtual bool read(std::span<const std::uint8_t> address, std::span<std::uint8_t> data) = 0;
};

}  // namespace chroma::sim
