#include "alscore.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include "ChipTable.h"
#include "SensorChip.h"
#include "Transfer.h"
#include "alsemu.h"

namespace chroma::driver::alscore {

namespace {

using transport::kNoDevice;
using transport::kTransferAck;

// What the library believes of the selected chip. The RGB sensor's range and
// resolution live partly in test registers that cannot be read without opening
// test mode, so the library keeps the ones it set.
struct Library {
    BusRoutineFn bus = nullptr;
    std::int32_t device = 0;
    int range = 0;
    int resolution = 0;
    bool fourX = false;
    // A write of the setting failed part way: the chip may be in the old
    // setting, the new one or a mix of both.
    bool rangeInDoubt = false;
    bool resolutionInDoubt = false;
    // A transfer went to the emulator's chip model because the card was
    // gone: a setting believed since may never have reached the card's chip,
    // so the eight-bit field is cleared on the next resolution below 2.
    bool cardMissed = false;
    // What the card confirmed last written to each register. A field is
    // changed from this value, not from a read of the register: a read the
    // card garbled or refused would write its nonsense back into the other
    // fields. Forgotten on a write that failed (it may or may not have
    // taken) and when the card is gone.
    std::array<std::optional<std::uint8_t>, 256> written{};
};

Library& lib() {
    static Library library;
    return library;
}

const ChipInfo& chip() {
    return chipTable()[static_cast<std::size_t>(lib().device)];
}
bool isRgb() {
    return chip().partNumber == kRgbSensorPart;
}

// One single-element transfer through the bus routine. A transport without a
// device leaves the register to the emulator library's chip model.
std::int32_t transfer(std::int32_t kind, std::uint8_t reg, std::int32_t& value) {
    if (lib().bus == nullptr)
        return kNoBusRoutine;
    std::int32_t data = value;
    const std::int32_t status = lib().bus(kind, reg, &data, 1);
    auto& written = lib().written;
    const auto next = static_cast<std::uint8_t>(reg + 1);
    if (status == kTransferAck) {
        value = data;
        if (kind == transport::kWriteByte) {
            written[reg] = static_cast<std::uint8_t>(data & 0xFF);
        } else if (kind == transport::kWriteWord) {
            written[reg] = static_cast<std::uint8_t>(data & 0xFF);
            written[next] = static_cast<std::uint8_t>((data >> 8) & 0xFF);
        } else if (kind != transport::kReadByte && kind != transport::kReadWord) {
            written.fill(std::nullopt);  // another device, or a command of the card's
        }
        return kOk;
    }
    if (status == kNoDevice) {
        lib().cardMissed = true;
        written.fill(std::nullopt);
        alsemu::model().transfer(kind, reg, value);
        return kOk;
    }
    if (kind == transport::kWriteByte || kind == transport::kWriteWord) {
        written[reg].reset();
        if (kind == transport::kWriteWord)
            written[next].reset();
    }
    return kBusFailed;
}

std::int32_t writeByte(std::uint8_t reg, std::uint8_t value) {
    std::int32_t v = value;
    return transfer(transport::kWriteByte, reg, v);
}

std::int32_t readByte(std::uint8_t reg, std::int32_t& value) {
    value = 0;
    const std::int32_t status = transfer(transport::kReadByte, reg, value);
    value &= 0xFF;
    return status;
}

std::int32_t writeField(const Field& f, std::int32_t value) {
    std::int32_t current = 0;
    if (const auto known = lib().written[f.reg])
        current = *known;
    else if (const std::int32_t s = readByte(f.reg, current))
        return s;
    const int cleared = current & ~(f.mask << f.shift) & 0xFF;
    return writeByte(f.reg, static_cast<std::uint8_t>(cleared | ((value & f.mask) << f.shift)));
}

std::int32_t readField(const Field& f, std::int32_t& value) {
    std::int32_t current = 0;
    if (const std::int32_t s = readByte(f.reg, current))
        return s;
    value = (current >> f.shift) & f.mask;
    return kOk;
}

// The RGB sensor's test registers are written between these two.
std::int32_t openTestMode() {
    for (std::uint8_t key : chip::kTestModeUnlock) {
        if (const std::int32_t s = writeByte(chip::kRegTestKey, key))
            return s;
    }
    return kOk;
}
std::int32_t closeTestMode() {
    return writeByte(chip::kRegTestKey, 0x00);
}

constexpr Field kRgbMode{chip::kRegConfig, 0, chip::kModeMask};
constexpr Field kRgbRange{chip::kRegConfig, 3, 1};
constexpr Field kRgbResolution{chip::kRegConfig, 4, 1};
constexpr Field kRgbEightBit{chip::kRegSpeed, 1, 1};
constexpr Field kRgbFourX{chip::kRegSpeed, 2, 1};

// Writes one field of a test register with test mode open around it.
std::int32_t writeTestField(const Field& f, std::int32_t value) {
    if (const std::int32_t s = openTestMode())
        return s;
    const std::int32_t s = writeField(f, value);
    const std::int32_t c = closeTestMode();
    return s != kOk ? s : c;
}

bool validChannel(std::int32_t channel) {
    return channel >= 0 && channel < chip().nChannel;
}

std::int32_t setSetting(Setting setting, std::int32_t value) {
    const std::optional<Field>& f = chip().field(setting);
    if (!f)
        return kNotSupported;
    if (value < 0 || value > f->mask)
        return kBadArgument;
    return writeField(*f, value);
}

std::int32_t getSetting(Setting setting, std::int32_t* value) {
    if (value == nullptr)
        return kNullPointer;
    const std::optional<Field>& f = chip().field(setting);
    if (!f)
        return kNotSupported;
    return readField(*f, *value);
}

// A list index setting: the index must name an entry of the list.
std::int32_t setIndex(Setting setting, const std::vector<std::int32_t>& list, std::int32_t index) {
    if (!chip().field(setting))
        return kNotSupported;
    if (index < 0 || index >= static_cast<std::int32_t>(list.size()))
        return kBadArgument;
    return setSetting(setting, index);
}

std::int32_t count(const std::vector<std::int32_t>& list, std::int32_t* n) {
    if (n == nullptr)
        return kNullPointer;
    *n = static_cast<std::int32_t>(list.size());
    return kOk;
}

std::int32_t copyList(const std::vector<std::int32_t>& list, std::int32_t* first) {
    if (first == nullptr)
        return list.empty() ? kOk : kNullPointer;
    std::copy(list.begin(), list.end(), first);
    return kOk;
}

// Writes NUL-ended names into a buffer of `size` bytes, as many as fit.
template <typename Names>
void writeNames(const Names& names, char* buffer, std::size_t size) {
    std::size_t at = 0;
    for (std::string_view name : names) {
        if (at + name.size() + 1 > size)
            break;
        std::memcpy(buffer + at, name.data(), name.size());
        at += name.size();
        buffer[at++] = '\0';
    }
}

Setting perChannel(Setting zero, Setting one, std::int32_t channel) {
    return channel == 0 ? zero : one;
}

// Channel 0 or 1 of the RGB sensor's settings that are not plain fields.
std::int32_t rgbChannelValue(std::uint8_t reg, double* value) {
    if (value == nullptr)
        return kNullPointer;
    if (!isRgb())
        return kNotSupported;
    const auto& fullScale = chip().ranges[0];
    const auto& maxCode = chip().resolutions;
    std::int32_t code = 0;
    if (const std::int32_t s = transfer(transport::kReadWord, reg, code))
        return s;
    // A count scaled with a range or resolution the chip may not be in would
    // be a wrong reading, not a reading. (The count is read all the same: a
    // card that had stopped answering shows that it answers again.)
    if (lib().rangeInDoubt || lib().resolutionInDoubt)
        return kSettingInDoubt;
    const std::int32_t max = maxCode[static_cast<std::size_t>(lib().resolution)];
    code &= max;
    *value = static_cast<double>(code) * fullScale[static_cast<std::size_t>(lib().range)] /
             static_cast<double>(max);
    return kOk;
}

std::int32_t currentIndex(Setting setting) {
    std::int32_t index = 0;
    if (chip().field(setting))
        readField(*chip().field(setting), index);
    return index;
}

}  // namespace

// ---- device list and selection --------------------------------------------

std::int32_t cGetNdevice(std::int32_t* n) {
    if (n == nullptr)
        return kNullPointer;
    *n = static_cast<std::int32_t>(chipTable().size());
    return kOk;
}

std::int32_t cGetDeviceList(char* buffer) {
    if (buffer == nullptr)
        return kNullPointer;
    std::vector<std::string_view> names;
    for (const ChipInfo& c : chipTable())
        names.push_back(c.name);
    writeNames(names, buffer, kListBufferSize);
    return kOk;
}

std::int32_t cGetDevice(std::int32_t* index) {
    if (index == nullptr)
        return kNullPointer;
    *index = lib().device;
    return kOk;
}

std::int32_t cSetDevice(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(chipTable().size()))
        return kBadDevice;
    lib().device = index;
    lib().range = 0;
    lib().resolution = 0;
    lib().fourX = false;
    lib().rangeInDoubt = false;
    lib().resolutionInDoubt = false;
    return kOk;
}

