#include "Light.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "CieTables.h"
#include "Spectrum.h"
#include "TextEntry.h"

namespace chroma::sim {
namespace {

// Tristimulus values of a spectral power distribution: the sum over the
// wavelengths of the colour matching functions (5 nm steps) of S x-bar etc.,
// the spectrum taken between its own samples by linear interpolation.
template <typename PowerAt>
Chromaticity integrate(PowerAt power) {
    const cie::ColourMatchingFunctions& cmf = cie::cie1931TwoDegree();
    double X = 0.0, Y = 0.0, Z = 0.0;
    for (std::size_t i = 0; i < cmf.x.values.size(); ++i) {
        const double nm = cmf.x.firstNm + static_cast<double>(i) * cmf.x.stepNm();
        const double s = power(nm);
        X += s * cmf.x.values[i];
        Y += s * cmf.y.values[i];
        Z += s * cmf.z.values[i];
    }
    const double sum = X + Y + Z;
    if (!(sum > 0.0))
        return {};
    return {X / sum, Y / sum};
}

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A whole token as a finite decimal number (no sign characters other than '-').
std::optional<double> number(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool equalsUpper(std::string_view a, std::string_view upper) {
    return a.size() == upper.size() &&
           std::equal(a.begin(), a.end(), upper.begin(), [](char c, char u) {
               return (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) == u;
           });
}

constexpr std::array<std::string_view, 15> kIlluminantNames{
    "A", "D50", "D65", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};

constexpr const char* kExpectedLight =
    "expected a light: a colour temperature such as 6500K, an illuminant (A, D50, D65, F1 to "
    "F12), a white LED (LED3000, LED6000), a chromaticity such as xy:0.3127,0.3290 or screen, "
    "optionally followed by @500lx";

LightParse fail(std::string message) {
    return {std::nullopt, std::move(message)};
}

}  // namespace

Chromaticity planckianChromaticity(double kelvin) {
    constexpr double c2 = 1.4388e-2;  // second radiation constant, m K
    return integrate([kelvin](double nm) {
        const double metres = nm * 1e-9;
        // c1 drops out of the chromaticity; scale to keep the numbers moderate.
        return std::pow(nm / 560.0, -5.0) / std::expm1(c2 / (metres * kelvin));
    });
}

std::optional<Chromaticity> illuminantChromaticity(std::string_view name) {
    const std::optional<cie::SampledCurve> spectrum = cie::cieIlluminant(name);
    if (!spectrum)
        return std::nullopt;
    return integrate([&](double nm) { return spectrum->at(nm); });
}

Xyz xyzFromChromaticity(Chromaticity xy, double lux) {
    if (!(xy.y > 0.0))
        return {};
    return {xy.x * lux / xy.y, lux, (1.0 - xy.x - xy.y) * lux / xy.y};
}

Chromaticity chromaticityOf(const LightSource& light) {
    switch (light.kind) {
        case LightSource::Kind::Planckian:
            return planckianChromaticity(light.kelvin);
        case LightSource::Kind::Illuminant:
            return illuminantChromaticity(light.illuminant).value_or(Chromaticity{});
        case LightSource::Kind::Chromaticity:
            return light.xy;
        case LightSource::Kind::Led: {
            const std::optional<Spectrum> led = ledSpectrum(light.illuminant);
            return led ? spectrumChromaticity(*led).value_or(Chromaticity{}) : Chromaticity{};
        }
        case LightSource::Kind::Screen: {
            const Xyz white = screenXyz(0xFFFFFF, 1.0);
            const double sum = white.X + white.Y + white.Z;
            return {white.X / sum, white.Y / sum};
        }
    }
    return {};
}

Xyz lightXyz(const LightSource& light) {
    if (light.kind == LightSource::Kind::Screen)
        return {};
    return xyzFromChromaticity(chromaticityOf(light), light.lux);
}

Xyz screenXyz(std::int32_t packed, double whiteLux) {
    const auto linear = [packed](int shift) {
        const double c = static_cast<double>((packed >> shift) & 0xFF) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double r = linear(0), g = linear(8), b = linear(16);
    // sRGB primaries and D65 white; the white row sums to X 0.9505, Y 1, Z 1.089.
    return {whiteLux * (0.4124 * r + 0.3576 * g + 0.1805 * b),
            whiteLux * (0.2126 * r + 0.7152 * g + 0.0722 * b),
            whiteLux * (0.0193 * r + 0.1192 * g + 0.9505 * b)};
}

LightParse parseLight(std::string_view text) {
    const std::string_view whole = trim(text);
    std::string_view source = whole;
    LightSource parsed;
    bool luxGiven = false;

    const auto at = whole.find('@');
    if (at != std::string_view::npos) {
        source = trim(whole.substr(0, at));
        const std::string_view level = trim(whole.substr(at + 1));
        const bool hasUnit = level.size() > 2 && equalsUpper(level.substr(level.size() - 2), "LX");
        const std::optional<double> lux =
            hasUnit ? number(trim(level.substr(0, level.size() - 2))) : std::nullopt;
        if (!lux || *lux < 0.0 || *lux > kMaxLux)
            return fail(
                "expected an illuminance in lux from 0 to 1e9 after '@', such as @500lx, "
                "got '@" +
                shownInMessage(level) + "'");
        parsed.lux = *lux;
        luxGiven = true;
    }

    if (source.empty())
        return fail(kExpectedLight);

    if (equalsUpper(source, "SCREEN")) {
        parsed.kind = LightSource::Kind::Screen;
        if (!luxGiven)
            parsed.lux = kScreenWhiteLux;
        return {parsed, {}};
    }

    if (source.size() > 3 && equalsUpper(source.substr(0, 3), "XY:")) {
        const std::string_view pair = source.substr(3);
        const auto comma = pair.find(',');
        const std::optional<double> x =
            comma == std::string_view::npos ? std::nullopt : number(trim(pair.substr(0, comma)));
        const std::optional<double> y =
            comma == std::string_view::npos ? std::nullopt : number(trim(pair.substr(comma + 1)));
        if (!x || !y || !(*x > 0.0) || !(*y >= kMinChromaticityY) || !(*x + *y < 1.0))
            return fail(
                "expected a chromaticity xy:x,y with x above 0, y from 0.0001 and x + y below 1, "
                "such as xy:0.3127,0.3290, got '" +
                shownInMessage(source) + "'");
        parsed.kind = LightSource::Kind::Chromaticity;
        parsed.xy = {*x, *y};
        return {parsed, {}};
    }

    if (source.size() > 1 && (source.back() == 'K' || source.back() == 'k')) {
        if (const std::optional<double> kelvin = number(source.substr(0, source.size() - 1))) {
            if (*kelvin < kMinKelvin || *kelvin > kMaxKelvin)
                return fail("expected a colour temperature from 1000K to 25000K, got '" +
                            shownInMessage(source) + "'");
            parsed.kind = LightSource::Kind::Planckian;
            parsed.kelvin = *kelvin;
            return {parsed, {}};
        }
    }

    for (std::string_view name : kLedNames) {
        if (equalsUpper(source, name)) {
            parsed.kind = LightSource::Kind::Led;
            parsed.illuminant = std::string(name);
            return {parsed, {}};
        }
    }
    for (std::string_view name : kIlluminantNames) {
        if (equalsUpper(source, name)) {
            parsed.kind = LightSource::Kind::Illuminant;
            parsed.illuminant = std::string(name);
            return {parsed, {}};
        }
    }
    return fail(std::string(kExpectedLight) + ", got '" + shownInMessage(source) + "'");
}

}  // namespace chroma::sim
