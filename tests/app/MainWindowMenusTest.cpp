// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The main window's File, View and Help menus and their keys, the log
// started from the menu, the status bar and the settings remembered between
// runs. Settings go to a temporary folder, never to the user's own.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CsvFields.h"
#include "Presentation.h"
#include "ProgramBench.h"
#include "frmEEprom.h"
#include "frmWhitePoint.h"

using namespace chroma;

namespace {

using Bench = test::ProgramBench;

std::vector<std::string> fileLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The window's surroundings with a simulated card of the given light, and a
// file question answered with `answer` (and remembered in `asked`).
struct Answers {
    std::string answer;
    std::vector<FileQuestion> asked;
};

std::function<void(PrismoEnvironment&)> simulated(const std::string& light, Answers* answers,
                                                  bool remember = false) {
    return [=](PrismoEnvironment& env) {
        env.simulatedLight = light;
        env.rememberSettings = remember;
        if (answers)
            env.chooseSaveFile = [answers](const FileQuestion& q) {
                answers->asked.push_back(q);
                return answers->answer;
            };
    };
}

QString menuText(const QAction* a) {
    return a->text().remove(QLatin1Char('&'));
}

}  // namespace

TEST(MainWindowMenus, EntriesAndKeysBesideCcmAndSrgb) {
    Bench b;
    std::vector<QString> bar;
    for (QAction* a : b.window->menuBar()->actions())
        bar.push_back(menuText(a));
    EXPECT_EQ(bar, (std::vector<QString>{"File", "CCM", "sRGB", "View", "Help"}));
    EXPECT_EQ(menuText(b.control<QAction>("mnu_EEprom")), "CCM");
    EXPECT_EQ(menuText(b.control<QAction>("mnu_WP")), "sRGB");

    const struct {
        const char* name;
        const char* text;
        const char* key;
    } entries[] = {
        {"mnuStartLog", "Start log…", "Ctrl+L"},
        {"mnuStopLog", "Stop log", ""},
        {"mnuSavePicture", "Save picture…", "Ctrl+S"},
        {"mnuSaveDiagramPicture", "Save diagram picture…", "Ctrl+Shift+S"},
        {"mnuQuit", "Quit", "Ctrl+Q"},
        {"mnuDevicePanel", "Device panel", ""},
        {"mnuFullScreenPatch", "Full-screen patch", ""},
        {"mnuFullScreen", "Full screen", "F11"},
        {"mnuShortcuts", "Keyboard shortcuts", "F1"},
        {"mnuAbout", "About Chroma Meter", ""},
        {"mnuDisplay_0", "uv", "Ctrl+1"},
        {"mnuDisplay_1", "xy", "Ctrl+2"},
        {"mnuDisplay_2", "Bars", "Ctrl+3"},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        auto* action = b.control<QAction>(e.name);
        ASSERT_TRUE(action);
        EXPECT_EQ(menuText(action), QString::fromUtf8(e.text));
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(e.key)));
    }
    // Nothing to stop before a log is started.
    EXPECT_FALSE(b.control<QAction>("mnuStopLog")->isEnabled());

    // The display views follow the selector both ways.
    auto* display = b.control<QComboBox>("cmbDisplay");
    EXPECT_TRUE(b.control<QAction>("mnuDisplay_2")->isChecked());  // "Bars" at start
    b.control<QAction>("mnuDisplay_1")->trigger();
    EXPECT_EQ(display->currentIndex(), 1);
    display->setCurrentIndex(0);
    EXPECT_TRUE(b.control<QAction>("mnuDisplay_0")->isChecked());
    EXPECT_FALSE(b.control<QAction>("mnuDisplay_1")->isChecked());

    // F1 lists the keys, each with its entry.
    b.control<QAction>("mnuShortcuts")->trigger();
    ASSERT_EQ(b.messages.shown().size(), 1u);
    const std::string keys = b.messages.shown()[0].text;
    for (const char* text : {"Ctrl+Q\tQuit", "F1\tKeyboard shortcuts", "Ctrl+L\tStart log",
                             "Ctrl+S\tSave picture", "F11", "Esc"})
        EXPECT_NE(keys.find(text), std::string::npos) << text << " in\n" << keys;

    b.control<QAction>("mnuAbout")->trigger();
    ASSERT_EQ(b.messages.shown().size(), 2u);
    const std::string about = b.messages.shown()[1].text;
    EXPECT_NE(about.find("Chroma Meter 0.1.0"), std::string::npos) << about;
    EXPECT_NE(about.find(std::string("Qt ") + qVersion()), std::string::npos) << about;
    // and the USB libraries the card is reached through, each with its version
    for (const char* library : {"hidapi", "libusb"})
        EXPECT_TRUE(std::regex_search(about, std::regex(std::string(library) + R"( \d+\.\d+)")))
            << library << " in\n"
            << about;
}

