// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The accuracy workbench driven through the main window on the simulated
// card: it steps its lights, holds the high range while it measures and
// gives everything back after; the references are the lights' published
// chromaticities; a fit put in with "Apply" reaches the card through the
// calibration editor's write; a reference meter's file gives lights the user
// sets when asked.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTableWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AccuracyDiagram.h"
#include "ProgramBench.h"
#include "SimulatedTestLights.h"
#include "TempDir.h"
#include "clsEEprom.h"
#include "frmAccuracy.h"
#include "frmEEprom.h"

namespace chroma {
namespace {

using test::ProgramBench;

using test::TempDir;

// Ticks until the workbench's run ends (at most a minute of readings).
void runToTheEnd(ProgramBench& b, frmAccuracy* w) {
    for (int i = 0; i < 600 && w->running(); ++i) {
        QApplication::processEvents();
        b.tick();
    }
    EXPECT_FALSE(w->running());
}

// CIE 1976 u', v' from x, y.
std::pair<double, double> uvPrime(double x, double y) {
    const double d = -2.0 * x + 12.0 * y + 3.0;
    return {4.0 * x / d, 9.0 * y / d};
}

double chromaX(const Xyz& c) {
    return c.X / (c.X + c.Y + c.Z);
}
double chromaY(const Xyz& c) {
    return c.Y / (c.X + c.Y + c.Z);
}

// The list refused names the entry on one line and short, whatever was
// typed or pasted into the box or given on the command line.
TEST(AccuracyWindow, ARefusedTestLightIsQuotedShortAndOnOneLine) {
    for (const std::string& text : {std::string("A;D6\n5@5lx;F2"), "A;" + std::string(3000, 'x'),
                                    std::string("screen\x1b[2J")}) {
        SCOPED_TRACE(text.substr(0, 12));
        const TestLightsParse parsed = simulatedTestLights(text, [](const sim::Spectrum&) {});
        ASSERT_TRUE(parsed.lights.empty());
        // the grammar's own list of lights is about 400 characters; each
        // quote of the entry at most about 45
        EXPECT_LT(parsed.error.size(), 550u) << parsed.error;
        for (const char c : parsed.error)
            EXPECT_GE(static_cast<unsigned char>(c), 0x20) << parsed.error;
    }
}

TEST(AccuracyWindow, StepsTheLightsInTheHeldHighRangeAndGivesEverythingBack) {
    ProgramBench b;
    b.control<QCheckBox>("cbFilter")->setChecked(true);  // averaging "32"
    b.tick(6);
    frmAccuracy* w = b.window->accuracy();
    w->setLightsText(QStringLiteral("A;D65;F11@300lx"));
    w->setTicks(3);
    ASSERT_TRUE(w->measure());
    EXPECT_TRUE(b.control<QCheckBox>("cbAutoRng_0")->isChecked());   // fixed
    EXPECT_FALSE(b.control<QCheckBox>("cbAutoRng_1")->isChecked());  // high
    EXPECT_FALSE(b.control<QCheckBox>("cbFilter")->isChecked());     // no averaging
    runToTheEnd(b, w);

    ASSERT_EQ(w->readings().size(), 3u);
    // Published chromaticities: A 0.44757, 0.40745; D65 0.31271, 0.32902.
    const struct {
        const char* name;
        double x, y, lux;
    } published[] = {{"A", 0.44757, 0.40745, 500}, {"D65", 0.31271, 0.32902, 500}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(published[i].name);
        const LightReading& r = w->readings()[i];
        EXPECT_EQ(r.name, published[i].name);
        EXPECT_NEAR(chromaX(r.reference), published[i].x, 0.0005);
        EXPECT_NEAR(chromaY(r.reference), published[i].y, 0.0005);
        EXPECT_NEAR(r.reference.Y, published[i].lux, 1e-6);
        // the card's calibration lights read right
        EXPECT_NEAR(chromaX(r.xyz), published[i].x, 0.002);
        EXPECT_NEAR(chromaY(r.xyz), published[i].y, 0.002);
        EXPECT_NEAR(r.xyz.Y, published[i].lux, 0.01 * published[i].lux);
    }
    // The table's Δu'v' is the distance of reading and reference in u'v'.
    QTableWidget* t = w->table();
    ASSERT_EQ(t->rowCount(), 3);
    EXPECT_EQ(t->item(2, frmAccuracy::ColLight)->text(), "F11@300lx");
    const LightReading& f11 = w->readings()[2];
    const auto [ur, vr] = uvPrime(chromaX(f11.reference), chromaY(f11.reference));
    const auto [u, v] = uvPrime(chromaX(f11.xyz), chromaY(f11.xyz));
    const double duv = std::hypot(u - ur, v - vr);
    EXPECT_GT(duv, 0.002);  // a lamp the factory did not calibrate with
    EXPECT_EQ(t->item(2, frmAccuracy::ColDuvPrime)->text(), QString::number(duv, 'f', 4));
    EXPECT_TRUE(w->summaryText().contains("Calibration, all lights (3 lights)"));
    EXPECT_EQ(w->diagram()->points().size(), 3u);

    // The ranging, the averaging and the card's light are as they were.
    EXPECT_FALSE(b.control<QCheckBox>("cbAutoRng_0")->isChecked());
    EXPECT_TRUE(b.control<QCheckBox>("cbFilter")->isChecked());
    EXPECT_NEAR(b.card->light().Y, 500.0, 1e-6);
    EXPECT_NEAR(chromaX({b.card->light().X, b.card->light().Y, b.card->light().Z}), 0.31271,
                0.0005);
    EXPECT_TRUE(b.messages.shown().empty());
}

// Closing the workbench in the middle of a run ends it: what was measured
// stays, the ranging and the card's light go back.
TEST(AccuracyWindow, ClosingTheWindowEndsARun) {
    ProgramBench b;
    b.tick(6);
    frmAccuracy* w = b.window->accuracy();
    w->show();
    w->setLightsText(QStringLiteral("A;D65;F11"));
    w->setTicks(2);
    ASSERT_TRUE(w->measure());
    for (int i = 0; i < 8; ++i)
        b.tick();
    ASSERT_TRUE(w->running());
    w->close();
    EXPECT_FALSE(w->running());
    EXPECT_EQ(w->readings().size(), 1u);                             // A, measured before the close
    EXPECT_FALSE(b.control<QCheckBox>("cbAutoRng_0")->isChecked());  // "Auto" again
    EXPECT_NEAR(chromaX({b.card->light().X, b.card->light().Y, b.card->light().Z}), 0.31271,
                0.0005);  // D65, the card's own light
}

// In the low range (full scale 375 range units) a bright light cuts a
// channel off: it is marked and left out, a dim one reads right.
TEST(AccuracyWindow, ALightTooBrightForTheRangeIsMarkedAndLeftOut) {
    ProgramBench b;
    b.tick(6);
    frmAccuracy* w = b.window->accuracy();
    w->setLightsText(QStringLiteral("A@100lx;A@2000lx"));
    w->setTicks(2);
    w->setRange(0);
    ASSERT_TRUE(w->measure());
    EXPECT_TRUE(b.control<QCheckBox>("cbAutoRng_1")->isChecked());  // "Low"
    runToTheEnd(b, w);
    ASSERT_EQ(w->readings().size(), 2u);
    EXPECT_EQ(w->measuredRange(), 0);
    EXPECT_TRUE(w->readings()[0].valid);
    EXPECT_NEAR(chromaX(w->readings()[0].xyz), 0.44757, 0.002);
    EXPECT_FALSE(w->readings()[1].valid);
    EXPECT_EQ(w->table()->item(1, frmAccuracy::ColLight)->text(), "A@2000lx (not reliable)");
    EXPECT_TRUE(w->summaryText().contains("Calibration, all lights (1 light)"));
    EXPECT_TRUE(w->summaryText().contains("1 light not reliable, left out"));
    EXPECT_FALSE(b.control<QCheckBox>("cbAutoRng_0")->isChecked());  // "Auto" again
}

TEST(AccuracyWindow, AFitAppliedReachesTheCardThroughTheEditor) {
    TempDir backups("chroma-accuracy-backups");
    ProgramBench b;
    b.window->eeprom()->setBackupFolders({backups.path});
    b.tick(6);
    frmAccuracy* w = b.window->accuracy();
    w->setLightsText(QStringLiteral("A;D65;D50;F2;F7;F11;LED3000;LED6000"));
    w->setTicks(2);
    ASSERT_TRUE(w->measure());
    runToTheEnd(b, w);
    ASSERT_EQ(w->readings().size(), 8u);
    for (int row = 0; row < 8; ++row)
        w->setFitting(row, row < 6);
    w->setWeighting(FitWeighting::Relative);
    ASSERT_TRUE(w->fit());
    ASSERT_TRUE(w->matrix());
    const Matrix3x3 m = *w->matrix();

    // Fitted on 6 lights, judged on the 2 others and on each left out in
    // turn: when worse, "Apply" asks first, naming the figures.
    b.messages.clear();
    b.messages.answer(MessageAnswer::Ok);
    ASSERT_TRUE(w->apply());
    EXPECT_EQ(b.messages.shown().size(), w->comparison().worse ? 1u : 0u);
    // The editor shows the working copy; range 1 holds the matrix over the
    // range's factor and card gain, as the conversion multiplies them back.
    const sim::CardCalibration& card = sim::plausibleCalibration();
    const double scale = static_cast<double>(card.range[1]) * card.cardGain[1];
    clsEEprom* e = b.window->eeprom();
    for (std::int16_t r = 0; r < 3; ++r)
        for (std::int16_t c = 0; c < 3; ++c)
            EXPECT_EQ(e->getTransform(1, r, c), static_cast<float>(m[r][c] / scale)) << r << c;
    EXPECT_TRUE(b.window->eepromEditor()->isVisible());
    // A second matrix, for another range, joins the first in the working
    // copy the editor shows: it is not read from the card again.
    Matrix3x3 low = m;
    low[1][1] *= 1.01;
    const double lowScale = static_cast<double>(card.range[0]) * card.cardGain[0];
    ASSERT_TRUE(b.window->applyAccuracyMatrix(0, low));
    EXPECT_EQ(e->getTransform(0, 1, 1), static_cast<float>(low[1][1] / lowScale));
    EXPECT_EQ(e->getTransform(1, 1, 1), static_cast<float>(m[1][1] / scale));

    b.messages.answer(MessageAnswer::Ok);
    b.window->eepromEditor()->cmdEEpromIO_Click(4);  // "Write" to the card
    // asked first, with what the run's lights read as through each
    const std::string question = b.messages.texts().back();
    EXPECT_NE(question.find("Range 1: transform (X, Y, Z"), std::string::npos) << question;
    EXPECT_NE(question.find("the 8 lights of the last accuracy run: mean Δu′v′ "),
              std::string::npos)
        << question;
    EXPECT_NE(question.find("Range 2: unchanged."), std::string::npos) << question;
    const auto memory = b.card->eeprom().memory();
    const auto image = sim::readImage(memory);
    ASSERT_TRUE(image);
    const auto written = sim::decodeImage(*image);
    ASSERT_TRUE(written);
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c) {
            EXPECT_EQ(written->transform[1][r][c], static_cast<float>(m[r][c] / scale));
            EXPECT_EQ(written->transform[0][r][c], static_cast<float>(low[r][c] / lowScale));
            EXPECT_EQ(written->transform[2][r][c], card.transform[2][r][c]);
        }

