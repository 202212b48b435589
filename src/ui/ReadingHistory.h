// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The readings over time behind the chart window, without widgets: what each
// quantity of a reading is, a history of read ticks with bounded memory, the
// statistics of a span and the points to draw for it.
//
// Memory. The history keeps three tiers, each aligned to multiples of its
// width in seconds since the program started:
//   - whole ticks of the last hour (at most 36 000 of them, an hour at 10 Hz;
//     120 bytes each: 4.3 MB for an hour at 10 Hz);
//   - 10 s buckets (per quantity n, min, max, mean, M2, once over all the
//     readings and once over the sound ones; 1048 bytes each, 377 kB per
//     hour) for the last 24 h, the last hour included, so that the statistics
//     of a long span combine summaries and never pass over the ticks;
//   - 5 min buckets (12.6 kB per hour) for older readings, up to 30 days of
//     them; older ones are dropped, oldest first.
// Ticks leave the first tier a whole 10 s bucket at a time and 10 s buckets
// leave the second a whole 5 min bucket at a time, so the tiers meet on
// bucket boundaries. The whole history stays below ReadingHistory::memoryCap()
// bytes (22.5 MB) however long the program runs and however fast it reads.
//
// Unsound readings (Measurement::valid: a channel cut off, X, Y or Z below
// 0, a channel at 0 in light) are drawn as any other, and left out of the
// statistics unless asked for.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "Measurement.h"

namespace chroma {

// What the chart can show of a reading.
enum class ChartQuantity : int { Lux, Cct, Duv, x, y, u, v, X, Y, Z, Red, Green, Blue };
inline constexpr int kChartQuantityCount = 13;

// The quantity's caption in the selector, on its axis and in the CSV header:
// "lux", "CCT (K)", "Duv", "x", "y", "u", "v", "X", "Y", "Z", "Red", "Green",
// "Blue".
const char* chartQuantityCaption(ChartQuantity q);

// The quantity's value in a reading; none where the reading has none (CCT and
// Duv without meaning, x, y, u, v without chromaticity, anything not finite).
// Red, Green and Blue are the channel values.
std::optional<double> chartValue(const Measurement& m, ChartQuantity q);

// Count, least, largest, mean and the sum of squared deviations from the mean
// of a set of values, updated one value at a time (Welford) and combined with
// another set by Chan's parallel formula, so that a small spread on a large
// mean (lux 500 with an SD of 0.05) keeps its digits.
struct RunningStats {
    std::uint32_t n = 0;
    double min = 0.0;
    double max = 0.0;
    double mean = 0.0;
    double m2 = 0.0;

    void add(double value);
    void merge(const RunningStats& other);
};

// Statistics of one quantity over a span; the values are meaningful only with
// n > 0, the SD (sample, n - 1) only with n > 1.
struct SpanStatistics {
    std::size_t n = 0;
    double min = 0.0;
    double max = 0.0;
    double mean = 0.0;
    std::optional<double> sd;
    // (max - min) in percent of the mean; none when the mean is 0.
    std::optional<double> peakToPeakPercent;
    // Unsound readings with a value in the span that were not counted.
    std::size_t unsoundLeftOut = 0;
};

// A point to draw: seconds since start and value. breakBefore: the line does
// not come to this point from the one before (a gap lies between them).
struct PlotPoint {
    double seconds = 0.0;
    double value = 0.0;
    bool breakBefore = false;
};

class ReadingHistory {
  public:
    // Tier sizes (see the top of this file).
    static constexpr double kWholeSeconds = 3600.0;
    static constexpr std::size_t kWholeTickCap = 36000;
    static constexpr double kFineWidth = 10.0;
    static constexpr double kFineSeconds = 86400.0;
    static constexpr double kCoarseWidth = 300.0;
    static constexpr std::size_t kCoarseCap = 8640;  // 30 days
    // Readings further apart than this are not joined by a line.
    static constexpr double kMaxTickStep = 2.0;

    // A read tick with a reading, or without (a range switch in progress, the
    // card not read). Ticks come in time order; one earlier than the last is
    // ignored.
    void addReading(const Measurement& m);
    void addGap(double seconds);

