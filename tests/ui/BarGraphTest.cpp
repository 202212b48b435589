// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QWidget>
#include <array>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "MeterGraphs.h"
#include "PaintWatch.h"
#include "UiTestApp.h"
#include "ucBarGraph.h"

namespace chroma {
namespace {

using test::uiApp;

// The style shades the inside of a frame a little: a few steps of 255.
bool nearColour(const QColor& seen, const QColor& set) {
    return std::abs(seen.red() - set.red()) <= 4 && std::abs(seen.green() - set.green()) <= 4 &&
           std::abs(seen.blue() - set.blue()) <= 4;
}

TEST(clsUpdateBarGraphs, PlacesLinesLabelsAndBarsOnTheOwnersControls) {
    uiApp();
    QWidget owner;
    const auto c = buildBarGraphControls(&owner, "picXYZ", "lnXYZ", "lblXYZ");
    EXPECT_EQ(owner.findChild<QLabel*>("lblXYZ_0")->text(), "100k");
    const BarGeometry g = measureBarGeometry(c);
    clsUpdateBarGraphs graph;
    graph.init(c.bars, c.labels, c.lines, g.barLength, g.barLeft, g.labelOffset);

    std::array<double, 3> xyz{15000, 7500, -2};
    graph.updateBarGraphs(xyz, true);
    EXPECT_EQ(xyz[2], 0.0);
    EXPECT_EQ(c.labels[0]->text(), "20k");
    EXPECT_EQ(c.labels[1]->text(), "10k");
    EXPECT_EQ(c.labels[2]->text(), "5k");
    // lines at 1/2 and 1/4 of the bar; labels follow them; line 0 stays
    EXPECT_EQ(c.lines[0]->x(), g.barLeft + g.barLength);
    EXPECT_EQ(c.lines[1]->x(), g.barLeft + g.barLength / 2);
    EXPECT_EQ(c.lines[2]->x(), g.barLeft + g.barLength / 4);
    EXPECT_EQ(c.lines[1]->x() - c.labels[1]->x(), g.labelOffset);
    EXPECT_EQ(c.lines[2]->x() - c.labels[2]->x(), g.labelOffset);
    EXPECT_EQ(c.bars[0]->width(), g.barLength * 15000 / 20000);
    EXPECT_EQ(c.bars[1]->width(), g.barLength * 7500 / 20000);
    EXPECT_EQ(c.bars[2]->width(), 0);

    // locked: the scale stays, the bar runs past the full-scale line
    std::array<double, 3> more{40000, 0, 0};
    graph.updateBarGraphs(more, false);
    EXPECT_EQ(c.labels[0]->text(), "20k");
    EXPECT_EQ(c.bars[0]->width(), 2 * g.barLength);
}

TEST(clsUpdateBarGraphs, ReportsAnUpdateBeforeInit) {
    clsUpdateBarGraphs graph;
    std::array<double, 3> v{1, 2, 3};
    EXPECT_THROW(graph.updateBarGraphs(v, true), std::logic_error);
}

TEST(ucBarGraph, OwnsItsFrameCaptionColourAndScale) {
    uiApp();
    ucBarGraph graph;
    auto* frame = graph.findChild<QGroupBox*>("frmLabel");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(graph.caption(), "Bar Graph");
    graph.setCaption("sRGB: Grey dxy=0.01");
    EXPECT_EQ(frame->title(), "sRGB: Grey dxy=0.01");
    graph.setBackColor(10 + 256 * 20 + 65536 * 30);
    EXPECT_EQ(graph.backColor(), QColor(10, 20, 30));
    // Left of the bars, below the captions: the frame's colour.
    EXPECT_TRUE(nearColour(frame->grab().toImage().pixelColor(6, 60), QColor(10, 20, 30)));

    std::array<double, 3> srgb{255, 128, 0};
    graph.updateBarGraphs(srgb, true);
    const auto& c = graph.controls();
    EXPECT_EQ(c.labels[0]->text(), "500");
    EXPECT_EQ(c.labels[1]->text(), "200");
    EXPECT_EQ(c.labels[2]->text(), "100");
    const BarGeometry g = graph.logic().geometry();
    EXPECT_EQ(c.lines[1]->x(), g.barLeft + 2 * g.barLength / 5);
    EXPECT_EQ(c.bars[0]->width(), g.barLength * 255 / 500);
    EXPECT_EQ(graph.findChild<QWidget*>("picRGB_0"), c.bars[0]);
}

TEST(ucBarGraph, LinesAndLabelsStandOutOnTheDesktopsPaletteAndOnTheFill) {
    uiApp();
    // A graph on a dark desktop: its lines are drawn in the palette's text
    // colour, not in black on the dark window.
    QGroupBox box("XYZ");
    QPalette dark = box.palette();
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    box.setPalette(dark);
    const auto c = buildBarGraphControls(&box, "picXYZ", "lnXYZ", "lblXYZ");
    const QImage shown = box.grab().toImage();
    for (QWidget* line : c.lines)
        EXPECT_EQ(shown.pixelColor(line->x(), line->y() + line->height() - 2),
                  QColor(230, 230, 230));

    // The sRGB graph's caption, labels and lines over its fill: white on a
    // dark colour, black on a light one.
    ucBarGraph graph;
    const auto textOver = [&](std::int32_t packed) {
        graph.setBackColor(packed);
        return graph.controls().labels[0]->palette().color(QPalette::WindowText);
    };
    EXPECT_EQ(textOver(64 * 65536), QColor(Qt::white));       // dark blue
    EXPECT_EQ(textOver(0xF0F0F0), QColor(Qt::black));         // light grey
    EXPECT_EQ(textOver(255 + 256 * 255), QColor(Qt::black));  // yellow
}

// The main window's bars shown, as the window shows them, fed one reading
// at a time.
struct ShownBars {
    ShownBars() {
        // The display switch's controls elsewhere, not over the graphs.
        auto* cmbDisplay = new QComboBox(&controls);
        cmbDisplay->addItems({"uv", "xy", "Bars"});
        graphs = std::make_unique<MeterGraphs>(&window, cmbDisplay, new QCheckBox(&controls),
                                               DisplayEnvironment{});
        cmbDisplay->setCurrentIndex(2);
        window.resize(graphs->displayArea()->sizeHint());
    }
    void show() {
        window.show();
        test::settle();
    }
    struct Reading {
        std::array<double, 3> codes, xyz, srgb;
        std::int32_t colour;
    };
    void feed(Reading r, bool autoRangeOn) {
        graphs->updateRgbCodes(r.codes, autoRangeOn);
        graphs->updateXyz(r.xyz, autoRangeOn);
        graphs->updateSrgb(r.srgb, r.colour, autoRangeOn);
        test::settle();
    }
    QImage picture() const { return test::onScreen(graphs->frmBars()); }

