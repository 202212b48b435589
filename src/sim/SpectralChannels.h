// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The sensor's photodiodes seen spectrally: silicon under absorbing dye
// filters, one red, one green, one blue, and an infrared diode under all three
// dyes stacked, which pass together only in the near infrared. Responsivities
// are in A/W on the grid of Spectrum.h, so a light's spectral irradiance
// (W m^-2 nm^-1) gives each diode a photocurrent density in A/m^2.
//
// Like real dyes, the colour filters turn transparent again in the near
// infrared, and silicon is most sensitive there. A coating over the colour
// diodes stops most of it, but not all: an incandescent light still
// gives every colour channel an infrared share, which the infrared diode
// (without the coating) measures so that a scaled share of it can be taken
// off each channel.

#include "Spectrum.h"

namespace chroma::sim {

// Bare silicon: the photon energy, an absorption that grows as the square of
// the photon energy above the band edge (at 1100 nm) through a 200 um deep
// collecting layer, 85 % internal efficiency and a loss near the surface that
// bites at the shortest wavelengths. Highest near 950 nm, 0 from 1100 nm.
Spectrum siliconResponsivity();

struct DyeTransmissions {
    Spectrum red;
    Spectrum green;
    Spectrum blue;
};
// Each between 0 and 1; see SpectralChannels.cpp for the shapes.
const DyeTransmissions& dyeTransmissions();

// The colour diodes' coating, an interference filter that passes the visible
// the eye sees well: 2 % below 400 nm, half way at 423 nm, clear (above 97 %)
// from 440 nm to 630 nm, half way again at 647 nm and 2 % from 680 nm into
// the infrared. Its violet edge starts the blue channel where z-bar starts;
// its infrared cut ends the red channel's band as a camera's or an
// ambient-light sensor's: its response peaks near 620 nm.
Spectrum colourCoating();

struct SpectralChannels {
    Spectrum red;
    Spectrum green;
    Spectrum blue;
    Spectrum infrared;  // silicon under red, green and blue dyes stacked
};
// Silicon times each dye's transmission, and the coating for the colour
// diodes.
const SpectralChannels& channelResponsivities();

struct ChannelIntegrals {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double infrared = 0.0;
};

// Each channel's integral of light times responsivity (trapezoid rule, 1 nm)
// from fromNm to the end of the grid: from 380 nm the whole photocurrent
// density, from 700 nm the share of it the infrared gives.
ChannelIntegrals channelIntegrals(const Spectrum& light, double fromNm = kSpectrumFirstNm);

}  // namespace chroma::sim
