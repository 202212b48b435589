// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The HID seam: the few operations of a HID library that the card's HID
// transport needs. An implementation over hidapi reaches the real card; the
// simulated card implements it too.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace chroma::link {

// Every report the card takes or gives is 64 bytes long, the report ID in byte 0.
inline constexpr std::size_t kHidReportSize = 64;
inline constexpr std::uint8_t kHidReportId = 1;

class HidLink {
  public:
    virtual ~HidLink() = default;

    // Paths of the present devices with this vendor and product identifier.
    virtual std::vector<std::string> enumerate(std::uint16_t vendorId, std::uint16_t productId) = 0;

    // Opens the device at path, closing any device this link had open first.
    // False when no such device is present.
    virtual bool open(const std::string& path) = 0;
    virtual bool isOpen() const = 0;

    // Writes one report, byte 0 holding the report ID. Returns the number of
    // bytes written, or -1 on error (nothing open, the device went away).
    virtual int write(std::span<const std::uint8_t> report) = 0;

    // Reads one report into buffer (byte 0 the report ID), waiting at most
    // timeoutMs milliseconds. Returns the number of bytes read, 0 when no report
    // arrived in time, or -1 on error.
    virtual int read(std::span<std::uint8_t> buffer, int timeoutMs) = 0;

    virtual void close() = 0;
};

}  // namespace chroma::link