std::int32_t cSetDrvApi(BusRoutineFn routine) {
    if (routine == nullptr)
        return kNullPointer;
    lib().bus = routine;
    return kOk;
}

std::int32_t cInitDriver() {
    const BusRoutineFn bus = lib().bus;
    lib() = Library{};
    lib().bus = bus;
    return kOk;
}

std::int32_t cResetDevice() {
    if (!isRgb())
        return kNotSupported;
    std::int32_t s = writeByte(chip::kRegConfig, 0);
    if (s == kOk)
        s = closeTestMode();
    if (s != kOk) {
        lib().rangeInDoubt = true;
        lib().resolutionInDoubt = true;
        return s;
    }
    lib().range = 0;
    lib().resolution = 0;
    lib().fourX = false;
    lib().rangeInDoubt = false;
    lib().resolutionInDoubt = false;
    return kOk;
}

// ---- part description -----------------------------------------------------

std::int32_t cGetPartNumber(std::int32_t* value) {
    if (value == nullptr)
        return kNullPointer;
    *value = chip().partNumber;
    return kOk;
}

std::int32_t cGetPartFamily(std::int32_t* value) {
    if (value == nullptr)
        return kNullPointer;
    *value = chip().partFamily;
    return kOk;
}

std::int32_t cGetNchannel(std::int32_t* value) {
    if (value == nullptr)
        return kNullPointer;
    *value = chip().nChannel;
    return kOk;
}

