// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The surface every transport offers the driver control and the bus routine.

#include <cstdint>
#include <string>
#include <vector>

namespace chroma::transport {

class UsbTransport {
  public:
    virtual ~UsbTransport() = default;

    // True when the transport has no device.
    virtual bool noUsb() const = 0;

    // Appends the transport's name ("HID", "Jungo", "ADB" or "Emulation").
    virtual void getUcCodeCaption(std::string& caption) const = 0;

    // Stores the host window's handle.
    virtual void setHwnd(std::int32_t handle) = 0;

    // Carries out one transfer of the given kind (Transfer.h) with the register
    // argument and the collected data elements; single-value kinds read and
    // write element 0, which the caller guarantees to exist. Returns
    // kTransferAck, kNoDevice with the data untouched, or kTransferFailed
    // when the device is there but did not carry the transfer out.
    virtual std::int32_t DllCallBack(std::int32_t kind, std::int32_t reg,
                                     std::vector<std::int32_t>& data) = 0;

    // Grows each time what was set in the device behind the transport may
    // have been lost: the device opened anew (its chips start from power-on),
    // a register write it refused or never confirmed, its answers coming back
    // after it had fallen silent. Whoever set the device up sets it up again
    // when this changes. A transport that reaches no device has none.
    virtual std::uint32_t setupLosses() const { return 0; }
};

}  // namespace chroma::transport