    // In force: the next readings of a checking light go through the matrix.
    ASSERT_EQ(b.card->setLight("F11@500lx"), "");
    b.tick(8);
    const auto& s = b.window->slotValues();
    const Xyz fitted = applyMatrix(m, {s[0], s[1], s[2]});
    EXPECT_NEAR(s[12], fitted.Y, 1e-3 * fitted.Y);
}

// The card's memory, its first 168 bytes (a version-5 image).
std::vector<std::uint8_t> cardMemory(ProgramBench& b) {
    const auto m = b.card->eeprom().memory();
    return {m.begin(), m.begin() + 168};
}

// The workbench's lights, measured: its default ones unless given.
frmAccuracy* measuredLights(ProgramBench& b, const QString& lights = {}) {
    b.tick(6);
    frmAccuracy* w = b.window->accuracy();
    if (!lights.isEmpty())
        w->setLightsText(lights);
    w->setTicks(2);
    EXPECT_TRUE(w->measure());
    runToTheEnd(b, w);
    return w;
}

frmAccuracy* measuredDefaultLights(ProgramBench& b) {
    return measuredLights(b);
}

// The default fitting set is every light not marked for checking. Fitted on
// ten white lights, the calibration's own kind, each light left out in turn
// reads worse than with the card's calibration; fitted on five lamps (every
// other light of a list of lamps and white lights), the matrix reads the
// five white lights it never saw worse. Either way "Apply" asks, naming the
// figures. Cancel (the default, and the answer of a box nobody answers)
// leaves the card, the file and the calibration in force as they were; so
// does the editor's Write question after an OK.
TEST(AccuracyWindow, AWorseFitIsNotAppliedOrWrittenWithoutTheQuestion) {
    TempDir backups("chroma-accuracy-worse");
    ProgramBench b;
    b.window->eeprom()->setBackupFolders({backups.path});
    frmAccuracy* w =
        measuredLights(b, QStringLiteral("A;D65;D50;4000K;3000K;6500K;D75;2700K;5000K;LED3000"));
    ASSERT_EQ(w->readings().size(), 10u);
    ASSERT_TRUE(w->fit());
    EXPECT_EQ(w->comparison().fittingLights, 10);  // no light marked: all fitted on
    const CalibrationTable inForce = b.window->calibrationTable();
    const std::vector<std::uint8_t> card = cardMemory(b);
    // As it comes: each light left out in turn reads worse than with the
    // card's calibration, so "Apply" asks (and nobody answers: Cancel).
    ASSERT_TRUE(w->comparison().worse);
    ASSERT_TRUE(w->comparison().leaveOneOut.fitWorse);
    b.messages.clear();
    EXPECT_FALSE(w->apply());
    ASSERT_EQ(b.messages.texts().size(), 1u);
    EXPECT_EQ(b.messages.texts()[0].rfind(
                  "Each left out of the fit in turn, the 10 fitting lights read worse: mean "
                  "Δu′v′ ",
                  0),
              0u)
        << b.messages.texts()[0];
    EXPECT_EQ(b.window->calibrationTable(), inForce);

    w = measuredLights(b, QStringLiteral("F2;A;F7;D65;F11;D50;F12;4000K;F4;3000K"));
    ASSERT_EQ(w->readings().size(), 10u);
    ASSERT_TRUE(w->fit());
    for (int row = 1; row < 10; row += 2)
        w->setChecking(row, true);  // the fit follows the marks
    const FitComparison& c = w->comparison();
    ASSERT_EQ(c.fittingLights, 5);
    ASSERT_TRUE(c.worse);
    ASSERT_TRUE(c.checking.fitWorse);

    const float transform = b.window->eeprom()->getTransform(1, 0, 0);
    b.messages.clear();
    EXPECT_FALSE(w->apply());
    ASSERT_EQ(b.messages.shown().size(), 1u);
    EXPECT_EQ(b.messages.shown()[0].buttons, MessageButtons::OkCancel);
    const std::string question = b.messages.texts()[0];
    const auto figure = [](double v) { return QString::number(v, 'f', 4).toStdString(); };
    EXPECT_EQ(question.rfind("The fitted matrix reads the 5 checking lights worse: mean Δu′v′ " +
                                 figure(c.checking.fit->meanDuvPrime) + " against " +
                                 figure(c.checking.calibration->meanDuvPrime),
                             0),
              0u)
        << question;
    EXPECT_EQ(question.rfind(fitVerdict(c), 0), 0u);
    EXPECT_EQ(b.window->calibrationTable(), inForce);
    EXPECT_EQ(b.window->eeprom()->getTransform(1, 0, 0), transform);
    // The editor's Write without the matrix: asked, cancelled, nothing.
    b.window->eepromEditor()->cmdEEpromIO_Click(4);
    EXPECT_EQ(cardMemory(b), card);

    // OK puts it in; the card still changes only through the editor's
    // Write, which asks again (with the run's figures) and is cancelled.
    b.messages.answer(MessageAnswer::Ok);
    ASSERT_TRUE(w->apply());
    EXPECT_NE(b.window->calibrationTable(), inForce);
    b.window->eepromEditor()->cmdEEpromIO_Click(4);
    const std::string write = b.messages.texts().back();
    EXPECT_NE(write.find("the 10 lights of the last accuracy run: mean Δu′v′ "), std::string::npos)
        << write;
    EXPECT_EQ(cardMemory(b), card);
    EXPECT_TRUE(std::filesystem::is_empty(backups.path));
}

// Per light the calibration's Δu′v′ beside the fit's and, for a fitting
// light, the fit's without it (a refit here); a light the fit reads worse
// is red. Weight 0 takes a light out of the fit; "Hold exact" reads it
// exactly; a weight that is no number is told and kept.
TEST(AccuracyWindow, TheTableComparesEachLightAndTheFitFollowsWeightsAndHeldLights) {
    ProgramBench b;
    frmAccuracy* w = measuredDefaultLights(b);
    ASSERT_TRUE(w->fit());
    QTableWidget* t = w->table();
    const auto& readings = w->readings();
    const auto refitWithout = [&](std::size_t out) {
        std::vector<FitSample> samples;
        for (std::size_t i = 0; i < readings.size(); ++i)
            if (i != out && readings[i].valid)
                samples.push_back({readings[i].channels, readings[i].reference, 1.0, false});
        return fitMatrix(samples, FitWeighting::Relative).matrix;
    };
    const QColor red(0xc0, 0, 0);
    int reds = 0;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        SCOPED_TRACE(readings[i].name);
        const int row = static_cast<int>(i);
        const auto without = refitWithout(i);
        ASSERT_TRUE(without);
        const auto e =
            accuracyErrors(readings[i].reference, applyMatrix(*without, readings[i].channels));
        ASSERT_TRUE(e);
        EXPECT_EQ(t->item(row, frmAccuracy::ColLeftOutDuvPrime)->text(),
                  QString::number(e->duvPrime, 'f', 4));
        const LightComparison& l = w->comparison().lights[i];
        ASSERT_TRUE(l.calibration && l.fitted);
        EXPECT_EQ(t->item(row, frmAccuracy::ColDuvPrime)->text(),
                  QString::number(l.calibration->duvPrime, 'f', 4));
        EXPECT_EQ(t->item(row, frmAccuracy::ColFitDuvPrime)->text(),
                  QString::number(l.fitted->duvPrime, 'f', 4));
        // worse than the calibration: red
        const bool worse = e->duvPrime > l.calibration->duvPrime + kWorseMargin ||
                           l.fitted->duvPrime > l.calibration->duvPrime + kWorseMargin;
        EXPECT_EQ(t->item(row, frmAccuracy::ColLight)->foreground().color() == red, worse);
        reds += worse ? 1 : 0;
    }
    EXPECT_GT(reds, 0);
    EXPECT_TRUE(w->summaryText().contains("Fitting lights, each left out in turn (10): mean "))
        << w->summaryText().toStdString();
    EXPECT_EQ(w->verdictText().toStdString(), fitVerdict(w->comparison()));