std::int32_t cGetConversionTime(std::int32_t channel, std::int32_t* ms) {
    if (ms == nullptr)
        return kNullPointer;
    if (!validChannel(channel))
        return kBadChannel;
    const int index = isRgb() ? lib().resolution : currentIndex(Setting::Resolution0);
    const auto& times = chip().conversionTimeMs;
    std::int32_t t =
        times[std::min<std::size_t>(static_cast<std::size_t>(index), times.size() - 1)];
    if (isRgb() && lib().fourX)
        t = (t + 3) / 4;  // four times as fast, whole ms rounded up
    *ms = t;
    return kOk;
}

std::int32_t cSetConversionTime(std::int32_t, std::int32_t) {
    return kNotSupported;
}

std::int32_t cMeasureConversionTime(std::int32_t* ms) {
    return cGetConversionTime(0, ms);
}

// ---- lists ------------------------------------------------------------------

std::int32_t cGetNrange(std::int32_t channel, std::int32_t* n) {
    if (!validChannel(channel))
        return kBadChannel;
    return count(chip().ranges[static_cast<std::size_t>(channel)], n);
}

std::int32_t cGetRangeList(std::int32_t channel, std::int32_t* first) {
    if (!validChannel(channel))
        return kBadChannel;
    return copyList(chip().ranges[static_cast<std::size_t>(channel)], first);
}

std::int32_t cGetNresolution(std::int32_t channel, std::int32_t* n) {
    if (!validChannel(channel))
        return kBadChannel;
    return count(channel == 0 ? chip().resolutions : std::vector<std::int32_t>{}, n);
}

std::int32_t cGetResolutionList(std::int32_t channel, std::int32_t* first) {
    if (!validChannel(channel))
        return kBadChannel;
    return copyList(channel == 0 ? chip().resolutions : std::vector<std::int32_t>{}, first);
}

std::int32_t cGetNintPersist(std::int32_t channel, std::int32_t* n) {
    if (!validChannel(channel))
        return kBadChannel;
    return count(chip().intPersist[static_cast<std::size_t>(channel)], n);
}

std::int32_t cGetIntPersistList(std::int32_t channel, std::int32_t* first) {
    if (!validChannel(channel))
        return kBadChannel;
    return copyList(chip().intPersist[static_cast<std::size_t>(channel)], first);
}

std::int32_t cGetNinputSelect(std::int32_t channel, std::int32_t* n) {
    if (n == nullptr)
        return kNullPointer;
    if (!validChannel(channel))
        return kBadChannel;
    *n = channel == 0 ? static_cast<std::int32_t>(chip().inputSelect.size()) : 0;
    return kOk;
}

std::int32_t cGetInputSelectList(std::int32_t channel, char* buffer) {
    if (buffer == nullptr)
        return kNullPointer;
    if (!validChannel(channel))
        return kBadChannel;
    if (channel == 0)
        writeNames(chip().inputSelect, buffer, kListBufferSize);
    return kOk;
}

