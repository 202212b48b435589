// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The driver control on its own, with no panel and no widgets: this test
// links the driver layer without Qt Widgets and makes no application object.
// The control drives the simulated card through its HID transport; the
// microcontroller commands are checked byte for byte against the card's
// report layouts.

#include "DriverControl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <string>
#include <vector>

#include "BusRoutine.h"
#include "MessageBoxes.h"
#include "RecordingLinks.h"
#include "SensorChip.h"
#include "SimCard.h"
#include "alscore.h"
#include "alsemu.h"

namespace chroma {
namespace {

using transport::test::Bytes;

// A control over the simulated card with the driver layers' state of its own
// (made before the control, gone after it).
class ControlAlone : public ::testing::Test {
  protected:
    std::uint8_t reg(std::uint8_t r) { return card->sensor().registerValue(r); }

    // A whole report as the card expects it: report ID 1 in byte 0, the listed
    // bytes from byte 1 on, every other byte 0.
    static Bytes report(std::initializer_list<std::uint8_t> from1) {
        Bytes r(64, 0);
        r[0] = 1;
        std::copy(from1.begin(), from1.end(), r.begin() + 1);
        return r;
    }

    transport::BusRoutine bus;
    transport::BusRoutine::Installed busInstalled{bus};
    driver::alscore::Library library;
    driver::alscore::Library::Installed libraryInstalled{library};
    driver::alsemu::ChipModel chipModel;
    driver::alsemu::ChipModel::Installed chipModelInstalled{chipModel};

    std::shared_ptr<sim::SimCard> card = sim::SimCard::create();
    std::unique_ptr<link::HidLink> hidInner = card->makeHidLink();
    std::unique_ptr<link::UsbLink> usbInner = card->makeUsbLink();
    transport::test::RecordingHidLink hid{*hidInner};
    ScriptedMessageBoxes messages;
    DriverControl control{DriverPlatform{hid, *usbInner, messages}};
};

TEST_F(ControlAlone, DrivesTheSensorWithoutAnyApplicationObject) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);

    EXPECT_EQ(control.setI2cAddr(chip::kSensorAddress), 0);
    EXPECT_EQ(control.getUSBcaption(), "HID");
    EXPECT_EQ(control.pUsb(), &control.hidTransport());
    EXPECT_EQ(control.getI2cAddr(), chip::kSensorAddress);

    // With no panel the control picks the list entry itself.
    control.setDevice("TCX40210");
    EXPECT_EQ(control.partNumber(), 40210);
    ASSERT_NE(control.chip(), nullptr);
    EXPECT_EQ(control.chip()->name, "TCX40210");

    EXPECT_EQ(control.dSetIRcomp(100), 0);
    EXPECT_EQ(reg(chip::kRegIrComp), 100);
    std::int32_t comp = -1;
    EXPECT_EQ(control.dGetIRcomp(comp), 0);
    EXPECT_EQ(comp, 100);

    ASSERT_EQ(card->setLight("D65@200lx"), "");
    std::int32_t all = 2;
    EXPECT_EQ(control.dSetInputSelect(0, all), 0);
    EXPECT_EQ(reg(chip::kRegConfig) & chip::kModeMask, chip::kModeAll);
    card->advanceMs(300);
    double green = 0;
    EXPECT_EQ(control.dGetGreen(green), 0);
    EXPECT_GT(green, 0.0);

    // A setter by the entry's text: the range list's full scales.
    control.setRange("10250");
    std::int32_t range = -1;
    EXPECT_EQ(control.dGetRange(0, range), 0);
    EXPECT_EQ(range, 1);
    EXPECT_EQ(reg(chip::kRegConfig) & chip::kRangeBit, chip::kRangeBit);
    control.script("Range 375");
    EXPECT_EQ(control.dGetRange(0, range), 0);
    EXPECT_EQ(range, 0);

    // The failure text of a d method, in its form.
    std::int32_t three = 3;
    EXPECT_NE(control.dSetRange(0, three), 0);
    EXPECT_EQ(control.getError(), "dSetRange:0:3 Value out of range");

    // No entry of that text; polling has nothing to poll without a panel.
    control.script("Range 7");
    control.script("Poll 1");
    control.setDevice("TCX99999");
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"value=7 not found", "value=TCX99999 not found"}));
    EXPECT_EQ(control.partNumber(), 40210);
}

TEST_F(ControlAlone, AnotherPartByNameAndItsChipTableEntry) {
    control.setI2cAddr(chip::kSensorAddress);
    control.script("Part TCX40203");
    EXPECT_EQ(control.partNumber(), 40203);
    ASSERT_NE(control.chip(), nullptr);
    EXPECT_EQ(control.chip()->nChannel, 2);
    control.setSleep("12");
    std::int32_t sleep = -1;
    EXPECT_EQ(control.dGetSleep(sleep), 0);
    EXPECT_EQ(sleep, 6);
    control.setIrdr("25");
    std::int32_t irdr = -1;
    EXPECT_EQ(control.dGetIrdr(irdr), 0);
    EXPECT_EQ(irdr, 1);
    EXPECT_TRUE(messages.shown().empty());
}

