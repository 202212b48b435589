// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "StartUp.h"

#include <exception>
#include <string>

#include "MeasureLog.h"
#include "Steps.h"

namespace chroma {

namespace {

void tell(MessageBoxes* messages, const std::exception& e) {
    // With no message box the failure goes untold; runStartUp still returns false.
    if (messages)
        messages->show(std::string("Run-time error: ") + e.what(), MessageButtons::Ok);
}

}  // namespace

bool runStartUp(const StartUpSteps& steps, MessageBoxes* messages) {
    try {
        steps.selectDriver();
    } catch (const std::exception& e) {
        tell(messages, e);
        return false;
    }
    step(steps.firstSettings);
    try {
        steps.rest();
    } catch (const std::exception& first) {
        // Only logged: the user hears nothing unless the second run fails, and then sees that
        // failure's text.
        qCWarning(lcMeasure, "start-up failed (%s); its rest runs once more", first.what());
        try {
            // Starts again from the top, so what the first run finished before throwing must bear
            // being done twice.
            steps.rest();
        } catch (const std::exception& e) {
            tell(messages, e);
            return false;
        }
    }
    return true;
}

}  // namespace chroma
