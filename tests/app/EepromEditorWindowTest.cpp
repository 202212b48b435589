// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The calibration editor inside the whole program on the simulated card:
// the card's calibration in force from start-up, the "CCM" menu, the gain
// trims on the sensor's test registers with both driver kinds, and the
// figures of whole runs, in the window and as the headless program.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QGroupBox>
#include <QListView>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <span>
#include <sstream>
#include <utility>

#include "ProgramBench.h"
#include "SensorChip.h"
#include "SimCard.h"
#include "TempDir.h"
#include "clsEEprom.h"
#include "frmAlsDrv.h"
#include "frmEEprom.h"
#include "frmPrismo.h"

using namespace chroma;

namespace {

// The program with its calibration editor.
struct Bench : test::ProgramBench {
    explicit Bench(std::int16_t osClass = 64, sim::SimCardConfig config = {},
                   const char* light = "D65@500lx")
        : ProgramBench(osClass, config, light), editor(window->eepromEditor()) {}
    std::uint8_t reg(std::uint8_t r) const { return card->sensor().registerValue(r); }
    template <typename T>
    T* control(const char* name) const {
        return editor->findChild<T*>(QString::fromLatin1(name));
    }

    frmEEprom* editor = nullptr;
};

struct Light {
    const char* text;
    double x, y, cct, lux;
};
// x, y of D65 and A as the CIE publishes them: the card's calibration
// lights, which its sensor reads right in every range (under other lights
// it shows its own errors, as a real sensor does).
const Light kLights[] = {
    {"D65@500lx", 0.3127, 0.3290, 6504, 500},
    {"A@100lx", 0.4476, 0.4074, 2856, 100},
    {"A@1000lx", 0.4476, 0.4074, 2856, 1000},
};

using test::TempDir;

void expectFigures(const Light& light, double x, double y, double cct, double lux) {
    EXPECT_NEAR(x, light.x, 0.002);
    EXPECT_NEAR(y, light.y, 0.002);
    EXPECT_NEAR(cct, light.cct, 40);
    EXPECT_NEAR(lux, light.lux, 0.02 * light.lux);
}

}  // namespace

TEST(EditorInProgram, StartUpPutsTheCardCalibrationInForce) {
    for (std::int16_t osClass : {64, 32}) {
        SCOPED_TRACE(osClass);
        Bench b(osClass);
        ASSERT_TRUE(b.editor);
        EXPECT_FALSE(b.editor->isVisible());
        EXPECT_EQ(b.window->eepromVersionText(), "5");
        const sim::CardCalibration factory = sim::plausibleCalibration();
        for (int page = 0; page < 3; ++page)
            EXPECT_EQ(b.window->calibrationTable().cardGain[static_cast<std::size_t>(page)],
                      factory.cardGain[static_cast<std::size_t>(page)]);
        EXPECT_EQ(b.control<QGroupBox>("frmHdw")->title(), "Hardware:Evaluation Card");
        // the sensor is selected again and the trim source is the fuses
        EXPECT_EQ(b.reg(chip::kRegExtRangeA) & chip::kTrimSourceBit, 0);
        EXPECT_EQ(b.reg(chip::kRegTrim), b.card->sensor().fusedTrims());
    }
}

TEST(EditorInProgram, FiguresOfAWholeRunWithBothDriverKinds) {
    for (std::int16_t osClass : {64, 32}) {
        for (const Light& light : kLights) {
            SCOPED_TRACE(std::string(light.text) + " class " + std::to_string(osClass));
            Bench b(osClass, {}, light.text);
            b.tick(20);
            const auto& s = b.window->slotValues();
            expectFigures(light, s[4], s[5], s[6], s[10]);
        }
    }
}

