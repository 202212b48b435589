// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <numeric>
#include <optional>

#include "BusRoutine.h"
#include "FaultPrinting.h"
#include "MessageBoxes.h"
#include "RecordingLinks.h"
#include "SimCard.h"
#include "ucHIDUsb.h"

namespace chroma::transport {
namespace {

using test::Bytes;

constexpr std::uint8_t kSensor = 0x88;
constexpr std::uint8_t kMemory = 0xA4;

class HidTransportTest : public ::testing::Test {
  protected:
    explicit HidTransportTest(sim::SimCardConfig config = {})
        : card(sim::SimCard::create(config)),
          simLink(card->makeHidLink()),
          link(*simLink),
          hid(shared, link, messages) {}

    std::int32_t transfer(std::int32_t kind, std::int32_t reg, std::int32_t value = 0) {
        std::vector<std::int32_t> data{value};
        const std::int32_t status = hid.DllCallBack(kind, reg, data);
        last = data[0];
        return status;
    }
    void setAddress(std::uint8_t address) { transfer(kSetAddress, address); }

    std::shared_ptr<sim::SimCard> card;
    std::unique_ptr<link::HidLink> simLink;
    test::RecordingHidLink link;
    ScriptedMessageBoxes messages;
    SharedTransportState shared;
    ucHIDUsb hid;
    std::int32_t last = 0;
};

TEST_F(HidTransportTest, SurfaceAndCreationClearTheSharedFlag) {
    SharedTransportState state{true, 0};
    ucHIDUsb other(state, link, messages);
    EXPECT_FALSE(other.noUsb());
    other.setHwnd(1234);
    EXPECT_EQ(state.hwnd, 1234);
    std::string caption = "USB: ";
    other.getUcCodeCaption(caption);
    EXPECT_EQ(caption, "USB: HID");
}

TEST_F(HidTransportTest, RegisterTransfersSendTheCardsReportsByteForByte) {
    setAddress(kSensor);
    EXPECT_EQ(transfer(kWriteByte, 0x02, 0x155), kTransferAck);  // only the low byte goes
    EXPECT_EQ(transfer(kReadByte, 0x02), kTransferAck);
    EXPECT_EQ(last, 0x55);
    EXPECT_EQ(transfer(kReadWord, 0x09), kTransferAck);

    ASSERT_EQ(link.written.size(), 3u);
    for (const Bytes& report : link.written)
        ASSERT_EQ(report.size(), 64u);
    Bytes write(64, 0), readByte(64, 0), readWord(64, 0);
    std::copy_n(Bytes{1, 6, 0x88, 1, 1, 0x02, 0x55}.begin(), 7, write.begin());
    std::copy_n(Bytes{1, 6, 0x89, 1, 1, 0x02}.begin(), 6, readByte.begin());
    std::copy_n(Bytes{1, 6, 0x89, 2, 1, 0x09}.begin(), 6, readWord.begin());
    EXPECT_EQ(link.written[0], write);
    EXPECT_EQ(link.written[1], readByte);
    EXPECT_EQ(link.written[2], readWord);
    EXPECT_EQ(card->sensor().registerValue(0x02), 0x55);
    // Before each report whatever waits is dropped without waiting; then the
    // reply is awaited with the card's 6000 ms timeout, held to the one second
    // a card may leave unanswered before it counts as silent.
    EXPECT_EQ(link.timeouts, (std::vector<int>{0, 1000, 0, 1000, 0, 1000}));
}

TEST_F(HidTransportTest, AReplyLeftWaitingIsNotTakenForTheNextReportsAnswer) {
    setAddress(kSensor);
    EXPECT_EQ(transfer(kWriteByte, 0x02, 0x11), kTransferAck);
    EXPECT_EQ(transfer(kReadByte, 0x02), kTransferAck);
    EXPECT_EQ(last, 0x11);
    EXPECT_EQ(transfer(kWriteByte, 0x02, 0x33), kTransferAck);
    // A second answer to the first read (a late answer to a report given up
    // on) is still waiting when register 0x02 is read again.
    Bytes stale(64, 0);
    stale[0] = 1;
    stale[2] = 0x11;
    link.injectReply(stale);
    EXPECT_EQ(transfer(kReadByte, 0x02), kTransferAck);
    EXPECT_EQ(last, 0x33);
}

TEST_F(HidTransportTest, AddressKindsSetAndGetTheDeviceAddress) {
    setAddress(0x1A4 & 0xFF);
    EXPECT_EQ(transfer(kGetAddress, 0), kTransferAck);
    EXPECT_EQ(last, 0xA4);
    EXPECT_TRUE(link.written.empty());
}

TEST_F(HidTransportTest, DeviceAddressZeroSkipsTheBusButAcknowledges) {
    EXPECT_EQ(transfer(kWriteByte, 0x02, 1), kTransferAck);
    EXPECT_EQ(transfer(kReadByte, 0x02, 77), kTransferAck);
    EXPECT_EQ(last, 77);
    EXPECT_TRUE(link.written.empty());
}

// A 24xx memory with one address byte, so that word transfers reach it.
class HidOneByteMemoryTest : public HidTransportTest {
  protected:
    static sim::SimCardConfig config() {
        sim::SimCardConfig c;
        c.eepromOneByteAddress = true;
        c.imageVersion = 0;
        return c;
    }
    HidOneByteMemoryTest() : HidTransportTest(config()) {}
};

TEST_F(HidOneByteMemoryTest, WordsGoLowByteFirst) {
    setAddress(kMemory);
    transfer(kWriteWord, 0x10, 0x1234);
    EXPECT_EQ(card->eeprom().memory()[0x10], 0x34);
    EXPECT_EQ(card->eeprom().memory()[0x11], 0x12);
    transfer(kReadWord, 0x10);
    EXPECT_EQ(last, 0x1234);
    Bytes head(link.written[0].begin(), link.written[0].begin() + 8);
    EXPECT_EQ(head, (Bytes{1, 6, 0xA4, 2, 1, 0x10, 0x34, 0x12}));
}

TEST_F(HidOneByteMemoryTest, OneByteFormRefusesMoreThan256Bytes) {
    setAddress(kMemory);
    std::vector<std::uint8_t> big(300, 0xAB);
    EXPECT_EQ(hid.usb().pageWrite(0, big, true), kPageFailed);
    EXPECT_EQ(hid.usb().pageRead(0, big, true), kPageFailed);
    EXPECT_TRUE(link.written.empty());
    EXPECT_EQ(big, std::vector<std::uint8_t>(300, 0xAB));
    std::vector<std::uint8_t> whole(256);
    std::iota(whole.begin(), whole.end(), 0);
    hid.usb().pageWrite(0, whole, true);
    EXPECT_EQ(link.written.size(), 16u);
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), card->eeprom().memory().begin()));
}

