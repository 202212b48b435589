// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "RegisterTransport.h"

#include <algorithm>

namespace chroma::transport {

namespace {
// A page's elements as the bytes that go over the wire, one per element.
std::vector<std::uint8_t> pageBytes(const std::vector<std::int32_t>& data) {
    std::vector<std::uint8_t> bytes(data.size());
    std::transform(data.begin(), data.end(), bytes.begin(),
                   [](std::int32_t e) { return static_cast<std::uint8_t>(e & 0xFF); });
    return bytes;
}
}  // namespace

Fault RegisterTransport::tellAddress(std::int32_t& value) {
    value = deviceAddress_;
    return Fault::None;
}

Fault RegisterTransport::writePage(std::uint32_t, std::span<const std::uint8_t>, bool) {
    return Fault::NotSupported;
}

Fault RegisterTransport::readPage(std::uint32_t, std::span<std::uint8_t>, bool) {
    return Fault::NotSupported;
}

Fault RegisterTransport::carryOut(std::int32_t kind, std::int32_t reg,
                                  std::vector<std::int32_t>& data) {
    if (const Fault reached = reach(kind); reached != Fault::None)
        return reached;
    if (data.empty())
        data.assign(1, 0);
    const auto r = static_cast<std::uint8_t>(reg & 0xFF);
    Fault fault = Fault::NotSupported;
    switch (kind) {
        case kWriteByte:
            fault = writeRegister(Width::Byte, r, static_cast<std::uint16_t>(data[0] & 0xFF));
            break;
        case kReadByte:
            fault = readRegister(Width::Byte, r, data[0]);
            break;
        case kWriteWord:
            fault = writeRegister(Width::Word, r, static_cast<std::uint16_t>(data[0] & 0xFFFF));
            break;
        case kReadWord:
            fault = readRegister(Width::Word, r, data[0]);
            break;
        case kSetAddress:
            deviceAddress_ = r;
            fault = Fault::None;
            break;
        case kGetAddress:
            fault = tellAddress(data[0]);
            break;
        case kPageWrite1:
        case kPageWrite2:
            fault = writePage(r, pageBytes(data), kind == kPageWrite1);
            break;
        case kPageRead1:
        case kPageRead2: {
            std::vector<std::uint8_t> bytes = pageBytes(data);
            fault = readPage(r, bytes, kind == kPageRead1);
            if (fault == Fault::None)
                std::copy(bytes.begin(), bytes.end(), data.begin());
            break;
        }
        default:
            break;
    }
    if (fault == Fault::NotSupported)
        qCDebug(log_, "transfer kind %d is not carried here: acknowledged, the data untouched",
                kind);
    return fault;
}

}  // namespace chroma::transport
