// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ChartPlot.h"
#include "MessageBoxes.h"
#include "UiTestApp.h"
#include "frmChart.h"

namespace chroma {
namespace {

// Feeds readings and gaps into frmChart and reads the outcome back from the plot's lines and axis,
// the statistics, the widgets and the written files. Times are given in seconds since a fixed
// start, while the plot counts milliseconds since the epoch, so the fixture's helpers convert back
// before comparing. Tests that look at drawn points show the window first, because readings taken
// in while it is hidden are recorded but not drawn. Message boxes are scripted and the file
// chooser is a replaceable function, so clicks on the export buttons run without a dialog.
Measurement reading(double seconds, double lux, std::optional<double> cct = 6504.0) {
    Measurement m;
    m.seconds = seconds;
    m.lux = lux;
    m.xyz = {lux * 0.95, lux, lux * 1.08};
    m.channels = {lux * 0.4, lux * 0.5, lux * 0.3};
    m.chromaticity = Chromaticity{0.3127, 0.3290, 0.1978, 0.3122};
    m.cct = cct;
    m.duv = cct ? std::optional<double>(0.0032) : std::nullopt;
    return m;
}

// Members are built in the order they are declared and destroyed in reverse: the application guard
// has to come before the first widget, and the scripted message boxes before the window, which is
// handed them on construction.
class ChartWindow : public ::testing::Test {
  protected:
    // The start time is declared after the window, so it can't be used while the window is being
    // built. By the time SetUp runs, the whole fixture exists.
    void SetUp() override { window.setStartTime(start); }

