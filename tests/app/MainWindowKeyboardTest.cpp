// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The keyboard and the screen: Tab goes through the main window's controls
// in reading order, Space works the focused control (F5 takes a snapshot),
// every menu, menu entry and button has a mnemonic that reaches it, and the
// windows fit a 1366 x 768 screen (the offscreen screen is made that size
// here), the main window with one width in every view.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "OffscreenScreen.h"
#include "Presentation.h"
#include "ProgramBench.h"
#include "frmAccuracy.h"
#include "frmChart.h"
#include "frmEEprom.h"
#include "frmSnapshots.h"
#include "frmWhitePoint.h"

using namespace chroma;

namespace {

// Before the application is made: a 1366 x 768 screen for the offscreen platform.
const bool kSmallScreen = test::useOffscreenScreen("small", 1366, 768);

using Bench = test::ProgramBench;

void settle() {
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

bool activate(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
    // The window itself, not only a window beside it that shares its
    // activation.
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// The letter a text's "&" marks, lower case; 0 for none.
QChar mnemonic(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toLower();
        ++i;
    }
    return QChar();
}

// Eats the shortcut event a mnemonic sends its button, and counts it: the
// key reaches the button without running what the button does.
class MnemonicCatcher : public QObject {
  public:
    std::map<QObject*, int> caught;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Shortcut) {
            ++caught[watched];
            return true;
        }
        return false;
    }
};

}  // namespace

TEST(MainWindowKeyboard, TabGoesThroughEveryControlInReadingOrder) {
    Bench b;
    frmPrismo& w = *b.window;
    // The range held low: every control of the range box takes part.
    b.control<QCheckBox>("cbAutoRng_0")->setChecked(true);
    b.control<QCheckBox>("cbAutoRng_1")->setChecked(true);
    ASSERT_TRUE(activate(&w));
    b.control<QWidget>("cbHold")->setFocus();
    std::vector<QString> chain{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 30; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QString name = QApplication::focusWidget()->objectName();
        if (name == chain.front())
            break;
        chain.push_back(name);
    }
    const std::vector<QString> expected{
        "cbHold",        "sldrSpeedCtrl",   "cbFilter",         "cbAutoRng_0",    "cbAutoRng_1",
        "cbSensitivity", "txtComp",         "hscrComp",         "hscrGainAdjust", "cbCCMselect",
        "cmbDisplay",    "cbGraphAutoLock", "cmbGraphRangeOnce"};
    EXPECT_EQ(chain, expected);
}

TEST(MainWindowKeyboard, SpaceWorksTheFocusedControlAndF5TakesASnapshot) {
    Bench b;
    frmPrismo& w = *b.window;
    ASSERT_TRUE(activate(&w));
    b.tick(10);
    const std::size_t kept = w.snapshots()->snapshots().size();
    ASSERT_TRUE(activate(&w));
    // Space ticks the focused check box and clears it again; no snapshot.
    auto* filter = b.control<QCheckBox>("cbFilter");
    const bool was = filter->isChecked();
    filter->setFocus();
    QTest::keyClick(filter, Qt::Key_Space);
    EXPECT_NE(filter->isChecked(), was);
    QTest::keyClick(filter, Qt::Key_Space);
    EXPECT_EQ(filter->isChecked(), was);
    EXPECT_EQ(w.snapshots()->snapshots().size(), kept);
    // Space on the focused "Rescale" presses it.
    auto* rescale = b.control<QPushButton>("cmbGraphRangeOnce");
    b.tick(12);
    ASSERT_EQ(w.rescaleCountdown(), 0);
    rescale->setFocus();
    QTest::keyClick(rescale, Qt::Key_Space);
    EXPECT_EQ(w.rescaleCountdown(), 10);
    // F5 takes a snapshot from wherever the focus is.
    QTest::keyClick(filter, Qt::Key_F5);
    EXPECT_EQ(w.snapshots()->snapshots().size(), kept + 1);
}

