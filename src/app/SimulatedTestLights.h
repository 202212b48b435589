// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Test lights for the accuracy run on the simulated card, typed in the light
// grammar: each is put on the card by the program, its reference computed
// from its spectrum through the CIE 1931 2-degree observer, as a perfect
// reference meter would measure it.

#include <functional>
#include <string>

#include "AccuracyRun.h"
#include "Spectrum.h"

namespace chroma {

// Lights separated by ';' (blanks around them and empty entries are
// skipped); the screen is not a test light. A light named twice is measured
// once. setLight puts a light's spectrum on the card.
TestLightsParse simulatedTestLights(const std::string& text,
                                    const std::function<void(const sim::Spectrum&)>& setLight);

}  // namespace chroma
