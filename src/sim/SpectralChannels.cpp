// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "SpectralChannels.h"

#include <cmath>

namespace chroma::sim {
namespace {

constexpr double kPhotonNmEv = 1239.84;  // h c / e, in nm eV

// A smooth edge from 0 to 1, half way at edgeNm, over about 4 widthNm.
double rise(double nm, double edgeNm, double widthNm) {
    return 1.0 / (1.0 + std::exp(-(nm - edgeNm) / widthNm));
}

double fall(double nm, double edgeNm, double widthNm) {
    return 1.0 - rise(nm, edgeNm, widthNm);
}

}  // namespace

// Absorption above the indirect band edge, alpha = A (E - Eg)^2 with
// A = 4750 /cm/eV^2, follows silicon's from 600 nm to 1050 nm to within some
// 20 % (about 4200 /cm at 600 nm, 300 /cm at 900 nm, 60 /cm at 1000 nm); its
// band edge is put at 1100 nm. In the blue, where all light is absorbed,
// carriers made near the surface are lost in some measure: 45 % at 380 nm, fading
// with a 70 nm length.
Spectrum siliconResponsivity() {
    constexpr double edgeEv = kPhotonNmEv / kSpectrumLastNm;
    constexpr double absorptionPerCmEv2 = 4750.0;
    constexpr double depthCm = 0.02;
    constexpr double internalEfficiency = 0.85;
    return sampledSpectrum([](double nm) {
        const double ev = kPhotonNmEv / nm;
        if (ev <= edgeEv)
            return 0.0;
        const double alpha = absorptionPerCmEv2 * (ev - edgeEv) * (ev - edgeEv);
        const double absorbed = -std::expm1(-alpha * depthCm);
        const double surface = 1.0 - 0.45 * std::exp(-(nm - kSpectrumFirstNm) / 70.0);
        return internalEfficiency * (nm / kPhotonNmEv) * absorbed * surface;
    });
}

// Dye filters: a floor of 2 % everywhere, a pass band made of smooth edges and
// the return to transparency in the near infrared that organic dyes show:
//   blue   60 % from 385 nm to 473 nm, back to 90 % above 805 nm
//   green  85 % from 511 nm to 594 nm, back to 90 % above 760 nm
//   red    93 % above 556 nm (and through the infrared)
// The half-height points are those listed; the edges are 9 to 22 nm wide
// (logistic scale). They are chosen, with the coating's edges, for a sensor
// meant to read colour: each colour matching function is close to a sum of
// the three channels (x-bar's long lobe from red and green, its short one and
// z-bar from blue, y-bar mostly from green), as near as broad dyes on silicon
// come. The blue dye passes less than the others, as blue dyes do, which
// with silicon's weak blue response makes blue the least sensitive channel.
const DyeTransmissions& dyeTransmissions() {
    static const DyeTransmissions dyes{
        sampledSpectrum([](double nm) { return 0.02 + 0.93 * rise(nm, 556.0, 9.0); }),
        sampledSpectrum([](double nm) {
            return 0.02 + 0.85 * rise(nm, 511.0, 14.0) * fall(nm, 594.0, 22.0) +
                   0.90 * rise(nm, 760.0, 20.0);
        }),
        sampledSpectrum([](double nm) {
            return 0.02 + 0.60 * rise(nm, 385.0, 10.0) * fall(nm, 473.0, 11.0) +
                   0.90 * rise(nm, 805.0, 22.0);
        }),
    };
    return dyes;
}

Spectrum colourCoating() {
    return sampledSpectrum(
        [](double nm) { return 0.02 + 0.98 * rise(nm, 423.0, 6.0) * fall(nm, 647.0, 6.0); });
}

const SpectralChannels& channelResponsivities() {
    static const SpectralChannels channels = [] {
        const Spectrum silicon = siliconResponsivity();
        const DyeTransmissions& dyes = dyeTransmissions();
        const Spectrum cut = colourCoating();
        SpectralChannels c;
        for (std::size_t i = 0; i < kSpectrumSamples; ++i) {
            const double si = silicon.values[i];
            const double coated = si * cut.values[i];
            const double r = dyes.red.values[i], g = dyes.green.values[i], b = dyes.blue.values[i];
            c.red.values[i] = coated * r;
            c.green.values[i] = coated * g;
            c.blue.values[i] = coated * b;
            c.infrared.values[i] = si * r * g * b;
        }
        return c;
    }();
    return channels;
}

ChannelIntegrals channelIntegrals(const Spectrum& light, double fromNm) {
    const SpectralChannels& c = channelResponsivities();
    return {integrateProduct(light, c.red, fromNm), integrateProduct(light, c.green, fromNm),
            integrateProduct(light, c.blue, fromNm), integrateProduct(light, c.infrared, fromNm)};
}

}  // namespace chroma::sim
