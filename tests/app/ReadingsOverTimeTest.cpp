// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The readings over time and the snapshots, driven through the main window on
// the simulated card: what the chart counts is what the log wrote, a range
// switch is a gap, and snapshots of two lights differ as their published
// chromaticities do.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "CsvFields.h"
#include "ProgramBench.h"
#include "ReadingHistory.h"
#include "Snapshots.h"
#include "frmChart.h"
#include "frmSnapshots.h"

namespace chroma {
namespace {

// The bench with the readings timed by the card's clock, as the program
// times them by its own.
struct TimedBench {
    explicit TimedBench(const std::string& light)
        : clock(std::make_shared<std::function<double()>>([] { return 0.0; })),
          bench(64, {}, light, [this](PrismoEnvironment& env) {
              env.secondsSinceStart = [c = clock] { return (*c)(); };
          }) {
        *clock = [card = bench.card] { return static_cast<double>(card->clock().nowUs()) / 1e6; };
        bench.window->onMeasurement = [this](const std::string& line) {
            const auto f = test::csvFields(line);
            // time_s first, the range second, lux before the flags at the end
            logged.push_back({std::stod(f.front()), std::stod(f.at(20)), std::stoi(f[1])});
        };
    }
    struct Row {
        double seconds;
        double lux;
        int range;
    };
    std::shared_ptr<std::function<double()>> clock;
    test::ProgramBench bench;
    std::vector<Row> logged;
};

TEST(ReadingsOverTime, TheChartCountsWhatTheLogWroteAndARangeSwitchIsAGap) {
    TimedBench t("D65@500lx");
    t.bench.tick(60);
    ASSERT_EQ(t.bench.card->setLight("A@300lx"), "");
    t.bench.tick(60);
    // Dim enough for the low range: the automatic control switches.
    ASSERT_EQ(t.bench.card->setLight("D65@20lx"), "");
    t.bench.tick(60);
    ASSERT_GE(t.logged.size(), 150U);

    // The statistics of every logged reading, worked out here from the rows.
    const auto statsOf = [&](double t0, double t1) {
        std::vector<double> v;
        for (const auto& r : t.logged)
            if (r.seconds >= t0 && r.seconds <= t1)
                v.push_back(r.lux);
        const double n = static_cast<double>(v.size());
        const double mean = std::accumulate(v.begin(), v.end(), 0.0) / n;
        double ss = 0.0;
        for (double x : v)
            ss += (x - mean) * (x - mean);
        return std::tuple{v.size(), *std::min_element(v.begin(), v.end()),
                          *std::max_element(v.begin(), v.end()), mean, std::sqrt(ss / (n - 1))};
    };
    const double first = t.logged.front().seconds;
    const double last = t.logged.back().seconds;
    for (const auto& [t0, t1] : {std::pair{first, last}, std::pair{first + 3.0, first + 9.0}}) {
        const SpanStatistics s = t.bench.window->history().statistics(ChartQuantity::Lux, t0, t1);
        const auto [n, min, max, mean, sd] = statsOf(t0, t1);
        EXPECT_EQ(s.n, n);
        EXPECT_DOUBLE_EQ(s.min, min);
        EXPECT_DOUBLE_EQ(s.max, max);
        EXPECT_NEAR(s.mean, mean, 1e-9 * std::abs(mean));
        ASSERT_TRUE(s.sd.has_value());
        EXPECT_NEAR(*s.sd, sd, 1e-6 * sd + 1e-12);
    }

    // The chart made now shows everything recorded since the start, and over
    // "All" counts what the log wrote.
    frmChart* chart = t.bench.window->chart();
    chart->findChild<QComboBox*>(QStringLiteral("cmbSpan"))->setCurrentIndex(3);  // All
    chart->show();
    const SpanStatistics shown = chart->shownStatistics(0);
    EXPECT_EQ(chart->shownQuantity(0), ChartQuantity::Lux);
    EXPECT_EQ(shown.n, t.logged.size());

    // The range switch: the ticks while the sensor converted in the new range
    // were neither logged nor drawn, and the line breaks there.
    const auto switched = std::find_if(t.logged.begin(), t.logged.end(),
                                       [&](const auto& r) { return r.range != t.logged[0].range; });
    ASSERT_NE(switched, t.logged.end());
    const double before = std::prev(switched)->seconds;
    const double after = switched->seconds;
    EXPECT_GT(after - before, 0.15);  // at least one tick without a reading
    const auto points =
        t.bench.window->history().plot(ChartQuantity::Lux, before - 1.0, after + 1.0, 0.1);
    const auto atSwitch = std::find_if(points.begin(), points.end(),
                                       [&](const PlotPoint& p) { return p.seconds >= after; });
    ASSERT_NE(atSwitch, points.end());
    EXPECT_TRUE(atSwitch->breakBefore);
    EXPECT_EQ(std::count_if(points.begin(), points.end(),
                            [](const PlotPoint& p) { return p.breakBefore; }),
              1);
}

// CIE 1976 u', v' of a chromaticity x, y.
std::pair<double, double> uvPrime(double x, double y) {
    const double d = -2.0 * x + 12.0 * y + 3.0;
    return {4.0 * x / d, 9.0 * y / d};
}

TEST(ReadingsOverTime, SnapshotsOfAAndD65DifferAsTheirChromaticitiesDo) {
    TimedBench t("A@400lx");
    frmPrismo& w = *t.bench.window;
    EXPECT_FALSE(w.takeSnapshot());  // nothing read yet
    t.bench.tick(40);
    auto* take = w.findChild<QAction*>(QStringLiteral("mnuTakeSnapshot"));
    ASSERT_NE(take, nullptr);
    EXPECT_EQ(take->shortcut(), QKeySequence(Qt::Key_F5));
    take->trigger();
    ASSERT_EQ(t.bench.card->setLight("D65@500lx"), "");
    t.bench.tick(40);
    ASSERT_TRUE(w.takeSnapshot());

    frmSnapshots* s = w.snapshots();
    ASSERT_EQ(s->snapshots().size(), 2U);
    const ReadingDifference d =
        difference(s->snapshots()[0].measurement, s->snapshots()[1].measurement);
    // Published: A x 0.44757, y 0.40745, 2856 K; D65 x 0.31271, y 0.32902,
    // 6504 K. The simulated sensor reads them within its calibration.
    const auto [ua, va] = uvPrime(0.44757, 0.40745);
    const auto [ud, vd] = uvPrime(0.31271, 0.32902);
    ASSERT_TRUE(d.dx && d.dy && d.duvPrime && d.dcct && d.dluxPercent);
    EXPECT_NEAR(*d.dx, 0.31271 - 0.44757, 0.002);
    EXPECT_NEAR(*d.dy, 0.32902 - 0.40745, 0.002);
    EXPECT_NEAR(*d.duvPrime, std::hypot(ud - ua, vd - va), 0.002);
    EXPECT_NEAR(*d.dcct, 6504.0 - 2856.0, 60.0);
    EXPECT_NEAR(*d.dluxPercent, 25.0, 2.0);
    EXPECT_NE(s->snapshots()[0].settings.find("Range: Auto"), std::string::npos);

    // A marked reference: the main window shows the live reading against it.
    EXPECT_FALSE(w.lblReference()->isVisibleTo(&w));
    auto* table = s->findChild<QTableWidget*>(QStringLiteral("tblSnapshots"));
    table->selectRow(0);
    s->findChild<QPushButton*>(QStringLiteral("btnReference"))->click();
    ASSERT_NE(s->reference(), nullptr);
    t.bench.tick();
    EXPECT_TRUE(w.lblReference()->isVisibleTo(&w));
    EXPECT_TRUE(w.lblReference()->text().startsWith(QStringLiteral("Δ to \"Snapshot 1\":")))
        << w.lblReference()->text().toStdString();
    table->selectRow(0);
    s->findChild<QPushButton*>(QStringLiteral("btnReference"))->click();  // clears it
    EXPECT_EQ(s->reference(), nullptr);
    EXPECT_FALSE(w.lblReference()->isVisibleTo(&w));
}

}  // namespace
}  // namespace chroma
