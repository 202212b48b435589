// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The state of one run of the meter: the driver layers' state (the bus, the
// register-driver library, the emulator's chip model and the facade's driver
// choice) and the colour state (the calibration in force and the sRGB
// converter with its grey reference). The start routine builds one before
// anything that measures and hands it to the main window (and through it to
// the measuring cycle) or to the headless run; while it lives, the free
// functions of those layers (als..., rgbToXyz, calibrationStore, xyzToSrgb,
// ...) forward to its objects.

#include "CalibrationTable.h"
#include "DriverSession.h"
#include "Srgb.h"

namespace chroma {

struct MeterSession {
    MeterSession()
        : previousColour_(installColourCorrection(&colour)),
          previousSrgb_(installSrgbConverter(&srgb)) {}
    ~MeterSession() {
        installColourCorrection(previousColour_);
        installSrgbConverter(previousSrgb_);
    }
    MeterSession(const MeterSession&) = delete;
    MeterSession& operator=(const MeterSession&) = delete;

    // First: made before and gone after everything that reaches the card.
    driver::DriverSession driver;
    ColourCorrection colour;
    SrgbConverter srgb;

  private:
    ColourCorrection* previousColour_;
    SrgbConverter* previousSrgb_;
};

}  // namespace chroma
