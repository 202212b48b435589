// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "LibraryVersions.h"

#include <hidapi.h>
#include <libusb.h>

namespace chroma::link {

std::string linkLibraryVersions() {
    const char* hid = hid_version_str();
    const libusb_version* usb = libusb_get_version();
    std::string text = "hidapi ";
    text += hid ? hid : "unknown";
    text += ", libusb ";
    if (usb)
        text += std::to_string(usb->major) + "." + std::to_string(usb->minor) + "." +
                std::to_string(usb->micro);
    else
        text += "unknown";
    return text;
}

}  // namespace chroma::link
