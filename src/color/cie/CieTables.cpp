// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "CieTables.h"

#include <cmath>

namespace chroma::cie {

double SampledCurve::at(double nm) const {
    if (values.empty() || nm < firstNm || nm > lastNm)
        return 0.0;
    const double step = stepNm();
    if (step <= 0.0)
        return values.front();
    const double position = (nm - firstNm) / step;
    const auto index = static_cast<std::size_t>(std::floor(position));
    if (index + 1 >= values.size())
        return values.back();
    const double fraction = position - static_cast<double>(index);
    return values[index] + fraction * (values[index + 1] - values[index]);
}

std::optional<SampledCurve> cieIlluminant(std::string_view name) {
    for (const NamedSpectrum& entry : cieIlluminants())
        if (entry.name == name)
            return entry.spectrum;
    return std::nullopt;
}

}  // namespace chroma::cie
