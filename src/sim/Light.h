#pragma once
// The light that falls on the simulated sensor: a Planckian radiator, a CIE
// illuminant or a bare chromaticity, each with an illuminance in lux. The
// chromaticities come from spectra through the CIE 1931 2-degree colour
// matching functions, so the card shows what the standard observer would see.
//
// The same text form names a light on the command line and in tests:
//   6500K            Planckian radiator at 6500 kelvin
//   D65, A, F11      CIE illuminant (A, D50, D65, F1 to F12)
//   LED3000, LED6000 a warm or cool phosphor-converted white LED
//   xy:0.3127,0.3290 CIE 1931 chromaticity
//   screen           an sRGB display: the white point window's patch
// each optionally followed by an illuminance, "@500lx" (0 to 1e9 lx); 500 lx
// when none is given. A chromaticity's y is at least 0.0001 (the spectral
// colours' lowest is about 0.004): a light's X, Y, Z are always finite. For the screen the
// illuminance is that of the display's white, 200 lx when none is given; the screen's light follows
// the patch it shows (screenXyz), and is dark until it shows one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

struct LightSource {
    enum class Kind { Planckian, Illuminant, Chromaticity, Screen, Led };
    Kind kind = Kind::Illuminant;
    double kelvin = 0.0;  // Planckian
    std::string
        illuminant;   // Illuminant: "A", "D50", "D65", "F1" ... "F12"; Led: "LED3000", "LED6000"
    Chromaticity xy;  // Chromaticity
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

// Chromaticity of a CIE illuminant from its published spectrum; empty for an
// unknown name.
std::optional<Chromaticity> illuminantChromaticity(std::string_view name);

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