class HidPageTest : public HidTransportTest {
  protected:
    HidPageTest() {
        data.resize(40);
        std::iota(data.begin(), data.end(), 1);
        setAddress(kMemory);
    }
    // Memory address of each chunk, from the two address bytes of the reports.
    std::vector<int> chunkAddresses() const {
        std::vector<int> result;
        for (const Bytes& r : link.written)
            result.push_back(r[5] * 256 + r[6]);
        return result;
    }
    std::vector<int> chunkLengths() const {
        std::vector<int> result;
        for (const Bytes& r : link.written)
            result.push_back(r[3]);
        return result;
    }
    std::vector<std::uint8_t> data;
};

TEST_F(HidPageTest, PageWriteSteps16BytesAtATime) {
    EXPECT_EQ(hid.usb().pageWrite(0x0100, data, false), 0);
    EXPECT_EQ(chunkAddresses(), (std::vector<int>{0x0100, 0x0110, 0x0120}));
    EXPECT_EQ(chunkLengths(), (std::vector<int>{16, 16, 8}));
    for (const Bytes& r : link.written)
        EXPECT_EQ(r[4], 2);
    auto memory = card->eeprom().memory();
    EXPECT_TRUE(std::equal(data.begin(), data.end(), memory.begin() + 0x100));

    std::vector<std::uint8_t> back(40, 0);
    hid.usb().pageRead(0x0100, back, false);
    EXPECT_EQ(back, data);
}

