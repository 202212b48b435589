// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "DriverLog.h"

namespace chroma {

// Debug is off unless a rule switches it on.
Q_LOGGING_CATEGORY(lcDriver, "chroma.driver", QtInfoMsg)

}  // namespace chroma
