// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <optional>

#include "FaultPrinting.h"
#include "MessageBoxes.h"
#include "RecordingLinks.h"
#include "SimCard.h"
#include "ucJungoUsb.h"

namespace chroma::transport {
namespace {

using test::Bytes;

sim::SimCardConfig bulkCard() {
    sim::SimCardConfig c;
    c.form = sim::CardForm::Bulk;
    return c;
}

class BulkTransportTest : public ::testing::Test {
  protected:
    explicit BulkTransportTest(sim::SimCardConfig config = bulkCard())
        : card(sim::SimCard::create(config)),
          simLink(card->makeUsbLink()),
          link(*simLink),
          bulk(shared, link, messages),
          jungo(shared, bulk) {
        bulk.setSettleMs(0);
    }

    std::int32_t transfer(std::int32_t kind, std::int32_t reg, std::int32_t value = 0) {
        std::vector<std::int32_t> data{value};
        const std::int32_t status = jungo.DllCallBack(kind, reg, data);
        last = data[0];
        return status;
    }

    std::shared_ptr<sim::SimCard> card;
    std::unique_ptr<link::UsbLink> simLink;
    test::RecordingUsbLink link;
    ScriptedMessageBoxes messages;
    SharedTransportState shared;
    usJungoUsb bulk;
    ucJungoUsb jungo;
    std::int32_t last = 0;
};

TEST_F(BulkTransportTest, RegisterTransfersSendTheCardsMessages) {
    EXPECT_EQ(transfer(kSetAddress, 0x88), kTransferAck);
    EXPECT_EQ(transfer(kWriteByte, 0x02, 0x55), kTransferAck);
    EXPECT_EQ(transfer(kWriteWord, 0x19, 0x1234), kTransferAck);
    EXPECT_EQ(transfer(kReadByte, 0x02), kTransferAck);
    EXPECT_EQ(last, 0x55);
    EXPECT_EQ(transfer(kReadWord, 0x09), kTransferAck);
    EXPECT_EQ(
        link.out,
        (std::vector<Bytes>{
            {0, 0x88, 0x02, 0x55}, {0, 0x88, 0x19, 0x34, 0x12}, {1, 0x89, 0x02}, {2, 0x89, 0x09}}));
    EXPECT_EQ(link.inLengths, (std::vector<std::size_t>{6, 7}));
    EXPECT_EQ(link.lastTimeout, 1000u);
    EXPECT_EQ(card->sensor().registerValue(0x02), 0x55);
    EXPECT_TRUE(bulk.isOpen());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(BulkTransportTest, WordReadCombinesLowAndHighByte) {
    transfer(kSetAddress, 0x88);
    // Two test registers read as one word once test mode is open.
    transfer(kWriteByte, 0x00, 0x5A);
    transfer(kWriteByte, 0x00, 0xC3);
    transfer(kWriteWord, 0x19, 0xABCD);
    transfer(kReadWord, 0x19);
    EXPECT_EQ(last, 0xABCD);
}

TEST_F(BulkTransportTest, KindsBeyondTheRegisterOnesAreIgnoredButAcknowledged) {
    for (std::int32_t kind : {kGetAddress, kPageWrite1, kPageRead1, kPageWrite2, kPageRead2}) {
        EXPECT_EQ(transfer(kind, 0, 42), kTransferAck);
        EXPECT_EQ(last, 42);
    }
    EXPECT_TRUE(link.out.empty());
    EXPECT_EQ(link.opens, 0);
}

TEST_F(BulkTransportTest, SurfaceSharesTheFlagAndHandle) {
    std::string caption;
    jungo.getUcCodeCaption(caption);
    EXPECT_EQ(caption, "Jungo");
    jungo.setHwnd(77);
    EXPECT_EQ(shared.hwnd, 77);
    shared.noDevice = true;
    EXPECT_TRUE(jungo.noUsb());
    EXPECT_EQ(transfer(kReadByte, 0, 9), kNoDevice);
    EXPECT_EQ(last, 9);
}

TEST_F(BulkTransportTest, CloseResetsTheDeviceOnceAndOnlyWhenOpen) {
    bulk.close();  // never opened
    EXPECT_EQ(link.resets, 0);
    transfer(kSetAddress, 0x88);
    transfer(kReadByte, 0x02);
    bulk.close();
    EXPECT_EQ(link.resets, 1);
    EXPECT_FALSE(bulk.isOpen());
    EXPECT_FALSE(bulk.attached());
    bulk.close();
    EXPECT_EQ(link.resets, 1);
    // The next transfer opens the connection again.
    transfer(kReadByte, 0x02);
    EXPECT_TRUE(bulk.isOpen());
}

TEST_F(BulkTransportTest, BadStatusesShowTheirTextAndTheCardGoneSetsTheFlag) {
    struct Case {
        const char* what;
        sim::Fault fault;
        std::int32_t kind;
        const char* text;
        bool noDevice;
    };
    const Case cases[] = {
        {"silent read", sim::Fault::NoReply, kReadByte, "Timeout expired", true},
        {"silent write", sim::Fault::NoReply, kWriteByte, "Timeout expired", true},
        {"refused write", sim::Fault::FailureStatus, kWriteByte, "Transfer stalled", false},
    };
    transfer(kSetAddress, 0x88);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shared.noDevice = false;
        ASSERT_EQ(transfer(kWriteByte, 0x02, 0x21), kTransferAck);  // the card works
        messages.clear();
        const std::uint32_t losses = jungo.setupLosses();
        card->injectFault(c.fault);
        // Not carried out: the transfer says so.
        EXPECT_EQ(transfer(c.kind, 0x02, -1), kTransferFailed);
        if (c.kind == kReadByte) {
            EXPECT_EQ(last, -1);
        }
        EXPECT_EQ(messages.texts(), std::vector<std::string>{c.text});
        EXPECT_EQ(shared.noDevice, c.noDevice);
        // A transfer the card did not carry out leaves the chip's set-up in
        // doubt.
        EXPECT_EQ(jungo.setupLosses(), losses + 1);
    }
}

TEST_F(BulkTransportTest, TheSameFailureAgainIsToldOnceUntilTheCardWorks) {
    transfer(kSetAddress, 0x88);
    transfer(kWriteByte, 0x02, 0x21);
    // A card that stalls every write: each transfer fails, one message.
    card->injectFault(sim::Fault::FailureStatus, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(transfer(kWriteByte, 0x02, i), kTransferFailed) << i;
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Transfer stalled"});
    // A silent card: every transport selection clears the flag and tries again
    // (one wait of the transfer timeout each time), one message.
    card->injectFault(sim::Fault::NoReply, 10);
    for (int selection = 0; selection < 5; ++selection) {
        shared.noDevice = false;
        const std::int64_t before = card->clock().nowUs();
        EXPECT_EQ(transfer(kReadByte, 0x02), kTransferFailed);
        EXPECT_LE(card->clock().nowUs() - before, 1100 * 1000);
    }
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Transfer stalled", "Timeout expired"}));
    // Once it works again, a new failure is told again.
    card->clearFaults();
    shared.noDevice = false;
    EXPECT_EQ(transfer(kReadByte, 0x02), kTransferAck);
    card->injectFault(sim::Fault::FailureStatus);
    transfer(kWriteByte, 0x02, 1);
    EXPECT_EQ(messages.shown().size(), 3u);
}

TEST_F(BulkTransportTest, ShortRepliesLeaveTheDataWholeOnesAreTaken) {
    transfer(kSetAddress, 0x88);
    transfer(kWriteByte, 0x02, 0x21);
    card->injectFault(sim::Fault::ShortReply);
    EXPECT_EQ(transfer(kReadByte, 0x02, 7), kTransferFailed);
    EXPECT_EQ(last, 7);
    // A whole reply is read as it stands, whatever its first byte says.
    card->injectFault(sim::Fault::FailureStatus);
    EXPECT_EQ(transfer(kReadByte, 0x02, 7), kTransferAck);
    EXPECT_EQ(last, 0);
    transfer(kReadByte, 0x02);
    EXPECT_EQ(last, 0x21);
}

TEST_F(BulkTransportTest, AMissingCardIsToldOnceOverRepeatedSelections) {
    card->unplug();
    // Every transport selection clears the flag and tries the card again.
    for (int selection = 0; selection < 5; ++selection) {
        shared.noDevice = false;
        EXPECT_EQ(transfer(kReadByte, 0x00), kNoDevice);
        EXPECT_TRUE(jungo.noUsb());
    }
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Device not found"});
    // Found once, it is told again when it goes missing again.
    card->replug();
    shared.noDevice = false;
    transfer(kSetAddress, 0x88);
    EXPECT_EQ(transfer(kReadByte, 0x00), kTransferAck);
    bulk.close();
    card->unplug();
    shared.noDevice = false;
    EXPECT_EQ(transfer(kReadByte, 0x00), kNoDevice);
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Device not found", "Device not found"}));
}

TEST_F(BulkTransportTest, UnpluggedCardIsReportedOnceAndFoundAgainWhenPluggedBack) {
    transfer(kSetAddress, 0x88);
    transfer(kWriteByte, 0x02, 0x21);
    ASSERT_TRUE(bulk.attached());
    const std::uint32_t losses = jungo.setupLosses();
    card->unplug();
    EXPECT_EQ(transfer(kReadByte, 0x02, 5), kTransferFailed);
    EXPECT_EQ(last, 5);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Device not found"});
    EXPECT_TRUE(jungo.noUsb());
    EXPECT_FALSE(bulk.attached());
    EXPECT_FALSE(bulk.isOpen());
    EXPECT_EQ(transfer(kReadByte, 0x02, 5), kNoDevice);
    // Every transport selection clears the flag and tries the card again: no
    // further message while it is away.
    for (int selection = 0; selection < 5; ++selection) {
        shared.noDevice = false;
        EXPECT_EQ(transfer(kReadByte, 0x02, 5), kNoDevice);
    }
    EXPECT_EQ(messages.shown().size(), 1u);

    // Plugged back: the next try opens it again. Its sensor starts from
    // power-on, which the set-up count says.
    card->replug();
    shared.noDevice = false;
    EXPECT_EQ(transfer(kWriteByte, 0x02, 0x42), kTransferAck);
    EXPECT_EQ(transfer(kReadByte, 0x02), kTransferAck);
    EXPECT_EQ(last, 0x42);
    EXPECT_TRUE(bulk.isOpen());
    EXPECT_GT(jungo.setupLosses(), losses);
    EXPECT_EQ(messages.shown().size(), 1u);

    // A second unplug is told again, once.
    card->unplug();
    transfer(kWriteByte, 0x02, 1);
    shared.noDevice = false;
    transfer(kWriteByte, 0x02, 1);
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Device not found", "Device not found"}));
    // Closing a connection to a card that has gone touches nothing.
    bulk.close();
    EXPECT_EQ(messages.shown().size(), 2u);
}

// What became of a transfer, told inside the transport for each way the card
// can fail it. The card takes a register message on pipe 2; a read's input on
// pipe 0x82 is 5 bytes longer than the count in byte 0 of its message, the
// value from byte 1 on (byte 0 of the input carries no meaning).
TEST(BulkTransportFaults, EachFailureIsNamedInsideTheTransport) {
    enum class Before { Unplug, Open, OpenThenUnplug };
    struct Case {
        const char* what;
        Before before;
        std::optional<sim::Fault> fault;
        std::int32_t kind;
        Fault expected;
    };
    const Case cases[] = {
        {"no card", Before::Unplug, {}, kReadByte, Fault::NoDevice},
        {"unplugged since the last transfer", Before::OpenThenUnplug, {}, kWriteByte, Fault::Gone},
        {"write stalled", Before::Open, sim::Fault::FailureStatus, kWriteWord, Fault::Refused},
        {"write unanswered", Before::Open, sim::Fault::NoReply, kWriteByte, Fault::Timeout},
        {"no input to a read", Before::Open, sim::Fault::NoReply, kReadWord, Fault::Timeout},
        {"input shorter than asked for", Before::Open, sim::Fault::ShortReply, kReadByte,
         Fault::Garbled},
        {"input whole, its byte 0 not 0", Before::Open, sim::Fault::FailureStatus, kReadByte,
         Fault::None},
        {"input whole, its value bytes garbled", Before::Open, sim::Fault::GarbledReply, kReadWord,
         Fault::None},
        {"device address asked for", Before::Open, {}, kGetAddress, Fault::NotSupported},
        {"page read", Before::Open, {}, kPageRead2, Fault::NotSupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto card = sim::SimCard::create(bulkCard());
        auto link = card->makeUsbLink();
        ScriptedMessageBoxes messages;
        SharedTransportState shared;
        usJungoUsb bulk(shared, *link, messages);
        bulk.setSettleMs(0);
        bulk.setDeviceAddress(0x88);
        std::vector<std::int32_t> data{0x21};
        if (c.before == Before::Unplug)
            card->unplug();
        else
            ASSERT_EQ(bulk.carryOut(kWriteByte, 0x02, data), Fault::None);
        if (c.before == Before::OpenThenUnplug)
            card->unplug();
        if (c.fault)
            card->injectFault(*c.fault);

        data.assign(1, -7);
        EXPECT_EQ(bulk.carryOut(c.kind, 0x02, data), c.expected);
        if (c.expected != Fault::None) {
            EXPECT_EQ(data[0], -7) << "the data stay as sent";
        }
    }
}

// A USB layer that fails every bulk transfer with one status of its own.
class FailingUsbLink final : public link::UsbLink {
  public:
    explicit FailingUsbLink(link::UsbStatus status) : status_(status) {}
    bool find(std::uint16_t, std::uint16_t) override { return true; }
    link::UsbStatus open(std::uint16_t, std::uint16_t) override {
        open_ = true;
        return link::UsbStatus::Success;
    }
    bool isOpen() const override { return open_; }
    link::UsbStatus bulkTransfer(std::uint8_t, std::span<std::uint8_t>, int& moved,
                                 unsigned) override {
        moved = 0;
        return status_;
    }
    link::UsbStatus reset() override { return link::UsbStatus::Success; }
    void close() override { open_ = false; }

  private:
    link::UsbStatus status_;
    bool open_ = false;
};

TEST(BulkTransportFaults, TheUsbLayersOwnErrorsAreNamedAsSuch) {
    struct Case {
        link::UsbStatus status;
        Fault expected;
    };
    // An overflow means the card sent more than its answer holds.
    const Case cases[] = {
        {link::UsbStatus::Io, Fault::LinkFailed},
        {link::UsbStatus::Access, Fault::LinkFailed},
        {link::UsbStatus::Busy, Fault::LinkFailed},
        {link::UsbStatus::Other, Fault::LinkFailed},
        {link::UsbStatus::Overflow, Fault::Garbled},
        {link::UsbStatus::InvalidParam, Fault::BadArgument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        FailingUsbLink link(c.status);
        ScriptedMessageBoxes messages;
        SharedTransportState shared;
        usJungoUsb bulk(shared, link, messages);
        bulk.setSettleMs(0);
        bulk.setAttachPolls(0);
        std::vector<std::int32_t> data{3};
        EXPECT_EQ(bulk.carryOut(kReadByte, 0x02, data), c.expected);
        EXPECT_EQ(bulk.transfer(kWriteByte, 0x02, data), kTransferFailed);
        EXPECT_EQ(data[0], 3);
        // The card is there: only its going away or its silence stop the
        // transfers that follow.
        EXPECT_FALSE(shared.noDevice);
    }
}

// No card of the bulk form on the bus: the open fails at once with "Device not
// found" (the attach wait keeps its full length here: it is never entered).
class NoBulkCardTest : public BulkTransportTest {
  protected:
    NoBulkCardTest() : BulkTransportTest(sim::SimCardConfig{}) {}
};

TEST_F(NoBulkCardTest, OpenFailsAtOnceWithDeviceNotFound) {
    EXPECT_EQ(transfer(kReadByte, 0x00, 3), kNoDevice);
    EXPECT_EQ(last, 3);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Device not found"});
    EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::Ok);
    EXPECT_TRUE(jungo.noUsb());
    EXPECT_FALSE(bulk.isOpen());
    EXPECT_EQ(link.opens, 0);
    // Until the driver control clears the flag, transfers answer no device.
    EXPECT_EQ(transfer(kReadByte, 0x00), kNoDevice);
    EXPECT_EQ(messages.shown().size(), 1u);
}

// A card that is there but may not be opened (no access to its node).
class DeniedUsbLink final : public link::UsbLink {
  public:
    bool find(std::uint16_t, std::uint16_t) override { return true; }
    link::UsbStatus open(std::uint16_t, std::uint16_t) override {
        ++opens;
        return link::UsbStatus::Access;
    }
    bool isOpen() const override { return false; }
    link::UsbStatus bulkTransfer(std::uint8_t, std::span<std::uint8_t>, int& moved,
                                 unsigned) override {
        moved = 0;
        return link::UsbStatus::InvalidParam;
    }
    link::UsbStatus reset() override { return link::UsbStatus::InvalidParam; }
    void close() override {}
    int opens = 0;
};

TEST(BulkOpenFailure, CardThatCannotBeOpenedIsShownOnceAndThenNoDevice) {
    DeniedUsbLink link;
    ScriptedMessageBoxes messages;
    SharedTransportState shared;
    usJungoUsb bulk(shared, link, messages);
    std::vector<std::int32_t> data{4};
    EXPECT_EQ(bulk.transfer(kReadByte, 0, data), kNoDevice);
    EXPECT_EQ(bulk.transfer(kReadByte, 0, data), kNoDevice);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Access denied"});
    EXPECT_EQ(link.opens, 1);
    EXPECT_EQ(data[0], 4);
}

TEST(WdStatus, LibusbErrorsMapToTheTextsTheTransportChecks) {
    EXPECT_EQ(wdStatusText(wdStatusFromUsb(link::UsbStatus::NotFound)), "Device not found");
    EXPECT_EQ(wdStatusText(wdStatusFromUsb(link::UsbStatus::NoDevice)), "Device not found");
    EXPECT_EQ(wdStatusText(wdStatusFromUsb(link::UsbStatus::Timeout)), "Timeout expired");
    EXPECT_EQ(wdStatusFromUsb(link::UsbStatus::Success), WdStatus::Success);
}

}  // namespace
}  // namespace chroma::transport