TEST(MainWindowMenus, LogFromTheFileMenuWritesTheCsvAfterASessionLine) {
    QTemporaryDir dir;
    Answers answers{(dir.path() + "/session.csv").toStdString(), {}};
    Bench b(64, {}, "A@200lx", simulated("A@200lx", &answers));
    std::vector<std::string> lines;  // the same lines as --csv takes
    b.window->onMeasurement = [&](const std::string& l) { lines.push_back(l); };
    b.tick();  // prepares only

    b.control<QAction>("mnuStartLog")->trigger();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(answers.asked[0].appends);
    EXPECT_TRUE(b.window->logging());
    EXPECT_TRUE(b.control<QAction>("mnuStopLog")->isEnabled());
    EXPECT_TRUE(b.window->lblLog()->isVisibleTo(b.window.get()));
    EXPECT_EQ(b.window->lblLog()->text().toStdString(), "Log: " + answers.answer);
    b.tick(2);
    b.control<QAction>("mnuStopLog")->trigger();
    EXPECT_FALSE(b.window->logging());
    EXPECT_FALSE(b.window->lblLog()->isVisibleTo(b.window.get()));
    b.tick(2);  // measured, not logged
    ASSERT_EQ(lines.size(), 4u);

    std::vector<std::string> file = fileLines(answers.answer);
    ASSERT_EQ(file.size(), 4u);
    // "# <date and time>, <card>, <settings>", then the header of a new file
    const std::string& session = file[0];
    ASSERT_EQ(session.rfind("# ", 0), 0u) << session;
    const auto fields = test::csvFields(session.substr(2));
    EXPECT_TRUE(QDateTime::fromString(QString::fromStdString(fields[0]), Qt::ISODate).isValid())
        << session;
    EXPECT_NE(session.find(", Simulated card: A@200lx, "), std::string::npos) << session;
    EXPECT_NE(session.find("Range: Auto (High)"), std::string::npos) << session;
    EXPECT_NE(session.find("Sensitivity: Norm"), std::string::npos) << session;
    EXPECT_NE(session.find("Averaging: 1"), std::string::npos) << session;
    EXPECT_EQ(file[1], measurementCsvHeader());
    EXPECT_EQ(file[2], lines[0]);
    EXPECT_EQ(file[3], lines[1]);

    // A second session on the same file is appended: its own session line,
    // no second header.
    b.control<QCheckBox>("cbFilter")->setChecked(true);
    b.control<QAction>("mnuStartLog")->trigger();
    b.tick();
    b.window->stopLog();
    file = fileLines(answers.answer);
    ASSERT_EQ(file.size(), 6u);
    EXPECT_EQ(file[4].rfind("# ", 0), 0u) << file[4];
    EXPECT_NE(file[4].find("Averaging: 32"), std::string::npos) << file[4];
    EXPECT_EQ(file[5], lines.back());
    // The question starts in the folder of the last log.
    EXPECT_EQ(answers.asked.back().start, std::filesystem::path(dir.path().toStdString()));
    EXPECT_TRUE(b.messages.shown().empty());
}

