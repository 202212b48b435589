// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "BusRoutine.h"

#include "Transfer.h"
#include "TransportLog.h"

namespace chroma::transport {

namespace {

const char* kindName(std::int32_t kind) {
    switch (kind) {
        case kWriteByte:
            return "write byte";
        case kReadByte:
            return "read byte";
        case kWriteWord:
            return "write word";
        case kReadWord:
            return "read word";
        case kSetAddress:
            return "set address";
        case kGetAddress:
            return "get address";
        case kPageWrite1:
            return "page write (1-byte address)";
        case kPageRead1:
            return "page read (1-byte address)";
        case kPageWrite2:
            return "page write (2-byte address)";
        case kPageRead2:
            return "page read (2-byte address)";
        default:
            return "unknown kind";
    }
}

QString statusText(std::int32_t status) {
    switch (status) {
        case kTransferAck:
            return QStringLiteral("ack");
        case kNoDevice:
            return QStringLiteral("no device");
        case kTransferFailed:
            return QStringLiteral("failed");
        default:
            return QString::number(status);
    }
}

// The elements as hexadecimal numbers; a long page is cut after 16 of them.
QString elementsText(const std::vector<std::int32_t>& elements) {
    constexpr std::size_t kShown = 16;
    QString text;
    for (std::size_t i = 0; i < elements.size() && i < kShown; ++i) {
        if (i > 0)
            text += QLatin1Char(' ');
        text += QStringLiteral("0x%1").arg(static_cast<std::uint32_t>(elements[i]), 2, 16,
                                           QLatin1Char('0'));
    }
    if (elements.size() > kShown)
        text += QStringLiteral(" ... (%1 elements)").arg(elements.size());
    return text;
}

}  // namespace

void BusRoutine::store(std::size_t index, std::int32_t value) {
    // The library may send more elements than it announced, or close a transfer
    // (count 0) that it never opened; the array grows rather than being written
    // past its end.
    if (index >= pending_.size())
        pending_.resize(index + 1);
    pending_[index] = value;
}

std::int32_t BusRoutine::call(std::int32_t kind, std::int32_t reg, std::int32_t* data,
                              std::int32_t count) {
    if (data != nullptr) {
        if (count >= 2) {
            if (counter_ == 0)
                pending_.assign(static_cast<std::size_t>(count), 0);
            store(static_cast<std::size_t>(counter_), *data);
            ++counter_;
        } else if (count == 1) {
            pending_.assign(1, 0);
            pending_[0] = *data;
        } else if (count == 0) {
            store(static_cast<std::size_t>(counter_), *data);
            counter_ = 0;
        }
    }
    if (counter_ != 0)
        return 0;

    std::int32_t status = 0;
    if (kind >= 0 && kind <= kLastTransferKind && transport_ != nullptr) {
        if (pending_.empty())
            pending_.assign(1, 0);  // a negative first count stored nothing
        status = transport_->DllCallBack(kind, reg, pending_);
        // Written elements as sent, read ones as the transport gave them.
        qCDebug(lcBus, "bus: %s reg 0x%02X values [%s] -> status %s", kindName(kind),
                static_cast<unsigned>(reg & 0xFF), qUtf8Printable(elementsText(pending_)),
                qUtf8Printable(statusText(status)));
    } else {
        qCDebug(lcBus, "bus: %s (kind %d) reg 0x%02X not carried: %s", kindName(kind), kind,
                static_cast<unsigned>(reg & 0xFF),
                transport_ == nullptr ? "no transport" : "kind outside 0 to 9");
    }
    if (data != nullptr && !pending_.empty())
        *data = pending_[0];
    return status;
}

void BusRoutine::reset() {
    counter_ = 0;
    pending_.clear();
}

BusCallback BusRoutine::callback() {
    return {
        [](void* ctx, std::int32_t kind, std::int32_t reg, std::int32_t* data, std::int32_t count) {
            return static_cast<BusRoutine*>(ctx)->call(kind, reg, data, count);
        },
        this};
}

BusRoutine& programBus() {
    return BusRoutine::current();
}

std::int32_t busRoutine(std::int32_t kind, std::int32_t reg, std::int32_t* data,
                        std::int32_t count) {
    return programBus().call(kind, reg, data, count);
}

}  // namespace chroma::transport
