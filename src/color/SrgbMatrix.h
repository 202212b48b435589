// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The 3×4 matrix of the "CCM: sRGB" conversion: rows X, Y, Z; columns weight
// red, green, blue, and column 3 is an additive offset.
//   XYZ[r] = 1000 × (M[r][0]·red + M[r][1]·green + M[r][2]·blue + M[r][3])
// No clamping: a negative component stays negative.

#include <array>

namespace chroma {

using Matrix34 = std::array<std::array<double, 4>, 3>;

class SrgbMatrix {
  public:
    // All zero until loadDefaultSrgb runs.
    const Matrix34& values() const { return m_; }

    // Identity in the 3×3 part, offsets 0.
    void clrSrgbMtrx2();
    // Identity, then the built-in matrix for the card's sensor.
    void loadDefaultSrgb();
    void setSrgbMtrx2(const Matrix34& mtrxIn);

    std::array<double, 3> toXyz(double red, double green, double blue) const;

  private:
    Matrix34 m_{};
};

}  // namespace chroma
