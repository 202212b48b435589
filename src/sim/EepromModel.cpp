// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "EepromModel.h"

namespace chroma::sim {

EepromModel::EepromModel(int addressBytes, std::uint8_t fill)
    : addressBytes_(addressBytes == 1 ? 1 : 2),
      memory_(addressBytes_ == 1 ? kOneByteSize : kTwoByteSize, fill) {}

bool EepromModel::takeAddress(std::span<const std::uint8_t> address) {
    if (address.size() != static_cast<std::size_t>(addressBytes_))
        return false;
    std::size_t value = 0;
    for (std::uint8_t byte : address)
        value = value * 256 + byte;
    pointer_ = value % memory_.size();
    return true;
}

bool EepromModel::write(std::span<const std::uint8_t> address, std::span<const std::uint8_t> data) {
    if (!takeAddress(address))
        return false;
    const std::size_t pageStart = pointer_ - pointer_ % kPageSize;
    std::size_t offset = pointer_ % kPageSize;
    for (std::uint8_t byte : data) {
        memory_[pageStart + offset] = byte;
        offset = (offset + 1) % kPageSize;
    }
    pointer_ = pageStart + offset;
    return true;
}

bool EepromModel::read(std::span<const std::uint8_t> address, std::span<std::uint8_t> data) {
    if (!takeAddress(address))
        return false;
    for (std::uint8_t& byte : data) {
        byte = memory_[pointer_];
        pointer_ = (pointer_ + 1) % memory_.size();
    }
    return true;
}

}  // namespace chroma::sim
