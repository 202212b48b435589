// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>

#include "ProgramIcon.h"
#include "QtApplication.h"

using namespace chroma;

// The icon as its SVG draws it, at every size a desktop asks for: the dark
// rounded square, corners left clear, the horseshoe's spectrum running from
// blue at its foot (bottom left) to green at its right tip (the gradient runs
// across the shape's box, bottom left to top right), the white crosshair in
// the middle.
TEST(ProgramIcon, DrawsTheHorseshoeAtEverySize) {
    test::application();
    const QIcon icon = programIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 32, 48, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage image = icon.pixmap(size, size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        const auto at = [&](double x, double y) {
            return image.pixelColor(static_cast<int>(x * size / 128.0),
                                    static_cast<int>(y * size / 128.0));
        };
        EXPECT_EQ(at(1, 1).alpha(), 0);  // outside the rounded square
        const QColor ground = at(112, 30);
        EXPECT_LT(ground.lightness(), 60);
        EXPECT_EQ(ground.alpha(), 255);
        if (size < 48)
            continue;  // the shape's colours need room
        const QColor foot = at(40, 92);
        EXPECT_GT(foot.blue(), foot.green()) << foot.name().toStdString();
        const QColor tip = at(96, 80);
        EXPECT_GT(tip.green(), tip.blue()) << tip.name().toStdString();
        EXPECT_GT(at(62, 58).lightness(), 170);  // the crosshair's upright
    }
}
