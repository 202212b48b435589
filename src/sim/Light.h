// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The light that falls on the simulated sensor: a Planckian radiator, a CIE
// illuminant, a phase of daylight or a bare chromaticity, each with an
// illuminance in lux. The chromaticities come from spectra through the CIE
// 1931 2-degree colour matching functions, so the card shows what the
// standard observer would see.
//
// The same text form names a light on the command line and in tests (names
// in any case):
//   6500K            Planckian radiator at 6500 kelvin
//   D65, A, F11      CIE illuminant: A, B, C, D50, D55, D65, D75, D93, E,
//                    F1 to F12, FL3.1 to FL3.15, HP1 to HP5, LED-B1 to
//                    LED-B5, LED-BH1, LED-RGB1, LED-V1, LED-V2
//   D5000K           CIE daylight (D series) of that correlated colour
//                    temperature, 4000 to 25000 kelvin
//   LED3000, LED6000 a warm or cool phosphor-converted white LED
//   xy:0.3127,0.3290 CIE 1931 chromaticity
//   screen           an sRGB display: the white point window's patch
// each optionally followed by an illuminance, "@500lx" (0 to 1e9 lx); 500 lx
// when none is given. A chromaticity's y is at least 0.0001 (the spectral
// colours' lowest is about 0.004): a light's X, Y, Z are always finite. For the screen the
// illuminance is that of the display's white, 200 lx when none is given; the screen's light follows
// the patch it shows (screenXyz), and is dark until it shows one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace chroma::sim {

// CIE 1931 tristimulus values; Y is the illuminance in lux.
struct Xyz {
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
};

struct Chromaticity {
    double x = 0.0;
    double y = 0.0;
};

inline constexpr double kDefaultLux = 500.0;
inline constexpr double kScreenWhiteLux = 200.0;
inline constexpr double kMinKelvin = 1000.0;
inline constexpr double kMaxKelvin = 25000.0;
inline constexpr double kMaxLux = 1e9;
inline constexpr double kMinChromaticityY = 1e-4;
// The range of the CIE daylight locus's polynomials.
inline constexpr double kMinDaylightKelvin = 4000.0;
inline constexpr double kMaxDaylightKelvin = 25000.0;

struct LightSource {
    enum class Kind { Planckian, Illuminant, Chromaticity, Screen, Led, Daylight };
    Kind kind = Kind::Illuminant;
    double kelvin = 0.0;       // Planckian, Daylight (its correlated colour temperature)
    std::string illuminant;    // Illuminant: a name of illuminantNames(); Led: "LED3000", "LED6000"
    Chromaticity xy;           // Chromaticity
    double lux = kDefaultLux;  // Screen: the display's white
};

// Either a light or a one-line error naming what was expected.
struct LightParse {
    std::optional<LightSource> light;
    std::string error;
};

LightParse parseLight(std::string_view text);

// Chromaticity of a blackbody at kelvin from Planck's law,
//   M(lambda, T) = c1 / lambda^5 / (exp(c2 / (lambda T)) - 1),  c2 = 1.4388e-2 m K,
// weighted with the colour matching functions over their whole range.
Chromaticity planckianChromaticity(double kelvin);

// The names of the tabulated illuminants, as parseLight spells them: every
// illuminant colord-data ships, D75 and the CIE's typical lamps.
std::span<const std::string_view> illuminantNames();

// A spectrum tabulated at equal steps from firstNm; 0 outside the table,
// linear between its values.
struct SpectralTable {
    double firstNm = 0.0;
    double stepNm = 5.0;
    std::vector<double> values;

    double lastNm() const {
        return values.empty() ? firstNm : firstNm + stepNm * static_cast<double>(values.size() - 1);
    }
    double at(double nm) const;
};

// A tabulated illuminant's published spectrum; empty for an unknown name.
std::optional<SpectralTable> illuminantTable(std::string_view name);

// The CIE daylight locus: the chromaticity of the phase of daylight of
// correlated colour temperature kelvin (CIE 015),
//   xD = -4.6070e9/T^3 + 2.9678e6/T^2 + 0.09911e3/T + 0.244063  (4000 to 7000 K)
//   xD = -2.0064e9/T^3 + 1.9018e6/T^2 + 0.24748e3/T + 0.237040  (7000 to 25000 K)
//   yD = -3.000 xD^2 + 2.870 xD - 0.275
// Empty outside 4000 to 25000 K.
std::optional<Chromaticity> daylightLocus(double kelvin);

// The CIE D-series spectrum of that colour temperature, from the daylight
// basis (300 to 830 nm at 5 nm):
//   S = S0 + M1 S1 + M2 S2,  M = 0.0241 + 0.2562 xD - 0.7341 yD,
//   M1 = (-1.3515 - 1.7703 xD + 5.9114 yD) / M,
//   M2 = (0.0300 - 31.4424 xD + 30.0717 yD) / M,
// M1 and M2 rounded to three decimals, as the CIE's tables of D50, D55, D65
// and D75 are made. Empty outside 4000 to 25000 K.
std::optional<SpectralTable> daylightTable(double kelvin);

// The correlated colour temperature of a named D illuminant: its nominal
// value on the scale of c2 = 1.4380e-2 m K, taken to today's 1.4388e-2 m K
// and rounded to the kelvin, as the CIE quotes it (D65: 6500 K x 1.4388 /
// 1.4380 = 6504 K). Empty for other names.
std::optional<double> namedDaylightKelvin(std::string_view name);

// Chromaticity of a CIE illuminant from its published spectrum; empty for an
// unknown name.
std::optional<Chromaticity> illuminantChromaticity(std::string_view name);
// Chromaticity of the D-series spectrum of that colour temperature.
std::optional<Chromaticity> daylightChromaticity(double kelvin);

// X, Y, Z of a chromaticity at an illuminance: X = x Y / y, Z = (1 - x - y) Y / y.
Xyz xyzFromChromaticity(Chromaticity xy, double lux);

// A screen's chromaticity is its white's, its light is dark (the patch sets it).
Chromaticity chromaticityOf(const LightSource& light);
Xyz lightXyz(const LightSource& light);

// What an sRGB display gives at the sensor while it shows the colour packed as
// red + 256 green + 65536 blue (each 0 to 255), when its white gives
// whiteLux: each channel decoded to linear light by the sRGB transfer curve,
// then through the sRGB primaries (D65 white).
Xyz screenXyz(std::int32_t packed, double whiteLux);

}  // namespace chroma::sim
