// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "clsAlsVbDrv.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "DriverBench.h"
#include "SensorChip.h"
#include "ucHIDUsb.h"

namespace chroma {
namespace {

// Stands in for a sensor whose count registers carry bits above the current
// resolution: the next I2C read reply gets these two data bytes.
class PatchingHidLink final : public link::HidLink {
  public:
    explicit PatchingHidLink(link::HidLink& inner) : inner_(inner) {}
    std::vector<std::string> enumerate(std::uint16_t v, std::uint16_t p) override {
        return inner_.enumerate(v, p);
    }
    bool open(const std::string& path) override { return inner_.open(path); }
    bool isOpen() const override { return inner_.isOpen(); }
    int write(std::span<const std::uint8_t> report) override { return inner_.write(report); }
    int read(std::span<std::uint8_t> buffer, int timeoutMs) override {
        const int n = inner_.read(buffer, timeoutMs);
        if (patch && n > 3) {
            buffer[2] = static_cast<std::uint8_t>(*patch & 0xFF);
            buffer[3] = static_cast<std::uint8_t>(*patch >> 8);
            patch.reset();
        }
        return n;
    }
    void close() override { inner_.close(); }

    std::optional<std::uint16_t> patch;

  private:
    link::HidLink& inner_;
};

// The driver on the simulated card's HID form, at the sensor's address.
class ClsAlsVbDrvTest : public ::testing::Test {
  protected:
    ClsAlsVbDrvTest()
        : card(sim::SimCard::create()),
          inner(card->makeHidLink()),
          link(*inner),
          recording(link),
          hid(shared, recording, messages),
          drv(hid.usb()) {}

    void SetUp() override { drv.setI2cAddr(chip::kSensorAddress); }

    // The sensor's registers written since the last call, as (register, byte).
    std::vector<std::pair<int, int>> takeWrites() {
        std::vector<std::pair<int, int>> writes;
        for (const auto& r : recording.written) {
            if (r[1] == 6 && r[2] == chip::kSensorAddress && r[3] == 1)
                writes.emplace_back(r[5], r[6]);
        }
        recording.written.clear();
        return writes;
    }
    std::uint8_t reg(std::uint8_t r) const { return card->sensor().registerValue(r); }

