// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// Faults switched on by tests: unplug and replug, a failure status, no reply,
// a short or a garbled reply, on both USB forms.
#include <gtest/gtest.h>

#include "HidCard.h"

namespace chroma::sim {
namespace {

using test::HidCard;
using test::report;

// Sets a volatile and a lasting value first, so that the checks after the replug can tell what a
// loss of power clears from what it leaves. The order matters: the old handle has to be tried
// after the replug and before open gives a new one, or its staying dead would not be seen.
TEST(HidFaultTest, UnplugAndReplug) {
    HidCard c;
    c.writeRegister(0x01, 0x05);
    EXPECT_EQ(c.i2cWrite(0xA4, 0x0200, 2, {0x42}), 0);

    c.card->unplug();
    EXPECT_TRUE(c.hid->enumerate(link::kDefaultCardVendorId, link::kHidProductId).empty());
    // The report is command 6, device 0x89 (0x88 with the read bit set), one data byte, one
    // address byte, then register 0x01. The same layout with 0x88 is a write, and the data follows
    // the address.
    EXPECT_EQ(c.hid->write(report({6, 0x89, 1, 1, 0x01})), -1);
    std::array<std::uint8_t, 64> buffer{};
    EXPECT_EQ(c.hid->read(buffer, 10), -1);
    EXPECT_FALSE(c.hid->open(SimCard::kHidPath));

    c.card->replug();
    EXPECT_EQ(c.hid->write(report({6, 0x89, 1, 1, 0x01})), -1)
        << "a handle from before the unplug stays dead";
    // The card has to be found and opened again before any exchange works; the path from the
    // enumeration is used here, not the constant.
    const auto paths = c.hid->enumerate(link::kDefaultCardVendorId, link::kHidProductId);
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_TRUE(c.hid->open(paths.front()));
    // Register 0x01 held 0x05 before the unplug, so 0x00 shows a reset and not merely a value that
    // was never set.
    EXPECT_EQ(c.i2cRead(0x88, 0x01, 1, 1), std::vector<std::uint8_t>{0x00})
        << "the sensor starts from power-on";
    EXPECT_EQ(c.i2cRead(0xA4, 0x0200, 2, 1), std::vector<std::uint8_t>{0x42})
        << "the memory keeps its content";
}

// The read command is sent and its reply deliberately left unread, so that one is waiting when the
// card goes away.
TEST(HidFaultTest, UnplugDropsAPendingReply) {
    HidCard c;
    EXPECT_EQ(c.hid->write(report({6, 0x89, 1, 1, 0x01})), 64);
    c.card->unplug();
    c.card->replug();
    ASSERT_TRUE(c.hid->open(SimCard::kHidPath));
    std::array<std::uint8_t, 64> buffer{};
    // Zero means that nothing arrived within the wait, where a dead handle gives -1. A reply
    // surviving the replug would be taken for the answer to a later command.
    EXPECT_EQ(c.hid->read(buffer, 10), 0);
}

TEST(HidFaultTest, FailureStatusLeavesTheCommandUndone) {
    HidCard c;
    // Without a count the fault applies to one reply, which is why the second write below goes
    // through.
    c.card->injectFault(Fault::FailureStatus);
    const auto reply = c.exchange(report({6, 0x88, 1, 1, 0x02, 0x55}));
    ASSERT_EQ(reply.size(), 64u);
    EXPECT_EQ(reply[0], 1);
    // The second byte of a reply is the status: 1 for failure, 0 for success.
    EXPECT_EQ(reply[1], 1);
    EXPECT_EQ(c.card->sensor().registerValue(0x02), 0);
    c.writeRegister(0x02, 0x55);
    EXPECT_EQ(c.card->sensor().registerValue(0x02), 0x55) << "only the next reply failed";
}

TEST(HidFaultTest, NoReplyTimesOutForAsManyCommandsAsAsked) {
    HidCard c;
    // Five commands in a row lose their reply; the sixth, at the end of the test, is answered
    // again.
    c.card->injectFault(Fault::NoReply, 5);
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Time is taken from the card's own clock, so each lost reply must cost at least 100000 us
        // (100 ms) there, however fast the test itself runs.
        const std::int64_t before = c.card->clock().nowUs();
        EXPECT_TRUE(c.exchange(report({6, 0x88, 1, 1, 0x02, 0x55})).empty()) << attempt;
        EXPECT_GE(c.card->clock().nowUs() - before, 100000) << "the wait passes in simulated time";
    }
    // The commands were not carried out either: had one of the five writes reached the register,
    // it would hold 0x55.
    EXPECT_EQ(c.card->sensor().registerValue(0x02), 0);
    EXPECT_EQ(c.i2cWrite(0x88, 0x02, 1, {0x55}), 0);
}

TEST(HidFaultTest, ShortAndGarbledReplies) {
    HidCard c;
    c.writeRegister(0x02, 0x55);

    c.card->injectFault(Fault::ShortReply);
    // Only the first byte and the status arrive. The status is 0, so a reader that looked at it
    // alone would miss that the data byte is absent.
    EXPECT_EQ(c.exchange(report({6, 0x89, 1, 1, 0x02})), (std::vector<std::uint8_t>{1, 0}));

    c.card->injectFault(Fault::GarbledReply);
    // Reads four registers from 0x01 on. Register 0x02 was set to 0x55 above, so the true data
    // would be 0, 0x55, 0, 0.
    const auto garbled = c.exchange(report({6, 0x89, 4, 1, 0x01}));
    ASSERT_EQ(garbled.size(), 64u);
    EXPECT_EQ(garbled[0], 1);
    EXPECT_EQ(garbled[1], 0) << "the status still says success";
    // Data starts after the two leading bytes, at offset 2. The check asks for a difference
    // somewhere in the four bytes, not in each of them.
    EXPECT_NE(std::vector<std::uint8_t>(garbled.begin() + 2, garbled.begin() + 6),
              (std::vector<std::uint8_t>{0, 0x55, 0, 0}));

    // The damage was to the reply alone: the register still holds 0x55, and no fault is left over
    // for this read.
    EXPECT_EQ(c.i2cRead(0x88, 0x02, 1, 1), std::vector<std::uint8_t>{0x55});
}

TEST(HidFaultTest, CommandsWithoutReplyLeaveFaultsForTheNextReply) {
    HidCard c;
    c.card->injectFault(Fault::FailureStatus);
    // Command 1 sets port 0 and sends no reply, so it has nothing to spoil and the fault stays
    // queued. The i2cWrite that follows is the first to expect a reply and gets the failure.
    EXPECT_TRUE(c.exchange(report({1, 0, 0x80})).empty());
    EXPECT_EQ(c.card->microcontroller().port(0), 0x80);
    EXPECT_EQ(c.i2cWrite(0x88, 0x02, 1, {0x55}), 1);
}

TEST(HidFaultTest, RefusedWritesAtOneRegisterLeaveEverythingElse) {
    HidCard c;
    // Refuses the next two writes to device 0x88 at register 0x01. Neither the write to register
    // 0x02 nor the read of 0x01 uses up the count, so both later writes of 0x08 are still refused.
    c.card->refuseWrites(0x88, 0x01, 2);
    EXPECT_EQ(c.i2cWrite(0x88, 0x02, 1, {0x55}), 0) << "another register";
    EXPECT_EQ(c.i2cRead(0x88, 0x01, 1, 1), std::vector<std::uint8_t>{0x00}) << "a read";
    EXPECT_EQ(c.i2cWrite(0x88, 0x01, 1, {0x08}), 1);
    EXPECT_EQ(c.i2cWrite(0x88, 0x01, 1, {0x08}), 1);
    EXPECT_EQ(c.card->sensor().registerValue(0x01), 0x00) << "not carried out";
    EXPECT_EQ(c.card->refusalsLeft(), 0);
    EXPECT_EQ(c.i2cWrite(0x88, 0x01, 1, {0x08}), 0);
    EXPECT_EQ(c.card->sensor().registerValue(0x01), 0x08);
    EXPECT_EQ(c.card->sensor().registerValue(0x02), 0x55);
}

TEST(HidFaultTest, GarbledBytesRepeatWithTheSeed) {
    // Each call builds a new card, so both replies are the first garbled one of their card and
    // have to match byte for byte.
    auto garbledReply = [] {
        HidCard c;
        c.card->injectFault(Fault::GarbledReply);
        return c.exchange(report({6, 0x89, 2, 1, 0x09}));
    };
    EXPECT_EQ(garbledReply(), garbledReply());
}

// Holds one card in its bulk form with an opened link, and wraps the two transfer directions. A
// write is a single out call, whose status tells the result; a read is an out call followed by in,
// which fetches the reply.
class BulkFaultTest : public ::testing::Test {
  protected:
    BulkFaultTest() {
        SimCardConfig config = HidCard::quietConfig();
        config.form = CardForm::Bulk;
        card = SimCard::create(config);
        usb = card->makeUsbLink();
        // EXPECT is used because ASSERT returns from the function, which a constructor does not
        // allow. A failed open is therefore recorded, and the test body still runs.
        EXPECT_EQ(usb->open(link::kDefaultCardVendorId, link::kBulkProductId),
                  link::UsbStatus::Success);
    }
    // Taking the message by value lets tests pass a braced list and gives the transfer a buffer of
    // its own. Endpoint 0x02 leads to the card; 0x82 has the direction bit set and leads back.
    link::UsbStatus out(std::vector<std::uint8_t> message) {
        int transferred = 0;
        return usb->bulkTransfer(0x02, message, transferred, 1000);
    }
    std::vector<std::uint8_t> in() {
        std::vector<std::uint8_t> buffer(64);
        int transferred = 0;
        lastIn = usb->bulkTransfer(0x82, buffer, transferred, 1000);
        // Cut to what really arrived, so that tests can compare whole replies: 6 bytes normally, 1
        // when short, none on a timeout. Since an empty result does not say why, the status is
        // kept in lastIn.
        buffer.resize(static_cast<std::size_t>(transferred));
        return buffer;
    }
    // Declared before usb, so the link is destroyed first.
    std::shared_ptr<SimCard> card;
    std::unique_ptr<link::UsbLink> usb;
    link::UsbStatus lastIn = link::UsbStatus::Success;
};

TEST_F(BulkFaultTest, FailureStatus) {
    card->injectFault(Fault::FailureStatus);
    EXPECT_EQ(out({0, 0x88, 0x02, 0x55}), link::UsbStatus::Pipe) << "a write is refused";
    EXPECT_EQ(card->sensor().registerValue(0x02), 0);

    EXPECT_EQ(out({0, 0x88, 0x02, 0x55}), link::UsbStatus::Success);
    // For a read the failure moves from the out call to the reply: status 1 and five zeros,
    // although register 0x02 holds 0x55 by now.
    card->injectFault(Fault::FailureStatus);
    EXPECT_EQ(out({1, 0x89, 0x02}), link::UsbStatus::Success);
    EXPECT_EQ(in(), (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0}));
}