TEST_F(HidPageTest, LegacyStepAddsTheRunningTotal) {
    hid.usb().setLegacyPageStep(true);
    hid.usb().pageWrite(0x0100, data, false);
    // Chunk k goes to a + 8 k (k + 1).
    EXPECT_EQ(chunkAddresses(), (std::vector<int>{0x0100, 0x0110, 0x0130}));
    auto memory = card->eeprom().memory();
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 32, memory.begin() + 0x100));
    EXPECT_TRUE(std::equal(data.begin() + 32, data.end(), memory.begin() + 0x130));

    std::vector<std::uint8_t> back(40, 0);
    hid.usb().pageRead(0x0100, back, false);
    EXPECT_EQ(back, data);
}

TEST_F(HidPageTest, FailedTransfersSayWhereTheyFailedAndLeaveTheArray) {
    hid.usb().pageWrite(0x0100, data, false);
    const std::vector<std::uint8_t> kept(40, 0x5A);

    // The card refuses every attempt at the first chunk: nothing more is sent.
    card->injectFault(sim::Fault::FailureStatus, kI2cReadAttempts);
    std::vector<std::uint8_t> back = kept;
    link.written.clear();
    EXPECT_EQ(hid.usb().pageRead(0x0100, back, false), kPageFailed);
    EXPECT_EQ(back, kept);
    EXPECT_EQ(link.written.size(), static_cast<std::size_t>(kI2cReadAttempts));

    // The card refuses the second chunk: the first one's bytes do not reach
    // the array either, and the third is never asked for.
    card->clearFaults();
    link.written.clear();
    link.beforeWrite = [&](std::size_t n) {
        if (n == 2)
            card->injectFault(sim::Fault::FailureStatus, kI2cReadAttempts);
    };
    EXPECT_EQ(hid.usb().pageRead(0x0100, back, false), kPageFailed);
    EXPECT_EQ(back, kept);
    EXPECT_EQ(link.written.size(), 1u + kI2cReadAttempts);
    link.beforeWrite = nullptr;

    // Unplugged: both directions fail, silently.
    card->unplug();
    EXPECT_EQ(hid.usb().pageRead(0x0100, back, false), kPageFailed);
    EXPECT_EQ(back, kept);
    EXPECT_EQ(hid.usb().pageWrite(0x0100, kept, false), kPageFailed);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(HidPageTest, SizeSmallerThanTheArrayMovesOnlyThatMany) {
    hid.usb().pageWrite(0x0000, data, false, 20);
    EXPECT_EQ(chunkLengths(), (std::vector<int>{16, 4}));
    link.written.clear();
    hid.usb().pageWrite(0x0000, data, false, 1000);  // held to the array
    EXPECT_EQ(chunkLengths(), (std::vector<int>{16, 16, 8}));
}

TEST_F(HidPageTest, BusRoutineCarriesAThreeElementPageWriteAndRead) {
    BusRoutine bus;
    bus.setTransport(&hid);
    std::int32_t v[3] = {0xA1, 0xB2, 0xC3};
    bus.call(kPageWrite2, 0x20, &v[0], 3);
    bus.call(kPageWrite2, 0x20, &v[1], 3);
    EXPECT_TRUE(link.written.empty());
    EXPECT_EQ(bus.call(kPageWrite2, 0x20, &v[2], 0), kTransferAck);
    ASSERT_EQ(link.written.size(), 1u);
    EXPECT_EQ(Bytes(link.written[0].begin(), link.written[0].begin() + 10),
              (Bytes{1, 6, 0xA4, 3, 2, 0x00, 0x20, 0xA1, 0xB2, 0xC3}));

    std::int32_t r[3] = {0, 0, 0};
    bus.call(kPageRead2, 0x20, &r[0], 3);
    bus.call(kPageRead2, 0x20, &r[1], 3);
    EXPECT_EQ(bus.call(kPageRead2, 0x20, &r[2], 0), kTransferAck);
    EXPECT_EQ(r[2], 0xA1);  // element 0 comes back
    EXPECT_EQ(bus.pending(), (std::vector<std::int32_t>{0xA1, 0xB2, 0xC3}));
}

TEST_F(HidTransportTest, FailedAttemptsAreRetriedWithinTheirBudget) {
    struct Case {
        const char* what;
        std::int32_t kind;
        sim::Fault fault;
        int faults;
        std::size_t reports;
        bool carriedOut;
        bool setupLost;
    };
    // A write sent again may have been carried out twice, and the test-mode
    // key's second byte given twice closes test mode: a write that needed a
    // second report leaves the set-up in doubt even when it went through. A
    // read asked again changes nothing on the chip.
    const Case cases[] = {
        {"read, 4 failures", kReadByte, sim::Fault::FailureStatus, 4, 5, true, false},
        {"read, 5 failures", kReadByte, sim::Fault::FailureStatus, 5, 5, false, true},
        {"read, short reply", kReadByte, sim::Fault::ShortReply, 1, 2, true, false},
        {"write, 1 failure", kWriteByte, sim::Fault::FailureStatus, 1, 2, true, true},
        {"write, 5 failures", kWriteByte, sim::Fault::FailureStatus, 5, 6, true, true},
        {"write, 6 failures", kWriteByte, sim::Fault::FailureStatus, 6, 6, false, true},
        {"word write, 6 failures", kWriteWord, sim::Fault::FailureStatus, 6, 6, false, true},
    };
    setAddress(kSensor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        transfer(kWriteByte, 0x02, 0x11);
        card->injectFault(c.fault, c.faults);
        link.written.clear();
        const std::uint32_t losses = hid.setupLosses();
        // A transfer the card did not carry out says so: it is no
        // acknowledgement, and no "no device" either (the card is there).
        const std::int32_t status = c.carriedOut ? kTransferAck : kTransferFailed;
        if (c.kind == kReadByte) {
            EXPECT_EQ(transfer(c.kind, 0x02, -5), status);
            EXPECT_EQ(last, c.carriedOut ? 0x11 : -5);  // a read that failed leaves the data
        } else {
            EXPECT_EQ(transfer(c.kind, 0x02, 0x22), status);
            EXPECT_EQ(card->sensor().registerValue(0x02), c.carriedOut ? 0x22 : 0x11);
        }
        // A transfer the card did not carry out leaves the chip's set-up in
        // doubt (a read may have been the first half of a setting).
        EXPECT_EQ(hid.setupLosses(), losses + (c.setupLost ? 1u : 0u));
        EXPECT_EQ(link.written.size(), c.reports);
        EXPECT_FALSE(hid.noUsb());
        card->clearFaults();
    }
    EXPECT_TRUE(messages.shown().empty());
}

// A card that stops answering (its reports go out, no reply comes back).
// Simulated time shows how long each transfer held the program.
class SilentCardTest : public HidTransportTest {
  protected:
    SilentCardTest() {
        setAddress(kSensor);
        transfer(kWriteByte, 0x02, 0x11);  // opens the card; an answered transfer
    }
    // The simulated milliseconds one transfer took, and its status.
    std::pair<std::int64_t, std::int32_t> timed(std::int32_t kind, std::int32_t reg,
                                                std::int32_t value = 0) {
        const std::int64_t before = card->clock().nowUs();
        const std::int32_t status = transfer(kind, reg, value);
        return {(card->clock().nowUs() - before) / 1000, status};
    }
};

TEST_F(SilentCardTest, HoldsTheProgramAboutASecondOnceAndIsToldOnce) {
    card->injectFault(sim::Fault::NoReply, 100000);
    const std::uint32_t losses = hid.setupLosses();
    // The transfer that finds the card silent waits the one second, then
    // makes sure with a short wait; every later transfer costs the short wait.
    const auto [first, firstStatus] = timed(kReadWord, 0x09, -3);
    EXPECT_EQ(firstStatus, kTransferFailed);
    EXPECT_EQ(last, -3);
    EXPECT_GE(first, 1000);
    EXPECT_LE(first, 1100);
    std::int64_t longest = 0;
    std::int64_t total = first;
    for (int i = 0; i < 40; ++i) {
        const auto [ms, status] = timed(i % 2 ? kReadWord : kWriteByte, 0x02, 0x22);
        EXPECT_EQ(status, kTransferFailed) << i;
        longest = std::max(longest, ms);
        total += ms;
    }
    EXPECT_LE(longest, 20);
    // Forty-one transfers: about a second in all. Each read used to take five
    // waits of six seconds.
    EXPECT_LE(total, 1000 + 40 * 20);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kCheckUsbMessage});
    EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::RetryCancel);
    EXPECT_EQ(card->sensor().registerValue(0x02), 0x11);  // nothing was carried out
    EXPECT_FALSE(hid.noUsb());  // the card is there, it only does not answer
    // The transfer that found the card silent counts; the transfers lost to a
    // card known to be silent are not counted one by one.
    EXPECT_EQ(hid.setupLosses(), losses + 1);

    // The card answers again: the next transfer goes through, and the set-up
    // counts as lost (the card may have been reset meanwhile).
    card->clearFaults();
    EXPECT_EQ(transfer(kWriteByte, 0x02, 0x33), kTransferAck);
    EXPECT_EQ(card->sensor().registerValue(0x02), 0x33);
    EXPECT_EQ(hid.setupLosses(), losses + 2);
    EXPECT_EQ(transfer(kReadByte, 0x02), kTransferAck);
    EXPECT_EQ(last, 0x33);
    EXPECT_EQ(hid.hid().silence(), modHID::Silence::Answering);

    // Silent again: told again, once.
    card->injectFault(sim::Fault::NoReply, 100000);
    for (int i = 0; i < 5; ++i)
        transfer(kReadByte, 0x02);
    EXPECT_EQ(messages.shown().size(), 2u);
}

