// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The reports the card's HID form takes, in one table, with a pure function
// to encode each and to decode what its reply carries. Every report is 64
// bytes with the report ID 1 in byte 0; bytes not listed are 0.
//
//   report           [1]         [2]             [3]        [4]  [5 ..]
//   port p write     p + 1       0               data                    no reply
//                    (p 0 to 2)
//   port read        3           1               0                       reply [p + 1]:
//                                                                        port p's byte
//   clock query      5           1                                       a reply
//   clock divider    5           0               divider                 no reply
//   I2C write        6           device address  n data     m    m address bytes
//                                                bytes           (high first), n data
//   I2C read         6           device + 1      n to read  m    m address bytes
//
// A reply: [0] 1  [1] status (0 success)  [2 ..] what it carries (the bytes
// an I2C read read). Port 2's write and the port read share command 3; byte 2
// tells them apart (0 sets, 1 asks).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "HidLink.h"

namespace chroma::transport::hid {

using Report = std::array<std::uint8_t, link::kHidReportSize>;

// Byte 1: the command.
inline constexpr std::uint8_t kPortWrite = 1;  // + the port, 0 to 2
inline constexpr std::uint8_t kPortRead = 3;
inline constexpr std::uint8_t kClock = 5;
inline constexpr std::uint8_t kI2c = 6;
// Byte 2 of the port and clock commands.
inline constexpr std::uint8_t kSet = 0;
inline constexpr std::uint8_t kAsk = 1;

// The I2C reports' bytes before the memory address; the most bytes a read
// returns (the reply's bytes after the status).
inline constexpr std::size_t kI2cHeader = 5;
inline constexpr std::size_t kMaxReadBytes = link::kHidReportSize - 2;
inline constexpr int kPorts = 3;

// Each fills the whole report.
void encodeClockQuery(Report& r);
void encodeClockDivider(Report& r, std::uint8_t divider);
// False (the report untouched) for a port other than 0 to 2.
bool encodePortWrite(Report& r, int port, std::uint8_t data);
void encodePortRead(Report& r);
// As many data bytes as fit after the address (64 - 5 - m); how many it
// took.
std::size_t encodeI2cWrite(Report& r, std::uint8_t device,
                           std::span<const std::uint8_t> memoryAddress,
                           std::span<const std::uint8_t> data);
// At most kMaxReadBytes; how many it asks for.
std::size_t encodeI2cRead(Report& r, std::uint8_t device,
                          std::span<const std::uint8_t> memoryAddress, std::size_t count);

// A reply's status byte: 0 success.
constexpr std::uint8_t replyStatus(const Report& reply) {
    return reply[1];
}
// The byte of port 1 or 2 in the port read's reply.
constexpr std::uint8_t portByte(const Report& reply, int port) {
    return reply[static_cast<std::size_t>(port) + 1];
}
// What an I2C read's reply carries, its first `count` bytes.
inline std::span<const std::uint8_t> i2cReadData(const Report& reply, std::size_t count) {
    return std::span<const std::uint8_t>(reply).subspan(2, count);
}

}  // namespace chroma::transport::hid
