// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// What the main window does with what it reads when nobody looks, and what it
// leaves undone at start: nothing drawn while minimised (and all of it drawn
// when it is seen again), no new layout of the window for new values, the
// calibration editor and the white point window made only when first used.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "ChromaDiagram.h"
#include "MeterGraphs.h"
#include "ProgramBench.h"

using namespace chroma;

namespace {

using Bench = test::ProgramBench;

// Counts the layout requests of the widgets it watches.
class LayoutRequests final : public QObject {
  public:
    void watch(QWidget* root) {
        root->installEventFilter(this);
        for (QWidget* w : root->findChildren<QWidget*>())
            w->installEventFilter(this);
    }
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest)
            ++count;
        return false;
    }
};

// The ticks come from the test alone: the read timer would tick again while
// the events are processed on a slow machine.
void handTicked(Bench& b) {
    b.window->tmrRead()->stop();
}

void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

std::vector<std::string> labelTexts(const Bench& b) {
    std::vector<std::string> texts;
    for (int slot = 0; slot < frmPrismo::kSlots; ++slot)
        texts.push_back(b.label(slot).toStdString());
    for (const char* name :
         {"lblLux", "lblCCT", "lblSrgbVal_0", "lblSrgbVal_1", "lblSrgbVal_2", "lblRGB_0"})
        texts.push_back(b.control<QLabel>(name)->text().toStdString());
    return texts;
}

// What a window showed, and what it measured and logged.
struct Seen {
    std::vector<std::string> before, minimised, after;
    std::vector<std::string> lines;
    SlotValues values{};
    std::optional<std::array<std::int16_t, 2>> crosshairBefore, crosshairMinimised, crosshairAfter;
};

// A window in the view given, three ticks in D65, then eight in another light
// (minimised throughout when asked), then in sight again.
Seen watch(int view, bool minimise) {
    Bench b;
    handTicked(b);
    Seen seen;
    b.window->onMeasurement = [&](const std::string& l) { seen.lines.push_back(l); };
    b.control<QComboBox>("cmbDisplay")->setCurrentIndex(view);
    b.window->show();
    b.tick(3);
    settle();
    const auto crosshair = [&] { return b.window->graphs().picChroma()->crosshair(); };
    seen.before = labelTexts(b);
    seen.crosshairBefore = crosshair();
    if (minimise)
        b.window->showMinimized();
    settle();
    EXPECT_EQ(b.card->setLight("A@150lx"), "");
    b.tick(8);
    settle();
    seen.minimised = labelTexts(b);
    seen.crosshairMinimised = crosshair();
    seen.values = b.window->slotValues();
    b.window->showNormal();
    settle();
    seen.after = labelTexts(b);
    seen.crosshairAfter = crosshair();
    return seen;
}

// The simulated card reads the same numbers run by run: one window stays in
// sight, the other is minimised while the light changes and is then shown
// again.
TEST(WindowAtRest, AMinimisedWindowMeasuresAndLogsAndDrawsItAllWhenSeenAgain) {
    for (const int view : {1, 2}) {  // xy, bars
        SCOPED_TRACE(view);
        const Seen inSight = watch(view, false);
        const Seen hidden = watch(view, true);
        ASSERT_EQ(hidden.before, inSight.before);
        // Measured and logged as ever, drawn not at all.
        EXPECT_EQ(hidden.lines, inSight.lines);
        EXPECT_EQ(hidden.values, inSight.values);
        EXPECT_NEAR(hidden.values[slotIndex(Slot::Lux)], 150.0, 150.0 * 0.03);
        EXPECT_EQ(hidden.minimised, hidden.before);
        EXPECT_EQ(hidden.crosshairMinimised, hidden.crosshairBefore);
        EXPECT_NE(inSight.minimised, inSight.before);
        // Seen again: everything the other window shows.
        EXPECT_EQ(hidden.after, inSight.after);
        EXPECT_EQ(hidden.crosshairAfter, inSight.crosshairAfter);
    }
}

