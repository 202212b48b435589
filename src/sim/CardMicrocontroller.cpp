// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "CardMicrocontroller.h"

#include "HidLink.h"

namespace chroma::sim {
namespace {

constexpr std::uint8_t kCmdI2c = 6;
constexpr std::uint8_t kCmdClock = 5;
constexpr std::uint8_t kCmdPortRead = 3;  // with [2] = 1; otherwise a write to port 2
constexpr std::size_t kMaxWritePayload = 59;
constexpr std::size_t kMaxRead = 62;
constexpr std::size_t kMaxBulkRead = 59;

CardMicrocontroller::Report emptyReply() {
    CardMicrocontroller::Report reply(link::kHidReportSize, 0);
    reply[0] = link::kHidReportId;
    return reply;
}

bool isPortRead(std::span<const std::uint8_t> r) {
    return r[1] == kCmdPortRead && r[2] == 1;
}

}  // namespace

void CardMicrocontroller::attach(std::uint8_t address, I2cDevice* device) {
    devices_[static_cast<std::uint8_t>(address & 0xFE)] = device;
}

void CardMicrocontroller::reset() {
    divider_ = 20;
    ports_.fill(0);
}

bool CardMicrocontroller::i2cWrite(std::uint8_t address,
                                   std::span<const std::uint8_t> memoryAddress,
                                   std::span<const std::uint8_t> data) {
    const auto it = devices_.find(static_cast<std::uint8_t>(address & 0xFE));
    return it != devices_.end() && it->second->write(memoryAddress, data);
}

bool CardMicrocontroller::i2cRead(std::uint8_t address, std::span<const std::uint8_t> memoryAddress,
                                  std::span<std::uint8_t> data) {
    const auto it = devices_.find(static_cast<std::uint8_t>(address & 0xFE));
    return it != devices_.end() && it->second->read(memoryAddress, data);
}

bool CardMicrocontroller::reportHasReply(std::span<const std::uint8_t> r) {
    if (r.size() != link::kHidReportSize)
        return false;
    return r[1] == kCmdI2c || (r[1] == kCmdClock && r[2] == 1) || isPortRead(r);
}

CardMicrocontroller::Report CardMicrocontroller::failureReply() {
    Report reply = emptyReply();
    reply[1] = kStatusFailed;
    return reply;
}

std::optional<CardMicrocontroller::Report> CardMicrocontroller::handleReport(
    std::span<const std::uint8_t> r) {
    if (r.size() != link::kHidReportSize || r[0] != link::kHidReportId)
        return std::nullopt;
    Report reply = emptyReply();
    switch (r[1]) {
        case kCmdI2c: {
            const std::uint8_t device = r[2];
            const std::size_t count = r[3];
            const std::size_t addressBytes = r[4];
            const bool reading = (device & 1) != 0;
            bool ok = addressBytes == 1 || addressBytes == 2;
            if (ok && reading) {
                ok = count <= kMaxRead && i2cRead(device, r.subspan(5, addressBytes),
                                                  std::span(reply).subspan(2, count));
            } else if (ok) {
                ok = count + addressBytes <= kMaxWritePayload &&
                     i2cWrite(device, r.subspan(5, addressBytes),
                              r.subspan(5 + addressBytes, count));
            }
            if (!ok)
                return failureReply();
            reply[1] = kStatusOk;
            return reply;
        }
        case kCmdClock:
            if (r[2] == 1) {
                reply[2] = divider_;
                return reply;
            }
            if (r[2] == 0)
                divider_ = r[3];
            return std::nullopt;
        case 1:
        case 2:
        case 3:
            if (isPortRead(r)) {
                reply[2] = ports_[1];
                reply[3] = ports_[2];
                return reply;
            }
            if (r[2] == 0)
                ports_[r[1] - 1u] = r[3];
            return std::nullopt;
        default:
            return std::nullopt;  // the card ignores commands it does not know
    }
}

bool CardMicrocontroller::messageHasInput(std::span<const std::uint8_t> m) {
    return !m.empty() && m[0] > 0;
}

std::vector<std::uint8_t> CardMicrocontroller::failureInput(std::span<const std::uint8_t> m) {
    std::vector<std::uint8_t> input(m.empty() ? 5u : m[0] + 5u, 0);
    input[0] = kStatusFailed;
    return input;
}

bool CardMicrocontroller::handleMessage(std::span<const std::uint8_t> m,
                                        std::vector<std::uint8_t>& input) {
    input.clear();
    if (m.size() < 3)
        return false;
    const std::size_t count = m[0];
    const std::uint8_t device = m[1];
    const std::array<std::uint8_t, 1> reg{m[2]};
    if (count == 0) {
        if (m.size() < 4 || (device & 1) != 0)
            return false;
        // A device that does not acknowledge loses the write; the bulk form has
        // no answer to a write to say so.
        i2cWrite(device, reg, m.subspan(3));
        return true;
    }
    if (m.size() != 3 || count > kMaxBulkRead || (device & 1) == 0)
        return false;
    input.assign(count + 5, 0);
    if (!i2cRead(device, reg, std::span(input).subspan(1, count))) {
        input = failureInput(m);
        return true;
    }
    input[0] = kStatusOk;
    return true;
}

}  // namespace chroma::sim