    bool empty() const { return ticks_.empty() && fine_.empty() && coarse_.empty(); }
    // The time of the oldest tick kept (its bucket's start once decimated) and
    // of the newest; 0 when empty.
    double firstSeconds() const;
    double lastSeconds() const { return last_; }

    // Statistics of q over [t0, t1]: whole ticks where they are kept, whole
    // buckets combined from their summaries; a decimated bucket at an end of
    // the span counts when its middle lies in the span. Gaps are not counted,
    // nor are unsound readings unless includeUnsound.
    SpanStatistics statistics(ChartQuantity q, double t0, double t1,
                              bool includeUnsound = false) const;

    // The points of q to draw over [t0, t1] in bins of binWidth seconds,
    // aligned to multiples of binWidth (use binWidthFor). A bin gives at most
    // two points, its least and largest value (in time order where the ticks
    // are whole), or its ticks when it has no more than two; a gap inside a
    // bin splits it into lines of their own, each with at most two points.
    // Bins narrower than a 10 s bucket are drawn from the whole ticks and
    // break at every tick without a value and where readings are more than
    // kMaxTickStep apart; wider bins, and decimated readings, are drawn from
    // the buckets and break at a bucket without a value.
    std::vector<PlotPoint> plot(ChartQuantity q, double t0, double t1, double binWidth) const;
    // The bin width for drawing a span of the given length in about 1000 bins
    // (0.1 s, 0.2 s, 0.5 s, 1 s, ... 10 s, 20 s, 30 s, 1 min ...): a width
    // that divides the buckets it draws from, never narrower than the widest
    // bucket in [t0, t1].
    double binWidthFor(double t0, double t1) const;
    // The start of the bin of the given width that holds t (bins of widths
    // below a second start on whole tenths of a second).
    static double binStart(double t, double width);

    // The rows of [t0, t1] as a table: whole ticks, and one row per decimated
    // bucket at its middle with its means. values[q] is NaN where there is no
    // value.
    struct Row {
        double seconds = 0.0;
        std::array<double, kChartQuantityCount> values{};
    };
    std::vector<Row> rows(double t0, double t1) const;

    // Memory held, in bytes, and the size of each tier.
    std::size_t memoryBytes() const;
    // The most memoryBytes() can be.
    static std::size_t memoryCap();
    std::size_t wholeTicks() const { return ticks_.size(); }
    std::size_t fineBuckets() const { return fine_.size(); }
    std::size_t coarseBuckets() const { return coarse_.size(); }

  private:
    struct Tick {
        double seconds;
        std::array<double, kChartQuantityCount> values;  // NaN: none
        bool unsound = false;
    };
    struct Bucket {
        double start;
        std::array<RunningStats, kChartQuantityCount> stats;  // every reading
        std::array<RunningStats, kChartQuantityCount> sound;  // the sound ones
    };

    void addTick(const Tick& tick);
    void fold();
    // The buckets of both tiers in time order, as one sequence.
    std::size_t bucketCount() const { return coarse_.size() + fine_.size(); }
    const Bucket& bucket(std::size_t i) const {
        return i < coarse_.size() ? coarse_[i] : fine_[i - coarse_.size()];
    }
    double bucketWidth(std::size_t i) const {
        return i < coarse_.size() ? kCoarseWidth : kFineWidth;
    }
    // The first bucket that ends after t.
    std::size_t firstBucketEndingAfter(double t) const;
    // The first tick at or after t.
    std::size_t firstTickFrom(double t) const;
    // Whether the line of q reaches tick i from the tick before it.
    bool joinsPrevious(ChartQuantity q, std::size_t i) const;
    void plotTicks(ChartQuantity q, double from, double t1, double binWidth,
                   std::vector<PlotPoint>& out) const;
    // Whether the line of q reaches bucket i from the bucket before it.
    bool bucketJoinsPrevious(ChartQuantity q, std::size_t i) const;
    void plotBuckets(ChartQuantity q, double t0, double t1, double binWidth, double until,
                     std::vector<PlotPoint>& out) const;

    std::deque<Tick> ticks_;
    std::deque<Bucket> fine_;    // 10 s buckets, from the oldest to the open one
    std::deque<Bucket> coarse_;  // 5 min buckets
    // Buckets starting at or after this have their ticks kept whole.
    double wholeFrom_ = -1e300;
    double last_ = 0.0;
    bool any_ = false;
};

}  // namespace chroma
