// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The wire trace: with its category's debug rule on, every report or message
// exchanged with the simulated card is logged with its bytes; with the default
// rules nothing at debug level comes out.

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <vector>

#include "BusRoutine.h"
#include "MessageBoxes.h"
#include "SimCard.h"
#include "ucHIDUsb.h"
#include "ucJungoUsb.h"

namespace chroma::transport {
namespace {

struct LogLine {
    QtMsgType type;
    QString category;
    QString text;
};

std::vector<LogLine>* captured = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (captured)
        captured->push_back({type, QString::fromUtf8(context.category), text});
}

constexpr std::uint8_t kSensor = 0x88;

// Installs a handler that keeps every message, and the given filter rules;
// puts back the previous handler and the default rules afterwards.
class TraceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        captured = &lines;
        previous = qInstallMessageHandler(&capture);
    }
    void TearDown() override {
        qInstallMessageHandler(previous);
        captured = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }

    // The texts of the debug lines of one category.
    QStringList debugLines(const char* category) const {
        QStringList texts;
        for (const LogLine& line : lines)
            if (line.type == QtDebugMsg && line.category == QLatin1String(category))
                texts << line.text;
        return texts;
    }

    std::vector<LogLine> lines;
    QtMessageHandler previous = nullptr;
};

// The HID form through the bus routine, as the register-driver library calls it.
struct HidBench {
    HidBench()
        : card(sim::SimCard::create()), link(card->makeHidLink()), hid(shared, *link, messages) {
        bus.setTransport(&hid);
    }
    std::int32_t transfer(std::int32_t kind, std::int32_t reg, std::int32_t value = 0) {
        std::int32_t data = value;
        const std::int32_t status = bus.call(kind, reg, &data, 1);
        last = data;
        return status;
    }

    std::shared_ptr<sim::SimCard> card;
    std::unique_ptr<link::HidLink> link;
    ScriptedMessageBoxes messages;
    SharedTransportState shared;
    ucHIDUsb hid;
    BusRoutine bus;
    std::int32_t last = 0;
};

struct BulkBench {
    BulkBench()
        : card(sim::SimCard::create(bulkCard())),
          link(card->makeUsbLink()),
          bulk(shared, *link, messages),
          jungo(shared, bulk) {
        bulk.setSettleMs(0);
    }
    static sim::SimCardConfig bulkCard() {
        sim::SimCardConfig c;
        c.form = sim::CardForm::Bulk;
        return c;
    }
    std::int32_t transfer(std::int32_t kind, std::int32_t reg, std::int32_t value = 0) {
        std::vector<std::int32_t> data{value};
        const std::int32_t status = jungo.DllCallBack(kind, reg, data);
        last = data[0];
        return status;
    }

    std::shared_ptr<sim::SimCard> card;
    std::unique_ptr<link::UsbLink> link;
    ScriptedMessageBoxes messages;
    SharedTransportState shared;
    usJungoUsb bulk;
    ucJungoUsb jungo;
    std::int32_t last = 0;
};

TEST_F(TraceTest, HidReportsBothWaysAndEachBusTransferAreTraced) {
    QLoggingCategory::setFilterRules(
        QStringLiteral("chroma.hid.debug=true\nchroma.bus.debug=true"));
    HidBench rig;
    rig.transfer(kSetAddress, kSensor);
    ASSERT_EQ(rig.transfer(kWriteByte, 0x02, 0x55), kTransferAck);
    ASSERT_EQ(rig.transfer(kReadByte, 0x02), kTransferAck);
    ASSERT_EQ(rig.last, 0x55);

    // A byte write of 0x55 to register 0x02 at 0x88 is the report
    // 01 06 88 01 01 02 55, then 57 zero bytes; the card confirms it with
    // status 0 in byte 1. A byte read is 01 06 89 01 01 02; its reply holds
    // status 0 and the byte read (0x55) in byte 2, zeros after.
    EXPECT_EQ(debugLines("chroma.hid"),
              (QStringList{QStringLiteral("hid out: 01 06 88 01 01 02 55 (+57 zero bytes)"),
                           QStringLiteral("hid in: 01 00 (+62 zero bytes)"),
                           QStringLiteral("hid out: 01 06 89 01 01 02 (+58 zero bytes)"),
                           QStringLiteral("hid in: 01 00 55 (+61 zero bytes)")}));

    const QStringList bus = debugLines("chroma.bus");
    ASSERT_EQ(bus.size(), 3);
    EXPECT_TRUE(bus[0].contains(QStringLiteral("set address reg 0x88"))) << bus[0].toStdString();
    EXPECT_TRUE(bus[1].contains(QStringLiteral("write byte reg 0x02 values [0x55]")))
        << bus[1].toStdString();
    EXPECT_TRUE(bus[1].endsWith(QStringLiteral("ack"))) << bus[1].toStdString();
    EXPECT_TRUE(bus[2].contains(QStringLiteral("read byte reg 0x02 values [0x55]")))
        << bus[2].toStdString();
}

