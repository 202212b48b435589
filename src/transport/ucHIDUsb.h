// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The transport over the card's HID form.

#include <cstdint>
#include <string>
#include <vector>

#include "HidLink.h"
#include "MessageBoxes.h"
#include "SharedStateTransport.h"
#include "Transfer.h"
#include "modHID.h"
#include "modHIDusb.h"

namespace chroma::transport {

class usJungoUsb;

class ucHIDUsb final : public SharedStateTransport {
  public:
    // Creating the transport clears the shared no-device flag. When a bulk
    // connection is given, releasing the transport closes it.
    ucHIDUsb(SharedTransportState& shared, link::HidLink& link, MessageBoxes& messages,
             usJungoUsb* bulk = nullptr);
    ~ucHIDUsb() override;

    // The caption is "HID"; transfers go to usb().
    std::uint32_t setupLosses() const override { return usb_.setupLosses(); }

    // Report exchange (discovery, flush, await reply) and the register and page
    // operations, for the in-program sensor driver and the driver control.
    modHID& hid() { return hid_; }
    modHIDusb& usb() { return usb_; }

  private:
    modHID hid_;
    modHIDusb usb_;
    usJungoUsb* bulk_;
};

}  // namespace chroma::transport
