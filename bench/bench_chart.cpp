// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The chart window's work per read tick with 24 h of readings at 10 Hz
// behind it: shown (one reading plus the repaint it causes) for each span,
// and hidden (recording only). The counters tell the history's memory.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <cmath>

#include "MessageBoxes.h"
#include "frmChart.h"

namespace {

constexpr int kDay = 24 * 36000;  // ticks in 24 h at 10 Hz

chroma::Measurement reading(int i) {
    chroma::Measurement m;
    m.seconds = i / 10.0;
    m.lux = 400.0 + 5.0 * std::sin(i / 50.0) + (i % 7) * 0.1;
    m.xyz = {m.lux * 0.95, m.lux, m.lux * 1.08};
    m.channels = {m.lux * 0.4, m.lux * 0.5, m.lux * 0.3};
    m.chromaticity = chroma::Chromaticity{0.3127, 0.3290, 0.1978, 0.3122};
    m.cct = 6500.0 + (i % 13);
    m.duv = 0.003;
    return m;
}

// A tick every 100 s is a range switch.
void tick(chroma::frmChart& window, int i) {
    if (i % 1000 == 999)
        window.addGap(i / 10.0);
    else
        window.addReading(reading(i));
}

void fillDay(chroma::frmChart& window) {
    for (int i = 0; i < kDay; ++i)
        tick(window, i);
}

void countMemory(benchmark::State& state, const chroma::frmChart& window) {
    state.counters["history_MB"] = static_cast<double>(window.history().memoryBytes()) / 1e6;
}

// Argument: the span (0 "1 min", 1 "10 min", 2 "1 h", 3 "All"); lux and CCT
// shown.
void BM_ChartShownTick(benchmark::State& state) {
    chroma::ScriptedMessageBoxes messages;
    chroma::frmChart window(messages);
    fillDay(window);
    window.findChild<QComboBox*>("cmbQuantity_1")->setCurrentIndex(2);
    window.findChild<QComboBox*>("cmbSpan")->setCurrentIndex(static_cast<int>(state.range(0)));
    window.show();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    int i = kDay;
    for (auto _ : state) {
        tick(window, i++);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    countMemory(state, window);
    state.counters["rebuilds"] = window.rebuilds();
}
BENCHMARK(BM_ChartShownTick)->ArgName("span")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_ChartHiddenTick(benchmark::State& state) {
    chroma::ScriptedMessageBoxes messages;
    chroma::frmChart window(messages);
    fillDay(window);
    int i = kDay;
    for (auto _ : state)
        tick(window, i++);
    countMemory(state, window);
}
BENCHMARK(BM_ChartHiddenTick)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