TEST(MainWindowMenus, ALogThatCannotStartSaysSoAndACancelDoesNothing) {
    QTemporaryDir dir;
    Answers answers{"", {}};
    Bench b(64, {}, "D65@500lx", simulated("D65@500lx", &answers));
    b.control<QAction>("mnuStartLog")->trigger();  // cancelled
    EXPECT_FALSE(b.window->logging());
    EXPECT_TRUE(b.messages.shown().empty());

    answers.answer = (dir.path() + "/no/such/folder/log.csv").toStdString();
    b.control<QAction>("mnuStartLog")->trigger();
    EXPECT_FALSE(b.window->logging());
    ASSERT_EQ(b.messages.shown().size(), 1u);
    EXPECT_EQ(b.messages.shown()[0].text.rfind("Cannot open the log file " + answers.answer, 0), 0u)
        << b.messages.shown()[0].text;
    EXPECT_FALSE(b.window->lblLog()->isVisibleTo(b.window.get()));

    // A device that refuses every write: told once, and no log runs.
    answers.answer = "/dev/full";
    b.control<QAction>("mnuStartLog")->trigger();
    b.tick(3);
    EXPECT_FALSE(b.window->logging());
    ASSERT_EQ(b.messages.shown().size(), 2u);
    EXPECT_EQ(b.messages.shown()[1].text.rfind("Cannot write the log file /dev/full", 0), 0u)
        << b.messages.shown()[1].text;
}

TEST(MainWindowMenus, SavePictureWritesAPngOfTheWindow) {
    QTemporaryDir dir;
    Answers answers{(dir.path() + "/window.png").toStdString(), {}};
    Bench b(64, {}, "D65@500lx", simulated("D65@500lx", &answers));
    b.tick(3);
    b.control<QAction>("mnuSavePicture")->trigger();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_FALSE(answers.asked[0].appends);
    QImage picture;
    ASSERT_TRUE(picture.load(QString::fromStdString(answers.answer), "PNG"));
    // the whole window, as laid out for the picture
    EXPECT_EQ(picture.size(), b.window->size() * b.window->devicePixelRatio());
    EXPECT_GT(picture.width(), 400);

    answers.answer = (dir.path() + "/no/such/folder/window.png").toStdString();
    b.control<QAction>("mnuSavePicture")->trigger();
    ASSERT_EQ(b.messages.shown().size(), 1u);
    EXPECT_EQ(b.messages.shown()[0].text, "Cannot save the picture " + answers.answer + ".");
}

