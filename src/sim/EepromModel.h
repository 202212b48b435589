// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// A 24xx-style serial EEPROM: 16-byte pages, one memory-address byte (a
// 256-byte memory) or two (high byte first; 8 KiB here).
//
// A write sets the address pointer and stores its data bytes inside the page
// of that address, rolling over to the page's start when it passes the page's
// end, as these memories do. A read sets the pointer and reads on through the
// whole memory, wrapping at its end. A transfer whose number of address bytes
// does not match the memory's addressing is not acknowledged.
//
// Writes complete at once: the write cycle is not modelled.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "I2cDevice.h"

namespace chroma::sim {

class EepromModel final : public I2cDevice {
  public:
    static constexpr std::size_t kPageSize = 16;
    static constexpr std::size_t kTwoByteSize = 8192;
    static constexpr std::size_t kOneByteSize = 256;

    // A fresh memory holds 0xFF in every byte.
    EepromModel(int addressBytes, std::uint8_t fill = 0xFF);

    bool write(std::span<const std::uint8_t> address, std::span<const std::uint8_t> data) override;
    bool read(std::span<const std::uint8_t> address, std::span<std::uint8_t> data) override;

    int addressBytes() const { return addressBytes_; }
    std::span<std::uint8_t> memory() { return memory_; }
    std::span<const std::uint8_t> memory() const { return memory_; }

  private:
    bool takeAddress(std::span<const std::uint8_t> address);

    int addressBytes_;
    std::vector<std::uint8_t> memory_;
    std::size_t pointer_ = 0;
};

}  // namespace chroma::sim
