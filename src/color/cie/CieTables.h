#pragma once
// Published colorimetric data: the CIE 1931 2-degree standard observer and the
// spectral power distributions of the CIE illuminants. The numbers are
// generated at build time from the CGATS files of Debian's colord-data package
// (the generated source names each file it read).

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
    std::string_view name;  // "A", "D50", "D65", "F1" ... "F12"
    SampledCurve spectrum;  // relative spectral power
};

const ColourMatchingFunctions& cie1931TwoDegree();

// Every illuminant held, and one by name (exact, upper case as above).
std::span<const NamedSpectrum> cieIlluminants();
std::optional<SampledCurve> cieIlluminant(std::string_view name);

}  // namespace chroma::cie