std::int32_t cGetNirdr(std::int32_t* n) {
    return count(chip().irdr, n);
}
std::int32_t cGetIrdrList(std::int32_t* first) {
    return copyList(chip().irdr, first);
}
std::int32_t cGetNsleep(std::int32_t* n) {
    return count(chip().sleep, n);
}
std::int32_t cGetSleepList(std::int32_t* first) {
    return copyList(chip().sleep, first);
}

// ---- channel settings -------------------------------------------------------

std::int32_t cSetRange(std::int32_t channel, std::int32_t index) {
    if (!validChannel(channel))
        return kBadChannel;
    if (!isRgb())
        return setIndex(perChannel(Setting::Range0, Setting::Range1, channel),
                        chip().ranges[static_cast<std::size_t>(channel)], index);
    if (index < 0 || index > 2)
        return kBadArgument;
    // Range 2 is the low range with the extended-range test registers set.
    // Whatever fails from here on leaves the chip's range unknown.
    lib().rangeInDoubt = true;
    if (const std::int32_t s = writeField(kRgbRange, index == 2 ? 0 : index))
        return s;
    if (const std::int32_t s = openTestMode())
        return s;
    std::int32_t s = kOk;
    if (index == 2) {
        s = writeByte(chip::kRegExtRangeA, chip::kExtRangeAValue);
        if (s == kOk)
            s = writeByte(chip::kRegExtRangeB, chip::kExtRangeBValue);
    } else {
        s = writeByte(chip::kRegExtRangeB, 0x00);
        if (s == kOk)
            s = writeByte(chip::kRegExtRangeA, 0x00);
    }
    const std::int32_t c = closeTestMode();
    if (s != kOk || c != kOk)
        return s != kOk ? s : c;
    lib().range = index;
    lib().rangeInDoubt = false;
    return kOk;
}

std::int32_t cGetRange(std::int32_t channel, std::int32_t* index) {
    if (index == nullptr)
        return kNullPointer;
    if (!validChannel(channel))
        return kBadChannel;
    if (!isRgb())
        return getSetting(perChannel(Setting::Range0, Setting::Range1, channel), index);
    *index = lib().range;
    return kOk;
}

std::int32_t cSetResolution(std::int32_t channel, std::int32_t index) {
    if (!validChannel(channel))
        return kBadChannel;
    if (!isRgb()) {
        if (channel != 0)
            return kNotSupported;
        return setIndex(Setting::Resolution0, chip().resolutions, index);
    }
    if (index < 0 || index > 2)
        return kBadArgument;
    // The eight-bit field is cleared whenever it may be set: after resolution
    // 2, after a setting that failed part way, or after settings the
    // emulator took while the card was gone (the card's chip may have kept
    // resolution 2 from before).
    const bool clearEightBit = lib().resolution == 2 || lib().resolutionInDoubt || lib().cardMissed;
    lib().resolutionInDoubt = true;
    lib().cardMissed = false;
    if (index == 2) {
        if (const std::int32_t s = writeTestField(kRgbEightBit, 1))
            return s;
    } else {
        if (clearEightBit) {
            if (const std::int32_t s = writeTestField(kRgbEightBit, 0))
                return s;
        }
        if (const std::int32_t s = writeField(kRgbResolution, index))
            return s;
    }
    lib().resolution = index;
    lib().resolutionInDoubt = false;
    return kOk;
}

std::int32_t cGetResolution(std::int32_t channel, std::int32_t* index) {
    if (index == nullptr)
        return kNullPointer;
    if (!validChannel(channel))
        return kBadChannel;
    if (!isRgb()) {
        if (channel != 0)
            return kNotSupported;
        return getSetting(Setting::Resolution0, index);
    }
    *index = lib().resolution;
    return kOk;
}

std::int32_t cSetInputSelect(std::int32_t channel, std::int32_t index) {
    if (!validChannel(channel))
        return kBadChannel;
    if (channel != 0)
        return kNotSupported;
    if (index < 0 || index >= static_cast<std::int32_t>(chip().inputSelect.size()))
        return kBadArgument;
    if (!isRgb())
        return setSetting(Setting::InputSelect0, index);
    // Off, green only, or all three channels (mode 5).
    constexpr std::int32_t kModes[] = {chip::kModeOff, chip::kModeGreen, chip::kModeAll};
    return writeField(kRgbMode, kModes[index]);
}

std::int32_t cGetInputSelect(std::int32_t channel, std::int32_t* index) {
    if (index == nullptr)
        return kNullPointer;
    if (!validChannel(channel))
        return kBadChannel;
    if (channel != 0)
        return kNotSupported;
    if (!isRgb())
        return getSetting(Setting::InputSelect0, index);
    std::int32_t mode = 0;
    if (const std::int32_t s = readField(kRgbMode, mode))
        return s;
    *index = mode == chip::kModeAll ? 2 : mode == chip::kModeGreen ? 1 : 0;
    return kOk;
}

