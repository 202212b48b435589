// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "DiagramBackground.h"

#include <gtest/gtest.h>

#include <QColor>
#include <cmath>

#include "UiTestApp.h"

namespace chroma {
namespace {

using test::uiApp;

const QImage& xyPicture() {
    uiApp();
    return diagramBackground(DiagramKind::xy, 1.0);
}
const QImage& uvPicture() {
    uiApp();
    return diagramBackground(DiagramKind::uv, 1.0);
}

const QImage& uvPrimePicture() {
    uiApp();
    return diagramBackground(DiagramKind::uvPrime, 1.0);
}

QPoint pixelOf(const DiagramMapping& m, double a, double b) {
    const auto p = m.toPixel(a, b);
    return {static_cast<int>(std::floor(p[0])), static_cast<int>(std::floor(p[1]))};
}

int lightness(QRgb c) {
    return qRed(c) + qGreen(c) + qBlue(c);
}

TEST(DiagramBackground, PicturesHaveTheirDesignSizeAndAreSharpOnDenseScreens) {
    EXPECT_EQ(xyPicture().size(), QSize(533, 599));
    EXPECT_EQ(uvPicture().size(), QSize(915, 412));
    EXPECT_EQ(uvPrimePicture().size(), QSize(670, 555));
    const QImage dense = renderDiagramBackground(DiagramKind::xy, 2.0);
    EXPECT_EQ(dense.size(), QSize(1066, 1198));
    EXPECT_EQ(dense.devicePixelRatio(), 2.0);
    // The axes stay one device pixel wide at twice their logical position.
    EXPECT_EQ(dense.pixel(92, 600), kAxisColour);
    EXPECT_EQ(dense.pixel(800, 1096), kAxisColour);
    EXPECT_NE(dense.pixel(91, 600), kAxisColour);
    EXPECT_NE(dense.pixel(93, 600), kAxisColour);
    // The same picture is kept, not drawn again.
    EXPECT_EQ(&diagramBackground(DiagramKind::xy, 1.0), &xyPicture());
}

TEST(DiagramBackground, AxesAndOuterGridLinesSitOnTheirPixels) {
    const QImage& xy = xyPicture();
    // the axes: x = 0 at column 46, y = 0 at row 548
    EXPECT_EQ(xy.pixel(46, 300), kAxisColour);
    EXPECT_EQ(xy.pixel(400, 548), kAxisColour);
    EXPECT_EQ(xy.pixel(400, 547), kBackgroundColour);
    EXPECT_EQ(xy.pixel(45, 300), kBackgroundColour);
    // the far grid lines: x = 0.8 at column 515, y = 0.9 at row 19
    EXPECT_LT(lightness(xy.pixel(515, 300)), lightness(xy.pixel(514, 300)));
    EXPECT_LT(lightness(xy.pixel(515, 300)), lightness(xy.pixel(516, 300)));
    EXPECT_LT(lightness(xy.pixel(300, 19)), lightness(xy.pixel(300, 18)));
    EXPECT_LT(lightness(xy.pixel(300, 19)), lightness(xy.pixel(300, 20)));

    const QImage& uv = uvPicture();
    EXPECT_EQ(uv.pixel(47, 200), kAxisColour);
    EXPECT_EQ(uv.pixel(500, 372), kAxisColour);
    EXPECT_LT(lightness(uv.pixel(895, 100)), lightness(uv.pixel(894, 100)));
    EXPECT_LT(lightness(uv.pixel(895, 100)), lightness(uv.pixel(896, 100)));
    EXPECT_LT(lightness(uv.pixel(500, 9)), lightness(uv.pixel(500, 8)));
    EXPECT_LT(lightness(uv.pixel(500, 9)), lightness(uv.pixel(500, 10)));

    // u′v′: u′ = 0.10 at column 47, 0.40 at 647; v′ = 0.35 at row 515, 0.60 at 15
    const QImage& uvp = uvPrimePicture();
    EXPECT_EQ(uvp.pixel(47, 300), kAxisColour);
    EXPECT_EQ(uvp.pixel(400, 515), kAxisColour);
    EXPECT_LT(lightness(uvp.pixel(647, 300)), lightness(uvp.pixel(646, 300)));
    EXPECT_LT(lightness(uvp.pixel(647, 300)), lightness(uvp.pixel(648, 300)));
    EXPECT_LT(lightness(uvp.pixel(300, 15)), lightness(uvp.pixel(300, 14)));
    EXPECT_LT(lightness(uvp.pixel(300, 15)), lightness(uvp.pixel(300, 16)));
}

TEST(DiagramBackground, SpectralLocusLiesWhereTheMappingPutsIt) {
    const auto& locus = spectralLocus();
    ASSERT_EQ(locus.front().nm, 380);
    ASSERT_EQ(locus.back().nm, 700);
    // 520 nm: the top of the locus, about x = 0.074, y = 0.834
    const auto& p520 = locus[520 - 380];
    EXPECT_NEAR(p520.x, 0.0743, 0.002);
    EXPECT_NEAR(p520.y, 0.8338, 0.002);
    for (int nm : {450, 520, 560, 600}) {
        SCOPED_TRACE(nm);
        const auto& p = locus[static_cast<std::size_t>(nm - 380)];
        const QPoint at = pixelOf(xyMapping(), p.x, p.y);
        EXPECT_LT(lightness(xyPicture().pixel(at)), 3 * 128);
    }
    // 570 nm is on the uv picture too (u about 0.23, v about 0.39)
    const auto& p570 = locus[570 - 380];
    const double d = -2 * p570.x + 12 * p570.y + 3;
    const QPoint at = pixelOf(uvMapping(), 4 * p570.x / d, 6 * p570.y / d);
    EXPECT_LT(lightness(uvPicture().pixel(at)), 3 * 128);
    // and on the u′v′ picture (v′ = 9y / d, about 0.58)
    const QPoint atPrime = pixelOf(uvPrimeMapping(), 4 * p570.x / d, 9 * p570.y / d);
    EXPECT_LT(lightness(uvPrimePicture().pixel(atPrime)), 3 * 128);
}

TEST(DiagramBackground, InsideIsFilledWithTheColourOfThePlaceOutsideIsWhite) {
    const QImage& xy = xyPicture();
    const QRgb green = xy.pixel(pixelOf(xyMapping(), 0.25, 0.65));
    const QRgb red = xy.pixel(pixelOf(xyMapping(), 0.65, 0.32));
    const QRgb blue = xy.pixel(pixelOf(xyMapping(), 0.17, 0.08));
    EXPECT_GT(qGreen(green), qRed(green));
    EXPECT_GT(qGreen(green), qBlue(green));
    EXPECT_GT(qRed(red), qGreen(red));
    EXPECT_GT(qRed(red), qBlue(red));
    EXPECT_GT(qBlue(blue), qRed(blue));
    EXPECT_GT(qBlue(blue), qGreen(blue));
    EXPECT_EQ(xy.pixel(pixelOf(xyMapping(), 0.05, 0.15)), kBackgroundColour);
    EXPECT_EQ(xy.pixel(pixelOf(xyMapping(), 0.65, 0.55)), kBackgroundColour);
}

TEST(DiagramBackground, PlanckianLocusPassesThroughItsPoints) {
    // 2856 K (illuminant A): x = 0.4476, y = 0.4074; u = 0.2560, v = 0.3495
    const QPoint onXy = pixelOf(xyMapping(), 0.4476, 0.4074);
    bool dark = false;
    for (int dy = -1; dy <= 1; ++dy)
        dark = dark || lightness(xyPicture().pixel(onXy + QPoint(0, dy))) < 3 * 100;
    EXPECT_TRUE(dark);
    const QPoint onUv = pixelOf(uvMapping(), 0.2560, 0.3495);
    dark = false;
    for (int dy = -1; dy <= 1; ++dy)
        dark = dark || lightness(uvPicture().pixel(onUv + QPoint(0, dy))) < 3 * 100;
    EXPECT_TRUE(dark);
    // u′ = u, v′ = 1.5 v = 0.5243
    const QPoint onUvPrime = pixelOf(uvPrimeMapping(), 0.2560, 0.5243);
    dark = false;
    for (int dy = -1; dy <= 1; ++dy)
        dark = dark || lightness(uvPrimePicture().pixel(onUvPrime + QPoint(0, dy))) < 3 * 100;
    EXPECT_TRUE(dark);
}

}  // namespace
}  // namespace chroma
