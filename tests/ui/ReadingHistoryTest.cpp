// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "ReadingHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace chroma {
namespace {

// Statistics of a plain list of values, computed the long way (two passes).
struct Expected {
    std::size_t n = 0;
    double min = 0, max = 0, mean = 0, sd = 0, ppPercent = 0;
};
Expected twoPass(const std::vector<double>& v) {
    Expected e;
    e.n = v.size();
    if (v.empty())
        return e;
    e.min = *std::min_element(v.begin(), v.end());
    e.max = *std::max_element(v.begin(), v.end());
    double sum = 0;
    for (double x : v)
        sum += x;
    e.mean = sum / static_cast<double>(v.size());
    double sq = 0;
    for (double x : v)
        sq += (x - e.mean) * (x - e.mean);
    e.sd = v.size() > 1 ? std::sqrt(sq / static_cast<double>(v.size() - 1)) : 0.0;
    e.ppPercent = (e.max - e.min) / e.mean * 100.0;
    return e;
}

Measurement luxReading(double seconds, double lux) {
    Measurement m;
    m.seconds = seconds;
    m.lux = lux;
    m.xyz = {lux * 0.95, lux, lux * 1.08};
    m.channels = {lux * 0.4, lux * 0.5, lux * 0.3};
    m.chromaticity = Chromaticity{0.3127, 0.3290, 0.1978, 0.3122};
    m.cct = 6504.0;
    m.duv = 0.0032;
    return m;
}

void expectStatistics(const SpanStatistics& got, const Expected& want, double relative,
                      const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(got.n, want.n);
    if (want.n == 0)
        return;
    EXPECT_EQ(got.min, want.min);
    EXPECT_EQ(got.max, want.max);
    EXPECT_NEAR(got.mean, want.mean, std::abs(want.mean) * relative);
    if (want.n > 1) {
        ASSERT_TRUE(got.sd.has_value());
        EXPECT_NEAR(*got.sd, want.sd, want.sd * relative + 1e-15);
    } else {
        EXPECT_FALSE(got.sd.has_value());
    }
    ASSERT_TRUE(got.peakToPeakPercent.has_value());
    EXPECT_NEAR(*got.peakToPeakPercent, want.ppPercent, want.ppPercent * relative + 1e-15);
}

TEST(ChartQuantities, CaptionsAndValuesComeFromTheirPlaceInTheReading) {
    Measurement m;
    m.lux = 812.5;
    m.cct = 4012.0;
    m.duv = -0.0041;
    m.chromaticity = Chromaticity{0.381, 0.377, 0.2261, 0.3356};
    m.xyz = {780.0, 812.0, 420.0};
    m.channels = {11.0, 22.0, 33.0};
    struct Case {
        ChartQuantity q;
        const char* caption;
        double value;
    };
    const Case cases[] = {
        {ChartQuantity::Lux, "lux", 812.5},   {ChartQuantity::Cct, "CCT (K)", 4012.0},
        {ChartQuantity::Duv, "Duv", -0.0041}, {ChartQuantity::x, "x", 0.381},
        {ChartQuantity::y, "y", 0.377},       {ChartQuantity::u, "u", 0.2261},
        {ChartQuantity::v, "v", 0.3356},      {ChartQuantity::X, "X", 780.0},
        {ChartQuantity::Y, "Y", 812.0},       {ChartQuantity::Z, "Z", 420.0},
        {ChartQuantity::Red, "Red", 11.0},    {ChartQuantity::Green, "Green", 22.0},
        {ChartQuantity::Blue, "Blue", 33.0},
    };
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(kChartQuantityCount));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_STREQ(chartQuantityCaption(c.q), c.caption);
        EXPECT_EQ(chartValue(m, c.q), c.value);
    }

    // without meaning, without chromaticity, not finite: no value (a gap)
    Measurement dark = m;
    dark.cct.reset();
    dark.duv.reset();
    dark.chromaticity.reset();
    dark.lux = std::nan("");
    for (ChartQuantity q :
         {ChartQuantity::Cct, ChartQuantity::Duv, ChartQuantity::x, ChartQuantity::y,
          ChartQuantity::u, ChartQuantity::v, ChartQuantity::Lux})
        EXPECT_FALSE(chartValue(dark, q).has_value()) << chartQuantityCaption(q);
    EXPECT_EQ(chartValue(dark, ChartQuantity::Y), 812.0);
}

