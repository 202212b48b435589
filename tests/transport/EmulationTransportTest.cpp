// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "MessageBoxes.h"
#include "SimCard.h"
#include "ucEmuUsb.h"

namespace chroma::transport {
namespace {

// The emulator library's entry points, recording what they are handed.
struct FakeEmulator {
    // The library takes plain function pointers, which carry no object, so the record is static.
    // It outlives each test, and the fixture's constructor therefore clears the samples and the
    // call count.
    static inline std::vector<double> data;
    static inline int setDataCalls = 0;
    static inline std::int32_t device = -1;
    static std::int32_t setDevice(std::int32_t value) {
        device = value;
        return 0;
    }
    static std::int32_t setData(std::int32_t count, const double* first) {
        ++setDataCalls;
        // Copied, so the tests can compare the samples after the call without relying on the
        // caller's buffer.
        data.assign(first, first + count);
        return 0;
    }
};

class EmulationTransportTest : public ::testing::Test {
  protected:
    EmulationTransportTest()
        : card(sim::SimCard::create()),
          usbLink(card->makeUsbLink()),
          bulk(shared, *usbLink, messages),
          emulation(shared, bulk, {&FakeEmulator::setDevice, &FakeEmulator::setData}) {
        FakeEmulator::data.clear();
        FakeEmulator::setDataCalls = 0;
        // The test's name is part of the path, so tests run side by side in separate processes do
        // not overwrite each other's samples.txt.
        dir =
            std::filesystem::temp_directory_path() /
            ("emu_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
    }
    ~EmulationTransportTest() override { std::filesystem::remove_all(dir); }

    std::string write(const std::string& text) {
        const auto path = dir / "samples.txt";
        // Binary mode keeps the line ends exactly as the case gives them. The temporary stream
        // closes at the end of this statement, so the file is complete before its path is handed
        // out.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // Members are built in this order and destroyed in reverse: the link, messages and shared
    // state must exist before the two transports that are given them, and must outlast them.
    std::shared_ptr<sim::SimCard> card;
    std::unique_ptr<link::UsbLink> usbLink;
    ScriptedMessageBoxes messages;
    SharedTransportState shared;
    usJungoUsb bulk;
    ucEmuUsb emulation;
    std::filesystem::path dir;
};

TEST_F(EmulationTransportTest, CreatedWithoutADeviceAndAnswersNoDevice) {
    EXPECT_TRUE(emulation.noUsb());
    std::string caption = "x";
    emulation.getUcCodeCaption(caption);
    EXPECT_EQ(caption, "xEmulation");
    for (std::int32_t kind = 0; kind <= kLastTransferKind; ++kind) {
        // A different value for each kind, so a transfer that touched the data would show.
        std::vector<std::int32_t> data{kind + 10};
        EXPECT_EQ(emulation.DllCallBack(kind, 1, data), kNoDevice);
        EXPECT_EQ(data[0], kind + 10);
    }
    EXPECT_TRUE(messages.shown().empty());
    emulation.setHwnd(5);
    EXPECT_EQ(shared.hwnd, 5);
}

TEST_F(EmulationTransportTest, SampleFilesLoadOrAreRefused) {
    struct Case {
        const char* text;
        std::vector<double> values;  // empty: refused
    };
    // Commas and line ends separate numbers; blanks around them, carriage returns and empty lines
    // are skipped. An empty field between or after commas is refused, as are nan, a number too
    // large for a double and hexadecimal.
    const Case cases[] = {
        {"1.5,2\n3", {1.5, 2.0, 3.0}},
        {" 1.5 , 2 \r\n 3 \n", {1.5, 2.0, 3.0}},
        {"-4e2\n\n0.25", {-400.0, 0.25}},
        {"1,abc\n3", {}},
        {"1,,2", {}},
        {"1,2,", {}},
        {"nan", {}},
        {"1e999", {}},
        {"0x10", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FakeEmulator::setDataCalls = 0;
        const auto error = emulation.setDataFile(write(c.text));
        if (c.values.empty()) {
            ASSERT_TRUE(error.has_value());
            EXPECT_NE(error->find("Not a number"), std::string::npos);
            // One bad field refuses the whole file: "1,abc" followed by 3 passes on neither 1 nor
            // 3.
            EXPECT_EQ(FakeEmulator::setDataCalls, 0);
        } else {
            EXPECT_FALSE(error.has_value());
            EXPECT_EQ(FakeEmulator::data, c.values);
            EXPECT_EQ(emulation.samples(), c.values);
        }
    }
}

TEST_F(EmulationTransportTest, MissingFileIsAnErrorAndKeepsTheSamples) {
    ASSERT_FALSE(emulation.setDataFile(write("7,8")).has_value());
    const auto error = emulation.setDataFile((dir / "none.txt").string());
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(emulation.samples(), (std::vector<double>{7, 8}));
    // Still the one call from the first load: the missing file is noticed before anything goes to
    // the library.
    EXPECT_EQ(FakeEmulator::setDataCalls, 1);
}

TEST_F(EmulationTransportTest, DecimationMustLieInsideTheSampleCount) {
    emulation.setDataFile(write("1,2,3"));
    emulation.setDecimation(2);
    EXPECT_EQ(emulation.decimation(), 2);
    // With three samples 2 is taken, while 0 and 3 are ignored and leave the earlier value. The
    // sample count itself is already outside the range.
    emulation.setDecimation(0);
    emulation.setDecimation(3);
    EXPECT_EQ(emulation.decimation(), 2);
}

TEST_F(EmulationTransportTest, SetDeviceGoesToTheEmulatorLibrary) {
    EXPECT_EQ(emulation.setDevice(3), 0);
    EXPECT_EQ(FakeEmulator::device, 3);
    usJungoUsb otherBulk(shared, *usbLink, messages);
    // Built without entry points, the transport has no library to call and answers with a nonzero
    // status.
    ucEmuUsb bare(shared, otherBulk);
    EXPECT_NE(bare.setDevice(0), 0);
}

}  // namespace
}  // namespace chroma::transport
