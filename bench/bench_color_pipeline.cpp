// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// One reading's colour pipeline as the measurement cycle runs it: three
// channel-to-XYZ conversions, x and y, u and v, CCT and Duv (each a full
// locus search), the sRGB colour and the colour name.
#include <benchmark/benchmark.h>

#include <array>

#include "CalibrationTable.h"
#include "Chromaticity.h"
#include "Srgb.h"

namespace {

void BM_ReadingColourPipeline(benchmark::State& state) {
    chroma::ColourCorrection correction;
    chroma::SrgbConverter converter;
    double red = 412.5, green = 498.25, blue = 377.0;
    for (auto _ : state) {
        std::array<double, 3> xyz{};
        for (std::int16_t row = 0; row < 3; ++row)
            xyz[row] = correction.rgbToXyz(red, green, blue, row, 1);
        const double x = *chroma::chromaX(xyz[0], xyz[1], xyz[2]);
        const double y = *chroma::chromaY(xyz[0], xyz[1], xyz[2]);
        auto u = chroma::xyToUv(x, y, 0);
        auto v = chroma::xyToUv(x, y, 1);
        auto cct = chroma::cctDuv(x, y, 0);
        auto duv = chroma::cctDuv(x, y, 1);
        std::array<double, 3> rgb{};
        auto packed = converter.xyzToSrgb(xyz, rgb, -1);
        auto name = chroma::guessColor(x, y);
        benchmark::DoNotOptimize(u);
        benchmark::DoNotOptimize(v);
        benchmark::DoNotOptimize(cct);
        benchmark::DoNotOptimize(duv);
        benchmark::DoNotOptimize(packed);
        benchmark::DoNotOptimize(name);
        red += 0.125;  // a fresh reading each time
    }
}
BENCHMARK(BM_ReadingColourPipeline);

}  // namespace