// 60 s of one lux level, then 60 s of another, at 10 readings a second, with
// a small ripple; a few ticks without a reading in each half.
class SteppedSeries : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 1200; ++i) {
            const double t = i / 10.0;
            if (i % 97 == 13) {
                history.addGap(t);
                continue;
            }
            const double lux = (i < 600 ? 500.0 : 520.0) + ((i % 3) - 1) * 0.25;
            history.addReading(luxReading(t, lux));
            times.push_back(t);
            values.push_back(lux);
        }
    }
    std::vector<double> valuesIn(double t0, double t1) const {
        std::vector<double> v;
        for (std::size_t i = 0; i < times.size(); ++i)
            if (times[i] >= t0 && times[i] <= t1)
                v.push_back(values[i]);
        return v;
    }
    ReadingHistory history;
    std::vector<double> times, values;
};

TEST_F(SteppedSeries, StatisticsOfASpanEqualThoseOfItsValues) {
    struct Span {
        double t0, t1;
    };
    for (const Span s :
         {Span{0, 119.9}, Span{0, 59.9}, Span{60, 119.9}, Span{30.05, 90.35}, Span{59.9, 60.0},
          Span{12.3, 12.3} /* one value: no SD */, Span{200, 300}}) {
        const auto v = valuesIn(s.t0, s.t1);
        expectStatistics(history.statistics(ChartQuantity::Lux, s.t0, s.t1), twoPass(v), 1e-12,
                         std::to_string(s.t0) + " .. " + std::to_string(s.t1));
    }
    // the two levels and the step between them, worked out by hand: 500 and
    // 520 with a ripple of ±0.25
    const SpanStatistics all = history.statistics(ChartQuantity::Lux, 0, 120);
    EXPECT_EQ(all.min, 499.75);
    EXPECT_EQ(all.max, 520.25);
    EXPECT_NEAR(all.mean, 510.0, 0.02);
    EXPECT_NEAR(*all.sd, 10.0, 0.02);
    EXPECT_NEAR(*all.peakToPeakPercent, 20.5 / 510.0 * 100.0, 1e-3);
    EXPECT_EQ(all.n, 1200u - 13u);  // 13 ticks without a reading (i = 13, 110, ..., 1177)
}

TEST(ReadingHistoryStatistics, PeakToPeakHasNoPercentOfAZeroMean) {
    ReadingHistory h;
    Measurement m = luxReading(0, 0);
    m.duv = -0.002;
    h.addReading(m);
    m.seconds = 0.1;
    m.duv = 0.002;
    h.addReading(m);
    const SpanStatistics s = h.statistics(ChartQuantity::Duv, 0, 1);
    EXPECT_EQ(s.n, 2u);
    EXPECT_EQ(s.mean, 0.0);
    EXPECT_FALSE(s.peakToPeakPercent.has_value());
}

// lux 500 with an SD of 0.05 over two hours (the older hour decimated into
// buckets): the spread keeps its digits where sums of squares would lose
// about half of them.
TEST(ReadingHistoryStatistics, SmallSpreadOnALargeMeanKeepsItsDigits) {
    ReadingHistory h;
    std::vector<double> values;
    for (int i = 0; i < 72000; ++i) {
        const double lux = 500.0 + 0.05 * std::sin(i * 0.7) * 1.41421356;
        h.addReading(luxReading(i / 10.0, lux));
        values.push_back(lux);
    }
    ASSERT_GT(h.fineBuckets(), 0u);
    ASSERT_LT(h.wholeTicks(), values.size());
    const Expected want = twoPass(values);
    ASSERT_NEAR(want.sd, 0.05, 0.001);
    expectStatistics(h.statistics(ChartQuantity::Lux, 0, 7200), want, 1e-9, "two hours");
}

