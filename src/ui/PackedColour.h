// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Colours as the program passes them around: red + 256 green + 65536 blue.

#include <QColor>
#include <cstdint>

namespace chroma {

inline QColor packedColour(std::int32_t packed) {
    return QColor(packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF);
}

}  // namespace chroma