TEST(EditorInProgram, CcmMenuShowsTheEditor) {
    Bench b;
    b.window->findChild<QAction*>("mnu_EEprom")->trigger();
    EXPECT_TRUE(b.editor->isVisible());
    EXPECT_EQ(b.editor->eeprom(), b.window->eeprom());
    EXPECT_EQ(b.control<QComboBox>("cmbAddr")->currentText(), "0xA4");
    // closed, it lets go of the EEPROM object; the menu brings it back as
    // designed
    b.control<QCheckBox>("cbFuseReg")->setChecked(true);
    b.editor->close();
    EXPECT_EQ(b.editor->eeprom(), nullptr);
    EXPECT_FALSE(b.editor->isLoaded());
    b.window->findChild<QAction*>("mnu_EEprom")->trigger();
    EXPECT_TRUE(b.editor->isLoaded());
    EXPECT_EQ(b.editor->eeprom(), b.window->eeprom());
    EXPECT_EQ(b.control<QComboBox>("cmbAddr")->count(), 3);
    EXPECT_EQ(b.control<QCheckBox>("cbFuseReg")->text(), "Fuse");
    EXPECT_EQ(b.reg(chip::kRegExtRangeA) & chip::kTrimSourceBit, 0);
    EXPECT_EQ(b.window->eepromVersionText(), "5");
    b.editor->close();
}

// The editor's folder lists read and watch their folder only while the editor
// is shown: hidden (at start-up, after it is closed) a folder of many files
// costs the program nothing.
// The editor's first opening ("CCM") reads the card memory the start-up
// found. The card unplugged at any report of that read: told once, and the
// card's calibration stays in force and in the editor's boxes, where before
// the shipped default file took its place without a word.
TEST(EditorInProgram, AnUnplugWhileTheEditorFirstReadsTheCardIsToldAndChangesNothing) {
    const auto openEditor = [](test::ProgramBench& b) {
        b.window->findChild<QAction*>("mnu_EEprom")->trigger();
    };
    test::ProgramBench::ReportSpan read;
    {
        test::ProgramBench b;
        b.tick(3);
        read = b.cardMemoryReads([&] { openEditor(b); });
    }
    ASSERT_GE(read.last, read.first + 11);  // at least the version and 11 pages
    const sim::CardCalibration factory = sim::plausibleCalibration();
    for (std::size_t at = read.first; at <= read.last; ++at) {
        SCOPED_TRACE("unplugged at report " + std::to_string(at - read.first) + " of the read");
        test::ProgramBench b;
        b.tick(3);
        const CalibrationTable inForce = b.window->calibrationTable();
        b.unplugAtReport(at, [&] { openEditor(b); });
        const auto& texts = b.messages.texts();
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                [](const std::string& t) {
                                    return t.rfind("Card not read: the card memory at 0xA4 ", 0) ==
                                           0;
                                }),
                  1);
        EXPECT_EQ(b.window->calibrationTable(), inForce);
        EXPECT_EQ(b.window->eepromVersionText(), "5");
        frmEEprom* editor = b.window->eepromEditor();
        EXPECT_TRUE(editor->isVisible());
        EXPECT_TRUE(editor->cardReadFailed());
        EXPECT_EQ(editor->findChild<QComboBox*>("cmbAddr")->currentText(), "0xA4");
        EXPECT_EQ(b.window->eeprom()->getCardGain(2), factory.cardGain[2]);
        const QString record = editor->findChild<QPlainTextEdit*>("txtEEprom_1")->toPlainText();
        EXPECT_TRUE(record.startsWith("\"Compensation\",")) << record.toStdString();
    }
}

