// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The main window's start on the simulated card, from nothing to its first
// reading: the driver host, the window, the start-up with the card's
// calibration, and the read ticks up to the first value shown. The card's
// clock moves by hand, so the settle waits cost nothing here. Once in an
// empty folder and once in a folder of 100,000 files (the folder the
// calibration editor would start in).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "SimulatedWindow.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own under the temporary folder, with n empty files.
fs::path folderOfFiles(int n) {
    const fs::path folder =
        fs::temp_directory_path() / ("chroma-bench-start-" + std::to_string(n) + "-" +
                                     std::to_string(QCoreApplication::applicationPid()));
    fs::create_directories(folder);
    for (int i = 0; i < n; ++i)
        std::ofstream(folder / ("reading-" + std::to_string(i) + ".txt"));
    return folder;
}

// One start, to the first reading; false when none came.
bool startOnce(const fs::path& folder) {
    chroma::bench::SimulatedWindow w(64, folder);
    chroma::frmPrismo& window = *w.window;
    window.show();
    bool read = false;
    window.onMeasurement = [&read](const std::string&) { read = true; };
    for (int tick = 0; tick < 10 && !read; ++tick)
        w.tick();
    chroma::bench::settle();
    return read;
}

void BM_StartToFirstReading(benchmark::State& state) {
    const fs::path folder = folderOfFiles(static_cast<int>(state.range(0)));
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    for (auto _ : state)
        if (!startOnce(folder))
            state.SkipWithError("no reading");
    fs::current_path(before);
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_StartToFirstReading)
    ->ArgName("files")
    ->Arg(0)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // The first start in a process loads fonts and styles: not measured.
    return chroma::bench::runOffscreen(argc, argv, [] { startOnce(fs::temp_directory_path()); });
}
