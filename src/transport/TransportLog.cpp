// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "TransportLog.h"

namespace chroma::transport {

// Debug (the wire trace) is off unless a rule switches it on.
Q_LOGGING_CATEGORY(lcHid, "chroma.hid", QtInfoMsg)
Q_LOGGING_CATEGORY(lcBulk, "chroma.bulk", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPhone, "chroma.phone", QtInfoMsg)
Q_LOGGING_CATEGORY(lcBus, "chroma.bus", QtInfoMsg)

QString hexBytes(std::span<const std::uint8_t> bytes) {
    return hexBytesCut(bytes, bytes.size());
}

QString hexBytesCut(std::span<const std::uint8_t> bytes, std::size_t keep) {
    std::size_t shown = bytes.size();
    while (shown > keep && bytes[shown - 1] == 0)
        --shown;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(static_cast<qsizetype>(shown * 3 + 24));
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0)
            text += QLatin1Char(' ');
        text += QLatin1Char(kDigits[bytes[i] >> 4]);
        text += QLatin1Char(kDigits[bytes[i] & 0x0F]);
    }
    if (shown < bytes.size()) {
        if (shown > 0)
            text += QLatin1Char(' ');
        text += QStringLiteral("(+%1 zero bytes)").arg(bytes.size() - shown);
    }
    return text;
}

}  // namespace chroma::transport
