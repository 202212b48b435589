// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "modHIDusb.h"

#include <algorithm>
#include <array>

#include "HidCommands.h"
#include "TransportLog.h"

namespace chroma::transport {

modHIDusb::modHIDusb(modHID& hid, SharedTransportState& shared)
    : RegisterTransport(&lcHid), hid_(hid), shared_(shared) {}

bool modHIDusb::ensureCard() {
    if (!hid_.deviceOpen() && !hid_.discover()) {
        shared_.noDevice = true;
        return false;
    }
    shared_.noDevice = false;
    return true;
}

bool modHIDusb::retryAfterTimeout() {
    // A reply that comes after its wait must not pass for the next one's.
    hid_.dropLateReply();
    // A card that is silent is not asked again and again: the next transfer
    // gives it its chance.
    return hid_.silence() != modHID::Silence::Silent;
}

Fault modHIDusb::replyFault(modHID::Reply reply) {
    switch (reply) {
        case modHID::Reply::Success:
            return Fault::None;
        case modHID::Reply::Failure:
            return Fault::Refused;
        case modHID::Reply::Short:
            return Fault::Garbled;
        case modHID::Reply::Timeout:
        case modHID::Reply::Resumed:  // the answer of an earlier report: none to this one
            break;
    }
    return Fault::Timeout;
}

void modHIDusb::cardLost() {
    // A report that cannot be written means the card went away (unplugged):
    // its handles are closed, so that the next transfer looks for it again and
    // finds it once it is back, and until then there is no device.
    qCWarning(lcHid,
              "hid: a report could not be written; the card counts as gone until found again");
    hid_.closeAll();
    shared_.noDevice = true;
}

Fault modHIDusb::i2cWrite(std::uint8_t device, std::span<const std::uint8_t> memoryAddress,
                          std::span<const std::uint8_t> data, bool* repeated) {
    if (device == 0)
        return Fault::None;
    Fault fault = Fault::Timeout;
    for (int attempt = 0; attempt < kI2cWriteAttempts; ++attempt) {
        hid::encodeI2cWrite(hid_.report(), device, memoryAddress, data);
        if (attempt > 0 && repeated != nullptr)
            *repeated = true;
        if (!hid_.writeReport()) {
            cardLost();
            return Fault::Gone;
        }
        const modHID::Reply reply = hid_.awaitReply();
        fault = replyFault(reply);
        if (fault == Fault::None) {
            shared_.absenceTold = false;  // a card answers: its next absence is news
            return fault;
        }
        if (reply == modHID::Reply::Timeout && !retryAfterTimeout())
            return fault;
    }
    return fault;
}

Fault modHIDusb::i2cRead(std::uint8_t device, std::span<const std::uint8_t> memoryAddress,
                         std::span<std::uint8_t> data) {
    if (device == 0)
        return Fault::None;
    Fault fault = Fault::Timeout;
    for (int attempt = 0; attempt < kI2cReadAttempts; ++attempt) {
        const std::size_t n = hid::encodeI2cRead(hid_.report(), device, memoryAddress, data.size());
        if (!hid_.writeReport()) {
            cardLost();
            return Fault::Gone;
        }
        // A reply that stops before the data it should carry is no answer.
        const modHID::Reply reply = hid_.awaitReply(static_cast<int>(2 + n));
        fault = replyFault(reply);
        if (fault == Fault::None) {
            shared_.absenceTold = false;
            const auto read = hid::i2cReadData(hid_.report(), n);
            std::copy(read.begin(), read.end(), data.begin());
            return fault;
        }
        if (reply == modHID::Reply::Timeout && !retryAfterTimeout())
            return fault;
    }
    return fault;
}

void modHIDusb::countLoss(bool wasSilent) {
    // A write the card did not confirm may or may not have reached its
    // register; a read that failed may have been the first half of a setting
    // that read, changed and wrote a register. A transfer lost to a card that
    // was silent already is covered by the loss counted when it answers
    // again, or by its next opening.
    if (!wasSilent)
        ++lostTransfers_;
}

Fault modHIDusb::registerWrite(std::uint8_t reg, std::span<const std::uint8_t> bytes) {
    if (!ensureCard())
        return Fault::NoDevice;
    const bool wasSilent = hid_.silence() == modHID::Silence::Silent;
    const std::array<std::uint8_t, 1> address{reg};
    // A write sent again after an attempt the card did not confirm may have
    // been carried out twice, and not every register takes that well (the
    // test-mode key's second byte, given twice, closes test mode again): the
    // setting counts as lost even when the last attempt was confirmed.
    bool repeated = false;
    const Fault fault = i2cWrite(deviceAddress(), address, bytes, &repeated);
    if (fault != Fault::None || repeated)
        countLoss(wasSilent);
    return fault;
}

Fault modHIDusb::registerRead(std::uint8_t reg, std::span<std::uint8_t> bytes) {
    if (!ensureCard())
        return Fault::NoDevice;
    const bool wasSilent = hid_.silence() == modHID::Silence::Silent;
    const std::array<std::uint8_t, 1> address{reg};
    const Fault fault = i2cRead(deviceAddress(), address, bytes);
    if (fault != Fault::None)
        countLoss(wasSilent);
    return fault;
}

Fault modHIDusb::reach(std::int32_t /*kind*/) {
    // Every kind looks for the card first, setting the address included: with
    // no card the address stays as it was.
    return ensureCard() ? Fault::None : Fault::NoDevice;
}

Fault modHIDusb::writeRegister(Width width, std::uint8_t reg, std::uint16_t value) {
    const std::array<std::uint8_t, 2> bytes{static_cast<std::uint8_t>(value & 0xFF),
                                            static_cast<std::uint8_t>(value >> 8)};
    return registerWrite(reg, std::span(bytes).first(width == Width::Byte ? 1 : 2));
}

Fault modHIDusb::readRegister(Width width, std::uint8_t reg, std::int32_t& value) {
    std::array<std::uint8_t, 2> bytes{};
    const Fault fault = registerRead(reg, std::span(bytes).first(width == Width::Byte ? 1 : 2));
    // With device address 0 nothing was read: the value stays.
    if (fault == Fault::None && deviceAddress() != 0)
        value = width == Width::Byte ? bytes[0] : bytes[0] + 256 * bytes[1];
    return fault;
}

std::int32_t modHIDusb::writeByte(std::uint8_t reg, std::uint8_t value) {
    return transferStatus(writeRegister(Width::Byte, reg, value));
}

std::int32_t modHIDusb::writeWord(std::uint8_t reg, std::uint16_t value) {
    return transferStatus(writeRegister(Width::Word, reg, value));
}

std::optional<std::uint8_t> modHIDusb::readByte(std::uint8_t reg) {
    std::array<std::uint8_t, 1> bytes{};
    // With device address 0 there is no byte to give.
    if (registerRead(reg, bytes) != Fault::None || deviceAddress() == 0)
        return std::nullopt;
    return bytes[0];
}

std::optional<std::uint16_t> modHIDusb::readWord(std::uint8_t reg) {
    std::array<std::uint8_t, 2> bytes{};
    if (registerRead(reg, bytes) != Fault::None || deviceAddress() == 0)
        return std::nullopt;
    return static_cast<std::uint16_t>(bytes[0] + 256 * bytes[1]);
}

template <typename Move>
Fault modHIDusb::stepPages(std::uint32_t address, int size, bool oneByteAddress, Move move) {
    // With the one-byte form the memory address would wrap past 256 bytes.
    if (oneByteAddress && size > kOneByteAddressLimit)
        return Fault::BadArgument;
    if (!ensureCard())
        return Fault::NoDevice;
    int done = 0;
    while (done < size) {
        const int len = std::min(kPageChunk, size - done);
        std::array<std::uint8_t, 2> memory{};
        std::span<const std::uint8_t> memoryAddress;
        if (oneByteAddress) {
            memory[0] = static_cast<std::uint8_t>(address & 0xFF);
            memoryAddress = std::span<const std::uint8_t>(memory.data(), 1);
        } else {
            memory[0] = static_cast<std::uint8_t>((address >> 8) & 0xFF);
            memory[1] = static_cast<std::uint8_t>(address & 0xFF);
            memoryAddress = std::span<const std::uint8_t>(memory.data(), 2);
        }
        // A chunk the card never took or gave ends the transfer: the rest
        // would land at the wrong place or decode as data that was never read.
        if (const Fault fault =
                move(memoryAddress, static_cast<std::size_t>(done), static_cast<std::size_t>(len));
            fault != Fault::None)
            return fault;
        done += len;
        address += static_cast<std::uint32_t>(legacyPageStep_ ? done : len);
    }
    return Fault::None;
}

namespace {
int pageSize(int size, std::size_t available) {
    const int whole = static_cast<int>(std::min<std::size_t>(available, 0x7FFF));
    return size < 0 ? whole : std::min(size, whole);
}
}  // namespace

Fault modHIDusb::pageWriteFault(std::uint32_t address, std::span<const std::uint8_t> data,
                                bool oneByteAddress, int size) {
    return stepPages(address, pageSize(size, data.size()), oneByteAddress,
                     [&](std::span<const std::uint8_t> memory, std::size_t from, std::size_t len) {
                         return i2cWrite(deviceAddress(), memory, data.subspan(from, len));
                     });
}

Fault modHIDusb::pageReadFault(std::uint32_t address, std::span<std::uint8_t> data,
                               bool oneByteAddress, int size) {
    size = pageSize(size, data.size());
    // Read into a copy so that a failed transfer leaves the caller's array whole.
    std::vector<std::uint8_t> read(data.begin(), data.begin() + size);
    const Fault fault =
        stepPages(address, size, oneByteAddress,
                  [&](std::span<const std::uint8_t> memory, std::size_t from, std::size_t len) {
                      return i2cRead(deviceAddress(), memory, std::span(read).subspan(from, len));
                  });
    if (fault == Fault::None)
        std::copy(read.begin(), read.end(), data.begin());
    return fault;
}

int modHIDusb::pageWrite(std::uint32_t address, std::span<const std::uint8_t> data,
                         bool oneByteAddress, int size) {
    return pageWriteFault(address, data, oneByteAddress, size) == Fault::None ? 0 : kPageFailed;
}

int modHIDusb::pageRead(std::uint32_t address, std::span<std::uint8_t> data, bool oneByteAddress,
                        int size) {
    return pageReadFault(address, data, oneByteAddress, size) == Fault::None ? 0 : kPageFailed;
}

Fault modHIDusb::writePage(std::uint32_t address, std::span<const std::uint8_t> bytes,
                           bool oneByteAddress) {
    return pageWriteFault(address, bytes, oneByteAddress, -1);
}

Fault modHIDusb::readPage(std::uint32_t address, std::span<std::uint8_t> bytes,
                          bool oneByteAddress) {
    return pageReadFault(address, bytes, oneByteAddress, -1);
}

}  // namespace chroma::transport
