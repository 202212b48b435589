// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The calibration a factory stores in each card: the card's own sensor
// measured under a few known lights, per range, and a 3 x 3 transform per
// range fitted by weighted least squares from the channel values to the
// lights' X, Y, Z (the reference meter's values, here computed from the
// spectra). The fit weighs each light's errors relative to its illuminance,
// and illuminants A and D65, the two lights every evaluator checks first,
// fifty times the others, so that those two read right to within a few
// ten-thousandths in x and y and a fraction of a percent in lux; other lights
// read as far off as the sensor's channels are from the colour matching
// functions.
//
// White lights alone leave one direction of the transform all but open
// (their channel values lie near a plane), and a bare fit would take large,
// opposing coefficients there. So the fit is held near the sensor type's
// matrix, the one its maker fits to the type's response under narrow bands
// across the visible: a penalty on the distance from it, small enough that
// the lights still decide every direction they determine. The transforms'
// condition numbers come out near 7, as real sensors' do (5 to 12).
//
// The IR compensation is set to take a filament's infrared off every channel
// (kFullCompensation) before the fit. Card gains and range factors are the
// ones the factory's reference card carries; the transform takes what is
// left.

#include <array>
#include <string_view>

#include "CardImage.h"

namespace chroma::sim {

// The calibration lights, each at 500 lx (any illuminance gives the same fit:
// the sensor is linear).
inline constexpr std::array<std::string_view, 7> kFactoryLights{"A",   "D65",     "D50",    "F2",
                                                                "F11", "LED3000", "LED6000"};

struct FactoryConditions {
    // Version 2 images keep one transform and one card gain: the factory
    // fits range 0's transform and gives ranges 1 and 2 the range factor that
    // makes that transform fit them best.
    int imageVersion = 5;
    // The gain of the trims in force while each range measures (trimGains):
    // 1 when the fused trims are in force, as the program keeps them.
    std::array<std::array<double, 3>, 3> trimGain{{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}};
    // The IR compensation to calibrate with.
    int compensation = 100;
};

CardCalibration factoryCalibration(const FactoryConditions& conditions);

// The calibration of a card of the usual kind (a version 5 image, the fused
// trims in force): what a simulated card carries unless told otherwise.
const CardCalibration& plausibleCalibration();

}  // namespace chroma::sim
