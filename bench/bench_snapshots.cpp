// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The snapshots window with a large kept file: the time to start with it (the
// file read and the table filled), the time one more snapshot takes (kept in
// the file at once), and the memory the window holds. Arguments: the number
// of snapshots in the file; 125,000 make a file of about 50 MB.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "MessageBoxes.h"
#include "Snapshots.h"
#include "frmSnapshots.h"

namespace {

chroma::Measurement reading(int i) {
    chroma::Measurement m;
    m.seconds = 12.3456789 + i * 0.1;
    m.range = 1;
    m.lux = 400.0 + 5.0 * std::sin(i / 50.0) + (i % 7) * 0.1;
    m.xyz = {m.lux * 0.950470001, m.lux, m.lux * 1.088830001};
    m.channels = {m.lux * 0.41234567, m.lux * 0.51234567, m.lux * 0.31234567};
    m.codes = {m.channels[0] * 33.3, m.channels[1] * 33.3, m.channels[2] * 33.3};
    m.noise = {0.123456789, 0.0987654321, 0.111111111};
    m.chromaticity = chroma::Chromaticity{0.31271234, 0.32901234, 0.19781234, 0.31221234};
    m.cct = 6504.123456 + (i % 13);
    m.duv = 0.00312345;
    return m;
}

const QDateTime kWhen = QDateTime::fromString("2026-05-01T10:00:00.000+02:00", Qt::ISODateWithMs);
const std::string kSettings = "auto range, 16 bit, averaging 32, IR comp 10";

// A kept file of n snapshots; its size in bytes.
qint64 writeKept(const QString& path, int n) {
    chroma::SnapshotList list;
    list.snapshots.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        list.snapshots.push_back(
            {reading(i), "Snapshot " + std::to_string(i + 1), kWhen.addMSecs(i * 1000), kSettings});
    std::ofstream(path.toStdString(), std::ios::binary) << chroma::snapshotsCsv(list);
    return QFileInfo(path).size();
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

double gResidentAtStart = 0.0;

// The window made on the kept file: read and shown.
void BM_SnapshotsStart(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/snapshots.csv";
    const qint64 bytes = writeKept(file, static_cast<int>(state.range(0)));
    chroma::ScriptedMessageBoxes messages;
    double grown = 0.0;
    for (auto _ : state) {
        auto window = std::make_unique<chroma::frmSnapshots>(messages, file);
        benchmark::DoNotOptimize(window->snapshots().size());
        // The process's memory while the window lives, over what it held
        // before the first benchmark (memory freed by an earlier start is
        // taken again by the next).
        grown = std::max(grown, residentMB() - gResidentAtStart);
        state.PauseTiming();
        window.reset();
        writeKept(file, static_cast<int>(state.range(0)));
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["window_MB"] = grown;
    state.counters["kept"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_SnapshotsStart)->Arg(10000)->Arg(125000)->Unit(benchmark::kMillisecond);

// One snapshot taken with the window on the kept file.
void BM_SnapshotTake(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/snapshots.csv";
    writeKept(file, static_cast<int>(state.range(0)));
    chroma::ScriptedMessageBoxes messages;
    chroma::frmSnapshots window(messages, file);
    int i = 0;
    for (auto _ : state)
        window.take(reading(i++), kSettings, kWhen);
    state.counters["messages"] = static_cast<double>(messages.shown().size());
}
BENCHMARK(BM_SnapshotTake)->Arg(10000)->Arg(125000)->Unit(benchmark::kMillisecond);

// One snapshot taken with the window full: the file keeps the most it may
// (10,000), so that this one moves the oldest to the archive. The window is
// made on the full file anew before each (not timed).
void BM_SnapshotTakeWhenFull(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/snapshots.csv";
    chroma::ScriptedMessageBoxes messages;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(dir.path() + "/snapshots-archive.csv");
        writeKept(file, static_cast<int>(chroma::SnapshotStore::kKeptAtMost));
        auto window = std::make_unique<chroma::frmSnapshots>(messages, file);
        state.ResumeTiming();
        window->take(reading(i++), kSettings, kWhen);
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SnapshotTakeWhenFull)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    gResidentAtStart = residentMB();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