    // Weight 0 on A: the fit of the nine others, A's figure its left-out one.
    const QString leftOut = t->item(0, frmAccuracy::ColLeftOutDuvPrime)->text();
    w->setWeight(0, 0.0);
    EXPECT_EQ(w->comparison().fittingLights, 9);
    EXPECT_EQ(t->item(0, frmAccuracy::ColFitDuvPrime)->text(), leftOut);
    w->setWeight(0, 1.0);
    // D65 held exact: read to the last digit.
    w->setHoldExact(1, true);
    ASSERT_TRUE(w->matrix());
    const Xyz d65 = applyMatrix(*w->matrix(), readings[1].channels);
    EXPECT_NEAR(d65.X, readings[1].reference.X, 1e-9 * readings[1].reference.X);
    EXPECT_NEAR(d65.Z, readings[1].reference.Z, 1e-9 * readings[1].reference.Z);
    EXPECT_EQ(t->item(1, frmAccuracy::ColFitDuvPrime)->text(), "0.0000");
    // a must-keep light the fit reads worse makes the fit worse
    for (std::size_t i = 0; i < readings.size(); ++i)
        if (w->comparison().lights[i].fitWorse) {
            EXPECT_FALSE(w->comparison().lights[i].mustKeep);
            w->setMustKeep(static_cast<int>(i), true);
            EXPECT_TRUE(w->comparison().worse);
            EXPECT_NE(w->verdictText().indexOf("must-keep light"), -1);
            break;
        }
    // a weight that is no number
    b.messages.clear();
    t->item(2, frmAccuracy::ColWeight)->setText(QStringLiteral("heavy"));
    ASSERT_EQ(b.messages.texts().size(), 1u);
    EXPECT_EQ(b.messages.texts()[0],
              "A light's weight is a number of 0 or more (\"heavy\" is not): the weight stays 1.");
    EXPECT_EQ(t->item(2, frmAccuracy::ColWeight)->text(), "1");
}