TEST(WindowAtRest, NewValuesDoNotLayTheWindowOutAgain) {
    for (const int view : {0, 1, 2}) {
        SCOPED_TRACE(view);
        Bench b;
        handTicked(b);
        b.control<QComboBox>("cmbDisplay")->setCurrentIndex(view);
        b.window->show();
        b.tick(5);
        // A layout may ask for another pass once: done before counting.
        settle();
        settle();
        LayoutRequests requests;
        requests.watch(b.window.get());
        const std::vector<std::string> before = labelTexts(b);
        for (int i = 0; i < 10; ++i) {
            b.tick();
            settle();
        }
        // The sensor's noise changes the last digits from tick to tick.
        EXPECT_NE(labelTexts(b), before);
        EXPECT_EQ(requests.count, 0);
    }
}

// The bench's light as the card's calibration reads it: D65 at 500 lx.
void expectD65At500lx(const Bench& b) {
    const auto& v = b.window->slotValues();
    EXPECT_NEAR(v[slotIndex(Slot::x)], 0.3127, 0.002);
    EXPECT_NEAR(v[slotIndex(Slot::y)], 0.3290, 0.002);
    EXPECT_NEAR(v[slotIndex(Slot::Lux)], 500.0, 500.0 * 0.01);
}

TEST(WindowAtRest, TheEditorAndTheWhitePointWindowAreMadeWhenFirstUsed) {
    Bench b;
    b.tick(5);
    EXPECT_FALSE(b.window->findChild<QWidget*>(QStringLiteral("frmEEprom")));
    EXPECT_FALSE(b.window->findChild<QWidget*>(QStringLiteral("frmWhitePoint")));
    // The card's own calibration is in force all the same: D65 at 500 lx.
    expectD65At500lx(b);

    // Opened, the editor shows the card memory the start-up found.
    b.window->mnu_EEprom_Click();
    ASSERT_TRUE(b.window->findChild<QWidget*>(QStringLiteral("frmEEprom")));
    EXPECT_EQ(b.control<QComboBox>("cmbAddr")->currentText(), "0xA4");
    b.window->mnu_WP_Click();
    EXPECT_TRUE(b.window->findChild<QWidget*>(QStringLiteral("frmWhitePoint")));
}

// The device panel's widgets are made the first time it is shown: the start
// leaves the panel bare and measures all the same; shown, the panel names the
// sensor part the control chose and marks the sensor's address.
TEST(WindowAtRest, TheDevicePanelIsMadeWhenFirstShown) {
    Bench b;
    b.tick(5);
    ucALSusb& panel = b.host->ucALSusb1();
    EXPECT_TRUE(panel.findChildren<QWidget*>().isEmpty());
    EXPECT_FALSE(b.host->findChild<QComboBox*>(QStringLiteral("cmbDevice")));
    expectD65At500lx(b);

    b.window->showDevicePanel();
    const auto shown = [&](const char* name) {
        return b.host->findChild<QWidget*>(QString::fromLatin1(name));
    };
    auto* device = qobject_cast<QComboBox*>(shown("cmbDevice"));
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->isVisible());
    EXPECT_EQ(device->currentText(), "TCX40210");
    EXPECT_TRUE(shown("frmDevice")->isEnabled());
    auto* option = qobject_cast<QRadioButton*>(shown("optAddr_1"));
    ASSERT_TRUE(option);
    EXPECT_EQ(option->text(), "88");
    EXPECT_TRUE(option->isChecked());
    // The RGB sensor's frames and its conversion time, as a panel made at start
    // shows them.
    EXPECT_TRUE(shown("frmX07")->isVisible());
    EXPECT_FALSE(shown("fmProxOffset")->isVisible());
    EXPECT_FALSE(shown("frmX01")->isVisible());
    EXPECT_EQ(qobject_cast<QPushButton*>(shown("cmdConversionTime"))->text(), "Conv. = 100ms");
    b.tick(3);
    expectD65At500lx(b);
}

}  // namespace
