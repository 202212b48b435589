// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Register and page transfers to the I2C devices behind the card's HID form,
// in the I2C write and read reports of HidCommands.h.
//
// A write carries at most 59 - m data bytes, a read returns at most 62; page
// transfers move chunks of at most 16 bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Outcome.h"
#include "RegisterTransport.h"
#include "Transfer.h"
#include "modHID.h"

namespace chroma::transport {

inline constexpr int kI2cWriteAttempts = 6;
inline constexpr int kI2cReadAttempts = 5;
inline constexpr int kPageChunk = 16;
// The one-byte memory address form reaches 256 bytes at most.
inline constexpr int kOneByteAddressLimit = 256;
// A page transfer that did not move every byte.
inline constexpr int kPageFailed = -1;

class modHIDusb final : public RegisterTransport {
  public:
    modHIDusb(modHID& hid, SharedTransportState& shared);

    // deviceAddress() and setDeviceAddress(): the I2C write address every
    // transfer uses; 0 skips the I2C transfers.

    // Page address stepping of the old card images: after each chunk the
    // address moves on by the running total of bytes sent instead of by the
    // chunk's length.
    void setLegacyPageStep(bool on) { legacyPageStep_ = on; }
    bool legacyPageStep() const { return legacyPageStep_; }

    // Opens the card when none is open. False (and the shared no-device flag
    // set) when there is none; otherwise the flag is cleared.
    bool ensureCard();

    // Register operations at the device address. Writes return kTransferAck,
    // kNoDevice without a card, or kTransferFailed when the card refused the
    // write, never confirmed it or went away meanwhile; reads give nothing
    // without a card or when the card never answered.
    std::int32_t writeByte(std::uint8_t reg, std::uint8_t value);
    std::int32_t writeWord(std::uint8_t reg, std::uint16_t value);
    std::optional<std::uint8_t> readByte(std::uint8_t reg);
    std::optional<std::uint16_t> readWord(std::uint8_t reg);

    // Page transfers in chunks of 16 bytes at memory address `address`, one- or
    // two-byte address form. size -1 means the whole array (a larger size is
    // held to the array). With the one-byte form more than 256 bytes are
    // refused: nothing moves. 0 when every chunk moved; kPageFailed when
    // there is no card, the transfer was refused or a chunk failed (a failed
    // read leaves data as it was).
    int pageWrite(std::uint32_t address, std::span<const std::uint8_t> data, bool oneByteAddress,
                  int size = -1);
    int pageRead(std::uint32_t address, std::span<std::uint8_t> data, bool oneByteAddress,
                 int size = -1);

    // One transfer of kind 0 to 9 for the bus routine (transfer()):
    // kTransferAck, kNoDevice without a card, kTransferFailed when a register
    // or page transfer was not carried out (a read leaves the data as sent).
    // carryOut() says why: NoDevice, Gone (a report could not be written),
    // Timeout (no reply), Refused (the reply's status byte), Garbled (a reply
    // too short for what was read), BadArgument (a one-byte-address page
    // past 256 bytes).
    std::int32_t DllCallBack(std::int32_t kind, std::int32_t reg, std::vector<std::int32_t>& data) {
        return transfer(kind, reg, data);
    }

    // How often what was set in the devices behind the card may have been
    // lost: each opening of the card, each register transfer it refused or
    // never answered while it was answering (a setting may have been left
    // half made), each time it answered again after falling silent, each
    // reply that came with no report waiting for it (the replies had slipped,
    // so a refused write may have been taken as done; see
    // modHID::strayReplies and UsbTransport::setupLosses).
    std::uint32_t setupLosses() const {
        return hid_.openings() + hid_.recoveries() + hid_.strayReplies() + lostTransfers_;
    }

    // One I2C write or read with its retries (device 0: nothing to do, None).
    // Gone when a report could not be written (the card counts as gone until
    // found again); otherwise, when no attempt succeeded, what the last one
    // met: Timeout, Refused or Garbled. A read that fails leaves data as it
    // was.
    // repeated (when given) is set when the report had to be sent more than once.
    Fault i2cWrite(std::uint8_t device, std::span<const std::uint8_t> memoryAddress,
                   std::span<const std::uint8_t> data, bool* repeated = nullptr);
    Fault i2cRead(std::uint8_t device, std::span<const std::uint8_t> memoryAddress,
                  std::span<std::uint8_t> data);

  private:
    Fault reach(std::int32_t kind) override;
    Fault writeRegister(Width width, std::uint8_t reg, std::uint16_t value) override;
    Fault readRegister(Width width, std::uint8_t reg, std::int32_t& value) override;
    Fault writePage(std::uint32_t address, std::span<const std::uint8_t> bytes,
                    bool oneByteAddress) override;
    Fault readPage(std::uint32_t address, std::span<std::uint8_t> bytes,
                   bool oneByteAddress) override;

    void cardLost();
    // After a reply that did not come: whether another attempt is worth it.
    bool retryAfterTimeout();
    // What a reply that was not a success means for the attempt.
    static Fault replyFault(modHID::Reply reply);
    Fault registerWrite(std::uint8_t reg, std::span<const std::uint8_t> bytes);
    // With device address 0 nothing is read and bytes keep what they held.
    Fault registerRead(std::uint8_t reg, std::span<std::uint8_t> bytes);
    void countLoss(bool wasSilent);
    template <typename Move>
    Fault stepPages(std::uint32_t address, int size, bool oneByteAddress, Move move);
    Fault pageWriteFault(std::uint32_t address, std::span<const std::uint8_t> data,
                         bool oneByteAddress, int size);
    Fault pageReadFault(std::uint32_t address, std::span<std::uint8_t> data, bool oneByteAddress,
                        int size);

    modHID& hid_;
    SharedTransportState& shared_;
    bool legacyPageStep_ = false;
    std::uint32_t lostTransfers_ = 0;
};

}  // namespace chroma::transport