// A deterministic reading of several hours with ripples, steps, gaps and
// readings whose CCT has no meaning.
double luxAt(int i) {
    return 300.0 + 40.0 * std::sin(i * 0.013) + ((i / 5000) % 2) * 25.0 + (i % 7) * 0.01;
}
bool gapAt(int i) {
    return i % 331 == 5 || (i >= 40000 && i < 40150);  // and 15 s without readings
}
bool cctWithoutMeaningAt(int i) {
    return i % 53 == 7;
}
void feed(ReadingHistory& h, int from, int to, std::vector<double>* lux = nullptr,
          std::vector<double>* cct = nullptr) {
    for (int i = from; i < to; ++i) {
        const double t = i / 10.0;
        if (gapAt(i)) {
            h.addGap(t);
            if (lux)
                lux->push_back(std::nan(""));
            if (cct)
                cct->push_back(std::nan(""));
            continue;
        }
        Measurement m = luxReading(t, luxAt(i));
        m.cct = 5000.0 + i % 1000;
        if (cctWithoutMeaningAt(i)) {
            m.cct.reset();
            m.duv.reset();
        }
        h.addReading(m);
        if (lux)
            lux->push_back(luxAt(i));
        if (cct)
            cct->push_back(m.cct ? *m.cct : std::nan(""));
    }
}

TEST(ReadingHistoryDecimation, BucketAlignedSpansGiveTheStatisticsOfTheWholeTicks) {
    ReadingHistory h;
    std::vector<double> lux, cct;
    feed(h, 0, 3 * 36000, &lux, &cct);  // three hours: the first two decimated
    ASSERT_LE(h.wholeTicks(), 36000u);
    auto valuesIn = [](const std::vector<double>& all, double t0, double t1) {
        std::vector<double> v;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const double t = static_cast<double>(i) / 10.0;
            if (t >= t0 && t <= t1 && !std::isnan(all[i]))
                v.push_back(all[i]);
        }
        return v;
    };
    struct Span {
        double t0, t1;
    };
    // whole 10 s buckets: in the decimated hours, across into the whole
    // ticks, the 15 s without readings, everything
    for (const Span s : {Span{0, 599.95}, Span{3990, 4029.95}, Span{7000, 7999.95},
                         Span{120, 10799.95}, Span{0, 10800}}) {
        const std::string what = std::to_string(s.t0) + " .. " + std::to_string(s.t1);
        expectStatistics(h.statistics(ChartQuantity::Lux, s.t0, s.t1),
                         twoPass(valuesIn(lux, s.t0, s.t1)), 1e-12, "lux " + what);
        expectStatistics(h.statistics(ChartQuantity::Cct, s.t0, s.t1),
                         twoPass(valuesIn(cct, s.t0, s.t1)), 1e-12, "CCT " + what);
    }
    // within the last hour any span is exact
    expectStatistics(h.statistics(ChartQuantity::Lux, 9000.05, 9123.45),
                     twoPass(valuesIn(lux, 9000.05, 9123.45)), 1e-12, "last hour, unaligned");
}

TEST(ReadingHistoryStatistics, UnsoundReadingsAreLeftOutUnlessAskedFor) {
    // Two hours at 2 Hz: the first hour is in buckets only, the second is
    // kept whole. Every seventh reading is cut off (a channel at the
    // resolution's largest code) and reads low.
    ReadingHistory h;
    std::vector<double> sound, all;
    std::size_t unsound = 0;
    for (int i = 0; i < 2 * 7200; ++i) {
        Measurement m = luxReading(i * 0.5, 400.0 + (i % 13));
        m.maxCode = 4095;
        m.codes = {1000, 2000, 1500};
        if (i % 7 == 3) {
            m.codes[1] = 4095;
            m.lux = m.xyz.Y = 350.0;
            ++unsound;
        } else {
            sound.push_back(m.lux);
        }
        all.push_back(m.lux);
        h.addReading(m);
    }
    ASSERT_GT(h.fineBuckets(), 0u);
    const double t1 = h.lastSeconds();
    const SpanStatistics left = h.statistics(ChartQuantity::Lux, 0, t1);
    expectStatistics(left, twoPass(sound), 1e-9, "sound only");
    EXPECT_EQ(left.unsoundLeftOut, unsound);
    const SpanStatistics withAll = h.statistics(ChartQuantity::Lux, 0, t1, true);
    expectStatistics(withAll, twoPass(all), 1e-9, "all");
    EXPECT_EQ(withAll.unsoundLeftOut, 0u);
    // a span within the whole ticks, cut inside a bucket
    const double t0 = 5000.25;
    std::vector<double> tail;
    std::size_t tailUnsound = 0;
    for (int i = 0; i < 2 * 7200; ++i)
        if (i * 0.5 >= t0) {
            if (i % 7 == 3)
                ++tailUnsound;
            else
                tail.push_back(400.0 + (i % 13));
        }
    const SpanStatistics part = h.statistics(ChartQuantity::Lux, t0, t1);
    expectStatistics(part, twoPass(tail), 1e-9, "whole ticks");
    EXPECT_EQ(part.unsoundLeftOut, tailUnsound);
    // the line is drawn through them either way: the least value drawn is theirs
    const auto points = h.plot(ChartQuantity::Lux, 0, t1, h.binWidthFor(0, t1));
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(
        std::min_element(points.begin(), points.end(),
                         [](const PlotPoint& a, const PlotPoint& b) { return a.value < b.value; })
            ->value,
        350.0);
}

