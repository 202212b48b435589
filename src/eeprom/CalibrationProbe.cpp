#include "CalibrationProbe.h"

#include "Steps.h"

namespace chroma {

ProbeOutcome probeCardCalibration(clsEEprom& eeprom, const ProbeHooks& hooks) {
    // A read that failed keeps the blank copy the caller started from, which
    // must not pass for a card memory.
    const auto found = [&] { return eeprom.cardRead() && eeprom.getEEpromVersion() >= 1; };
    if (eeprom.getI2c() >= 1) {
        // a card memory was chosen before: read it again
        if (!hooks.readCard())
            return ProbeOutcome::Abandoned;
        return found() ? ProbeOutcome::CardMemory : ProbeOutcome::NoCardMemory;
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
        if (found() && eeprom.getCardGain(0) > 0)
            return ProbeOutcome::CardMemory;
    }
    return ProbeOutcome::NoCardMemory;
}

}  // namespace chroma