TEST(MainWindowMenus, SaveDiagramPictureWritesThePngOfTheDiagramAlone) {
    QTemporaryDir dir;
    Answers answers{(dir.path() + "/diagram.png").toStdString(), {}};
    Bench b(64, {}, "D65@500lx", simulated("D65@500lx", &answers));
    b.tick(3);
    // xy and uv: the picture is the diagram's as shown, 533 x 599 and (in
    // the xy picture's width) 533 x 239; with the bars shown, the diagram
    // they stand in for.
    const struct {
        int view;
        QSize size;
    } cases[] = {{1, {533, 599}}, {0, {533, 239}}, {2, {533, 599}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        b.window->selectDisplay(c.view);
        b.tick(2);
        b.control<QAction>("mnuSaveDiagramPicture")->trigger();
        ASSERT_FALSE(answers.asked.empty());
        EXPECT_EQ(answers.asked.back().title, "Save diagram picture");
        EXPECT_FALSE(answers.asked.back().appends);
        QImage picture;
        ASSERT_TRUE(picture.load(QString::fromStdString(answers.answer), "PNG"));
        EXPECT_EQ(picture.size(), c.size * b.window->devicePixelRatio());
    }
    // Not the window: the value labels are not in it.
    EXPECT_LT(QImage(QString::fromStdString(answers.answer)).width(), b.window->width());

    answers.answer = (dir.path() + "/no/such/folder/diagram.png").toStdString();
    b.control<QAction>("mnuSaveDiagramPicture")->trigger();
    ASSERT_EQ(b.messages.shown().size(), 1u);
    EXPECT_EQ(b.messages.shown()[0].text, "Cannot save the picture " + answers.answer + ".");
}

TEST(MainWindowMenus, ViewOpensTheDevicePanelAndTheFullScreenPatch) {
    Bench b;
    b.control<QAction>("mnuDevicePanel")->trigger();
    QWidget* panelWindow = b.window->devicePanelWindow();
    ASSERT_TRUE(panelWindow);
    EXPECT_TRUE(panelWindow->isVisible());
    EXPECT_TRUE(panelWindow->isWindow());
    // The panel is the host's own, which still measures through it.
    EXPECT_EQ(b.host->ucALSusb1().window(), panelWindow);
    EXPECT_TRUE(b.host->ucALSusb1().isVisible());
    panelWindow->close();
    b.control<QAction>("mnuDevicePanel")->trigger();
    EXPECT_EQ(b.window->devicePanelWindow(), panelWindow);  // shown again, not made again
    EXPECT_TRUE(panelWindow->isVisible());
    b.tick(3);
    EXPECT_GT(b.window->slotValues()[1], 0.0);

    b.control<QAction>("mnuFullScreenPatch")->trigger();
    frmWhitePoint* wp = b.window->whitePoint();
    EXPECT_TRUE(wp->isVisible());
    EXPECT_TRUE(wp->patchFullScreen());
    wp->showPatchFullScreen(false);
}

TEST(MainWindowMenus, StatusBarNamesTheCardItsLightAndTheSettings) {
    Bench b(64, {}, "A@200lx", simulated("A@200lx", nullptr));
    b.tick(2);
    EXPECT_EQ(b.window->lblConnection()->text(), "Simulated card: A@200lx");
    EXPECT_EQ(b.window->lblMeterSettings()->text(),
              "Range: Auto (High), Sensitivity: Norm, Averaging: 1");
    b.control<QCheckBox>("cbFilter")->setChecked(true);
    b.control<QCheckBox>("cbAutoRng_0")->setChecked(true);
    b.control<QCheckBox>("cbAutoRng_1")->setChecked(true);
    b.control<QCheckBox>("cbSensitivity")->setChecked(true);
    EXPECT_EQ(b.window->lblMeterSettings()->text(),
              "Range: Fixed (Low), Sensitivity: High, Averaging: 32");
    EXPECT_TRUE(b.messages.shown().empty());
}

// A card reached through its HID form is named so; with no card the status
// bar names the two ways on, once: a card lost again later is named shortly.
TEST(MainWindowMenus, NoCardNamesTheWaysOnOnce) {
    Bench b;
    b.tick(2);
    EXPECT_EQ(b.window->lblConnection()->text(), "HID card");
    b.card->unplug();
    b.tick(3);
    const QString noCard = b.window->lblConnection()->text();
    EXPECT_TRUE(noCard.contains("No evaluation card found")) << noCard.toStdString();
    EXPECT_TRUE(noCard.contains("--simulate")) << noCard.toStdString();
    EXPECT_LE(noCard.size(), 80);  // fits the status bar; the tooltip has the rest
    const QString tip = b.window->lblConnection()->toolTip();
    EXPECT_TRUE(tip.contains("udev rule /")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("70-chroma-meter.rules")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("plugged in again")) << tip.toStdString();
    b.tick(3);
    EXPECT_EQ(b.window->lblConnection()->text(), noCard);  // stays while there is none
    b.card->replug();
    b.tick(5);
    EXPECT_EQ(b.window->lblConnection()->text(), "HID card");
    EXPECT_FALSE(b.window->lblConnection()->toolTip().contains("udev"));
    b.card->unplug();
    b.tick(3);
    EXPECT_EQ(b.window->lblConnection()->text(), "Emulation (no card)");
}

// Settings go to a temporary folder for every test here.
class MainWindowSettings : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
    }
    QString settingsFile() const { return dir_.path() + "/Chroma Meter/chroma-meter.conf"; }
    QTemporaryDir dir_;
};

