// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "SimulatedTestLights.h"

#include <algorithm>

#include "Accuracy.h"
#include "TextEntry.h"

namespace chroma {

TestLightsParse simulatedTestLights(const std::string& text,
                                    const std::function<void(const sim::Spectrum&)>& setLight) {
    TestLightsParse result;
    const auto fail = [&](const std::string& name, const std::string& why) {
        result.lights.clear();
        result.error = "'" + shownInMessage(name) + "': " + why;
        return result;
    };
    for (const std::string_view entry : listEntries(text)) {
        const std::string name(entry);
        const sim::LightParse parsed = sim::parseLight(name);
        if (!parsed.light)
            return fail(name, parsed.error);
        if (parsed.light->kind == sim::LightSource::Kind::Screen)
            return fail(name, "the screen is not a test light");
        const std::optional<sim::Spectrum> spectrum = sim::lightSpectrum(*parsed.light);
        if (!spectrum)
            return fail(name, "no light has that chromaticity");
        const bool seen = std::any_of(result.lights.begin(), result.lights.end(),
                                      [&](const TestLight& l) { return l.name == name; });
        if (seen)
            continue;
        const sim::Xyz xyz = sim::spectrumXyz(*spectrum);
        result.lights.push_back(
            {name, Xyz{xyz.X, xyz.Y, xyz.Z}, [setLight, s = *spectrum] { setLight(s); }});
    }
    if (result.lights.empty())
        result.error = "no test light given";
    return result;
}

}  // namespace chroma
