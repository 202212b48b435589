// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Chromaticity, correlated colour temperature and distance from the
// Planckian locus.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace chroma {

// CIE 1931 x, y from X, Y, Z: x = X / (X + Y + Z), y = Y / (Y + X + Z).
// No result when the sum is 0 or the result is not finite.
std::optional<double> chromaX(double X, double Y, double Z);
std::optional<double> chromaY(double X, double Y, double Z);

// CIE 1960 UCS from CIE 1931 xy:
//   d = -2x + 12y + 3;  u = 4x / d;  v = 6y / d
// which = 0 gives u, any other value v. No result when d is 0.
std::optional<double> xyToUv(double x, double y, std::int16_t which);

// The Planckian locus in CIE 1960 UCS at T kelvin, Krystek's rational
// approximation (M. Krystek, "An algorithm to calculate correlated colour
// temperature", Color Research & Application 10 (1985) 38-40):
//   u(T) = (0.860117757 + 1.54118254e-4 T + 1.28641212e-7 T²)
//        / (1 + 8.42420235e-4 T + 7.08145163e-7 T²)
//   v(T) = (0.317398726 + 4.22806245e-5 T + 4.20481691e-8 T²)
//        / (1 - 2.89741816e-5 T + 1.61456053e-7 T²)
// which = 0 gives u, any other value v. Valid 1000 K to 15000 K.
std::optional<double> planckUv(std::int16_t T, std::int16_t which);

// CCT (which = 0) or Duv (which != 0) of the point x, y by a halving search
// along the Planckian locus between 1500 K and 15000 K in whole kelvin:
// 14 passes compare the squared uv distance at offset + n and offset + n - 1
// and move up when the upper one is nearer or equally near. A CCT at an end
// of the range comes back negated (-1500, -15000). Duv is the distance to the
// locus at the temperature found, positive above the locus (on the side of
// higher v, along its normal there: see sideOfLocus) and negative below it.
// A step that faults inside the search leaves its variable as it was. No
// result only for x or y that are not finite.
std::optional<double> cctDuv(double x, double y, std::int16_t which);
struct CctDuvResult {
    double cct;
    double duv;
};
// Which side of the Planckian locus the point u, v lies on, seen from the
// locus at T kelvin (a whole number): +1 above, -1 below, 0 on the normal's
// foot line. The normal is taken perpendicular to the locus's direction
// there, which comes from the locus at T - 1 and T + 1. "Above" is the side
// of higher v, where the greenish whites lie (CIE 015's sign of Duv); along
// the normal, not in u alone, since below about 1710 K v still rises with the
// temperature and a point below the locus can have the smaller u. None when
// the locus cannot be had at T.
std::optional<double> sideOfLocus(double u, double v, double T);
// Both results of the one search cctDuv makes (CCT ends negated as there).
std::optional<CctDuvResult> cctDuvSearch(double x, double y);

// The chromaticity domain: the x, y of tristimulus values that are not
// negative, the triangle x >= 0, y >= 0, x + y <= 1 (z = 1 - x - y >= 0).
bool inChromaticityDomain(double x, double y);

// The same triangle in CIE 1960 u, v. With x = 3u / (2u - 8v + 4) and
// y = 2v / (2u - 8v + 4) its corners (0, 0), (1, 0), (0, 1) go to (0, 0),
// (4, 0), (0, 0.4), and x + y <= 1 becomes u + 10v <= 4.
bool inUvDomain(double u, double v);

// The distance of two chromaticities in the CIE 1976 u′v′ diagram (CIE
// 15:2004), from their CIE 1960 u, v: u′ = u, v′ = 1.5 v, so
//   Δu′v′ = sqrt((u2 - u1)² + (1.5 (v2 - v1))²).
double uvPrimeDistance(double u1, double v1, double u2, double v2);

// The ends of the CCT search in kelvin. A CCT has a meaning only strictly
// between them: cctDuv cannot tell a point at an end from one beyond it.
inline constexpr double kCctSearchLowest = 1500.0;
inline constexpr double kCctSearchHighest = 15000.0;
bool cctInSearchRange(double cct);

// A CCT means nothing for a light farther than 0.05 from the Planckian locus
// in CIE 1960 u, v (CIE 015: Duv beyond ±0.05): a coloured light, such as
// an sRGB green or a 530 nm LED, is no shade of white.
inline constexpr double kDuvLimit = 0.05;
bool duvWithinLimit(double duv);

// CCT and Duv of x, y where they have a meaning: the point lies in the
// chromaticity domain, the search ends strictly inside its range and |Duv|
// is at most kDuvLimit. Both come from cctDuv. No result otherwise (a deep
// red or blue, a green, a point outside the domain, x or y not finite).
std::optional<CctDuvResult> cctDuvInRange(double x, double y);

// CCT and Duv by Robertson's method (A. R. Robertson, "Computation of
// correlated color temperature and distribution temperature", Journal of the
// Optical Society of America 58 (1968) 1528-1535; the table of
// isotemperature lines as in Wyszecki and Stiles, Color Science, 2nd ed.,
// Table 1(3.11)): 31 isotemperature lines, at 0 to 600 reciprocal
// megakelvin, each with the point u_i, v_i where it crosses the Planckian
// locus in CIE 1960 UCS and its slope t_i there. The signed distance of the
// point from line i is
//   d_i = ((v - v_i) - t_i (u - u_i)) / sqrt(1 + t_i²),
// and between the two adjacent lines where d changes sign the reciprocal
// temperature is interpolated in proportion to the distances:
//   1e6 / T = m_i + (m_{i+1} - m_i) d_i / (d_i - d_{i+1}).
// Duv is the distance from the locus point interpolated in the same
// proportion, positive above the locus (higher v, CIE 015's sign). Not a
// whole number of kelvin. No result for a point beyond the table's ends
// (below 1667 K, or past the line of infinite temperature) or x, y not
// finite. A reference's CCT is computed so; the readings keep cctDuv.
std::optional<CctDuvResult> robertsonCctDuv(double x, double y);
// Robertson's CCT and Duv where they have a meaning: the point in the
// chromaticity domain and |Duv| at most kDuvLimit.
std::optional<CctDuvResult> robertsonCctDuvInRange(double x, double y);

// The table's lines: reciprocal megakelvin, u, v and slope t.
struct IsotemperatureLine {
    double mired;
    double u;
    double v;
    double t;
};
inline constexpr std::size_t kIsotemperatureLines = 31;
extern const IsotemperatureLine kRobertsonLines[kIsotemperatureLines];

}  // namespace chroma