// ---- microcontroller commands ---------------------------------------------------

struct PortWrite {
    std::int16_t port, bit, value;
    std::vector<Bytes> sent;  // the whole reports, in order
};

TEST_F(ControlAlone, PortWritesSendThePortCommandWithBitZeroMostSignificant) {
    control.setI2cAddr(chip::kSensorAddress);
    // Port write: byte 1 is port + 1, byte 2 is 0, byte 3 the data; the data
    // is value x 2^(7 - bit).
    const std::vector<PortWrite> cases{
        {0, 7, 1, {report({1, 0, 0x01})}},
        {1, 0, 1, {report({2, 0, 0x80})}},
        {2, 3, 1, {report({3, 0, 0x10})}},
        {1, 6, 3, {report({2, 0, 0x06})}},
        {2, 5, 0, {report({3, 0, 0x00})}},
        {3, 0, 1, {}},   // no port 3
        {-1, 0, 1, {}},  // no port -1
        {0, 8, 1, {}},   // no bit 8
        {0, -1, 1, {}},
    };
    for (const PortWrite& c : cases) {
        hid.written.clear();
        control.writeHIDuCportBit(c.port, c.bit, c.value);
        EXPECT_EQ(hid.written, c.sent) << c.port << " " << c.bit << " " << c.value;
    }
    control.writeHIDuCportBit(1, 0, 1);
    EXPECT_EQ(card->microcontroller().port(1), 0x80);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ControlAlone, PortReadsAskForThePortsAndPickTheBit) {
    control.setI2cAddr(chip::kSensorAddress);
    card->microcontroller().setPort(1, 0x81);
    card->microcontroller().setPort(2, 0x08);
    struct Read {
        std::int16_t port, bit, expected;
    };
    for (const Read& r :
         {Read{1, 0, 1}, Read{1, 7, 1}, Read{1, 1, 0}, Read{2, 3, 1}, Read{2, 2, 0}}) {
        hid.written.clear();
        EXPECT_EQ(control.readHIDuCportBit(r.port, r.bit), r.expected) << r.port << " " << r.bit;
        // Port read: byte 1 is 3, byte 2 is 1, byte 3 is 0.
        EXPECT_EQ(hid.written, (std::vector<Bytes>{report({3, 1, 0})}));
    }
    hid.written.clear();
    EXPECT_EQ(control.readHIDuCportBit(0, 0), 0);  // port 0 is not read
    EXPECT_EQ(control.readHIDuCportBit(3, 0), 0);
    EXPECT_EQ(control.readHIDuCportBit(1, 8), 0);
    EXPECT_TRUE(hid.written.empty());
}

TEST_F(ControlAlone, ClockMultiplierAsksThenSetsTwentyOverItHalvesToEven) {
    control.setI2cAddr(chip::kSensorAddress);
    struct Clock {
        std::int16_t multiplier;
        std::uint8_t divider;
    };
    // 20 / m to the nearest whole number, a half to the even one.
    for (const Clock& c : {Clock{1, 20}, Clock{2, 10}, Clock{3, 7}, Clock{6, 3}, Clock{8, 2},
                           Clock{40, 0}, Clock{13, 2}}) {
        hid.written.clear();
        control.setI2CclkMult(c.multiplier);
        // Clock command: byte 1 is 5; byte 2 is 1 to ask (the card answers),
        // 0 to set the divider in byte 3.
        EXPECT_EQ(hid.written, (std::vector<Bytes>{report({5, 1}), report({5, 0, c.divider})}))
            << c.multiplier;
        EXPECT_EQ(card->microcontroller().clockDivider(), c.divider) << c.multiplier;
    }
    hid.written.clear();
    control.setI2CclkMult(0);
    control.setI2CclkMult(-2);
    EXPECT_TRUE(hid.written.empty());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ControlAlone, TheHidCardGetsClockMultiplierOneWhenItIsChosen) {
    control.setI2cAddr(chip::kSensorAddress);
    const std::vector<Bytes> heads = hid.heads(4);
    const auto at = std::find(heads.begin(), heads.end(), Bytes{1, 5, 1, 0});
    ASSERT_NE(at, heads.end());
    ASSERT_NE(at + 1, heads.end());
    EXPECT_EQ(*(at + 1), (Bytes{1, 5, 0, 20}));
    EXPECT_EQ(card->microcontroller().clockDivider(), 20);
}

}  // namespace
}  // namespace chroma
