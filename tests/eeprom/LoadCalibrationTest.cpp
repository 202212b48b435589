// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include "LoadCalibration.h"

using namespace chroma;

namespace {
struct Window final : CalibrationLoadTarget {
    std::string versionText;
    std::vector<int> fuseCalls;
    CalibrationTable table = CalibrationTable::defaults();
    double displayScale = 0;
    std::int16_t range = 1;
    std::string compText;

    void setEEpromVersionText(const std::string& t) override { versionText = t; }
    void cmdFuse2Reg_Enable(std::int16_t e) override { fuseCalls.push_back(e); }
    CalibrationTable& calibrationTable() override { return table; }
    void setDisplayScale(double s) override { displayScale = s; }
    std::int16_t currentRangeIndex() const override { return range; }
    void setCompensationText(const std::string& t) override { compText = t; }
};
}  // namespace

TEST(LoadCalibration, FillsTheCalibrationInForcePageByPage) {
    ScriptedMessageBoxes messages;
    clsEEprom eeprom(messages, ProgramFiles{});
    eeprom.newEEprom(5);
    for (std::int16_t p = 0; p < 3; ++p) {
        eeprom.setCardGain(p, 2.0f + static_cast<float>(p));
        eeprom.setTransform(p, 0, 1, static_cast<float>(p) + 0.5f);
    }
    eeprom.setRange(0, 0, 0.5f);
    eeprom.setRange(0, 2, 4.0f);
    eeprom.setCompensation(0, 6.5f);  // halves to even: 6

    Window w;
    ColourCorrection cc;
    for (std::int16_t page = 0; page < 5; ++page)
        loadCalibration(page, eeprom, w, cc);

    EXPECT_EQ(w.versionText, "5");
    EXPECT_EQ(w.fuseCalls, (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_EQ(w.displayScale, 1.0);
    for (auto c : w.table.compensation)
        EXPECT_EQ(c, 6);
    EXPECT_EQ(w.compText, "6\r");
    EXPECT_EQ(w.table.cardGain[1], 3.0f);
    EXPECT_EQ(w.table.cardGain[3], 0.0f);  // pages 3 and 4 of a three-page card read 0
    EXPECT_EQ(w.table.transform[2][0][1], 2.5f);
    EXPECT_EQ(w.table.range[2], 4.0f);
    EXPECT_EQ(w.table.range[4], 0.0f);
    // the conversion uses the new table at once: X = 0.5 x green... on range 1
    EXPECT_DOUBLE_EQ(cc.rgbToXyz(0, 10, 0, 0, 1), 1.5 * 10 * w.table.range[1] * 3.0);

    // a version-3 card switches the fuse controls off
    eeprom.newEEprom(3);
    loadCalibration(0, eeprom, w, cc);
    EXPECT_EQ(w.fuseCalls.back(), 0);
}
