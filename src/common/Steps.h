// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Handlers of the windows run as a list of steps where a step that fails is
// skipped and the next one runs: the window stays usable whatever one call
// into the driver, the card or a record raised.

#include <exception>

namespace chroma {

// Told the text of every exception a step drops. This layer has no logging
// of its own (it does not use Qt): the program points the hook at its log
// once, at start-up; with no hook the failure goes untold, as before.
using StepFailureHook = void (*)(const char* what);

inline StepFailureHook& stepFailureHook() {
    static StepFailureHook hook = nullptr;
    return hook;
}

template <typename F>
void step(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        if (const StepFailureHook hook = stepFailureHook())
            hook(e.what());
    }
}

}  // namespace chroma
