// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "StartUpCalibration.h"

#include <algorithm>
#include <exception>

#include "CalibrationProbe.h"
#include "FacadeSensorRegisters.h"
#include "LoadCalibration.h"
#include "MeasureLog.h"
#include "MessageBoxes.h"
#include "RgbSensorProgram.h"
#include "SensorRegisterBus.h"
#include "Steps.h"
#include "als.h"
#include "clsEEprom.h"

namespace chroma {

StartUpCalibration::StartUpCalibration(clsEEprom& eeprom, CalibrationLoadTarget& target,
                                       ColourCorrection& correction)
    : eeprom_(eeprom), target_(target), correction_(correction) {}

StartUpCalibration::~StartUpCalibration() = default;

void StartUpCalibration::run() {
    // a version-2 layout to start from, bound to the first two record boxes
    step([&] { eeprom_.newEEprom(2); });
    step([&] { eeprom_.setTBobj(&recordBoxes_[0], 0); });
    step([&] { eeprom_.setTBobj(&recordBoxes_[1], 1); });

    ProbeEnvironment hooks;
    hooks.readCard = [&] {
        readCard();
        return true;
    };
    const ProbeOutcome outcome = probeCardCalibration(eeprom_, hooks);
    if (outcome == ProbeOutcome::CardMemory) {
        setEEpromObjs();
        return;
    }
    // no card memory: the shipped default calibration. A card memory that
    // was there but broke off (the card unplugged part way) is told: the
    // readings are then not the card's own, which nothing else would show.
    step([&] { eeprom_.getFile({}, this); });
    reloadCalibration();
    if (outcome == ProbeOutcome::ReadFailed)
        eeprom_.messages().show("Card not read: " + eeprom_.cardReadFailure() +
                                    ".\r\nThe shipped default calibration is in force instead "
                                    "of the card's until the card is read again.",
                                MessageButtons::Ok);
}

void StartUpCalibration::readCard() {
    step([&] {
        eeprom_.getEEprom(this);
        if (eeprom_.version() == 4)
            eeprom_.setLegacyPageStep(true);
    });
    if (eeprom_.cardRead())
        step([&] {
            if (eeprom_.getEEpromVersion() != 0)
                setEEpromObjs();
        });
    reloadCalibration();
}

void StartUpCalibration::reloadCalibration() {
    for (std::int16_t page = 0; page < kCalibrationPages; ++page)
        step([&] { loadCalibration(page, eeprom_, target_, correction_); });
}

void StartUpCalibration::setEEpromObjs() {
    const int n = std::min<int>(eeprom_.getNrecords(), static_cast<int>(recordBoxes_.size()));
    for (int i = 0; i < n; ++i)
        eeprom_.setTBobj(&recordBoxes_[static_cast<std::size_t>(i)], static_cast<std::int16_t>(i));
}

// ---------------------------------------------------------------------------
// The fuse-to-register step: the fused gain trims copied into the trim
// register, which then gives the trims in force (none, 0, on version 3
// cards).

chip::RgbSensorProgram& StartUpCalibration::trims() {
    if (!trims_) {
        trimBus_ = std::make_unique<SensorRegisterBus>(&sensor_, lcMeasure);
        trims_ = std::make_unique<chip::RgbSensorProgram>(*trimBus_);
    }
    return *trims_;
}

void StartUpCalibration::enterTestMode() {
    try {
        // What the registers held may have been changed by the drivers since.
        trims().forgetAll();
        trims().openTestMode();
    } catch (const std::exception& e) {
        qCWarning(lcMeasure, "entering the sensor's test mode failed: %s", e.what());
    }
}

void StartUpCalibration::chooseTrims(bool fromRegister) {
    enterTestMode();
    trims().chooseTrimSource(fromRegister);
    trims().readTrimsInForce();
    trims().closeTestMode();
}

void StartUpCalibration::fuseToRegister(std::int16_t enable) {
    chooseTrims(false);  // the fused trims
    enterTestMode();
    trims().copyFusedTrims(enable != 0);
    chooseTrims(false);
}

}  // namespace chroma
