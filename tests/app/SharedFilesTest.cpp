// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// Two copies of the program with one user's settings file and one card; a
// settings file that cannot be written; a remembered place no screen shows.
// Settings go to a temporary folder, never to the user's own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <string>

#include "../eeprom/Unprivileged.h"
#include "CardClaim.h"
#include "ProgramBench.h"
#include "RememberedSettings.h"
#include "frmWhitePoint.h"
#include "modHID.h"

using namespace chroma;

namespace {

using Bench = test::ProgramBench;

std::function<void(PrismoEnvironment&)> remembering() {
    return [](PrismoEnvironment& env) {
        env.simulatedLight = "D65@500lx";
        env.rememberSettings = true;
    };
}

class SharedSettings : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        useFolder(dir_.path());
    }
    void TearDown() override { useFolder(dir_.path()); }
    static void useFolder(const QString& folder) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    }
    QString settingsFile() const { return dir_.path() + "/Chroma Meter/chroma-meter.conf"; }
    QTemporaryDir dir_;
};

}  // namespace

// Each copy writes what its user changed: one the speed, the other the
// view; whichever ends last, both are remembered.
TEST_F(SharedSettings, TwoCopiesKeepEachOthersChanges) {
    {
        Bench seed(64, {}, "D65@500lx", remembering());  // the file as a first run leaves it
    }
    for (bool firstEndsFirst : {true, false}) {
        SCOPED_TRACE(firstEndsFirst ? "the speed's copy ends first" : "the view's copy ends first");
        {
            QSettings settings(settingsFile(), QSettings::IniFormat);
            settings.setValue("measuring/speed", 0);
            settings.setValue("mainWindow/view", 2);
        }
        auto first = std::make_unique<Bench>(64, sim::SimCardConfig{}, "D65@500lx", remembering());
        auto second = std::make_unique<Bench>(64, sim::SimCardConfig{}, "D65@500lx", remembering());
        first->control<QSlider>("sldrSpeedCtrl")->setValue(3);
        second->window->selectDisplay(0);
        if (firstEndsFirst) {
            first.reset();
            second.reset();
        } else {
            second.reset();
            first.reset();
        }
        QSettings settings(settingsFile(), QSettings::IniFormat);
        EXPECT_EQ(settings.value("measuring/speed").toInt(), 3);
        EXPECT_EQ(settings.value("mainWindow/view").toInt(), 0);
    }
}

// A settings file that cannot be written is told once, at the start, naming
// the file; the run goes on and ends without another word.
TEST_F(SharedSettings, UnwritableSettingsAreToldOnce) {
    enum class Block { ReadOnlyFolder, FolderInItsPlace, ReadOnlyHome };
    const struct {
        const char* name;
        Block block;
        const char* why;
    } cases[] = {
        {"read-only folder", Block::ReadOnlyFolder, "takes no new files"},
        {"a folder in the file's place", Block::FolderInItsPlace, "a folder has its name"},
        {"read-only home", Block::ReadOnlyHome, "cannot be made"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        ::chmod(QFile::encodeName(home.path()).constData(), 0755);
        QString config = home.path() + "/config";
        QString file = config + "/Chroma Meter/chroma-meter.conf";
        switch (c.block) {
            case Block::ReadOnlyFolder:
                ASSERT_TRUE(QDir().mkpath(config + "/Chroma Meter"));
                {
                    QSettings settings(file, QSettings::IniFormat);
                    settings.setValue("measuring/speed", 2);
                }
                ::chmod(QFile::encodeName(config + "/Chroma Meter").constData(), 0555);
                break;
            case Block::FolderInItsPlace:
                ASSERT_TRUE(QDir().mkpath(file));
                break;
            case Block::ReadOnlyHome:
                ::chmod(QFile::encodeName(home.path()).constData(), 0555);
                break;
        }
        useFolder(config);
        {
            const AsUnprivilegedUser nobody;
            Bench b(64, {}, "D65@500lx", remembering());
            ASSERT_EQ(b.messages.texts().size(), 1U);
            const std::string text = b.messages.texts()[0];
            EXPECT_EQ(text.rfind("Settings cannot be written to " + file.toStdString() + " (", 0),
                      0U)
                << text;
            EXPECT_NE(text.find(c.why), std::string::npos) << text;
            if (c.block == Block::ReadOnlyFolder) {  // what it could read is taken
                EXPECT_EQ(b.control<QSlider>("sldrSpeedCtrl")->value(), 2);
            }
            b.control<QSlider>("sldrSpeedCtrl")->setValue(4);
            b.window->selectDisplay(0);
            b.tick(2);
            b.window->saveSettings();
            b.window.reset();
            EXPECT_EQ(b.messages.texts().size(), 1U);
        }
        ::chmod(QFile::encodeName(home.path()).constData(), 0755);
        ::chmod(QFile::encodeName(config + "/Chroma Meter").constData(), 0755);
    }
}

// A remembered place that no screen shows any more (its screen unplugged) is
// moved onto a screen: the main window's and another window's.
TEST_F(SharedSettings, APlaceNoScreenShowsIsMovedOntoOne) {
    test::application();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QByteArray farPlace;
    {
        QWidget elsewhere;
        elsewhere.setGeometry(screen.right() + 3000, screen.bottom() + 2000, 420, 300);
        farPlace = elsewhere.saveGeometry();
    }
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue("mainWindow/position", QPoint(screen.right() + 2500, -4000));
        settings.setValue("windows/whitePoint", farPlace);
    }
    Bench b(64, {}, "D65@500lx", remembering());
    const auto shown = [&](const QWidget* w) {
        const QRect frame = w->frameGeometry();
        return screen.contains(frame.topLeft()) && frame.top() + 24 <= screen.bottom() + 1 &&
               frame.left() + 64 <= screen.right() + 1;
    };
    EXPECT_TRUE(shown(b.window.get()))
        << b.window->frameGeometry().x() << "," << b.window->frameGeometry().y();
    b.window->mnu_WP_Click();
    EXPECT_TRUE(shown(b.window->whitePoint()));
    // A place a screen shows stays where it is.
    b.window.reset();
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue("mainWindow/position", QPoint(screen.left() + 40, screen.top() + 30));
    }
    Bench again(64, {}, "D65@500lx", remembering());
    EXPECT_EQ(again.window->pos(), QPoint(screen.left() + 40, screen.top() + 30));
    EXPECT_TRUE(again.messages.shown().empty());
}

