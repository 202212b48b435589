// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The calibration editor opened beside the measuring main window on a folder
// of 100,000 files (the editor's file section lists its folders and its
// .txt files): the main window's read ticks come from a 100 ms timer, as
// when it measures, and the longest any of them came late while the lists
// were read, and the memory the process took on meanwhile, are counted,
// until both lists hold every name.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QListView>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "SimulatedWindow.h"
#include "frmEEprom.h"

namespace {

namespace fs = std::filesystem;

fs::path folderOfFiles(int n) {
    const fs::path folder =
        fs::temp_directory_path() / ("chroma-bench-editor-" + std::to_string(n) + "-" +
                                     std::to_string(QCoreApplication::applicationPid()));
    fs::create_directories(folder);
    for (int i = 0; i < n; ++i)
        std::ofstream(folder / ("reading-" + std::to_string(i) + ".txt"));
    return folder;
}

double residentMB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * 4096.0 / 1e6;
}

void BM_EditorOpenedOnAFolder(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    const fs::path folder = folderOfFiles(files);
    double latest = 0.0;
    double grown = 0.0;
    double loaded = 0.0;
    for (auto _ : state) {
        chroma::bench::SimulatedWindow w(64, folder);
        w.window->show();
        chroma::bench::settle();
        const double before = residentMB();
        QElapsedTimer clock;
        clock.start();
        qint64 due = 100;
        double late = 0.0;
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            late = std::max(late, static_cast<double>(clock.elapsed() - due));
            due = clock.elapsed() + 100;
            w.tick();
        });
        ticks.start(100);
        w.window->findChild<QAction*>("mnu_EEprom")->trigger();
        auto* list = w.window->eepromEditor()->findChild<QListView*>("File1");
        while (!list->model() || list->model()->rowCount() < files) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            if (clock.elapsed() > 60000)
                break;
        }
        // a few ticks more with the whole list shown
        const qint64 end = clock.elapsed() + 1000;
        while (clock.elapsed() < end)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        loaded = static_cast<double>(clock.elapsed() - 1000) / 1000.0;
        latest = std::max(latest, late);
        grown = std::max(grown, residentMB() - before);
    }
    fs::remove_all(folder);
    state.counters["files"] = files;
    state.counters["tick_late_ms"] = latest;
    state.counters["listed_s"] = loaded;
    state.counters["grown_MB"] = grown;
}
BENCHMARK(BM_EditorOpenedOnAFolder)
    ->ArgName("files")
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return chroma::bench::runOffscreen(argc, argv);
}
