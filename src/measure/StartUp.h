// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The start-up both the window and the headless meter run: the driver
// chosen (a failure is told and ends start-up), the first settings as steps
// (a step that fails is skipped), then the rest; a failure in the rest runs
// it once more, and a second failure is told and ends start-up.

#include <functional>

#include "MessageBoxes.h"

namespace chroma {

struct StartUpSteps {
    std::function<void()> selectDriver;  // throws when there is no driver to choose
    std::function<void()> firstSettings;
    std::function<void()> rest;
};

// False when start-up ended early; the user was told why ("Run-time error:
// " and the failure's text).
bool runStartUp(const StartUpSteps& steps, MessageBoxes* messages);

}  // namespace chroma
