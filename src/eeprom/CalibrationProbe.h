// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The start-up's search for the card's calibration, shared by the calibration
// editor (which shows each try in its controls) and the headless meter (which
// has no controls): a card memory chosen before is read again; otherwise the
// first address is tried with one address byte, then every address with two.
// A memory counts when its image was read and gives a version (and, when
// probed, a gain above 0). Without one the caller reads the shipped default
// file. A memory that is there but whose read fails (the memory chosen before
// not answering, or any memory breaking off part way through its image: the
// card unplugged) ends the search: the caller keeps the calibration in force
// and tells why, as the card's calibration was not read.

#include <array>
#include <cstdint>
#include <functional>

#include "clsEEprom.h"

namespace chroma {

// The card memory addresses, in the order they are probed.
inline constexpr std::array<std::int32_t, 3> kCardMemoryAddresses{0xA4, 0xA2, 0xA0};

enum class ProbeOutcome {
    CardMemory,    // a card memory's calibration is in force
    NoCardMemory,  // none answered: the default file is the caller's to read
    Abandoned,     // the caller gave up part way (its memory object went)
    ReadFailed,    // a card memory's read failed (clsEEprom::cardReadFailure says why)
};

struct ProbeEnvironment {
    // An address about to be tried, with one address byte or two; the memory
    // object is already set to it. Optional.
    std::function<void(std::int32_t address, bool oneByteAddress)> trying;
    // Reads the image at the address set and puts its calibration in force;
    // false to give up.
    std::function<bool()> readCard;
};

ProbeOutcome probeCardCalibration(clsEEprom& eeprom, const ProbeEnvironment& hooks);

}  // namespace chroma
