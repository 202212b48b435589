// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "CardSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "CardIdentity.h"
#include "MessageBoxes.h"
#include "SimCard.h"
#include "ucHIDUsb.h"
#include "usJungoUsb.h"

namespace chroma::transport {
namespace {

TEST(CardSettings, VendorIdentifierIsHexadecimal) {
    EXPECT_EQ(parseVendorId("0x04d8"), 0x04D8);
    // Without a prefix the digits are still read in base 16: this is 0x1209, not decimal 1209.
    EXPECT_EQ(parseVendorId("1209"), 0x1209);
    EXPECT_EQ(parseVendorId("0XFFFF"), 0xFFFF);
    // Refused are missing digits, zero, a fifth digit, a character that is no hex digit, a
    // trailing blank and a sign.
    for (const char* bad : {"", "0x", "0", "12345", "g123", "0x12 ", "-1"})
        EXPECT_FALSE(parseVendorId(bad).has_value()) << bad;
}

TEST(CardSettings, EnvironmentOverridesTheDefault) {
    ::unsetenv(kVendorIdVariable);
    EXPECT_EQ(cardVendorId(), link::kDefaultCardVendorId);
    ::setenv(kVendorIdVariable, "0x04d8", 1);
    EXPECT_EQ(cardVendorId(), 0x04D8);
    ::setenv(kVendorIdVariable, "nonsense", 1);
    // Text that does not parse counts as no setting, so the default comes back rather than the
    // earlier 0x04D8.
    EXPECT_EQ(cardVendorId(), link::kDefaultCardVendorId);
    ::unsetenv(kVendorIdVariable);
}

TEST(CardSettings, TheTransportsLookForTheSetIdentifier) {
    sim::SimCardConfig config;
    config.vendorId = 0x04D8;
    const auto card = sim::SimCard::create(config);
    const auto hidLink = card->makeHidLink();
    const auto usbLink = card->makeUsbLink();
    ScriptedMessageBoxes messages;
    SharedTransportState shared;
    // The unset pass must come first, as the variable stays set once the second pass sets it. Both
    // transports are built anew in each pass, after the environment is settled.
    for (const bool set : {false, true}) {
        SCOPED_TRACE(set);
        if (set)
            ::setenv(kVendorIdVariable, "0x04d8", 1);
        ucHIDUsb hid(shared, *hidLink, messages);
        // With device address 0 a transfer skips the bus, so the read would not show whether the
        // card was found.
        hid.usb().setDeviceAddress(0x88);
        EXPECT_EQ(hid.usb().readByte(0x00).has_value(), set);
        usJungoUsb bulk(shared, *usbLink, messages);
        EXPECT_EQ(bulk.vendorId(), set ? 0x04D8 : link::kDefaultCardVendorId);
    }
    ::unsetenv(kVendorIdVariable);
}

}  // namespace
}  // namespace chroma::transport
