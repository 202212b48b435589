// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "ReadingHistory.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

namespace chroma {

namespace {

// Keeps readings in time order in three tiers and answers statistics, plot and table queries from
// them. addReading and addGap turn their input into a tick, with NaN for a missing value; addTick
// stores it whole, adds it to the newest 10 s bucket and calls fold, which moves old data down a
// tier. Ticks and fine buckets thus overlap, and wholeFrom_ marks where the kept ticks begin.
// Statistics merge bucket summaries and read ticks only where the span cuts a bucket, while plot
// picks buckets or ticks by bin width and wholeFrom_.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

std::size_t qi(ChartQuantity q) {
    return static_cast<std::size_t>(q);
}

std::optional<double> finiteOrNone(double v) {
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

// The bins of width w: bin k starts at start(k) and holds the times from
// there to the next bin's start. Widths below a second are whole tenths, and
// their starts are worked out as tenths (k * 2 / 10.0 for 0.2 s), so that a
// bin starts exactly on a tick read at a whole tenth of a second.
struct Bins {
    double w;
    double start(double k) const {
        if (w < 1.0) {
            const double tenths = std::round(w * 10.0);
            // For 0.2 s, bin 3 starts at 3 * 2 / 10.0 = 0.6, whereas 3 * 0.2 gives
            // 0.6000000000000001 and would push a tick at 0.6 into bin 2. The test for at least
            // one tenth stops a tiny width from giving every bin the start 0, which would keep
            // index() looping.
            if (tenths >= 1.0 && std::abs(tenths / 10.0 - w) < 1e-12)
                return k * tenths / 10.0;
        }
        return k * w;
    }
    // The bin holding t (as a whole number).
    double index(double t) const {
        // The quotient may round to the wrong side of a boundary: 0.6 / 0.2 is 2.9999999999999996
        // and floors to 2. The two loops then shift k until start(k) <= t < start(k + 1), here to
        // 3.
        double k = std::floor(t / w);
        while (start(k) > t)
            k -= 1.0;
        while (start(k + 1.0) <= t)
            k += 1.0;
        return k;
    }
};

}  // namespace

// With width 10, a time of 1234 gives 1230, and 1230 gives itself. addTick and fold compare such
// starts with ==, which works because equal bins go through the same arithmetic.
double ReadingHistory::binStart(double t, double width) {
    const Bins bins{width};
    return bins.start(bins.index(t));
}

// QT_TRANSLATE_NOOP only marks the text for translation and returns it unchanged, so a caller that
// wants it translated must look it up in the context "ChartQuantity".
const char* chartQuantityCaption(ChartQuantity q) {
    switch (q) {
        case ChartQuantity::Lux:
            return QT_TRANSLATE_NOOP("ChartQuantity", "lux");
        case ChartQuantity::Cct:
            return QT_TRANSLATE_NOOP("ChartQuantity", "CCT (K)");
        case ChartQuantity::Duv:
            return QT_TRANSLATE_NOOP("ChartQuantity", "Duv");
        case ChartQuantity::x:
            return QT_TRANSLATE_NOOP("ChartQuantity", "x");
        case ChartQuantity::y:
            return QT_TRANSLATE_NOOP("ChartQuantity", "y");
        case ChartQuantity::u:
            return QT_TRANSLATE_NOOP("ChartQuantity", "u");
        case ChartQuantity::v:
            return QT_TRANSLATE_NOOP("ChartQuantity", "v");
        case ChartQuantity::X:
            return QT_TRANSLATE_NOOP("ChartQuantity", "X");
        case ChartQuantity::Y:
            return QT_TRANSLATE_NOOP("ChartQuantity", "Y");
        case ChartQuantity::Z:
            return QT_TRANSLATE_NOOP("ChartQuantity", "Z");
        case ChartQuantity::Red:
            return QT_TRANSLATE_NOOP("ChartQuantity", "Red");
        case ChartQuantity::Green:
            return QT_TRANSLATE_NOOP("ChartQuantity", "Green");
        case ChartQuantity::Blue:
            return QT_TRANSLATE_NOOP("ChartQuantity", "Blue");
    }
    return "";
}

std::optional<double> chartValue(const Measurement& m, ChartQuantity q) {
    switch (q) {
        case ChartQuantity::Lux:
            return finiteOrNone(m.lux);
        case ChartQuantity::Cct:
            // CCT and Duv count only as a pair: if either is missing, neither has a value.
            return m.cct && m.duv ? finiteOrNone(*m.cct) : std::nullopt;
        case ChartQuantity::Duv:
            return m.cct && m.duv ? finiteOrNone(*m.duv) : std::nullopt;
        case ChartQuantity::x:
            return m.chromaticity ? finiteOrNone(m.chromaticity->x) : std::nullopt;
        case ChartQuantity::y:
            return m.chromaticity ? finiteOrNone(m.chromaticity->y) : std::nullopt;
        case ChartQuantity::u:
            return m.chromaticity ? finiteOrNone(m.chromaticity->u) : std::nullopt;
        case ChartQuantity::v:
            return m.chromaticity ? finiteOrNone(m.chromaticity->v) : std::nullopt;
        case ChartQuantity::X:
            return finiteOrNone(m.xyz.X);
        case ChartQuantity::Y:
            return finiteOrNone(m.xyz.Y);
        case ChartQuantity::Z:
            return finiteOrNone(m.xyz.Z);
        case ChartQuantity::Red:
            return finiteOrNone(m.channels[0]);
        case ChartQuantity::Green:
            return finiteOrNone(m.channels[1]);
        case ChartQuantity::Blue:
            return finiteOrNone(m.channels[2]);
    }
    return std::nullopt;
}

void RunningStats::add(double value) {
    ++n;
    // The first value must set min and max itself; their initial 0 would otherwise stay as the
    // least of, say, 500 and 510.
    if (n == 1) {
        min = max = mean = value;
        m2 = 0.0;
        return;
    }
    min = std::min(min, value);
    max = std::max(max, value);
    // delta uses the old mean and the last factor the new one. Adding 4 after 2: delta is 2, the
    // mean becomes 3 and m2 grows by 2 * (4 - 3) = 2, the sum of squared deviations of 2 and 4
    // from 3.
    const double delta = value - mean;
    mean += delta / n;
    m2 += delta * (value - mean);
}

void RunningStats::merge(const RunningStats& other) {
    // Empty sets are handled first, so that their placeholder zeros never enter min and max and
    // total is never 0.
    if (other.n == 0)
        return;
    if (n == 0) {
        *this = other;
        return;
    }
    // Doubles keep na * nb from wrapping as a product of 32-bit counts could. Merging {9} into {2,
    // 4}: delta is 6, the mean becomes 3 + 6 / 3 = 5 and m2 becomes 2 + 36 * 2 / 3 = 26, the same
    // as 9 + 1 + 16 taken directly.
    const double na = n;
    const double nb = other.n;
    const double total = na + nb;
    const double delta = other.mean - mean;
    mean += delta * (nb / total);
    m2 += other.m2 + delta * delta * (na * nb / total);
    min = std::min(min, other.min);
    max = std::max(max, other.max);
    n += other.n;
}

void ReadingHistory::addReading(const Measurement& m) {
    Tick tick{m.seconds, {}, !m.valid()};
    for (int q = 0; q < kChartQuantityCount; ++q)
        tick.values[static_cast<std::size_t>(q)] =
            chartValue(m, static_cast<ChartQuantity>(q)).value_or(kNone);
    addTick(tick);
}

// A gap holds no values but still takes its place in the tiers: its NaN tick breaks the line in
// joinsPrevious, and a bucket of nothing but gaps keeps n at 0 and breaks it in plotBuckets.
void ReadingHistory::addGap(double seconds) {
    Tick tick{seconds, {}, false};
    tick.values.fill(kNone);
    addTick(tick);
}

void ReadingHistory::addTick(const Tick& tick) {
    // The binary searches and fold need ticks in time order. Equal times are accepted, and any_
    // lets the first tick in whatever its time, since last_ starts at 0 without meaning a tick.
    if (!std::isfinite(tick.seconds) || (any_ && tick.seconds < last_))
        return;
    any_ = true;
    last_ = tick.seconds;
    ticks_.push_back(tick);
    const double start = binStart(tick.seconds, kFineWidth);
    // Time order means only the last bucket can match. A 10 s stretch without ticks gets no
    // bucket, so neighbours in fine_ need not touch.
    if (fine_.empty() || fine_.back().start != start)
        fine_.push_back(Bucket{start, {}, {}});
    Bucket& b = fine_.back();
    for (std::size_t q = 0; q < b.stats.size(); ++q)
        if (std::isfinite(tick.values[q])) {
            b.stats[q].add(tick.values[q]);
            // sound is filled from a subset of what goes into stats, so the difference of their
            // counts is the number of unsound values; statistics() relies on this.
            if (!tick.unsound)
                b.sound[q].add(tick.values[q]);
        }
    fold();
}

void ReadingHistory::fold() {
    // Whole ticks leave a 10 s bucket at a time: their summary is already in
    // the fine tier.
    while (!ticks_.empty()) {
        const double start = binStart(ticks_.front().seconds, kFineWidth);
        // With last_ at 3700 the bucket 90 to 100 leaves and the one from 100 stays. Above
        // kWholeTickCap the oldest bucket's ticks leave whatever their age.
        if (start + kFineWidth > last_ - kWholeSeconds && ticks_.size() <= kWholeTickCap)
            break;
        while (!ticks_.empty() && binStart(ticks_.front().seconds, kFineWidth) == start)
            ticks_.pop_front();
        wholeFrom_ = start + kFineWidth;
    }
    // 10 s buckets leave a 5 min bucket at a time, once all of it is older
    // than the fine tier's reach.
    while (!fine_.empty()) {
        // As 300 is a multiple of 10, a fine bucket never straddles two coarse ones. The group 300
        // to 600 leaves once last_ reaches 600 + 86400 = 87000.
        const double start = binStart(fine_.front().start, kCoarseWidth);
        if (start + kCoarseWidth > last_ - kFineSeconds)
            break;
        Bucket coarse{start, {}, {}};
        while (!fine_.empty() && fine_.front().start < start + kCoarseWidth) {
            for (std::size_t q = 0; q < coarse.stats.size(); ++q) {
                coarse.stats[q].merge(fine_.front().stats[q]);
                coarse.sound[q].merge(fine_.front().sound[q]);
            }
            fine_.pop_front();
        }
        coarse_.push_back(coarse);
    }
    // Past the coarse tier's reach the oldest readings are dropped.
    while (coarse_.size() > kCoarseCap)
        coarse_.pop_front();
}

double ReadingHistory::firstSeconds() const {
    if (!coarse_.empty())
        return coarse_.front().start;
    // A fine bucket before wholeFrom_ has lost its ticks, so its start stands in for the time of
    // its first reading.
    if (!fine_.empty() && fine_.front().start < wholeFrom_)
        return fine_.front().start;
    if (!ticks_.empty())
        return ticks_.front().seconds;
    return 0.0;
}

// Binary search over both tiers: buckets before lo end at or before t, those from hi on end after
// it. A bucket ending exactly at t is passed over, since its end belongs to the next one. Gives
// bucketCount() when none qualifies.
std::size_t ReadingHistory::firstBucketEndingAfter(double t) const {
    std::size_t lo = 0;
    std::size_t hi = bucketCount();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (bucket(mid).start + bucketWidth(mid) > t)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

std::size_t ReadingHistory::firstTickFrom(double t) const {
    const auto it = std::lower_bound(ticks_.begin(), ticks_.end(), t,
                                     [](const Tick& tick, double s) { return tick.seconds < s; });
    return static_cast<std::size_t>(it - ticks_.begin());
}

SpanStatistics ReadingHistory::statistics(ChartQuantity q, double t0, double t1,
                                          bool includeUnsound) const {
    RunningStats acc;
    std::size_t leftOut = 0;
    const std::size_t k = qi(q);
    const auto addBucket = [&](const Bucket& b) {
        const RunningStats& counted = includeUnsound ? b.stats[k] : b.sound[k];
        acc.merge(counted);
        leftOut += b.stats[k].n - counted.n;
    };
    for (std::size_t i = firstBucketEndingAfter(t0); i < bucketCount(); ++i) {
        const Bucket& b = bucket(i);
        // t1 belongs to the span, so a bucket starting exactly there is still examined for a tick
        // at that moment.
        if (b.start > t1)
            break;
        const double end = b.start + bucketWidth(i);
        // Over [5, 25] with all ticks kept, bucket 10 is merged whole, while 0 and 20 are cut by
        // the ends and counted tick by tick.
        if (b.start >= t0 && end <= t1) {
            addBucket(b);
        } else if (b.start >= wholeFrom_) {
            // a piece of a bucket whose ticks are kept: from the ticks
            for (std::size_t j = firstTickFrom(std::max(t0, b.start));
                 j < ticks_.size() && ticks_[j].seconds < end && ticks_[j].seconds <= t1; ++j) {
                if (!std::isfinite(ticks_[j].values[k]))
                    continue;
                if (ticks_[j].unsound && !includeUnsound)
                    ++leftOut;
                else
                    acc.add(ticks_[j].values[k]);
            }
        } else {
            // Without ticks a cut bucket counts entirely or not at all: the one from 300 to 600 is
            // in for t1 = 500 and out for t1 = 400.
            const double middle = b.start + bucketWidth(i) / 2;
            if (middle >= t0 && middle <= t1)
                addBucket(b);
        }
    }
    SpanStatistics s;
    s.unsoundLeftOut = leftOut;
    s.n = acc.n;
    // The count of unsound values left out is already set here, so a span holding only those still
    // reports them.
    if (acc.n == 0)
        return s;
    s.min = acc.min;
    s.max = acc.max;
    s.mean = acc.mean;
    if (acc.n > 1)
        s.sd = std::sqrt(acc.m2 / (acc.n - 1));
    // The absolute mean keeps the percentage positive for quantities below 0. A range of 490 to
    // 510 around 500 gives 4.
    if (acc.mean != 0.0)
        s.peakToPeakPercent = (acc.max - acc.min) / std::abs(acc.mean) * 100.0;
    return s;
}

double ReadingHistory::binWidthFor(double t0, double t1) const {
    static constexpr std::array<double, 20> kNice{0.1,  0.2,  0.5,  1,     2,     5,    10,
                                                  20,   30,   60,   120,   300,   600,  900,
                                                  1800, 3600, 7200, 10800, 21600, 43200};
    // An hour wants 3.6 s and gets 5 s, so 720 bins. When even 43200 s is too narrow, whole days
    // are used.
    const double wanted = (t1 - t0) / 1000.0;
    double width = 86400.0 * std::max(1.0, std::ceil(wanted / 86400.0));
    for (double w : kNice)
        if (w >= wanted) {
            width = w;
            break;
        }
    // Two hours want 7.2 s and get 10 s, raised to 300 s if the newest coarse bucket reaches past
    // t0. Widths below 10 s stay, because plotBuckets gives a wider bucket its own bin.
    if (width >= kFineWidth && !coarse_.empty() && coarse_.back().start + kCoarseWidth > t0)
        width = std::max(width, kCoarseWidth);
    return width;
}

bool ReadingHistory::joinsPrevious(ChartQuantity q, std::size_t i) const {
    const std::size_t k = qi(q);
    // Only the earlier tick's value is tested; callers have already checked tick i.
    if (i > 0)
        return std::isfinite(ticks_[i - 1].values[k]) &&
               ticks_[i].seconds - ticks_[i - 1].seconds <= kMaxTickStep;
    // The first tick kept: from the last decimated bucket, when it is the
    // bucket just before and has a value.
    const std::size_t b = firstBucketEndingAfter(wholeFrom_ - kFineWidth / 2);
    return b < bucketCount() && bucket(b).start + bucketWidth(b) == wholeFrom_ &&
           bucket(b).stats[k].n > 0 && ticks_[0].seconds - wholeFrom_ <= kMaxTickStep;
}

void ReadingHistory::plotTicks(ChartQuantity q, double from, double t1, double binWidth,
                               std::vector<PlotPoint>& out) const {
    const std::size_t k = qi(q);
    const Bins bins{binWidth};
    auto binOf = [&bins](double t) { return bins.index(t); };
    auto value = [&](std::size_t j) { return ticks_[j].values[k]; };
    std::size_t i = firstTickFrom(from);
    while (i < ticks_.size() && ticks_[i].seconds <= t1) {
        if (!std::isfinite(value(i))) {
            ++i;
            continue;
        }
        // the ticks of one line within one bin
        const double bin = binOf(ticks_[i].seconds);
        const std::size_t first = i;
        std::size_t lo = i;
        std::size_t hi = i;
        std::size_t j = i + 1;
        // The run ends at the span's end, the next bin, a missing value or too long a step, so a
        // gap inside a bin starts a new run with its own points.
        while (j < ticks_.size() && ticks_[j].seconds <= t1 && binOf(ticks_[j].seconds) == bin &&
               std::isfinite(value(j)) && joinsPrevious(q, j)) {
            if (value(j) < value(lo))
                lo = j;
            if (value(j) > value(hi))
                hi = j;
            ++j;
        }
        // A new bin alone does not break the line; only the run's first tick can follow a gap.
        const bool breakBefore = !joinsPrevious(q, first);
        if (j - first <= 2) {
            for (std::size_t e = first; e < j; ++e)
                out.push_back({ticks_[e].seconds, value(e), e == first && breakBefore});
        } else {
            // Ordering by index keeps the points in time order: values 5, 9, 3, 7 draw 9, then 3.
            // If all are equal, lo and hi both stay on the first tick and one point is enough.
            const std::size_t a = std::min(lo, hi);
            const std::size_t b = std::max(lo, hi);
            out.push_back({ticks_[a].seconds, value(a), breakBefore});
            if (b != a)
                out.push_back({ticks_[b].seconds, value(b), false});
        }
        i = j;
    }
}

bool ReadingHistory::bucketJoinsPrevious(ChartQuantity q, std::size_t i) const {
    // Exact comparison works because bucket bounds are whole seconds, also where a coarse bucket
    // meets the first fine one.
    return i > 0 && bucket(i - 1).start + bucketWidth(i - 1) == bucket(i).start &&
           bucket(i - 1).stats[qi(q)].n > 0;
}

void ReadingHistory::plotBuckets(ChartQuantity q, double t0, double t1, double binWidth,
                                 double until, std::vector<PlotPoint>& out) const {
    const std::size_t k = qi(q);
    // A bucket wider than the bins is a bin of its own.
    auto binOf = [&](std::size_t i) {
        return binStart(bucket(i).start, std::max(binWidth, bucketWidth(i)));
    };
    auto inSpan = [&](std::size_t i) {
        // until keeps out buckets whose ticks plotTicks draws, so no reading is drawn twice.
        return i < bucketCount() && bucket(i).start <= t1 && bucket(i).start < until;
    };
    std::size_t i = firstBucketEndingAfter(t0);
    while (inSpan(i)) {
        const double bin = binOf(i);
        if (bucket(i).stats[k].n == 0) {
            ++i;
            continue;
        }
        // one line within one bin: buckets with a value, each next to the
        // one before
        const bool breakBefore = !bucketJoinsPrevious(q, i);
        const double from = bucket(i).start;
        double to = from;
        RunningStats acc;
        do {
            acc.merge(bucket(i).stats[k]);
            to = bucket(i).start + bucketWidth(i);
            ++i;
        } while (inSpan(i) && binOf(i) == bin && bucket(i).stats[k].n > 0 &&
                 bucketJoinsPrevious(q, i));
        // The open bucket is taken to end at the newest tick, not in the future: from 120 with
        // last_ at 124, the point lies at 122.
        const double middle = (from + std::max(from, std::min(to, last_))) / 2;
        // Both extremes share one time and so draw as a vertical stroke.
        out.push_back({middle, acc.min, breakBefore});
        if (acc.max != acc.min)
            out.push_back({middle, acc.max, false});
    }
}

std::vector<PlotPoint> ReadingHistory::plot(ChartQuantity q, double t0, double t1,
                                            double binWidth) const {
    std::vector<PlotPoint> out;
    // Written as a negation, the width test also turns away NaN.
    if (empty() || t1 < t0 || !(binWidth > 0))
        return out;
    // Starting at the bin's own start keeps the first bin whole, so its extremes do not change as
    // t0 moves within it.
    const double from = binStart(t0, binWidth);
    if (binWidth >= kFineWidth) {
        plotBuckets(q, from, t1, binWidth, std::numeric_limits<double>::infinity(), out);
        return out;
    }
    // Decimated time comes from buckets up to wholeFrom_, the rest from ticks; joinsPrevious links
    // the two lines at the seam.
    if (from < wholeFrom_)
        plotBuckets(q, from, t1, binWidth, wholeFrom_, out);
    plotTicks(q, std::max(from, wholeFrom_), t1, binWidth, out);
    return out;
}

std::vector<ReadingHistory::Row> ReadingHistory::rows(double t0, double t1) const {
    std::vector<Row> out;
    for (std::size_t i = firstBucketEndingAfter(t0);
         i < bucketCount() && bucket(i).start < wholeFrom_ && bucket(i).start <= t1; ++i) {
        const double middle = bucket(i).start + bucketWidth(i) / 2;
        // A decimated bucket follows the same middle rule as in statistics(), though its row also
        // takes in unsound readings.
        if (middle < t0 || middle > t1)
            continue;
        Row row{middle, {}};
        for (std::size_t q = 0; q < row.values.size(); ++q)
            row.values[q] = bucket(i).stats[q].n > 0 ? bucket(i).stats[q].mean : kNone;
        out.push_back(row);
    }
    for (std::size_t j = firstTickFrom(t0); j < ticks_.size() && ticks_[j].seconds <= t1; ++j)
        out.push_back({ticks_[j].seconds, ticks_[j].values});
    return out;
}

std::size_t ReadingHistory::memoryBytes() const {
    // Counts the elements only, not the deques' own bookkeeping.
    return ticks_.size() * sizeof(Tick) + (fine_.size() + coarse_.size()) * sizeof(Bucket);
}

std::size_t ReadingHistory::memoryCap() {
    // The fine tier holds a day of 10 s buckets plus the 5 min group that has
    // not left it yet and the open bucket.
    const auto fineCap = static_cast<std::size_t>(kFineSeconds / kFineWidth) +
                         static_cast<std::size_t>(kCoarseWidth / kFineWidth) + 2;
    // At most 8640 + 30 + 2 = 8672 fine buckets are reckoned with, beside 8640 coarse ones.
    return kWholeTickCap * sizeof(Tick) + (fineCap + kCoarseCap) * sizeof(Bucket);
}

}  // namespace chroma
