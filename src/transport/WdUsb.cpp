// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "WdUsb.h"

namespace chroma::transport {

std::string wdStatusText(WdStatus status) {
    switch (status) {
        case WdStatus::Success:
            return "Success";
        case WdStatus::DeviceNotFound:
            return "Device not found";
        case WdStatus::TimeoutExpired:
            return "Timeout expired";
        case WdStatus::InvalidParameter:
            return "Invalid parameter";
        case WdStatus::InvalidHandle:
            return "Invalid handle";
        case WdStatus::Stall:
            return "Transfer stalled";
        case WdStatus::Overflow:
            return "Data overflow";
        case WdStatus::Busy:
            return "Device busy";
        case WdStatus::AccessDenied:
            return "Access denied";
        case WdStatus::IoError:
            return "Input/output error";
        case WdStatus::OperationFailed:
            return "Operation failed";
    }
    return "Unknown status";
}

WdStatus wdStatusFromUsb(link::UsbStatus status) {
    using link::UsbStatus;
    switch (status) {
        case UsbStatus::Success:
            return WdStatus::Success;
        case UsbStatus::NoDevice:
        case UsbStatus::NotFound:
            return WdStatus::DeviceNotFound;
        case UsbStatus::Timeout:
            return WdStatus::TimeoutExpired;
        case UsbStatus::InvalidParam:
            return WdStatus::InvalidParameter;
        case UsbStatus::Access:
            return WdStatus::AccessDenied;
        case UsbStatus::Busy:
            return WdStatus::Busy;
        case UsbStatus::Overflow:
            return WdStatus::Overflow;
        case UsbStatus::Pipe:
            return WdStatus::Stall;
        case UsbStatus::Io:
            return WdStatus::IoError;
        case UsbStatus::Other:
            return WdStatus::OperationFailed;
    }
    return WdStatus::OperationFailed;
}

WdStatus WdUsb::init(WdDriverHandle& driver, const WdMatch& match, WdEventTable events,
                     std::uint32_t /*options*/, std::int32_t /*hwnd*/) {
    if (driver_ != 0)
        uninit(driver_);
    driver = 0;
    if (!link_.find(match.vendorId, match.productId))
        return WdStatus::DeviceNotFound;
    const link::UsbStatus opened = link_.open(match.vendorId, match.productId);
    if (opened != link::UsbStatus::Success)
        return wdStatusFromUsb(opened);
    driver_ = nextHandle_++;
    device_ = nextHandle_++;
    events_ = std::move(events);
    info_ = {};  // the card has one interface, number 0, alternate setting 0
    driver = driver_;
    if (events_.attach && !events_.attach(device_, info_)) {
        // Not accepted: the device is left alone.
        link_.close();
        device_ = 0;
    }
    return WdStatus::Success;
}

WdStatus WdUsb::getDeviceInfo(WdDeviceHandle device, WdInterfaceInfo& info) const {
    if (!validDevice(device) || !link_.isOpen())
        return WdStatus::DeviceNotFound;
    info = info_;
    return WdStatus::Success;
}

WdStatus WdUsb::setInterface(WdDeviceHandle device, std::uint8_t interfaceNumber,
                             std::uint8_t alternateSetting) {
    if (!validDevice(device))
        return WdStatus::DeviceNotFound;
    if (interfaceNumber != 0 || alternateSetting != 0)
        return WdStatus::InvalidParameter;
    info_ = {interfaceNumber, alternateSetting};
    return WdStatus::Success;
}

WdStatus WdUsb::transfer(WdDeviceHandle device, std::uint8_t pipe, std::span<std::uint8_t> buffer,
                         std::uint32_t& transferred, unsigned timeoutMs) {
    transferred = 0;
    if (!validDevice(device))
        return WdStatus::DeviceNotFound;
    if (pipe != link::kBulkOutEndpoint && pipe != link::kBulkInEndpoint)
        return WdStatus::InvalidParameter;
    int moved = 0;
    const link::UsbStatus status = link_.bulkTransfer(pipe, buffer, moved, timeoutMs);
    transferred = moved > 0 ? static_cast<std::uint32_t>(moved) : 0;
    if (status == link::UsbStatus::NoDevice) {
        // The device has gone: report it as detached.
        const WdDeviceHandle gone = device_;
        device_ = 0;
        link_.close();
        if (events_.detach)
            events_.detach(gone);
    }
    return wdStatusFromUsb(status);
}

WdStatus WdUsb::resetDevice(WdDeviceHandle device, std::uint32_t /*options*/) {
    if (!validDevice(device))
        return WdStatus::DeviceNotFound;
    return wdStatusFromUsb(link_.reset());
}

WdStatus WdUsb::uninit(WdDriverHandle driver) {
    if (driver == 0 || driver != driver_)
        return WdStatus::InvalidHandle;
    link_.close();
    driver_ = 0;
    device_ = 0;
    events_ = {};
    return WdStatus::Success;
}

}  // namespace chroma::transport