// "Apply" opens the editor, which reads the card memory again. The card
// unplugged at any report of that read (the version, the driver's own
// transfers when the memory is selected, the 168-byte image in 16-byte
// pages): told, the calibration in force as it was (not the default
// file's), and the matrix not put in.
TEST(AccuracyWindow, AnUnplugWhileApplyReadsTheCardIsToldAndPutsNothingIn) {
    Matrix3x3 m{};
    for (int i = 0; i < 3; ++i)
        m[i][i] = 1.5;
    const sim::CardCalibration& card = sim::plausibleCalibration();
    ProgramBench::ReportSpan read;
    {
        ProgramBench b;
        b.tick(3);
        read = b.cardMemoryReads([&] { EXPECT_TRUE(b.window->applyAccuracyMatrix(1, m)); });
    }
    ASSERT_GE(read.last, read.first + 11);  // at least the version and 11 pages
    for (std::size_t at = read.first; at <= read.last; ++at) {
        SCOPED_TRACE("unplugged at report " + std::to_string(at - read.first) + " of the read");
        ProgramBench b;
        b.tick(3);
        const CalibrationTable inForce = b.window->calibrationTable();
        bool applied = true;
        b.unplugAtReport(at, [&] { applied = b.window->applyAccuracyMatrix(1, m); });
        EXPECT_FALSE(applied);
        // told once (the driver layers may tell of the card's going besides)
        const auto& texts = b.messages.texts();
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                [](const std::string& t) {
                                    return t.rfind("Card not read: the card memory at 0xA4 ", 0) ==
                                           0;
                                }),
                  1)
            << (texts.empty() ? std::string() : texts.back());
        EXPECT_EQ(b.window->calibrationTable(), inForce);
        // the card's calibration stays the working copy, no matrix in it
        clsEEprom* e = b.window->eeprom();
        EXPECT_EQ(e->getEEpromVersion(), 5);
        for (std::int16_t page = 0; page < 3; ++page) {
            EXPECT_EQ(e->getCardGain(page), card.cardGain[page]);
            EXPECT_EQ(e->getTransform(page, 1, 1), card.transform[page][1][1]);
        }
    }
}