TEST(ReadingHistoryMemory, StaysWithinItsCapOverAWeekAndDropsTheOldestPastAMonth) {
    ReadingHistory h;
    const int perHour = 36000;
    std::size_t readings = 0;
    std::size_t largest = 0;
    for (int hour = 0; hour < 7 * 24; ++hour) {
        for (int i = 0; i < perHour; ++i) {
            const double t = hour * 3600.0 + i / 10.0;
            if (i % 1000 == 3) {
                h.addGap(t);
                continue;
            }
            h.addReading(luxReading(t, 400.0 + (i % 50)));
            ++readings;
        }
        largest = std::max(largest, h.memoryBytes());
    }
    EXPECT_LE(largest, ReadingHistory::memoryCap());
    // whole ticks 120 B, buckets 1048 B (all readings and the sound ones)
    EXPECT_LE(ReadingHistory::memoryCap(), 23u * 1000 * 1000);
    // the last hour whole, the last day in 10 s buckets, the rest in 5 min ones
    EXPECT_LE(h.wholeTicks(), 36000u);
    EXPECT_GE(h.wholeTicks(), 35900u);
    EXPECT_NEAR(static_cast<double>(h.fineBuckets()), 8640.0, 31.0);
    EXPECT_NEAR(static_cast<double>(h.coarseBuckets()), 6 * 288.0, 1.0);
    // a week is kept whole: every reading still counts
    EXPECT_EQ(h.firstSeconds(), 0.0);
    EXPECT_EQ(h.statistics(ChartQuantity::Lux, 0, h.lastSeconds()).n, readings);

    // Past a month the oldest readings go (one reading every 10 s here).
    ReadingHistory slow;
    const double day = 86400.0;
    for (double t = 0; t < 40 * day; t += 10.0)
        slow.addReading(luxReading(t, 300.0));
    EXPECT_LE(slow.memoryBytes(), ReadingHistory::memoryCap());
    EXPECT_EQ(slow.coarseBuckets(), ReadingHistory::kCoarseCap);
    EXPECT_GT(slow.firstSeconds(), slow.lastSeconds() - 31.01 * day);
    EXPECT_LT(slow.firstSeconds(), slow.lastSeconds() - 30.99 * day);
}

// Checks that no line drawn from the points crosses a time in `gaps`, and
// that no point lies at 0.
void expectBreaksAt(const std::vector<PlotPoint>& points, const std::vector<double>& gaps,
                    const std::string& what) {
    SCOPED_TRACE(what);
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NE(points[i].value, 0.0);
        if (i == 0 || points[i].breakBefore)
            continue;
        ASSERT_LE(points[i - 1].seconds, points[i].seconds);
        for (double g : gaps)
            EXPECT_FALSE(points[i - 1].seconds < g && g < points[i].seconds)
                << "a line from " << points[i - 1].seconds << " to " << points[i].seconds
                << " crosses the gap at " << g;
    }
}

