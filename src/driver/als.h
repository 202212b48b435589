// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The driver facade: the only way the application reaches the sensor. It holds
// the one driver object and gives each operation to exactly one of its
// methods. The facade checks nothing; the channel reads and the setters hand
// back the driver's status (0 success), which a caller may look at or leave:
// a failed channel read is not a reading, a failed setter may have left the
// sensor in its old setting or part way (see alsSetupLosses). With no driver
// object selected every operation throws std::logic_error.
//
// Whose variable the driver gets: alsSetRange, alsSetInputSelect,
// alsWriteField and alsReadField give the driver a copy of their own, so the
// caller's variables never change even when the driver reduces a value;
// alsSetResolution and alsEnable4x give the driver the caller's variable.

#include <cstdint>
#include <memory>
#include <span>

#include "AlsDriver.h"
#include "Installable.h"

namespace chroma {

class DriverControl;
class clsAlsVbDrv;

namespace als {

// What the facade holds: the driver object in force and, when the in-program
// driver is chosen, that driver. The free functions below work on the facade
// in force.
// current() and Installed: the Facade in force (see Installable).
class Facade : public Installable<Facade> {
  public:
    Facade();
    ~Facade();
    Facade(const Facade&) = delete;
    Facade& operator=(const Facade&) = delete;

    // Null until selectDriver.
    AlsDriver* driver() const { return driver_; }
    void selectDriver(DriverControl& control, std::int16_t osVersionClass);

  private:
    AlsDriver* driver_ = nullptr;
    std::unique_ptr<clsAlsVbDrv> ownDriver_;
};

// The current driver object; null until selectDriver.
AlsDriver* alsDriver();

// Chooses the driver object: the driver control, set to the sensor at 0x88 and
// the part TCX40210, or, when the operating system's class (probeOsVersion) is
// above 32, a new in-program RGB sensor driver over the control's HID
// transport that borrows the control's lists and EEPROM object.
void selectDriver(DriverControl& control, std::int16_t osVersionClass);

std::int32_t alsGetRed(double& value);
std::int32_t alsGetGreen(double& value);
std::int32_t alsGetBlue(double& value);
std::int32_t alsGetRange();
std::int32_t alsSetRange(std::int32_t index);
std::int32_t alsGetNrange();
// Sized by the caller with alsGetNrange.
void alsGetRangeList(std::span<std::int32_t> list);
std::int32_t alsGetResolution();
std::int32_t alsSetResolution(std::int32_t& index);
std::int32_t alsGetNresolution();
void alsGetResolutionList(std::span<std::int32_t> list);
std::int32_t alsEnable4x(std::int32_t& value);
std::int32_t alsSetInputSelect(std::int32_t value);
std::int32_t alsSetIRcomp(std::int32_t value);
std::int32_t alsGetIRcomp(std::int32_t& value);
clsEEprom& alsGetEEpromObj();
// Makes the sensor (bus address 0x88) the current bus device.
void alsSelectSensor();
void alsWriteField(std::uint8_t reg, std::uint8_t shift, std::uint8_t mask, std::uint8_t data);
std::uint8_t alsReadField(std::uint8_t reg, std::uint8_t shift, std::uint8_t mask);
// Grows each time what was set on the sensor may have been lost (the card
// opened anew, a write it refused or never confirmed, its answers coming back
// after a silence, a reply that answered no report): compare with the value seen when the sensor
// was last set up, and set it up again when it differs.
std::uint32_t alsSetupLosses();

}  // namespace als
}  // namespace chroma
