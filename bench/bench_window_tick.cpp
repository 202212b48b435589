// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// What the main window costs per read tick, shown on the screen (offscreen
// platform, painted into its backing store): the measuring tick on the
// simulated card and then the layout and painting it causes, in each view and
// minimised. Beside it the yardstick: a plain window whose 23 labels are
// rewritten every tick, the least a window of this many values can cost.
// The card's clock moves by hand, so no settle wait is waited.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>
#include <array>

#include "SimulatedWindow.h"

namespace {

using chroma::bench::settle;

// One tick and the drawing it causes; apart, so that a profiler can count it
// alone (valgrind --tool=callgrind --toggle-collect='*tickAndDraw*').
[[gnu::noinline]] void tickAndDraw(chroma::bench::SimulatedWindow& w) {
    w.tick();
    settle();
}

// view: 0 uv, 1 xy, 2 bars (the display box's order); 3: bars, minimised.
void BM_WindowTick(benchmark::State& state) {
    chroma::bench::SimulatedWindow w;
    const int view = static_cast<int>(state.range(0));
    w.window->findChild<QComboBox*>(QStringLiteral("cmbDisplay"))
        ->setCurrentIndex(std::min(view, 2));
    w.window->show();
    if (view == 3)
        w.window->showMinimized();
    for (int i = 0; i < 5; ++i) {
        w.tick();
        settle();
    }
    for (auto _ : state)
        tickAndDraw(w);
    if (!w.window->measuring())
        state.SkipWithError("not measuring");
}
BENCHMARK(BM_WindowTick)
    ->ArgName("view")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMicrosecond);

void BM_YardstickLabels(benchmark::State& state) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    std::array<QLabel*, 23> labels{};
    for (auto*& label : labels) {
        label = new QLabel(&window);
        layout->addWidget(label);
    }
    window.show();
    settle();
    int n = 0;
    for (auto _ : state) {
        ++n;
        for (std::size_t i = 0; i < labels.size(); ++i)
            labels[i]->setText(QStringLiteral("Value=%1").arg(1000.0 + 0.1 * n + i, 0, 'f', 1));
        settle();
    }
}
BENCHMARK(BM_YardstickLabels)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return chroma::bench::runOffscreen(argc, argv);
}
