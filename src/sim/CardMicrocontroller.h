// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The card's microcontroller: it takes commands from the host, in 64-byte HID
// reports or in bulk messages, and carries them out on its I2C bus and ports.
//
// HID reports (byte 0 is the report ID 1; bytes not listed are 0):
//
//   I2C write  [1] 6  [2] device address (even)  [3] n data bytes
//              [4] m memory-address bytes (1 or 2)  [5..] address, high byte first
//              [5+m..] data; n <= 59 - m
//   I2C read   [1] 6  [2] device address + 1 (odd)  [3] n bytes to read (<= 62)
//              [4] m  [5..] address
//   clock      [1] 5  [2] 1: answer with a reply report
//                     [2] 0: [3] is the new I2C clock divider (no reply)
//   port write [1] port + 1 (1 to 3)  [2] 0  [3] data byte (no reply)
//   port read  [1] 3  [2] 1  [3] 0
//
// Reply report: [0] 1  [1] status, 0 for success  [2..] data read.
//   I2C write and read answer; a device that does not acknowledge, a bad
//   count or an address-byte count other than 1 or 2 give status 1.
//   Clock sub-command 1 answers [2] with the current divider.
//   Port read answers port 1 at [2] and port 2 at [3] (port p at byte p + 1).
//
// Bulk messages (out on endpoint 0x02; d is the device address). Byte 0 is
// the number of bytes to read back; a read is answered on endpoint 0x82 with
// that many bytes plus 5: [0] status (0 success), [1..n] data, then zeros.
//
//   write byte  0, d, register, value
//   write word  0, d, register, low byte, high byte
//   read byte   1, d + 1, register        -> 6 bytes, the value at [1]
//   read word   2, d + 1, register        -> 7 bytes, low at [1], high at [2]

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "I2cDevice.h"

namespace chroma::sim {

inline constexpr std::uint8_t kStatusOk = 0;
inline constexpr std::uint8_t kStatusFailed = 1;

class CardMicrocontroller {
  public:
    using Report = std::vector<std::uint8_t>;

    // Puts a device on the bus at an 8-bit write address (a read uses address + 1).
    void attach(std::uint8_t address, I2cDevice* device);

    // Power-on state: clock divider 20, ports 0.
    void reset();

    // Whether a report, or a bulk message, has an answer.
    static bool reportHasReply(std::span<const std::uint8_t> report);
    static bool messageHasInput(std::span<const std::uint8_t> message);

    // Carries out a report; the reply report when the command has one.
    std::optional<Report> handleReport(std::span<const std::uint8_t> report);
    // The reply a command gets when it was not carried out.
    static Report failureReply();

    // Bulk message: false when the card refuses the message (a malformed one);
    // otherwise input receives the answer (empty for a write).
    bool handleMessage(std::span<const std::uint8_t> message, std::vector<std::uint8_t>& input);
    static std::vector<std::uint8_t> failureInput(std::span<const std::uint8_t> message);

    std::uint8_t clockDivider() const { return divider_; }
    std::uint8_t port(int index) const { return ports_[static_cast<std::size_t>(index)]; }
    void setPort(int index, std::uint8_t value) { ports_[static_cast<std::size_t>(index)] = value; }

  private:
    bool i2cWrite(std::uint8_t address, std::span<const std::uint8_t> memoryAddress,
                  std::span<const std::uint8_t> data);
    bool i2cRead(std::uint8_t address, std::span<const std::uint8_t> memoryAddress,
                 std::span<std::uint8_t> data);

    std::map<std::uint8_t, I2cDevice*> devices_;
    std::uint8_t divider_ = 20;
    std::array<std::uint8_t, 3> ports_{};
};

}  // namespace chroma::sim