    // Looks a child up by its object name. ASSERT macros need a function that returns void, so a
    // missing widget is recorded as a failure here and null is still returned; a test that goes on
    // to use the pointer has to stop by itself.
    template <class T>
    T* control(const char* name) {
        T* w = window.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The time axis' ends in seconds since start.
    std::pair<double, double> axisSpan() {
        // The zero point is subtracted before the division. Milliseconds since the epoch are about
        // 1.7e12 here, where neighbouring doubles lie some 0.00024 ms apart, so the difference
        // keeps far more precision than the tests' tolerances of 1e-3 s ask for.
        const double zero = static_cast<double>(start.toMSecsSinceEpoch());
        return {(window.plot()->timeFromMs() - zero) / 1000.0,
                (window.plot()->timeToMs() - zero) / 1000.0};
    }
    // The drawn lines of a slot as (seconds, value) points, one list per line.
    std::vector<std::vector<QPointF>> lines(int slot) {
        // Keeps the division into separate lines, since a gap shows up as the end of one line and
        // the start of the next. Only x is converted; y stays the quantity's own value.
        std::vector<std::vector<QPointF>> result;
        const double zero = static_cast<double>(start.toMSecsSinceEpoch());
        for (const auto& s : window.plot()->lines(slot)) {
            std::vector<QPointF> line;
            for (const QPointF& p : s)
                line.emplace_back((p.x() - zero) / 1000.0, p.y());
            result.push_back(line);
        }
        return result;
    }
    // Adds up the points over the lines of a slot, so the count doesn't depend on how often gaps
    // break the drawing.
    std::size_t pointCount(int slot) {
        std::size_t n = 0;
        for (const auto& line : lines(slot))
            n += line.size();
        return n;
    }
    // The events queued by showing the window are handled before returning, so that a test can
    // look at the drawing straight away.
    void showWindow() {
        window.show();
        QCoreApplication::processEvents();
    }
    std::string readFile(const QString& path) {
        // Opened without the text flag, so line endings reach the comparison exactly as they were
        // written.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll().toStdString();
    }

    test::UiAppGuard guard;
    ScriptedMessageBoxes messages;
    frmChart window{messages};
    const QDateTime start{QDate(2024, 5, 1), QTime(10, 42, 0)};
    QTemporaryDir folder;
};

TEST_F(ChartWindow, OffersItsQuantitiesAndSpansAndRecordsWhileHidden) {
    EXPECT_EQ(window.windowTitle(), "Chart");
    EXPECT_TRUE(window.windowFlags() & Qt::Window);
    auto* first = control<QComboBox>("cmbQuantity_0");
    auto* second = control<QComboBox>("cmbQuantity_1");
    auto* span = control<QComboBox>("cmbSpan");
    ASSERT_TRUE(first && second && span);
    const QStringList quantities{"lux", "CCT (K)", "Duv", "x",   "y",     "u",   "v",
                                 "X",   "Y",       "Z",   "Red", "Green", "Blue"};
    // The second box has "(none)" in front, so each quantity sits one place further down than in
    // the first: CCT is index 1 there and index 2 here. Other tests choose by these indexes.
    for (int i = 0; i < quantities.size(); ++i) {
        EXPECT_EQ(first->itemText(i), quantities[i]);
        EXPECT_EQ(second->itemText(i + 1), quantities[i]);
    }
    EXPECT_EQ(first->count(), 13);
    EXPECT_EQ(second->itemText(0), "(none)");
    EXPECT_EQ(span->count(), 4);
    EXPECT_EQ(span->itemText(0), "1 min");
    EXPECT_EQ(span->itemText(1), "10 min");
    EXPECT_EQ(span->itemText(2), "1 h");
    EXPECT_EQ(span->itemText(3), "All");
    // The captions as shown; the & marks each one's mnemonic.
    const auto shown = [this](const char* name) {
        return control<QPushButton>(name)->text().remove(QLatin1Char('&'));
    };
    EXPECT_EQ(shown("btnPause"), "Pause");
    EXPECT_EQ(shown("btnResetStats"), "Reset statistics");
    EXPECT_EQ(shown("btnExportCsv"), QString::fromUtf8("Export CSV\u2026"));
    EXPECT_EQ(shown("btnSavePicture"), QString::fromUtf8("Save picture\u2026"));
    // Called only for the check inside it, which fails if no scroll bar has this name.
    control<QScrollBar>("hsbBack");
    auto* stats = control<QTableWidget>("tblStats");
    ASSERT_NE(stats, nullptr);
    const QStringList columns{"n", "min", "max", "mean", "SD", "p-p %"};
    for (int c = 0; c < columns.size(); ++c)
        EXPECT_EQ(stats->horizontalHeaderItem(c)->text(), columns[c]);

    // hidden: recorded, nothing drawn
    for (int i = 0; i < 1200; ++i)
        window.addReading(reading(i / 10.0, 400.0 + i % 10));
    // The last of the 1200 readings is i = 1199, at 119.9 s.
    EXPECT_EQ(window.history().lastSeconds(), 119.9);
    EXPECT_EQ(window.rebuilds(), 0);
    EXPECT_TRUE(window.plot()->lines(0).empty());
    // shown: the last minute, reading by reading, both ends included
    showWindow();
    // At ten readings a second a minute holds 600 steps, and with both ends counted 601 points:
    // from 59.9 s to 119.9 s.
    EXPECT_EQ(pointCount(0), 601u);
    // Remembered after the first drawing, so that the comparison further down counts only what the
    // added readings cause.
    const int rebuilds = window.rebuilds();
    // further ticks move the line along without drawing it again, at least
    // every second of readings (every tenth tick at 10 Hz)
    for (int i = 1200; i < 1250; ++i) {
        window.addReading(reading(i / 10.0, 400.0 + i % 10));
        const auto [t0, t1] = axisSpan();
        // The drawing may lag the newest reading by up to one second; the 1e-6 absorbs rounding in
        // the conversion from milliseconds.
        EXPECT_GE(t1, i / 10.0 - 1.0 - 1e-6) << i;
        EXPECT_NEAR(t1 - t0, 60.0, 1e-3);
    }
    EXPECT_EQ(window.rebuilds(), rebuilds);
    // The count stays at 601 because points leave at the old end as new ones join at the other.
    EXPECT_EQ(pointCount(0), 601u);
    const auto drawn = lines(0);
    ASSERT_EQ(drawn.size(), 1u);
    // the last update: the line and the axis end at the same reading
    const double last = drawn.back().back().x();
    // The newest reading is at 124.9 s, so with the permitted lag the line has to reach at least
    // 123.9 s.
    EXPECT_GE(last, 124.9 - 1.0 - 1e-6);
    EXPECT_NEAR(drawn.front().front().x(), last - 60.0, 1e-6);
    // Finds the reading's number from its time and from that the lux it was given: a line ending
    // at 124.5 s would be reading 1245 and show 405. The rounding is needed because last * 10 need
    // not come out as a whole number.
    EXPECT_EQ(drawn.back().back().y(), 400.0 + static_cast<int>(std::lround(last * 10)) % 10);
    EXPECT_NEAR(axisSpan().second, last, 1e-3);
}

// A range switch (ticks without a reading) and a reading whose CCT has no
// meaning: the lux line breaks at the first, the CCT line at both, while the
// window draws tick by tick and when it draws everything again.
TEST_F(ChartWindow, GapsBreakTheDrawnLinesAndAreNeverDrawnAsZero) {
    // Index 2, since "(none)" and lux come first.
    control<QComboBox>("cmbQuantity_1")->setCurrentIndex(2);  // CCT (K)
    showWindow();
    const std::vector<double> rangeSwitch{10.0, 10.1, 10.2};
    for (int i = 0; i < 300; ++i) {
        const double t = i / 10.0;
        // Three ticks in a row without a reading make one break, not three. At i = 200 the reading
        // itself is there and only its CCT is missing, so that break belongs to the second slot
        // alone.
        if (i >= 100 && i <= 102)
            window.addGap(t);
        else
            window.addReading(
                reading(t, 250.0 + i % 4, i == 200 ? std::nullopt : std::optional(3000.0 + i)));
    }
    // One more tick, without a reading: the drawing moves once a second
    // of readings, and this brings it up to the last one.
    window.addGap(30.0);
    // Run twice on the same data, so that appending tick by tick and drawing from scratch are held
    // to the same result.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        struct Case {
            int slot;
            std::vector<double> gaps;
            std::size_t lines;
        };
        // The lux slot lacks 3 of the 300 ticks and falls into 2 lines with 297 points; the CCT
        // slot also lacks the one at 20.0 s, which gives 3 lines with 296 points. All 30 seconds
        // fit into the one minute span, so no point has left at the old end.
        for (const Case& c : {Case{0, rangeSwitch, 2}, Case{1, {10.0, 10.1, 10.2, 20.0}, 3}}) {
            const auto drawn = lines(c.slot);
            EXPECT_EQ(drawn.size(), c.lines) << "slot " << c.slot;
            std::size_t points = 0;
            for (const auto& line : drawn) {
                points += line.size();
                for (std::size_t i = 0; i < line.size(); ++i) {
                    EXPECT_NE(line[i].y(), 0.0);
                    for (double g : c.gaps)
                        EXPECT_NE(std::abs(line[i].x() - g) < 1e-6, true)
                            << "a point at the gap " << g;
                    // The first point of a line has no point before it that a stroke could come
                    // from.
                    if (i == 0)
                        continue;
                    // Looks at each pair of neighbouring points: a gap strictly between the two
                    // would mean that the line was drawn across it.
                    for (double g : c.gaps)
                        EXPECT_FALSE(line[i - 1].x() < g && g < line[i].x())
                            << "slot " << c.slot << ": a line from " << line[i - 1].x() << " to "
                            << line[i].x() << " crosses the gap at " << g;
                }
            }
            // Guards against passing by leaving points out: every tick that has a value must be
            // drawn exactly as often as it was recorded.
            EXPECT_EQ(points, 300u - c.gaps.size()) << "slot " << c.slot;
        }
    };
    check("tick by tick");
    // A combo box reports a change only when the index differs, so the span goes to 10 min and
    // back to 1 min instead of being set to the value it already has.
    control<QComboBox>("cmbSpan")->setCurrentIndex(1);
    control<QComboBox>("cmbSpan")->setCurrentIndex(0);
    check("drawn again");
}

TEST_F(ChartWindow, SpanSelectorAndPauseWithScrollBackShowTheRightTimeWindow) {
    for (int i = 0; i < 72000; ++i)  // two hours
        window.addReading(reading(i / 10.0, 300.0 + std::sin(i / 100.0)));
    showWindow();
    // 72000 readings at 0.1 s steps run from 0 to 7199.9 s.
    const double last = 7199.9;
    auto* span = control<QComboBox>("cmbSpan");
    struct Case {
        int index;
        double from;
    };
    // The first three spans are measured back from the last reading, for example 7199.9 - 600 =
    // 6599.9 s for 10 min, while "All" starts at the first reading.
    for (const Case c :
         {Case{0, last - 60}, Case{1, last - 600}, Case{2, last - 3600}, Case{3, 0}}) {
        span->setCurrentIndex(c.index);
        const auto [t0, t1] = axisSpan();
        EXPECT_NEAR(t0, c.from, 1e-3) << c.index;
        EXPECT_NEAR(t1, last, 1e-3) << c.index;
        // the line fills the window and keeps to it (the first bin may start
        // a little before it)
        const auto drawn = lines(0);
        ASSERT_FALSE(drawn.empty());
        // The tolerances are seconds wide because a long span is drawn from bins, whose points
        // need not lie exactly at the ends of the axis.
        EXPECT_NEAR(drawn.front().front().x(), c.from, 20.0) << c.index;
        EXPECT_NEAR(drawn.back().back().x(), last, 10.0) << c.index;
        // The limit holds for every span: even with "All", where 72000 readings are recorded, the
        // line has to be thinned to this size.
        EXPECT_LE(pointCount(0), 2002u) << c.index;
    }

    span->setCurrentIndex(1);  // 10 min
    auto* pause = control<QPushButton>("btnPause");
    auto* back = control<QScrollBar>("hsbBack");
    // Scrolling back belongs to the paused state: the bar is disabled before the pause, enabled
    // during it and disabled again after Resume.
    EXPECT_FALSE(back->isEnabled());
    pause->click();
    EXPECT_TRUE(window.paused());
    EXPECT_EQ(pause->text().remove(QLatin1Char('&')), "Resume");
    EXPECT_TRUE(back->isEnabled());
    for (int i = 72000; i < 72300; ++i)  // 30 s more while paused
        window.addReading(reading(i / 10.0, 300.0));
    {
        const auto [t0, t1] = axisSpan();
        // The 300 readings added during the pause are recorded, but the axis has to stay where it
        // was when the button was pressed.
        EXPECT_NEAR(t0, last - 600, 1e-3);
        EXPECT_NEAR(t1, last, 1e-3);
    }
    // scrolled back by half an hour
    back->setValue(back->value() - 18000);
    {
        const auto [t0, t1] = axisSpan();
        // One step of the scroll bar is 0.1 s, so 18000 steps are 1800 s and the axis now runs
        // from 4799.9 to 5399.9 s. The tolerance is a little more than half a step, to allow for
        // rounding to whole steps.
        EXPECT_NEAR(t0, last - 1800 - 600, 0.06);
        EXPECT_NEAR(t1, last - 1800, 0.06);
        const auto drawn = lines(0);
        ASSERT_FALSE(drawn.empty());
        EXPECT_NEAR(drawn.front().front().x(), t0, 1.0);
        EXPECT_NEAR(drawn.back().back().x(), t1, 1.0);
    }
    pause->click();
    EXPECT_EQ(pause->text().remove(QLatin1Char('&')), "Pause");
    EXPECT_FALSE(back->isEnabled());
    const auto [t0, t1] = axisSpan();
    // Resuming jumps to the newest reading, the one numbered 72299 at 7229.9 s, which shows that
    // nothing added during the pause was lost.
    EXPECT_NEAR(t1, 7229.9, 1e-3);
    EXPECT_NEAR(t0, 7229.9 - 600, 1e-3);
}

// 60 s of one lux level, then 60 s of another; statistics of the visible span,
// and from a reset on.
TEST_F(ChartWindow, StatisticsOfTheVisibleSpanStartAgainAtAReset) {
    std::vector<double> all, lastMinute;
    for (int i = 0; i < 1200; ++i) {
        // The alternating half lux gives each level a spread, so the deviation isn't zero even
        // within one level. Over both levels the readings lie between 499.5 and 520.5.
        const double lux = (i < 600 ? 500.0 : 520.0) + (i % 2 == 0 ? 0.5 : -0.5);
        window.addReading(reading(i / 10.0, lux));
        all.push_back(lux);
        if (i / 10.0 >= 119.9 - 60.0)  // the last minute up to the last reading
            lastMinute.push_back(lux);
    }
    showWindow();
    // Works out the statistics independently from the plain list of values and compares them with
    // the window's own and with the table.
    auto expectStats = [&](const std::vector<double>& v, const char* what) {
        SCOPED_TRACE(what);
        double sum = 0;
        for (double x : v)
            sum += x;
        const double mean = sum / static_cast<double>(v.size());
        double sq = 0;
        for (double x : v)
            sq += (x - mean) * (x - mean);
        // Divides by n - 1, the deviation of a sample, so the list needs at least two values.
        const double sd = std::sqrt(sq / static_cast<double>(v.size() - 1));
        const double lo = *std::min_element(v.begin(), v.end());
        const double hi = *std::max_element(v.begin(), v.end());
        const SpanStatistics s = window.shownStatistics(0);
        EXPECT_EQ(s.n, v.size());
        EXPECT_EQ(s.min, lo);
        EXPECT_EQ(s.max, hi);
        EXPECT_NEAR(s.mean, mean, 1e-9);
        // The deviation is optional and is read on the next line. Inside this lambda a failed
        // ASSERT leaves only the lambda, and the test goes on.
        ASSERT_TRUE(s.sd.has_value());
        EXPECT_NEAR(*s.sd, sd, 1e-9);
        // The range as a share of the mean: over all 1200 readings (520.5 - 499.5) / 510 * 100,
        // about 4.12 percent.
        EXPECT_NEAR(*s.peakToPeakPercent, (hi - lo) / mean * 100.0, 1e-9);
        auto* table = control<QTableWidget>("tblStats");
        EXPECT_EQ(table->verticalHeaderItem(0)->text(), "lux");
        EXPECT_EQ(table->item(0, 0)->text(), QString::number(v.size()));
        // The table holds formatted text, so its mean is compared more loosely than the number it
        // was made from.
        EXPECT_NEAR(table->item(0, 3)->text().toDouble(), mean, 1e-3);
    };
    expectStats(lastMinute, "1 min");
    // Ten minutes cover all 120 seconds, so both levels count in full.
    control<QComboBox>("cmbSpan")->setCurrentIndex(1);
    expectStats(all, "10 min");

    // Taken before the reset, to show afterwards that only the statistics begin again.
    const std::size_t drawn = pointCount(0);
    control<QPushButton>("btnResetStats")->click();
    EXPECT_EQ(window.shownStatistics(0).n, 0u);
    EXPECT_EQ(control<QTableWidget>("tblStats")->item(0, 0)->text(), "0");
    EXPECT_EQ(pointCount(0), drawn);  // the chart keeps its points
    std::vector<double> after;
    for (int i = 1200; i < 1210; ++i) {
        // Alternates between 530 and 532, which gives a mean of 531. The span still reaches back
        // over the older readings, so one of them counted by mistake would lower the minimum from
        // 530.
        const double lux = 530.0 + (i % 2) * 2.0;
        window.addReading(reading(i / 10.0, lux));
        after.push_back(lux);
    }
    expectStats(after, "after the reset");
}

// A reading with a channel cut off reads low: it is drawn, but counted in
// the statistics only when asked for, and the table says how many were left
// out.
TEST_F(ChartWindow, UnsoundReadingsStayOutOfTheStatisticsUnlessIncluded) {
    for (int i = 0; i < 100; ++i) {
        Measurement m = reading(i / 10.0, 500.0);
        m.maxCode = 65535;
        m.codes = {20000, 30000, 25000};
        // Every tenth reading, ten in all, has its first code at maxCode and a lux of 300 that
        // none of the others has. The minimum therefore tells whether such readings were counted.
        if (i % 10 == 0) {
            m.codes[0] = 65535;
            m.lux = 300.0;
        }
        window.addReading(m);
    }
    window.show();
    auto* include = control<QCheckBox>("cbIncludeUnsound");
    ASSERT_TRUE(include);
    EXPECT_FALSE(include->isChecked());
    auto* table = control<QTableWidget>("tblStats");
    SpanStatistics s = window.shownStatistics(0);
    // 100 readings less the 10 unsound ones; the minimum of 500 shows that the 300s stayed out.
    EXPECT_EQ(s.n, 90u);
    EXPECT_EQ(s.min, 500.0);
    EXPECT_EQ(s.unsoundLeftOut, 10u);
    EXPECT_EQ(table->item(0, 0)->text(), "90 (10 unsound left out)");
    // Ticking the box has to count the recorded readings again at once, since no new reading
    // follows that could bring the table up to date.
    include->setChecked(true);
    s = window.shownStatistics(0);
    EXPECT_EQ(s.n, 100u);
    EXPECT_EQ(s.min, 300.0);
    EXPECT_EQ(table->item(0, 0)->text(), "100");
    EXPECT_EQ(table->item(0, 1)->text(), "300");
}

TEST_F(ChartWindow, ExportsTheVisibleDataAsCsvLineByLine) {
    window.setStartTime(start);
    window.addReading(reading(0.0, 500.0, 6500.0));
    // A reading without a CCT leaves only its CCT field empty, whereas the gap at 0.2 s leaves
    // both quantities empty but keeps its row and time. Neither may appear as 0.
    window.addReading(reading(0.1, 500.5, std::nullopt));
    window.addGap(0.2);
    window.addReading(reading(0.3, 501.25, 6510.5));
    control<QComboBox>("cmbQuantity_1")->setCurrentIndex(2);  // CCT (K)
    const QString path = folder.filePath("readings.csv");
    QString askedFilter;
    // Takes the place of the save dialog and notes the filter it would have offered.
    window.chooseSaveFile = [&](const QString&, const QString& filter) {
        askedFilter = filter;
        return path;
    };
    control<QPushButton>("btnExportCsv")->click();
    EXPECT_TRUE(askedFilter.contains("*.csv"));
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(readFile(path),
              "time,time_s,lux,CCT (K)\n"
              "2024-05-01T10:42:00.000,0,500,6500\n"
              "2024-05-01T10:42:00.100,0.1,500.5,\n"
              "2024-05-01T10:42:00.200,0.2,,\n"
              "2024-05-01T10:42:00.300,0.3,501.25,6510.5\n");

    // one quantity, and only the visible span (the last minute)
    control<QComboBox>("cmbQuantity_1")->setCurrentIndex(0);
    // This reading moves the start of the one minute span to about 0.2 s, so the rows at 0 and 0.1
    // s drop out and the first one exported is that at 0.3 s.
    window.addReading(reading(60.2, 0.1));
    // Given a path, the export asks for no file name, and it replaces what the first export wrote
    // there.
    ASSERT_TRUE(window.exportCsv(path));
    EXPECT_EQ(readFile(path),
              "time,time_s,lux\n"
              "2024-05-01T10:42:00.300,0.3,501.25\n"
              "2024-05-01T10:43:00.200,60.2,0.1\n");

    // an empty answer is a cancel
    const QString other = folder.filePath("other.csv");
    window.chooseSaveFile = [](const QString&, const QString&) { return QString(); };
    control<QPushButton>("btnExportCsv")->click();
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ChartWindow, SavesTheChartAsPngOrSvgByTheNamesEnding) {
    for (int i = 0; i < 600; ++i)
        window.addReading(reading(i / 10.0, 400.0 + 20.0 * std::sin(i / 30.0)));
    showWindow();
    QString askedFilter;
    QString name;
    // The name is captured by reference, so the same function answers with the PNG name first and
    // the SVG name later.
    window.chooseSaveFile = [&](const QString&, const QString& filter) {
        askedFilter = filter;
        return name;
    };
    name = folder.filePath("chart.png");
    control<QPushButton>("btnSavePicture")->click();
    EXPECT_TRUE(askedFilter.contains("*.png"));
    EXPECT_TRUE(askedFilter.contains("*.svg"));
    // The format is stated, so that the picture loads only if the content really is PNG, whatever
    // the file is called.
    QImage png(name, "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_GT(png.width(), 200);
    EXPECT_GT(png.height(), 100);
    // the line is drawn in the first quantity's colour somewhere
    bool blue = false;
    for (int y = 0; y < png.height() && !blue; ++y)
        for (int x = 0; x < png.width() && !blue; ++x) {
            const QColor c = png.pixelColor(x, y);
            // Strong blue with little red. White, grey and black have equal channels and can't
            // pass, so the background, the grid or plain text doesn't count as the line.
            blue = c.blue() > 150 && c.red() < 90;
        }
    EXPECT_TRUE(blue);

    name = folder.filePath("chart.svg");
    control<QPushButton>("btnSavePicture")->click();
    const std::string svg = readFile(name);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test of the file's first characters.
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u) << svg.substr(0, 80);
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ChartWindow, AFileItCannotWriteIsToldAndLeavesNothingBehind) {
    window.addReading(reading(0.0, 500.0));
    // A folder of this name can't be opened as a file for writing, which gives a failure different
    // from that of a missing parent folder.
    ASSERT_TRUE(QDir(folder.path()).mkdir("taken"));
    // Hidden entries are listed too, so a temporary file with a leading dot would be noticed.
    const QDir::Filters everything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
    for (const char* ending : {".csv", ".png", ".svg"}) {
        // in a folder that does not exist, and where a folder has the name
        for (const QString& path :
             {folder.filePath("missing/chart") + ending, folder.filePath("taken")}) {
            SCOPED_TRACE(path.toStdString() + " as " + ending);
            // Cleared for each case, so that exactly one message can be expected from each failed
            // write.
            messages.clear();
            const bool written =
                QString(ending) == ".csv" ? window.exportCsv(path) : window.savePicture(path);
            EXPECT_FALSE(written);
            ASSERT_EQ(messages.shown().size(), 1u);
            const std::string prefix = "Cannot write " + path.toStdString() + ": ";
            EXPECT_EQ(messages.shown()[0].text.rfind(prefix, 0), 0u) << messages.shown()[0].text;
            // Something must follow the prefix: the message has to give a reason as well as the
            // path.
            EXPECT_GT(messages.shown()[0].text.size(), prefix.size());
            EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::Ok);
        }
        // nothing half-written anywhere
        EXPECT_EQ(QDir(folder.path()).entryList(everything), QStringList{"taken"});
        EXPECT_TRUE(QDir(folder.filePath("taken")).isEmpty(everything));
    }
}

}  // namespace
}  // namespace chroma
