// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The driver control (through the register-driver library) and the in-program
// driver program the sensor alike: the same settings send the sensor the same
// register writes, and leave the simulated card's chip in the same state.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "DriverBench.h"
#include "SensorChip.h"
#include "clsAlsVbDrv.h"

namespace chroma {
namespace {

using test::DriverBench;
using Writes = std::vector<std::pair<int, int>>;

// Range 2, 8 bits, back to 16 bits, range 1, four-times conversion on.
void runSettings(AlsDriver& driver) {
    std::int32_t two = 2, zero = 0, one = 1, on = 1;
    ASSERT_EQ(driver.dSetRange(0, two), 0);
    std::int32_t eightBits = 2;
    ASSERT_EQ(driver.dSetResolution(0, eightBits), 0);
    ASSERT_EQ(driver.dSetResolution(0, zero), 0);
    ASSERT_EQ(driver.dSetRange(0, one), 0);
    ASSERT_EQ(driver.dEnable4x(on), 0);
}

// What the sensor must see from a chip fresh from power-on (every register
// 0): test registers only between the two unlock bytes and the closing 0.
Writes expectedWrites() {
    const int k0 = chip::kTestModeUnlock[0];
    const int k1 = chip::kTestModeUnlock[1];
    return {
        // range 2: the low range, then both extended-range registers
        {0x01, 0x00},
        {0x00, k0},
        {0x00, k1},
        {0x19, 0x40},
        {0x1C, 0x02},
        {0x00, 0x00},
        // 8 bits: the test register's field only
        {0x00, k0},
        {0x00, k1},
        {0x1A, 0x02},
        {0x00, 0x00},
        // 16 bits: the 8-bit field cleared first, then the resolution bit
        {0x00, k0},
        {0x00, k1},
        {0x1A, 0x00},
        {0x00, 0x00},
        {0x01, 0x00},
        // range 1: the range bit, then both extended-range registers cleared
        {0x01, 0x08},
        {0x00, k0},
        {0x00, k1},
        {0x1C, 0x00},
        {0x19, 0x00},
        {0x00, 0x00},
        // four-times conversion
        {0x00, k0},
        {0x00, k1},
        {0x1A, 0x04},
        {0x00, 0x00},
    };
}

struct Outcome {
    Writes writes;
    int range = -1;
    int resolution = -1;
    bool fourX = false;
    bool testModeOpen = true;
};

Outcome observe(DriverBench& rig) {
    return {rig.sensorWrites(), rig.sensor().effectiveRange(), rig.sensor().effectiveResolution(),
            rig.sensor().fourX(), rig.sensor().testModeOpen()};
}

TEST(SameSensorProgram, BothDriversSendTheSensorTheSameWrites) {
    Outcome control;
    {
        DriverBench rig;
        rig.control->setI2cAddr(chip::kSensorAddress);
        rig.control->setDevice("TCX40210");
        rig.hid->written.clear();
        runSettings(rig.control->control());
        control = observe(rig);
    }
    Outcome inProgram;
    {
        DriverBench rig;
        clsAlsVbDrv own(rig.control->hidTransport().usb());
        own.setI2cAddr(chip::kSensorAddress);
        rig.hid->written.clear();
        runSettings(own);
        inProgram = observe(rig);
    }

    EXPECT_EQ(control.writes, expectedWrites());
    EXPECT_EQ(inProgram.writes, control.writes);
    for (const Outcome& o : {control, inProgram}) {
        EXPECT_EQ(o.range, 1);
        EXPECT_EQ(o.resolution, 0);
        EXPECT_TRUE(o.fourX);
        EXPECT_FALSE(o.testModeOpen);
    }
}

}  // namespace
}  // namespace chroma
