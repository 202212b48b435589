// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "alscore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "DriverSession.h"
#include "MessageBoxes.h"
#include "SimCard.h"
#include "Transfer.h"
#include "alsemu.h"
#include "ucEmuUsb.h"
#include "ucHIDUsb.h"
#include "ucJungoUsb.h"
#include "usJungoUsb.h"

namespace chroma::driver {
namespace {

using namespace alscore;

std::vector<std::string> splitNames(const char* buffer, std::size_t size, int count) {
    std::vector<std::string> names;
    std::size_t at = 0;
    for (int i = 0; i < count && at < size; ++i) {
        names.emplace_back(buffer + at);
        at += names.back().size() + 1;
    }
    return names;
}

std::string errorText(std::int32_t status) {
    std::string buffer(kErrorBufferSize, ' ');
    cGetError(status, buffer.data());
    return buffer.substr(0, buffer.find('\0'));
}

// A fresh library on the simulated card's HID form, given its session's bus
// in the form with a context, with the sensor's address set as the driver
// control sets it.
class AlscoreTest : public ::testing::Test {
  protected:
    AlscoreTest()
        : card(sim::SimCard::create()), link(card->makeHidLink()), hid(shared, *link, messages) {}

    void SetUp() override {
        session.bus.setTransport(&hid);
        ASSERT_EQ(cSetDrvApi(session.bus.callback()), kOk);
        std::int32_t address = 0;
        session.bus.call(transport::kSetAddress, 0x88, &address, 1);
        ASSERT_EQ(cSetDevice(0), kOk);
    }

