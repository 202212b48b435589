// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The transport layer's logging categories. Each form's wire trace (every
// report, message or shell line both ways) goes out at debug level, which is
// off unless switched on, e.g. QT_LOGGING_RULES="chroma.hid.debug=true";
// failures that nothing else tells go out as warnings.
//
//   chroma.hid    the HID form's 64-byte reports and their replies
//   chroma.bulk   the bulk form's messages out and inputs in, its statuses
//   chroma.phone  the lines written to the phone's shell and read back
//   chroma.bus    each transfer through the bus routine: kind, register,
//                 elements, status

#include <QLoggingCategory>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <span>

namespace chroma::transport {

Q_DECLARE_LOGGING_CATEGORY(lcHid)
Q_DECLARE_LOGGING_CATEGORY(lcBulk)
Q_DECLARE_LOGGING_CATEGORY(lcPhone)
Q_DECLARE_LOGGING_CATEGORY(lcBus)

// Every byte, two hexadecimal digits each, separated by blanks ("01 06 88").
QString hexBytes(std::span<const std::uint8_t> bytes);
// The same with the zero bytes at the end past the first `keep` left off and
// counted ("01 00 (+62 zero bytes)"), which keeps a 64-byte report short.
// Build it only inside an enabled log statement: it allocates.
QString hexBytesCut(std::span<const std::uint8_t> bytes, std::size_t keep);

}  // namespace chroma::transport
