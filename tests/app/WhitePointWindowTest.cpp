// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The white point window inside the whole program on the simulated card: the
// "sRGB" menu, the chromaticity that every shown value offers, diagram clicks,
// and the grey reference and the calibration with the screen as the light.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <cmath>

#include "DisplayColour.h"
#include "MeterGraphs.h"
#include "ProgramBench.h"
#include "frmWhitePoint.h"

using namespace chroma;

namespace {

using Bench = test::ProgramBench;

std::int32_t packed(const Vector3f& rgb) {
    const auto c = [&](int i) {
        return static_cast<std::int32_t>(std::lround(rgb[static_cast<std::size_t>(i)]));
    };
    return c(0) + 256 * c(1) + 65536 * c(2);
}

void press(QWidget& w, QPoint at) {
    QMouseEvent e(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

}  // namespace

TEST(WhitePointInProgram, MenuShowsTheWindowWithTheMeasuredChromaticity) {
    Bench b;
    // before any measurement the menu sends 0, 0
    b.control<QAction>("mnu_WP")->trigger();
    frmWhitePoint* w = b.window->whitePoint();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "sRGB:Source");
    const std::int32_t first = w->patchColour();
    EXPECT_EQ(first, packed(*chromaToPatch(0.0f, 0.0f, false)));

    b.tick(3);
    // every shown value offers the chromaticity; the window ignores it (not
    // following the measurement) but keeps it for its scale slider
    EXPECT_EQ(w->patchColour(), first);
    const auto expected = chromaToPatch(static_cast<float>(b.window->slotValues()[4]),
                                        static_cast<float>(b.window->slotValues()[5]), false);
    ASSERT_TRUE(expected);
    w->findChild<QScrollBar*>(QStringLiteral("hscRGB_3"))->setValue(500);
    EXPECT_EQ(w->patchColour(), packed(*expected));

    w->cmdSetColor_Click(0);
    b.control<QAction>("mnu_WP")->trigger();
    EXPECT_EQ(w->patchColour(), packed(*expected));
}

TEST(WhitePointInProgram, DiagramClickPaintsThePatchOfTheClickedPoint) {
    Bench b;
    b.tick(3);
    EXPECT_FALSE(b.window->whitePoint()->isVisible());
    // x 0.3 at column 46 + 0.3 × 469 / 0.8, y 0.6 at row 548 − 0.6 × 529 / 0.9
    b.window->selectDisplay(1);
    press(*b.window->graphs().picChroma(), QPoint(222, 195));
    const auto green = chromaToPatch(0.3f, 0.6f, false);
    ASSERT_TRUE(green);
    const std::int32_t patch = b.window->whitePoint()->patchColour();
    EXPECT_NEAR(patch & 0xFF, (*green)[0], 3);
    EXPECT_NEAR((patch >> 8) & 0xFF, (*green)[1], 1);
    EXPECT_FALSE(b.window->whitePoint()->isVisible());  // created, not shown
}

TEST(WhitePointInProgram, ScreenGivesNoLightWhileTheWindowIsHidden) {
    Bench b(64, {}, "screen");
    frmWhitePoint* w = b.window->whitePoint();  // created, not shown
    w->cmdSetColor_Click(6);
    b.tick(5);
    EXPECT_NEAR(b.window->slotValues()[10], 0.0, 0.5);

    b.control<QAction>("mnu_WP")->trigger();
    w->cmdSetColor_Click(6);
    b.tick(5);
    // the display's white, as the card's sensor reads its LED backlight
    EXPECT_NEAR(b.window->slotValues()[10], 200.0, 8.0);

    w->hide();
    b.tick(5);
    EXPECT_NEAR(b.window->slotValues()[10], 0.0, 0.5);
    w->cmdSetColor_Click(1);  // a new patch on a hidden window lights nothing
    b.tick(5);
    EXPECT_NEAR(b.window->slotValues()[10], 0.0, 0.5);

    b.control<QAction>("mnu_WP")->trigger();
    w->cmdSetColor_Click(6);
    b.tick(5);
    EXPECT_NEAR(b.window->slotValues()[10], 200.0, 8.0);
    w->close();
    b.tick(5);
    EXPECT_NEAR(b.window->slotValues()[10], 0.0, 0.5);
}

TEST(WhitePointInProgram, GreyReferenceOnTheScreen) {
    Bench b(64, {}, "screen");
    b.control<QAction>("mnu_WP")->trigger();
    frmWhitePoint* w = b.window->whitePoint();
    b.window->setFilter(true);
    w->cmdSetColor_Click(6);
    b.tick(40);
    EXPECT_NEAR(b.window->slotValues()[10], 200.0, 8.0);  // lux of the display's white

    w->cmdSetGrey_Click();  // waits 3.2 s of measuring ticks
    EXPECT_EQ(w->patchColour(), 122 * 0x010101);
    b.tick(2);
    EXPECT_EQ(b.control<QLabel>("lblSrgbVal_1")->text(), "117");
}

// The README's demo at several screen brightnesses, with automatic ranging as
// the program starts: the dimmer patches and the grey fall below the range
// switch, the white of a bright screen lies above it.
class ScreenCalibration : public testing::TestWithParam<int> {};

TEST_P(ScreenCalibration, WhiteReadsY1000AtTheWhitePointOfSrgbInEveryRange) {
    const int lux = GetParam();
    Bench b(64, {}, "screen@" + std::to_string(lux) + "lx");
    auto* autoRange = b.control<QCheckBox>("cbAutoRng_0");
    auto* lowRange = b.control<QCheckBox>("cbAutoRng_1");
    ASSERT_FALSE(autoRange->isChecked());  // "Auto"
    b.control<QAction>("mnu_WP")->trigger();
    frmWhitePoint* w = b.window->whitePoint();
    w->cmdCalibrate_Click();
    w->cmdCalibrate_Click();  // a second one while it runs is ignored
    EXPECT_TRUE(b.control<QCheckBox>("cbCCMselect")->isChecked());
    EXPECT_TRUE(b.control<QCheckBox>("cbFilter")->isChecked());
    // the patches are all read in the high range, which takes any white
    EXPECT_EQ(autoRange->text(), "Fixed");
    EXPECT_EQ(lowRange->text(), "High");
    for (int patch = 0; patch < 7; ++patch) {
        EXPECT_EQ(w->patchIndex(), patch);
        EXPECT_FALSE(w->worksheetWindow()->isVisible());  // nothing covers the patch
        b.tick(50);                                       // the calibration timer's 5 s
        EXPECT_EQ(b.window->currentRange(), 1);
        w->tmrCalRGB_Timer();
    }
    EXPECT_FALSE(w->calibrating());
    EXPECT_TRUE(w->worksheetWindow()->isVisible());  // after the fit, beside the patch
    // automatic ranging again once the grey reference is taken
    EXPECT_FALSE(autoRange->isChecked());
    EXPECT_EQ(autoRange->text(), "Auto");
    EXPECT_EQ(b.window->srgbFittedRange(), 1);

    const auto& rows = w->worksheetRows();
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_NEAR(rows[6].target[0], 0.9505, 5e-4);
    EXPECT_DOUBLE_EQ(rows[6].target[1], 1.0);
    EXPECT_NEAR(rows[6].target[2], 1.0891, 5e-4);
    EXPECT_NEAR(rows[0].target[1], 0.2126, 1e-12);
    ASSERT_TRUE(w->worksheetFit());
    for (const auto& row : w->worksheetFit()->matrix)
        EXPECT_EQ(row[3], 0.0);
    EXPECT_EQ(b.window->srgbMatrix().values(), w->worksheetFit()->matrix);
    // afterwards: grey reference taken, hue loop on from red, the xy diagram
    EXPECT_EQ(b.control<QComboBox>("cmbDisplay")->currentText(), "xy");
    EXPECT_EQ(w->patchColour(), 0x0000FF);
    EXPECT_TRUE(b.messages.shown().empty());

    // The white patch reads Y 1000 at the white point of sRGB in whatever
    // range automatic ranging picks, and in either range fixed by hand.
    w->findChild<QCheckBox*>(QStringLiteral("cbLoopBorder"))->click();
    w->cmdSetColor_Click(6);
    const auto expectWhite = [&](const char* where) {
        b.tick(50);
        const auto& v = b.window->slotValues();
        EXPECT_NEAR(v[12], 1000.0, 10.0) << where << ", range " << b.window->currentRange();
        EXPECT_NEAR(v[4], 0.3127, 0.003) << where;
        EXPECT_NEAR(v[5], 0.3290, 0.003) << where;
    };
    expectWhite("automatic");
    autoRange->click();  // "Fixed"
    lowRange->setChecked(true);
    expectWhite("fixed low");
    ASSERT_EQ(b.window->currentRange(), 0);
    lowRange->setChecked(false);
    expectWhite("fixed high");
    ASSERT_EQ(b.window->currentRange(), 1);
}

INSTANTIATE_TEST_SUITE_P(WhitePointInProgram, ScreenCalibration, testing::Values(150, 200, 300));

// The card's sensor does not see the display as the colour matching
// functions do: through the card's calibration or the "CCM: sRGB" matrix it
// starts with, the seven patches read off their sRGB colours; after
// "Calibrate" they read closer. The sRGB colour of a full patch is the sum of its primaries'
// X, Y, Z (IEC 61966-2-1).
TEST(WhitePointInProgram, CalibrationBringsThePatchesCloserToTheirSrgbColours) {
    Bench b(64, {}, "screen@300lx");
    b.control<QAction>("mnu_WP")->trigger();
    frmWhitePoint* w = b.window->whitePoint();
    const double primaries[3][3] = {
        {0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}};
    const auto meanMiss = [&] {
        double sum = 0.0;
        for (int patch = 0; patch < 7; ++patch) {
            w->cmdSetColor_Click(patch);
            b.tick(30);
            const std::int32_t packed = w->patchColour();
            const double rgb[3] = {(packed & 0xFF) / 255.0, ((packed >> 8) & 0xFF) / 255.0,
                                   ((packed >> 16) & 0xFF) / 255.0};
            double xyz[3] = {};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    xyz[r] += primaries[r][c] * rgb[c];
            const double sum3 = xyz[0] + xyz[1] + xyz[2];
            const auto& v = b.window->slotValues();
            sum += std::hypot(v[4] - xyz[0] / sum3, v[5] - xyz[1] / sum3);
        }
        return sum / 7.0;
    };
    const double card = meanMiss();
    b.control<QCheckBox>("cbCCMselect")->setChecked(true);
    const double before = meanMiss();
    w->cmdCalibrate_Click();
    for (int patch = 0; patch < 7; ++patch) {
        b.tick(50);
        w->tmrCalRGB_Timer();
    }
    ASSERT_FALSE(w->calibrating());
    w->findChild<QCheckBox*>(QStringLiteral("cbLoopBorder"))->click();  // the hue loop off
    const double after = meanMiss();
    EXPECT_LT(after, before);
    EXPECT_LT(after, card);
    EXPECT_LT(after, 0.01);
}
