// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "Studies.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace chroma::report {

namespace {

// The comparison is negated so that a NaN reading counts as noisy along with a zero or negative
// one, since a share of such a reading means nothing. At 50 lux the limit is 5: a sigma of 6 is
// noisy, one of 4 is not.
bool noisy(const StepResult& r) {
    return !(r.lux > 0.0) || r.luxSigma > kNoiseDominates * r.lux;
}

std::optional<double> uvDistance(const Xyz& a, const Xyz& b) {
    const auto pa = colourPoint(a), pb = colourPoint(b);
    // A reading without a chromaticity gives no distance rather than 0, which would read as a
    // perfect match.
    if (!pa || !pb)
        return std::nullopt;
    return std::hypot(pa->up - pb->up, pa->vp - pb->vp);
}

// Keys kept in the order they first appear.
template <typename Key, typename Value>
struct Ordered {
    // The map iterates in key order, so this list alone holds the order of first appearance. Each
    // key must enter it just once, which is why insertion goes through operator[].
    std::vector<Key> keys;
    std::map<Key, Value> values;
    Value& operator[](const Key& k) {
        auto it = values.find(k);
        if (it == values.end()) {
            keys.push_back(k);
            it = values.emplace(k, Value{}).first;
        }
        return it->second;
    }
};

}  // namespace

