// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "CalibrationProbe.h"

#include "Steps.h"

namespace chroma {

ProbeOutcome probeCardCalibration(clsEEprom& eeprom, const ProbeEnvironment& hooks) {
    // A read that failed keeps the blank copy the caller started from, which
    // must not pass for a card memory.
    const auto read = [&] { return eeprom.cardRead() && eeprom.getEEpromVersion() >= 1; };
    using End = clsEEprom::CardReadEnd;
    if (eeprom.getI2c() >= 1) {
        // a card memory was chosen before: read it again. One found there
        // before that does not answer now is a card gone, not a card without
        // calibration (an address the last probe merely left is no such).
        const bool found = eeprom.memoryFound();
        if (!hooks.readCard())
            return ProbeOutcome::Abandoned;
        if (eeprom.cardReadEnd() == End::BrokenOff ||
            (found && eeprom.cardReadEnd() == End::NoAnswer))
            return ProbeOutcome::ReadFailed;
        return read() ? ProbeOutcome::CardMemory : ProbeOutcome::NoCardMemory;
    }
    for (std::size_t i = 0; i <= kCardMemoryAddresses.size(); ++i) {
        const bool oneByte = i == 0;
        const std::int32_t address = kCardMemoryAddresses[oneByte ? 0 : i - 1];
        eeprom.setI2c2ByteAddr(oneByte);
        step([&] { eeprom.setI2c(address); });
        if (hooks.trying)
            hooks.trying(address, oneByte);
        if (!hooks.readCard())
            return ProbeOutcome::Abandoned;
        // silence at an address is a memory not there; a memory that gave its
        // version and then stopped is there, and was not read
        if (eeprom.cardReadEnd() == End::BrokenOff)
            return ProbeOutcome::ReadFailed;
        if (read() && eeprom.getCardGain(0) > 0)
            return ProbeOutcome::CardMemory;
    }
    return ProbeOutcome::NoCardMemory;
}

}  // namespace chroma
