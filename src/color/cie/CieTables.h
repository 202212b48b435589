// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Published colorimetric data: the CIE 1931 2-degree standard observer, the
// spectral power distributions of the CIE illuminants and the CIE daylight
// basis S0, S1, S2. The numbers are generated at build time from the CGATS
// files of Debian's colord-data package (the generated source names each file
// it read, and each value it corrects to the CIE's table).

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace chroma::cie {

// Values sampled at equal steps from firstNm to lastNm inclusive.
struct SampledCurve {
    double firstNm = 0.0;
    double lastNm = 0.0;
    std::span<const double> values;

    double stepNm() const {
        return values.size() > 1 ? (lastNm - firstNm) / static_cast<double>(values.size() - 1)
                                 : 0.0;
    }
    // Linear interpolation between samples; 0 outside the sampled range.
    double at(double nm) const;
};

// The colour matching functions x-bar, y-bar, z-bar.
struct ColourMatchingFunctions {
    SampledCurve x;
    SampledCurve y;
    SampledCurve z;
};

struct NamedSpectrum {
    std::string_view name;  // "A", "B", "C", "D50", "D55", "D65", "D93", "E", "F1" ... "F12"
    SampledCurve spectrum;  // relative spectral power
};

// The mean daylight spectrum S0 and its two characteristic vectors S1, S2
// (300 to 830 nm at 5 nm), from which the CIE D series is made:
//   S(lambda) = S0(lambda) + M1 S1(lambda) + M2 S2(lambda).
struct DaylightBasis {
    SampledCurve s0;
    SampledCurve s1;
    SampledCurve s2;
};

const ColourMatchingFunctions& cie1931TwoDegree();
const DaylightBasis& cieDaylightBasis();

// Every illuminant held, and one by name (exact, upper case as above).
std::span<const NamedSpectrum> cieIlluminants();
std::optional<SampledCurve> cieIlluminant(std::string_view name);

}  // namespace chroma::cie
