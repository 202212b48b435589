// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "BusRoutine.h"

#include <gtest/gtest.h>

#include "Transfer.h"

namespace chroma::transport {
namespace {

// Records each call the bus routine hands on, and answers reads with a value.
class RecordingTransport final : public UsbTransport {
  public:
    struct Call {
        std::int32_t kind;
        std::int32_t reg;
        std::vector<std::int32_t> data;
    };
    bool noUsb() const override { return false; }
    void getUcCodeCaption(std::string& caption) const override { caption += "Test"; }
    void setHwnd(std::int32_t) override {}
    std::int32_t DllCallBack(std::int32_t kind, std::int32_t reg,
                             std::vector<std::int32_t>& data) override {
        // The copy is taken before a read overwrites element 0, so calls keeps what was sent: the
        // single-byte read test finds {0} here while its caller gets 0x3F.
        calls.push_back({kind, reg, data});
        // Other kinds leave the data as they came, which is why the page test gets its own first
        // element, 11, back.
        if (kind == kReadByte)
            data[0] = 0x3F;
        return status;
    }
    std::vector<Call> calls;
    std::int32_t status = kTransferAck;
};

class BusRoutineTest : public ::testing::Test {
  protected:
    BusRoutine bus;
    RecordingTransport transport;
    // Each test gets a new fixture, so no half-collected transfer carries over from one test to
    // the next.
    void SetUp() override { bus.setTransport(&transport); }
};

TEST_F(BusRoutineTest, SingleByteReadComesBackThroughThePointer) {
    std::int32_t value = 0;
    EXPECT_EQ(bus.call(kReadByte, 0x00, &value, 1), kTransferAck);
    EXPECT_EQ(value, 0x3F);
    ASSERT_EQ(transport.calls.size(), 1u);
    EXPECT_EQ(transport.calls[0].data, std::vector<std::int32_t>{0});
}

TEST_F(BusRoutineTest, ThreeElementPageTransferReachesTheTransportOnceInOrder) {
    std::int32_t a = 11, b = 22, c = 33;
    // A count above 1 only collects the element and answers 0; the call with count 0 adds the last
    // one and sends all three.
    EXPECT_EQ(bus.call(kPageWrite2, 0x40, &a, 3), 0);
    EXPECT_EQ(bus.call(kPageWrite2, 0x40, &b, 3), 0);
    EXPECT_TRUE(transport.calls.empty());
    EXPECT_EQ(bus.call(kPageWrite2, 0x40, &c, 0), kTransferAck);
    ASSERT_EQ(transport.calls.size(), 1u);
    EXPECT_EQ(transport.calls[0].kind, kPageWrite2);
    EXPECT_EQ(transport.calls[0].reg, 0x40);
    EXPECT_EQ(transport.calls[0].data, (std::vector<std::int32_t>{11, 22, 33}));
    // Only element 0 goes back, through the last call's pointer.
    EXPECT_EQ(c, 11);
    EXPECT_EQ(bus.counter(), 0);
}

TEST_F(BusRoutineTest, KindsOutsideTheTableReachNoTransport) {
    // These kinds lie on both sides of the table. The answer is 0 rather than a transport status,
    // and value keeps its 7 because nothing is written back.
    for (std::int32_t kind : {10, -1, 1000}) {
        std::int32_t value = 7;
        EXPECT_EQ(bus.call(kind, 0, &value, 1), 0) << kind;
        EXPECT_EQ(value, 7) << kind;
    }
    EXPECT_TRUE(transport.calls.empty());
}

TEST_F(BusRoutineTest, TransportStatusIsPassedOnUnchanged) {
    transport.status = kNoDevice;
    std::int32_t value = 5;
    EXPECT_EQ(bus.call(kWriteByte, 1, &value, 1), kNoDevice);
}

TEST_F(BusRoutineTest, ClosingCallWithoutAnOpenedTransferIsASingleElement) {
    // Count 0 with nothing collected would store into an empty array; the
    // element is kept as a one-element transfer instead.
    std::int32_t value = 9;
    EXPECT_EQ(bus.call(kWriteByte, 2, &value, 0), kTransferAck);
    ASSERT_EQ(transport.calls.size(), 1u);
    EXPECT_EQ(transport.calls[0].data, std::vector<std::int32_t>{9});
}

TEST_F(BusRoutineTest, MoreElementsThanAnnouncedGrowTheArray) {
    std::int32_t v[4] = {1, 2, 3, 4};
    // The announced count is no limit: three calls announce 2 and none of them closes the
    // transfer. Only count 0 does, so four elements arrive.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bus.call(kPageWrite1, 0, &v[i], 2), 0);
    EXPECT_EQ(bus.call(kPageWrite1, 0, &v[3], 0), kTransferAck);
    ASSERT_EQ(transport.calls.size(), 1u);
    EXPECT_EQ(transport.calls[0].data, (std::vector<std::int32_t>{1, 2, 3, 4}));
}

TEST_F(BusRoutineTest, NegativeCountStoresNothingButStillTransfers) {
    std::int32_t first = 8;
    bus.call(kWriteByte, 0, &first, 1);
    std::int32_t ignored = 99;
    // The array of the finished transfer is still held. Count -1 adds nothing to it, so the 8 is
    // sent again and element 0 comes back through the pointer, turning 99 into 8.
    EXPECT_EQ(bus.call(kWriteByte, 0, &ignored, -1), kTransferAck);
    ASSERT_EQ(transport.calls.size(), 2u);
    EXPECT_EQ(transport.calls[1].data, std::vector<std::int32_t>{8});
    EXPECT_EQ(ignored, 8);
}

TEST_F(BusRoutineTest, NoTransportAnswersZero) {
    bus.setTransport(nullptr);
    std::int32_t value = 3;
    EXPECT_EQ(bus.call(kReadByte, 0, &value, 1), 0);
    EXPECT_EQ(value, 3);
}

TEST(ProgramBus, PlainFunctionUsesTheProgramBus) {
    RecordingTransport transport;
    BusRoutine bus;
    // Declared after the bus it refers to, so it is destroyed before that bus is.
    const BusRoutine::Installed installed(bus);
    ASSERT_EQ(&programBus(), &bus);
    bus.setTransport(&transport);
    std::int32_t value = 0;
    // A plain function pointer carries no object, so the call can reach this bus only through the
    // installed program bus. The assignment also stops compiling if the signature drifts from
    // BusRoutineFn.
    const BusRoutineFn fn = &busRoutine;
    EXPECT_EQ(fn(kReadByte, 0, &value, 1), kTransferAck);
    EXPECT_EQ(value, 0x3F);
}

}  // namespace
}  // namespace chroma::transport
