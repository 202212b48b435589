// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// What the register-driver library and the transports agree on: the transfer
// kinds the bus routine carries, the status a transport returns, and the state
// the HID, bulk and emulation transports share.

#include <cstdint>

#include "Outcome.h"

namespace chroma::transport {

// A transport answers a transfer it carried out (or ignored because it does not
// implement the kind) with this constant. The register-driver library compares
// against the same value. Any non-zero value other than kNoDevice would do; this
// one spells "OK" in its two low bytes.
inline constexpr std::int32_t kTransferAck = 0x4F4B;

// Nothing was transferred: the transport has no device. The data stay as sent.
inline constexpr std::int32_t kNoDevice = 4;

// The device is there but the transfer was not carried out: the card refused
// it, never answered it, answered too little, or went away in the middle of
// it. A read leaves the data as sent; a write may or may not have reached the
// register. The register-driver library reports it as a failed bus transfer
// instead of taking the register from its emulator.
inline constexpr std::int32_t kTransferFailed = 0x4E47;

// The transfer kinds. The register argument is reduced to its low 8 bits; the
// data are 32-bit elements, one byte each for the page kinds.
enum TransferKind : std::int32_t {
    kWriteByte = 0,   // element 0, low 8 bits, to the register
    kReadByte = 1,    // element 0 receives the register's byte
    kWriteWord = 2,   // element 0: low byte to the register, high byte to the next
    kReadWord = 3,    // element 0 receives low + 256 * high
    kSetAddress = 4,  // device address = the register argument; no data
    kGetAddress = 5,  // element 0 receives the device address
    kPageWrite1 = 6,  // page write, one-byte memory address = register
    kPageRead1 = 7,   // page read, one-byte memory address
    kPageWrite2 = 8,  // page write, two-byte memory address
    kPageRead2 = 9,   // page read, two-byte memory address
};

inline constexpr std::int32_t kLastTransferKind = kPageRead2;

// The status a transport hands out for what became of a transfer; the one
// place where a fault turns into a status. A kind the transport does not
// carry is acknowledged with the data untouched: the register-driver library
// sends every transport the same kinds. Everything else that went wrong with
// a device that was there is a failed transfer.
constexpr std::int32_t transferStatus(Fault fault) {
    switch (fault) {
        case Fault::None:
        case Fault::NotSupported:
            return kTransferAck;
        case Fault::NoDevice:
            return kNoDevice;
        case Fault::Gone:
        case Fault::Timeout:
        case Fault::Refused:
        case Fault::Garbled:
        case Fault::LinkFailed:
        case Fault::BadArgument:
            break;
    }
    return kTransferFailed;
}

// State shared by the HID, bulk and emulation transports of one driver
// control: the no-device flag (set by HID discovery when it finds no card, by
// bulk errors that mean the card is gone, and when the emulation transport is
// created; cleared when the HID transport is created and by the driver control
// before it tries the bulk form) and the window handle given with setHwnd. The
// phone transport keeps its own of both.
struct SharedTransportState {
    bool noDevice = false;
    std::int32_t hwnd = 0;
    // The user has been told that the card is not there (the HID connection
    // message, the bulk form's "Device not found" or "Timeout expired") and
    // no transfer has reached a card since: one absence is one message,
    // however many transports, commands and transfers then meet it. Cleared
    // by the first transfer a card carries out.
    bool absenceTold = false;
};

}  // namespace chroma::transport
