// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The one QApplication of the widget tests (offscreen platform, set by the
// test registration).

#include "QtApplication.h"

namespace chroma::test {

// The test binary's one application object (see QtApplication.h), whichever
// test makes it first.
inline QApplication& uiApp() {
    return application();
}

// A fixture member declared before any widget member, so that the
// application exists when the widgets are made.
struct UiAppGuard {
    UiAppGuard() { uiApp(); }
};

}  // namespace chroma::test