TEST(MainWindowKeyboard, EveryMenuEntryAndButtonHasAMnemonicThatReachesIt) {
    Bench b;
    frmPrismo& w = *b.window;
    b.tick(5);
    // The menu bar: each menu opens on Alt and its letter.
    ASSERT_TRUE(activate(&w));
    std::vector<QChar> bar;
    for (QAction* a : w.menuBar()->actions()) {
        const QChar m = mnemonic(a->text());
        ASSERT_FALSE(m.isNull()) << a->text().toStdString();
        bar.push_back(m);
        if (QMenu* menu = a->menu()) {
            QTest::keyClick(&w, m.toLatin1(), Qt::AltModifier);
            settle();
            EXPECT_TRUE(menu->isVisible()) << a->text().toStdString();
            menu->hide();
            settle();
            // Each entry has a letter of its own within its menu.
            std::vector<QChar> entries;
            for (QAction* entry : menu->actions()) {
                if (entry->isSeparator())
                    continue;
                const QChar e = mnemonic(entry->text());
                EXPECT_FALSE(e.isNull()) << entry->text().toStdString();
                EXPECT_EQ(std::count(entries.begin(), entries.end(), e), 0)
                    << entry->text().toStdString();
                entries.push_back(e);
            }
        }
    }
    EXPECT_EQ(bar.size(), 5U);

    // Every button of every window: a letter of its own in its window, Alt
    // with it as its shortcut, and the key reaches it.
    w.mnu_EEprom_Click();
    w.mnu_WP_Click();
    QWidget* windows[] = {&w,           w.eepromEditor(), w.whitePoint(),
                          w.accuracy(), w.snapshots(),    w.chart()};
    for (QWidget* window : windows) {
        SCOPED_TRACE(window->objectName().toStdString() + " " +
                     window->windowTitle().toStdString());
        ASSERT_TRUE(activate(window));
        MnemonicCatcher catcher;
        std::vector<QChar> letters;
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            if (!button->isVisibleTo(window) || button->window() != window)
                continue;
            const QChar m = mnemonic(button->text());
            ASSERT_FALSE(m.isNull()) << button->text().toStdString();
            EXPECT_EQ(std::count(letters.begin(), letters.end(), m), 0)
                << button->text().toStdString();
            letters.push_back(m);
            // The caption's letter is the button's shortcut, Alt with it.
            EXPECT_EQ(button->shortcut(), QKeySequence(QKeyCombination(
                                              Qt::AltModifier, Qt::Key(m.toUpper().unicode()))))
                << button->text().toStdString();
            // Alt with the letter reaches the button (a disabled one takes no
            // key).
            if (!button->isEnabled())
                continue;
            button->installEventFilter(&catcher);
            QTest::keyClick(window, m.toLatin1(), Qt::AltModifier);
            EXPECT_EQ(catcher.caught[button], 1) << button->text().toStdString();
            button->removeEventFilter(&catcher);
        }
        EXPECT_FALSE(letters.empty());
        if (window != &w)
            window->hide();
    }
}

