// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "ChromaDiagram.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <cmath>
#include <limits>
#include <vector>

#include "MeterGraphs.h"
#include "PaintWatch.h"
#include "UiTestApp.h"

namespace chroma {
namespace {

using test::uiApp;

QImage rendered(QWidget& w) {
    QImage img(w.size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    w.render(&img);
    return img;
}

bool rowIsBlack(const QImage& img, int row) {
    for (int col = 0; col < img.width(); ++col)
        if (img.pixel(col, row) != qRgb(0, 0, 0))
            return false;
    return true;
}
bool columnIsBlack(const QImage& img, int col) {
    for (int row = 0; row < img.height(); ++row)
        if (img.pixel(col, row) != qRgb(0, 0, 0))
            return false;
    return true;
}

void press(QWidget& w, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent e(QEvent::MouseButtonPress, at, w.mapToGlobal(at), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

TEST(DiagramMapping, PlacesTheAxisValuesOnTheirPixels) {
    struct Case {
        DiagramKind kind;
        double a, b;
        double col, row;
    };
    const Case cases[] = {
        {DiagramKind::xy, 0.0, 0.0, 46, 548},
        {DiagramKind::xy, 0.8, 0.9, 515, 19},
        {DiagramKind::uv, 0.1, 0.25, 47, 372},
        {DiagramKind::uv, 0.45, 0.40, 895, 9},
    };
    for (const auto& c : cases) {
        const DiagramMapping& m = diagramMapping(c.kind);
        const auto p = m.toPixel(c.a, c.b);
        EXPECT_NEAR(p[0], c.col, 1e-9);
        EXPECT_NEAR(p[1], c.row, 1e-9);
        const auto back = m.fromPixel(c.col, c.row);
        EXPECT_NEAR(back[0], c.a, 1e-12);
        EXPECT_NEAR(back[1], c.b, 1e-12);
    }
    EXPECT_EQ(xyMapping().width, 533);
    EXPECT_EQ(xyMapping().height, 599);
    EXPECT_EQ(uvMapping().width, 915);
    EXPECT_EQ(uvMapping().height, 412);
}

TEST(ChromaDiagram, CrosshairCrossesThePlottedPixelReadBackFromThePicture) {
    uiApp();
    struct Case {
        DiagramKind kind;
        double a, b;
        int col, row;
    };
    const Case cases[] = {
        // 46 + 586.25 * 0.4 = 280.5 and 548 - 587.78 * 0.45 = 283.5: halves to even
        {DiagramKind::xy, 0.4, 0.45, 280, 284},
        {DiagramKind::xy, 0.3127, 0.3290, 229, 355},
        // 47 + 2422.86 * 0.1 = 289.29, 372 - 2420 * 0.05 = 251
        {DiagramKind::uv, 0.2, 0.3, 289, 251},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        ChromaDiagram d(c.kind);
        EXPECT_EQ(d.size(), QSize(d.mapping().width, d.mapping().height));
        d.plot(c.a, c.b, false);
        ASSERT_TRUE(d.crosshair());
        EXPECT_EQ((*d.crosshair())[0], c.col);
        EXPECT_EQ((*d.crosshair())[1], c.row);
        const QImage img = rendered(d);
        EXPECT_TRUE(rowIsBlack(img, c.row));
        EXPECT_TRUE(columnIsBlack(img, c.col));
        EXPECT_FALSE(rowIsBlack(img, c.row - 1));
        EXPECT_FALSE(rowIsBlack(img, c.row + 1));
        EXPECT_FALSE(columnIsBlack(img, c.col - 1));
        EXPECT_FALSE(columnIsBlack(img, c.col + 1));
    }
}

TEST(ChromaDiagram, ANewPlotClearsThePreviousCrosshair) {
    uiApp();
    ChromaDiagram d(DiagramKind::xy);
    d.plot(0.4, 0.45, false);
    d.plot(0.3127, 0.3290, false);
    const QImage img = rendered(d);
    EXPECT_FALSE(rowIsBlack(img, 284));
    EXPECT_FALSE(columnIsBlack(img, 280));
}

TEST(ChromaDiagram, GamutTriangleOnlyOnTheXyDiagramWhenAsked) {
    uiApp();
    ChromaDiagram xy(DiagramKind::xy);
    xy.plot(0.4, 0.45, true);
    EXPECT_TRUE(xy.gamutShown());
    // The red corner (0.64, 0.33) at 46 + 375.2, 548 - 193.97.
    const QImage img = rendered(xy);
    EXPECT_EQ(img.pixel(421, 354), qRgb(60, 60, 60));
    xy.plot(0.4, 0.45, false);
    EXPECT_NE(rendered(xy).pixel(421, 354), qRgb(60, 60, 60));

    ChromaDiagram uv(DiagramKind::uv);
    uv.plot(0.2, 0.3, true);
    EXPECT_FALSE(uv.gamutShown());
}

TEST(ChromaDiagram, HeldOrUnplaceablePointsLeaveThePictureAsItWas) {
    uiApp();
    ChromaDiagram d(DiagramKind::xy);
    d.plot(0.4, 0.45, false);
    const QImage before = rendered(d);
    d.setHeld(true);
    d.plot(0.3, 0.3, false);
    EXPECT_EQ(rendered(d), before);
    d.setHeld(false);
    d.plot(std::numeric_limits<double>::quiet_NaN(), 0.3, false);
    d.plot(1e6, 0.3, false);  // beyond 16-bit pixel positions
    EXPECT_EQ(rendered(d), before);
}

// A diagram in a shown window, away from the window's corner.
struct ShownDiagram {
    explicit ShownDiagram(DiagramKind kind) {
        diagram = new ChromaDiagram(kind, &window);
        diagram->move(7, 5);
        window.resize(diagram->width() + 20, diagram->height() + 20);
        window.show();
        test::settle();
    }
    test::UiAppGuard appGuard;
    QWidget window;
    ChromaDiagram* diagram = nullptr;
};

struct Plot {
    double a, b;
    bool gamut;
};

TEST(ChromaDiagram, AfterEveryPlotTheWindowShowsWhatAWholeDrawingOfThatPointShows) {
    struct Case {
        DiagramKind kind;
        std::vector<Plot> plots;
    };
    const double px = 1.0 / 586.25;  // one column of the xy picture
    const Case cases[] = {
        {DiagramKind::xy,
         {{0.3127, 0.3290, true},
          {0.3127, 0.3400, true},       // the row moves
          {0.3227, 0.3400, true},       // the column moves
          {0.3227 + px, 0.3400, true},  // by one pixel
          {0.3227 + px, 0.3400 + px, true},
          {0.64, 0.33, true},  // onto the triangle's corners and sides
          {0.15, 0.06, true},
          {0.30, 0.60, true},
          {0.45, 0.45, true},
          {0.70, 0.10, true},  // outside it
          {0.70, 0.10, false},
          {0.30, 0.30, false},
          {0.30, 0.30, true},
          {0.31, 0.31, true}}},
        {DiagramKind::xy, {{0.40, 0.45, false}, {0.41, 0.46, false}, {0.05, 0.85, false}}},
        // v = 0.45 puts the row above the picture: only the column shows.
        {DiagramKind::uv,
         {{0.20, 0.30, false},
          {0.21, 0.30, false},
          {0.21, 0.31, false},
          {0.30, 0.45, false},
          {0.20, 0.30, false}}},
    };
    for (const auto& c : cases) {
        ShownDiagram shown(c.kind);
        for (const Plot& p : c.plots) {
            SCOPED_TRACE(testing::Message() << p.a << ", " << p.b << (p.gamut ? " gamut" : ""));
            shown.diagram->plot(p.a, p.b, p.gamut);
            test::settle();
            ChromaDiagram whole(c.kind);
            whole.plot(p.a, p.b, p.gamut);
            EXPECT_EQ(test::onScreen(shown.diagram), test::drawnWhole(&whole));
        }
    }
}

TEST(ChromaDiagram, ASteadyPointRepaintsNothingAndAMovedOneOnlyItsLines) {
    ShownDiagram shown(DiagramKind::xy);
    ChromaDiagram& d = *shown.diagram;
    d.plot(0.3127, 0.3290, true);
    test::settle();
    const auto at = *d.crosshair();
    test::PaintWatch watch(&d);

    // Within the same pixel.
    d.plot(0.3127 + 1e-5, 0.3290 - 1e-5, true);
    ASSERT_EQ(*d.crosshair(), at);
    test::settle();
    EXPECT_EQ(watch.events, 0);

    struct Case {
        double a, b;
    };
    // The column, the row, both; the lines cross the triangle's sides.
    const Case moves[] = {{0.3300, 0.3290}, {0.3300, 0.3500}, {0.2500, 0.2500}};
    for (const auto& m : moves) {
        SCOPED_TRACE(testing::Message() << m.a << ", " << m.b);
        const auto from = *d.crosshair();
        d.plot(m.a, m.b, true);
        const auto to = *d.crosshair();
        watch.clear();
        test::settle();
        // The old and new lines that moved are repainted, and nothing more
        // than two pixels away from them.
        QRegion moved;
        QRegion near;
        for (const int col : {from[0], to[0]})
            if (from[0] != to[0]) {
                moved += QRect(col, 0, 1, d.height());
                near += QRect(col - 2, 0, 5, d.height());
            }
        for (const int row : {from[1], to[1]})
            if (from[1] != to[1]) {
                moved += QRect(0, row, d.width(), 1);
                near += QRect(0, row - 2, d.width(), 5);
            }
        ASSERT_FALSE(moved.isEmpty());
        EXPECT_TRUE(moved.subtracted(watch.painted).isEmpty());
        EXPECT_TRUE(watch.painted.subtracted(near).isEmpty())
            << "painted beyond the lines: " << test::areaOf(watch.painted.subtracted(near));
    }
}

TEST(ChromaDiagram, MouseDownSendsTheChromaticityUnderTheMouse) {
    uiApp();
    struct Case {
        DiagramKind kind;
        QPointF at;
        Qt::MouseButton button;
        double a, b;
    };
    const Case cases[] = {
        {DiagramKind::xy, {46, 548}, Qt::LeftButton, 0.0, 0.0},
        {DiagramKind::xy, {515, 19}, Qt::RightButton, 0.8, 0.9},
        {DiagramKind::uv, {47, 372}, Qt::LeftButton, 0.1, 0.25},
        {DiagramKind::uv, {289, 251}, Qt::MiddleButton, 0.1 + 242.0 * 0.35 / 848, 0.30},
    };
    for (const auto& c : cases) {
        ChromaDiagram d(c.kind);
        int calls = 0;
        double a = -1, b = -1;
        bool useUV = false;
        d.onClicked = [&](double a_, double b_, bool uv_) {
            ++calls;
            a = a_;
            b = b_;
            useUV = uv_;
        };
        press(d, c.at, c.button);
        EXPECT_EQ(calls, 1);
        EXPECT_NEAR(a, c.a, 1e-12);
        EXPECT_NEAR(b, c.b, 1e-12);
        EXPECT_EQ(useUV, c.kind == DiagramKind::uv);
    }
}

// The main window's graph set: plots go to the diagram cbXyUv selects.
class MeterGraphsTest : public testing::Test {
  protected:
    MeterGraphsTest() {
        uiApp();
        cmbDisplay = new QComboBox(&window);
        cmbDisplay->addItems({"uv", "xy", "Bars"});
        cbXyUv = new QCheckBox("xy", &window);
        graphs =
            std::make_unique<MeterGraphs>(&window, cmbDisplay, cbXyUv,
                                          DisplayEnvironment{[] { return QSize(800, 700); },
                                                             [this](const QSize& s) { kept = s; }});
        cmbDisplay->setCurrentIndex(2);  // as the window's load does
    }
    test::UiAppGuard appGuard;
    QWidget window;
    QComboBox* cmbDisplay = nullptr;
    QCheckBox* cbXyUv = nullptr;
    QSize kept;
    std::unique_ptr<MeterGraphs> graphs;
};

TEST_F(MeterGraphsTest, PlotsXyOrUv) {
    Chromaticity values{0.4, 0.45, 0.2, 0.3};
    graphs->plot(values, true, false);
    ASSERT_TRUE(graphs->picChroma()->crosshair());
    EXPECT_EQ(*graphs->picChroma()->crosshair(), (std::array<std::int16_t, 2>{280, 284}));
    EXPECT_TRUE(graphs->picChroma()->gamutShown());
    EXPECT_FALSE(graphs->picUVspace()->crosshair());

    // The uv picture is drawn in the xy picture's width, 533 of its 915
    // pixels: the mark where the design has it (289, 251), scaled.
    cmbDisplay->setCurrentIndex(0);  // "uv"
    graphs->plot(values, true, false);
    ASSERT_TRUE(graphs->picUVspace()->crosshair());
    const auto mark = *graphs->picUVspace()->crosshair();
    EXPECT_NEAR(mark[0], 289 * 533.0 / 915.0, 1.0);
    EXPECT_NEAR(mark[1], 251 * 533.0 / 915.0, 1.0);

    // held: nothing moves
    values.u = 0.3;
    graphs->plot(values, true, true);
    EXPECT_EQ(*graphs->picUVspace()->crosshair(), mark);
}

TEST_F(MeterGraphsTest, TheAreaNeedsTheRoomOfWhatItShows) {
    // Bars and xy take the xy picture's room; the wider uv picture is drawn
    // in the same width (533 x 239 of its 915 x 412), so the window keeps
    // its width in every view.
    EXPECT_EQ(graphs->displayArea()->minimumSizeHint(), QSize(533, 599));
    cmbDisplay->setCurrentIndex(1);
    EXPECT_EQ(graphs->displayArea()->minimumSizeHint(), QSize(533, 599));
    EXPECT_EQ(kept, QSize(800, 700));
    cmbDisplay->setCurrentIndex(0);
    EXPECT_EQ(graphs->displayArea()->minimumSizeHint(), QSize(533, 239));
    EXPECT_EQ(kept, QSize(800, 700));
}

TEST_F(MeterGraphsTest, ClicksOnEitherDiagramReachTheOwner) {
    std::vector<std::tuple<double, double, bool>> got;
    graphs->onChromaticityClicked = [&](double a, double b, bool uv) {
        got.emplace_back(a, b, uv);
    };
    press(*graphs->picChroma(), {46, 548});
    // u = 0.1, v = 0.25 lie at (47, 372) of the uv design, scaled by 533/915.
    press(*graphs->picUVspace(), QPointF(static_cast<double>(std::lround(47 * 533.0 / 915.0)),
                                         static_cast<double>(std::lround(372 * 533.0 / 915.0))));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(std::get<0>(got[0]), 0.0, 1e-12);
    EXPECT_FALSE(std::get<2>(got[0]));
    EXPECT_NEAR(std::get<1>(got[1]), 0.25, 0.002);  // within a pixel
    EXPECT_TRUE(std::get<2>(got[1]));
}

TEST_F(MeterGraphsTest, EachUpdateReachesItsOwnGraph) {
    std::array<double, 3> codes{255, 0, 0};
    std::array<double, 3> xyz{15000, 0, 0};
    std::array<double, 3> srgb{100, 0, 0};
    graphs->updateRgbCodes(codes, true);
    graphs->updateXyz(xyz, true);
    graphs->updateSrgb(srgb, 255, true);
    graphs->setSrgbCaption("sRGB");
    EXPECT_EQ(graphs->rgbFrame()->findChild<QLabel*>("lblRGB_0")->text(), "500");
    EXPECT_EQ(graphs->xyzFrame()->findChild<QLabel*>("lblXYZ_0")->text(), "20k");
    EXPECT_EQ(graphs->srgbGraph()->controls().labels[0]->text(), "200");
    EXPECT_EQ(graphs->srgbGraph()->caption(), "sRGB");
    EXPECT_EQ(graphs->frmBars()->objectName(), "frmBars");
}

}  // namespace
}  // namespace chroma
