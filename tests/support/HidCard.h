// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// A simulated card opened through its HID link, with the few report exchanges
// the card tests share. Reports are written out byte by byte so that each test
// shows what goes over the wire.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "SimCard.h"

namespace chroma::sim::test {

using Report = std::array<std::uint8_t, 64>;

// A 64-byte report: report ID 1 followed by the given bytes, the rest 0.
inline Report report(std::initializer_list<std::uint8_t> bytes) {
    Report r{};
    r[0] = 1;
    std::size_t i = 1;
    for (std::uint8_t b : bytes)
        r[i++] = b;
    return r;
}

class HidCard {
  public:
    explicit HidCard(SimCardConfig config = quietConfig())
        : card(SimCard::create(std::move(config))), hid(card->makeHidLink()) {
        const auto paths = hid->enumerate(link::kDefaultCardVendorId, link::kHidProductId);
        EXPECT_EQ(paths.size(), 1u);
        EXPECT_TRUE(!paths.empty() && hid->open(paths.front()));
    }

    // No noise, so that counts are exact.
    static SimCardConfig quietConfig() {
        SimCardConfig config;
        config.noise = {0.0, 0.0};
        return config;
    }

    // Writes a report; returns the reply (empty when none came within 100 ms).
    std::vector<std::uint8_t> exchange(const Report& r) {
        EXPECT_EQ(hid->write(r), 64);
        std::array<std::uint8_t, 64> buffer{};
        const int n = hid->read(buffer, 100);
        return {buffer.begin(), buffer.begin() + (n > 0 ? n : 0)};
    }

    // I2C write of data at a memory address of addressBytes bytes; the reply's status.
    int i2cWrite(std::uint8_t device, unsigned address, int addressBytes,
                 const std::vector<std::uint8_t>& data) {
        Report r = report({6, device, static_cast<std::uint8_t>(data.size()),
                           static_cast<std::uint8_t>(addressBytes)});
        std::size_t i = 5;
        if (addressBytes == 2)
            r[i++] = static_cast<std::uint8_t>(address >> 8);
        r[i++] = static_cast<std::uint8_t>(address & 0xFF);
        // A count the report cannot hold still goes out; only what fits is sent.
        for (std::uint8_t b : data)
            if (i < r.size())
                r[i++] = b;
        const auto reply = exchange(r);
        return reply.size() > 1 ? reply[1] : -1;
    }

    // I2C read of n bytes; empty when the reply reports a failure.
    std::vector<std::uint8_t> i2cRead(std::uint8_t device, unsigned address, int addressBytes,
                                      std::size_t n) {
        Report r = report({6, static_cast<std::uint8_t>(device + 1), static_cast<std::uint8_t>(n),
                           static_cast<std::uint8_t>(addressBytes)});
        std::size_t i = 5;
        if (addressBytes == 2)
            r[i++] = static_cast<std::uint8_t>(address >> 8);
        r[i++] = static_cast<std::uint8_t>(address & 0xFF);
        const auto reply = exchange(r);
        if (reply.size() < 2 + n || reply[1] != 0)
            return {};
        return {reply.begin() + 2, reply.begin() + 2 + static_cast<std::ptrdiff_t>(n)};
    }

    void writeRegister(std::uint8_t reg, std::uint8_t value) {
        EXPECT_EQ(i2cWrite(0x88, reg, 1, {value}), 0);
    }
    int readWord(std::uint8_t reg) {
        const auto bytes = i2cRead(0x88, reg, 1, 2);
        return bytes.size() == 2 ? bytes[0] + 256 * bytes[1] : -1;
    }

    std::shared_ptr<SimCard> card;
    std::unique_ptr<link::HidLink> hid;
};

}  // namespace chroma::sim::test
