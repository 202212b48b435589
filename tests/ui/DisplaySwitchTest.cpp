// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "DisplaySwitch.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QWidget>

#include "UiTestApp.h"

namespace chroma {
namespace {

using test::uiApp;

class DisplaySwitchTest : public testing::Test {
  protected:
    DisplaySwitchTest() {
        uiApp();
        cmbDisplay = new QComboBox(&window);
        cmbDisplay->addItems({"uv", "xy", "Bars"});
        cbXyUv = new QCheckBox("xy", &window);
        frmBars = new QWidget(&window);
        picChroma = new QWidget(&window);
        picChroma->setFixedSize(533, 599);
        picUVspace = new QWidget(&window);
        picUVspace->setFixedSize(915, 412);
        sw = std::make_unique<DisplaySwitch>(cmbDisplay, cbXyUv, frmBars, picChroma, picUVspace,
                                             DisplayEnvironment{[] { return kDesign; },
                                                                [this](const QSize& s) {
                                                                    kept = s;
                                                                    ++keptCalls;
                                                                }});
    }
    // What is shown: "bars", "xy", "uv", or a mixture when wrong.
    std::string shown() const {
        std::string s;
        if (!frmBars->isHidden())
            s += "bars";
        if (!picChroma->isHidden())
            s += "xy";
        if (!picUVspace->isHidden())
            s += "uv";
        return s;
    }

    static constexpr QSize kDesign{800, 700};
    test::UiAppGuard appGuard;
    QWidget window;
    QComboBox* cmbDisplay = nullptr;
    QCheckBox* cbXyUv = nullptr;
    QWidget* frmBars = nullptr;
    QWidget* picChroma = nullptr;
    QWidget* picUVspace = nullptr;
    QSize kept;
    int keptCalls = 0;
    std::unique_ptr<DisplaySwitch> sw;
};

TEST_F(DisplaySwitchTest, EachChoiceShowsItsDisplayAtItsWidth) {
    const QSize wide(800 + 915 - 533, 700);
    struct Step {
        int index;
        const char* shown;
        bool uvChecked;
        QSize kept;
    };
    // The load selects "Bars" first; then the user's choices.
    const Step steps[] = {
        {2, "bars", false, kDesign}, {0, "uv", true, wide},       {1, "xy", false, kDesign},
        {0, "uv", true, wide},       {2, "bars", false, kDesign},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.index);
        cmbDisplay->setCurrentIndex(s.index);
        EXPECT_EQ(shown(), s.shown);
        EXPECT_EQ(cbXyUv->isChecked(), s.uvChecked);
        EXPECT_EQ(cbXyUv->text(), s.uvChecked ? "uv" : "xy");
        EXPECT_EQ(kept, s.kept);
        EXPECT_EQ(cmbDisplay->currentIndex(), s.index);
        EXPECT_EQ(sw->lastDisplay(), s.index);
    }
}

TEST_F(DisplaySwitchTest, CheckingUvWhileBarsAreShownWidensButKeepsTheBars) {
    cmbDisplay->setCurrentIndex(2);
    cbXyUv->setChecked(true);
    EXPECT_EQ(cbXyUv->text(), "uv");
    EXPECT_EQ(kept, QSize(800 + 915 - 533, 700));
    EXPECT_EQ(shown(), "bars");
    EXPECT_EQ(cmbDisplay->currentIndex(), 2);
}

TEST_F(DisplaySwitchTest, RepeatingTheSameChoiceDoesNothing) {
    cmbDisplay->setCurrentIndex(1);
    const int calls = keptCalls;
    sw->cmbDisplay_Click();
    EXPECT_EQ(keptCalls, calls);
    EXPECT_EQ(shown(), "xy");
}

}  // namespace
}  // namespace chroma
