// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "Light.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "CieLampTables.h"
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

constexpr std::array<std::string_view, 50> kIlluminantNames{
    "A",      "B",       "C",        "D50",    "D55",    "D65",    "D75",    "D93",    "E",
    "F1",     "F2",      "F3",       "F4",     "F5",     "F6",     "F7",     "F8",     "F9",
    "F10",    "F11",     "F12",      "FL3.1",  "FL3.2",  "FL3.3",  "FL3.4",  "FL3.5",  "FL3.6",
    "FL3.7",  "FL3.8",   "FL3.9",    "FL3.10", "FL3.11", "FL3.12", "FL3.13", "FL3.14", "FL3.15",
    "HP1",    "HP2",     "HP3",      "HP4",    "HP5",    "LED-B1", "LED-B2", "LED-B3", "LED-B4",
    "LED-B5", "LED-BH1", "LED-RGB1", "LED-V1", "LED-V2"};

constexpr const char* kExpectedLight =
    "expected a light: a colour temperature such as 6500K, an illuminant (A, B, C, D50, D55, "
    "D65, D75, D93, E, F1 to F12, FL3.1 to FL3.15, HP1 to HP5, LED-B1 to LED-B5, LED-BH1, "
    "LED-RGB1, LED-V1, LED-V2), daylight such as D5000K, a white LED (LED3000, LED6000), a "
    "chromaticity such as xy:0.3127,0.3290 or screen, optionally followed by @500lx";

// Today's second radiation constant over the one the D illuminants were
// named with.
constexpr double kC2Ratio = 1.4388 / 1.4380;

SpectralTable tableOf(const cie::SampledCurve& curve) {
    return {curve.firstNm, curve.stepNm(), {curve.values.begin(), curve.values.end()}};
}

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

std::span<const std::string_view> illuminantNames() {
    return kIlluminantNames;
}

double SpectralTable::at(double nm) const {
    if (values.empty() || !(nm >= firstNm && nm <= lastNm()))
        return 0.0;
    if (!(stepNm > 0.0))
        return values.front();
    const double position = (nm - firstNm) / stepNm;
    const auto index = static_cast<std::size_t>(std::floor(position));
    if (index + 1 >= values.size())
        return values.back();
    const double fraction = position - static_cast<double>(index);
    return values[index] + fraction * (values[index + 1] - values[index]);
}

std::optional<double> namedDaylightKelvin(std::string_view name) {
    for (const auto& [named, nominal] :
         {std::pair{"D50", 5000.0}, std::pair{"D55", 5500.0}, std::pair{"D65", 6500.0},
          std::pair{"D75", 7500.0}, std::pair{"D93", 9300.0}})
        if (name == named)
            return std::round(nominal * kC2Ratio);
    return std::nullopt;
}

std::optional<SpectralTable> illuminantTable(std::string_view name) {
    if (const std::optional<cie::SampledCurve> colord = cie::cieIlluminant(name))
        return tableOf(*colord);
    if (const std::optional<cie::SampledCurve> lamp = cieLampTable(name))
        return tableOf(*lamp);
    // colord-data has no D75: the CIE's table is the D series at 7504 K.
    if (name == "D75")
        return daylightTable(*namedDaylightKelvin(name));
    return std::nullopt;
}

std::optional<Chromaticity> daylightLocus(double kelvin) {
    if (!(kelvin >= kMinDaylightKelvin && kelvin <= kMaxDaylightKelvin))
        return std::nullopt;
    const double t = kelvin, t2 = t * t, t3 = t2 * t;
    const double x = t <= 7000.0 ? -4.6070e9 / t3 + 2.9678e6 / t2 + 0.09911e3 / t + 0.244063
                                 : -2.0064e9 / t3 + 1.9018e6 / t2 + 0.24748e3 / t + 0.237040;
    return Chromaticity{x, -3.000 * x * x + 2.870 * x - 0.275};
}

std::optional<SpectralTable> daylightTable(double kelvin) {
    const std::optional<Chromaticity> d = daylightLocus(kelvin);
    if (!d)
        return std::nullopt;
    const double m = 0.0241 + 0.2562 * d->x - 0.7341 * d->y;
    const auto rounded = [](double v) { return std::round(v * 1000.0) / 1000.0; };
    const double m1 = rounded((-1.3515 - 1.7703 * d->x + 5.9114 * d->y) / m);
    const double m2 = rounded((0.0300 - 31.4424 * d->x + 30.0717 * d->y) / m);
    const cie::DaylightBasis& basis = cie::cieDaylightBasis();
    SpectralTable table{basis.s0.firstNm, basis.s0.stepNm(), {}};
    table.values.reserve(basis.s0.values.size());
    for (std::size_t i = 0; i < basis.s0.values.size(); ++i)
        table.values.push_back(basis.s0.values[i] + m1 * basis.s1.values[i] +
                               m2 * basis.s2.values[i]);
    return table;
}

std::optional<Chromaticity> illuminantChromaticity(std::string_view name) {
    const std::optional<SpectralTable> spectrum = illuminantTable(name);
    if (!spectrum)
        return std::nullopt;
    return integrate([&](double nm) { return spectrum->at(nm); });
}

std::optional<Chromaticity> daylightChromaticity(double kelvin) {
    const std::optional<SpectralTable> spectrum = daylightTable(kelvin);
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
        case LightSource::Kind::Daylight:
            return daylightChromaticity(light.kelvin).value_or(Chromaticity{});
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

    // Daylight of a colour temperature: "D" (or "d"), the kelvin, "K".
    if (source.size() > 2 && (source.front() == 'D' || source.front() == 'd') &&
        (source.back() == 'K' || source.back() == 'k')) {
        if (const std::optional<double> kelvin = number(source.substr(1, source.size() - 2))) {
            if (*kelvin < kMinDaylightKelvin || *kelvin > kMaxDaylightKelvin)
                return fail("expected daylight from D4000K to D25000K, got '" +
                            std::string(source) + "'");
            parsed.kind = LightSource::Kind::Daylight;
            parsed.kelvin = *kelvin;
            return {parsed, {}};
        }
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
