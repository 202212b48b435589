#include "SimulatedTestLights.h"

#include <algorithm>

namespace chroma {
namespace {

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

TestLightsParse simulatedTestLights(const std::string& text,
                                    const std::function<void(const sim::Spectrum&)>& setLight) {
    TestLightsParse result;
    const auto fail = [&](const std::string& name, const std::string& why) {
        result.lights.clear();
        result.error = "'" + name + "': " + why;
        return result;
    };
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t end = std::min(text.find(';', from), text.size());
        const std::string name = trim(text.substr(from, end - from));
        from = end + 1;
        if (name.empty())
            continue;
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