TEST_F(BulkFaultTest, RefusedWriteStalls) {
    card->refuseWrites(0x88, 0x01);
    EXPECT_EQ(out({0, 0x88, 0x02, 0x55}), link::UsbStatus::Success);
    EXPECT_EQ(out({0, 0x88, 0x01, 0x08}), link::UsbStatus::Pipe);
    EXPECT_EQ(card->sensor().registerValue(0x01), 0x00);
    EXPECT_EQ(out({0, 0x88, 0x01, 0x08}), link::UsbStatus::Success);
    EXPECT_EQ(card->sensor().registerValue(0x01), 0x08);
}

// A write without a reply times out in the out call itself. For a read the command still goes out,
// and the timeout shows when the reply is fetched.
TEST_F(BulkFaultTest, NoReply) {
    card->injectFault(Fault::NoReply);
    EXPECT_EQ(out({0, 0x88, 0x02, 0x55}), link::UsbStatus::Timeout);
    card->injectFault(Fault::NoReply);
    EXPECT_EQ(out({1, 0x89, 0x02}), link::UsbStatus::Success);
    const std::int64_t before = card->clock().nowUs();
    EXPECT_TRUE(in().empty());
    EXPECT_EQ(lastIn, link::UsbStatus::Timeout);
    // The 1000 ms given to bulkTransfer pass in full on the simulated clock: 1000 * 1000 us.
    EXPECT_EQ(card->clock().nowUs() - before, 1000000);
}