TEST(ReadingHistoryPlot, GapsAndReadingsWithoutMeaningBreakTheLineInEveryBinWidth) {
    ReadingHistory h;
    feed(h, 0, 36000);  // an hour
    std::vector<double> luxGaps, cctGaps;
    for (int i = 0; i < 36000; ++i) {
        if (gapAt(i)) {
            luxGaps.push_back(i / 10.0);
            cctGaps.push_back(i / 10.0);
        } else if (cctWithoutMeaningAt(i)) {
            cctGaps.push_back(i / 10.0);
        }
    }
    struct Case {
        double t0, t1;  // the spans of the window: 1 min, 10 min, 1 h
    };
    for (const Case c : {Case{3540, 3599.9}, Case{3000, 3599.9}, Case{0, 3599.9}}) {
        const double bin = h.binWidthFor(c.t0, c.t1);
        const std::string what =
            "span " + std::to_string(c.t1 - c.t0) + " bin " + std::to_string(bin);
        const auto lux = h.plot(ChartQuantity::Lux, c.t0, c.t1, bin);
        const auto cct = h.plot(ChartQuantity::Cct, c.t0, c.t1, bin);
        expectBreaksAt(lux, luxGaps, "lux " + what);
        expectBreaksAt(cct, cctGaps, "CCT " + what);
        // at most two points per bin, and two more per break
        std::size_t breaks = 0;
        for (const auto& p : cct)
            breaks += p.breakBefore ? 1 : 0;
        EXPECT_LE(cct.size(), 2 * static_cast<std::size_t>((c.t1 - c.t0) / bin + 2) + 2 * breaks)
            << what;
        // the least and largest lux of the span are drawn (the first bin may
        // start a little before the span)
        const SpanStatistics s = h.statistics(ChartQuantity::Lux, c.t0, c.t1);
        const SpanStatistics wider = h.statistics(ChartQuantity::Lux, c.t0 - bin, c.t1);
        double lo = 1e300, hi = -1e300;
        for (const auto& p : lux) {
            lo = std::min(lo, p.value);
            hi = std::max(hi, p.value);
        }
        EXPECT_LE(lo, s.min) << what;
        EXPECT_GE(hi, s.max) << what;
        EXPECT_GE(lo, wider.min) << what;
        EXPECT_LE(hi, wider.max) << what;
    }
    // the last minute is drawn reading by reading
    const auto minute = h.plot(ChartQuantity::Lux, 3540, 3599.9, h.binWidthFor(3540, 3599.9));
    std::size_t readings = 0;
    for (int i = 35400; i < 36000; ++i)
        readings += gapAt(i) ? 0 : 1;
    EXPECT_EQ(minute.size(), readings);
    ASSERT_FALSE(minute.empty());
    EXPECT_EQ(minute.back().value, luxAt(35999));
}

TEST(ReadingHistoryPlot, LongSpansDrawBucketsAndBreakWhereABucketHasNoValue) {
    ReadingHistory h;
    feed(h, 0, 5 * 36000);  // five hours, 15 s without readings at 4000 s
    const double last = h.lastSeconds();
    const double bin = h.binWidthFor(0, last);
    EXPECT_EQ(bin, 20.0);  // 18 000 s in about 1000 bins, a multiple of 10 s
    const auto points = h.plot(ChartQuantity::Lux, 0, last, bin);
    EXPECT_LE(points.size(), 2 * 901u);
    // the 15 s without readings (4000 s to 4015 s) empties bucket 4000..4010
    // and so its 20 s bin
    expectBreaksAt(points, {4005.0}, "five hours");
    // a day and more: never finer than the 5 min buckets beyond a day
    ReadingHistory longer;
    for (double t = 0; t < 30 * 3600.0; t += 1.0)
        longer.addReading(luxReading(t, 100.0 + std::fmod(t, 7.0)));
    ASSERT_GT(longer.coarseBuckets(), 0u);
    EXPECT_EQ(longer.binWidthFor(0, longer.lastSeconds()), 300.0);
    const auto day = longer.plot(ChartQuantity::Lux, 0, longer.lastSeconds(), 300.0);
    std::size_t breaks = 0;
    for (const auto& p : day)
        breaks += p.breakBefore ? 1 : 0;
    EXPECT_EQ(breaks, 1u);  // one unbroken line
    EXPECT_LE(day.size(), 2 * 361u);
}

}  // namespace
}  // namespace chroma
