// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The card's two USB forms byte for byte: HID reports and bulk messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "HidCard.h"

namespace chroma::sim {
namespace {

using test::HidCard;
using test::report;

// Sensor set to all channels, range 0, 16 bits, one conversion completed.
void startConversions(HidCard& c) {
    c.card->setLight(xyzFromChromaticity(*illuminantChromaticity("D65"), 200.0));
    // The write starts a fresh conversion, and at 16 bits that takes 100 ms, so a shorter advance
    // would leave the counts at 0.
    c.writeRegister(0x01, 0x05);
    c.card->advanceMs(100);
}

TEST(HidProtocolTest, ReadWordOfGreenCount) {
    HidCard c;
    startConversions(c);
    // report() puts the report ID in front, so the list starts at byte 1: command 6, device
    // address with the read bit set, byte count 2, one address byte, register 0x09.
    const auto reply = c.exchange(report({6, 0x89, 2, 1, 0x09}));
    ASSERT_EQ(reply.size(), 64u);
    // Adding 0.5 before the cast to int rounds to the nearest code. Index 1 is green, and 375 is
    // the full scale of range 0, which startConversions selects.
    const int green = c.card->sensor().channelValues(0)[1] / 375.0 * 65535 + 0.5;
    ASSERT_GT(green, 0);
    // The whole report is compared, so the 60 bytes after the count must be zero as well.
    std::vector<std::uint8_t> expected(64, 0);
    expected[0] = 1;  // report ID
    expected[1] = 0;  // status: success
    expected[2] = static_cast<std::uint8_t>(green & 0xFF);
    expected[3] = static_cast<std::uint8_t>(green >> 8);
    EXPECT_EQ(reply, expected);
}

TEST(HidProtocolTest, WriteByteToRegister) {
    HidCard c;
    // Same layout as a read, with the write address 0x88 and the data byte following the register
    // number.
    const auto reply = c.exchange(report({6, 0x88, 1, 1, 0x02, 0x55}));
    ASSERT_EQ(reply.size(), 64u);
    EXPECT_EQ(reply[0], 1);
    EXPECT_EQ(reply[1], 0);
    // The reply to a write carries just the status, so a stray byte after it counts as an error.
    EXPECT_TRUE(std::all_of(reply.begin() + 2, reply.end(), [](auto b) { return b == 0; }));
    EXPECT_EQ(c.card->sensor().registerValue(0x02), 0x55);
}

TEST(HidProtocolTest, FortyBytePageWriteInThreeChunks) {
    HidCard c;
    std::vector<std::uint8_t> data(40);
    std::iota(data.begin(), data.end(), std::uint8_t{0x30});
    // Chunks of 16, 16 and 8 bytes at 0x0100, 0x0110 and 0x0120, two address bytes.
    const unsigned addresses[] = {0x0100, 0x0110, 0x0120};
    for (int k = 0; k < 3; ++k) {
        // 16 + 16 + 8 makes up the 40 bytes, so the last chunk is the short one.
        const std::size_t len = k < 2 ? 16 : 8;
        auto r = report({6, 0xA4, static_cast<std::uint8_t>(len), 2,
                         static_cast<std::uint8_t>(addresses[k] >> 8),
                         static_cast<std::uint8_t>(addresses[k] & 0xFF)});
        // Data starts at byte 7: report ID, command, device, length, address byte count and two
        // address bytes fill 0 to 6.
        std::copy_n(data.begin() + 16 * k, len, r.begin() + 7);
        const auto reply = c.exchange(r);
        ASSERT_GE(reply.size(), 2u);
        EXPECT_EQ(reply[1], 0);
    }
    const auto memory = c.card->eeprom().memory();
    EXPECT_TRUE(std::equal(data.begin(), data.end(), memory.begin() + 0x100));
    // 0x128 is 0x100 + 40, the first byte past the data. It must still be erased, which shows that
    // the last chunk stored 8 bytes and not 16.
    EXPECT_EQ(memory[0x128], 0xFF);
    // Reading the middle chunk over the bus checks the read path too, not just the memory behind
    // it.
    EXPECT_EQ(c.i2cRead(0xA4, 0x0110, 2, 16),
              std::vector<std::uint8_t>(data.begin() + 16, data.begin() + 32));
}

TEST(HidProtocolTest, TransferLimits) {
    HidCard c;
    // A write carries at most 59 bytes less the address bytes; a read returns at most 62.
    EXPECT_EQ(c.i2cWrite(0xA4, 0x0000, 2, std::vector<std::uint8_t>(57, 1)), 0);
    // Report ID, command, device, length and address byte count take 5 of the 64 bytes, which
    // leaves 59. With two address bytes 57 data bytes fit and 58 do not; with one address byte the
    // limit moves to 58.
    EXPECT_EQ(c.i2cWrite(0xA4, 0x0000, 2, std::vector<std::uint8_t>(58, 1)), 1);
    EXPECT_EQ(c.i2cWrite(0x88, 0x02, 1, std::vector<std::uint8_t>(58, 1)), 0);
    EXPECT_EQ(c.i2cWrite(0x88, 0x02, 1, std::vector<std::uint8_t>(59, 1)), 1);
    // The reply spends one byte on the report ID and one on the status, so 64 - 2 = 62 bytes are
    // left for data. i2cRead signals a failed transfer with an empty vector.
    EXPECT_EQ(c.i2cRead(0xA4, 0x0000, 2, 62).size(), 62u);
    EXPECT_TRUE(c.i2cRead(0xA4, 0x0000, 2, 63).empty());
    // Memory-address byte counts other than 1 or 2 fail.
    EXPECT_EQ(c.exchange(report({6, 0x88, 1, 0, 0x55}))[1], 1);
    EXPECT_EQ(c.exchange(report({6, 0x89, 1, 3, 0, 0, 0}))[1], 1);
}

TEST(HidProtocolTest, ClockCommand) {
    HidCard c;
    // In command 5 the next byte chooses the direction: 1 asks for the divider, 0 sets it from the
    // byte after.
    auto reply = c.exchange(report({5, 1}));
    ASSERT_EQ(reply.size(), 64u);
    EXPECT_EQ(reply[1], 0);
    EXPECT_EQ(reply[2], 20) << "the divider in force";

    EXPECT_TRUE(c.exchange(report({5, 0, 10})).empty()) << "setting the divider has no reply";
    // Since setting gives no reply, the new divider is checked in the microcontroller itself and
    // then through a second query.
    EXPECT_EQ(c.card->microcontroller().clockDivider(), 10);
    EXPECT_EQ(c.exchange(report({5, 1}))[2], 10);
}

TEST(HidProtocolTest, PortWriteAndRead) {
    HidCard c;
    // Commands 1, 2 and 3 address ports 0, 1 and 2. The byte after the command is 0 for a write
    // and 1 for a read.
    EXPECT_TRUE(c.exchange(report({1, 0, 0x80})).empty()) << "port writes have no reply";
    EXPECT_TRUE(c.exchange(report({2, 0, 0x41})).empty());
    EXPECT_TRUE(c.exchange(report({3, 0, 0x12})).empty());
    EXPECT_EQ(c.card->microcontroller().port(0), 0x80);

    // The read is sent with command 3, yet port 1 comes back too: a port's place in the reply is
    // fixed and does not depend on the command used.
    const auto reply = c.exchange(report({3, 1, 0}));
    ASSERT_EQ(reply.size(), 64u);
    EXPECT_EQ(reply[0], 1);
    EXPECT_EQ(reply[2], 0x41) << "port 1 at byte 2";
    EXPECT_EQ(reply[3], 0x12) << "port 2 at byte 3";
}

// Refusal shows at three levels: an unknown command is accepted but gets no reply, a malformed
// report makes write() return -1, and a transfer to an absent device is answered with status 1.
TEST(HidProtocolTest, WhatTheCardDoesNotTake) {
    HidCard c;
    EXPECT_TRUE(c.exchange(report({9, 1, 2, 3})).empty()) << "unknown command: no reply";

    // Everything but the ID matches a valid one-byte read, so the ID alone causes the refusal.
    test::Report wrongId = report({6, 0x89, 1, 1, 0});
    wrongId[0] = 2;
    EXPECT_EQ(c.hid->write(wrongId), -1);
    // The ID is written out here because the array bypasses report(); it is right, so the length
    // of 8 is what fails.
    const std::array<std::uint8_t, 8> shortReport{1, 6, 0x89, 1, 1, 0, 0, 0};
    EXPECT_EQ(c.hid->write(shortReport), -1);

    EXPECT_EQ(c.i2cWrite(0xA0, 0, 2, {1}), 1) << "no device at 0xA0";
    EXPECT_TRUE(c.i2cRead(0x72, 0, 1, 1).empty());
}

TEST(HidProtocolTest, SensorAtAnotherAddress) {
    SimCardConfig config = HidCard::quietConfig();
    // Addresses are in the 8-bit write form, with the read bit clear. The sensor moves to the new
    // address and does not answer at both.
    config.sensorAddress = 0x8A;
    HidCard c(config);
    EXPECT_EQ(c.i2cWrite(0x88, 0x02, 1, {0x55}), 1) << "nothing answers at 0x88";
    EXPECT_EQ(c.i2cWrite(0x8A, 0x02, 1, {0x55}), 0);
    EXPECT_EQ(c.card->sensor().registerValue(0x02), 0x55);
}

// The timeout is given in milliseconds and the clock counts microseconds, so 6000 becomes 6000000.
// Waiting moves the simulated clock, and a timeout returns 0 rather than an error.
TEST(HidProtocolTest, ReadWithoutPendingReplyTimesOutInSimulatedTime) {
    HidCard c;
    std::array<std::uint8_t, 64> buffer{};
    const std::int64_t before = c.card->clock().nowUs();
    EXPECT_EQ(c.hid->read(buffer, 6000), 0);
    EXPECT_EQ(c.card->clock().nowUs() - before, 6000000);
}

TEST(HidProtocolTest, CardIsFoundOnlyInItsOwnForm) {
    auto hidCard = SimCard::create();
    // Vendor and product must both match; the next two checks change one of them at a time.
    EXPECT_EQ(hidCard->makeHidLink()->enumerate(link::kDefaultCardVendorId, 0x2019).size(), 1u);
    EXPECT_TRUE(hidCard->makeHidLink()->enumerate(0x1234, 0x2019).empty());
    EXPECT_TRUE(hidCard->makeHidLink()->enumerate(link::kDefaultCardVendorId, 0x2005).empty());
    // A card hands out links of either kind whatever its form, but the link of the other form
    // finds nothing.
    EXPECT_FALSE(hidCard->makeUsbLink()->find(link::kDefaultCardVendorId, 0x2005));

    SimCardConfig config;
    config.form = CardForm::Bulk;
    auto bulkCard = SimCard::create(config);
    EXPECT_TRUE(bulkCard->makeHidLink()->enumerate(link::kDefaultCardVendorId, 0x2019).empty());
    EXPECT_TRUE(bulkCard->makeUsbLink()->find(link::kDefaultCardVendorId, 0x2005));
    EXPECT_EQ(bulkCard->makeUsbLink()->open(link::kDefaultCardVendorId, 0x2019),
              link::UsbStatus::NotFound);
}

// Runs each test on a fresh noise-free card in bulk form with its link already open. Tests send a
// message with out(), collect the answer with in(), and look at lastIn when the status of that
// read matters.
class BulkProtocolTest : public ::testing::Test {
  protected:
    BulkProtocolTest() {
        SimCardConfig config = HidCard::quietConfig();
        config.form = CardForm::Bulk;
        card = SimCard::create(config);
        usb = card->makeUsbLink();
        // A constructor cannot use ASSERT macros, which return from the function, so a failed open
        // is reported here and the test body still runs.
        EXPECT_EQ(usb->open(link::kDefaultCardVendorId, link::kBulkProductId),
                  link::UsbStatus::Success);
    }

