// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "MeasureLog.h"

#include "Steps.h"

namespace chroma {

// Debug is off unless a rule switches it on.
Q_LOGGING_CATEGORY(lcMeasure, "chroma.measure", QtInfoMsg)

namespace {
void warnStepFailed(const char* what) {
    qCWarning(lcMeasure, "step skipped: %s", what);
}
}  // namespace

void logStepFailures() {
    stepFailureHook() = &warnStepFailed;
}

}  // namespace chroma
