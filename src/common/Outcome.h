// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// What became of one operation on a device: carried out, or why not. The
// transports decide on this value inside; the statuses the rest of the program
// knows (the transfer acknowledgement, "no device", ...) are computed from it
// where a transport hands its result out.

namespace chroma {

enum class Fault {
    None,          // carried out
    NoDevice,      // no device to carry it to: nothing moved
    Gone,          // the device went away during it (unplugged, its shell ended)
    Timeout,       // the device did not answer in time
    Refused,       // the device answered that it did not carry it out
    Garbled,       // an answer without the form it must have (too short, not a number)
    LinkFailed,    // the link itself failed (no access, busy, an I/O error)
    BadArgument,   // it cannot be done as asked (a page past what its address form reaches)
    NotSupported,  // the transport does not carry this kind of operation
};

// A short English text for logs: "timeout", "refused by the device", ...
constexpr const char* faultText(Fault fault) {
    switch (fault) {
        case Fault::None:
            return "carried out";
        case Fault::NoDevice:
            return "no device";
        case Fault::Gone:
            return "device gone";
        case Fault::Timeout:
            return "timeout";
        case Fault::Refused:
            return "refused by the device";
        case Fault::Garbled:
            return "garbled answer";
        case Fault::LinkFailed:
            return "link failed";
        case Fault::BadArgument:
            return "bad argument";
        case Fault::NotSupported:
            return "not supported";
    }
    return "unknown fault";
}

}  // namespace chroma