TEST_F(MainWindowSettings, TheViewPositionAndLogFolderSurviveARebuiltWindow) {
    QTemporaryDir logs;
    Answers answers{(logs.path() + "/run.csv").toStdString(), {}};
    {
        Bench b(64, {}, "D65@500lx", simulated("D65@500lx", &answers, true));
        // start-up shows "Bars"
        EXPECT_EQ(b.window->displayIndex(), 2);
        b.window->selectDisplay(0);  // "uv"
        b.window->move(120, 80);
        b.window->startLog();
        b.window->stopLog();
    }
    ASSERT_TRUE(QFile::exists(settingsFile()));
    Bench again(64, {}, "D65@500lx", simulated("D65@500lx", &answers, true));
    EXPECT_EQ(again.window->displayIndex(), 0);
    EXPECT_EQ(again.window->pos(), QPoint(120, 80));
    again.window->startLog();
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(answers.asked[1].start, std::filesystem::path(logs.path().toStdString()));
}

TEST_F(MainWindowSettings, AWindowThatRemembersNothingReadsAndWritesNothing) {
    {
        QSettings settings(QString::fromLatin1(kSettingsOrganisation),
                           QString::fromLatin1(kSettingsApplication));
        settings.setValue("mainWindow/view", 0);
    }
    Bench b;  // as in a headless run: no settings
    EXPECT_EQ(b.window->displayIndex(), 2);
    b.window->selectDisplay(1);
    b.window.reset();
    QSettings settings(QString::fromLatin1(kSettingsOrganisation),
                       QString::fromLatin1(kSettingsApplication));
    EXPECT_EQ(settings.value("mainWindow/view").toInt(), 0);
    EXPECT_EQ(settings.allKeys(), QStringList{"mainWindow/view"});
}

// The program itself: --reset-settings forgets what was remembered, and a
// headless run without it leaves the settings as they were.
TEST_F(MainWindowSettings, ResetSettingsOnTheCommandLineForgetsThem) {
    const QString file = settingsFile();
    auto remember = [&] {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue("mainWindow/view", 1);
        settings.setValue("folders/log", "/tmp");
        settings.setValue("measuring/speed", 3);
        settings.setValue("windows/editor", QByteArray("place"));
        settings.sync();
    };
    auto keys = [&] { return QSettings(file, QSettings::IniFormat).allKeys().size(); };
    auto run = [&](const std::string& args) {
        const std::string command = "XDG_CONFIG_HOME='" + dir_.path().toStdString() + "' " +
                                    CHROMA_METER_EXE + " --simulate --headless --count 1 " + args +
                                    " >/dev/null 2>&1";
        return std::system(command.c_str());
    };
    remember();
    ASSERT_EQ(keys(), 4);
    EXPECT_EQ(run(""), 0);
    EXPECT_EQ(keys(), 4);
    EXPECT_EQ(run("--reset-settings"), 0);
    EXPECT_EQ(keys(), 0);
}

