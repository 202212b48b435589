// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The start routine: command line, driver host window, main window, and the
// simulated card or the real links under the driver control.

#include <QFile>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "MessageBoxes.h"
#include "RunLog.h"

namespace chroma {

// Runs the program; returns its exit code: 0, 1 when a headless run has no
// card or cannot write a line (or start-up fails), 2 for a bad argument in a
// headless run or a light the simulated card does not know.
int runChromaMeter(int argc, char** argv);

}  // namespace chroma
