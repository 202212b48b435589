// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "HidCommands.h"

#include <algorithm>

namespace chroma::transport::hid {

namespace {

void start(Report& r, std::uint8_t command) {
    r.fill(0);
    r[0] = link::kHidReportId;
    r[1] = command;
}

void encodeI2c(Report& r, std::uint8_t deviceByte, std::size_t count,
               std::span<const std::uint8_t> memoryAddress) {
    start(r, kI2c);
    r[2] = deviceByte;
    r[3] = static_cast<std::uint8_t>(count);
    r[4] = static_cast<std::uint8_t>(memoryAddress.size());
    std::copy(memoryAddress.begin(), memoryAddress.end(), r.begin() + kI2cHeader);
}

}  // namespace

void encodeClockQuery(Report& r) {
    start(r, kClock);
    r[2] = kAsk;
}

void encodeClockDivider(Report& r, std::uint8_t divider) {
    start(r, kClock);
    r[2] = kSet;
    r[3] = divider;
}

bool encodePortWrite(Report& r, int port, std::uint8_t data) {
    if (port < 0 || port >= kPorts)
        return false;
    start(r, static_cast<std::uint8_t>(kPortWrite + port));
    r[2] = kSet;
    r[3] = data;
    return true;
}

void encodePortRead(Report& r) {
    start(r, kPortRead);
    r[2] = kAsk;
    r[3] = 0;
}

std::size_t encodeI2cWrite(Report& r, std::uint8_t device,
                           std::span<const std::uint8_t> memoryAddress,
                           std::span<const std::uint8_t> data) {
    const std::size_t room = link::kHidReportSize - kI2cHeader - memoryAddress.size();
    const std::size_t n = std::min(data.size(), room);
    encodeI2c(r, device, n, memoryAddress);
    std::copy_n(data.begin(), n,
                r.begin() + static_cast<std::ptrdiff_t>(kI2cHeader + memoryAddress.size()));
    return n;
}

std::size_t encodeI2cRead(Report& r, std::uint8_t device,
                          std::span<const std::uint8_t> memoryAddress, std::size_t count) {
    const std::size_t n = std::min(count, kMaxReadBytes);
    encodeI2c(r, static_cast<std::uint8_t>(device + 1), n, memoryAddress);
    return n;
}

}  // namespace chroma::transport::hid