TEST_F(BulkFaultTest, ShortAndGarbledInput) {
    EXPECT_EQ(out({0, 0x88, 0x02, 0x55}), link::UsbStatus::Success);
    // Two faults are queued at once and used in the order given, one per reply: the first read is
    // cut to its status byte, the second is garbled.
    card->injectFault(Fault::ShortReply);
    card->injectFault(Fault::GarbledReply);
    EXPECT_EQ(out({1, 0x89, 0x02}), link::UsbStatus::Success);
    EXPECT_EQ(in(), std::vector<std::uint8_t>{0});
    EXPECT_EQ(out({1, 0x89, 0x02}), link::UsbStatus::Success);
    const auto garbled = in();
    ASSERT_EQ(garbled.size(), 6u);
    EXPECT_EQ(garbled[0], 0);
    // The status byte was just found to be 0, so any difference from the true reply lies in the
    // data.
    EXPECT_NE(garbled, (std::vector<std::uint8_t>{0, 0x55, 0, 0, 0, 0}));
}

// An open link reports NoDevice while the card is away, but a new open reports NotFound. The same
// link object serves again once it is reopened after the replug.
TEST_F(BulkFaultTest, UnplugAndReplug) {
    card->unplug();
    EXPECT_EQ(out({1, 0x89, 0x02}), link::UsbStatus::NoDevice);
    EXPECT_EQ(usb->reset(), link::UsbStatus::NoDevice);
    EXPECT_FALSE(usb->find(link::kDefaultCardVendorId, link::kBulkProductId));
    EXPECT_EQ(usb->open(link::kDefaultCardVendorId, link::kBulkProductId),
              link::UsbStatus::NotFound);
    card->replug();
    EXPECT_EQ(usb->open(link::kDefaultCardVendorId, link::kBulkProductId),
              link::UsbStatus::Success);
    EXPECT_EQ(out({1, 0x89, 0x02}), link::UsbStatus::Success);
    EXPECT_EQ(in().size(), 6u);
}

}  // namespace
}  // namespace chroma::sim