// What the face explains: a tooltip on every control of every window, the
// units beside the values, the real full scales, and what "CCM: sRGB" does to
// the units.
TEST(MainWindowFace, EveryControlSaysWhatItDoesAndEveryValueItsUnit) {
    Bench b;
    frmPrismo& w = *b.window;
    b.tick(5);
    w.mnu_EEprom_Click();
    w.mnu_WP_Click();
    QWidget* windows[] = {&w,           w.eepromEditor(), w.whitePoint(),
                          w.accuracy(), w.snapshots(),    w.chart()};
    for (QWidget* window : windows) {
        window->show();
        for (QWidget* c : window->findChildren<QWidget*>()) {
            const bool control =
                qobject_cast<QAbstractButton*>(c) || qobject_cast<QAbstractSlider*>(c) ||
                qobject_cast<QComboBox*>(c) || qobject_cast<QLineEdit*>(c) ||
                qobject_cast<QAbstractSpinBox*>(c) || qobject_cast<QAbstractItemView*>(c);
            // A control inside another (a combo box's list, a spin box's
            // line) is the other's.
            if (!control || !c->isVisibleTo(window) || c->objectName().isEmpty() ||
                c->objectName().startsWith("qt_") || c->window() != window)
                continue;
            EXPECT_FALSE(c->toolTip().isEmpty())
                << window->objectName().toStdString() << " " << c->objectName().toStdString();
        }
    }
    // The value labels have their units beside them; the large readout too.
    const std::map<Slot, QString> units{{Slot::Lux, "lx"},        {Slot::Cct, "K"},
                                        {Slot::RawRed, "counts"}, {Slot::CardFsr, "lx"},
                                        {Slot::DutFsr, "lx"},     {Slot::Y, "lx"}};
    for (const auto& [slot, unit] : units)
        EXPECT_EQ(w.lblUnit(slotIndex(slot))->text(), unit) << slotIndex(slot);
    EXPECT_EQ(b.control<QLabel>("lblLuxUnit")->text(), "lx");
    EXPECT_EQ(b.control<QLabel>("lblCCTUnit")->text(), "K");
    EXPECT_TRUE(w.lblValue(slotIndex(Slot::CardFsr))->toolTip().startsWith("Card FSR"));
    EXPECT_TRUE(w.lblValue(slotIndex(Slot::DutFsr))->toolTip().contains("device under test"));
    EXPECT_EQ(b.control<QGroupBox>("fmSrgb")->title(), "sRGB R, G, B");

    // The range's tooltip gives the full scales of the sensor's ranges; the
    // speed's lists every position, its braces balanced.
    const QString range = b.control<QCheckBox>("cbAutoRng_1")->toolTip();
    for (const char* scale : {"10250 lx", "375 lx", "155 lx"})
        EXPECT_TRUE(range.contains(QLatin1String(scale))) << scale;
    EXPECT_FALSE(range.contains("300/4k"));
    const QString speed = b.control<QSlider>("sldrSpeedCtrl")->toolTip();
    EXPECT_EQ(speed.count('{'), speed.count('}'));
    EXPECT_TRUE(speed.contains("8,100us"));

    // "CCM: sRGB": X, Y, Z and lux are relative, and the status line says so.
    EXPECT_FALSE(w.lblCcmNote()->isVisibleTo(&w));
    b.control<QCheckBox>("cbCCMselect")->setChecked(true);
    EXPECT_TRUE(w.lblCcmNote()->isVisibleTo(&w));
    EXPECT_TRUE(w.lblCcmNote()->text().contains("relative (white = 1000)"));
    for (const Slot slot : {Slot::Lux, Slot::X, Slot::Y, Slot::Z})
        EXPECT_EQ(w.lblUnit(slotIndex(slot))->text(), "rel.") << slotIndex(slot);
    EXPECT_EQ(b.control<QLabel>("lblLuxUnit")->text(), "rel.");
    b.control<QCheckBox>("cbCCMselect")->setChecked(false);
    EXPECT_FALSE(w.lblCcmNote()->isVisibleTo(&w));
    EXPECT_EQ(w.lblUnit(slotIndex(Slot::Y))->text(), "lx");
    EXPECT_EQ(w.lblUnit(slotIndex(Slot::X))->text(), "");
}

TEST(MainWindowKeyboard, TheWindowsFitASmallScreenAndTheMainWindowKeepsItsWidth) {
    ASSERT_TRUE(kSmallScreen) << "needs the offscreen platform";
    Bench b;
    frmPrismo& w = *b.window;
    w.show();
    settle();
    b.tick(10);
    const QRect screen = w.screen()->availableGeometry();
    ASSERT_EQ(screen.size(), QSize(1366, 768));
    // A title bar and a panel take some 70 pixels of the height.
    const QSize room = screen.size() - QSize(0, 70);
    EXPECT_LE(w.width(), room.width());
    EXPECT_LE(w.height(), room.height());

    // One width in every view, and with the longest text of the large CCT
    // label.
    const int width = w.width();
    for (const int view : {0, 1, 2, 0}) {
        w.selectDisplay(view);
        settle();
        EXPECT_EQ(w.width(), width) << view;
    }
    w.showValue(Slot::Cct, 20000.0);
    ASSERT_TRUE(w.findChild<QLabel*>("lblCCT")->text().endsWith("out of range"));
    settle();
    EXPECT_EQ(w.width(), width);

    // The workbench: all of it fits, every button shown whole, five rows of
    // the table at its opening size.
    frmAccuracy* accuracy = w.accuracy();
    EXPECT_LE(accuracy->minimumSizeHint().width(), room.width());
    EXPECT_LE(accuracy->minimumSizeHint().height(), room.height());
    accuracy->show();
    settle();
    EXPECT_LE(accuracy->width(), room.width());
    EXPECT_LE(accuracy->height(), room.height());
    for (QPushButton* button : accuracy->findChildren<QPushButton*>()) {
        const QRect shown(button->mapTo(accuracy, QPoint(0, 0)), button->size());
        EXPECT_TRUE(accuracy->rect().contains(shown)) << button->text().toStdString();
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    }
    QTableWidget* table = accuracy->table();
    EXPECT_GE(table->viewport()->height(), 5 * table->verticalHeader()->defaultSectionSize());
}
