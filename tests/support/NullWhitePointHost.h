// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// A white point window with no main window behind it: nothing is measured,
// every request of the window is taken and does nothing, and the range it
// holds is the one given.
#include "WhitePointHost.h"

namespace chroma::test {

class NullWhitePointHost final : public WhitePointHost {
  public:
    explicit NullWhitePointHost(int heldRange = 0) : heldRange_(heldRange) {}
    double getMeas(int) const override { return 0.0; }
    void clrSrgbMtrx2() override {}
    void setSrgbMtrx2(const Matrix34&) override {}
    void setFittedSrgbMtrx(const Matrix34&, int) override {}
    int holdRange() override { return heldRange_; }
    void releaseRange() override {}
    void setCCMselect(bool) override {}
    void setFilter(bool) override {}
    void selectDisplay(int) override {}
    void setMPAtrip(double) override {}
    void resetMPAtrip() override {}
    void waitMs(int) override {}

  private:
    int heldRange_;
};

}  // namespace chroma::test
