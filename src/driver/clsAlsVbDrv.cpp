#include "clsAlsVbDrv.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "SensorChip.h"
#include "Transfer.h"
#include "alscore.h"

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

namespace {
using driver::alscore::kBusFailed;
using driver::alscore::kOk;
using driver::alscore::kSettingInDoubt;

std::int32_t status(bool done) {
    return done ? kOk : kBusFailed;
}
}  // namespace

bool clsAlsVbDrv::writeByte(std::uint8_t reg, std::uint8_t value) {
    // Without a card the write is lost as well (silently: the card's next
    // opening calls for a new set-up anyway).
    return hid_.writeByte(reg, value) == transport::kTransferAck;
}

// Clears the field in the shadow of its register, puts the masked value in and
// writes the whole byte. The caller's value becomes the masked one, which is
// how an index out of range is reduced before it is stored. The shadow takes
// the byte only when the card carried the write out.
bool clsAlsVbDrv::fieldWrite(const FieldDescriptor& field, std::int32_t& value) {
    if (field.shift > 7)
        return true;
    const auto reg = static_cast<std::uint8_t>(field.reg);
    std::int32_t byte = shadow_[reg];
    byte &= 255 - ((field.mask << field.shift) & 0xFF);
    value &= field.mask;
    byte |= value << field.shift;
    byte &= 0xFF;
    if (!writeByte(reg, static_cast<std::uint8_t>(byte)))
        return false;
    shadow_[reg] = static_cast<std::uint16_t>(byte);
    return true;
}

bool clsAlsVbDrv::openTestMode() {
    for (std::uint8_t key : chip::kTestModeUnlock) {
        if (!writeByte(chip::kRegTestKey, key))
            return false;
    }
    return true;
}

bool clsAlsVbDrv::closeTestMode() {
    return writeByte(chip::kRegTestKey, 0x00);
}

template <typename Writes>
bool clsAlsVbDrv::inTestMode(Writes writes) {
    const bool done = openTestMode() && writes();
    // Closed even when it may only be half open: a key half given is no key.
    return closeTestMode() && done;
}

std::int32_t clsAlsVbDrv::channel(std::uint8_t reg, double& value) {
    value = 0.0;
    // Read even when the count cannot be scaled: a card that had stopped
    // answering is noticed answering again by the transfers made to it.
    const std::optional<std::uint16_t> word = hid_.readWord(reg);
    if (!word)
        return kBusFailed;  // no card, or no answer: 0, and not a reading
    if (rangeInDoubt_ || resolutionInDoubt_)
        return kSettingInDoubt;
    const std::int32_t max = kMaxCode[static_cast<std::size_t>(resolution_)];
    const std::int32_t count = *word & max;
    value = static_cast<double>(count) * kFullScale[static_cast<std::size_t>(range_)] /
            static_cast<double>(max);
    return kOk;
}

std::int32_t clsAlsVbDrv::dGetRed(double& value) {
    return channel(chip::kRegRedLow, value);
}
std::int32_t clsAlsVbDrv::dGetGreen(double& value) {
    return channel(chip::kRegGreenLow, value);
}
std::int32_t clsAlsVbDrv::dGetBlue(double& value) {
    return channel(chip::kRegBlueLow, value);
}

std::int32_t clsAlsVbDrv::dSetInputSelect(std::int32_t, std::int32_t& value) {
    // "All three channels" is mode 5 in the chip.
    if (value == 2) {
        std::int32_t all = chip::kModeAll;
        return status(fieldWrite(mode_, all));
    }
    return status(fieldWrite(mode_, value));
}

std::int32_t clsAlsVbDrv::dSetIRcomp(std::int32_t value) {
    return status(writeByte(chip::kRegIrComp, static_cast<std::uint8_t>(value & 0xFF)));
}

std::int32_t clsAlsVbDrv::dGetIRcomp(std::int32_t& value) {
    const std::optional<std::uint8_t> byte = hid_.readByte(chip::kRegIrComp);
    value = byte.value_or(0);
    return status(byte.has_value());
}

std::int32_t clsAlsVbDrv::dSetRange(std::int32_t, std::int32_t& index) {
    // Until every write has gone through, what range the chip is in is not
    // known.
    rangeInDoubt_ = true;
    bool done = false;
    std::int16_t range = 2;
    if (index < 2) {
        done =
            fieldWrite(rangeField_, index) && inTestMode([&] {
                return writeByte(chip::kRegExtRangeB, 0x00) && writeByte(chip::kRegExtRangeA, 0x00);
            });
        range = static_cast<std::int16_t>(index);
    } else {
        // The low range with the extended-range test registers set.
        std::int32_t low = 0;
        done = fieldWrite(rangeField_, low) && inTestMode([&] {
                   return writeByte(chip::kRegExtRangeA, chip::kExtRangeAValue) &&
                          writeByte(chip::kRegExtRangeB, chip::kExtRangeBValue);
               });
    }
    if (!done)
        return kBusFailed;
    range_ = range;
    rangeInDoubt_ = false;
    return kOk;
}

std::int32_t clsAlsVbDrv::dGetRange(std::int32_t, std::int32_t& index) {
    index = range_;
    return 0;
}

std::int32_t clsAlsVbDrv::dSetResolution(std::int32_t, std::int32_t& index) {
    // The eight-bit field is cleared whenever it may be set: after resolution
    // 2, or after a setting that failed part way.
    const bool clearEightBit = lastResolution_ == 2 || resolutionInDoubt_;
    resolutionInDoubt_ = true;
    bool done = false;
    std::int16_t resolution = 2;
    if (index >= 2) {
        std::int32_t on = 1;
        done = inTestMode([&] { return fieldWrite(eightBit_, on); });
    } else {
        std::int32_t off = 0;
        done = (!clearEightBit || inTestMode([&] { return fieldWrite(eightBit_, off); })) &&
               fieldWrite(resolutionField_, index);
        resolution = static_cast<std::int16_t>(index);
    }
    if (!done)
        return kBusFailed;
    resolution_ = resolution;
    lastResolution_ = resolution_;
    resolutionInDoubt_ = false;
    return kOk;
}

std::int32_t clsAlsVbDrv::dGetResolution(std::int32_t, std::int32_t& index) {
    index = resolution_;
    return 0;
}

std::int32_t clsAlsVbDrv::dEnable4x(std::int32_t& value) {
    return status(inTestMode([&] { return fieldWrite(fourX_, value); }));
}

std::int32_t clsAlsVbDrv::dEnable8bit(std::int32_t value) {
    std::int32_t on = value != 0 ? 1 : 0;
    resolutionInDoubt_ = true;
    if (!inTestMode([&] { return fieldWrite(eightBit_, on); }))
        return kBusFailed;
    const std::int32_t resolutionBit =
        (shadow_[resolutionField_.reg] >> resolutionField_.shift) & resolutionField_.mask;
    resolution_ = static_cast<std::int16_t>(on != 0 ? 2 : resolutionBit);
    lastResolution_ = resolution_;
    resolutionInDoubt_ = false;
    return kOk;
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
    const bool done = fieldWrite({reg, mask, shift}, value);
    if (shift <= 7)
        data = static_cast<std::uint8_t>(value);
    return status(done);
}

std::int32_t clsAlsVbDrv::dReadField(std::uint8_t& reg, std::uint8_t& shift, std::uint8_t& mask,
                                     std::uint8_t& data) {
    const std::optional<std::uint8_t> byte = hid_.readByte(reg);
    data = shift > 7 ? 0 : static_cast<std::uint8_t>((byte.value_or(0) >> shift) & mask);
    return status(byte.has_value());
}

}  // namespace chroma