// Groups the linearity steps, then works on each group in turn: sort by true lux, take the gain
// from the usable points, and measure every point against that gain.
std::vector<LinearitySeries> analyseLinearity(const std::vector<StepResult>& results) {
    using Key = std::tuple<std::string, int, int>;
    Ordered<Key, LinearitySeries> series;
    for (const StepResult& r : results) {
        if (r.step.study != Study::Linearity)
            continue;
        // Looked up before the check for a broken step, so a light, range and speed whose steps
        // all failed still gives a series, with no points and a gain of 0.
        LinearitySeries& s = series[{r.step.light, r.step.range, r.step.speed}];
        s.light = r.step.light;
        s.range = r.step.range;
        s.speed = r.step.speed;
        if (!r.measured || !r.truth) {
            s.broken.push_back(stepText(r.step) + ": " +
                               (r.problem.empty() ? "no reading" : r.problem));
            continue;
        }
        LinearityPoint p;
        p.trueLux = r.truth->Y;
        p.readLux = r.lux;
        p.sigma = r.luxSigma;
        p.saturated = r.saturated;
        p.noisy = noisy(r);
        s.points.push_back(p);
    }
    std::vector<LinearitySeries> out;
    for (const Key& k : series.keys) {
        LinearitySeries s = series.values[k];
        // The saturation and noise limits below are found by position, so they depend on this
        // ascending order.
        std::sort(
            s.points.begin(), s.points.end(),
            [](const LinearityPoint& a, const LinearityPoint& b) { return a.trueLux < b.trueLux; });
        // read = g true in least squares of the relative residuals:
        // minimise Σ (read / true − g)², so g is the mean of read / true
        double sum = 0.0;
        int n = 0;
        for (const LinearityPoint& p : s.points)
            if (!p.saturated && !p.noisy && p.trueLux > 0.0) {
                sum += p.readLux / p.trueLux;
                ++n;
            }
        // Readings of 102 at a true 100 and 208 at a true 200 give ratios of 1.02 and 1.04, so the
        // gain is 1.03 and the first point deviates by 102 / 103 − 1, about −0.0097.
        s.gain = n > 0 ? sum / n : 0.0;
        for (LinearityPoint& p : s.points) {
            p.deviation =
                s.gain > 0.0 && p.trueLux > 0.0 ? p.readLux / (s.gain * p.trueLux) - 1 : 0.0;
            // Saturated and noisy points keep a deviation of their own but stay out of the
            // maximum, as they stayed out of the gain.
            if (!p.saturated && !p.noisy)
                s.maxDeviation = std::max(s.maxDeviation, std::abs(p.deviation));
            // Points come in ascending order, so the first saturated one is the lowest, and later
            // ones must not replace it.
            if (p.saturated && !s.saturatesAt)
                s.saturatesAt = p.trueLux;
            // Overwritten at each noisy point, so the last and highest one remains, even when
            // quieter points lie below it.
            if (p.noisy)
                s.noiseDominatesBelow = p.trueLux;
        }
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<NoiseSeries> analyseNoise(const std::vector<StepResult>& results) {
    using Key = std::tuple<std::string, int, int>;
    Ordered<Key, NoiseSeries> series;
    for (const StepResult& r : results) {
        if (r.step.study != Study::Noise && r.step.study != Study::Linearity)
            continue;
        // The lux must be above 0 because it divides the sigma below. Noisy readings stay in,
        // since their noise is what this study shows.
        if (!r.measured || r.saturated || !(r.lux > 0.0))
            continue;
        NoiseSeries& s = series[{r.step.light, r.step.range, r.step.speed}];
        s.light = r.step.light;
        s.range = r.step.range;
        s.speed = r.step.speed;
        s.points.push_back({r.lux, 100.0 * r.luxSigma / r.lux, r.uvSigma});
    }
    std::vector<NoiseSeries> out;
    for (const Key& k : series.keys) {
        NoiseSeries s = series.values[k];
        std::sort(s.points.begin(), s.points.end(),
                  [](const NoisePoint& a, const NoisePoint& b) { return a.lux < b.lux; });
        out.push_back(std::move(s));
    }
    return out;
}

// Groups by the lux the plan set, not by the lux measured, so that steps meant to be alike share
// an exactly equal key.
std::vector<RangeJump> analyseRanges(const std::vector<StepResult>& results) {
    using Key = std::tuple<std::string, double, int>;
    // The pointers refer into the caller's results, which outlive them here; the jumps returned
    // hold copies.
    Ordered<Key, std::vector<const StepResult*>> groups;
    for (const StepResult& r : results)
        if (r.step.study == Study::Ranges && r.measured && !r.saturated && !noisy(r))
            groups[{r.step.light, r.step.lux, r.step.speed}].push_back(&r);
    std::vector<RangeJump> out;
    for (const Key& k : groups.keys) {
        std::vector<const StepResult*> g = groups.values[k];
        std::stable_sort(g.begin(), g.end(), [](const StepResult* a, const StepResult* b) {
            return a->step.range < b->step.range;
        });
        for (std::size_t i = 0; i < g.size(); ++i)
            for (std::size_t j = i + 1; j < g.size(); ++j) {
                const StepResult& a = *g[i];
                const StepResult& b = *g[j];
                // A range measured more than once is not compared with itself, but each of its
                // readings is paired with those of the other ranges.
                if (a.step.range == b.step.range)
                    continue;
                RangeJump jump;
                jump.light = a.step.light;
                jump.trueLux = a.truth ? a.truth->Y : a.step.lux;
                jump.speed = a.step.speed;
                jump.fromRange = a.step.range;
                jump.toRange = b.step.range;
                jump.luxJumpPct = 100.0 * (b.lux - a.lux) / a.lux;
                jump.uvJump = uvDistance(a.xyz, b.xyz);
                // Relative sigmas add in quadrature for the ratio b / a, which then scales them.
                // With 100 ± 1 and 102 ± 1.02 lux, the jump is 2 % and its sigma 100 × 0.01414 ×
                // 1.02, about 1.44 %.
                jump.luxSigmaPct =
                    100.0 * std::hypot(a.luxSigma / a.lux, b.luxSigma / b.lux) * b.lux / a.lux;
                out.push_back(jump);
            }
    }
    return out;
}

std::vector<IrStudy> analyseIr(const std::vector<StepResult>& results) {
    using Key = std::tuple<double, int>;
    Ordered<Key, IrStudy> studies;
    for (const StepResult& r : results) {
        // The true lux divides the error below, so a step without a positive one cannot be used.
        if (r.step.study != Study::Ir || !r.measured || !r.truth || !(r.truth->Y > 0.0))
            continue;
        IrStudy& s = studies[{r.step.lux, r.step.range}];
        s.trueLux = r.truth->Y;
        s.range = r.step.range;
        if (std::find(s.lights.begin(), s.lights.end(), r.step.light) == s.lights.end())
            s.lights.push_back(r.step.light);
        IrPoint p;
        // −1 marks a step that set no compensation; it sorts ahead of the others and irCsv writes
        // it as an empty field.
        p.ir = r.step.ir.value_or(-1);
        p.light = r.step.light;
        p.luxErrorPct = 100.0 * (r.lux - r.truth->Y) / r.truth->Y;
        p.uvError = uvDistance(r.xyz, *r.truth);
        s.points.push_back(p);
    }
    std::vector<IrStudy> out;
    for (const Key& k : studies.keys) {
        IrStudy s = studies.values[k];
        std::stable_sort(s.points.begin(), s.points.end(),
                         [](const IrPoint& a, const IrPoint& b) { return a.ir < b.ir; });
        std::map<int, std::pair<double, double>> span;  // ir: smallest, largest error
        std::map<int, int> lightsAt;
        for (const IrPoint& p : s.points) {
            // The first error at a compensation seeds both ends of its span; emplace leaves an
            // existing entry alone, and later errors widen it.
            auto [it, fresh] = span.emplace(p.ir, std::pair{p.luxErrorPct, p.luxErrorPct});
            if (!fresh) {
                it->second.first = std::min(it->second.first, p.luxErrorPct);
                it->second.second = std::max(it->second.second, p.luxErrorPct);
            }
            ++lightsAt[p.ir];
        }
        for (const auto& [ir, mm] : span) {
            if (lightsAt[ir] < 2)
                continue;  // a spread needs two lights
            // Errors of +1.5 % and −0.5 % give a spread of 2. An error shared by the lights
            // cancels: +5 % on both gives 0.
            s.spreadPct.emplace_back(ir, mm.second - mm.first);
        }
        // The spreads are in ascending compensation and min_element returns the first of equals,
        // so a tie goes to the lowest. With no spread at all, bestIr stays unset.
        const auto best =
            std::min_element(s.spreadPct.begin(), s.spreadPct.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
        if (best != s.spreadPct.end())
            s.bestIr = best->first;
        out.push_back(std::move(s));
    }
    return out;
}

// One row per measured dark step, in the order of the results; repeats are neither merged nor
// averaged, and saturated steps are kept.
std::vector<DarkRow> analyseDark(const std::vector<StepResult>& results) {
    std::vector<DarkRow> out;
    for (const StepResult& r : results)
        if (r.step.study == Study::Dark && r.measured)
            out.push_back({r.step.range, r.step.speed, r.codes, r.codeSigma, r.lux});
    return out;
}

AccuracyStudy analyseAccuracy(const std::vector<StepResult>& results) {
    AccuracyStudy study;
    std::vector<AccuracyErrors> errors;
    for (const StepResult& r : results) {
        if (r.step.study != Study::Accuracy || !r.measured || !r.truth)
            continue;
        // A step for which no errors can be formed is left out of both the rows and the summary,
        // so the two always cover the same steps.
        if (const auto e = accuracyErrors(*r.truth, r.xyz)) {
            study.rows.push_back({r.step.light, r.truth->Y, r.step.range, *e});
            errors.push_back(*e);
        }
    }
    study.summary = summarize(errors);
    return study;
}

}  // namespace chroma::report
