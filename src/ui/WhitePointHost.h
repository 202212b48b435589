#pragma once
// What the white point window needs of the main window. The main window
// implements it; the white point window never includes the main window.

#include "SrgbMatrix.h"

namespace chroma {

class WhitePointHost {
  public:
    virtual ~WhitePointHost() = default;

    // slotValues[slot] as now shown: 0..2 the averaged red, green, blue;
    // 11..13 X, Y, Z. May throw for a slot outside 0..22.
    virtual double getMeas(int slot) const = 0;

    // The "CCM: sRGB" matrix: identity (XYZ = 1000 × channels), or a fit.
    virtual void clrSrgbMtrx2() = 0;
    virtual void setSrgbMtrx2(const Matrix34& m) = 0;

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
