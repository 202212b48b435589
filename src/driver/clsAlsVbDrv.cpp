#include "clsAlsVbDrv.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "SensorChip.h"
#include "Transfer.h"

namespace chroma {

clsAlsVbDrv::clsAlsVbDrv(transport::modHIDusb& hid)
    : hid_(hid),
      mode_{chip::kRegConfig, chip::kModeMask, 0},
      rangeField_{chip::kRegConfig, 1, 3},
      resolutionField_{chip::kRegConfig, 1, 4},
      fourX_{chip::kRegSpeed, 1, 2},
      eightBit_{chip::kRegSpeed, 1, 1} {}

int clsAlsVbDrv::setI2cAddr(int address) {
    // Without a card the transport keeps the address it had.
    if (!hid_.ensureCard())
        return 0;
    if (address < 0 || address > 255)
        throw std::overflow_error("setI2cAddr: address outside 0 to 255");
    std::vector<std::int32_t> none{0};
    hid_.DllCallBack(transport::kSetAddress, address, none);
    return 0;
}

// Clears the field in the shadow of its register, puts the masked value in and
// writes the whole byte. The caller's value becomes the masked one, which is
// how an index out of range is reduced before it is stored.
void clsAlsVbDrv::fieldWrite(const FieldDescriptor& field, std::int32_t& value) {
    if (field.shift > 7)
        return;
    const auto reg = static_cast<std::uint8_t>(field.reg);
    std::int32_t byte = shadow_[reg];
    byte &= 255 - ((field.mask << field.shift) & 0xFF);
    value &= field.mask;
    byte |= value << field.shift;
    byte &= 0xFF;
    hid_.writeByte(reg, static_cast<std::uint8_t>(byte));
    shadow_[reg] = static_cast<std::uint16_t>(byte);
}

void clsAlsVbDrv::openTestMode() {
    for (std::uint8_t key : chip::kTestModeUnlock)
        hid_.writeByte(chip::kRegTestKey, key);
}

void clsAlsVbDrv::closeTestMode() {
    hid_.writeByte(chip::kRegTestKey, 0x00);
}

double clsAlsVbDrv::channel(std::uint8_t reg) {
    const std::int32_t max = kMaxCode[static_cast<std::size_t>(resolution_)];
    const std::int32_t count = hid_.readWord(reg).value_or(0) & max;
    return static_cast<double>(count) * kFullScale[static_cast<std::size_t>(range_)] /
           static_cast<double>(max);
}

std::int32_t clsAlsVbDrv::dGetRed(double& value) {
    value = channel(chip::kRegRedLow);
    return 0;
}
std::int32_t clsAlsVbDrv::dGetGreen(double& value) {
    value = channel(chip::kRegGreenLow);
    return 0;
}
std::int32_t clsAlsVbDrv::dGetBlue(double& value) {
    value = channel(chip::kRegBlueLow);
    return 0;
}

std::int32_t clsAlsVbDrv::dSetInputSelect(std::int32_t, std::int32_t& value) {
    // "All three channels" is mode 5 in the chip.
    if (value == 2) {
        std::int32_t all = chip::kModeAll;
        fieldWrite(mode_, all);
    } else {
        fieldWrite(mode_, value);
    }
    return 0;
}

std::int32_t clsAlsVbDrv::dSetIRcomp(std::int32_t value) {
    hid_.writeByte(chip::kRegIrComp, static_cast<std::uint8_t>(value & 0xFF));
    return 0;
}

std::int32_t clsAlsVbDrv::dGetIRcomp(std::int32_t& value) {
    value = hid_.readByte(chip::kRegIrComp).value_or(0);
    return 0;
}

std::int32_t clsAlsVbDrv::dSetRange(std::int32_t, std::int32_t& index) {
    if (index < 2) {
        fieldWrite(rangeField_, index);
        openTestMode();
        hid_.writeByte(chip::kRegExtRangeB, 0x00);
        hid_.writeByte(chip::kRegExtRangeA, 0x00);
        closeTestMode();
        range_ = static_cast<std::int16_t>(index);
    } else {
        // The low range with the extended-range test registers set.
        std::int32_t low = 0;
        fieldWrite(rangeField_, low);
        openTestMode();
        hid_.writeByte(chip::kRegExtRangeA, chip::kExtRangeAValue);
        hid_.writeByte(chip::kRegExtRangeB, chip::kExtRangeBValue);
        closeTestMode();
        range_ = 2;
    }
    return 0;
}

std::int32_t clsAlsVbDrv::dGetRange(std::int32_t, std::int32_t& index) {
    index = range_;
    return 0;
}

std::int32_t clsAlsVbDrv::dSetResolution(std::int32_t, std::int32_t& index) {
    if (index >= 2) {
        std::int32_t on = 1;
        openTestMode();
        fieldWrite(eightBit_, on);
        closeTestMode();
        resolution_ = 2;
    } else {
        if (lastResolution_ == 2) {
            std::int32_t off = 0;
            openTestMode();
            fieldWrite(eightBit_, off);
            closeTestMode();
        }
        fieldWrite(resolutionField_, index);
        resolution_ = static_cast<std::int16_t>(index);
    }
    lastResolution_ = resolution_;
    return 0;
}

std::int32_t clsAlsVbDrv::dGetResolution(std::int32_t, std::int32_t& index) {
    index = resolution_;
    return 0;
}

std::int32_t clsAlsVbDrv::dEnable4x(std::int32_t& value) {
    openTestMode();
    fieldWrite(fourX_, value);
    closeTestMode();
    return 0;
}

std::int32_t clsAlsVbDrv::dEnable8bit(std::int32_t value) {
    std::int32_t on = value != 0 ? 1 : 0;
    openTestMode();
    fieldWrite(eightBit_, on);
    closeTestMode();
    const std::int32_t resolutionBit =
        (shadow_[resolutionField_.reg] >> resolutionField_.shift) & resolutionField_.mask;
    resolution_ = static_cast<std::int16_t>(on != 0 ? 2 : resolutionBit);
    lastResolution_ = resolution_;
    return 0;
}

AlsDriver& clsAlsVbDrv::control() {
    if (control_ == nullptr)
        throw std::logic_error("clsAlsVbDrv: no driver control given with setAlsDll");
    return *control_;
}

std::int32_t clsAlsVbDrv::dGetNrange(std::int32_t, std::int32_t& count) {
    control().dGetNrange(0, count);
    return 0;
}
std::int32_t clsAlsVbDrv::dGetRangeList(std::int32_t, std::span<std::int32_t> list) {
    control().dGetRangeList(0, list);
    return 0;
}
std::int32_t clsAlsVbDrv::dGetNresolution(std::int32_t, std::int32_t& count) {
    control().dGetNresolution(0, count);
    return 0;
}
std::int32_t clsAlsVbDrv::dGetResolutionList(std::int32_t, std::span<std::int32_t> list) {
    control().dGetResolutionList(0, list);
    return 0;
}

clsEEprom& clsAlsVbDrv::getEEpromObj() {
    return control().getEEpromObj();
}

std::int32_t clsAlsVbDrv::dWriteField(std::uint8_t& reg, std::uint8_t& shift, std::uint8_t& mask,
                                      std::uint8_t& data) {
    std::int32_t value = data;
    fieldWrite({reg, mask, shift}, value);
    if (shift <= 7)
        data = static_cast<std::uint8_t>(value);
    return 0;
}

std::int32_t clsAlsVbDrv::dReadField(std::uint8_t& reg, std::uint8_t& shift, std::uint8_t& mask,
                                     std::uint8_t& data) {
    const std::uint8_t byte = hid_.readByte(reg).value_or(0);
    data = shift > 7 ? 0 : static_cast<std::uint8_t>((byte >> shift) & mask);
    return 0;
}

}  // namespace chroma
