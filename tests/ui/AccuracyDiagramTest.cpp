// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "AccuracyDiagram.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "UiTestApp.h"

namespace chroma {
namespace {

using test::uiApp;

// The u′v′ picture at its design size: u′ = 0.10 at column 47, u′ = 0.40
// at column 647; v′ = 0.35 at row 515, v′ = 0.60 at row 15.
double column(double u) {
    return 47.0 + (u - 0.10) * (647.0 - 47.0) / (0.40 - 0.10);
}
double row(double v) {
    return 515.0 - (v - 0.35) * (515.0 - 15.0) / (0.60 - 0.35);
}

// A light a little off its reference, as a sensor reads it (D65: u′ 0.1978,
// v′ 0.4683).
const AccuracyPoint kLight{"D65", 0.1978, 0.4683, 0.2019, 0.4711};

bool near(QRgb a, QRgb b, int tolerance = 8) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

bool dark(QRgb c) {
    return std::max({qRed(c), qGreen(c), qBlue(c)}) < 90;
}

// The pixel holding a position.
QRgb at(const QImage& img, double col, double r) {
    return img.pixel(static_cast<int>(std::floor(col)), static_cast<int>(std::floor(r)));
}

// Whether a black ring of about four pixels' radius lies around a position:
// on each of its four sides a pixel 3 to 5 pixels away that is dark now and
// was not on the bare picture.
bool ringAround(const QImage& drawn, const QImage& bare, double col, double r) {
    const int directions[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& d : directions) {
        bool found = false;
        for (int distance = 3; distance <= 5 && !found; ++distance)
            for (int side = -1; side <= 1 && !found; ++side) {
                const int x = static_cast<int>(std::floor(col + d[0] * distance + d[1] * side));
                const int y = static_cast<int>(std::floor(r + d[1] * distance + d[0] * side));
                found = dark(drawn.pixel(x, y)) && !dark(bare.pixel(x, y));
            }
        if (!found)
            return false;
    }
    return true;
}

TEST(AccuracyDiagram, PixelOfFollowsTheMappingAndScalesWithTheWidget) {
    uiApp();
    AccuracyDiagram w;
    struct Case {
        double u, v;
    };
    const Case cases[] = {{0.10, 0.35}, {0.40, 0.60}, {0.25, 0.475}, {0.1978, 0.4683}};
    EXPECT_EQ(w.size(), QSize(670, 555));
    // On a small screen it may shrink to three fifths.
    EXPECT_EQ(w.minimumSizeHint(), QSize(402, 333));
    for (const auto& c : cases) {
        const QPointF p = w.pixelOf(c.u, c.v);
        EXPECT_NEAR(p.x(), column(c.u), 1e-9) << c.u;
        EXPECT_NEAR(p.y(), row(c.v), 1e-9) << c.v;
    }
    EXPECT_NEAR(w.pixelOf(0.25, 0.475).x(), 347.0, 1e-9);
    EXPECT_NEAR(w.pixelOf(0.25, 0.475).y(), 265.0, 1e-9);

    // Twice the size: every position twice as far from the corner. Taller
    // than its aspect, the picture keeps it and sits in the middle.
    struct Size {
        int w, h;
        double offsetY;
    };
    for (const Size s : {Size{1340, 1110, 0.0}, Size{1340, 1300, 95.0}}) {
        w.resize(s.w, s.h);
        for (const auto& c : cases) {
            const QPointF p = w.pixelOf(c.u, c.v);
            EXPECT_NEAR(p.x(), 2.0 * column(c.u), 1e-9) << s.h << " " << c.u;
            EXPECT_NEAR(p.y(), 2.0 * row(c.v) + s.offsetY, 1e-9) << s.h << " " << c.v;
        }
    }
}

TEST(AccuracyDiagram, DrawsTheReadingDotAndTheReferenceRing) {
    uiApp();
    AccuracyDiagram w;
    const QImage bare = w.picture();
    struct Case {
        bool checking;
        QRgb centre;  // the reading's dot, at its middle
    };
    for (const Case c : {Case{true, 0xffb00000}, Case{false, 0xffffffff}}) {
        AccuracyPoint light = kLight;
        light.checking = c.checking;
        w.setPoints({light});
        ASSERT_EQ(w.points().size(), 1u);
        const QImage img = w.picture();
        EXPECT_TRUE(near(at(img, column(0.2019), row(0.4711)), c.centre)) << c.checking;
        EXPECT_TRUE(ringAround(img, bare, column(0.1978), row(0.4683))) << c.checking;
    }
    // The grown picture carries the marks to their scaled places.
    w.setPoints({kLight});
    w.resize(1340, 1110);
    const QImage grown = w.picture();
    EXPECT_EQ(grown.size(), QSize(1340, 1110));
    EXPECT_TRUE(near(at(grown, 2 * column(0.2019), 2 * row(0.4711)), 0xffb00000));
}

TEST(AccuracyDiagram, MagnifiedArrowsGrowFromTheReferenceAndSaySo) {
    uiApp();
    AccuracyDiagram w;
    const QImage bare = w.picture();
    w.setPoints({kLight});
    const QImage plain = w.picture();
    // The caption's corner: the top right of the frame.
    const QRect corner(400, 15, 247, 30);
    for (const double m : {1.0, 10.0, 25.0}) {
        w.setMagnification(m);
        EXPECT_EQ(w.magnification(), m);
        const QImage img = w.picture();
        const double u = 0.1978 + m * (0.2019 - 0.1978);
        const double v = 0.4683 + m * (0.4711 - 0.4683);
        EXPECT_TRUE(near(at(img, column(u), row(v)), 0xffb00000)) << m;
        // The reference stays where it is.
        EXPECT_TRUE(ringAround(img, bare, column(0.1978), row(0.4683))) << m;
        EXPECT_EQ(img.copy(corner) != plain.copy(corner), m != 1.0) << m;
    }
    // Nonsense leaves the magnification as it was.
    for (const double bad : {0.0, -2.0, std::nan("")}) {
        w.setMagnification(bad);
        EXPECT_EQ(w.magnification(), 25.0);
    }
}

TEST(AccuracyDiagram, PointsBeyondTheDiagramAreDrawnOnItsEdge) {
    uiApp();
    AccuracyDiagram w;
    struct Case {
        AccuracyPoint point;
        double col, r;  // where the reading's dot lies
    };
    const Case cases[] = {
        {{"red", 0.30, 0.45, 0.60, 0.30}, 647.0, 515.0},
        {{"green", 0.30, 0.45, 0.05, 0.65}, 47.0, 15.0},
        {{"deep red", 0.45, 0.50, 0.47, 0.51}, 647.0, row(0.51)},
    };
    for (const auto& c : cases) {
        w.setPoints({c.point});
        EXPECT_TRUE(near(at(w.picture(), c.col, c.r), 0xffb00000)) << c.point.name;
    }
}

TEST(AccuracyDiagram, FittedReadingsAreDrawnInBlueUntilCleared) {
    uiApp();
    AccuracyDiagram w;
    w.setPoints({kLight});
    w.setFittedPoints({{"D65", 0.1978, 0.4683, 0.1960, 0.4660}});
    QImage img = w.picture();
    EXPECT_TRUE(near(at(img, column(0.2019), row(0.4711)), 0xffb00000));
    EXPECT_TRUE(near(at(img, column(0.1960), row(0.4660)), 0xff0030c0));

    w.setFittedPoints({});
    img = w.picture();
    EXPECT_FALSE(near(at(img, column(0.1960), row(0.4660)), 0xff0030c0, 60));
    EXPECT_TRUE(near(at(img, column(0.2019), row(0.4711)), 0xffb00000));
}

// The tolerance circle around each reference has the tolerance's radius,
// magnified with the arrows: a Δu′v′ of 0.005 drawn five times is 50 pixels.
TEST(AccuracyDiagram, TheToleranceCircleHasTheToleranceAsRadius) {
    uiApp();
    AccuracyDiagram w;
    w.setMagnification(5.0);
    w.setPoints({kLight});
    const QImage plain = w.picture();
    w.setTolerance(0.005);
    EXPECT_EQ(w.tolerance(), 0.005);
    const QImage img = w.picture();
    // Pixels changed by the circle, by their distance from the reference.
    const double cx = column(0.1978), cy = row(0.4683);
    int onCircle = 0, elsewhere = 0;
    for (int y = static_cast<int>(cy) - 80; y <= static_cast<int>(cy) + 80; ++y)
        for (int x = static_cast<int>(cx) - 80; x <= static_cast<int>(cx) + 80; ++x) {
            if (img.pixel(x, y) == plain.pixel(x, y))
                continue;
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            ++(std::abs(d - 50.0) <= 2.0 ? onCircle : elsewhere);
        }
    EXPECT_GT(onCircle, 60);
    EXPECT_EQ(elsewhere, 0);
    // Nonsense leaves it; 0 takes it away.
    for (const double bad : {-0.001, std::nan("")}) {
        w.setTolerance(bad);
        EXPECT_EQ(w.tolerance(), 0.005);
    }
    w.setTolerance(0.0);
    const QImage none = w.picture();
    EXPECT_EQ(none.copy(0, 100, 670, 455), plain.copy(0, 100, 670, 455));
}

}  // namespace
}  // namespace chroma