    DriverSession session;
    std::shared_ptr<sim::SimCard> card;
    std::unique_ptr<link::HidLink> link;
    ScriptedMessageBoxes messages;
    transport::SharedTransportState shared;
    transport::ucHIDUsb hid;
};

TEST_F(AlscoreTest, DeviceListNamesTheRgbSensorFirst) {
    std::int32_t n = 0;
    ASSERT_EQ(cGetNdevice(&n), kOk);
    std::string buffer(kListBufferSize, ' ');
    ASSERT_EQ(cGetDeviceList(buffer.data()), kOk);
    const auto names = splitNames(buffer.data(), buffer.size(), n);
    EXPECT_EQ(names, (std::vector<std::string>{"TCX40210", "TCX40201", "TCX40203", "TCX40207",
                                               "TCX40215"}));
    std::int32_t index = -1;
    cGetDevice(&index);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(cSetDevice(n), kBadDevice);
}

TEST_F(AlscoreTest, RgbSensorDescription) {
    std::int32_t number = 0, family = 0, channels = 0, nRange = 0, nRes = 0, nInput = 0;
    cGetPartNumber(&number);
    cGetPartFamily(&family);
    cGetNchannel(&channels);
    EXPECT_EQ(number, 40210);
    EXPECT_EQ(family, 40210);
    EXPECT_EQ(channels, 1);
    cGetNrange(0, &nRange);
    cGetNresolution(0, &nRes);
    std::vector<std::int32_t> ranges(static_cast<std::size_t>(nRange));
    std::vector<std::int32_t> resolutions(static_cast<std::size_t>(nRes));
    cGetRangeList(0, ranges.data());
    cGetResolutionList(0, resolutions.data());
    EXPECT_EQ(ranges, (std::vector<std::int32_t>{375, 10250, 155}));
    EXPECT_EQ(resolutions, (std::vector<std::int32_t>{65535, 4095, 255}));
    cGetNinputSelect(0, &nInput);
    std::string buffer(kListBufferSize + 1, ' ');
    buffer.back() = '\0';
    cGetInputSelectList(0, buffer.data());
    EXPECT_EQ(splitNames(buffer.data(), buffer.size(), nInput),
              (std::vector<std::string>{"Off", "Green", "RGB"}));
    std::int32_t irdr = -1, persist = -1, flag = -1;
    cGetNirdr(&irdr);
    EXPECT_EQ(irdr, 0);
    // What the device panel asks of every chip answers without error.
    EXPECT_EQ(cGetIntPersist(0, &persist), kOk);
    EXPECT_EQ(cGetIntFlag(0, &flag), kOk);
    EXPECT_EQ(flag, 0);
}

TEST_F(AlscoreTest, SettingsReachTheChipsRegisters) {
    const sim::SensorModel& sensor = card->sensor();
    ASSERT_EQ(cSetInputSelect(0, 2), kOk);
    EXPECT_EQ(sensor.registerValue(0x01) & 0x07, 5);
    ASSERT_EQ(cSetRange(0, 1), kOk);
    EXPECT_EQ(sensor.effectiveRange(), 1);
    EXPECT_EQ(sensor.registerValue(0x01) & 0x07, 5);  // the mode bits stay
    ASSERT_EQ(cSetRange(0, 2), kOk);
    EXPECT_EQ(sensor.effectiveRange(), 2);
    ASSERT_EQ(cSetRange(0, 0), kOk);
    EXPECT_EQ(sensor.effectiveRange(), 0);
    ASSERT_EQ(cSetResolution(0, 2), kOk);
    EXPECT_EQ(sensor.effectiveResolution(), 2);
    ASSERT_EQ(cSetResolution(0, 1), kOk);
    EXPECT_EQ(sensor.effectiveResolution(), 1);
    ASSERT_EQ(cEnable4x(1), kOk);
    EXPECT_TRUE(sensor.fourX());
    EXPECT_FALSE(sensor.testModeOpen());
    ASSERT_EQ(cSetIRcomp(0x55), kOk);
    std::int32_t ir = 0, range = -1, resolution = -1, input = -1, ms = 0;
    cGetIRcomp(&ir);
    cGetRange(0, &range);
    cGetResolution(0, &resolution);
    cGetInputSelect(0, &input);
    cGetConversionTime(0, &ms);
    EXPECT_EQ(ir, 0x55);
    EXPECT_EQ(range, 0);
    EXPECT_EQ(resolution, 1);
    EXPECT_EQ(input, 2);
    EXPECT_EQ(ms, 2);  // 6 ms at 12 bits, four times as fast
}

TEST_F(AlscoreTest, AFieldIsChangedFromWhatWasWrittenNotFromAGarbledRead) {
    const sim::SensorModel& sensor = card->sensor();
    ASSERT_EQ(cSetInputSelect(0, 2), kOk);
    ASSERT_EQ(cSetResolution(0, 1), kOk);
    // The card's next answer has its data garbled behind a success status.
    card->injectFault(sim::Fault::GarbledReply);
    ASSERT_EQ(cSetRange(0, 1), kOk);
    EXPECT_EQ(sensor.registerValue(0x01),
              0x05 | 0x08 | 0x10);  // all three channels, range 1, 12 bits
}

// The bulk form takes a card that timed out for one that is gone: until the
// driver control clears the no-device flag, transfers go to the emulator.
TEST(AlscoreBulkCard, AResolutionSetWhileTheCardSeemedGoneReachesItAfterwards) {
    DriverSession session;
    sim::SimCardConfig config;
    config.form = sim::CardForm::Bulk;
    const auto card = sim::SimCard::create(config);
    const auto link = card->makeUsbLink();
    ScriptedMessageBoxes messages;
    transport::SharedTransportState shared;
    transport::usJungoUsb bulk(shared, *link, messages);
    bulk.setSettleMs(0);
    transport::ucJungoUsb jungo(shared, bulk);
    // The plain routine reaches the bus in force: this session's.
    session.bus.setTransport(&jungo);
    ASSERT_EQ(cSetDrvApi(&transport::busRoutine), kOk);
    std::int32_t address = 0;
    transport::busRoutine(transport::kSetAddress, 0x88, &address, 1);
    ASSERT_EQ(cSetDevice(0), kOk);

    ASSERT_EQ(cSetResolution(0, 2), kOk);
    ASSERT_EQ(card->sensor().effectiveResolution(), 2);
    card->injectFault(sim::Fault::NoReply);
    cSetResolution(0, 1);
    cSetResolution(0, 1);
    ASSERT_EQ(card->sensor().effectiveResolution(), 2);  // nothing reached the card
    shared.noDevice = false;                             // the driver control's next try
    ASSERT_EQ(cSetResolution(0, 1), kOk);
    EXPECT_EQ(card->sensor().effectiveResolution(), 1);
}

TEST_F(AlscoreTest, InitDriverStartsAfreshButKeepsTheBusRoutine) {
    ASSERT_EQ(cSetDevice(2), kOk);
    ASSERT_EQ(cInitDriver(), kOk);
    std::int32_t index = -1;
    cGetDevice(&index);
    EXPECT_EQ(index, 0);
    ASSERT_EQ(cSetInputSelect(0, 2), kOk);  // still reaches the card
    EXPECT_EQ(card->sensor().registerValue(0x01) & 0x07, 0x05);
}

// Each session has a library, an emulator model, a facade and a bus of its
// own; a session made inside another leaves the outer one's state alone.
TEST(DriverSessionTest, ASessionStartsAfreshAndTheOneBeforeComesBack) {
    DriverSession outer;
    ASSERT_EQ(cSetDevice(3), kOk);
    alsemu::model().setSamples({1.0});
    {
        DriverSession inner;
        EXPECT_EQ(&transport::programBus(), &inner.bus);
        EXPECT_EQ(&alsemu::model(), &inner.chipModel);
        EXPECT_EQ(&alscore::Library::current(), &inner.library);
        EXPECT_EQ(als::alsDriver(), nullptr);
        std::int32_t index = -1;
        cGetDevice(&index);
        EXPECT_EQ(index, 0);
        EXPECT_NE(alsemu::model().samples(), std::vector<double>{1.0});
        // No routine given yet: a transfer cannot be made.
        EXPECT_EQ(cSetRange(0, 1), kNoBusRoutine);
        EXPECT_EQ(cSetDrvApi(transport::BusCallback{}), kNullPointer);
        EXPECT_EQ(cSetDrvApi(transport::BusRoutineFn{}), kNullPointer);
        ASSERT_EQ(cSetDevice(1), kOk);
    }
    EXPECT_EQ(&transport::programBus(), &outer.bus);
    std::int32_t index = -1;
    cGetDevice(&index);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(alsemu::model().samples(), std::vector<double>{1.0});
}

TEST_F(AlscoreTest, EnableAndEightBitFollowTheChip) {
    const sim::SensorModel& sensor = card->sensor();
    std::int32_t enabled = -1;
    cGetEnable(0, &enabled);
    EXPECT_EQ(enabled, 0);  // a chip fresh from power-on converts nothing
    ASSERT_EQ(cSetEnable(0, 1), kOk);
    EXPECT_EQ(sensor.registerValue(0x01) & 0x07, 5);
    cSetInputSelect(0, 1);
    ASSERT_EQ(cSetEnable(0, 1), kOk);  // already converting: the mode stays
    EXPECT_EQ(sensor.registerValue(0x01) & 0x07, 1);
    ASSERT_EQ(cSetEnable(0, 0), kOk);
    cGetEnable(0, &enabled);
    EXPECT_EQ(enabled, 0);
    EXPECT_EQ(cSetEnable(0, 2), kBadArgument);

    cSetResolution(0, 1);
    ASSERT_EQ(cEnable8bit(1), kOk);
    EXPECT_EQ(sensor.effectiveResolution(), 2);
    std::int32_t resolution = -1, ms = 0;
    cGetResolution(0, &resolution);
    cGetConversionTime(0, &ms);
    EXPECT_EQ(resolution, 2);
    EXPECT_EQ(ms, 1);
    ASSERT_EQ(cEnable8bit(0), kOk);
    cGetResolution(0, &resolution);
    EXPECT_EQ(resolution, 1);  // back to what the configuration register says
    EXPECT_FALSE(sensor.testModeOpen());
}

TEST_F(AlscoreTest, ChannelValuesReadTheLightBack) {
    cSetInputSelect(0, 2);
    cSetRange(0, 1);
    cSetResolution(0, 0);
    card->advanceMs(250);
    double rgb[3] = {};
    ASSERT_EQ(cGetRed(&rgb[0]), kOk);
    ASSERT_EQ(cGetGreen(&rgb[1]), kOk);
    ASSERT_EQ(cGetBlue(&rgb[2]), kOk);
    const auto expected = card->sensor().channelValues(1);
    for (int c = 0; c < 3; ++c) {
        EXPECT_GT(rgb[c], 0.0);
        EXPECT_NEAR(rgb[c], expected[static_cast<std::size_t>(c)], expected[c] * 0.01 + 0.5) << c;
    }
}

TEST_F(AlscoreTest, RefusalsAndUnsupportedFunctionsHaveReadableTexts) {
    EXPECT_EQ(cSetRange(0, 3), kBadArgument);
    EXPECT_EQ(cSetResolution(0, -1), kBadArgument);
    EXPECT_EQ(cGetRange(1, nullptr), kNullPointer);
    std::int32_t v = 0;
    EXPECT_EQ(cGetRange(1, &v), kBadChannel);
    double d = 0;
    const std::int32_t unsupported[] = {
        cGetCCT(&d),
        cSetSleep(0),
        cGetProxOffset(&v),
        cSetIrdr(0),
        cTest(0),
        cGetLuxState(&v),
        cSetIntPersist(0, 0),
        cGetProximity(&d, &v),
        cSetThreshHi(0, 1.0),
    };
    for (std::int32_t status : unsupported)
        EXPECT_EQ(status, kNotSupported);
    for (std::int32_t status : {kNoBusRoutine, kBadDevice, kNotSupported, kBadArgument,
                                kNullPointer, kBusFailed, kBadChannel, kSettingInDoubt, 12345}) {
        const std::string text = errorText(status);
        EXPECT_FALSE(text.empty());
        EXPECT_LT(text.size(), static_cast<std::size_t>(kErrorBufferSize));
    }
    EXPECT_EQ(errorText(kNotSupported), "Not supported by this device");
}

TEST_F(AlscoreTest, BusAccessAtAnyAddress) {
    ASSERT_EQ(cWriteI2c(0x88, 0x02, 0x5A), kOk);
    std::uint8_t byte = 0;
    ASSERT_EQ(cReadI2c(0x88, 0x02, &byte), kOk);
    EXPECT_EQ(byte, 0x5A);
    ASSERT_EQ(cWriteField(0x02, 4, 0x0F, 0x3), kOk);
    EXPECT_EQ(card->sensor().registerValue(0x02), 0x3A);
    ASSERT_EQ(cReadField(0x02, 4, 0x0F, &byte), kOk);
    EXPECT_EQ(byte, 0x3);
    // A device that never answers fails the call and leaves the caller's value
    // as it was.
    std::int32_t word = 1234;
    EXPECT_EQ(cReadI2cWord(0x50, 0x00, &word), kBusFailed);
    EXPECT_EQ(word, 1234);
    EXPECT_EQ(cWriteI2c(0x50, 0x00, 1), kBusFailed);
}

TEST_F(AlscoreTest, OtherPartsAnswerWhatTheDevicePanelAsks) {
    struct Case {
        std::int32_t index, number, family, channels, irdr;
    };
    for (const Case c : {Case{1, 40201, 40201, 1, 4}, Case{2, 40203, 40203, 2, 4},
                         Case{3, 40207, 40207, 2, 4}, Case{4, 40215, 40207, 2, 4}}) {
        SCOPED_TRACE(c.number);
        ASSERT_EQ(cSetDevice(c.index), kOk);
        std::int32_t number = 0, family = 0, channels = 0, irdr = 0, ms = 0;
        cGetPartNumber(&number);
        cGetPartFamily(&family);
        cGetNchannel(&channels);
        cGetNirdr(&irdr);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(family, c.family);
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(irdr, c.irdr);
        EXPECT_EQ(cGetConversionTime(0, &ms), kOk);
        EXPECT_GT(ms, 0);
    }
    // The largest proximity offset is learnt by asking for too much.
    cSetDevice(4);
    std::int32_t offset = 1000;
    EXPECT_EQ(cSetProxOffset(&offset), kOk);
    EXPECT_EQ(offset, 127);
}

TEST_F(AlscoreTest, EmulationTransportShowsTheSampleValues) {
    // The emulation transport as the driver control builds it: no device, the
    // emulator library fed from a sample file.
    transport::SharedTransportState state;
    auto bulkLink = card->makeUsbLink();  // the card is the HID form: no bulk device
    transport::usJungoUsb bulk(state, *bulkLink, messages);
    transport::ucEmuUsb emulation(state, bulk, {&alsemu::cSetDevice, &alsemu::cSetData});
    session.bus.setTransport(&emulation);

    const auto file = std::filesystem::temp_directory_path() / "alscore_samples.txt";
    std::ofstream(file) << "100, 200, 50\n";
    ASSERT_FALSE(emulation.setDataFile(file.string()).has_value());
    std::filesystem::remove(file);

    cSetInputSelect(0, 2);
    cSetRange(0, 1);
    cSetResolution(0, 0);
    EXPECT_EQ(alsemu::model().range(), 1);
    double rgb[3] = {};
    for (int round = 0; round < 2; ++round) {
        // The values are the samples, and say so: no card was read.
        ASSERT_EQ(cGetRed(&rgb[0]), kEmulatedValue);
        ASSERT_EQ(cGetGreen(&rgb[1]), kEmulatedValue);
        ASSERT_EQ(cGetBlue(&rgb[2]), kEmulatedValue);
        const double step = 10250.0 / 65535.0;  // one count on this range
        EXPECT_NEAR(rgb[0], 100.0, step);
        EXPECT_NEAR(rgb[1], 200.0, step);
        EXPECT_NEAR(rgb[2], 50.0, step);
    }
    EXPECT_TRUE(emulation.noUsb());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(card->sensor().registerValue(0x01), 0);  // nothing reached the card
}

TEST(Alsemu, ModelReplaysSamplesAndGuardsTestRegisters) {
    DriverSession session;
    alsemu::ChipModel m;
    m.setSamples({375.0, 187.5});
    std::int32_t count = 0;
    m.transfer(transport::kReadWord, 0x0B, count);
    EXPECT_EQ(count, 65535);
    m.transfer(transport::kReadWord, 0x09, count);
    EXPECT_EQ(count, 32768);  // 32767.5 to even
    m.transfer(transport::kReadWord, 0x0D, count);
    EXPECT_EQ(count, 65535);  // round again

    std::int32_t v = 0x02;
    m.transfer(transport::kWriteByte, 0x1A, v);  // test mode closed: ignored
    EXPECT_EQ(m.resolution(), 0);
    for (std::int32_t key : {0x5A, 0xC3})
        m.transfer(transport::kWriteByte, 0x00, key);
    m.transfer(transport::kWriteByte, 0x1A, v);
    EXPECT_EQ(m.resolution(), 2);
    m.setSamples({1000.0});  // beyond full scale: held to the largest code
    m.transfer(transport::kReadWord, 0x0B, count);
    EXPECT_EQ(count, 255);

    EXPECT_NE(alsemu::cSetDevice(99), 0);
    EXPECT_EQ(alsemu::cSetDevice(0), 0);
    EXPECT_NE(alsemu::cSetData(-1, nullptr), 0);
}

}  // namespace
}  // namespace chroma::driver
