// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The card's bulk form (product 0x2005): opening it through the WinDriver-like
// layer and the four register transfers.
//
// Messages (d is the device address; byte 0 of the output is the number of
// data bytes the card is to read back, the input is that number plus 5 long):
//   write byte  out 0, d, register, value
//   write word  out 0, d, register, low, high
//   read byte   out 1, d + 1, register   in 6 bytes: [0] status, [1] value
//   read word   out 2, d + 1, register   in 7 bytes: [0] status, [1] low, [2] high

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CardIdentity.h"
#include "CardSettings.h"
#include "MessageBoxes.h"
#include "Outcome.h"
#include "RegisterTransport.h"
#include "Transfer.h"
#include "UsbLink.h"
#include "WdUsb.h"

namespace chroma::transport {

// How often the open step looks for the attach event, 1 ms apart.
inline constexpr int kAttachPolls = 3000;
// The card needs this long after each bulk transfer.
inline constexpr int kSettleMs = 2;

class usJungoUsb final : public RegisterTransport {
  public:
    usJungoUsb(SharedTransportState& shared, link::UsbLink& link, MessageBoxes& messages,
               std::uint16_t vendorId = cardVendorId());
    ~usJungoUsb();
    usJungoUsb(const usJungoUsb&) = delete;
    usJungoUsb& operator=(const usJungoUsb&) = delete;

    void setVendorId(std::uint16_t vendorId) { vendorId_ = vendorId; }
    std::uint16_t vendorId() const { return vendorId_; }
    // Waits of the open step and after transfers; tests set them to 0.
    void setAttachPolls(int polls) { attachPolls_ = polls; }
    void setSettleMs(int ms) { settleMs_ = ms; }

    // transfer(): the transfer handling shared with the emulation transport:
    // kNoDevice while the shared no-device flag is set; kinds 0 to 4 carried
    // out; every other kind ignored; kTransferAck, or kTransferFailed when a
    // message to or from the card failed (a read then leaves the data as
    // sent). A connection that cannot be opened sets the flag (after its
    // status text was shown) and answers kNoDevice. carryOut() says why a
    // transfer failed: Gone (the card went away), Timeout, Refused (the
    // card stalled the message), Garbled (an input shorter than asked for or
    // longer than its buffer), LinkFailed or BadArgument (the USB layer's
    // own errors).

    // Opens the connection (on the first transfer while not open); true when
    // the device information was obtained.
    bool open();
    // Resets the device and ends the session; nothing when not open.
    void close();
    bool isOpen() const { return open_; }
    bool attached() const { return attached_; }

    // How often what was set in the card's chips may have been lost: each
    // opening of the card (after an unplug its sensor starts from power-on),
    // each register transfer that failed, and each return to the open card
    // after register transfers were answered "no device" without reaching it
    // (the flag set by a timeout while the session stayed open).
    std::uint32_t setupLosses() const { return openings_ + lostTransfers_; }

    // A non-zero status shows the layer's text for it, unless the same
    // status was shown already and the message it was shown on has not gone
    // through since (the open step runs again at every transport selection,
    // a card that has gone or fallen silent fails every transfer, and one
    // that refuses writes still takes the selection's read): a failure is
    // told once, and again when it changes, after the message it failed on
    // went through, or in a new session. DeviceNotFound and TimeoutExpired
    // set the shared no-device flag, and are not told while the user has
    // been told of the card's absence already (SharedTransportState::
    // absenceTold). Returns the status.
    WdStatus checkStatus(WdStatus status);

  private:
    // The flag, then (for the register kinds) the connection, opened if need
    // be; the other kinds need no card.
    Fault reach(std::int32_t kind) override;
    Fault writeRegister(Width width, std::uint8_t reg, std::uint16_t value) override;
    Fault readRegister(Width width, std::uint8_t reg, std::int32_t& value) override;
    // The card's messages have no kind that tells the device address.
    Fault tellAddress(std::int32_t& value) override;
    // After a register transfer: ends the session of a card that has gone,
    // counts a transfer that failed as a loss. Returns fault.
    Fault finish(Fault fault);

    // The card has gone while open: the session is ended without touching the
    // device, so that the next transfer opens it again and finds it once it is
    // plugged back.
    void dropConnection();
    Fault send(std::span<std::uint8_t> output);
    // Garbled when fewer bytes came than input holds.
    Fault receive(std::span<std::uint8_t> input);
    void settle() const;

    SharedTransportState& shared_;
    MessageBoxes& messages_;
    WdUsb wd_;
    std::uint16_t vendorId_;
    int attachPolls_ = kAttachPolls;
    int settleMs_ = kSettleMs;
    bool open_ = false;
    // A register message: its count byte (0 a write, 1 or 2 a read), the
    // device address and the register.
    struct Message {
        std::uint8_t count = 0;
        std::uint8_t device = 0;
        std::uint8_t reg = 0;
        bool operator==(const Message&) const = default;
    };
    std::optional<WdStatus> lastFailure_;  // the failure last met
    std::optional<Message> failedOn_;      // the message it was told on (none: the open step)
    std::optional<Message> current_;       // the message under way
    bool attached_ = false;
    bool detached_ = false;  // the detach handler ran: the card has gone
    std::uint32_t openings_ = 0;
    std::uint32_t lostTransfers_ = 0;
    bool skippedWhileOpen_ = false;
    WdDriverHandle driver_ = 0;
    WdDeviceHandle device_ = 0;
    WdInterfaceInfo interface_;
};

}  // namespace chroma::transport
