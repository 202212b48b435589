// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// How a headless run waits for its next reading without spinning the event
// loop: a wait of a few milliseconds or more goes to a precise timer in
// whole milliseconds, rounded down (the timer fires no earlier than asked,
// so it never fires after the reading is due); what is left, under a few
// milliseconds, is slept out at once to the microsecond.

#include <cstdint>
#include <functional>

namespace chroma {

// Waits from here on go to the timer.
constexpr std::int64_t kShortestTimerWaitUs = 2000;

// Sleeps us microseconds (none for us <= 0) on the monotonic clock, woken
// early by nothing.
void sleepPreciselyUs(std::int64_t us);

// The milliseconds to arm the timer with for a wait of waitUs. A wait under
// kShortestTimerWaitUs is slept out here through sleepUs, and the answer is
// 0: the wait has passed.
int pacedTimerMs(std::int64_t waitUs,
                 const std::function<void(std::int64_t)>& sleepUs = sleepPreciselyUs);

}  // namespace chroma
