// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// Feeds arbitrary bytes to the calibration file reader, then writes the
// result back and reads that again: the reader must accept whatever the
// writer produced.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "clsEEprom.h"

namespace {
struct Boxes final : chroma::EepromCallbackForm {
    chroma::clsEEprom* eeprom = nullptr;
    chroma::StringTextHolder header, calibration;
    void setEEpromObjs() override {
        eeprom->setTBobj(&header, 0);
        eeprom->setTBobj(&calibration, 1);
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    chroma::ScriptedMessageBoxes messages;
    chroma::clsEEprom eeprom(messages, chroma::ProgramFiles{});
    Boxes boxes;
    boxes.eeprom = &eeprom;
    eeprom.getFileText(std::string(reinterpret_cast<const char*>(data), size), &boxes);
    for (std::int16_t page = -1; page < 6; ++page) {
        eeprom.getCardGain(page);
        eeprom.getTransform(page, 1, 1);
        eeprom.getRange(page, page);
    }
    if (auto text = eeprom.fileText()) {
        chroma::clsEEprom again(messages, chroma::ProgramFiles{});
        Boxes boxes2;
        boxes2.eeprom = &again;
        if (!again.getFileText(*text, &boxes2))
            std::abort();
        for (std::int16_t page = 0; page < 3; ++page) {
            const float a = eeprom.getCardGain(page), b = again.getCardGain(page);
            // seven significant digits: equal to within a relative 1e-6
            const float scale = a < 0 ? -a : a;
            const float diff = a - b < 0 ? b - a : a - b;
            if (diff > 1e-6f * scale + 1e-30f)
                std::abort();
        }
    }
    return 0;
}