    // Returns the status instead of checking it, so that tests can also expect a refusal. The
    // length is compared on success alone; starting at -1 makes a count that was never set show
    // up.
    link::UsbStatus out(std::vector<std::uint8_t> message) {
        int transferred = -1;
        const auto status = usb->bulkTransfer(0x02, message, transferred, 1000);
        if (status == link::UsbStatus::Success) {
            EXPECT_EQ(transferred, int(message.size()));
        }
        return status;
    }
    // Returns the bytes received, cut to the transferred count, and leaves the status in lastIn. A
    // timeout therefore gives an empty vector.
    std::vector<std::uint8_t> in(std::size_t room = 64) {
        // The 0xEE filler makes bytes that were counted as transferred but never written stand out
        // from the zeros of a real reply.
        std::vector<std::uint8_t> buffer(room, 0xEE);
        int transferred = 0;
        lastIn = usb->bulkTransfer(0x82, buffer, transferred, 1000);
        buffer.resize(static_cast<std::size_t>(transferred));
        return buffer;
    }

    // Declared before usb, so the link is destroyed before this hold on the card is released.
    std::shared_ptr<SimCard> card;
    std::unique_ptr<link::UsbLink> usb;
    // Holds the status of the latest in() only, so check it before reading again.
    link::UsbStatus lastIn = link::UsbStatus::Success;
};

TEST_F(BulkProtocolTest, WriteByteHasNoInput) {
    // A message starts with the number of bytes to read, 0 for a write, followed by device
    // address, register and data.
    EXPECT_EQ(out({0, 0x88, 0x02, 0x55}), link::UsbStatus::Success);
    EXPECT_EQ(card->sensor().registerValue(0x02), 0x55);
    EXPECT_TRUE(in().empty());
    EXPECT_EQ(lastIn, link::UsbStatus::Timeout);
}

TEST_F(BulkProtocolTest, WriteWordAndReadByte) {
    // Two data bytes go to consecutive registers: 0x05 to 0x01 and 0x3C to 0x02. The two reads
    // below fetch them one by one.
    EXPECT_EQ(out({0, 0x88, 0x01, 0x05, 0x3C}), link::UsbStatus::Success);
    EXPECT_EQ(out({1, 0x89, 0x02}), link::UsbStatus::Success);
    // A one-byte read is answered with 6 bytes: status, the value, then zeros.
    EXPECT_EQ(in(), (std::vector<std::uint8_t>{0, 0x3C, 0, 0, 0, 0}));
    EXPECT_EQ(out({1, 0x89, 0x01}), link::UsbStatus::Success);
    EXPECT_EQ(in(), (std::vector<std::uint8_t>{0, 0x05, 0, 0, 0, 0}));
}

TEST_F(BulkProtocolTest, ReadWordOfGreenCount) {
    card->setLight(xyzFromChromaticity(*illuminantChromaticity("D65"), 200.0));
    EXPECT_EQ(out({0, 0x88, 0x01, 0x05}), link::UsbStatus::Success);
    card->advanceMs(100);
    EXPECT_EQ(out({2, 0x89, 0x09}), link::UsbStatus::Success);
    const auto input = in();
    // One byte longer than the answer to a one-byte read, because the count takes two bytes after
    // the status.
    ASSERT_EQ(input.size(), 7u);
    const int green = card->sensor().channelValues(0)[1] / 375.0 * 65535 + 0.5;
    EXPECT_EQ(input[1] + 256 * input[2], green);
    EXPECT_EQ(input[0], 0);
}

TEST_F(BulkProtocolTest, RefusedAndFailedMessages) {
    // A malformed message is refused during the transfer itself. A well-formed one to an absent
    // device is accepted, and the failure arrives as status 1 in the first input byte.
    EXPECT_EQ(out({0, 0x88}), link::UsbStatus::Pipe) << "too short";
    EXPECT_EQ(out({1, 0x89, 0x09, 0x00}), link::UsbStatus::Pipe) << "a read carries no data";
    EXPECT_EQ(out({1, 0xA1, 0x00}), link::UsbStatus::Success);
    EXPECT_EQ(in(), (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0})) << "no device at 0xA0";

    int transferred = 0;
    std::vector<std::uint8_t> message{1, 0x89, 0x02};
    // The message is valid; the endpoint is not, since the card takes output on 0x02.
    EXPECT_EQ(usb->bulkTransfer(0x01, message, transferred, 1000), link::UsbStatus::InvalidParam);

    EXPECT_EQ(out({2, 0x89, 0x09}), link::UsbStatus::Success);
    // The part that fits is still delivered, so both the data and lastIn need checking.
    EXPECT_EQ(in(4).size(), 4u);
    EXPECT_EQ(lastIn, link::UsbStatus::Overflow) << "7 bytes do not fit in 4";
}

// A reply left over from before a reset would otherwise be taken for the answer to the next
// message.
TEST_F(BulkProtocolTest, ResetDropsPendingInput) {
    EXPECT_EQ(out({1, 0x89, 0x02}), link::UsbStatus::Success);
    EXPECT_EQ(usb->reset(), link::UsbStatus::Success);
    EXPECT_TRUE(in().empty());
    EXPECT_EQ(lastIn, link::UsbStatus::Timeout);
}

}  // namespace
}  // namespace chroma::sim