TEST(AccuracyWindow, AReferenceFileGivesLightsTheUserSetsWhenAsked) {
    TempDir dir("chroma-accuracy");
    const auto file = dir.path / "meter.csv";
    std::ofstream(file) << "light,x,y,lux\nA,0.4476,0.4074,500\n";
    ProgramBench b(64, {}, "A@500lx");
    b.tick(6);
    frmAccuracy* w = b.window->accuracy();
    ASSERT_TRUE(w->importReferences(QString::fromStdString(file.string())));
    w->setTicks(2);
    b.messages.answer(MessageAnswer::Ok);  // the light is on
    ASSERT_TRUE(w->measure());
    runToTheEnd(b, w);
    ASSERT_EQ(b.messages.texts(),
              std::vector<std::string>{"Set the light \"A\" on the sensor, then press OK."});
    ASSERT_EQ(w->readings().size(), 1u);
    const LightReading& r = w->readings()[0];
    EXPECT_NEAR(r.reference.Y, 500.0, 1e-9);
    EXPECT_NEAR(r.reference.X, 0.4476 * 500 / 0.4074, 1e-9);
    EXPECT_NEAR(chromaX(r.xyz), 0.4476, 0.002);

    // A damaged file is refused whole and keeps the lights as they were.
    const auto bad = dir.path / "bad.csv";
    std::ofstream(bad) << "light,x,y,lux\nD65,0.3127,zero,500\n";
    EXPECT_FALSE(w->importReferences(QString::fromStdString(bad.string())));
    EXPECT_NE(b.messages.texts().back().find("was not read: Line 2"), std::string::npos)
        << b.messages.texts().back();
}

