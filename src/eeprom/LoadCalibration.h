// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Copies the calibration in the EEPROM object into the calibration in force,
// one page (range index) at a time. The main window runs it for pages 0 to 4
// after every editor action; each step that fails is skipped.

#include <cstdint>
#include <string>

#include "CalibrationTable.h"
#include "clsEEprom.h"

namespace chroma {

// What loadCalibration needs of the main window (and, through it, of the
// calibration editor).
class CalibrationLoadTarget {
  public:
    virtual ~CalibrationLoadTarget() = default;
    // The image version as decimal text; the window title shows it.
    virtual void setEEpromVersionText(const std::string& text) = 0;
    // The editor's switch for the fuse-to-register controls (0 or 1); the
    // editor is created if it does not exist yet.
    virtual void cmdFuse2Reg_Enable(std::int16_t enable) = 0;
    // The table the page is copied into; loadCalibration then puts it in
    // force. The main window answers the calibration in force itself.
    virtual CalibrationTable& calibrationTable() = 0;
    // The factor applied to the shown lux, X, Y and Z.
    virtual void setDisplayScale(double scale) = 0;
    // The range index that the lux computation last stored.
    virtual std::int16_t currentRangeIndex() const = 0;
    // Sets the compensation box's text (a carriage return at the end makes
    // the box take the value at once).
    virtual void setCompensationText(const std::string& text) = 0;
};

// The one thing the calibration editor asks of the meter: copy one page
// (range index) of the EEPROM object's calibration into the calibration in
// force.
class CalibrationReloadForm {
  public:
    virtual ~CalibrationReloadForm() = default;
    virtual void loadCalibration(std::int16_t page) = 0;
};

void loadCalibration(std::int16_t page, const clsEEprom& eeprom, CalibrationLoadTarget& target,
                     ColourCorrection& correction);

}  // namespace chroma
