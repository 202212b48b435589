// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The meter's logging category, chroma.measure: the measuring cycle and
// start-up, and the failures their steps skip.

#include <QLoggingCategory>

namespace chroma {

Q_DECLARE_LOGGING_CATEGORY(lcMeasure)

// Points the steps' failure hook (Steps.h) at chroma.measure, so that a step
// that fails leaves a warning with the exception's text.
void logStepFailures();

}  // namespace chroma
