// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The accuracy workbench's measuring run: each test light is put on in turn
// (on the simulated card by the program, with a real card by the user when
// asked), the sensor is given a few readings to settle on it, and then the
// channel values and X, Y, Z of a number of readings in the workbench's fixed
// range are averaged. Each light comes with its reference: computed from its
// spectrum on the simulated card, from a reference meter with a real one.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Accuracy.h"
#include "Measurement.h"

namespace chroma {

// Lights are measured in the high range unless told otherwise: it holds
// every light from a few lux to thousands without cutting a channel off.
inline constexpr int kWorkbenchRange = 1;
// Readings left out after a light is put on, while the sensor converts it
// and the measuring cycle notices the change.
inline constexpr int kSettleReadings = 4;
inline constexpr int kDefaultAccuracyTicks = 10;

struct TestLight {
    std::string name;
    Xyz reference;
    // Puts the light on the sensor; empty: the user sets it (the run waits
    // for lightSet()).
    std::function<void()> putOn;
};

struct TestLightsParse {
    std::vector<TestLight> lights;
    std::string error;  // empty when every light is good
};

struct LightReading {
    std::string name;
    Xyz reference;
    std::array<double, 3> channels{};  // the mean, range units
    Xyz xyz;                           // the mean, through the calibration in force
    // Every reading averaged stood for the light: no channel cut off at the
    // top of the range, none at 0 beside another that saw light.
    bool valid = true;
};

class AccuracyRun {
  public:
    // Readings count only when made in the range given (the one the run
    // holds).
    AccuracyRun(std::vector<TestLight> lights, int ticks, int range = kWorkbenchRange);

    // Puts the first light on.
    void start();
    // A reading of the meter; moves on to the next light when this one has
    // its readings. Readings while the user is to set a light count for
    // nothing.
    void take(const Measurement& m);
    // The user has set the light asked for.
    void lightSet() { waitingForUser_ = false; }
    bool waitingForUser() const { return waitingForUser_; }
    bool done() const { return current_ >= lights_.size(); }
    int range() const { return range_; }
    // The light being measured (or last measured).
    std::size_t current() const { return current_; }
    const std::vector<TestLight>& lights() const { return lights_; }
    const std::vector<LightReading>& readings() const { return readings_; }

  private:
    void putOn();

    std::vector<TestLight> lights_;
    int ticks_;
    int range_;
    bool waitingForUser_ = false;
    bool valid_ = true;
    std::size_t current_ = 0;
    int settle_ = 0;
    int taken_ = 0;
    std::array<double, 3> channelSum_{};
    std::array<double, 3> xyzSum_{};
    std::vector<LightReading> readings_;
};

// The CSV lines of the errors of each light (kAccuracyCsvHeader's columns):
// the readings through the calibration in force, or through the matrix when
// one is given. A light without a colour point gives a line of its name.
std::vector<std::string> accuracyLines(const std::vector<LightReading>& readings,
                                       const Matrix3x3* matrix = nullptr);

// A reading as the fit's comparison takes it: channels, reference, the
// reading through the calibration in force and whether it stood for the
// light; a fitting light of weight 1, not held exact, not must-keep.
FitLight fitLight(const LightReading& reading, bool checking);

// The fit on the readings of the lights named in `fitOn` (the others are
// the checking set) compared with the calibration in force: the lights in
// `mustKeep` must not read worse, those in `holdExact` are read exactly.
FitComparison compareOnReadings(const std::vector<LightReading>& readings,
                                const std::vector<std::string>& fitOn,
                                const std::vector<std::string>& mustKeep = {},
                                const std::vector<std::string>& holdExact = {},
                                FitWeighting weighting = FitWeighting::Relative);

// The summary of the errors of the readings that stood for their light,
// through `matrix` (the channels to X, Y, Z of the range they were measured
// in): what a calibration with that matrix would read them as. None without
// such a reading.
std::optional<AccuracySummary> summaryThrough(const std::vector<LightReading>& readings,
                                              const Matrix3x3& matrix);

// The fit on the named lights' readings that stood for their light
// (relative weighting: a dim light counts as much as a bright one); empty
// when it cannot be made.
std::optional<Matrix3x3> fitOnLights(const std::vector<LightReading>& readings,
                                     const std::vector<std::string>& names);

}  // namespace chroma
