// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The graph work of one measuring tick: the three bar graphs rescaled and
// the crosshair plotted and painted on the xy diagram (background kept); the
// same in a shown window, which repaints what the tick changed; and, for
// comparison, drawing a diagram background from scratch.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <array>

#include "DiagramBackground.h"
#include "MeterGraphs.h"

namespace {

void BM_GraphsOneTick(benchmark::State& state) {
    QWidget window;
    auto* combo = new QComboBox(&window);
    combo->addItems({"uv", "xy", "Bars"});
    auto* check = new QCheckBox(&window);
    chroma::MeterGraphs graphs(&window, combo, check, {});
    combo->setCurrentIndex(1);  // "xy"
    QImage target(533, 599, QImage::Format_ARGB32_Premultiplied);
    // The background is drawn once, on the first paint, and kept.
    graphs.picChroma()->render(&target);
    chroma::Chromaticity values{};
    double step = 0;
    for (auto _ : state) {
        step += 1;
        std::array<double, 3> codes{41000 + step, 30500, 12000};
        std::array<double, 3> xyz{820, 760 + step, 330};
        std::array<double, 3> srgb{255, 196, 140};
        graphs.updateRgbCodes(codes, true);
        graphs.updateXyz(xyz, true);
        graphs.updateSrgb(srgb, 255 + 256 * 196 + 65536 * 140, true);
        values.x = 0.40 + 1e-4 * static_cast<double>(static_cast<int>(step) % 100);
        values.y = 0.40;
        graphs.plot(values, true, false);
        graphs.picChroma()->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_GraphsOneTick)->Unit(benchmark::kMicrosecond);

// One tick as the shown window lives it: the graphs updated, then the
// window repaints what the tick changed. Steady: the values differ by less
// than a pixel of any graph between ticks; changing: the crosshair moves and
// the bars change every tick. (Apart, so that a profiler can count a tick.)
[[gnu::noinline]] void shownTick(chroma::MeterGraphs& graphs, int step, bool changing) {
    const double d = changing ? 300.0 * (step % 40) : 0.01 * (step % 2);
    std::array<double, 3> codes{41000 + d, 30500, 12000};
    std::array<double, 3> xyz{820, 760 + d / 100, 330};
    std::array<double, 3> srgb{255, 150 + d / 300, 140};
    const int green = changing ? 150 + step % 40 : 150;
    graphs.updateRgbCodes(codes, true);
    graphs.updateXyz(xyz, true);
    graphs.updateSrgb(srgb, 255 + 256 * green + 65536 * 140, true);
    chroma::Chromaticity values{};
    values.x = changing ? 0.35 + 2e-3 * (step % 40) : 0.41 + 1e-6 * (step % 2);
    values.y = changing ? 0.30 + 1e-3 * (step % 40) : 0.40;
    graphs.plot(values, true, false);
    QCoreApplication::processEvents();
}

// Arguments: what is shown (1 the xy diagram, 2 the bars) and whether the
// light changes between ticks (0 a steady light, 1 a changing one).
void BM_GraphsShownTick(benchmark::State& state) {
    QWidget window;
    auto* combo = new QComboBox(&window);
    combo->addItems({"uv", "xy", "Bars"});
    auto* check = new QCheckBox(&window);
    chroma::MeterGraphs graphs(&window, combo, check, {});
    combo->setCurrentIndex(static_cast<int>(state.range(0)));
    combo->move(0, 620);
    check->move(100, 620);
    window.resize(640, 660);
    window.show();
    QCoreApplication::processEvents();
    int step = 0;
    for (auto _ : state)
        shownTick(graphs, ++step, state.range(1) != 0);
}
BENCHMARK(BM_GraphsShownTick)
    ->ArgNames({"display", "changing"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_DiagramBackgroundDrawn(benchmark::State& state) {
    const auto kind = state.range(0) == 0 ? chroma::DiagramKind::xy : chroma::DiagramKind::uv;
    for (auto _ : state) {
        QImage img = chroma::renderDiagramBackground(kind, 1.0);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_DiagramBackgroundDrawn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