// At start-up the card memory is probed. A memory that gave its version and
// then broke off (the card unplugged at any later report of its read) is
// told: the shipped default calibration is in force instead of the card's.
// Opening the editor once the card is back reads the card's own.
TEST(EditorInProgram, AnUnplugWhileTheStartUpReadsTheCardIsTold) {
    // The start-up's reports: its version read of the memory at 0xA4 with
    // two address bytes (an I2C read, [1] 6, [2] 0xA5, [3] 2 bytes, [4] 2),
    // and the last read of that memory after it.
    std::size_t version = 0, last = 0;
    {
        test::ProgramBench b(64, {}, "D65@500lx", {}, [&](test::ProgramBench& bench) {
            bench.hidReports->beforeReport = [&](std::size_t n, std::span<const std::uint8_t> r) {
                if (r[1] == 6 && r[2] == 0xA5 && r[4] == 2) {
                    if (version == 0 && r[3] == 2)
                        version = n;
                    last = n;
                }
            };
        });
        b.hidReports->beforeReport = nullptr;
        EXPECT_TRUE(b.window->eeprom()->cardRead());
    }
    ASSERT_GE(last, version + 11);  // the 168-byte image in 16-byte pages
    const sim::CardCalibration factory = sim::plausibleCalibration();
    for (std::size_t at = version + 1; at <= last; ++at) {
        SCOPED_TRACE("unplugged at report " + std::to_string(at - version) +
                     " after the version read");
        test::ProgramBench b(64, {}, "D65@500lx", {}, [&](test::ProgramBench& bench) {
            bench.hidReports->beforeReport = [&bench, at](std::size_t n,
                                                          std::span<const std::uint8_t>) {
                if (n == at)
                    bench.card->unplug();
            };
        });
        b.hidReports->beforeReport = nullptr;
        const auto& texts = b.messages.texts();
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                [](const std::string& t) {
                                    return t.rfind("Card not read: the card memory at 0xA4 ", 0) ==
                                           0;
                                }),
                  1);
        EXPECT_FALSE(b.window->eeprom()->cardRead());

        b.card->replug();
        b.window->findChild<QAction*>("mnu_EEprom")->trigger();
        EXPECT_TRUE(b.window->eeprom()->cardRead());
        EXPECT_EQ(b.window->calibrationTable().cardGain[2], factory.cardGain[2]);
    }
}

TEST(EditorInProgram, TheFolderListsAreReadOnlyWhileTheEditorIsShown) {
    Bench b;
    auto* files = b.control<QListView>("File1");
    auto* folders = b.control<QListView>("Dir1");
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->model(), nullptr);
    EXPECT_EQ(folders->model(), nullptr);

    const QTemporaryDir dir;
    for (const char* name : {"a.txt", "b.txt", "c.dat"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    b.editor->setDir1Path(dir.path().toStdString());  // hidden: nothing read
    EXPECT_EQ(files->model(), nullptr);

    b.window->findChild<QAction*>("mnu_EEprom")->trigger();
    ASSERT_NE(files->model(), nullptr);
    EXPECT_EQ(b.editor->currentFolder(), std::filesystem::path(dir.path().toStdString()));
    // the listing comes in the background: wait for it (at most 20 s, for a
    // loaded machine; it ends as soon as the files are there)
    QDeadlineTimer deadline(20000);
    while (files->model()->rowCount(files->rootIndex()) < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QStringList names;
    for (int i = 0; i < files->model()->rowCount(files->rootIndex()); ++i)
        names << files->model()->index(i, 0, files->rootIndex()).data().toString();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));

    b.editor->close();
    EXPECT_EQ(files->model(), nullptr);
    EXPECT_EQ(folders->model(), nullptr);
}

TEST(EditorInProgram, GainTrimsOnTheSensorWithBothDriverKinds) {
    for (std::int16_t osClass : {64, 32}) {
        SCOPED_TRACE(osClass);
        sim::SimCardConfig config;
        config.fusedTrims = 0x70;
        Bench b(osClass, config);
        auto* all = b.control<QComboBox>("cmbAll");
        auto* rb = b.control<QComboBox>("cmbRB");
        auto* fuseReg = b.control<QCheckBox>("cbFuseReg");

        b.editor->Form_Activate();
        EXPECT_EQ(all->currentText(), "0");
        EXPECT_EQ(rb->currentText(), "7");
        EXPECT_EQ(fuseReg->text(), "Fuse");
        EXPECT_FALSE(all->isEnabled());

        fuseReg->setChecked(true);
        EXPECT_EQ(fuseReg->text(), "Reg");
        EXPECT_TRUE(all->isEnabled());
        EXPECT_NE(b.reg(chip::kRegExtRangeA) & chip::kTrimSourceBit, 0);
        for (const auto& [index, code] : {std::pair{2, 5}, std::pair{9, 9}, std::pair{7, 0}}) {
            b.editor->cmbAll_Click(index);
            EXPECT_EQ(b.reg(chip::kRegTrim) >> 4, code) << index;
            EXPECT_EQ(all->currentText(), QString::number(index));  // read back through 0x1D
        }
        b.editor->cmbRB_Click(12);
        EXPECT_EQ(b.reg(chip::kRegTrim) & 0x0F, 12);
        EXPECT_FALSE(b.card->sensor().testModeOpen());

        // clearing the trim register keeps the source the check box shows
        for (bool reg : {true, false}) {
            fuseReg->setChecked(reg);
            b.editor->cmdFuse2Reg_Enable(1);
            EXPECT_EQ(b.reg(chip::kRegTrim), 0x70);
            b.editor->cmdFuse2Reg_Enable(0);
            EXPECT_EQ(b.reg(chip::kRegTrim), 0);
            EXPECT_EQ((b.reg(chip::kRegExtRangeA) & chip::kTrimSourceBit) != 0, reg);
            EXPECT_EQ(fuseReg->isChecked(), reg);
        }
    }
}

