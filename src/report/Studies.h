// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The characterisation studies' analyses: pure functions over the steps'
// results, one per study, each giving the figures its table and plot show.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Accuracy.h"
#include "Measurement.h"
#include "Plan.h"

namespace chroma::report {

// What one step of the plan measured: the settled reading (its mean and the
// standard uncertainty of one reading), or why there is none.
struct StepResult {
    PlanStep step;
    bool measured = false;  // false: the step broke (problem says why)
    std::string problem;
    bool settled = false;  // the reading settled before the step's most readings
    int readings = 0;
    std::optional<Xyz> truth;       // the light's true X, Y, Z (none for dark)
    Xyz xyz;                        // the reading's mean
    double lux = 0.0;               // the reading's mean (Y)
    double luxSigma = 0.0;          // σ of one reading's lux
    std::optional<double> uvSigma;  // σ of one reading in u′v′ (radial), with a chromaticity
    std::array<double, 3> codes{};  // mean conversion codes
    std::array<double, 3> codeSigma{};  // σ of one reading's codes
    std::int32_t maxCode = 0;
    bool saturated = false;  // a channel reached the largest code in a reading
};

// A reading's noise dominates when σ of one reading is above this share of
// its lux (one reading is then only good to within 10 %).
inline constexpr double kNoiseDominates = 0.10;
// A linear reading keeps read / true within this of the series' gain.
inline constexpr double kLinearityLimit = 0.02;

// ---- linearity ------------------------------------------------------------
struct LinearityPoint {
    double trueLux = 0.0;
    double readLux = 0.0;
    double sigma = 0.0;      // σ of one reading
    double deviation = 0.0;  // read / (gain × true) − 1
    bool saturated = false;
    bool noisy = false;  // σ / read above kNoiseDominates
};
struct LinearitySeries {
    std::string light;
    int range = 0;
    int speed = 0;
    std::vector<LinearityPoint> points;  // by true lux
    // read = gain × true fitted in least squares on the relative errors of
    // the points neither saturated nor noisy; 0 without such a point.
    double gain = 0.0;
    double maxDeviation = 0.0;  // largest |deviation| of those points
    // The lowest true lux that saturated (none: none did).
    std::optional<double> saturatesAt;
    // The highest true lux at which the noise still dominates (none: at no point).
    std::optional<double> noiseDominatesBelow;
    std::vector<std::string> broken;  // steps that measured nothing, as stepText names them
};
// One series per light, range and speed of the linearity steps, in the
// order they first appear.
std::vector<LinearitySeries> analyseLinearity(const std::vector<StepResult>& results);

// ---- noise ----------------------------------------------------------------
struct NoisePoint {
    double lux = 0.0;
    double luxSigmaPct = 0.0;       // 100 σ / lux of one reading
    std::optional<double> uvSigma;  // u′v′
};
struct NoiseSeries {
    std::string light;
    int range = 0;
    int speed = 0;
    std::vector<NoisePoint> points;  // by lux
};
// From the noise steps, and the linearity steps (their noise is measured as
// well), one series per light, range and speed; saturated steps left out.
std::vector<NoiseSeries> analyseNoise(const std::vector<StepResult>& results);

// ---- range consistency ----------------------------------------------------
struct RangeJump {
    std::string light;
    double trueLux = 0.0;
    int speed = 0;
    int fromRange = 0;
    int toRange = 0;
    double luxJumpPct = 0.0;       // 100 (to − from) / from
    std::optional<double> uvJump;  // Δu′v′ between the two
    double luxSigmaPct = 0.0;      // of the jump: both readings' σ combined
};
// Every pair of ranges that read the same light at the same lux and speed,
// both unsaturated and neither noisy, the lower range index first.
std::vector<RangeJump> analyseRanges(const std::vector<StepResult>& results);

// ---- infrared rejection ---------------------------------------------------
struct IrPoint {
    int ir = 0;
    std::string light;
    double luxErrorPct = 0.0;       // 100 (read − true) / true
    std::optional<double> uvError;  // Δu′v′ from the light's true chromaticity
};
struct IrStudy {
    double trueLux = 0.0;
    int range = 0;
    std::vector<std::string> lights;  // in the plan's order
    std::vector<IrPoint> points;      // by compensation, then light
    // Per compensation: the largest lux error minus the smallest among the
    // lights (a filament's against an LED's): 0 when they read alike.
    std::vector<std::pair<int, double>> spreadPct;
    std::optional<int> bestIr;  // the compensation with the smallest spread
};
// One study per illuminance and range of the IR steps.
std::vector<IrStudy> analyseIr(const std::vector<StepResult>& results);

// ---- dark -----------------------------------------------------------------
struct DarkRow {
    int range = 0;
    int speed = 0;
    std::array<double, 3> meanCodes{};
    std::array<double, 3> sigmaCodes{};
    double lux = 0.0;
};
std::vector<DarkRow> analyseDark(const std::vector<StepResult>& results);

// ---- accuracy -------------------------------------------------------------
struct AccuracyRow {
    std::string light;
    double trueLux = 0.0;
    int range = 0;
    AccuracyErrors errors;
};
struct AccuracyStudy {
    std::vector<AccuracyRow> rows;
    std::optional<AccuracySummary> summary;
};
// The workbench's errors (accuracyErrors) of each accuracy step.
AccuracyStudy analyseAccuracy(const std::vector<StepResult>& results);

}  // namespace chroma::report