std::int32_t cSetEnable(std::int32_t channel, std::int32_t value) {
    if (!validChannel(channel))
        return kBadChannel;
    if (value < 0 || value > 1)
        return kBadArgument;
    if (!isRgb())
        return setSetting(perChannel(Setting::Enable0, Setting::Enable1, channel), value);
    // The RGB sensor converts whenever its mode is not off: disabling turns the
    // mode off, enabling a chip that is off starts all three channels.
    std::int32_t mode = 0;
    if (const std::int32_t s = readField(kRgbMode, mode))
        return s;
    if (value == 0 && mode != chip::kModeOff)
        return writeField(kRgbMode, chip::kModeOff);
    if (value == 1 && mode == chip::kModeOff)
        return writeField(kRgbMode, chip::kModeAll);
    return kOk;
}

std::int32_t cGetEnable(std::int32_t channel, std::int32_t* value) {
    if (value == nullptr)
        return kNullPointer;
    if (!validChannel(channel))
        return kBadChannel;
    if (!isRgb())
        return getSetting(perChannel(Setting::Enable0, Setting::Enable1, channel), value);
    std::int32_t mode = 0;
    if (const std::int32_t s = readField(kRgbMode, mode))
        return s;
    *value = mode != chip::kModeOff ? 1 : 0;
    return kOk;
}

std::int32_t cSetIntPersist(std::int32_t channel, std::int32_t index) {
    if (!validChannel(channel))
        return kBadChannel;
    return setIndex(perChannel(Setting::IntPersist0, Setting::IntPersist1, channel),
                    chip().intPersist[static_cast<std::size_t>(channel)], index);
}

std::int32_t cGetIntPersist(std::int32_t channel, std::int32_t* index) {
    if (index == nullptr)
        return kNullPointer;
    if (!validChannel(channel))
        return kBadChannel;
    // A chip without interrupts has one (empty) persistence setting: 0.
    if (chip().intPersist[static_cast<std::size_t>(channel)].empty()) {
        *index = 0;
        return kOk;
    }
    return getSetting(perChannel(Setting::IntPersist0, Setting::IntPersist1, channel), index);
}

std::int32_t cGetIntFlag(std::int32_t channel, std::int32_t* value) {
    if (value == nullptr)
        return kNullPointer;
    if (!validChannel(channel))
        return kBadChannel;
    const Setting s = perChannel(Setting::IntFlag0, Setting::IntFlag1, channel);
    // The RGB sensor has no interrupt output: its flag never rises.
    if (!chip().field(s) && isRgb()) {
        *value = 0;
        return kOk;
    }
    return getSetting(s, value);
}

std::int32_t cGetData(std::int32_t channel, std::int32_t* value) {
    if (value == nullptr)
        return kNullPointer;
    if (!validChannel(channel))
        return kBadChannel;
    const auto& reg = chip().dataRegister[static_cast<std::size_t>(channel)];
    if (!reg)
        return kNotSupported;
    std::int32_t code = 0;
    if (const std::int32_t s = transfer(transport::kReadWord, *reg, code))
        return s;
    *value = code & 0xFFFF;
    return kOk;
}

std::int32_t cSetThreshHi(std::int32_t, double) {
    return kNotSupported;
}
std::int32_t cGetThreshHi(std::int32_t, double*) {
    return kNotSupported;
}
std::int32_t cSetThreshLo(std::int32_t, double) {
    return kNotSupported;
}
std::int32_t cGetThreshLo(std::int32_t, double*) {
    return kNotSupported;
}
std::int32_t cSetMPAsize(std::int32_t, std::int32_t) {
    return kNotSupported;
}
std::int32_t cGetMPAprimed(std::int32_t, std::int32_t*) {
    return kNotSupported;
}

// ---- RGB sensor ---------------------------------------------------------------

std::int32_t cSetIRcomp(std::int32_t value) {
    return setSetting(Setting::IRcomp, value);
}
std::int32_t cGetIRcomp(std::int32_t* value) {
    return getSetting(Setting::IRcomp, value);
}

std::int32_t cEnable4x(std::int32_t value) {
    if (!isRgb())
        return kNotSupported;
    if (const std::int32_t s = writeTestField(kRgbFourX, value != 0 ? 1 : 0))
        return s;
    lib().fourX = value != 0;
    return kOk;
}

