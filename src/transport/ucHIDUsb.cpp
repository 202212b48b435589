// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "ucHIDUsb.h"

#include "usJungoUsb.h"

namespace chroma::transport {

ucHIDUsb::ucHIDUsb(SharedTransportState& shared, link::HidLink& link, MessageBoxes& messages,
                   usJungoUsb* bulk)
    : SharedStateTransport(shared, usb_, "HID"),
      hid_(link, messages),
      usb_(hid_, shared),
      bulk_(bulk) {
    shared_.noDevice = false;
}

ucHIDUsb::~ucHIDUsb() {
    if (bulk_ != nullptr)
        bulk_->close();
}

}  // namespace chroma::transport
