// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The HID seam over hidapi: the real card's HID form.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "HidLink.h"

struct hid_device_;

namespace chroma::transport {

class HidapiLink final : public link::HidLink {
  public:
    HidapiLink();
    ~HidapiLink() override;
    HidapiLink(const HidapiLink&) = delete;
    HidapiLink& operator=(const HidapiLink&) = delete;

    std::vector<std::string> enumerate(std::uint16_t vendorId, std::uint16_t productId) override;
    bool open(const std::string& path) override;
    bool isOpen() const override { return device_ != nullptr; }
    int write(std::span<const std::uint8_t> report) override;
    int read(std::span<std::uint8_t> buffer, int timeoutMs) override;
    void close() override;

  private:
    hid_device_* device_ = nullptr;
    bool initialised_ = false;
};

}  // namespace chroma::transport
