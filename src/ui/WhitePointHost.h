// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// What the white point window needs of the main window. The main window
// implements it; the white point window never includes the main window.

#include "Measurement.h"
#include "SrgbMatrix.h"

namespace chroma {

class WhitePointHost {
  public:
    virtual ~WhitePointHost() = default;

    // The value of a slot (Slot, Measurement.h) as now shown: Red, Green,
    // Blue the averaged channels; X, Y, Z. May throw for a slot outside 0..22.
    virtual double getMeas(int slot) const = 0;

    // The "CCM: sRGB" matrix: identity (XYZ = 1000 × channels), or a fit.
    virtual void clrSrgbMtrx2() = 0;
    virtual void setSrgbMtrx2(const Matrix34& m) = 0;
    // Puts a fitted matrix in force together with the range index its
    // channels were read in. The channels of the ranges differ by the card's
    // calibration (range factor, card gain, transform), so a reading taken in
    // another range is brought into that range before the matrix applies.
    virtual void setFittedSrgbMtrx(const Matrix34& m, int fittedRange) = 0;

    // Holds the sensor's range until releaseRange: the range the user fixed,
    // or the high range when ranging is automatic (it takes any screen's
    // white). Returns the range index held.
    virtual int holdRange() = 0;
    // Automatic ranging again when it was on before holdRange.
    virtual void releaseRange() = 0;

    // Set the check boxes cbCCMselect ("CCM: sRGB" mode) and cbFilter
    // (averaging), running their click handlers.
    virtual void setCCMselect(bool checked) = 0;
    virtual void setFilter(bool checked) = 0;
    // Select index 0 "uv", 1 "xy" or 2 "Bars" in cmbDisplay.
    virtual void selectDisplay(int index) = 0;

    // Trip level of the three averagers: raised while the patch keeps
    // changing colour, back to the default afterwards.
    virtual void setMPAtrip(double trip) = 0;
    virtual void resetMPAtrip() = 0;

    // Waits ms milliseconds while the measurement keeps running (the main
    // window sleeps and lets the interface process pending events).
    virtual void waitMs(int ms) = 0;
};

}  // namespace chroma