TEST_F(SilentCardTest, OneLostReplyIsRetriedWithoutAWord) {
    card->injectFault(sim::Fault::NoReply, 1);
    const auto [ms, status] = timed(kReadByte, 0x02, -1);
    EXPECT_EQ(status, kTransferAck);
    EXPECT_EQ(last, 0x11);
    EXPECT_LE(ms, 1100);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(SilentCardTest, RetryLooksForTheCardAgainAndGivesItTheWholeSecond) {
    card->injectFault(sim::Fault::NoReply, 100000);
    messages.answer(MessageAnswer::Retry);
    const int enumerations = link.enumerations;
    const auto [ms, status] = timed(kReadByte, 0x02);
    EXPECT_EQ(status, kTransferFailed);
    EXPECT_EQ(link.enumerations, enumerations + 1);
    // After Retry the card got its second again, then the answer Cancel.
    EXPECT_GE(ms, 2000);
    EXPECT_LE(ms, 2200);
    EXPECT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(hid.hid().silence(), modHID::Silence::Silent);
}

TEST_F(HidTransportTest, GarbledReplyToAWriteChangesNothing) {
    setAddress(kSensor);
    card->injectFault(sim::Fault::GarbledReply);
    transfer(kWriteByte, 0x02, 0x42);
    EXPECT_EQ(link.written.size(), 1u);
    transfer(kReadByte, 0x02);
    EXPECT_EQ(last, 0x42);
}

TEST_F(HidTransportTest, NoCardReturnsNoDeviceAndMovesNothing) {
    card->unplug();
    EXPECT_EQ(transfer(kReadByte, 0x00, 31), kNoDevice);
    EXPECT_EQ(last, 31);
    EXPECT_TRUE(hid.noUsb());
    EXPECT_EQ(transfer(kSetAddress, kSensor), kNoDevice);  // the address stays
    card->replug();
    EXPECT_EQ(transfer(kGetAddress, 0), kTransferAck);
    EXPECT_FALSE(hid.noUsb());
    EXPECT_EQ(last, 0);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(HidTransportTest, UnpluggedCardGoesSilentUntilRetryRediscoversIt) {
    setAddress(kSensor);
    transfer(kWriteByte, 0x02, 0x33);
    card->unplug();
    card->replug();  // a new plug: the old handle stays dead
    const int enumerations = link.enumerations;
    EXPECT_EQ(transfer(kReadByte, 0x02, 99), kTransferFailed);
    EXPECT_EQ(last, 99);
    EXPECT_EQ(link.enumerations, enumerations);
    EXPECT_TRUE(messages.shown().empty());

    // A microcontroller command's failed write asks the user; Retry finds the
    // card again.
    messages.answer(MessageAnswer::Retry);
    hid.hid().checkConnection(false);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Please check USB connection.\ncheckStatus");
    EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::RetryCancel);
    transfer(kWriteByte, 0x02, 0x44);
    EXPECT_EQ(card->sensor().registerValue(0x02), 0x44);
}

TEST_F(HidTransportTest, RetryKeepsAskingUntilACardIsFoundOrCancel) {
    transfer(kReadByte, 0);
    card->unplug();
    messages.answer(MessageAnswer::Retry, 3);
    hid.hid().checkConnection(false);
    // The first answer and two more Retries, then the default Cancel.
    EXPECT_EQ(messages.shown().size(), 4u);
    EXPECT_FALSE(hid.hid().deviceOpen());
    // Cancel was the last answer: discovery no longer asks.
    EXPECT_EQ(transfer(kReadByte, 0), kNoDevice);
    EXPECT_EQ(messages.shown().size(), 4u);
}

TEST_F(HidTransportTest, CancelLeavesTheCardClosed) {
    card->unplug();
    hid.hid().checkConnection(false);
    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(hid.hid().lastAnswer(), MessageAnswer::Cancel);
    hid.hid().checkConnection(true);
    EXPECT_EQ(messages.shown().size(), 1u);
}

TEST_F(HidTransportTest, VendorIdentifierIsASetting) {
    sim::SimCardConfig config;
    config.vendorId = 0xBEEF;
    auto other = sim::SimCard::create(config);
    auto otherLink = other->makeHidLink();
    SharedTransportState state;
    ucHIDUsb t(state, *otherLink, messages);
    std::vector<std::int32_t> data{0};
    EXPECT_EQ(t.DllCallBack(kReadByte, 0, data), kNoDevice);
    t.hid().setVendorId(0xBEEF);
    EXPECT_EQ(t.DllCallBack(kReadByte, 0, data), kTransferAck);
    EXPECT_EQ(t.hid().retryBudget(), 5);
}

TEST_F(HidTransportTest, MicrocontrollerCommands) {
    transfer(kReadByte, 0);  // opens the card
    modHID& m = hid.hid();
    ASSERT_TRUE(m.writeClockDivider(10));
    EXPECT_EQ(card->microcontroller().clockDivider(), 10);
    ASSERT_TRUE(m.writeClockQuery());
    ASSERT_EQ(m.awaitReply(), modHID::Reply::Success);
    EXPECT_EQ(m.report()[2], 10);
    ASSERT_TRUE(m.writePort(1, 0x81));
    EXPECT_EQ(card->microcontroller().port(1), 0x81);
    card->microcontroller().setPort(2, 0x42);
    ASSERT_TRUE(m.writePortRead());
    ASSERT_EQ(m.awaitReply(), modHID::Reply::Success);
    EXPECT_EQ(m.report()[2], 0x81);
    EXPECT_EQ(m.report()[3], 0x42);
    EXPECT_FALSE(m.writePort(3, 1));
    ASSERT_EQ(link.written.size(), 4u);  // the open moved no I2C bytes: address 0
    EXPECT_EQ(Bytes(link.written[0].begin(), link.written[0].begin() + 4), (Bytes{1, 5, 0, 10}));
    EXPECT_EQ(Bytes(link.written[1].begin(), link.written[1].begin() + 4), (Bytes{1, 5, 1, 0}));
    EXPECT_EQ(Bytes(link.written[2].begin(), link.written[2].begin() + 4), (Bytes{1, 2, 0, 0x81}));
    EXPECT_EQ(Bytes(link.written[3].begin(), link.written[3].begin() + 4), (Bytes{1, 3, 1, 0}));
    card->unplug();
    EXPECT_FALSE(m.writeClockQuery());
}

// What became of a transfer, told inside the transport for each way a card
// can fail it. The card answers each report with the status in byte 1 (0
// carried out) and what was read from byte 2 on; a report that cannot be
// written means the card is not there any more.
TEST(HidTransportFaults, EachFailureIsNamedInsideTheTransport) {
    enum class Before { Unplug, Open, OpenThenUnplug };
    struct Case {
        const char* what;
        Before before;
        std::optional<sim::Fault> fault;
        int faults;  // every attempt of the transfer, where it is one
        std::int32_t kind;
        std::size_t elements;
        Fault expected;
    };
    const Case cases[] = {
        {"no card", Before::Unplug, {}, 0, kReadByte, 1, Fault::NoDevice},
        {"unplugged since the last transfer",
         Before::OpenThenUnplug,
         {},
         0,
         kReadByte,
         1,
         Fault::Gone},
        {"status byte refuses every write", Before::Open, sim::Fault::FailureStatus,
         kI2cWriteAttempts, kWriteByte, 1, Fault::Refused},
        {"status byte refuses every read", Before::Open, sim::Fault::FailureStatus,
         kI2cReadAttempts, kReadWord, 1, Fault::Refused},
        {"no reply", Before::Open, sim::Fault::NoReply, 1000, kReadByte, 1, Fault::Timeout},
        {"no reply to a write", Before::Open, sim::Fault::NoReply, 1000, kWriteWord, 1,
         Fault::Timeout},
        {"replies stop before the byte read", Before::Open, sim::Fault::ShortReply,
         kI2cReadAttempts, kReadByte, 1, Fault::Garbled},
        // A write's reply needs its status byte only.
        {"replies to a write stop after the status", Before::Open, sim::Fault::ShortReply,
         kI2cWriteAttempts, kWriteByte, 1, Fault::None},
        // Nothing in a reply tells its data bytes wrong.
        {"garbled data, status success", Before::Open, sim::Fault::GarbledReply, 1, kReadWord, 1,
         Fault::None},
        {"one-byte memory address past 256 bytes",
         Before::Open,
         {},
         0,
         kPageWrite1,
         300,
         Fault::BadArgument},
        {"no such kind", Before::Open, {}, 0, kLastTransferKind + 1, 1, Fault::NotSupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto card = sim::SimCard::create();
        auto link = card->makeHidLink();
        ScriptedMessageBoxes messages;
        SharedTransportState shared;
        ucHIDUsb hid(shared, *link, messages);
        modHIDusb& usb = hid.usb();
        usb.setDeviceAddress(kSensor);
        std::vector<std::int32_t> data{0x11};
        if (c.before == Before::Unplug)
            card->unplug();
        else
            ASSERT_EQ(usb.carryOut(kWriteByte, 0x02, data), Fault::None);
        if (c.before == Before::OpenThenUnplug) {
            card->unplug();
            card->replug();  // the handle the transport holds stays dead
        }
        if (c.fault)
            card->injectFault(*c.fault, c.faults);

        data.assign(c.elements, -7);
        EXPECT_EQ(usb.carryOut(c.kind, 0x02, data), c.expected);
        if (c.expected != Fault::None) {
            EXPECT_EQ(data, std::vector<std::int32_t>(c.elements, -7)) << "the data stay as sent";
        }
        EXPECT_EQ(hid.noUsb(), c.expected == Fault::NoDevice || c.expected == Fault::Gone);
    }
}

TEST_F(HidTransportTest, FlushDiscardsWaitingReplies) {
    setAddress(kSensor);
    // Two replies are left waiting by reports written past the transport.
    transfer(kReadByte, 0x02);
    hid.hid().clearReport();
    hid.hid().report()[1] = 5;
    hid.hid().report()[2] = 1;  // clock query: the card answers
    hid.hid().writeReport();
    hid.hid().writeReport();
    hid.hid().flushInput();
    hid.hid().setReplyTimeoutMs(0);
    EXPECT_EQ(hid.hid().awaitReply(), modHID::Reply::Timeout);
}

}  // namespace
}  // namespace chroma::transport
