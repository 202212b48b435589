// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DriverBench.h"
#include "SensorChip.h"
#include "frmAlsDrv.h"

namespace chroma {
namespace {

using test::DriverBench;

// Each test gets its own fixture, and so a new card, control and message list, so nothing carries
// over between tests. The tests work both ends: they drive the control or its widgets, then look
// at the widgets, the simulated chip's registers and the boxes shown.
class DevicePanel : public ::testing::Test {
  protected:
    template <typename W>
    W* get(const char* name) {
        // A missing widget is recorded as a failure under its name, and the null is still
        // returned. A fatal ASSERT cannot stand here, since googletest allows it only in functions
        // that return void.
        W* w = rig.control->panelWidget<W>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Asks for the widget's own hidden flag, not isVisible(): the fixture's tests do not show the
    // panel, and Qt calls no child visible while a parent is not shown. A widget inside a hidden
    // frame still counts as shown here, so a frame and its contents are checked separately.
    bool shown(const char* name) { return !get<QWidget>(name)->isHidden(); }
    QStringList items(const char* name) {
        QStringList list;
        auto* c = get<QComboBox>(name);
        for (int i = 0; i < c->count(); ++i)
            list << c->itemText(i);
        return list;
    }

    DriverBench rig;
};

TEST_F(DevicePanel, StartsWithTheDeviceListAndNoAddress) {
    EXPECT_EQ(items("cmbDevice"),
              (QStringList{"TCX40210", "TCX40201", "TCX40203", "TCX40207", "TCX40215"}));
    EXPECT_FALSE(get<QGroupBox>("frmDevice")->isEnabled());
    // Sizes are in pixels at 15 twips each: 1815 / 15 = 121.
    EXPECT_EQ(get<QGroupBox>("frmDevice")->width(), 121);  // 1815 twips
    EXPECT_EQ(get<QGroupBox>("frmX01")->y(), 184);
    EXPECT_EQ(get<QGroupBox>("frmX03")->y(), 176);
    EXPECT_EQ(get<QPushButton>("cmdConversionTime")->text(), "Conv. = 0 ms");
    EXPECT_EQ(get<QCheckBox>("cbPoll")->text(), "nPoll");
    EXPECT_EQ(get<QComboBox>("cmbSleep")->currentText(), "800");
    EXPECT_EQ(get<QLabel>("lblIntPersist_1")->text(), "IntPersist1:");

    // An address enables the panel; the address options wait for the host
    // window's handle.
    rig.control->setI2cAddr(chip::kSensorAddress);
    EXPECT_TRUE(get<QGroupBox>("frmDevice")->isEnabled());
    auto* opt8A = get<QRadioButton>("optAddr_2");
    EXPECT_TRUE(get<QRadioButton>("optAddr_0")->isEnabled());
    EXPECT_FALSE(opt8A->isEnabled());
    // Qt ignores click() on a disabled button, so the device address stays 0. The same click after
    // setHwnd takes effect and sets both getDUTi2c and getI2cAddr to 0x8A.
    opt8A->click();
    EXPECT_EQ(rig.control->getDUTi2c(), 0);
    rig.control->setHwnd(1);
    opt8A->click();
    EXPECT_EQ(rig.control->getDUTi2c(), 0x8A);
    EXPECT_EQ(rig.control->getI2cAddr(), 0x8A);
}

TEST_F(DevicePanel, RgbSensorShowsIrCompensationOnlyAndNoPolling) {
    rig.control->setI2cAddr(chip::kSensorAddress);
    rig.control->setDevice("TCX40210");
    EXPECT_TRUE(rig.control->ready());
    EXPECT_FALSE(rig.control->rebuildLists());
    EXPECT_TRUE(shown("frmX07"));
    EXPECT_EQ(get<QGroupBox>("frmX07")->y(), 280);  // 4200 twips
    EXPECT_FALSE(shown("fmProxOffset"));
    EXPECT_TRUE(shown("fmIRcomp"));
    EXPECT_FALSE(shown("frmX01"));
    EXPECT_FALSE(shown("frmX03"));
    EXPECT_FALSE(get<QCheckBox>("cbPoll")->isEnabled());
    EXPECT_EQ(get<QPushButton>("cmdConversionTime")->text(), "Conv. = 100ms");
    // An entry's position is the range number given to the chip, so the order matters and is not
    // by size: index 0 is 375, 1 is 10250 and 2 is 155.
    EXPECT_EQ(items("cmbRange"), (QStringList{"375", "10250", "155"}));
    EXPECT_EQ(items("cmbResolution"), (QStringList{"65535", "4095", "255"}));
    EXPECT_EQ(items("cmbInputSelect"), (QStringList{"Off", "Green", "RGB"}));
    // No IR drive: its controls go.
    EXPECT_FALSE(shown("cmbIrdr"));
    EXPECT_FALSE(shown("lblIrdr"));

    auto* comp = get<QScrollBar>("hscrIRcomp");
    EXPECT_EQ(comp->maximum(), 127);
    comp->setValue(100);
    EXPECT_EQ(rig.reg(chip::kRegIrComp), 100);
    EXPECT_EQ(get<QLabel>("lblIRcomp")->text(), "100");
    // Past the end on purpose: the scroll bar clamps 200 to its maximum of 127, and that is what
    // must reach the register.
    comp->setValue(200);
    EXPECT_EQ(rig.reg(chip::kRegIrComp), 127);

    // The chip converts nothing yet: the enable box is ticked "Disabled".
    auto* enable = get<QCheckBox>("cbEnable_0");
    EXPECT_TRUE(enable->isChecked());
    EXPECT_EQ(enable->text(), "Disabled");
    get<QComboBox>("cmbInputSelect")->setCurrentIndex(2);
    // The register also holds bits that are not the mode, so the mask picks out the mode before
    // comparing.
    EXPECT_EQ(rig.reg(chip::kRegConfig) & chip::kModeMask, chip::kModeAll);
    // Index 2 is the "155" range. The check asks the simulated sensor which range it really
    // converts in, not which one was requested.
    get<QComboBox>("cmbRange")->setCurrentIndex(2);
    EXPECT_EQ(rig.card->sensor().effectiveRange(), 2);

    // A later update skips the IR drive list and finds the chip enabled.
    {
        // The first item put in an empty combo box becomes the current one and emits a change
        // signal. Blocked, it cannot be taken for a user choosing an IR drive step. The marker
        // then shows whether update() touched the list.
        const QSignalBlocker quiet(get<QComboBox>("cmbIrdr"));
        get<QComboBox>("cmbIrdr")->addItem(QStringLiteral("marker"));
    }
    rig.control->update();
    // The box reads the other way round: ticked means disabled. The mode chosen above turned the
    // chip on, so the update must clear the tick.
    EXPECT_FALSE(enable->isChecked());
    EXPECT_EQ(enable->text(), "Enabled");
    EXPECT_EQ(get<QComboBox>("cmbRange")->currentIndex(), 2);
    EXPECT_EQ(items("cmbIrdr"), QStringList{"marker"});
    // The streamed text is evaluated only when the check fails, that is when there is at least one
    // message, so front() is not called on an empty list.
    EXPECT_TRUE(rig.messages.shown().empty()) << rig.messages.texts().front();

    get<QPushButton>("cmdConversionTime")->click();
    EXPECT_EQ(get<QPushButton>("cmdConversionTime")->text(), "Conv. = 100ms");
}

TEST_F(DevicePanel, TwoChannelPartUsesItsFrameAndPolls) {
    rig.control->setI2cAddr(chip::kSensorAddress);
    rig.control->setDevice("TCX40203");
    EXPECT_TRUE(shown("frmX03"));
    EXPECT_EQ(get<QGroupBox>("frmX03")->y(), 176);
    EXPECT_FALSE(shown("frmX01"));
    EXPECT_TRUE(shown("frmX07"));  // four IR drive steps: the offset frame
    EXPECT_TRUE(shown("fmProxOffset"));
    EXPECT_TRUE(shown("cmbIrdr"));
    EXPECT_EQ(items("cmbSleep"), (QStringList{"800", "400", "200", "100", "75", "50", "12", "0"}));
    EXPECT_EQ(items("cmbIrdr"), (QStringList{"13", "25", "50", "100"}));
    EXPECT_EQ(items("cmbRange"), (QStringList{"125", "2000"}));

    auto* poll = get<QCheckBox>("cbPoll");
    ASSERT_TRUE(poll->isEnabled());
    poll->click();
    EXPECT_EQ(poll->text(), "Poll");
    EXPECT_TRUE(rig.control->pollTimer()->isActive());
    EXPECT_EQ(rig.control->pollTimer()->interval(), 100);

    // A tick only re-selects: a changed chip value shows, no list is rebuilt.
    std::int32_t high = 1;
    // Sets the range through the control's driver call and not through the combo box, so the box
    // has yet to learn of it when the tick comes.
    ASSERT_EQ(rig.control->dSetRange(0, high), 0);
    get<QComboBox>("cmbRange")->addItem(QStringLiteral("marker"));
    // Called directly, so the test need not run an event loop or wait 100 ms for the timer.
    rig.control->tmrPoll_Timer();
    EXPECT_EQ(get<QComboBox>("cmbRange")->currentIndex(), 1);
    // The two ranges and the marker. A rebuilt list would have lost the marker and hold two.
    EXPECT_EQ(items("cmbRange").size(), 3);

    poll->click();
    EXPECT_EQ(poll->text(), "nPoll");
    EXPECT_FALSE(rig.control->pollTimer()->isActive());

    rig.control->setRange("125");
    // Starts at a value that is no range, so a call that leaves it untouched cannot pass for range
    // 0. The sleep check below does the same.
    std::int32_t range = -1;
    rig.control->dGetRange(0, range);
    EXPECT_EQ(range, 0);
    rig.control->setSleep("12");
    std::int32_t sleep = -1;
    rig.control->dGetSleep(sleep);
    // The chip gets the position in the sleep list, not the milliseconds: 800, 400, 200, 100, 75,
    // 50, 12 counts to index 6.
    EXPECT_EQ(sleep, 6);
}

TEST_F(DevicePanel, TwoChannelPartAtAddress72HasNoOffsetFrame) {
    // The same part at the sensor's usual address does show frmX07, so the choice of frames
    // depends on the address as well as on the device name.
    rig.control->setI2cAddr(0x72);
    rig.control->setDevice("TCX40203");
    EXPECT_TRUE(shown("frmX03"));
    EXPECT_FALSE(shown("frmX07"));
}

TEST_F(DevicePanel, SingleChannelPartAndBackToTheRgbSensor) {
    rig.control->setI2cAddr(chip::kSensorAddress);
    rig.control->setDevice("TCX40201");
    EXPECT_TRUE(shown("frmX01"));
    EXPECT_EQ(get<QGroupBox>("frmX01")->y(), 184);
    EXPECT_FALSE(shown("frmX03"));
    EXPECT_FALSE(shown("frmX07"));
    EXPECT_TRUE(shown("cmbIrdr"));
    EXPECT_TRUE(shown("cbIrdrFreq"));

    rig.control->setDevice("TCX40210");
    EXPECT_FALSE(shown("frmX01"));
    EXPECT_FALSE(shown("cmbIrdr"));
    EXPECT_FALSE(shown("cbIrdrFreq"));
    // Hiding the IR drive for the RGB sensor must not stick: the same part as before has to bring
    // its controls back.
    rig.control->setDevice("TCX40201");  // IR drive is back with a part that has it
    EXPECT_TRUE(shown("cmbIrdr"));
}

TEST_F(DevicePanel, PartsWithAProximityOffsetShowItUpToTheLargestTheChipTakes) {
    struct Part {
        const char* name;
        int largestOffset;  // the chip's offset field: 5 or 7 bits
    };
    // Both parts run on one panel, so the second must raise the maximum the first left behind,
    // from 31 (5 bits) to 127 (7 bits). With the old limit the bar would clamp 127 to 31 and the
    // label would show it.
    for (const Part& p : {Part{"TCX40207", 0x1F}, Part{"TCX40215", 0x7F}}) {
        rig.control->setI2cAddr(chip::kSensorAddress);
        rig.control->setDevice(p.name);
        EXPECT_TRUE(shown("frmX03")) << p.name;
        EXPECT_TRUE(shown("frmX07")) << p.name;
        EXPECT_TRUE(shown("fmProxOffset")) << p.name;
        EXPECT_TRUE(get<QCheckBox>("cbPoll")->isEnabled()) << p.name;
        auto* offset = get<QScrollBar>("hscrProxOffset");
        EXPECT_EQ(offset->maximum(), p.largestOffset) << p.name;
        // The largest is taken as it is (the card's own chip stands in for
        // these parts, so only the panel's side is looked at).
        offset->setValue(p.largestOffset);
        EXPECT_EQ(get<QLabel>("lblProxOffset")->text(), QString::number(p.largestOffset));
    }
    // Back to the RGB sensor: no proximity offset, no polling.
    rig.control->setDevice("TCX40210");
    EXPECT_TRUE(shown("frmX07"));
    EXPECT_FALSE(shown("fmProxOffset"));
    EXPECT_FALSE(get<QCheckBox>("cbPoll")->isEnabled());
    EXPECT_EQ(get<QScrollBar>("hscrIRcomp")->maximum(), 127);
    EXPECT_TRUE(rig.messages.shown().empty()) << rig.messages.texts().front();
}

TEST_F(DevicePanel, AddressOptionsCarryTheirAddresses) {
    // Without a window handle the address options other than "None" stay disabled and the clicks
    // below would do nothing.
    rig.control->setHwnd(1);
    rig.control->setI2cAddr(0x72);  // marks its option without clicking it
    EXPECT_TRUE(get<QRadioButton>("optAddr_4")->isChecked());
    // Marking an option from setI2cAddr must not act like a click: the device address changes only
    // when an option is clicked.
    EXPECT_EQ(rig.control->getDUTi2c(), 0);
    get<QRadioButton>("optAddr_3")->click();
    EXPECT_EQ(rig.control->getDUTi2c(), 0x8C);
    EXPECT_EQ(rig.control->getI2cAddr(), 0x8C);
    get<QRadioButton>("optAddr_0")->click();  // "None": no device
    EXPECT_EQ(rig.control->getDUTi2c(), 0);
    EXPECT_EQ(rig.control->getI2cAddr(), 0);
    rig.control->setI2cAddr(0x44);  // an address without an option
    // An address that matches no option falls back to marking "None", so the option marked for the
    // previous address does not stay on.
    EXPECT_TRUE(get<QRadioButton>("optAddr_0")->isChecked());
    rig.control->setI2cAddr(0x88);
    EXPECT_TRUE(get<QRadioButton>("optAddr_1")->isChecked());
}

TEST(DevicePanelHost, HostWindowCarriesTheControl) {
    // No DriverBench is used here, so the test asks for the application itself; Qt needs one
    // before the first widget is made.
    test::application();
    auto card = sim::SimCard::create();
    auto hid = card->makeHidLink();
    auto usb = card->makeUsbLink();
    ScriptedMessageBoxes messages;
    // Declared last so that it is destroyed first, while the links and the message boxes given to
    // it still exist.
    frmAlsDrv host(DriverPlatform{*hid, *usb, messages});
    EXPECT_EQ(host.findChild<ucALSusb*>(QStringLiteral("ucALSusb1")), &host.ucALSusb1());
    EXPECT_FALSE(host.isVisible());
    EXPECT_EQ(host.enableInvert, 0);
}

// What each named widget of a panel shows.
std::map<std::string, std::string> looks(ucALSusb& panel) {
    // Keyed by object name, so two panels compare equal whatever order their widgets were made in.
    std::map<std::string, std::string> seen;
    for (QWidget* w : panel.findChildren<QWidget*>()) {
        const QString name = w->objectName();
        // Qt gives its internal helper widgets names starting with "qt_". They and unnamed widgets
        // are no part of what the panel defines, and unnamed ones would all share one key.
        if (name.isEmpty() || name.startsWith(QStringLiteral("qt_")))
            continue;
        const QRect g = w->geometry();
        QStringList d{
            QString::fromLatin1(w->metaObject()->className()),
            w->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown"),
            w->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"),
            QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())};
        // A cast to a class the widget is not gives null, so each widget adds only the details of
        // its own kind. An unticked button adds an empty field.
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            d << b->text() << (b->isChecked() ? QStringLiteral("ticked") : QString());
        if (auto* l = qobject_cast<QLabel*>(w))
            d << l->text();
        if (auto* f = qobject_cast<QGroupBox*>(w))
            d << f->title();
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < c->count(); ++i)
                d << c->itemText(i);
            d << QStringLiteral("current %1 \"%2\"").arg(c->currentIndex()).arg(c->currentText());
        }
        if (auto* bar = qobject_cast<QScrollBar*>(w))
            d << QStringLiteral("%1..%2 at %3")
                     .arg(bar->minimum())
                     .arg(bar->maximum())
                     .arg(bar->value());
        seen[name.toStdString()] = d.join(QLatin1Char('|')).toStdString();
    }
    return seen;
}

