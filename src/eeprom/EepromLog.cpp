// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "EepromLog.h"

namespace chroma {

// Debug (the page traffic) is off unless a rule switches it on.
Q_LOGGING_CATEGORY(lcEeprom, "chroma.eeprom", QtInfoMsg)

}  // namespace chroma