    std::shared_ptr<sim::SimCard> card;
    std::unique_ptr<link::HidLink> inner;
    PatchingHidLink link;
    transport::test::RecordingHidLink recording;
    ScriptedMessageBoxes messages;
    transport::SharedTransportState shared;
    transport::ucHIDUsb hid;
    clsAlsVbDrv drv;
};

using Writes = std::vector<std::pair<int, int>>;
constexpr int kKey0 = chip::kTestModeUnlock[0];
constexpr int kKey1 = chip::kTestModeUnlock[1];

TEST_F(ClsAlsVbDrvTest, ChannelsAreScaledToTheRangeAndResolution) {
    std::int32_t all = 2;
    drv.dSetInputSelect(0, all);
    // A light far above the low range saturates every count at the maximum code.
    ASSERT_EQ(card->setLight("D65@200000lx"), "");
    card->advanceMs(250);
    double red = 0, green = 0, blue = 0;
    drv.dGetRed(red);
    drv.dGetGreen(green);
    drv.dGetBlue(blue);
    EXPECT_DOUBLE_EQ(red, 375.0);
    EXPECT_DOUBLE_EQ(green, 375.0);
    EXPECT_DOUBLE_EQ(blue, 375.0);

    std::int32_t high = 1, twelveBits = 1;
    drv.dSetRange(0, high);
    drv.dSetResolution(0, twelveBits);
    card->advanceMs(250);
    ASSERT_EQ(card->setLight("D65@2000000lx"), "");
    card->advanceMs(250);
    drv.dGetGreen(green);
    EXPECT_DOUBLE_EQ(green, 10250.0);

    // Bits above the resolution's width are cleared before scaling.
    link.patch = 0xF123;
    drv.dGetRed(red);
    EXPECT_DOUBLE_EQ(red, 0x123 * 10250.0 / 4095.0);
}

TEST_F(ClsAlsVbDrvTest, RangesSetTheTestRegistersInsideTestMode) {
    std::int32_t three = 3;
    drv.dSetRange(0, three);
    EXPECT_EQ(
        takeWrites(),
        (Writes{
            {0x01, 0x00}, {0x00, kKey0}, {0x00, kKey1}, {0x19, 0x40}, {0x1C, 0x02}, {0x00, 0x00}}));
    std::int32_t index = -1;
    drv.dGetRange(0, index);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(reg(0x19), 0x40);
    EXPECT_EQ(reg(0x1C), 0x02);
    EXPECT_FALSE(card->sensor().testModeOpen());
    EXPECT_EQ(card->sensor().effectiveRange(), 2);

    std::int32_t one = 1;
    drv.dSetRange(0, one);
    EXPECT_EQ(
        takeWrites(),
        (Writes{
            {0x01, 0x08}, {0x00, kKey0}, {0x00, kKey1}, {0x1C, 0x00}, {0x19, 0x00}, {0x00, 0x00}}));
    drv.dGetRange(0, index);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(card->sensor().effectiveRange(), 1);
}

TEST_F(ClsAlsVbDrvTest, FieldsOfOneRegisterShareItsShadow) {
    struct Case {
        std::int32_t inputSelect;
        std::uint8_t mode;
    };
    for (const Case c : {Case{2, 5}, Case{1, 1}, Case{0, 0}, Case{9, 1}}) {
        std::int32_t value = c.inputSelect;
        drv.dSetInputSelect(0, value);
        std::int32_t high = 1;
        drv.dSetRange(0, high);  // after the mode: the mode bits stay
        EXPECT_EQ(reg(0x01), c.mode | 0x08) << "input select " << c.inputSelect;
        std::int32_t low = 0;
        drv.dSetRange(0, low);
        EXPECT_EQ(reg(0x01), c.mode);
    }
    EXPECT_EQ(drv.shadow(0x01), reg(0x01));
}

TEST_F(ClsAlsVbDrvTest, EightBitResolutionIsUndoneBeforeTheResolutionField) {
    std::int32_t one = 1;
    drv.dSetResolution(0, one);  // 0 -> 1 leaves register 0x1A alone
    EXPECT_EQ(takeWrites(), (Writes{{0x01, 0x10}}));

    std::int32_t two = 2;
    drv.dSetResolution(0, two);
    EXPECT_EQ(takeWrites(), (Writes{{0x00, kKey0}, {0x00, kKey1}, {0x1A, 0x02}, {0x00, 0x00}}));
    EXPECT_EQ(reg(0x01), 0x10);  // the resolution field is left as it was
    EXPECT_EQ(card->sensor().effectiveResolution(), 2);

    std::int32_t zero = 0;
    drv.dSetResolution(0, zero);
    EXPECT_EQ(takeWrites(),
              (Writes{{0x00, kKey0}, {0x00, kKey1}, {0x1A, 0x00}, {0x00, 0x00}, {0x01, 0x00}}));
    std::int32_t index = -1;
    drv.dGetResolution(0, index);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(card->sensor().effectiveResolution(), 0);
}

TEST_F(ClsAlsVbDrvTest, FourTimesConversionAndIrCompensation) {
    std::int32_t on = 1;
    drv.dEnable4x(on);
    EXPECT_TRUE(card->sensor().fourX());
    EXPECT_FALSE(card->sensor().testModeOpen());
    drv.dEnable8bit(1);
    EXPECT_EQ(reg(0x1A), 0x06);  // the 4x bit kept
    drv.dEnable8bit(0);
    EXPECT_EQ(reg(0x1A), 0x04);

    drv.dSetIRcomp(0x10D);  // the low byte
    std::int32_t comp = 0;
    drv.dGetIRcomp(comp);
    EXPECT_EQ(comp, 0x0D);
    EXPECT_EQ(drv.shadow(0x02), 0);  // written whole, not through a field
}

TEST_F(ClsAlsVbDrvTest, FieldReadAndWriteAtAnyRegister) {
    drv.dSetIRcomp(0x0D);
    std::uint8_t r = 0x02, shift = 3, mask = 1, data = 0xFF;
    drv.dReadField(r, shift, mask, data);
    EXPECT_EQ(data, 1);

    // A field write hands the masked data back.
    std::uint8_t wr = 0x02, wshift = 4, wmask = 0x0F, wdata = 0x3A;
    drv.dWriteField(wr, wshift, wmask, wdata);
    EXPECT_EQ(wdata, 0x0A);
    EXPECT_EQ(reg(0x02), 0xA0);  // from the shadow, which held 0 for this register

    // A shift past the byte moves nothing.
    recording.written.clear();
    std::uint8_t far = 9;
    drv.dWriteField(wr, far, wmask, wdata);
    drv.dReadField(wr, far, wmask, data);
    EXPECT_EQ(data, 0);
    EXPECT_TRUE(takeWrites().empty());
}

TEST_F(ClsAlsVbDrvTest, AddressOutsideAByteIsRefusedOnlyWithACard) {
    EXPECT_THROW(drv.setI2cAddr(0x188), std::overflow_error);
    EXPECT_EQ(hid.usb().deviceAddress(), chip::kSensorAddress);

    card->unplug();
    hid.hid().closeAll();
    EXPECT_NO_THROW(drv.setI2cAddr(0x188));
    EXPECT_NO_THROW(drv.setI2cAddr(0x44));
    EXPECT_EQ(hid.usb().deviceAddress(), chip::kSensorAddress);  // kept
    double red = -1;
    drv.dGetRed(red);
    EXPECT_EQ(red, 0.0);
}

TEST_F(ClsAlsVbDrvTest, ListsComeFromTheDriverControl) {
    std::int32_t n = 0;
    EXPECT_THROW(drv.dGetNrange(0, n), std::logic_error);  // no control given yet

    test::DriverBench rig;
    rig.control->setI2cAddr(chip::kSensorAddress);
    rig.control->setDevice("TCX40210");
    clsAlsVbDrv borrowed(rig.control->hidTransport().usb());
    borrowed.setAlsDll(rig.control->control());
    borrowed.dGetNrange(0, n);
    ASSERT_EQ(n, 3);
    std::vector<std::int32_t> ranges(3);
    borrowed.dGetRangeList(0, ranges);
    EXPECT_EQ(ranges, (std::vector<std::int32_t>{375, 10250, 155}));
    borrowed.dGetNresolution(0, n);
    std::vector<std::int32_t> codes(static_cast<std::size_t>(n));
    borrowed.dGetResolutionList(0, codes);
    EXPECT_EQ(codes, (std::vector<std::int32_t>{65535, 4095, 255}));
    // A list shorter than the driver's is filled as far as it goes.
    std::vector<std::int32_t> two(2, -1);
    borrowed.dGetRangeList(0, two);
    EXPECT_EQ(two, (std::vector<std::int32_t>{375, 10250}));
    EXPECT_EQ(&borrowed.getEEpromObj(), &rig.control->getEEpromObj());
}

}  // namespace
}  // namespace chroma
