// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The card's calibration put in force at start-up without the calibration
// editor's window: the memory object starts from a version-2 layout bound to
// two record boxes of its own, the card memory is probed (a memory chosen
// before first, see probeCardCalibration) and its pages loaded into the
// target; with no card memory the shipped default file is read instead.
//
// The fuse-to-register step a load may ask for (cmdFuse2Reg_Enable) copies
// the sensor's fused gain trims into its trim register through the driver
// facade, as the editor's button does.

#include <array>
#include <cstdint>
#include <memory>

#include "FacadeSensorRegisters.h"
#include "PageBus.h"
#include "SensorRegisterBus.h"
#include "TextHolder.h"

namespace chroma {

class CalibrationLoadTarget;
class ColourCorrection;
class clsEEprom;

namespace chip {
class RgbSensorProgram;
}

class StartUpCalibration final : private EepromCallbackForm {
  public:
    StartUpCalibration(clsEEprom& eeprom, CalibrationLoadTarget& target,
                       ColourCorrection& correction);
    ~StartUpCalibration() override;
    StartUpCalibration(const StartUpCalibration&) = delete;
    StartUpCalibration& operator=(const StartUpCalibration&) = delete;

    // Probes the card memory and puts its calibration (or the default file's)
    // in force.
    void run();
    // The fused gain trims copied into the trim register (enable != 0) or the
    // register cleared, then the fused trims in force again.
    void fuseToRegister(std::int16_t enable);

  private:
    void readCard();
    void reloadCalibration();
    void setEEpromObjs() override;
    chip::RgbSensorProgram& trims();
    void enterTestMode();
    void chooseTrims(bool fromRegister);

    clsEEprom& eeprom_;
    CalibrationLoadTarget& target_;
    ColourCorrection& correction_;
    std::array<StringTextHolder, 7> recordBoxes_;
    FacadeSensorRegisters sensor_;
    std::unique_ptr<SensorRegisterBus> trimBus_;
    std::unique_ptr<chip::RgbSensorProgram> trims_;
};

}  // namespace chroma