TEST(EditorInProgram, NoTrimAccessReachesTheCardMemory) {
    for (std::int16_t osClass : {64, 32}) {
        SCOPED_TRACE(osClass);
        // A memory with one address byte takes a register write as its own.
        sim::SimCardConfig config;
        config.eepromOneByteAddress = true;
        Bench b(osClass, config);
        ASSERT_EQ(b.control<QCheckBox>("cbByteAddr")->text(), "Addr:Byte");
        const auto memory = [&] {
            const auto m = b.card->eeprom().memory();
            return std::vector<std::uint8_t>(m.begin(), m.end());
        };
        const auto before = memory();
        // a card read leaves the memory selected on the bus; the trims follow
        b.editor->cmdEEpromIO_Click(3);
        b.editor->cmdFuse2Reg_Enable(1);
        b.control<QCheckBox>("cbFuseReg")->setChecked(true);
        b.editor->cmbAll_Click(3);
        b.editor->cmdEEpromIO_Click(3);
        b.editor->Form_Activate();
        b.editor->cmdEEpromIO_Click(1);  // a file action too (default.txt is not here)
        b.editor->cmdFuse2Reg_Enable(0);
        EXPECT_EQ(memory(), before);
        EXPECT_EQ(b.reg(chip::kRegTrim), 0);
    }
}

TEST(EditorInProgram, HeadlessRunsEndOnTheLight) {
    for (const char* release : {"6.1", "5.15"}) {
        for (const Light& light : kLights) {
            SCOPED_TRACE(std::string(light.text) + " release " + release);
            const std::string command = std::string("CHROMA_OS_RELEASE=") + release + " " +
                                        CHROMA_METER_EXE + " --simulate=" + light.text +
                                        " --headless --count 20 2>/dev/null";
            FILE* pipe = popen(command.c_str(), "r");
            ASSERT_TRUE(pipe);
            std::string last;
            char buf[4096];
            int lines = 0;
            while (std::fgets(buf, sizeof buf, pipe)) {
                last = buf;
                ++lines;
            }
            EXPECT_EQ(pclose(pipe), 0);
            EXPECT_EQ(lines, 21);
            // time_s,range,red,green,blue,raw x3,noise x3,X,Y,Z,x,y,u,v,cct,duv,lux,flags
            std::vector<double> v;
            std::stringstream fields(last);
            std::string field;
            while (std::getline(fields, field, ','))
                v.push_back(std::strtod(field.c_str(), nullptr));
            ASSERT_EQ(v.size(), 22u) << last;
            expectFigures(light, v[14], v[15], v[18], v[20]);
            std::printf("%s release %s: x %.4f y %.4f CCT %.0f lux %.1f\n", light.text, release,
                        v[14], v[15], v[18], v[20]);
        }
    }
}

