// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The lights of the accuracy workbench's last run, which the main window
// hands to the calibration editor: a write then tells what the new
// calibration would read them as, beside the old one.

#include <array>
#include <string>
#include <vector>

#include "Measurement.h"

namespace chroma {

struct RunLights {
    int range = 0;  // the range (calibration page) they were measured in
    struct Light {
        std::string name;
        std::array<double, 3> channels{};  // the mean, range units
        Xyz reference;
    };
    std::vector<Light> lights;  // only those whose readings stood for the light
};

}  // namespace chroma
