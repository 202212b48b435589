// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "Spectrum.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "CieTables.h"

namespace chroma::sim {
namespace {

constexpr double kC2 = 1.4388e-2;  // second radiation constant, m K

// Planck's law up to a constant, 1 at 560 nm.
double planck(double nm, double kelvin) {
    const auto radiance = [kelvin](double at) {
        return std::pow(at / 560.0, -5.0) / std::expm1(kC2 / (at * 1e-9 * kelvin));
    };
    return radiance(nm) / radiance(560.0);
}

double gaussian(double nm, double centreNm, double fwhmNm) {
    const double sigma = fwhmNm / (2.0 * std::sqrt(2.0 * std::log(2.0)));
    const double u = (nm - centreNm) / sigma;
    return std::exp(-0.5 * u * u);
}

// A band with its peak at centreNm, shaped as a Gaussian of shortFwhmNm below
// the peak and of longFwhmNm above it.
double splitGaussian(double nm, double centreNm, double shortFwhmNm, double longFwhmNm) {
    return gaussian(nm, centreNm, nm < centreNm ? shortFwhmNm : longFwhmNm);
}

// A smooth edge from 0 to 1, half way at edgeNm, over about 4 widthNm.
double rise(double nm, double edgeNm, double widthNm) {
    return 1.0 / (1.0 + std::exp(-(nm - edgeNm) / widthNm));
}

std::size_t gridIndex(double nm) {
    const double position = std::round((nm - kSpectrumFirstNm) / kSpectrumStepNm);
    return static_cast<std::size_t>(
        std::clamp(position, 0.0, static_cast<double>(kSpectrumSamples - 1)));
}

double distance(Chromaticity a, Chromaticity b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Solves the two parameters p of a family of spectra so that its chromaticity
// is target: Newton's method with a numerical Jacobian, each step halved until
// it brings the chromaticity closer. Empty when it does not get within 1e-10.
std::optional<std::array<double, 2>> solveChromaticity(
    const std::function<Spectrum(double, double)>& family, Chromaticity target,
    std::array<double, 2> p) {
    const auto miss = [&](const std::array<double, 2>& q) -> std::optional<Chromaticity> {
        const std::optional<Chromaticity> xy = spectrumChromaticity(family(q[0], q[1]));
        if (!xy || !std::isfinite(xy->x) || !std::isfinite(xy->y))
            return std::nullopt;
        return Chromaticity{xy->x - target.x, xy->y - target.y};
    };
    std::optional<Chromaticity> r = miss(p);
    for (int iteration = 0; r && iteration < 200; ++iteration) {
        const double error = std::hypot(r->x, r->y);
        if (error < 1e-10)
            return p;
        // Jacobian by central differences.
        double j[2][2];
        for (int k = 0; k < 2; ++k) {
            const double h = 1e-6 * std::max(1.0, std::abs(p[k]));
            std::array<double, 2> plus = p, minus = p;
            plus[k] += h;
            minus[k] -= h;
            const std::optional<Chromaticity> rp = miss(plus), rm = miss(minus);
            if (!rp || !rm)
                return std::nullopt;
            j[0][k] = (rp->x - rm->x) / (2.0 * h);
            j[1][k] = (rp->y - rm->y) / (2.0 * h);
        }
        const double det = j[0][0] * j[1][1] - j[0][1] * j[1][0];
        if (!(std::abs(det) > 0.0))
            return std::nullopt;
        const std::array<double, 2> step{(j[1][1] * r->x - j[0][1] * r->y) / det,
                                         (j[0][0] * r->y - j[1][0] * r->x) / det};
        bool improved = false;
        for (double scale = 1.0; scale > 1e-4 && !improved; scale /= 2.0) {
            const std::array<double, 2> next{p[0] - scale * step[0], p[1] - scale * step[1]};
            const std::optional<Chromaticity> rn = miss(next);
            if (rn && std::hypot(rn->x, rn->y) < error) {
                p = next;
                r = rn;
                improved = true;
            }
        }
        if (!improved)
            return std::nullopt;
    }
    if (r && std::hypot(r->x, r->y) < 1e-10)
        return p;
    return std::nullopt;
}

// The colour temperature whose blackbody lies nearest xy: a golden-section
// search over the reciprocal temperature from 1000 K to 25000 K.
double nearestKelvin(Chromaticity xy) {
    const auto miss = [&](double mired) {
        return distance(
            spectrumChromaticity(planckianSpectrum(1e6 / mired)).value_or(Chromaticity{}), xy);
    };
    const double golden = (std::sqrt(5.0) - 1.0) / 2.0;
    double lo = 1e6 / kMaxKelvin, hi = 1e6 / kMinKelvin;
    double a = hi - golden * (hi - lo), b = lo + golden * (hi - lo);
    double fa = miss(a), fb = miss(b);
    while (hi - lo > 0.01) {
        if (fa < fb) {
            hi = b;
            b = a;
            fb = fa;
            a = hi - golden * (hi - lo);
            fa = miss(a);
        } else {
            lo = a;
            a = b;
            fa = fb;
            b = lo + golden * (hi - lo);
            fb = miss(b);
        }
    }
    return 1e6 / ((lo + hi) / 2.0);
}

}  // namespace

// The phosphor's peak and the pump's strength were solved for the Planckian
// chromaticity at 3000 K and 6000 K (the phosphor's widths fixed), then
// rounded.
const WhiteLed kWarmWhiteLed{450.0, 20.0, 579.7, 90.0, 140.0, 0.7148};
const WhiteLed kCoolWhiteLed{450.0, 20.0, 555.8, 90.0, 140.0, 2.149};

double Spectrum::at(double nm) const {
    if (!(nm >= kSpectrumFirstNm && nm <= kSpectrumLastNm))
        return 0.0;
    const double position = (nm - kSpectrumFirstNm) / kSpectrumStepNm;
    const auto index = static_cast<std::size_t>(std::floor(position));
    if (index + 1 >= kSpectrumSamples)
        return values.back();
    const double fraction = position - static_cast<double>(index);
    return values[index] + fraction * (values[index + 1] - values[index]);
}

Spectrum& Spectrum::operator+=(const Spectrum& other) {
    for (std::size_t i = 0; i < kSpectrumSamples; ++i)
        values[i] += other.values[i];
    return *this;
}

Spectrum& Spectrum::operator*=(double factor) {
    for (double& v : values)
        v *= factor;
    return *this;
}

Spectrum operator+(Spectrum a, const Spectrum& b) {
    return a += b;
}

Spectrum operator*(double factor, Spectrum s) {
    return s *= factor;
}

double integrateProduct(const Spectrum& a, const Spectrum& b, double fromNm, double toNm) {
    const std::size_t first = gridIndex(fromNm), last = gridIndex(toNm);
    if (last <= first)
        return 0.0;
    double sum = 0.5 * (a.values[first] * b.values[first] + a.values[last] * b.values[last]);
    for (std::size_t i = first + 1; i < last; ++i)
        sum += a.values[i] * b.values[i];
    return sum * kSpectrumStepNm;
}

// The sum at the colour matching functions' own 5 nm samples (from 380 nm),
// as the CIE's summation does and as chromaticityOf weighs the lights: a
// tabulated light's chromaticity is the same either way.
Xyz spectrumXyz(const Spectrum& s) {
    const cie::ColourMatchingFunctions& cmf = cie::cie1931TwoDegree();
    const double step = cmf.y.stepNm();
    Xyz xyz;
    for (std::size_t i = 0; i < cmf.y.values.size(); ++i) {
        const double nm = cmf.y.firstNm + static_cast<double>(i) * step;
        if (nm < kSpectrumFirstNm - 1e-9)
            continue;
        const double power = s.at(nm);
        xyz.X += power * cmf.x.values[i];
        xyz.Y += power * cmf.y.values[i];
        xyz.Z += power * cmf.z.values[i];
    }
    const double scale = kLuminousEfficacy * step;
    return {scale * xyz.X, scale * xyz.Y, scale * xyz.Z};
}

std::optional<Chromaticity> spectrumChromaticity(const Spectrum& s) {
    const Xyz xyz = spectrumXyz(s);
    const double sum = xyz.X + xyz.Y + xyz.Z;
    if (!(sum > 0.0))
        return std::nullopt;
    return Chromaticity{xyz.X / sum, xyz.Y / sum};
}

Spectrum withIlluminance(const Spectrum& s, double lux) {
    const double Y = spectrumXyz(s).Y;
    if (!(Y > 0.0))
        return Spectrum{};
    return (lux / Y) * s;
}

Spectrum planckianSpectrum(double kelvin) {
    return sampledSpectrum([kelvin](double nm) { return planck(nm, kelvin); });
}

// The tables end at 770, 780 or 830 nm; beyond them:
//  - A is by definition a blackbody of 2856 K (with c2 = 1.4388e-2 m K): the
//    same law continues it, scaled to meet the table's last sample.
//  - E has equal power at every wavelength, by definition.
//  - The D series (D50, D55, D65, D75, D93 and the daylight of any colour
//    temperature) are phases of daylight, whose infrared is the smooth
//    continuum of sunlight: a blackbody at the illuminant's correlated colour
//    temperature (D65 6504 K), scaled to the table's mean over its last 50 nm
//    (the table's last samples dip with the atmosphere's absorption bands, so
//    a single sample would set the level by chance). The water bands of real
//    daylight in the infrared are left out.
//  - The LED lamps' deep red is the tail of their phosphor (or red LED),
//    which falls off smoothly: it goes on falling as it does over the table's
//    last 50 nm, an exponential through the table's values 50 nm before its
//    end and at its end.
//  - The fluorescent lamps' light comes from phosphors whose bands end in the
//    deep red, and the discharge's own infrared lines are weak; B and C are A
//    seen through liquid filters of copper sulphate, which absorbs the near
//    infrared; for the high-pressure lamps no table goes beyond 780 nm, so
//    their infrared lines (sodium's at 819 nm) are left out. All of these
//    tables' last value decays with a 1/e length of 25 nm, a small tail and
//    no lines.
namespace {

Spectrum extendedTable(const SpectralTable& table, std::string_view name,
                       std::optional<double> daylightKelvin) {
    const double end = table.lastNm();
    std::function<double(double)> beyond;
    if (name == "A") {
        const double scale = table.at(end) / planck(end, 2856.0);
        beyond = [scale](double nm) { return scale * planck(nm, 2856.0); };
    } else if (name == "E") {
        const double level = table.at(end);
        beyond = [level](double) { return level; };
    } else if (daylightKelvin) {
        const double kelvin = *daylightKelvin;
        double tableSum = 0.0, planckSum = 0.0;
        for (double nm = end - 50.0; nm <= end; nm += 1.0) {
            tableSum += table.at(nm);
            planckSum += planck(nm, kelvin);
        }
        const double scale = tableSum / planckSum;
        beyond = [scale, kelvin](double nm) { return scale * planck(nm, kelvin); };
    } else if (name.starts_with("LED-")) {
        const double last = table.at(end), before = table.at(end - 50.0);
        const double length = last > 0.0 && before > last ? 50.0 / std::log(before / last) : 25.0;
        beyond = [last, end, length](double nm) { return last * std::exp(-(nm - end) / length); };
    } else {
        const double last = table.at(end);
        beyond = [last, end](double nm) { return last * std::exp(-(nm - end) / 25.0); };
    }
    return sampledSpectrum([&](double nm) { return nm <= end ? table.at(nm) : beyond(nm); });
}

}  // namespace

std::optional<Spectrum> illuminantSpectrum(std::string_view name) {
    const std::optional<SpectralTable> table = illuminantTable(name);
    if (!table)
        return std::nullopt;
    return extendedTable(*table, name, namedDaylightKelvin(name));
}

std::optional<Spectrum> daylightSpectrum(double kelvin) {
    const std::optional<SpectralTable> table = daylightTable(kelvin);
    if (!table)
        return std::nullopt;
    return extendedTable(*table, {}, kelvin);
}

Spectrum whiteLedSpectrum(const WhiteLed& led) {
    return sampledSpectrum([&led](double nm) {
        return led.pumpPeak * gaussian(nm, led.pumpNm, led.pumpFwhmNm) +
               splitGaussian(nm, led.phosphorNm, led.phosphorShortFwhmNm, led.phosphorLongFwhmNm);
    });
}

std::optional<Spectrum> ledSpectrum(std::string_view name) {
    if (name == kLedNames[0])
        return whiteLedSpectrum(kWarmWhiteLed);
    if (name == kLedNames[1])
        return whiteLedSpectrum(kCoolWhiteLed);
    return std::nullopt;
}

// The white a light of chromaticity xy is made from: the CIE's typical
// phosphor-converted white LEDs LED-B1 to LED-B5 (2733 K to 6598 K), the two
// nearest in reciprocal colour temperature mixed (at equal luminance), the
// nearest one below or above their range; with 2 % (of its luminance) of a
// blackbody of the light's colour temperature, broadband light such as
// every real lamp has a little of, which lets the tilt reach the violet and
// the deep red.
namespace {

Spectrum whiteBase(double kelvin) {
    struct Led {
        std::string_view name;
        double kelvin;
    };
    static constexpr std::array<Led, 5> kLeds{{{"LED-B1", 2733.0},
                                               {"LED-B2", 2998.0},
                                               {"LED-B3", 4103.0},
                                               {"LED-B4", 5109.0},
                                               {"LED-B5", 6598.0}}};
    const auto unit = [](const Spectrum& s) { return withIlluminance(s, 1.0); };
    std::size_t upper = 0;
    while (upper < kLeds.size() && kLeds[upper].kelvin < kelvin)
        ++upper;
    Spectrum white;
    if (upper == 0 || upper == kLeds.size()) {
        white = unit(*illuminantSpectrum(kLeds[upper == 0 ? 0 : kLeds.size() - 1].name));
    } else {
        const Led& lo = kLeds[upper - 1];
        const Led& hi = kLeds[upper];
        const double share = (1e6 / lo.kelvin - 1e6 / kelvin) / (1e6 / lo.kelvin - 1e6 / hi.kelvin);
        white = (1.0 - share) * unit(*illuminantSpectrum(lo.name)) +
                share * unit(*illuminantSpectrum(hi.name));
    }
    // The broadband light fades beyond 700 nm as the LEDs' tails do.
    Spectrum broadband = unit(planckianSpectrum(kelvin));
    const std::size_t red = gridIndex(700.0);
    for (std::size_t i = red + 1; i < kSpectrumSamples; ++i)
        broadband.values[i] =
            broadband.values[red] * std::exp(-(Spectrum::wavelength(i) - 700.0) / 38.0);
    return white + 0.02 * broadband;
}

}  // namespace

std::optional<Spectrum> chromaticitySpectrum(Chromaticity xy) {
    if (!(xy.x > 0.0) || !(xy.y > 0.0) || !(xy.x + xy.y < 1.0))
        return std::nullopt;
    // A light made for a colour (an LED luminaire, a filtered lamp): a white
    // LED of the nearest colour temperature, tilted over the visible up to
    // kTiltEndNm, where t runs smoothly from about -1.5 at 380 nm through 0
    // at 560 nm to 1.2 at 700 nm; beyond it the white's own deep-red tail
    // goes on at the tilt's last factor. So the tilt cannot buy the colour
    // with power in the deep red and the infrared, where the eye sees next to
    // nothing and silicon sees most.
    const Spectrum base = whiteBase(nearestKelvin(xy));
    constexpr double kTiltEndNm = 700.0;
    const Spectrum t =
        sampledSpectrum([](double nm) { return 2.2 * std::tanh((nm - 560.0) / 220.0); });
    const std::size_t tiltEnd = gridIndex(kTiltEndNm);
    const auto tilted = [&](double a, double b) {
        double top = -HUGE_VAL;
        for (std::size_t i = 0; i <= tiltEnd; ++i)
            top = std::max(top, a * t.values[i] + b * t.values[i] * t.values[i]);
        Spectrum s;
        for (std::size_t i = 0; i < kSpectrumSamples; ++i) {
            const double u = t.values[std::min(i, tiltEnd)];
            s.values[i] = base.values[i] * std::exp(a * u + b * u * u - top);
        }
        return s;
    };
    const std::optional<std::array<double, 2>> ab = solveChromaticity(tilted, xy, {0.0, 0.0});
    if (!ab)
        return std::nullopt;
    return tilted((*ab)[0], (*ab)[1]);
}

// The display is a liquid-crystal panel: the 6000 K white LED as its
// backlight behind three absorbing colour filters, each letting a little of
// the other colours through (its floor), which is what keeps the primaries
// as unsaturated as sRGB's. The filters' edges and floors were solved for the
// sRGB primaries (R 0.64, 0.33; G 0.30, 0.60; B 0.15, 0.06):
//   red    passes above 621.2 nm, floor 0.62 %
//   green  passes 492.5 to 572.5 nm, floor 2.58 %
//   blue   passes below 507.9 nm (an edge 8.2 nm wide), floor 0.5 %
// and each primary is then weighted so that the three at full drive give the
// D65 white (0.3127, 0.3290) at 1 lux.
const ScreenPrimaries& screenPrimaries() {
    static const ScreenPrimaries primaries = [] {
        const Spectrum backlight = whiteLedSpectrum(kCoolWhiteLed);
        const auto filtered = [&backlight](auto transmission) {
            Spectrum s = backlight;
            for (std::size_t i = 0; i < kSpectrumSamples; ++i)
                s.values[i] *= transmission(Spectrum::wavelength(i));
            return s;
        };
        ScreenPrimaries p{
            filtered([](double nm) { return 0.0062 + 0.9938 * rise(nm, 621.2, 12.0); }),
            filtered([](double nm) {
                return 0.0258 + 0.9742 * rise(nm, 492.5, 12.0) * (1.0 - rise(nm, 572.5, 12.0));
            }),
            filtered([](double nm) { return 0.005 + 0.995 * (1.0 - rise(nm, 507.9, 8.2)); }),
        };
        // Weights w with sum of w_i XYZ_i = the white: Cramer's rule.
        const Xyz r = spectrumXyz(p.red), g = spectrumXyz(p.green), b = spectrumXyz(p.blue);
        const Xyz white = xyzFromChromaticity({0.3127, 0.3290}, 1.0);
        const auto det = [](const Xyz& c0, const Xyz& c1, const Xyz& c2) {
            return c0.X * (c1.Y * c2.Z - c2.Y * c1.Z) - c1.X * (c0.Y * c2.Z - c2.Y * c0.Z) +
                   c2.X * (c0.Y * c1.Z - c1.Y * c0.Z);
        };
        const double d = det(r, g, b);
        p.red *= det(white, g, b) / d;
        p.green *= det(r, white, b) / d;
        p.blue *= det(r, g, white) / d;
        return p;
    }();
    return primaries;
}

Spectrum screenSpectrum(std::int32_t packed, double whiteLux) {
    const auto linear = [packed](int shift) {
        const double c = static_cast<double>((packed >> shift) & 0xFF) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const ScreenPrimaries& p = screenPrimaries();
    return whiteLux * (linear(0) * p.red + linear(8) * p.green + linear(16) * p.blue);
}

std::optional<Spectrum> lightSpectrum(const LightSource& light) {
    std::optional<Spectrum> shape;
    switch (light.kind) {
        case LightSource::Kind::Planckian:
            shape = planckianSpectrum(light.kelvin);
            break;
        case LightSource::Kind::Illuminant:
            shape = illuminantSpectrum(light.illuminant);
            break;
        case LightSource::Kind::Daylight:
            shape = daylightSpectrum(light.kelvin);
            break;
        case LightSource::Kind::Chromaticity:
            shape = chromaticitySpectrum(light.xy);
            break;
        case LightSource::Kind::Led:
            shape = ledSpectrum(light.illuminant);
            break;
        case LightSource::Kind::Screen:
            return Spectrum{};
    }
    if (!shape)
        return std::nullopt;
    return withIlluminance(*shape, light.lux);
}

}  // namespace chroma::sim
