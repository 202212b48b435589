// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The transfer kinds decoded once for every transport that moves register and
// page transfers (HID, bulk, phone): each implements the operations it
// carries, and what became of a transfer is a Fault until the transport hands
// it out as a status.

#include <QLoggingCategory>
#include <cstdint>
#include <span>
#include <vector>

#include "Outcome.h"
#include "Transfer.h"

namespace chroma::transport {

class RegisterTransport {
  public:
    virtual ~RegisterTransport() = default;
    RegisterTransport(const RegisterTransport&) = delete;
    RegisterTransport& operator=(const RegisterTransport&) = delete;

    // Carries out one transfer of a kind of Transfer.h with the register
    // argument (its low 8 bits) and the data elements, and says what became
    // of it. Nothing moves and the data stay as sent unless a device is
    // reached; once one is, an empty array gets its element 0. A read puts
    // what it read into the data only when it was carried out. A kind the
    // transport does not carry (or no kind at all) is NotSupported, the data
    // untouched.
    Fault carryOut(std::int32_t kind, std::int32_t reg, std::vector<std::int32_t>& data);

    // The same, handed out as a status (transferStatus): kTransferAck,
    // kNoDevice or kTransferFailed.
    std::int32_t transfer(std::int32_t kind, std::int32_t reg, std::vector<std::int32_t>& data) {
        return transferStatus(carryOut(kind, reg, data));
    }

    // The device's I2C write address: set by kind 4, told by kind 5.
    std::uint8_t deviceAddress() const { return deviceAddress_; }
    void setDeviceAddress(std::uint8_t address) { deviceAddress_ = address; }

  protected:
    enum class Width { Byte, Word };

    // The category that the transport's trace and failures go to.
    explicit RegisterTransport(const QLoggingCategory& (*log)()) : log_(log) {}

    // Before any transfer: makes sure a device is there to carry one of this
    // kind. Anything but None ends the transfer with that fault.
    virtual Fault reach(std::int32_t kind) = 0;

    // value: the low 8 bits of element 0 for a byte, the low 16 for a word
    // (low byte to the register, high byte to the next).
    virtual Fault writeRegister(Width width, std::uint8_t reg, std::uint16_t value) = 0;
    // Puts what was read into value (a word as low + 256 * high); leaves it
    // as it was when nothing was read.
    virtual Fault readRegister(Width width, std::uint8_t reg, std::int32_t& value) = 0;
    // Kind 5: the device address into value.
    virtual Fault tellAddress(std::int32_t& value);
    // Page transfers of one byte per element at a memory address of one or
    // two bytes. Not carried unless a transport says otherwise.
    virtual Fault writePage(std::uint32_t address, std::span<const std::uint8_t> bytes,
                            bool oneByteAddress);
    virtual Fault readPage(std::uint32_t address, std::span<std::uint8_t> bytes,
                           bool oneByteAddress);

  private:
    const QLoggingCategory& (*log_)();
    std::uint8_t deviceAddress_ = 0;
};

}  // namespace chroma::transport
