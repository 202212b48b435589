// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The bulk seam over libusb-1.0: the real card's bulk form.

#include <cstdint>
#include <span>

#include "UsbLink.h"

struct libusb_context;
struct libusb_device_handle;

namespace chroma::transport {

class LibusbLink final : public link::UsbLink {
  public:
    LibusbLink();
    ~LibusbLink() override;
    LibusbLink(const LibusbLink&) = delete;
    LibusbLink& operator=(const LibusbLink&) = delete;

    bool find(std::uint16_t vendorId, std::uint16_t productId) override;
    link::UsbStatus open(std::uint16_t vendorId, std::uint16_t productId) override;
    bool isOpen() const override { return handle_ != nullptr; }
    link::UsbStatus bulkTransfer(std::uint8_t endpoint, std::span<std::uint8_t> data,
                                 int& transferred, unsigned timeoutMs) override;
    link::UsbStatus reset() override;
    void close() override;

  private:
    libusb_context* context_ = nullptr;
    libusb_device_handle* handle_ = nullptr;
};

}  // namespace chroma::transport
