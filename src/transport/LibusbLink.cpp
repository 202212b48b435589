// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "LibusbLink.h"

#include <libusb.h>

namespace chroma::transport {

namespace {

link::UsbStatus toStatus(int code) {
    using link::UsbStatus;
    switch (code) {
        case LIBUSB_SUCCESS:
            return UsbStatus::Success;
        case LIBUSB_ERROR_IO:
            return UsbStatus::Io;
        case LIBUSB_ERROR_INVALID_PARAM:
            return UsbStatus::InvalidParam;
        case LIBUSB_ERROR_ACCESS:
            return UsbStatus::Access;
        case LIBUSB_ERROR_NO_DEVICE:
            return UsbStatus::NoDevice;
        case LIBUSB_ERROR_NOT_FOUND:
            return UsbStatus::NotFound;
        case LIBUSB_ERROR_BUSY:
            return UsbStatus::Busy;
        case LIBUSB_ERROR_TIMEOUT:
            return UsbStatus::Timeout;
        case LIBUSB_ERROR_OVERFLOW:
            return UsbStatus::Overflow;
        case LIBUSB_ERROR_PIPE:
            return UsbStatus::Pipe;
        default:
            return UsbStatus::Other;
    }
}

// The card's bulk endpoints belong to its interface 0.
constexpr int kInterface = 0;

}  // namespace

LibusbLink::LibusbLink() {
    if (libusb_init(&context_) != LIBUSB_SUCCESS)
        context_ = nullptr;
}

LibusbLink::~LibusbLink() {
    close();
    if (context_ != nullptr)
        libusb_exit(context_);
}

bool LibusbLink::find(std::uint16_t vendorId, std::uint16_t productId) {
    if (context_ == nullptr)
        return false;
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(context_, &list);
    bool found = false;
    for (ssize_t i = 0; i < n && !found; ++i) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(list[i], &descriptor) == LIBUSB_SUCCESS)
            found = descriptor.idVendor == vendorId && descriptor.idProduct == productId;
    }
    if (list != nullptr)
        libusb_free_device_list(list, 1);
    return found;
}

link::UsbStatus LibusbLink::open(std::uint16_t vendorId, std::uint16_t productId) {
    close();
    if (context_ == nullptr)
        return link::UsbStatus::NotFound;
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(context_, &list);
    link::UsbStatus status = link::UsbStatus::NotFound;
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(list[i], &descriptor) != LIBUSB_SUCCESS)
            continue;
        if (descriptor.idVendor != vendorId || descriptor.idProduct != productId)
            continue;
        status = toStatus(libusb_open(list[i], &handle_));
        break;
    }
    if (list != nullptr)
        libusb_free_device_list(list, 1);
    if (status != link::UsbStatus::Success) {
        handle_ = nullptr;
        return status;
    }
    libusb_set_auto_detach_kernel_driver(handle_, 1);
    status = toStatus(libusb_claim_interface(handle_, kInterface));
    if (status != link::UsbStatus::Success)
        close();
    return status;
}

link::UsbStatus LibusbLink::bulkTransfer(std::uint8_t endpoint, std::span<std::uint8_t> data,
                                         int& transferred, unsigned timeoutMs) {
    transferred = 0;
    if (handle_ == nullptr)
        return link::UsbStatus::InvalidParam;
    return toStatus(libusb_bulk_transfer(handle_, endpoint, data.data(),
                                         static_cast<int>(data.size()), &transferred, timeoutMs));
}

link::UsbStatus LibusbLink::reset() {
    if (handle_ == nullptr)
        return link::UsbStatus::InvalidParam;
    return toStatus(libusb_reset_device(handle_));
}

void LibusbLink::close() {
    if (handle_ == nullptr)
        return;
    libusb_release_interface(handle_, kInterface);
    libusb_close(handle_);
    handle_ = nullptr;
}

}  // namespace chroma::transport
