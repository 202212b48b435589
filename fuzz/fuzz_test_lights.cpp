// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The test-light lists of the accuracy run on the simulated card: the values
// of --accuracy and --fit-on and the workbench's lights box, entries of the
// light grammar separated by ';'.
//
// A list is taken whole or refused whole. Refused, it has no lights and one
// short line that says why, quoting the entry on one line. Taken, it has one
// light per distinct entry, in the order first named; each light is what its
// entry names, not the screen; its reference is finite and has the
// illuminance asked for (500 lx when none is given); and the light it puts on
// the card is the one the reference was computed from.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "Accuracy.h"
#include "Light.h"
#include "SimulatedTestLights.h"
#include "Spectrum.h"

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_test_lights: %s\n", what);
        std::abort();
    }
}

// Short enough for a message box, on one line, no control characters: the
// grammar's own list of lights is about 400 characters, each quote of the
// entry at most about 45.
void checkMessage(const std::string& text) {
    check(!text.empty() && text.size() <= 550, "a message of no or too many characters");
    for (const char c : text)
        check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F,
              "a message with a control character");
}

void checkList(const std::string& text) {
    chroma::sim::Spectrum put{};
    bool wasPut = false;
    const chroma::TestLightsParse parsed =
        chroma::simulatedTestLights(text, [&](const chroma::sim::Spectrum& s) {
            put = s;
            wasPut = true;
        });
    if (!parsed.error.empty()) {
        check(parsed.lights.empty(), "a list refused, yet with lights");
        checkMessage(parsed.error);
        return;
    }
    check(!parsed.lights.empty(), "a list taken without lights");

    std::vector<std::string> distinct;
    for (const std::string_view entry : chroma::listEntries(text)) {
        bool seen = false;
        for (const std::string& d : distinct)
            seen = seen || d == entry;
        if (!seen)
            distinct.emplace_back(entry);
    }
    check(parsed.lights.size() == distinct.size(), "not one light per distinct entry");
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        const chroma::TestLight& light = parsed.lights[i];
        check(light.name == distinct[i], "a light out of its order or renamed");
        const chroma::sim::LightParse named = chroma::sim::parseLight(light.name);
        check(named.light.has_value() && named.error.empty(), "a light its entry does not name");
        check(named.light->kind != chroma::sim::LightSource::Kind::Screen, "the screen taken");
        const chroma::Xyz& r = light.reference;
        check(std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Z),
              "a reference that is not finite");
        check(r.X >= 0.0 && r.Y >= 0.0 && r.Z >= 0.0, "a reference below 0");
        const double lux = named.light->lux;
        check(std::fabs(r.Y - lux) <= 1e-9 * std::fmax(1.0, lux),
              "a reference without the illuminance asked for");
        check(light.putOn != nullptr, "a simulated light the program cannot put on");
        wasPut = false;
        light.putOn();
        check(wasPut, "a light not put on the card");
        const chroma::sim::Xyz onCard = chroma::sim::spectrumXyz(put);
        check(onCard.X == r.X && onCard.Y == r.Y && onCard.Z == r.Z,
              "the light put on is not the one of the reference");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkList(text);
    // Each entry alone, as the grammar reads a light: refused with one line,
    // or a light of finite, non-negative X, Y, Z.
    for (const std::string_view entry : chroma::listEntries(text)) {
        const chroma::sim::LightParse light = chroma::sim::parseLight(entry);
        if (!light.light) {
            checkMessage(light.error);
            continue;
        }
        check(light.error.empty(), "a light with an error");
        const chroma::sim::Xyz xyz = chroma::sim::lightXyz(*light.light);
        check(std::isfinite(xyz.X) && std::isfinite(xyz.Y) && std::isfinite(xyz.Z),
              "a light that is not finite");
        check(xyz.X >= 0.0 && xyz.Y >= 0.0 && xyz.Z >= 0.0, "a light below 0");
    }
    return 0;
}
