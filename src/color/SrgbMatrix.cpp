// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "SrgbMatrix.h"

namespace chroma {

void SrgbMatrix::clrSrgbMtrx2() {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m_[r][c] = (r == c) ? 1.0 : 0.0;
}

void SrgbMatrix::loadDefaultSrgb() {
    clrSrgbMtrx2();
    // Channel codes of the sensor to X, Y, Z (in thousands) for a typical
    // sRGB display; offsets stay 0.
    static constexpr double kDefault[3][3] = {
        {0.031986551, 0.01168329, 0.010195619},
        {0.001163933, 0.047129122, -0.010300622},
        {-0.009064751, -0.014937825, 0.081607197},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_[r][c] = kDefault[r][c];
}

void SrgbMatrix::setSrgbMtrx2(const Matrix34& mtrxIn) {
    m_ = mtrxIn;
}

std::array<double, 3> SrgbMatrix::toXyz(double red, double green, double blue) const {
    std::array<double, 3> xyz{};
    for (int r = 0; r < 3; ++r)
        xyz[r] = (m_[r][0] * red + m_[r][1] * green + m_[r][2] * blue + m_[r][3]) * 1000.0;
    return xyz;
}

}  // namespace chroma
