// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The characterisation plan: a small text file of steps, each a light at an
// illuminance in a range and speed, measured until its reading has settled.
//
// One study per line; blank lines and lines starting with '#' are skipped;
// words are separated by blanks (spaces or tabs); CRLF line ends and a UTF-8
// byte order mark are accepted:
//
//   line     = study [light "@" lux] *(blank option)
//   study    = "linearity" / "noise" / "ranges" / "ir" / "accuracy" / "dark"
//   light    = a light's name as the simulated card spells it ("D65", "A",
//              "LED3000", "F11", "xy:0.3,0.4"): letters, digits and ":.,+-_"
//   lux      = number "lx"                      one illuminance
//            / number ".." number "lx/" count   count illuminances (2 to 100)
//                                               equally spaced in log lux
//   option   = "range=" list    range indexes 0 low, 1 high, 2 low sensitive
//            / "speed=" list    speed positions 0 to 5 (16-bit 100 ms ... 8-bit 100 us)
//            / "ir=" list       IR compensation 0 to 127 (default: the calibration's)
//            / "readings=" int  most readings to wait for settling, 1 to 10000 (default 200)
//   list     = item *("," item)
//   item     = int / int ".." int [":" step]    every step-th from the first to the last
//
// "dark" takes no light (the light is off); every other study needs one.
// Illuminances lie above 0 and at most 1e6 lx. A line gives a step for every
// illuminance, range, speed and compensation it names (default range 0,
// speed 0), in that order, the illuminance outermost. A plan holds at most
// kMaxPlanSteps steps.
//
// Example:
//   # one light from 0.1 lx to 50 klx in every range at two speeds
//   linearity D65@0.1..50000lx/12 range=0,1,2 speed=0,4
//   ir A@300lx ir=0..127:16
//   dark range=0..2 speed=0..5

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chroma::report {

enum class Study { Linearity, Noise, Ranges, Ir, Accuracy, Dark };

// The study's word in the plan ("linearity", ...).
const char* studyName(Study s);

struct PlanStep {
    Study study = Study::Linearity;
    std::string light;  // empty for dark
    double lux = 0.0;   // 0 for dark
    int range = 0;
    int speed = 0;
    std::optional<int> ir;  // none: the calibration's compensation for the range
    int maxReadings = 200;
    int line = 0;  // the plan line it came from, 1-based
};

inline constexpr int kMaxPlanSteps = 5000;
inline constexpr int kDefaultMaxReadings = 200;

struct PlanParse {
    std::vector<PlanStep> steps;  // in the plan's order
    // Empty when good; else one line: "line N: ..." saying what was expected.
    std::string error;
};

// The whole plan or nothing: a bad line refuses it, with no steps.
PlanParse parsePlan(std::string_view text);

// One step as a plan line would name it, e.g. "linearity D65@100lx range=1
// speed=0" (for the report's tables and a broken step's message).
std::string stepText(const PlanStep& step);

}  // namespace chroma::report
