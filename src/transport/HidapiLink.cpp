// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "HidapiLink.h"

#include <hidapi.h>

namespace chroma::transport {

HidapiLink::HidapiLink() : initialised_(hid_init() == 0) {}

HidapiLink::~HidapiLink() {
    close();
    // hid_exit is left to process end: other links may still use the library.
}

std::vector<std::string> HidapiLink::enumerate(std::uint16_t vendorId, std::uint16_t productId) {
    std::vector<std::string> paths;
    if (!initialised_)
        return paths;
    hid_device_info* list = hid_enumerate(vendorId, productId);
    for (hid_device_info* d = list; d != nullptr; d = d->next) {
        if (d->path != nullptr && d->vendor_id == vendorId && d->product_id == productId)
            paths.emplace_back(d->path);
    }
    hid_free_enumeration(list);
    return paths;
}

bool HidapiLink::open(const std::string& path) {
    close();
    if (!initialised_)
        return false;
    device_ = hid_open_path(path.c_str());
    return device_ != nullptr;
}

int HidapiLink::write(std::span<const std::uint8_t> report) {
    if (device_ == nullptr)
        return -1;
    return hid_write(device_, report.data(), report.size());
}

int HidapiLink::read(std::span<std::uint8_t> buffer, int timeoutMs) {
    if (device_ == nullptr)
        return -1;
    // The card numbers its reports, so what is read starts with the report ID,
    // as the seam expects.
    return hid_read_timeout(device_, buffer.data(), buffer.size(), timeoutMs);
}

void HidapiLink::close() {
    if (device_ != nullptr)
        hid_close(device_);
    device_ = nullptr;
}

}  // namespace chroma::transport
