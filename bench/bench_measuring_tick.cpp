// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// One measuring tick of the main window against the simulated card: the
// whole stack from the window's cycle through the driver, the transport and
// the card's reports, without the settle waits (the card's clock moves by
// hand).
#include <benchmark/benchmark.h>

#include "SimulatedWindow.h"

namespace {

void BM_MeasuringTick(benchmark::State& state, std::int16_t osClass) {
    chroma::bench::SimulatedWindow w(osClass);
    for (int i = 0; i < 3; ++i)
        w.tick();
    for (auto _ : state)
        w.tick();
    if (!w.window->measuring())
        state.SkipWithError("not measuring");
}
BENCHMARK_CAPTURE(BM_MeasuringTick, in_program_driver, std::int16_t{64})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MeasuringTick, driver_control, std::int16_t{32})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return chroma::bench::runOffscreen(argc, argv);
}
