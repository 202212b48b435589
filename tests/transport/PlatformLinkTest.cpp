// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <array>

#include "HidapiLink.h"
#include "LibusbLink.h"
#include "MessageBoxes.h"
#include "ucJungoUsb.h"

namespace chroma::transport {
namespace {

// A vendor identifier no card carries, so these tests behave the same on a
// machine with a card plugged in.
constexpr std::uint16_t kAbsentVendor = 0xFFFE;

TEST(HidapiLinkTest, NothingToOpenMeansEveryOperationFails) {
    HidapiLink link;
    EXPECT_TRUE(link.enumerate(kAbsentVendor, link::kHidProductId).empty());
    EXPECT_FALSE(link.open("/dev/no-such-hidraw"));
    EXPECT_FALSE(link.isOpen());
    std::array<std::uint8_t, link::kHidReportSize> report{1};
    EXPECT_EQ(link.write(report), -1);
    EXPECT_EQ(link.read(report, 0), -1);
    link.close();
}

TEST(LibusbLinkTest, NoMatchingDeviceIsSeenAtOnce) {
    LibusbLink link;
    EXPECT_FALSE(link.find(kAbsentVendor, link::kBulkProductId));
    EXPECT_EQ(link.open(kAbsentVendor, link::kBulkProductId), link::UsbStatus::NotFound);
    std::array<std::uint8_t, 3> message{1, 0x89, 0};
    int moved = -1;
    EXPECT_EQ(link.bulkTransfer(link::kBulkOutEndpoint, message, moved, 1000),
              link::UsbStatus::InvalidParam);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(link.reset(), link::UsbStatus::InvalidParam);
}

// The bulk transport over libusb with no card of its form on the bus: the
// open fails at once with "Device not found" instead of waiting for an attach.
TEST(LibusbLinkTest, BulkTransportWithoutACardFailsWithDeviceNotFound) {
    LibusbLink link;
    ScriptedMessageBoxes messages;
    SharedTransportState shared;
    usJungoUsb bulk(shared, link, messages, kAbsentVendor);
    ucJungoUsb jungo(shared, bulk);
    std::vector<std::int32_t> data{17};
    EXPECT_EQ(jungo.DllCallBack(kReadByte, 0, data), kNoDevice);
    EXPECT_EQ(data[0], 17);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Device not found"});
    EXPECT_TRUE(jungo.noUsb());
}

}  // namespace
}  // namespace chroma::transport
