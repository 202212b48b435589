// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "modHID.h"

#include "HidCommands.h"

#include <algorithm>

#include "TransportLog.h"

namespace chroma::transport {

namespace {
// A card that keeps answering cannot keep a flush going for ever.
constexpr int kMaxFlushedReports = 256;

// The trace shows a report's ID and command or status byte even when zero,
// and leaves off the zero bytes after the last one that is not.
constexpr std::size_t kTraceKept = 2;

// The bytes a read brought in, for the trace.
std::span<const std::uint8_t> received(const modHID::Report& report, int got) {
    return std::span(report).first(
        std::min<std::size_t>(static_cast<std::size_t>(got), report.size()));
}
}  // namespace

modHID::modHID(link::HidLink& link, MessageBoxes& messages, std::uint16_t vendorId)
    : link_(link), messages_(messages), vendorId_(vendorId) {}

void modHID::closeAll() {
    link_.close();
    deviceOpen_ = false;
}

bool modHID::discover() {
    closeAll();
    for (;;) {
        // The link holds one device: the first card that opens is the one used.
        for (const std::string& path : link_.enumerate(vendorId_, link::kHidProductId)) {
            if (link_.open(path)) {
                deviceOpen_ = true;
                break;
            }
        }
        if (deviceOpen_ || lastAnswer_ != MessageAnswer::Retry)
            break;
        lastAnswer_ = messages_.show(kCheckUsbMessage, MessageButtons::RetryCancel);
        if (lastAnswer_ != MessageAnswer::Retry)
            break;
    }
    if (deviceOpen_) {
        retryBudget_ = 5;
        ++openings_;
        // A card opened anew gets the whole silence budget again.
        unansweredMs_ = 0;
        silence_ = Silence::Answering;
    }
    return deviceOpen_;
}

void modHID::clearReport() {
    report_.fill(0);
    report_[0] = link::kHidReportId;
}

bool modHID::writeReport() {
    // Replies carry nothing that ties them to their report: one still waiting
    // (the late answer to a report given up on) would pass for this report's.
    // Whatever has come in is dropped, without waiting.
    if (link_.isOpen())
        flushInput(0);
    report_[0] = link::kHidReportId;
    const int written = link_.write(report_);
    const bool ok = written == static_cast<int>(report_.size());
    if (ok)
        qCDebug(lcHid, "hid out: %s", qUtf8Printable(hexBytesCut(report_, kTraceKept)));
    else
        qCDebug(lcHid, "hid out: %s -- write failed (%d)",
                qUtf8Printable(hexBytesCut(report_, kTraceKept)), written);
    return ok;
}

modHID::Reply modHID::awaitReply(int minBytes) {
    report_.fill(0);
    const int wait = silence_ == Silence::Answering
                         ? std::max(0, std::min(replyTimeoutMs_, silenceBudgetMs_ - unansweredMs_))
                         : std::min(replyTimeoutMs_, silentWaitMs_);
    const int got = link_.read(report_, wait);
    if (got < 0) {
        qCDebug(lcHid, "hid in: read failed (%d)", got);
        return Reply::Timeout;  // the card went away: the next report will say so
    }
    if (got == 0) {
        qCDebug(lcHid, "hid in: no reply within %d ms", wait);
        if (silence_ == Silence::Answering) {
            unansweredMs_ += wait;
            if (unansweredMs_ >= silenceBudgetMs_ && silenceBudgetMs_ > 0)
                silence_ = Silence::Doubtful;
        } else if (silence_ == Silence::Doubtful) {
            // Not a lost reply but a card that stopped answering.
            tellSilent();
        }
        return Reply::Timeout;
    }
    unansweredMs_ = 0;
    if (silence_ != Silence::Answering) {
        qCInfo(lcHid, "hid: the card answers again; its reply is dropped and the report sent anew");
        silence_ = Silence::Answering;
        ++recoveries_;
        drain(1);
        return Reply::Resumed;
    }
    qCDebug(lcHid, "hid in: %s", qUtf8Printable(hexBytesCut(received(report_, got), kTraceKept)));
    if (got >= 2 && hid::replyStatus(report_) != 0)
        return Reply::Failure;
    if (got < minBytes)
        return Reply::Short;
    return Reply::Success;
}

void modHID::tellSilent() {
    if (silence_ == Silence::Silent)
        return;
    qCWarning(lcHid, "hid: the card does not answer");
    silence_ = Silence::Silent;
    lastAnswer_ = messages_.show(kCheckUsbMessage, MessageButtons::RetryCancel);
    if (lastAnswer_ == MessageAnswer::Retry)
        discover();  // a card found again starts with the whole budget
}

bool modHID::writeClockQuery() {
    hid::encodeClockQuery(report_);
    return writeReport();
}

bool modHID::writeClockDivider(std::uint8_t divider) {
    hid::encodeClockDivider(report_, divider);
    return writeReport();
}

bool modHID::writePort(int port, std::uint8_t data) {
    return hid::encodePortWrite(report_, port, data) && writeReport();
}

bool modHID::writePortRead() {
    hid::encodePortRead(report_);
    return writeReport();
}

int modHID::drain(int waitMs) {
    Report scratch{};
    int dropped = 0;
    for (; dropped < kMaxFlushedReports; ++dropped) {
        const int stale = link_.read(scratch, waitMs);
        if (stale <= 0)
            break;
        qCDebug(lcHid, "hid in (flushed): %s",
                qUtf8Printable(hexBytesCut(received(scratch, stale), kTraceKept)));
        // A card that was silent and answers, however late, answers again.
        if (silence_ != Silence::Answering) {
            silence_ = Silence::Answering;
            unansweredMs_ = 0;
            ++recoveries_;
            qCInfo(lcHid, "hid: the card answers again (a late reply, dropped)");
        }
    }
    return dropped;
}

void modHID::flushInput(int waitMs) {
    const bool answering = silence_ == Silence::Answering;
    if (drain(waitMs) > 0 && answering) {
        // Every report before this one had its reply, yet another came: one
        // of those reports took a reply that was not its own.
        ++strayReplies_;
        qCInfo(lcHid,
               "hid: a reply came that no report was waiting for; the replies before it "
               "may have answered other reports");
    }
}

void modHID::dropLateReply(int waitMs) {
    drain(waitMs);
}

void modHID::checkConnection(bool writeSucceeded) {
    if (writeSucceeded)
        return;
    lastAnswer_ = messages_.show(kCheckUsbMessage, MessageButtons::RetryCancel);
    if (lastAnswer_ == MessageAnswer::Retry)
        discover();
}

}  // namespace chroma::transport
