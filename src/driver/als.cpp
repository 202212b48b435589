// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "als.h"

#include <memory>
#include <stdexcept>

#include "DriverControl.h"
#include "SensorChip.h"
#include "clsAlsVbDrv.h"

namespace chroma::als {

namespace {

// The RGB sensor's part name in the register-driver library's device list.
constexpr const char* kSensorPart = "TCX40210";

AlsDriver& driver() {
    AlsDriver* d = Facade::current().driver();
    if (d == nullptr)
        throw std::logic_error("als: no driver object selected");
    return *d;
}

}  // namespace

Facade::Facade() = default;
Facade::~Facade() = default;

void Facade::selectDriver(DriverControl& control, std::int16_t osVersionClass) {
    driver_ = &control;
    control.setI2cAddr(chip::kSensorAddress);
    control.setDevice(kSensorPart);
    if (osVersionClass > 32) {
        auto own = std::make_unique<clsAlsVbDrv>(control.hidTransport().usb());
        driver_ = own.get();
        ownDriver_ = std::move(own);
        ownDriver_->setAlsDll(control);
        ownDriver_->setI2cAddr(chip::kSensorAddress);
    } else {
        ownDriver_.reset();
        control.setI2cAddr(chip::kSensorAddress);
        control.setDevice(kSensorPart);
    }
}

AlsDriver* alsDriver() {
    return Facade::current().driver();
}

void selectDriver(DriverControl& control, std::int16_t osVersionClass) {
    Facade::current().selectDriver(control, osVersionClass);
}

std::int32_t alsGetRed(double& value) {
    return driver().dGetRed(value);
}
std::int32_t alsGetGreen(double& value) {
    return driver().dGetGreen(value);
}
std::int32_t alsGetBlue(double& value) {
    return driver().dGetBlue(value);
}

std::int32_t alsGetRange() {
    std::int32_t index = 0;
    driver().dGetRange(0, index);
    return index;
}
std::int32_t alsSetRange(std::int32_t index) {
    std::int32_t own = index;
    return driver().dSetRange(0, own);
}
std::int32_t alsGetNrange() {
    std::int32_t n = 0;
    driver().dGetNrange(0, n);
    return n;
}
void alsGetRangeList(std::span<std::int32_t> list) {
    driver().dGetRangeList(0, list);
}

std::int32_t alsGetResolution() {
    std::int32_t index = 0;
    driver().dGetResolution(0, index);
    return index;
}
std::int32_t alsSetResolution(std::int32_t& index) {
    return driver().dSetResolution(0, index);
}
std::int32_t alsGetNresolution() {
    std::int32_t n = 0;
    driver().dGetNresolution(0, n);
    return n;
}
void alsGetResolutionList(std::span<std::int32_t> list) {
    driver().dGetResolutionList(0, list);
}

std::int32_t alsEnable4x(std::int32_t& value) {
    return driver().dEnable4x(value);
}
std::int32_t alsSetInputSelect(std::int32_t value) {
    std::int32_t own = value;
    return driver().dSetInputSelect(0, own);
}
std::int32_t alsSetIRcomp(std::int32_t value) {
    return driver().dSetIRcomp(value);
}
std::int32_t alsGetIRcomp(std::int32_t& value) {
    return driver().dGetIRcomp(value);
}

clsEEprom& alsGetEEpromObj() {
    return driver().getEEpromObj();
}

void alsSelectSensor() {
    driver().setI2cAddr(chip::kSensorAddress);
}

void alsWriteField(std::uint8_t reg, std::uint8_t shift, std::uint8_t mask, std::uint8_t data) {
    driver().dWriteField(reg, shift, mask, data);
}

std::uint8_t alsReadField(std::uint8_t reg, std::uint8_t shift, std::uint8_t mask) {
    std::uint8_t data = 0;
    driver().dReadField(reg, shift, mask, data);
    return data;
}

std::uint32_t alsSetupLosses() {
    return driver().setupLosses();
}

}  // namespace chroma::als
