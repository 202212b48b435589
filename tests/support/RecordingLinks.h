// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Wrappers around a link that keep every report or message the host sends, so
// tests can compare them byte for byte while the simulated card answers.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "HidLink.h"
#include "UsbLink.h"

namespace chroma::transport::test {

using Bytes = std::vector<std::uint8_t>;

class RecordingHidLink final : public link::HidLink {
  public:
    explicit RecordingHidLink(link::HidLink& inner) : inner_(inner) {}

    std::vector<std::string> enumerate(std::uint16_t vendorId, std::uint16_t productId) override {
        ++enumerations;
        return inner_.enumerate(vendorId, productId);
    }
    bool open(const std::string& path) override { return inner_.open(path); }
    bool isOpen() const override { return inner_.isOpen(); }
    int write(std::span<const std::uint8_t> report) override {
        written.emplace_back(report.begin(), report.end());
        if (beforeWrite)
            beforeWrite(written.size());
        return inner_.write(report);
    }
    int read(std::span<std::uint8_t> buffer, int timeoutMs) override {
        timeouts.push_back(timeoutMs);
        if (!injected.empty()) {
            const Bytes reply = injected.front();
            injected.erase(injected.begin());
            const std::size_t n = std::min(buffer.size(), reply.size());
            std::copy_n(reply.begin(), n, buffer.begin());
            return static_cast<int>(n);
        }
        return inner_.read(buffer, timeoutMs);
    }
    void close() override { inner_.close(); }
    // A report that comes in ahead of whatever the card says next.
    void injectReply(Bytes reply) { injected.push_back(std::move(reply)); }

    // The first `n` bytes of each written report.
    std::vector<Bytes> heads(std::size_t n) const {
        std::vector<Bytes> result;
        for (const Bytes& r : written)
            result.emplace_back(r.begin(), r.begin() + n);
        return result;
    }

    std::vector<Bytes> written;
    std::vector<int> timeouts;
    std::vector<Bytes> injected;
    int enumerations = 0;
    // Called with the number of reports written so far, before the card sees
    // the latest one (to break a transfer part way).
    std::function<void(std::size_t)> beforeWrite;

  private:
    link::HidLink& inner_;
};

class RecordingUsbLink final : public link::UsbLink {
  public:
    explicit RecordingUsbLink(link::UsbLink& inner) : inner_(inner) {}

    bool find(std::uint16_t vendorId, std::uint16_t productId) override {
        return inner_.find(vendorId, productId);
    }
    link::UsbStatus open(std::uint16_t vendorId, std::uint16_t productId) override {
        ++opens;
        return inner_.open(vendorId, productId);
    }
    bool isOpen() const override { return inner_.isOpen(); }
    link::UsbStatus bulkTransfer(std::uint8_t endpoint, std::span<std::uint8_t> data,
                                 int& transferred, unsigned timeoutMs) override {
        if (endpoint == link::kBulkOutEndpoint)
            out.emplace_back(data.begin(), data.end());
        else
            inLengths.push_back(data.size());
        lastTimeout = timeoutMs;
        return inner_.bulkTransfer(endpoint, data, transferred, timeoutMs);
    }
    link::UsbStatus reset() override {
        ++resets;
        return inner_.reset();
    }
    void close() override { inner_.close(); }

    std::vector<Bytes> out;
    std::vector<std::size_t> inLengths;
    unsigned lastTimeout = 0;
    int opens = 0;
    int resets = 0;

  private:
    link::UsbLink& inner_;
};

}  // namespace chroma::transport::test
