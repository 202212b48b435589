// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "ucALSusb.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QRadioButton>
#include <QTimer>

#include "DriverBench.h"
#include "SensorChip.h"
#include "alscore.h"

namespace chroma {
namespace {

using test::DriverBench;
using test::DriverBenchOptions;

std::vector<std::string> texts(const ScriptedMessageBoxes& m) {
    return m.texts();
}

TEST(ucALSusbErrors, FailuresKeepTheLastTextUntilGetError) {
    DriverBench rig;
    ucALSusb& c = *rig.control;
    c.setI2cAddr(0x88);
    c.setDevice("TCX40210");

    std::int32_t three = 3;
    EXPECT_NE(c.dSetRange(0, three), 0);
    // Form B: name, channel and value after the call, then the library's text.
    EXPECT_EQ(c.getError(), "dSetRange:0:3 Value out of range");
    EXPECT_EQ(c.getError(), "");

    std::int32_t flag = 0;
    EXPECT_NE(c.dSetIrdr(3), 0);
    EXPECT_NE(c.dGetProxFlag(flag), 0);  // form C; the second failure wins
    std::int32_t range = 0;
    EXPECT_EQ(c.dGetRange(0, range), 0);  // a success leaves the text alone
    EXPECT_EQ(c.getError(), "dGetProxFlag:0 Not supported by this device");

    EXPECT_NE(c.dSetDevice(99), 0);  // form A
    EXPECT_EQ(c.getError(), "dSetDevice No such device");
    double threshold = 0.5;
    EXPECT_NE(c.dGetThreshHi(0, threshold), 0);  // doubles in their shortest form
    EXPECT_EQ(c.getError(), "dGetThreshHi:0:0.5 Not supported by this device");
    std::string names;
    EXPECT_NE(c.dGetInputSelectList(5, names), 0);  // the message ends with the whole buffer
    EXPECT_EQ(c.getError(), "dGetInputSelectList:5:" + std::string(2048, ' ') + " No such channel");
}

TEST(ucALSusbErrors, I2cFormsSelectTheSensorAgain) {
    DriverBench rig;
    ucALSusb& c = *rig.control;
    c.setI2cAddr(0x88);
    EXPECT_EQ(c.dWriteI2c(0x88, 0x102, 0x33), 0);  // the register's low byte
    EXPECT_EQ(rig.reg(chip::kRegIrComp), 0x33);
    std::uint8_t byte = 0;
    EXPECT_EQ(c.dReadI2c(0x88, 0x02, byte), 0);
    EXPECT_EQ(byte, 0x33);
    // Another device on the bus; afterwards the sensor is the current one.
    // Nothing answers at 0x44 on this card: the calls fail with their text.
    std::int32_t word = 0;
    EXPECT_NE(c.dReadI2cWord(0x44, 0x02, word), 0);
    EXPECT_EQ(c.getError(), "dReadI2cWord Bus transfer failed");
    EXPECT_EQ(c.hidTransport().usb().deviceAddress(), 0x88);
    EXPECT_NE(c.dWriteI2cWord(0x44, 0x02, 0x1234), 0);
    EXPECT_EQ(c.hidTransport().usb().deviceAddress(), 0x88);
    EXPECT_EQ(c.dReadI2cWord(0x88, 0x02, word), 0);  // the sensor answers
    EXPECT_EQ(word & 0xFF, 0x33);
}

struct Selection {
    const char* name;
    DriverBenchOptions options;
    const char* caption;
    bool clockSent;
};

class TransportSelection : public ::testing::TestWithParam<Selection> {};

TEST_P(TransportSelection, FirstTransportThatReachesADeviceWins) {
    const Selection& s = GetParam();
    DriverBench rig(s.options);
    ucALSusb& c = *rig.control;
    auto* frame = c.panelWidget<QGroupBox>("frmDevice");
    auto* opt88 = c.panelWidget<QRadioButton>("optAddr_1");
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(opt88, nullptr);
    EXPECT_FALSE(frame->isEnabled());

    c.setI2cAddr(0x88);
    EXPECT_EQ(c.getUSBcaption(), s.caption);
    EXPECT_EQ(c.getI2cAddr(), 0x88);
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_TRUE(opt88->isChecked());
    EXPECT_EQ(c.getDUTi2c(), 0);  // marked, not clicked

    bool clock = false;
    for (const auto& r : rig.hid->written)
        clock = clock || r[1] == 5;
    EXPECT_EQ(clock, s.clockSent);
    if (s.clockSent) {
        // Asks for the divider, then sets 20 / 1.
        const auto heads = rig.hid->heads(4);
        EXPECT_NE(std::find(heads.begin(), heads.end(), transport::test::Bytes{1, 5, 1, 0}),
                  heads.end());
        EXPECT_NE(std::find(heads.begin(), heads.end(), transport::test::Bytes{1, 5, 0, 20}),
                  heads.end());
        EXPECT_EQ(rig.card->microcontroller().clockDivider(), 20);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cards, TransportSelection,
    ::testing::Values(Selection{"Card", DriverBenchOptions{}, "HID", true},
                      Selection{"PhoneOnly", DriverBenchOptions{false, sim::CardForm::Hid, "phone"},
                                "ADB", false},
                      Selection{"BulkForm",
                                DriverBenchOptions{true, sim::CardForm::Bulk, "no-phone"}, "Jungo",
                                false},
                      Selection{"Nothing",
                                DriverBenchOptions{false, sim::CardForm::Hid, "no-phone"},
                                "Emulation", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ucALSusbSelection, PhoneCarriesTheLibrarysTransfers) {
    DriverBench rig(DriverBenchOptions{false, sim::CardForm::Hid, "phone"});
    ucALSusb& c = *rig.control;
    c.setI2cAddr(0x88);
    ASSERT_EQ(c.pUsb(), &c.phoneTransport());
    std::int32_t comp = 0;
    EXPECT_EQ(c.dGetIRcomp(comp), 0);
    EXPECT_EQ(comp, 0x3f);  // what the fake phone answers to every byte read
    QFile log(rig.dir.filePath(QStringLiteral("adb.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(lines.contains(QStringLiteral("./data/i2cget -y 4 0x44 0 b\n")));  // the probe
    EXPECT_TRUE(lines.contains(QStringLiteral("./data/i2cget -y 4 0x44 2 b\n")));
}

TEST(ucALSusbSelection, NothingConnectedEndsOnEmulationAndSaysSo) {
    DriverBench rig(DriverBenchOptions{false, sim::CardForm::Hid, "no-phone"});
    ucALSusb& c = *rig.control;
    c.setI2cAddr(0x88);
    EXPECT_EQ(c.pUsb(), &c.emulationTransport());
    EXPECT_EQ(texts(rig.messages),
              (std::vector<std::string>{transport::kPhoneNotDetected, "Device not found"}));
    // The emulator library's chip answers: the channels give its values, and
    // say that they are no reading.
    c.setDevice("TCX40210");
    std::int32_t all = 2;
    c.dSetInputSelect(0, all);
    double green = 0;
    EXPECT_EQ(c.dGetGreen(green), driver::alscore::kEmulatedValue);
    EXPECT_GT(green, 0.0);
    EXPECT_EQ(c.getError(), "dGetGreen No card: an emulated value");

    // A card plugged in later is found by the next address change.
    rig.card->replug();
    rig.messages.clear();
    c.setI2cAddr(0x88);
    EXPECT_EQ(c.getUSBcaption(), "HID");
    EXPECT_TRUE(rig.messages.shown().empty());
}

TEST(ucALSusbScript, LinesRunTheirSetters) {
    DriverBench rig;
    ucALSusb& c = *rig.control;
    c.setI2cAddr(0x88);
    c.script("Part TCX40210");
    c.script("Range 10250");
    std::int32_t range = -1;
    c.dGetRange(0, range);
    EXPECT_EQ(range, 1);
    EXPECT_EQ(rig.reg(chip::kRegConfig) & chip::kRangeBit, chip::kRangeBit);
    EXPECT_EQ(c.panelWidget<QComboBox>("cmbRange")->currentText(), "10250");

    c.script("Address 44\r\n");  // a line read from a file
    EXPECT_EQ(c.getI2cAddr(), 0x44);
    EXPECT_EQ(c.hidTransport().usb().deviceAddress(), 0x44);
    c.script("Address 88");

    c.script("Foo 1");
    c.script("Range 7");  // no such entry: nothing changes
    c.script("NoBlank");
    c.script("Address zz");
    EXPECT_EQ(texts(rig.messages),
              (std::vector<std::string>{"??Script: Als Foo 1", "value=7 not found",
                                        "??Script: Als  NoBlank", "??Script: Als Address zz"}));
    c.dGetRange(0, range);
    EXPECT_EQ(range, 1);
    EXPECT_EQ(c.getI2cAddr(), 0x88);

    c.script("Poll 1");
    auto* poll = c.panelWidget<QCheckBox>("cbPoll");
    EXPECT_TRUE(poll->isChecked());
    EXPECT_TRUE(c.pollTimer()->isActive());
    c.script("Poll 0");
    EXPECT_FALSE(c.pollTimer()->isActive());

    c.script("EnableAls 0");
    EXPECT_EQ(rig.reg(chip::kRegConfig) & chip::kModeMask, chip::kModeOff);
    c.script("EnableAls 1");
    EXPECT_EQ(rig.reg(chip::kRegConfig) & chip::kModeMask, chip::kModeAll);
}

TEST(ucALSusbMessages, OnlyFiveLimitedMessagesAreShownPerRun) {
    DriverBench rig;
    ucALSusb& c = *rig.control;
    c.setI2cAddr(0x88);
    c.setDevice("TCX40210");
    // The RGB sensor has no interrupt logic: each click fails with its text.
    auto* logic = c.panelWidget<QCheckBox>("cbIntLogic");
    for (int i = 0; i < 7; ++i)
        logic->click();
    EXPECT_EQ(c.limitedMessageCount(), 7);
    ASSERT_EQ(rig.messages.shown().size(), 5u);
    EXPECT_EQ(rig.messages.shown()[0].text,
              "cbIntLogic_Click: dSetIntLogic:1 Not supported by this device");
    EXPECT_EQ(rig.messages.shown()[1].text,
              "cbIntLogic_Click: dSetIntLogic:0 Not supported by this device");
    c.limitedMessage("sixth and later are dropped");
    EXPECT_EQ(rig.messages.shown().size(), 5u);
}

TEST(ucALSusbPorts, PortBitsAndTheirLimits) {
    DriverBench rig;
    ucALSusb& c = *rig.control;
    c.setI2cAddr(0x88);
    rig.hid->written.clear();

    c.writeHIDuCportBit(1, 0, 1);  // bit 0 is the most significant here
    c.writeHIDuCportBit(3, 0, 1);  // no port 3: nothing sent
    c.writeHIDuCportBit(0, 8, 1);
    ASSERT_EQ(rig.hid->written.size(), 1u);
    EXPECT_EQ(rig.hid->heads(4)[0], (transport::test::Bytes{1, 2, 0, 0x80}));
    EXPECT_EQ(rig.card->microcontroller().port(1), 0x80);

    rig.card->microcontroller().setPort(2, 0x08);
    EXPECT_EQ(c.readHIDuCportBit(2, 3), 1);
    EXPECT_EQ(c.readHIDuCportBit(2, 2), 0);
    rig.hid->written.clear();
    EXPECT_EQ(c.readHIDuCportBit(0, 3), 0);  // port 0 cannot be read
    EXPECT_EQ(c.readHIDuCportBit(1, -1), 0);
    EXPECT_TRUE(rig.hid->written.empty());
    EXPECT_TRUE(rig.messages.shown().empty());

    // A reply that never comes asks the user; Retry looks for the card again.
    rig.card->injectFault(sim::Fault::NoReply);
    rig.messages.answer(MessageAnswer::Retry);
    const int before = rig.hid->enumerations;
    EXPECT_EQ(c.readHIDuCportBit(2, 3), 0);
    ASSERT_EQ(rig.messages.shown().size(), 1u);
    EXPECT_EQ(rig.messages.shown()[0].text, transport::kCheckUsbMessage);
    EXPECT_EQ(rig.messages.shown()[0].buttons, MessageButtons::RetryCancel);
    EXPECT_EQ(rig.hid->enumerations, before + 1);
    EXPECT_EQ(c.readHIDuCportBit(2, 3), 1);  // found again

    // A multiplier below 1 has no divider.
    rig.hid->written.clear();
    c.setI2CclkMult(0);
    EXPECT_TRUE(rig.hid->written.empty());
    c.setI2CclkMult(3);  // 20 / 3 = 6.67 -> 7
    EXPECT_EQ(rig.card->microcontroller().clockDivider(), 7);
}

TEST(ucALSusbEeprom, OneEepromObjectReadsTheCardMemory) {
    DriverBench rig;
    ucALSusb& c = *rig.control;
    c.setI2cAddr(0x88);
    clsEEprom& eeprom = c.getEEpromObj();
    EXPECT_EQ(&eeprom, &c.getEEpromObj());

    eeprom.setI2c(0xA4);
    eeprom.getEEprom(nullptr);
    EXPECT_EQ(eeprom.getEEpromVersion(), 5);
    EXPECT_EQ(c.getI2cAddr(), 0xA4);  // the memory stays selected until the sensor is
    c.setI2cAddr(0x88);
    std::int32_t comp = -1;
    c.dSetIRcomp(10);
    c.dGetIRcomp(comp);
    EXPECT_EQ(comp, 10);

    // Whole pages to and from the memory over HID.
    c.setI2cAddr(0xA4);
    std::vector<std::uint8_t> page(40);
    for (std::size_t i = 0; i < page.size(); ++i)
        page[i] = static_cast<std::uint8_t>(i + 1);
    EXPECT_EQ(c.writeI2cPage(0x200, page, false, 0), 0);
    std::vector<std::uint8_t> back(40);
    EXPECT_EQ(c.readI2cPage(0x200, back, false, 7), 0);  // the size is not used
    EXPECT_EQ(back, page);
}

}  // namespace
}  // namespace chroma
