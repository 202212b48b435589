// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "als.h"

#include <gtest/gtest.h>

#include "DriverBench.h"
#include "SensorChip.h"
#include "clsAlsVbDrv.h"

namespace chroma {
namespace {

using test::DriverBench;
using test::DriverBenchOptions;

// Everything the application could tell apart after one sequence of facade
// calls: readings, the lists, what the driver reports and the chip's registers.
struct Outcome {
    std::vector<double> readings;
    std::vector<std::int32_t> numbers;
    std::vector<int> registers;

    bool operator==(const Outcome&) const = default;
};

Outcome runSequence(std::int16_t osClass, bool expectOwnDriver) {
    DriverBench rig(DriverBenchOptions{true, sim::CardForm::Hid, "no-phone", true});
    EXPECT_EQ(rig.card->setLight("D65@200lx"), "");
    als::selectDriver(*rig.control, osClass);
    EXPECT_EQ(dynamic_cast<clsAlsVbDrv*>(als::alsDriver()) != nullptr, expectOwnDriver);

    Outcome out;
    const auto snapshot = [&] {
        for (std::uint8_t r : {0x01, 0x02, 0x19, 0x1A, 0x1C})
            out.registers.push_back(rig.reg(r));
    };
    als::alsWriteField(0x02, 4, 0x0F, 0x03);
    out.numbers.push_back(als::alsReadField(0x02, 4, 0x0F));
    snapshot();

    // The main window's first settings.
    als::alsSetRange(0);
    als::alsSetRange(1);
    als::alsSetInputSelect(2);
    als::alsSetInputSelect(1);
    als::alsSetIRcomp(10);
    std::int32_t comp = -1;
    als::alsGetIRcomp(comp);
    out.numbers.push_back(comp);
    snapshot();

    std::vector<std::int32_t> ranges(static_cast<std::size_t>(als::alsGetNrange()));
    als::alsGetRangeList(ranges);
    std::vector<std::int32_t> codes(static_cast<std::size_t>(als::alsGetNresolution()));
    als::alsGetResolutionList(codes);
    out.numbers.insert(out.numbers.end(), ranges.begin(), ranges.end());
    out.numbers.insert(out.numbers.end(), codes.begin(), codes.end());

    struct Step {
        std::int32_t range, resolution, fourX;
    };
    for (const Step s : {Step{1, 0, 0}, Step{0, 1, 1}, Step{2, 2, 0}, Step{0, 0, 0}}) {
        als::alsSetInputSelect(2);
        als::alsSetRange(s.range);
        std::int32_t resolution = s.resolution;
        als::alsSetResolution(resolution);
        std::int32_t fourX = s.fourX;
        als::alsEnable4x(fourX);
        rig.card->advanceMs(300);
        double red = -1, green = -1, blue = -1;
        als::alsGetRed(red);
        als::alsGetGreen(green);
        als::alsGetBlue(blue);
        out.readings.insert(out.readings.end(), {red, green, blue});
        out.numbers.push_back(als::alsGetRange());
        out.numbers.push_back(als::alsGetResolution());
        snapshot();
    }
    als::alsSelectSensor();
    EXPECT_EQ(rig.control->hidTransport().usb().deviceAddress(), chip::kSensorAddress);
    EXPECT_EQ(&als::alsGetEEpromObj(), &rig.control->getEEpromObj());
    EXPECT_TRUE(rig.messages.shown().empty());
    return out;
}

TEST(alsFacade, BothDriverKindsGiveTheSameReadingsAndRegisters) {
    const Outcome control = runSequence(32, false);
    const Outcome own = runSequence(64, true);
    EXPECT_EQ(control, own);
    // The readings are of the light, not zeros: the low range at 16 bits.
    EXPECT_GT(control.readings[3], 1.0);
    EXPECT_EQ(std::vector<std::int32_t>(control.numbers.begin() + 2, control.numbers.begin() + 8),
              (std::vector<std::int32_t>{375, 10250, 155, 65535, 4095, 255}));
}

TEST(alsFacade, WhoseVariableTheDriverGets) {
    DriverBench rig;
    als::selectDriver(*rig.control, 64);  // the in-program driver reduces values it is given

    // The facade's own copy: the caller's variables stay.
    std::int32_t select = 9;
    als::alsSetInputSelect(select);
    EXPECT_EQ(select, 9);
    EXPECT_EQ(rig.reg(chip::kRegConfig) & chip::kModeMask, 1);
    std::int32_t range = -1;
    als::alsSetRange(range);
    EXPECT_EQ(range, -1);
    EXPECT_EQ(als::alsGetRange(), 1);
    std::uint8_t data = 0x3A;
    als::alsWriteField(0x02, 4, 0x0F, data);
    EXPECT_EQ(data, 0x3A);

    // The caller's own variable.
    std::int32_t resolution = -1;
    als::alsSetResolution(resolution);
    EXPECT_EQ(resolution, 1);
    std::int32_t fourX = 3;
    als::alsEnable4x(fourX);
    EXPECT_EQ(fourX, 1);
}

}  // namespace
}  // namespace chroma
