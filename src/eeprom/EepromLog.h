// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The calibration storage's logging category, chroma.eeprom: page reads and
// writes of the card's calibration memory (address, length) at debug level,
// backups written and the check of a card write at info, and errors that an
// operation ends on or an accessor swallows.

#include <QLoggingCategory>

namespace chroma {

Q_DECLARE_LOGGING_CATEGORY(lcEeprom)

}  // namespace chroma
