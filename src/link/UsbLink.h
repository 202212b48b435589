// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The bulk USB seam: the few operations of a USB library that the transport of
// the card's bulk form needs. An implementation over libusb-1.0 reaches the real
// card; the simulated card implements it too.

#include <cstdint>
#include <span>

namespace chroma::link {

// The card's bulk form takes messages on endpoint 0x02 and answers on 0x82.
inline constexpr std::uint8_t kBulkOutEndpoint = 0x02;
inline constexpr std::uint8_t kBulkInEndpoint = 0x82;
inline constexpr unsigned kBulkTimeoutMs = 1000;

// Results of the bulk operations, numbered as libusb-1.0 numbers its error
// codes. The transport turns NoDevice and NotFound into "Device not found" and
// Timeout into "Timeout expired".
enum class UsbStatus : int {
    Success = 0,
    Io = -1,
    InvalidParam = -2,
    Access = -3,
    NoDevice = -4,  // the device was there and has gone
    NotFound = -5,  // no such device
    Busy = -6,
    Timeout = -7,
    Overflow = -8,  // the device sent more than the buffer holds
    Pipe = -9,      // the endpoint stalled: the device refused the transfer
    Other = -99,
};

class UsbLink {
  public:
    virtual ~UsbLink() = default;

    // Whether a device with this vendor and product identifier is present.
    virtual bool find(std::uint16_t vendorId, std::uint16_t productId) = 0;

    // Opens the first device with this vendor and product identifier (NotFound
    // when there is none), closing any device this link had open first.
    virtual UsbStatus open(std::uint16_t vendorId, std::uint16_t productId) = 0;
    virtual bool isOpen() const = 0;

    // One bulk transfer: out of data on endpoint 0x02, or into data on endpoint
    // 0x82, waiting at most timeoutMs milliseconds. transferred receives the
    // number of bytes moved.
    virtual UsbStatus bulkTransfer(std::uint8_t endpoint, std::span<std::uint8_t> data,
                                   int& transferred, unsigned timeoutMs) = 0;

    // Resets the open device.
    virtual UsbStatus reset() = 0;

    virtual void close() = 0;
};

}  // namespace chroma::link