namespace {

// The measuring controls and what the simulated sensor was set to.
struct MeasuringState {
    int speed;
    bool averaging, fixedRange, lowRange, highSensitivity, graphScaleFixed;
};

void setMeasuring(Bench& b, const MeasuringState& m) {
    b.control<QSlider>("sldrSpeedCtrl")->setValue(m.speed);
    b.control<QCheckBox>("cbFilter")->setChecked(m.averaging);
    // as a user clicks them: the range is chosen in fixed mode, the
    // sensitivity in the low range
    b.control<QCheckBox>("cbAutoRng_0")->setChecked(m.fixedRange);
    b.control<QCheckBox>("cbAutoRng_1")->setChecked(m.lowRange);
    b.control<QCheckBox>("cbSensitivity")->setChecked(m.highSensitivity);
    b.control<QCheckBox>("cbGraphAutoLock")->setChecked(m.graphScaleFixed);
}

void expectControls(Bench& b, const MeasuringState& m) {
    EXPECT_EQ(b.control<QSlider>("sldrSpeedCtrl")->value(), m.speed);
    EXPECT_EQ(b.control<QCheckBox>("cbFilter")->text(), m.averaging ? "32" : "1");
    EXPECT_EQ(b.control<QCheckBox>("cbAutoRng_0")->text(), m.fixedRange ? "Fixed" : "Auto");
    EXPECT_EQ(b.control<QCheckBox>("cbAutoRng_1")->isEnabled(), m.fixedRange);
    EXPECT_EQ(b.control<QCheckBox>("cbAutoRng_1")->text(), m.lowRange ? "Low" : "High");
    EXPECT_EQ(b.control<QCheckBox>("cbSensitivity")->text(), m.highSensitivity ? "High" : "Norm");
    EXPECT_EQ(b.control<QCheckBox>("cbGraphAutoLock")->text(),
              m.graphScaleFixed ? "Fixed Range" : "Auto Range");
    EXPECT_EQ(b.window->cycleSettings().filter, m.averaging);
}

// The sensor's range (0 low, 1 high, 2 low with high sensitivity), its
// resolution (0 16-bit, 1 12-bit, 2 8-bit) and its 4x conversion, as the
// speed positions name them: 16 bits at 100 ms and 25 ms, 12 bits at 6 ms
// and 1.5 ms, 8 bits at 400 us and 100 us.
void expectSensor(Bench& b, int range, int speed) {
    EXPECT_EQ(b.card->sensor().effectiveRange(), range);
    EXPECT_EQ(b.window->rangeIndex(), range);
    EXPECT_EQ(b.card->sensor().effectiveResolution(), speed / 2);
    EXPECT_EQ(b.card->sensor().fourX(), speed % 2 == 1);
}

}  // namespace

// Range, sensitivity, averaging, speed and the graph scale lock come back in
// a window rebuilt on the card: on the controls and on the sensor, before
// the first reading and after readings.
TEST_F(MainWindowSettings, MeasuringSettingsComeBackInForceOnTheSensor) {
    const struct {
        MeasuringState state;
        int range;  // the sensor's range with it
    } cases[] = {
        {{3, true, true, true, true, false}, 2},
        {{5, false, true, false, false, true}, 1},
        {{1, true, true, true, false, false}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "speed " << c.state.speed << ", range " << c.range);
        double downLevel = 0, upLevel = 0;  // the automatic range's, as clicked
        {
            Bench b(64, {}, "D65@500lx", simulated("D65@500lx", nullptr, true));
            setMeasuring(b, c.state);
            b.tick(3);
            expectSensor(b, c.range, c.state.speed);
            downLevel = b.window->rangeDownLevel();
            upLevel = b.window->rangeUpLevel();
        }
        Bench again(64, {}, "D65@500lx", simulated("D65@500lx", nullptr, true));
        expectControls(again, c.state);
        expectSensor(again, c.range, c.state.speed);
        EXPECT_EQ(again.window->rangeDownLevel(), downLevel);
        EXPECT_EQ(again.window->rangeUpLevel(), upLevel);
        again.tick(4);
        expectControls(again, c.state);
        expectSensor(again, c.range, c.state.speed);
        EXPECT_GT(again.window->slotValues()[1], 0.0);
        EXPECT_TRUE(again.messages.shown().empty());
    }
}

// A range held for the white point calibration is not the user's: the
// automatic range is remembered.
TEST_F(MainWindowSettings, ARangeHeldForTheWhitePointIsNotRemembered) {
    {
        Bench b(64, {}, "D65@500lx", simulated("D65@500lx", nullptr, true));
        b.window->holdRange();
        ASSERT_EQ(b.control<QCheckBox>("cbAutoRng_0")->text(), "Fixed");
    }
    Bench again(64, {}, "D65@500lx", simulated("D65@500lx", nullptr, true));
    EXPECT_EQ(again.control<QCheckBox>("cbAutoRng_0")->text(), "Auto");
}

