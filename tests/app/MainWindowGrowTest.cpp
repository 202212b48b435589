// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The main window maximised or on the full screen: the bar graphs and the
// diagram grow into the room, the diagram keeps its aspect and its marks
// follow it; back to normal, every size is the design one again. The
// offscreen screen is made 1600 x 1000 here, larger than the normal window.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MeterGraphs.h"
#include "OffscreenScreen.h"
#include "ProgramBench.h"

using namespace chroma;

namespace {

// Before the application is made: a 1600 x 1000 screen for the offscreen platform.
const bool kLargeScreen = test::useOffscreenScreen("grow", 1600, 1000);

using Bench = test::ProgramBench;

void settle() {
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// The size the resize rule holds the normal window at: a resize by the user
// is answered with the kept size (never smaller than the layout needs).
QSize heldSize(QWidget& window) {
    window.resize(window.size() - QSize(10, 10));
    settle();
    return window.size();
}

// What the bar graphs show: the place of every line and scale label, of
// every bar (its width apart: the readings go on) and the captions.
struct BarsShown {
    std::vector<QRect> places;
    std::vector<int> barWidths;
    std::vector<QString> captions;
    QSize srgb;
};

void expectSame(const BarsShown& now, const BarsShown& before) {
    EXPECT_EQ(now.places, before.places);
    EXPECT_EQ(now.captions, before.captions);
    EXPECT_EQ(now.srgb, before.srgb);
    ASSERT_EQ(now.barWidths.size(), before.barWidths.size());
    for (std::size_t i = 0; i < now.barWidths.size(); ++i)
        EXPECT_NEAR(now.barWidths[i], before.barWidths[i], 1) << "bar " << i;
}

BarsShown barsShown(const Bench& b) {
    BarsShown s;
    for (const char* prefix : {"picRGB", "lnRGB", "lblRGB", "picXYZ", "lnXYZ", "lblXYZ"})
        for (int i = 0; i < 3; ++i) {
            const auto name = QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(i);
            auto* w = b.window->graphs().frmBars()->findChild<QWidget*>(name);
            EXPECT_TRUE(w) << name.toStdString();
            if (!w)
                continue;
            QRect place = w->geometry();
            if (prefix[0] == 'p') {  // a bar
                s.barWidths.push_back(place.width());
                place.setWidth(0);
            }
            s.places.push_back(place);
            if (auto* label = qobject_cast<QLabel*>(w))
                s.captions.push_back(label->text());
        }
    s.srgb = b.window->graphs().srgbGraph()->size();
    return s;
}

// The length of a full-scale XYZ bar: from the bars' left edge to line 0.
int fullScaleLength(const Bench& b) {
    auto* bar = b.control<QWidget>("picXYZ_0");
    auto* line = b.control<QWidget>("lnXYZ_0");
    return line->x() - bar->x();
}

}  // namespace

TEST(MainWindowGrow, MaximisedOrFullScreenTheGraphsGrowAndComeBackToTheirSizes) {
    ASSERT_TRUE(kLargeScreen) << "needs the offscreen platform";
    const struct {
        const char* name;
        bool fullScreen;  // through F11, else maximised
    } cases[] = {{"maximised", false}, {"full screen with F11", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(64, {}, "D65@500lx");
        b.window->show();
        settle();
        b.tick(5);
        // The normal window's sizes in the uv view and with the bars, as the
        // display switch sets them and the resize rule holds them.
        b.window->selectDisplay(0);
        settle();
        const QSize normalUv = heldSize(*b.window);
        b.window->selectDisplay(2);
        settle();
        const QSize normal = heldSize(*b.window);
        // One width in every view: the uv picture is drawn in the xy one's.
        ASSERT_EQ(normalUv.width(), normal.width());
        const BarsShown bars = barsShown(b);
        const int barLength = fullScaleLength(b);
        ASSERT_LT(normal.width(), 1400);

        if (c.fullScreen)
            b.control<QAction>("mnuFullScreen")->trigger();
        else
            b.window->showMaximized();
        settle();
        ASSERT_EQ(b.window->isFullScreen(), c.fullScreen);
        ASSERT_GT(b.window->width(), normal.width());
        b.tick(2);

        // The large readout grows too, each label with room for its text.
        auto* lux = b.control<QLabel>("lblLux");
        const int normalPoints = 20;
        EXPECT_GE(lux->font().pointSize(), normalPoints * 5 / 4);
        EXPECT_GE(lux->width(), QFontMetrics(lux->font()).horizontalAdvance(lux->text()));

        // The bars stretch with the window, and keep their scale.
        EXPECT_GT(fullScaleLength(b), barLength * 3 / 2);
        EXPECT_GT(b.window->graphs().srgbGraph()->width(), bars.srgb.width());
        EXPECT_GT(b.window->graphs().srgbGraph()->height(), bars.srgb.height());
        EXPECT_EQ(barsShown(b).captions, bars.captions);

        // The xy diagram grows with its aspect, and the point is marked where
        // the larger picture has it: x = 0 at 46/533 of the width, 0.8 at
        // 515/533; y = 0 at 548/599 of the height, 0.9 at 19/599.
        b.window->selectDisplay(1);
        settle();
        b.tick(2);
        ChromaDiagram* xy = b.window->graphs().picChroma();
        ASSERT_TRUE(xy->isVisible());
        const QSize grown = xy->size();
        EXPECT_GT(grown.width(), 533);
        EXPECT_GT(grown.height(), 599);
        EXPECT_LE(std::abs(grown.width() * 599.0 / 533.0 - grown.height()), 1.0)
            << grown.width() << "x" << grown.height();
        const double x = b.window->slotValues()[4];
        const double y = b.window->slotValues()[5];
        const double W = grown.width();
        const double H = grown.height();
        const double col = 469.0 / 0.8 / 533.0 * W * x + 46.0 / 533.0 * W;
        const double row = -529.0 / 0.9 / 599.0 * H * y + 548.0 / 599.0 * H;
        ASSERT_TRUE(xy->crosshair());
        EXPECT_NEAR((*xy->crosshair())[0], col, 0.5);
        EXPECT_NEAR((*xy->crosshair())[1], row, 0.5);
        // A click on the larger picture reads it with the same mapping.
        EXPECT_NEAR(xy->mapping().fromPixel(col, row)[0], x, 1e-9);
        // The picture is drawn at its size: the axis (y = 0) is a black row
        // one pixel high where the larger picture has it.
        const QImage picture = xy->grab().toImage();
        ASSERT_EQ(picture.size(), grown * xy->devicePixelRatio());
        const int axisRow = static_cast<int>(std::lround(548.0 / 599.0 * H));
        const int midCol =
            static_cast<int>(std::lround(0.4 * 469.0 / 0.8 / 533.0 * W + 46.0 / 533.0 * W));
        int blackRows = 0;
        for (int row = axisRow - 3; row <= axisRow + 3; ++row)
            blackRows += picture.pixel(midCol, row) == qRgb(0, 0, 0) ? 1 : 0;
        EXPECT_EQ(blackRows, 1);
        EXPECT_TRUE(picture.pixel(midCol, axisRow) == qRgb(0, 0, 0) ||
                    picture.pixel(midCol, axisRow - 1) == qRgb(0, 0, 0) ||
                    picture.pixel(midCol, axisRow + 1) == qRgb(0, 0, 0));

        // The uv view, chosen while grown: the window keeps its size now and
        // takes the uv width when it is back to normal.
        const QSize grownWindow = b.window->size();
        b.window->selectDisplay(0);
        settle();
        EXPECT_EQ(b.window->size(), grownWindow);
        ChromaDiagram* uv = b.window->graphs().picUVspace();
        EXPECT_GT(uv->width(), 915);
        EXPECT_LE(std::abs(uv->width() * 412.0 / 915.0 - uv->height()), 1.0);

        if (c.fullScreen)
            b.control<QAction>("mnuFullScreen")->trigger();
        else
            b.window->showNormal();
        settle();
        EXPECT_FALSE(b.window->isMaximized() || b.window->isFullScreen());
        EXPECT_EQ(heldSize(*b.window), normalUv);
        EXPECT_EQ(uv->size(), QSize(533, 239));  // in the xy picture's width
        EXPECT_EQ(xy->size(), QSize(533, 599));
        EXPECT_EQ(lux->font().pointSize(), normalPoints);
        b.window->selectDisplay(2);
        settle();
        EXPECT_EQ(heldSize(*b.window), normal);
        expectSame(barsShown(b), bars);
    }
}