TEST_F(TraceTest, ARefusedReportAndAnUnansweredOneShowInTheHidTrace) {
    QLoggingCategory::setFilterRules(QStringLiteral("chroma.hid.debug=true"));
    HidBench rig;
    rig.hid.hid().setReplyTimeoutMs(0);
    rig.transfer(kSetAddress, kSensor);

    // The card refuses the first read; the second is answered.
    rig.card->injectFault(sim::Fault::FailureStatus);
    ASSERT_EQ(rig.transfer(kReadByte, 0x02), kTransferAck);
    QStringList hid = debugLines("chroma.hid");
    ASSERT_EQ(hid.size(), 4) << hid.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(hid[0], hid[2]);  // the same report sent again
    ASSERT_TRUE(hid[1].startsWith(QStringLiteral("hid in: 01 "))) << hid[1].toStdString();
    EXPECT_NE(hid[1].mid(11, 2), QStringLiteral("00")) << "status byte: " << hid[1].toStdString();
    EXPECT_TRUE(hid[3].startsWith(QStringLiteral("hid in: 01 00 "))) << hid[3].toStdString();

    // A reply that never comes is told as such.
    lines.clear();
    rig.card->injectFault(sim::Fault::NoReply);
    rig.transfer(kReadByte, 0x02);
    hid = debugLines("chroma.hid");
    EXPECT_TRUE(hid.contains(QStringLiteral("hid in: no reply within 0 ms")))
        << hid.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TraceTest, BulkMessagesOutAndInputsInAreTraced) {
    QLoggingCategory::setFilterRules(QStringLiteral("chroma.bulk.debug=true"));
    BulkBench rig;
    rig.transfer(kSetAddress, kSensor);
    ASSERT_EQ(rig.transfer(kWriteByte, 0x02, 0x55), kTransferAck);
    ASSERT_EQ(rig.transfer(kReadByte, 0x02), kTransferAck);

    // A byte write of 0x55 to register 0x02 at 0x88 is the message 00 88 02 55;
    // a byte read is 01 89 02, and its 6-byte input holds the byte in byte 1.
    const QStringList bulk = debugLines("chroma.bulk");
    ASSERT_EQ(bulk.size(), 3) << bulk.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(bulk[0].startsWith(QStringLiteral("bulk out: 00 88 02 55 -> Success")))
        << bulk[0].toStdString();
    EXPECT_TRUE(bulk[1].startsWith(QStringLiteral("bulk out: 01 89 02 -> Success")))
        << bulk[1].toStdString();
    ASSERT_TRUE(bulk[2].startsWith(QStringLiteral("bulk in: "))) << bulk[2].toStdString();
    const QStringList in = bulk[2].mid(9).section(QStringLiteral(" -> "), 0, 0).split(' ');
    ASSERT_EQ(in.size(), 6) << bulk[2].toStdString();
    EXPECT_EQ(in[1], QStringLiteral("55"));
}

TEST_F(TraceTest, DefaultRulesLetNoDebugLineOut) {
    QLoggingCategory::setFilterRules(QString());
    HidBench hid;
    hid.transfer(kSetAddress, kSensor);
    hid.transfer(kWriteByte, 0x02, 0x55);
    hid.transfer(kReadByte, 0x02);
    BulkBench bulk;
    bulk.transfer(kSetAddress, kSensor);
    bulk.transfer(kWriteByte, 0x02, 0x55);
    bulk.transfer(kReadByte, 0x02);
    ASSERT_EQ(bulk.last, 0x55);

    for (const LogLine& line : lines)
        EXPECT_NE(line.type, QtDebugMsg)
            << line.category.toStdString() << ": " << line.text.toStdString();
    // Nothing went wrong, so nothing at all was said.
    EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace chroma::transport