// Range 2 is the low range with the extended-range test registers set, and
// its setting is the same bit as the editor's trim source. Every editor action
// in any range must leave the chip in the range the main window scales for,
// and the reading as it was. Noise-free, so that one reading equals the next.
TEST(EditorInProgram, EditorActionsKeepTheRangeAndTheReading) {
    TempDir files("chroma-range-files");
    for (std::int16_t osClass : {64, 32}) {
        for (int imageVersion : {5, 3}) {  // a version-3 card clears the trim register
            for (int range : {0, 1, 2}) {
                SCOPED_TRACE("class " + std::to_string(osClass) + " version " +
                             std::to_string(imageVersion) + " range " + std::to_string(range));
                sim::SimCardConfig config;
                config.imageVersion = imageVersion;
                config.noise = {0.0, 0.0};
                Bench b(osClass, config, range == 1 ? "D65@500lx" : "D65@20lx");
                b.window->eeprom()->setBackupFolders({files.path / "backups"});
                // a fixed range: low or high, high sensitivity for range 2
                b.window->findChild<QCheckBox*>("cbAutoRng_0")->setChecked(true);
                b.window->findChild<QCheckBox*>("cbAutoRng_1")->setChecked(range != 1);
                b.window->findChild<QCheckBox*>("cbSensitivity")->setChecked(range == 2);
                b.tick(5);
                ASSERT_EQ(b.window->rangeIndex(), range);
                ASSERT_EQ(b.card->sensor().effectiveRange(), range);
                const double green = b.window->slotValues()[1];
                const double lux = b.window->slotValues()[10];
                // the reading is the sensor's light in this range
                const double lit = b.card->sensor().channelValues(range)[1];
                ASSERT_NEAR(green, lit, 0.02 * lit);

                auto* fuseReg = b.control<QCheckBox>("cbFuseReg");
                auto* all = b.control<QComboBox>("cmbAll");
                b.editor->setDir1Path(files.path);
                b.editor->tbFile_Change("range.txt\r");
                const std::pair<const char*, std::function<void()>> actions[] = {
                    {"activation", [&] { b.editor->Form_Activate(); }},
                    {"Reg", [&] { fuseReg->setChecked(true); }},
                    // the entry of the ALL trim in the register: no trim change
                    {"trim list",
                     [&] {
                         b.editor->cmbAll_Click(frmEEprom::trimCode(b.reg(chip::kRegTrim) >> 4));
                     }},
                    {"Fuse", [&] { fuseReg->setChecked(false); }},
                    // each of these reloads the calibration, which runs the
                    // fuse-to-register step
                    {"file Write",
                     [&] {
                         b.messages.answer(MessageAnswer::Ok);
                         b.editor->cmdEEpromIO_Click(2);
                     }},
                    {"file Read", [&] { b.editor->cmdEEpromIO_Click(1); }},
                    {"card Read", [&] { b.editor->cmdEEpromIO_Click(3); }},
                };
                for (const auto& [what, action] : actions) {
                    SCOPED_TRACE(what);
                    action();
                    EXPECT_FALSE(b.card->sensor().testModeOpen());
                    EXPECT_EQ(b.card->sensor().effectiveRange(), range);
                    b.tick(3);
                    EXPECT_EQ(b.window->rangeIndex(), range);
                    EXPECT_DOUBLE_EQ(b.window->slotValues()[1], green);
                    EXPECT_NEAR(b.window->slotValues()[10], lux, 1e-6 * lux);
                }
                EXPECT_TRUE(std::filesystem::exists(files.path / "range.txt"));
                EXPECT_EQ(fuseReg->text(), "Fuse");
                EXPECT_FALSE(all->isEnabled());
                EXPECT_EQ(b.reg(chip::kRegTrim),
                          imageVersion == 3 ? 0 : b.card->sensor().fusedTrims());
                // "Fuse" shown: the fuses in ranges 0 and 1; range 2 keeps its
                // own setting and with it the trim register
                EXPECT_EQ((b.reg(chip::kRegExtRangeA) & chip::kTrimSourceBit) != 0, range == 2);
            }
        }
    }
}

TEST(EditorInProgram, DeleteAsksThroughTheProgramsMessageService) {
    TempDir files("chroma-delete-files");
    const std::filesystem::path file = files.path / "old.txt";
    std::ofstream(file) << "x";
    Bench b;
    b.editor->setDir1Path(files.path);
    b.editor->tbFile_Change("old.txt\r");
    const std::string question = "Delete the calibration file \"" + file.string() + "\"?";
    b.messages.clear();
    b.editor->cmdEEpromIO_Click(5);  // nobody answers: Cancel
    ASSERT_EQ(b.messages.texts(), std::vector<std::string>{question});
    EXPECT_TRUE(std::filesystem::exists(file));
    b.messages.answer(MessageAnswer::Ok);
    b.editor->cmdEEpromIO_Click(5);
    EXPECT_EQ(b.messages.texts().back(), question);
    EXPECT_FALSE(std::filesystem::exists(file));
}
