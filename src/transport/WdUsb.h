// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// A small WinDriver-like USB layer over the bulk seam: a session opened with a
// match table and attach/detach handlers, device information, interface
// selection, bulk transfers on the card's pipes, reset, close, and a text for
// every status.
//
// Attach is delivered from inside init when a matching device is present (as
// a hotplug registration that enumerates present devices does); when none is
// present init fails at once with DeviceNotFound instead of leaving the caller
// to wait for an attach that cannot come. Detach is delivered when a transfer
// finds that the device has gone.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "UsbLink.h"

namespace chroma::transport {

enum class WdStatus : std::uint32_t {
    Success = 0,
    DeviceNotFound,
    TimeoutExpired,
    InvalidParameter,
    InvalidHandle,
    Stall,
    Overflow,
    Busy,
    AccessDenied,
    IoError,
    OperationFailed,
};

// "Device not found", "Timeout expired", ...
std::string wdStatusText(WdStatus status);
WdStatus wdStatusFromUsb(link::UsbStatus status);

struct WdMatch {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

struct WdInterfaceInfo {
    std::uint8_t interfaceNumber = 0;
    std::uint8_t alternateSetting = 0;
};

using WdDeviceHandle = std::uint32_t;  // 0: none
using WdDriverHandle = std::uint32_t;  // 0: none

struct WdEventTable {
    // Called for a matching device that is there; returns whether the device is
    // accepted.
    std::function<bool(WdDeviceHandle, const WdInterfaceInfo&)> attach;
    // Called when an accepted device has gone.
    std::function<void(WdDeviceHandle)> detach;
};

class WdUsb {
  public:
    explicit WdUsb(link::UsbLink& link) : link_(link) {}

    // Starts a session for devices matching `match`. options and hwnd are kept
    // for the caller's bookkeeping only.
    WdStatus init(WdDriverHandle& driver, const WdMatch& match, WdEventTable events,
                  std::uint32_t options, std::int32_t hwnd);
    WdStatus getDeviceInfo(WdDeviceHandle device, WdInterfaceInfo& info) const;
    WdStatus setInterface(WdDeviceHandle device, std::uint8_t interfaceNumber,
                          std::uint8_t alternateSetting);
    // One bulk transfer on pipe 0x02 (out) or 0x82 (in).
    WdStatus transfer(WdDeviceHandle device, std::uint8_t pipe, std::span<std::uint8_t> buffer,
                      std::uint32_t& transferred, unsigned timeoutMs);
    WdStatus resetDevice(WdDeviceHandle device, std::uint32_t options);
    WdStatus uninit(WdDriverHandle driver);

  private:
    bool validDevice(WdDeviceHandle device) const { return device != 0 && device == device_; }

    link::UsbLink& link_;
    WdDriverHandle driver_ = 0;
    WdDeviceHandle device_ = 0;
    WdDriverHandle nextHandle_ = 1;
    WdEventTable events_;
    WdInterfaceInfo info_;
};

}  // namespace chroma::transport
