// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// Decodes arbitrary bytes as a card image with every layout and through the
// EEPROM object, as a card with a garbled memory would present them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "EepromError.h"
#include "clsEEprom.h"

namespace {
class Memory final : public chroma::PageBus {
  public:
    std::vector<std::uint8_t> bytes;
    int setI2cAddr(int) override { return 0; }
    int readI2cPage(int start, std::vector<std::uint8_t>& image, bool, int) override {
        for (std::size_t i = 0; i < image.size(); ++i) {
            const std::size_t at = static_cast<std::size_t>(start) + i;
            image[i] = at < bytes.size() ? bytes[at] : 0xFF;
        }
        return 0;
    }
    int writeI2cPage(int, const std::vector<std::uint8_t>&, bool, int) override { return 0; }
    void setLegacyPageStep(bool) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const chroma::Image image(data, data + size);
    for (std::int16_t version = 1; version <= 5; ++version) {
        auto layout = chroma::makeLayout(version);
        try {
            layout->getEEprom(image, 0);
        } catch (const chroma::EepromError&) {
        }
    }
    chroma::ScriptedMessageBoxes messages;
    chroma::clsEEprom eeprom(messages, chroma::ProgramFiles{});
    Memory memory;
    memory.bytes.assign(data, data + size);
    eeprom.setAlsDrv(&memory);
    eeprom.setI2c(0xA4);
    eeprom.getEEprom(nullptr);
    eeprom.getCompensation(0);
    eeprom.getEEpromDate();
    return 0;
}
