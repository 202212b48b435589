// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Spectral power distributions of the lights that can fall on the simulated
// sensor, sampled every 1 nm from 380 to 1100 nm: the visible range of the
// colour matching functions and the near infrared that silicon still sees.
//
// The shapes (planckianSpectrum, illuminantSpectrum, ...) are relative: only
// their form matters. lightSpectrum and withIlluminance give absolute spectral
// irradiance in W m^-2 nm^-1, scaled so that
//   Y = 683 lm/W x sum of S y-bar dlambda
// is the light's illuminance in lux, the same X, Y, Z as lightXyz gives.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Light.h"

namespace chroma::sim {

inline constexpr double kSpectrumFirstNm = 380.0;
inline constexpr double kSpectrumLastNm = 1100.0;
inline constexpr double kSpectrumStepNm = 1.0;
inline constexpr std::size_t kSpectrumSamples = 721;
// Lumens per watt of radiation at the peak of the photopic curve.
inline constexpr double kLuminousEfficacy = 683.0;

// Values at kSpectrumFirstNm + i * kSpectrumStepNm; dark when default made.
struct Spectrum {
    std::array<double, kSpectrumSamples> values{};

    static double wavelength(std::size_t i) {
        return kSpectrumFirstNm + static_cast<double>(i) * kSpectrumStepNm;
    }
    // Linear interpolation between samples; 0 outside the grid.
    double at(double nm) const;

    Spectrum& operator+=(const Spectrum& other);
    Spectrum& operator*=(double factor);
};

Spectrum operator+(Spectrum a, const Spectrum& b);
Spectrum operator*(double factor, Spectrum s);

// The spectrum of f(nm) on the grid.
template <typename F>
Spectrum sampledSpectrum(F f) {
    Spectrum s;
    for (std::size_t i = 0; i < kSpectrumSamples; ++i)
        s.values[i] = f(Spectrum::wavelength(i));
    return s;
}

// Trapezoid rule over the grid of a times b, from fromNm to toNm (both taken
// to the nearest grid point).
double integrateProduct(const Spectrum& a, const Spectrum& b, double fromNm = kSpectrumFirstNm,
                        double toNm = kSpectrumLastNm);

// 683 lm/W times the sums of S x-bar, S y-bar, S z-bar dlambda over the CIE
// 1931 2-degree observer's 5 nm samples from 380 nm. The spectrum's sample at
// each of them stands for its 5 nm: fine for the smooth spectra here, not for
// a line one sample wide.
Xyz spectrumXyz(const Spectrum& s);
// Empty for a dark spectrum.
std::optional<Chromaticity> spectrumChromaticity(const Spectrum& s);
// s scaled so that its Y is lux; a dark spectrum stays dark.
Spectrum withIlluminance(const Spectrum& s, double lux);

// A blackbody by Planck's law (c2 = 1.4388e-2 m K), 1 at 560 nm.
Spectrum planckianSpectrum(double kelvin);

// A CIE illuminant's published spectrum, extended into the infrared beyond
// its table (see Spectrum.cpp); empty for an unknown name.
std::optional<Spectrum> illuminantSpectrum(std::string_view name);
// The CIE D-series spectrum of that correlated colour temperature
// (daylightTable), extended into the infrared as daylight; empty outside
// 4000 to 25000 K.
std::optional<Spectrum> daylightSpectrum(double kelvin);

// A phosphor-converted white LED: a blue pump, a Gaussian, plus a broad
// phosphor band, a Gaussian with a wider long-wavelength side.
struct WhiteLed {
    double pumpNm = 0.0;
    double pumpFwhmNm = 0.0;
    double phosphorNm = 0.0;           // peak of the phosphor band
    double phosphorShortFwhmNm = 0.0;  // full width at half maximum of the
    double phosphorLongFwhmNm = 0.0;   //   Gaussian below and above the peak
    double pumpPeak = 0.0;             // the pump's peak; the phosphor's is 1
};
// About 3000 K and 6000 K, near the Planckian locus.
extern const WhiteLed kWarmWhiteLed;
extern const WhiteLed kCoolWhiteLed;
inline constexpr std::array<std::string_view, 2> kLedNames{"LED3000", "LED6000"};

Spectrum whiteLedSpectrum(const WhiteLed& led);
// "LED3000" (kWarmWhiteLed) or "LED6000" (kCoolWhiteLed); empty otherwise.
std::optional<Spectrum> ledSpectrum(std::string_view name);

// A spectrum of exactly the chromaticity xy: a white LED of the nearest
// colour temperature (the CIE's LED-B1 to LED-B5, with 2 % broadband light)
// times exp(a t + b t^2) over the visible up to 700 nm, t a smooth function
// of the wavelength, a and b solved for xy; beyond 700 nm the LED's own tail.
// Empty when xy is outside what such spectra reach (outside the spectrum
// locus or too near it).
std::optional<Spectrum> chromaticitySpectrum(Chromaticity xy);

// An sRGB display's red, green and blue primaries: a white LED backlight
// behind three colour filters (see Spectrum.cpp), with sRGB's chromaticities,
// scaled so that all three at full drive give 1 lux of the D65 white.
struct ScreenPrimaries {
    Spectrum red;
    Spectrum green;
    Spectrum blue;
};
const ScreenPrimaries& screenPrimaries();

// What the display gives while it shows the colour packed as red + 256 green
// + 65536 blue, when its white gives whiteLux: the primaries mixed by each
// channel's linear light (sRGB transfer curve), as screenXyz does.
Spectrum screenSpectrum(std::int32_t packed, double whiteLux);

// The light's spectrum at its illuminance (Y = light.lux). A screen is dark
// (its patch sets its light: screenSpectrum). Empty for a chromaticity no
// smooth spectrum has or an unknown illuminant.
std::optional<Spectrum> lightSpectrum(const LightSource& light);

}  // namespace chroma::sim
