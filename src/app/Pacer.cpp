// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "Pacer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>

namespace chroma {

void sleepPreciselyUs(std::int64_t us) {
    if (us <= 0)
        return;
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    const std::int64_t ns = until.tv_nsec + us * 1000;
    until.tv_sec += static_cast<time_t>(ns / 1000000000);
    until.tv_nsec = static_cast<long>(ns % 1000000000);
    // A signal's handler interrupts the sleep; the rest is slept.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

int pacedTimerMs(std::int64_t waitUs, const std::function<void(std::int64_t)>& sleepUs) {
    if (waitUs >= kShortestTimerWaitUs)
        return static_cast<int>(std::min<std::int64_t>(waitUs / 1000, INT_MAX));
    if (waitUs > 0)
        sleepUs(waitUs);
    return 0;
}

}  // namespace chroma
