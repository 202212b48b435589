// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "LoadCalibration.h"

#include "NumberConversion.h"

namespace chroma {

void loadCalibration(std::int16_t page, const clsEEprom& eeprom, CalibrationLoadTarget& target,
                     ColourCorrection& correction) {
    CalibrationTable& table = target.calibrationTable();
    const bool pageInTable = page >= 0 && page < kCalibrationPages;

    const std::string versionText = std::to_string(eeprom.getEEpromVersion());
    target.setEEpromVersionText(versionText);
    // Version 3 cards have no fuse-to-register step.
    target.cmdFuse2Reg_Enable(versionText == "3" ? 0 : 1);

    if (pageInTable) {
        for (std::int16_t row = 0; row < 3; ++row)
            for (std::int16_t column = 0; column < 3; ++column)
                table.transform[page][row][column] = eeprom.getTransform(page, row, column);
    }
    // Every range index takes this page's compensation, halves to even.
    if (const auto compensation = toInt16(eeprom.getCompensation(page)))
        for (auto& c : table.compensation)
            c = *compensation;
    for (std::int16_t i = 0; i < kCalibrationPages; ++i)
        table.range[i] = eeprom.getRange(page, i);
    if (pageInTable)
        table.cardGain[page] = eeprom.getCardGain(page);

    target.setDisplayScale(1.0);
    correction.calibrationStore(table, true);

    const std::int16_t range = target.currentRangeIndex();
    if (range >= 0 && range < kCalibrationPages)
        target.setCompensationText(std::to_string(table.compensation[range]) + "\r");
}

}  // namespace chroma
