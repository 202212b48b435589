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
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CsvFields.h"
#include "Presentation.h"
#include "ProgramBench.h"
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
    EXPECT_EQ(b.control<QAction>("mnu_EEprom")->text(), "CCM");
    EXPECT_EQ(b.control<QAction>("mnu_WP")->text(), "sRGB");

    const struct {
        const char* name;
        const char* text;
        const char* key;
    } entries[] = {
        {"mnuStartLog", "Start log…", "Ctrl+L"},
        {"mnuStopLog", "Stop log", ""},
        {"mnuSavePicture", "Save picture…", "Ctrl+S"},
        {"mnuQuit", "Quit", "Ctrl+Q"},
        {"mnuDevicePanel", "Device panel", ""},
        {"mnuFullScreenPatch", "Full-screen patch", ""},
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
    EXPECT_TRUE(noCard.contains("udev rule from the README")) << noCard.toStdString();
    EXPECT_TRUE(noCard.contains("--simulate")) << noCard.toStdString();
    b.tick(3);
    EXPECT_EQ(b.window->lblConnection()->text(), noCard);  // stays while there is none
    b.card->replug();
    b.tick(5);
    EXPECT_EQ(b.window->lblConnection()->text(), "HID card");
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
    ASSERT_EQ(keys(), 2);
    EXPECT_EQ(run(""), 0);
    EXPECT_EQ(keys(), 2);
    EXPECT_EQ(run("--reset-settings"), 0);
    EXPECT_EQ(keys(), 0);
}
