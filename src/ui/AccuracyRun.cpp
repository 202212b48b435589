// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "AccuracyRun.h"

#include <algorithm>
#include <utility>

namespace chroma {
AccuracyRun::AccuracyRun(std::vector<TestLight> lights, int ticks, int range)
    : lights_(std::move(lights)), ticks_(std::max(ticks, 1)), range_(range) {}

void AccuracyRun::start() {
    current_ = 0;
    readings_.clear();
    if (!done())
        putOn();
}

void AccuracyRun::putOn() {
    settle_ = kSettleReadings;
    taken_ = 0;
    valid_ = true;
    channelSum_ = {};
    xyzSum_ = {};
    const TestLight& light = lights_[current_];
    waitingForUser_ = !light.putOn;
    if (light.putOn)
        light.putOn();
}

void AccuracyRun::take(const Measurement& m) {
    if (done() || waitingForUser_)
        return;
    if (settle_ > 0) {
        --settle_;
        return;
    }
    if (m.range != range_)
        return;  // the range is still being switched
    valid_ = valid_ && m.valid();
    for (std::size_t c = 0; c < 3; ++c)
        channelSum_[c] += m.channels[c];
    xyzSum_[0] += m.xyz.X;
    xyzSum_[1] += m.xyz.Y;
    xyzSum_[2] += m.xyz.Z;
    if (++taken_ < ticks_)
        return;
    const double n = static_cast<double>(taken_);
    LightReading r;
    r.name = lights_[current_].name;
    r.reference = lights_[current_].reference;
    for (std::size_t c = 0; c < 3; ++c)
        r.channels[c] = channelSum_[c] / n;
    r.xyz = {xyzSum_[0] / n, xyzSum_[1] / n, xyzSum_[2] / n};
    r.valid = valid_;
    readings_.push_back(r);
    if (++current_ < lights_.size())
        putOn();
}

std::vector<std::string> accuracyLines(const std::vector<LightReading>& readings,
                                       const Matrix3x3* matrix) {
    std::vector<std::string> lines;
    for (const LightReading& r : readings) {
        const Xyz reading = matrix ? applyMatrix(*matrix, r.channels) : r.xyz;
        const std::optional<AccuracyErrors> errors = accuracyErrors(r.reference, reading);
        // Without a colour point every field but the name stays empty.
        lines.push_back(errors ? accuracyCsvLine(r.name, *errors) : r.name + std::string(14, ','));
    }
    return lines;
}

FitLight fitLight(const LightReading& r, bool checking) {
    FitLight l;
    l.name = r.name;
    l.channels = r.channels;
    l.reference = r.reference;
    l.calibrated = r.xyz;
    l.valid = r.valid;
    l.checking = checking;
    return l;
}

FitComparison compareOnReadings(const std::vector<LightReading>& readings,
                                const std::vector<std::string>& fitOn,
                                const std::vector<std::string>& mustKeep,
                                const std::vector<std::string>& holdExact, FitWeighting weighting) {
    const auto named = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    std::vector<FitLight> lights;
    for (const LightReading& r : readings) {
        FitLight l = fitLight(r, !named(fitOn, r.name));
        l.mustKeep = named(mustKeep, r.name);
        l.holdExact = !l.checking && named(holdExact, r.name);
        lights.push_back(std::move(l));
    }
    return compareFit(lights, weighting);
}

std::optional<AccuracySummary> summaryThrough(const std::vector<LightReading>& readings,
                                              const Matrix3x3& matrix) {
    std::vector<AccuracyErrors> errors;
    for (const LightReading& r : readings)
        if (r.valid)
            if (const auto e = accuracyErrors(r.reference, applyMatrix(matrix, r.channels)))
                errors.push_back(*e);
    return summarize(errors);
}

std::optional<Matrix3x3> fitOnLights(const std::vector<LightReading>& readings,
                                     const std::vector<std::string>& names) {
    std::vector<ChannelSample> samples;
    for (const LightReading& r : readings)
        if (r.valid && std::find(names.begin(), names.end(), r.name) != names.end())
            samples.push_back({r.channels, r.reference});
    return fitChannelMatrix(samples, FitWeighting::Relative);
}

}  // namespace chroma
