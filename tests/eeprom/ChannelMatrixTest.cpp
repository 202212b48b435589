// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// A matrix fitted from channel values put into a calibration page: the page
// keeps X, Y, Z per channel code's worth of range units, so each coefficient
// is the fitted one over the page's range factor times its card gain.
#include "ChannelMatrix.h"

#include <gtest/gtest.h>

#include "MessageBoxes.h"
#include "clsEEprom.h"

using namespace chroma;

TEST(ChannelMatrix, GoesIntoItsPageOverTheRangeFactorAndCardGain) {
    ScriptedMessageBoxes messages;
    clsEEprom eeprom(messages, ProgramFiles{});
    // A fresh image is no calibration yet.
    const Matrix3x3 m{{{8.0, 16.0, 4.0}, {2.0, 0.8, -8.0}, {0.0, 24.0, 1.0}}};
    eeprom.newEEprom(5);
    EXPECT_EQ(putChannelMatrix(eeprom, 1, m), kNoCalibrationForMatrix);
    ASSERT_TRUE(eeprom.getFile(CHROMA_DATA_DIR "/CCMfiles/default.txt", nullptr));
    eeprom.setRange(1, 1, 2.0f);
    eeprom.setCardGain(1, 4.0f);
    EXPECT_EQ(putChannelMatrix(eeprom, 1, m), std::nullopt);
    for (std::int16_t r = 0; r < 3; ++r)
        for (std::int16_t c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(eeprom.getTransform(1, r, c), static_cast<float>(m[r][c] / 8.0))
                << r << c;

    // A page whose card gain is 0 cannot take it, and keeps what it held.
    eeprom.setRange(0, 0, 2.0f);
    eeprom.setCardGain(0, 0.0f);
    eeprom.setTransform(0, 0, 0, 0.25f);
    const auto refusal = putChannelMatrix(eeprom, 0, m);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("not above 0"), std::string::npos) << *refusal;
    EXPECT_EQ(eeprom.getTransform(0, 0, 0), 0.25f);
    EXPECT_TRUE(messages.shown().empty());
}
