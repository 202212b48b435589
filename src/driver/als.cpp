#include "als.h"

#include <memory>
#include <stdexcept>

#include "SensorChip.h"
#include "clsAlsVbDrv.h"
#include "ucALSusb.h"

namespace chroma::als {

namespace {

// The RGB sensor's part name in the register-driver library's device list.
constexpr const char* kSensorPart = "TCX40210";

struct Module {
    AlsDriver* driver = nullptr;
    std::unique_ptr<clsAlsVbDrv> ownDriver;  // when the in-program driver is chosen
};

Module& module() {
    static Module m;
    return m;
}

AlsDriver& driver() {
    if (module().driver == nullptr)
        throw std::logic_error("als: no driver object selected");
    return *module().driver;
}

}  // namespace

AlsDriver* alsDriver() {
    return module().driver;
}

void selectDriver(ucALSusb& control, std::int16_t osVersionClass) {
    Module& m = module();
    m.driver = &control;
    control.setI2cAddr(chip::kSensorAddress);
    control.setDevice(kSensorPart);
    if (osVersionClass > 32) {
        auto own = std::make_unique<clsAlsVbDrv>(control.hidTransport().usb());
        m.driver = own.get();
        m.ownDriver = std::move(own);
        m.ownDriver->setAlsDll(control);
        m.ownDriver->setI2cAddr(chip::kSensorAddress);
    } else {
        m.ownDriver.reset();
        control.setI2cAddr(chip::kSensorAddress);
        control.setDevice(kSensorPart);
    }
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