std::int32_t cEnable8bit(std::int32_t value) {
    if (!isRgb())
        return kNotSupported;
    lib().resolutionInDoubt = true;
    if (const std::int32_t s = writeTestField(kRgbEightBit, value != 0 ? 1 : 0))
        return s;
    if (value != 0) {
        lib().resolution = 2;
    } else {
        std::int32_t bit = 0;
        if (const std::int32_t s = readField(kRgbResolution, bit))
            return s;
        lib().resolution = bit;
    }
    lib().resolutionInDoubt = false;
    return kOk;
}

std::int32_t cGetRed(double* value) {
    return rgbChannelValue(chip::kRegRedLow, value);
}
std::int32_t cGetGreen(double* value) {
    return rgbChannelValue(chip::kRegGreenLow, value);
}
std::int32_t cGetBlue(double* value) {
    return rgbChannelValue(chip::kRegBlueLow, value);
}
std::int32_t cGetCCT(double*) {
    return kNotSupported;
}
std::int32_t cSetRgbCoeffEnable(std::int32_t) {
    return kNotSupported;
}
std::int32_t cGetRgbCoeffEnable(std::int32_t*) {
    return kNotSupported;
}
std::int32_t cLoadRgbCoeff(const double*) {
    return kNotSupported;
}
std::int32_t cClearRgbCoeff() {
    return kNotSupported;
}

// ---- light and proximity values -------------------------------------------

std::int32_t cGetLux(double* value, std::int32_t* state) {
    if (value == nullptr)
        return kNullPointer;
    if (state != nullptr)
        *state = 0;
    if (isRgb())
        return rgbChannelValue(chip::kRegGreenLow, value);
    std::int32_t code = 0;
    if (const std::int32_t s = cGetData(0, &code))
        return s;
    const auto& ranges = chip().ranges[0];
    const auto& codes = chip().resolutions;
    const auto r = std::min<std::size_t>(static_cast<std::size_t>(currentIndex(Setting::Range0)),
                                         ranges.size() - 1);
    const auto q = std::min<std::size_t>(
        static_cast<std::size_t>(currentIndex(Setting::Resolution0)), codes.size() - 1);
    *value = static_cast<double>(std::min(code, codes[q])) * ranges[r] / codes[q];
    return kOk;
}

std::int32_t cGetProximity(double* value, std::int32_t* state) {
    if (value == nullptr)
        return kNullPointer;
    if (state != nullptr)
        *state = 0;
    if (chip().nChannel < 2)
        return kNotSupported;
    std::int32_t code = 0;
    if (const std::int32_t s = readByte(*chip().dataRegister[1], code))
        return s;
    *value = code;
    return kOk;
}

std::int32_t cGetLuxState(std::int32_t*) {
    return kNotSupported;
}
std::int32_t cGetIR(double*, std::int32_t*) {
    return kNotSupported;
}
std::int32_t cGetIRState(std::int32_t*) {
    return kNotSupported;
}
std::int32_t cGetProximityState(std::int32_t*) {
    return kNotSupported;
}
std::int32_t cGetProxIR(double*, std::int32_t*) {
    return kNotSupported;
}

// ---- single-field settings ----------------------------------------------------