// Values of the wrong kind or out of range in the settings file are not
// taken: the window starts as it does with none, and says nothing.
TEST_F(MainWindowSettings, NonsenseInTheSettingsFileLeavesTheDefaults) {
    const QVariant nonsense[][6] = {
        // speed, averaging, fixed range, low range, high sensitivity, graph scale fixed
        {"fast", "yes", "maybe", "low", "very", "no"},
        {6, 2, -1, "", QPoint(1, 2), 3.5},
        {-1, QStringList{"a", "b"}, QSize(3, 4), true, "tru", "on"},
        {2.5, QByteArray("\x01\x02", 2), "", 1, QVariant(), "@Invalid()"},
    };
    const char* keys[] = {"measuring/speed",    "measuring/averaging",       "measuring/fixedRange",
                          "measuring/lowRange", "measuring/highSensitivity", "graphScale/fixed"};
    const MeasuringState defaults{0, false, false, false, false, true};
    for (std::size_t n = 0; n < std::size(nonsense); ++n) {
        SCOPED_TRACE(::testing::Message() << "set " << n);
        {
            QSettings settings(settingsFile(), QSettings::IniFormat);
            settings.clear();
            for (std::size_t k = 0; k < std::size(keys); ++k)
                settings.setValue(keys[k], nonsense[n][k]);
            settings.setValue("mainWindow/view", n == 0 ? QVariant("uv") : QVariant(3 + int(n)));
            settings.setValue("mainWindow/position", "nowhere");
            settings.setValue("windows/editor",
                              n % 2 ? QVariant(QByteArray("broken")) : QVariant(QPoint(5, 5)));
            settings.setValue("windows/whitePoint", "somewhere");
            settings.setValue("windows/devicePanel", QByteArray(64, '\xff'));
            settings.sync();
        }
        Bench b(64, {}, "D65@500lx", simulated("D65@500lx", nullptr, true));
        expectControls(b, defaults);
        expectSensor(b, 1, 0);
        EXPECT_EQ(b.window->displayIndex(), 2);
        b.window->mnu_WP_Click();
        EXPECT_EQ(b.window->whitePoint()->size(), QSize(420, b.window->whitePoint()->height()));
        b.window->mnu_EEprom_Click();
        EXPECT_TRUE(b.window->eepromEditor()->isVisible());
        b.window->showDevicePanel();
        EXPECT_TRUE(b.window->devicePanelWindow()->isVisible());
        b.tick(3);
        EXPECT_GT(b.window->slotValues()[1], 0.0);
        EXPECT_TRUE(b.messages.shown().empty());
    }
}

// The editor, the white point window and the device panel open where they
// were: closed by the user, or still open when the program ended. A window
// on the whole screen at the end leaves the place it had before.
TEST_F(MainWindowSettings, TheOtherWindowsOpenWhereTheyWere) {
    QRect whitePointPlace, panelPlace;
    QPoint editorPlace;
    {
        Bench b(64, {}, "D65@500lx", simulated("D65@500lx", nullptr, true));
        b.window->mnu_WP_Click();
        frmWhitePoint* wp = b.window->whitePoint();
        wp->setGeometry(90, 110, 460, 330);
        whitePointPlace = wp->geometry();
        wp->close();  // remembered as it closes

        b.window->showDevicePanel();
        QWidget* panel = b.window->devicePanelWindow();
        panel->move(30, 40);
        panel->resize(panel->size() + QSize(40, 30));
        panelPlace = panel->geometry();

        b.window->mnu_EEprom_Click();
        frmEEprom* editor = b.window->eepromEditor();
        editor->move(0, 20);
        editorPlace = editor->pos();
        // the panel and the editor still open when the program ends
    }
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(::testing::Message() << "run " << run);
        Bench again(64, {}, "D65@500lx", simulated("D65@500lx", nullptr, true));
        again.window->mnu_WP_Click();
        EXPECT_EQ(again.window->whitePoint()->geometry(), whitePointPlace);
        again.window->showDevicePanel();
        EXPECT_EQ(again.window->devicePanelWindow()->geometry(), panelPlace);
        again.window->mnu_EEprom_Click();
        EXPECT_EQ(again.window->eepromEditor()->pos(), editorPlace);
        // the patch on the whole screen as the program ends
        again.window->showFullScreenPatch();
        ASSERT_TRUE(again.window->whitePoint()->patchFullScreen());
    }
}