// The placement on its own: a window partly off a screen but with its title
// bar on one stays; one beyond every screen goes into the nearest.
TEST(WindowPlace, OntoTheNearestScreen) {
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const struct {
        QRect frame;
        QPoint place;
    } cases[] = {
        {{100, 100, 400, 300}, {100, 100}},     // on the first
        {{1800, 50, 400, 300}, {1800, 50}},     // across both
        {{-300, 500, 400, 300}, {-300, 500}},   // its right part and title bar on the first
        {{3300, 200, 400, 300}, {2800, 200}},   // right of the second: into it
        {{500, -900, 400, 300}, {500, 0}},      // above the first
        {{5000, 5000, 400, 300}, {2800, 724}},  // far away: the nearest corner
        {{3500, 1200, 2000, 1500}, {1920, 0}},  // off, larger than the screen: its top left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frame.x() << "," << c.frame.y());
        EXPECT_EQ(placeOnScreens(c.frame, screens), c.place);
    }
    EXPECT_EQ(placeOnScreens(QRect(7, 8, 10, 10), {}), QPoint(7, 8));
}

// One card, two copies: the second is told which card and which process
// holds it and leaves it alone; when the first lets it go, the second takes
// it.
TEST(CardClaim, ASecondCopyLeavesTheCardToTheFirst) {
    QTemporaryDir locks;
    ASSERT_TRUE(locks.isValid());
    test::CardBench card("D65@500lx");
    std::unique_ptr<link::HidLink> secondLink = card.card->makeHidLink();
    ScriptedMessageBoxes firstMessages, secondMessages;
    CardLocks firstLocks(firstMessages, locks.path());
    CardLocks secondLocks(secondMessages, locks.path());
    ClaimedHidLink first(*card.hidLink, firstLocks);
    ClaimedHidLink second(*secondLink, secondLocks);
    transport::modHID firstHid(first, firstMessages);
    transport::modHID secondHid(second, secondMessages);

    ASSERT_TRUE(firstHid.discover());
    EXPECT_FALSE(secondHid.discover());
    EXPECT_FALSE(secondLink->isOpen());
    ASSERT_EQ(secondMessages.texts().size(), 1U);
    EXPECT_EQ(secondMessages.texts()[0],
              "The evaluation card (HID device " + std::string(sim::SimCard::kHidPath) +
                  ") is in use by another copy of Chroma Meter (process " +
                  std::to_string(::getpid()) + " on " + QSysInfo::machineHostName().toStdString() +
                  "): this copy leaves it alone. Close the other copy to use the card here.");
    // Told once, however often the second looks again.
    EXPECT_FALSE(secondHid.discover());
    EXPECT_EQ(secondMessages.texts().size(), 1U);
    EXPECT_TRUE(firstMessages.shown().empty());

    firstHid.closeAll();
    EXPECT_TRUE(secondHid.discover());
    EXPECT_FALSE(firstHid.discover());
    EXPECT_EQ(firstMessages.texts().size(), 1U);
}

// A copy that ended without letting the card go (killed) leaves a lock whose
// process is gone: the next copy takes the card.
TEST(CardClaim, ALockOfAnEndedCopyIsTakenOver) {
    QTemporaryDir locks;
    ASSERT_TRUE(locks.isValid());
    ScriptedMessageBoxes messages;
    CardLocks claims(messages, locks.path());
    const std::string identity = "hid 1-4:1.0";
    const pid_t child = ::fork();
    if (child == 0) {
        // The child takes the lock and ends without unlocking.
        QLockFile lock(claims.lockFile(identity));
        lock.tryLock(0);
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(QFile::exists(claims.lockFile(identity)));
    EXPECT_TRUE(claims.take(identity, "(HID device 1-4:1.0)"));
    EXPECT_TRUE(messages.shown().empty());
}

// The simulated card is each copy's own: two copies on --simulate at once
// both read their card.
TEST(CardClaim, TwoSimulatedCopiesEachHaveTheirCard) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string base = dir.path().toStdString();
    const std::string run = std::string("XDG_CONFIG_HOME='") + base + "' XDG_RUNTIME_DIR='" + base +
                            "' " + CHROMA_METER_EXE + " --simulate --headless --count 20 >'" +
                            base + "/";
    const std::string both =
        "(" + run + "a.csv' 2>&1 & " + run + "b.csv' 2>&1; s=$?; wait $! && exit $s)";
    ASSERT_EQ(std::system(("bash -c \"" + both + "\"").c_str()), 0);
    for (const char* name : {"a.csv", "b.csv"}) {
        QFile out(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        EXPECT_EQ(out.readAll().count('\n'), 21) << name;  // the header and 20 readings
    }
}