std::int32_t cSetRunMode(std::int32_t v) {
    return setSetting(Setting::RunMode, v);
}
std::int32_t cGetRunMode(std::int32_t* v) {
    return getSetting(Setting::RunMode, v);
}
std::int32_t cSetSleep(std::int32_t index) {
    return setIndex(Setting::Sleep, chip().sleep, index);
}
std::int32_t cGetSleep(std::int32_t* v) {
    return getSetting(Setting::Sleep, v);
}
std::int32_t cSetStateMachineEnable(std::int32_t v) {
    return setSetting(Setting::StateMachineEnable, v);
}
std::int32_t cGetStateMachineEnable(std::int32_t* v) {
    return getSetting(Setting::StateMachineEnable, v);
}
std::int32_t cSetByteIoOnly(std::int32_t v) {
    return setSetting(Setting::ByteIoOnly, v);
}
std::int32_t cGetByteIoOnly(std::int32_t* v) {
    return getSetting(Setting::ByteIoOnly, v);
}
std::int32_t cSetIntLogic(std::int32_t v) {
    return setSetting(Setting::IntLogic, v);
}
std::int32_t cGetIntLogic(std::int32_t* v) {
    return getSetting(Setting::IntLogic, v);
}
std::int32_t cSetIntTest(std::int32_t v) {
    return setSetting(Setting::IntTest, v);
}
std::int32_t cGetIntTest(std::int32_t* v) {
    return getSetting(Setting::IntTest, v);
}
std::int32_t cSetIrdr(std::int32_t index) {
    return setIndex(Setting::Irdr, chip().irdr, index);
}
std::int32_t cGetIrdr(std::int32_t* v) {
    return getSetting(Setting::Irdr, v);
}
std::int32_t cSetIrdrFreq(std::int32_t v) {
    return setSetting(Setting::IrdrFreq, v);
}
std::int32_t cGetIrdrFreq(std::int32_t* v) {
    return getSetting(Setting::IrdrFreq, v);
}
std::int32_t cSetIrdrMode(std::int32_t v) {
    return setSetting(Setting::IrdrMode, v);
}
std::int32_t cGetIrdrMode(std::int32_t* v) {
    return getSetting(Setting::IrdrMode, v);
}
std::int32_t cSetIrdrDcPulse(std::int32_t v) {
    return setSetting(Setting::IrdrDcPulse, v);
}
std::int32_t cGetIrdrDcPulse(std::int32_t* v) {
    return getSetting(Setting::IrdrDcPulse, v);
}
std::int32_t cSetProxAmbRej(std::int32_t v) {
    return setSetting(Setting::ProxAmbRej, v);
}
std::int32_t cGetProxAmbRej(std::int32_t* v) {
    return getSetting(Setting::ProxAmbRej, v);
}
std::int32_t cSetProxIntEnable(std::int32_t v) {
    return setSetting(Setting::ProxIntEnable, v);
}
std::int32_t cGetProxIntEnable(std::int32_t* v) {
    return getSetting(Setting::ProxIntEnable, v);
}

std::int32_t cSetProxOffset(std::int32_t* value) {
    if (value == nullptr)
        return kNullPointer;
    const std::optional<Field>& f = chip().field(Setting::ProxOffset);
    if (!f)
        return kNotSupported;
    // An offset beyond the chip's range is held to its largest; the caller
    // learns the value in force.
    *value = std::clamp<std::int32_t>(*value, 0, f->mask);
    return writeField(*f, *value);
}
std::int32_t cGetProxOffset(std::int32_t* v) {
    return getSetting(Setting::ProxOffset, v);
}

std::int32_t cSetPrxRngOffCmpEn(std::int32_t v) {
    return setSetting(Setting::PrxRngOffCmpEn, v);
}
std::int32_t cGetPrxRngOffCmpEn(std::int32_t* v) {
    return getSetting(Setting::PrxRngOffCmpEn, v);
}
std::int32_t cSetProxTrim(std::int32_t v) {
    return setSetting(Setting::ProxTrim, v);
}
std::int32_t cGetProxTrim(std::int32_t* v) {
    return getSetting(Setting::ProxTrim, v);
}
std::int32_t cSetIrdrTrim(std::int32_t v) {
    return setSetting(Setting::IrdrTrim, v);
}
std::int32_t cGetIrdrTrim(std::int32_t* v) {
    return getSetting(Setting::IrdrTrim, v);
}
std::int32_t cSetAlsTrim(std::int32_t v) {
    return setSetting(Setting::AlsTrim, v);
}
std::int32_t cGetAlsTrim(std::int32_t* v) {
    return getSetting(Setting::AlsTrim, v);
}
std::int32_t cSetRegOtpSel(std::int32_t v) {
    return setSetting(Setting::RegOtpSel, v);
}
std::int32_t cGetRegOtpSel(std::int32_t* v) {
    return getSetting(Setting::RegOtpSel, v);
}
std::int32_t cSetOtpData(std::int32_t v) {
    return setSetting(Setting::OtpData, v);
}
std::int32_t cGetOtpData(std::int32_t* v) {
    return getSetting(Setting::OtpData, v);
}
std::int32_t cSetOtpRes(std::int32_t v) {
    return setSetting(Setting::OtpRes, v);
}
std::int32_t cGetOtpRes(std::int32_t* v) {
    return getSetting(Setting::OtpRes, v);
}
std::int32_t cSetFuseWrEn(std::int32_t v) {
    return setSetting(Setting::FuseWrEn, v);
}
std::int32_t cGetFuseWrEn(std::int32_t* v) {
    return getSetting(Setting::FuseWrEn, v);
}
std::int32_t cSetFuseWrAddr(std::int32_t v) {
    return setSetting(Setting::FuseWrAddr, v);
}
std::int32_t cGetFuseWrAddr(std::int32_t* v) {
    return getSetting(Setting::FuseWrAddr, v);
}
std::int32_t cSetVddAlrm(std::int32_t v) {
    return setSetting(Setting::VddAlrm, v);
}
std::int32_t cGetVddAlrm(std::int32_t* v) {
    return getSetting(Setting::VddAlrm, v);
}
std::int32_t cGetOptDone(std::int32_t*) {
    return kNotSupported;
}
std::int32_t cGetGolden(std::int32_t*) {
    return kNotSupported;
}
std::int32_t cGetProxFlag(std::int32_t* v) {
    return getSetting(Setting::ProxFlag, v);
}
std::int32_t cGetProxPersist(std::int32_t* v) {
    return getSetting(Setting::ProxPersist, v);
}
std::int32_t cGetProxAlrm(std::int32_t* v) {
    return getSetting(Setting::ProxAlrm, v);
}
std::int32_t cSetPWMen(std::int32_t) {
    return kNotSupported;
}