    test::UiAppGuard appGuard;
    QWidget controls;
    QWidget window;
    std::unique_ptr<MeterGraphs> graphs;
};

TEST(ShownBarGraphs, ASteadyReadingRepaintsNothingAndANewColourReachesTheFrame) {
    ShownBars shown;
    shown.show();
    shown.feed({{41000, 30500, 12000}, {820, 760, 330}, {255, 196, 140}, 0x8cc4ff}, true);
    test::PaintWatch watch(&shown.window);
    // Less than a pixel of any bar, the same scales and colour.
    shown.feed({{41000.3, 30499.8, 12000.1}, {820.01, 760, 330}, {255, 196.1, 140}, 0x8cc4ff},
               true);
    EXPECT_EQ(watch.events, 0);
    shown.feed({{41000.3, 30499.8, 12000.1}, {820.01, 760, 330}, {255, 196.1, 140}, 0x8cc4ff},
               false);
    EXPECT_EQ(watch.events, 0);

    // Another colour does reach the sRGB frame and the screen, every time.
    ucBarGraph* srgb = shown.graphs->srgbGraph();
    for (const auto& [packed, colour] : {std::pair{0x102030, QColor(0x30, 0x20, 0x10)},
                                         std::pair{0x8cc4ff, QColor(0xff, 0xc4, 0x8c)}}) {
        shown.feed({{41000, 30500, 12000}, {820, 760, 330}, {255, 196, 140}, packed}, false);
        EXPECT_EQ(srgb->backColor(), colour);
        EXPECT_TRUE(nearColour(test::onScreen(srgb).pixelColor(6, 60), colour));
        EXPECT_EQ(test::onScreen(srgb), test::drawnWhole(srgb));
    }
}

// The noise of the sensor moves the colour by a step of 255: the frame keeps
// the colour shown until the colour differs by a just noticeable difference
// (CIE 1976 ΔE*ab of 1). Greys: L* of 128, 129, 130, 131 of 255 is 53.59,
// 53.98, 54.37, 54.76, so 131 is the first grey from 128 a person tells
// apart; two steps of red alone are ΔE 0.8, one of blue 0.6.
TEST(ShownBarGraphs, TheSrgbFrameTakesOnlyAColourAPersonTellsFromTheOneShown) {
    ShownBars shown;
    shown.show();
    ucBarGraph* srgb = shown.graphs->srgbGraph();
    const auto grey = [](int v) { return v + 256 * v + 65536 * v; };
    shown.feed({{41000, 30500, 12000}, {820, 760, 330}, {128, 128, 128}, grey(128)}, true);
    EXPECT_EQ(srgb->backColor(), QColor(128, 128, 128));
    test::PaintWatch watch(srgb);
    for (int v : {129, 130, 129, 128 + 65536})
        shown.feed({{41000, 30500, 12000}, {820, 760, 330}, {128, 128, 128}, grey(128) + v - 128},
                   true);
    shown.feed({{41000, 30500, 12000}, {820, 760, 330}, {128, 128, 128}, grey(130)}, true);
    EXPECT_EQ(srgb->backColor(), QColor(128, 128, 128));
    EXPECT_EQ(watch.events, 0);
    shown.feed({{41000, 30500, 12000}, {820, 760, 330}, {128, 128, 128}, grey(131)}, true);
    EXPECT_EQ(srgb->backColor(), QColor(131, 131, 131));
    EXPECT_GT(watch.events, 0);
    EXPECT_TRUE(nearColour(test::onScreen(srgb).pixelColor(6, 60), QColor(131, 131, 131)));
}

TEST(ShownBarGraphs, ABarRepaintsOnlyWhereItGrewOrShrankAndUncoversItsFrame) {
    // XYZ on a 2k scale chosen by the first reading, then kept: its red bar
    // shrinks past the lines, shrinks to nothing, grows, and runs past the
    // full scale.
    const ShownBars::Reading first{{41000, 30500, 12000}, {1500, 760, 330}, {255, 196, 140}, 0};
    const double steps[] = {1200, 300, 0, 900, 2500, 1999};
    ShownBars shown;
    shown.show();
    shown.feed(first, true);
    QWidget* bar = shown.graphs->xyzFrame()->findChild<QWidget*>("picXYZ_0");
    ASSERT_NE(bar, nullptr);
    for (const double x : steps) {
        SCOPED_TRACE(x);
        ShownBars::Reading r = first;
        r.xyz[0] = x;
        const QRect before(bar->mapTo(&shown.window, QPoint(0, 0)), bar->size());
        test::PaintWatch watch(&shown.window);
        shown.feed(r, false);
        const QRect after(bar->mapTo(&shown.window, QPoint(0, 0)), bar->size());
        const QRegion changed = QRegion(before).xored(after);
        EXPECT_EQ(test::describe(watch.painted), test::describe(changed));

        // As a window given this reading at once draws it.
        ShownBars whole;
        whole.feed(first, true);
        whole.feed(r, false);
        whole.show();
        EXPECT_EQ(shown.picture(), whole.picture());
    }
}

}  // namespace
}  // namespace chroma
