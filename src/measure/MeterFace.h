// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The points of the load sequence and of a read tick where a face of the
// meter (the main window, the headless run) runs steps of its own. The
// Meter runs the sequence and calls these at their places; a face's steps
// are its controls' handlers (the window) or a few lines (the headless run).

#include <cstdint>
#include <string>

#include "MeasurementCycle.h"

namespace chroma {

class MeterFace {
  public:
    virtual ~MeterFace() = default;

    // The settings now, as the face's controls (or its fixed choices) say.
    virtual CycleSettings settingsNow() = 0;
    // Waits for the sensor to settle after its input select changed; -1: the
    // read timer's interval. The read timer does not run meanwhile.
    virtual void settleWait(int ms = -1) = 0;
    // The input select written (all channels, or green only).
    virtual void channelsSelected(bool /*all*/) {}
    // The speed of the settings now put on the sensor (Meter::applySpeed),
    // with what the face shows of it.
    virtual void applySpeed() = 0;
    // The sensor was set up again after it lost its settings: range,
    // sensitivity and compensation sent anew, as the face's controls hold
    // them.
    virtual void settingsAgain() = 0;
    // The compensation box's text set (a carriage return at the end makes it
    // take the value at once).
    virtual void setCompensationText(const std::string& text) = 0;

    // ---- the load sequence ------------------------------------------------
    // Before the compensation of 10: what the face shows of the value now.
    virtual void showCompensationNow() {}
    // The read timer set to its interval and started (after a settle wait).
    virtual void startReadTimer() = 0;
    // After the speed: the face's own start-up (display, graphs, title).
    virtual void startUpShown() {}
    // Whether the white point window's patch is shown (else the screen is
    // black at the end of the load sequence).
    virtual bool patchShown() const { return false; }

    // ---- a read tick --------------------------------------------------------
    // A marker stored in the value slots when measuring starts (Clear) or
    // could not be started (Green).
    virtual void markSlot(Slot slot) = 0;
    // A reading made: the face shows it.
    virtual void showReading(const MeasurementCycle::Reading& /*reading*/) {}
    // The automatic range control chose a range (true: low).
    virtual void rangeChosen(bool /*low*/) {}
    // The sensitivity levels of the range now chosen, and that range again.
    virtual void sensitivityAgain() = 0;
    // The tick is done: a reading made, or none (the card did not answer).
    virtual void readingMarked(bool /*read*/) {}

    // ---- the calibration in force ---------------------------------------------
    // The factor applied to the shown lux, X, Y and Z.
    virtual void setDisplayScale(double /*scale*/) {}
    // The fuse-to-register step run by the face's calibration editor; false:
    // the face has none, and the start-up's calibration runs it.
    virtual bool fuseToRegister(std::int16_t /*enable*/) { return false; }
};

}  // namespace chroma
