// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The uncertainty of one reading: each channel's noise (the standard
// deviation of one reading, as the averager keeps it) and the number of
// readings averaged, carried through the conversion's own Jacobian to the
// standard uncertainty (one σ) of lux, x, y, u′v′, CCT and Duv, and the
// ellipses in xy and uv that hold the chromaticity's scatter.
//
// First order (the GUM's law of propagation, JCGM 100:2008 5.1.2): with the
// channels' covariance C (diagonal: the channels' noises are independent),
// the X, Y, Z covariance is  Σ = J C Jᵀ,  J the conversion's 3 × 3 Jacobian
// (the calibration's matrix times range factor and card gain, or a central
// difference through any conversion); each result r = f(X, Y, Z) then has
//   σ_r² = ∇f Σ ∇fᵀ
// with the gradients of x = X / (X + Y + Z), y = Y / (X + Y + Z),
// u = 4X / (X + 15Y + 3Z) and v = 6Y / (X + 15Y + 3Z) written out, and those
// of CCT and Duv taken by central differences in x, y through Robertson's
// method (the search's results are whole kelvin, a staircase that has no
// slope to take).

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "CalibrationTable.h"
#include "Measurement.h"

namespace chroma {

using Covariance2 = std::array<std::array<double, 2>, 2>;
using Covariance3 = std::array<std::array<double, 3>, 3>;
using Jacobian3 = std::array<std::array<double, 3>, 3>;  // row: X, Y, Z; column: red, green, blue

// One reading's channels and their noise.
struct ChannelNoise {
    std::array<double, 3> channels{};  // red, green, blue in range units (the mean when averaged)
    std::array<double, 3> sigma{};     // the standard deviation of one reading, range units
    int readings = 1;                  // how many readings the channels are the mean of
    // One conversion code in range units (full scale over the largest code);
    // 0 when not known. A channel's σ is never taken below the rounding's
    // own, one code over √12: identical readings do not make a reading exact.
    double codeStep = 0.0;
};

// σ of one reading in range units from the averager's noise (the standard
// deviation over the n readings in its ring in percent of their mean, the
// root of the mean square: n in the denominator), made the sample standard
// deviation by Bessel's factor √(n / (n − 1)). n below 2 gives 0 (one
// reading shows no scatter).
std::array<double, 3> channelSigma(const std::array<double, 3>& mean,
                                   const std::array<double, 3>& noisePercent, int n);

// An ellipse around a chromaticity: semi-axes and the angle of the major
// axis from the first coordinate's axis (x or u), radians in (−π/2, π/2].
struct Ellipse {
    double semiMajor = 0.0;
    double semiMinor = 0.0;
    double angle = 0.0;
};

// The ellipse k σ of a 2 × 2 covariance: semi-axes k √λ of its eigenvalues
// λ1 ≥ λ2, the major axis along the first eigenvector. k = 2 holds 86 % of a
// normal scatter (1 − e^(−k²/2)).
Ellipse covarianceEllipse(const Covariance2& covariance, double k = 2.0);

struct ReadingUncertainty {
    Xyz xyz;  // the reading
    Covariance3 xyzCovariance{};
    double lux = 0.0;  // σ of lux (= Y)
    // With a chromaticity (X + Y + Z above 0):
    std::optional<double> x;
    std::optional<double> y;
    // The root of the summed variances of u′ and v′ (CIE 1976, u′ = u,
    // v′ = 1.5 v): the rms distance of the readings from the point.
    std::optional<double> uvPrime;
    std::optional<Covariance2> xyCovariance;
    std::optional<Covariance2> uvCovariance;  // CIE 1960 u, v
    std::optional<Ellipse> xyEllipse;         // 2 σ
    std::optional<Ellipse> uvEllipse;         // 2 σ, CIE 1960 u, v
    // Where the reading has a CCT (cctDuvInRange):
    std::optional<double> cct;  // kelvin
    std::optional<double> duv;
};

// Channels to X, Y, Z.
using XyzConversion = std::function<Xyz(const std::array<double, 3>&)>;

// The calibration page's conversion as a matrix: transform × range factor ×
// card gain of the range index (clamped to 0..2 as the conversion clamps it).
// The floor at 0 is left out: a floored reading has no slope.
Jacobian3 calibrationJacobian(const CalibrationTable& table, int rangeIndex);
// The Jacobian of any conversion by central differences about channels, each
// channel stepped by its σ (or, for a σ of 0, a millionth of its value).
Jacobian3 numericJacobian(const XyzConversion& toXyz, const std::array<double, 3>& channels,
                          const std::array<double, 3>& steps);

// The propagation with the conversion's Jacobian given; xyz is the reading's.
ReadingUncertainty propagateUncertainty(const Xyz& xyz, const Jacobian3& jacobian,
                                        const ChannelNoise& noise);
// The propagation through a conversion (its Jacobian by central differences).
ReadingUncertainty propagateUncertainty(const XyzConversion& toXyz, const ChannelNoise& noise);

// The log's uncertainty columns, to follow its flags column.
inline constexpr const char* kUncertaintyCsvHeader = "u_lux,u_x,u_y,u_uv,u_cct,u_duv";
// Their fields (no leading comma), each number with the digits that read it
// back; an empty field for what the reading does not have.
std::string uncertaintyCsvFields(const ReadingUncertainty& u);
std::string uncertaintyCsvFields(const ReadingUncertainty& u,
                                 const std::function<std::string(double)>& number);

}  // namespace chroma
