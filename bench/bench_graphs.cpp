// The graph work of one measuring tick: the three bar graphs rescaled and
// the crosshair plotted and painted on the xy diagram (background kept); and,
// for comparison, drawing a diagram background from scratch.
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