// A run of the control through parts, addresses, lists and polling, with its
// widgets made before one of the steps (or after the last): a panel made late
// shows what one made at start shows, and the chip was told the same.
TEST(DevicePanelMadeLate, ShowsWhatAPanelMadeAtStartShows) {
    using Step = std::function<void(ucALSusb&)>;
    // The steps build on one another, so the order counts: each starts from the address, device
    // and settings the earlier ones left. Those given before the widgets exist must be kept by the
    // control and appear once the panel is made.
    const std::vector<Step> steps{
        [](ucALSusb& c) {
            c.setI2cAddr(chip::kSensorAddress);
            c.setHwnd(1);
        },
        [](ucALSusb& c) {
            c.setDevice("TCX40203");
            c.setRange("2000");
            c.setSleep("12");
            c.setIrdr("50");
        },
        [](ucALSusb& c) {
            c.script("Poll 1");
            c.tmrPoll_Timer();
            c.script("Poll 0");
        },
        [](ucALSusb& c) { c.setDevice("TCX40201"); },
        [](ucALSusb& c) {
            c.setI2cAddr(0x72);
            c.setDevice("TCX40203");
        },
        [](ucALSusb& c) {
            c.setI2cAddr(chip::kSensorAddress);
            c.setDevice("TCX40210");
            c.setRange("155");
            c.script("EnableAls 1");
            // Ends with polling on for the sensor whose polling box is disabled, so that
            // combination is compared too.
            c.script("Poll 1");
        },
    };
    struct Run {
        std::map<std::string, std::string> looks;
        std::vector<std::pair<int, int>> writes;
        std::vector<std::string> messages;
    };
    // Plays all steps on a new bench and makes the panel just before step madeBefore. 0 makes it
    // at the start; 6, the number of steps, matches no step, so the loop ends without a panel.
    const auto run = [&](std::size_t madeBefore) {
        DriverBench rig;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (i == madeBefore)
                rig.control->ensurePanel();
            steps[i](*rig.control);
        }
        EXPECT_EQ(rig.control->panelBuilt(), madeBefore < steps.size());
        if (!rig.control->panelBuilt()) {
            // No step may make widgets on its own, or the run would not test a late panel.
            EXPECT_TRUE(rig.control->findChildren<QWidget*>().isEmpty());
        }
        // In the run that reached the end without a panel this makes it; in the others it is a
        // repeated call. It comes before the results are gathered, so chip writes or messages
        // caused by making the panel late are counted.
        rig.control->ensurePanel();
        return Run{looks(*rig.control), rig.sensorWrites(), rig.messages.texts()};
    };
    const Run atStart = run(0);
    // Guards the comparisons below: two empty results would be equal and prove nothing.
    ASSERT_GT(atStart.looks.size(), 40u);
    ASSERT_FALSE(atStart.writes.empty());
    // Goes up to and including steps.size(), the case where the panel is made after the last step.
    for (std::size_t k = 1; k <= steps.size(); ++k) {
        SCOPED_TRACE(k);
        const Run late = run(k);
        EXPECT_EQ(late.looks, atStart.looks);
        // Compares the whole sequence, so an extra, missing or reordered write fails even if the
        // registers end up the same.
        EXPECT_EQ(late.writes, atStart.writes);
        EXPECT_EQ(late.messages, atStart.messages);
    }
}

// Shown by any way, the panel makes its widgets, and they show with it.
TEST(DevicePanelMadeLate, ShowingThePanelMakesItsWidgets) {
    DriverBench rig;
    QObject& panel = *rig.control;
    // Looked up with findChild, since the fixture's tests get widgets from panelWidget without
    // making the panel first, so panelWidget could not show that none exists yet.
    EXPECT_FALSE(panel.findChild<QComboBox*>(QStringLiteral("cmbDevice")));
    rig.control->show();
    auto* device = panel.findChild<QComboBox*>(QStringLiteral("cmbDevice"));
    ASSERT_TRUE(device);
    // isVisible() fits here, unlike in the fixture: the panel itself is shown, so the box must be
    // visible through all its parents.
    EXPECT_TRUE(device->isVisible());
    EXPECT_EQ(device->count(), 5);
}

}  // namespace
}  // namespace chroma