// With a real card (no simulated lights) the lights are typed with their
// reference meter's readings, NAME=x,y,lux.
TEST(AccuracyWindow, WithARealCardTheReferencesAreTyped) {
    ProgramBench b(64, {}, "D65@500lx",
                   [](PrismoEnvironment& env) { env.simulatedTestLights = nullptr; });
    b.tick(6);
    frmAccuracy* w = b.window->accuracy();
    w->setLightsText(QStringLiteral("A;D65"));
    EXPECT_FALSE(w->measure());
    EXPECT_NE(b.messages.texts().back().find("'A': expected NAME=x,y,lux"), std::string::npos);
    w->setLightsText(QStringLiteral("Daylight lamp=0.3127,0.3290,500"));
    w->setTicks(2);
    b.messages.answer(MessageAnswer::Ok);
    ASSERT_TRUE(w->measure());
    runToTheEnd(b, w);
    ASSERT_EQ(w->readings().size(), 1u);
    EXPECT_EQ(w->readings()[0].name, "Daylight lamp");
    EXPECT_NEAR(w->readings()[0].reference.X, 0.3127 * 500 / 0.3290, 1e-9);
    EXPECT_EQ(b.messages.texts().back(),
              "Set the light \"Daylight lamp\" on the sensor, then press OK.");
}

}  // namespace
}  // namespace chroma