// ---- diagnostics ------------------------------------------------------------

std::int32_t cTest(std::int32_t) {
    return kNotSupported;
}
std::int32_t cIO(std::int32_t, std::int32_t, std::int32_t) {
    return kNotSupported;
}
std::int32_t cPoll(std::int32_t*) {
    return kNotSupported;
}
std::int32_t cPrintTrace(const char*) {
    return kNotSupported;
}
std::int32_t cGetStats(std::int32_t, std::int32_t, std::int32_t) {
    return kNotSupported;
}

// ---- register access ----------------------------------------------------------

std::int32_t cWriteField(std::uint8_t reg, std::uint8_t shift, std::uint8_t mask,
                         std::uint8_t data) {
    if (shift > 7)
        return kBadArgument;
    return writeField({reg, shift, mask}, data);
}

std::int32_t cReadField(std::uint8_t reg, std::uint8_t shift, std::uint8_t mask,
                        std::uint8_t* data) {
    if (data == nullptr)
        return kNullPointer;
    if (shift > 7)
        return kBadArgument;
    std::int32_t value = 0;
    if (const std::int32_t s = readField({reg, shift, mask}, value))
        return s;
    *data = static_cast<std::uint8_t>(value);
    return kOk;
}

namespace {
// The device address travels in the register argument of transfer kind 4.
std::int32_t selectDevice(std::uint8_t device) {
    std::int32_t none = 0;
    return transfer(transport::kSetAddress, device, none);
}
}  // namespace

std::int32_t cWriteI2c(std::uint8_t device, std::uint8_t reg, std::uint8_t data) {
    if (const std::int32_t s = selectDevice(device))
        return s;
    return writeByte(reg, data);
}

std::int32_t cReadI2c(std::uint8_t device, std::uint8_t reg, std::uint8_t* data) {
    if (data == nullptr)
        return kNullPointer;
    if (const std::int32_t s = selectDevice(device))
        return s;
    std::int32_t value = *data;
    if (const std::int32_t s = transfer(transport::kReadByte, reg, value))
        return s;
    *data = static_cast<std::uint8_t>(value & 0xFF);
    return kOk;
}

std::int32_t cWriteI2cWord(std::uint8_t device, std::uint8_t reg, std::int32_t data) {
    if (const std::int32_t s = selectDevice(device))
        return s;
    std::int32_t value = data & 0xFFFF;
    return transfer(transport::kWriteWord, reg, value);
}

std::int32_t cReadI2cWord(std::uint8_t device, std::uint8_t reg, std::int32_t* data) {
    if (data == nullptr)
        return kNullPointer;
    if (const std::int32_t s = selectDevice(device))
        return s;
    std::int32_t value = *data;
    if (const std::int32_t s = transfer(transport::kReadWord, reg, value))
        return s;
    *data = value & 0xFFFF;
    return kOk;
}

// ---- errors -------------------------------------------------------------------

std::int32_t cGetError(std::int32_t status, char* buffer) {
    if (buffer == nullptr)
        return kNullPointer;
    std::string_view text;
    switch (status) {
        case kOk:
            text = "No error";
            break;
        case kNoBusRoutine:
            text = "No bus routine set";
            break;
        case kBadDevice:
            text = "No such device";
            break;
        case kNotSupported:
            text = "Not supported by this device";
            break;
        case kBadArgument:
            text = "Value out of range";
            break;
        case kNullPointer:
            text = "Missing argument";
            break;
        case kBusFailed:
            text = "Bus transfer failed";
            break;
        case kBadChannel:
            text = "No such channel";
            break;
        case kSettingInDoubt:
            text = "Setting not confirmed by the chip";
            break;
        default:
            text = "Unknown error";
            break;
    }
    const std::size_t n = std::min<std::size_t>(text.size(), kErrorBufferSize - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return kOk;
}

}  // namespace chroma::driver::alscore
