// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "alscore.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include "ChipTable.h"
#include "RgbSensorProgram.h"
#include "SensorChip.h"
#include "Transfer.h"
#include "alsemu.h"

namespace chroma::driver::alscore {

namespace {

using transport::kNoDevice;
using transport::kTransferAck;

// One single-element transfer through the bus routine. A transport without a
// device leaves the register to the emulator library's chip model.
chip::Transfer busTransfer(Library::State& lib, std::int32_t kind, std::uint8_t reg,
                           std::int32_t& value);

// A library's bus routine as its program's register bus.
class BusRoutineRegisters final : public chip::RegisterBus {
  public:
    explicit BusRoutineRegisters(Library::State& lib) : lib_(lib) {}

    chip::Transfer readByte(std::uint8_t reg, std::uint8_t& value) override {
        std::int32_t data = 0;
        const chip::Transfer t = busTransfer(lib_, transport::kReadByte, reg, data);
        value = static_cast<std::uint8_t>(data & 0xFF);
        return t;
    }
    chip::Transfer writeByte(std::uint8_t reg, std::uint8_t value) override {
        std::int32_t data = value;
        return busTransfer(lib_, transport::kWriteByte, reg, data);
    }
    chip::Transfer readWord(std::uint8_t reg, std::uint16_t& value) override {
        std::int32_t data = 0;
        const chip::Transfer t = busTransfer(lib_, transport::kReadWord, reg, data);
        value = static_cast<std::uint16_t>(data & 0xFFFF);
        return t;
    }

  private:
    Library::State& lib_;
};

}  // namespace

// What the library knows of the selected chip. The RGB sensor's program keeps
// what it set (its range and resolution live partly in test registers that
// cannot be read without opening test mode) and what the card confirmed
// written to each register, for every chip.
struct Library::State {
    // The routine given with cSetDrvApi, in one of its two forms.
    BusRoutineFn bus = nullptr;
    BusCallback callback;
    std::int32_t device = 0;
    // The status of the transfer that failed last: what a program step that
    // failed answers.
    std::int32_t lastFailure = kBusFailed;
    BusRoutineRegisters registers{*this};
    chip::RgbSensorProgram program{registers};

    bool hasBus() const { return bus != nullptr || callback.routine != nullptr; }
    std::int32_t callBus(std::int32_t kind, std::int32_t reg, std::int32_t* data,
                         std::int32_t count) const {
        if (callback.routine != nullptr)
            return callback.routine(callback.ctx, kind, reg, data, count);
        return bus(kind, reg, data, count);
    }
    // Everything but the bus routine back to the start.
    void restart() {
        device = 0;
        lastFailure = kBusFailed;
        program = chip::RgbSensorProgram{registers};
    }
};

Library::Library() : state_(std::make_unique<State>()) {}
Library::~Library() = default;

namespace {

Library::State& lib() {
    return Library::current().state();
}

chip::RgbSensorProgram& program() {
    return lib().program;
}

const ChipInfo& chip() {
    return chipTable()[static_cast<std::size_t>(lib().device)];
}
bool isRgb() {
    return chip().partNumber == kRgbSensorPart;
}

chip::Transfer busTransfer(Library::State& lib, std::int32_t kind, std::uint8_t reg,
                           std::int32_t& value) {
    if (!lib.hasBus()) {
        lib.lastFailure = kNoBusRoutine;
        return chip::Transfer::Failed;
    }
    std::int32_t data = value;
    const std::int32_t status = lib.callBus(kind, reg, &data, 1);
    if (status == kTransferAck) {
        value = data;
        return chip::Transfer::Done;
    }
    if (status == kNoDevice) {
        alsemu::model().transfer(kind, reg, value);
        return chip::Transfer::Emulated;
    }
    lib.lastFailure = kBusFailed;
    return chip::Transfer::Failed;
}

std::int32_t status(bool done) {
    return done ? kOk : lib().lastFailure;
}

// A transfer made past the program (word writes, device selection, the card's
// own commands, reads whose value the caller keeps on a failure), with the
// program told what it did to the registers.
std::int32_t transfer(std::int32_t kind, std::uint8_t reg, std::int32_t& value) {
    const chip::Transfer t = busTransfer(lib(), kind, reg, value);
    const auto next = static_cast<std::uint8_t>(reg + 1);
    if (t == chip::Transfer::Emulated) {
        program().noteCardMissed();
        return kOk;
    }
    if (t == chip::Transfer::Done) {
        if (kind == transport::kWriteByte) {
            program().noteWritten(reg, static_cast<std::uint8_t>(value & 0xFF));
        } else if (kind == transport::kWriteWord) {
            program().noteWritten(reg, static_cast<std::uint8_t>(value & 0xFF));
            program().noteWritten(next, static_cast<std::uint8_t>((value >> 8) & 0xFF));
        } else if (kind != transport::kReadByte && kind != transport::kReadWord) {
            program().forgetAll();  // another device, or a command of the card's
        }
        return kOk;
    }
    if (kind == transport::kWriteByte || kind == transport::kWriteWord) {
        program().noteWriteFailed(reg);
        if (kind == transport::kWriteWord)
            program().noteWriteFailed(next);
    }
    return lib().lastFailure;
}

std::int32_t writeByte(std::uint8_t reg, std::uint8_t value) {
    return status(program().writeByte(reg, value));
}

std::int32_t readByte(std::uint8_t reg, std::int32_t& value) {
    std::uint8_t byte = 0;
    const bool done = program().readByte(reg, byte);
    value = byte;
    return status(done);
}

std::int32_t writeField(const Field& f, std::int32_t value) {
    return status(program().writeField(f, value));
}

std::int32_t readField(const Field& f, std::int32_t& value) {
    int field = 0;
    if (!program().readField(f, field))
        return lib().lastFailure;
    value = field;
    return kOk;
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

// A channel of the RGB sensor, scaled to its range and resolution.
std::int32_t rgbChannelValue(std::uint8_t reg, double* value) {
    if (value == nullptr)
        return kNullPointer;
    if (!isRgb())
        return kNotSupported;
    switch (program().channelValue(reg, *value)) {
        case chip::RgbSensorProgram::Reading::Ok:
            return kOk;
        case chip::RgbSensorProgram::Reading::InDoubt:
            return kSettingInDoubt;
        case chip::RgbSensorProgram::Reading::Emulated:
            // No card answered: the emulator's value is given, as its own.
            return kEmulatedValue;
        case chip::RgbSensorProgram::Reading::Failed:
            break;
    }
    return lib().lastFailure;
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
    program().forgetSettings();
    return kOk;
}

std::int32_t cSetDrvApi(BusRoutineFn routine) {
    if (routine == nullptr)
        return kNullPointer;
    lib().bus = routine;
    lib().callback = {};
    return kOk;
}

std::int32_t cSetDrvApi(BusCallback routine) {
    if (routine.routine == nullptr)
        return kNullPointer;
    lib().callback = routine;
    lib().bus = nullptr;
    return kOk;
}

std::int32_t cInitDriver() {
    lib().restart();
    return kOk;
}

std::int32_t cResetDevice() {
    if (!isRgb())
        return kNotSupported;
    return status(program().reset());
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
    const int index = isRgb() ? program().resolution() : currentIndex(Setting::Resolution0);
    const auto& times = chip().conversionTimeMs;
    std::int32_t t =
        times[std::min<std::size_t>(static_cast<std::size_t>(index), times.size() - 1)];
    if (isRgb() && program().fourX())
        t = (t + 3) / 4;  // four times as fast, whole ms rounded up
    *ms = t;
    return kOk;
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

// ---- channel settings -------------------------------------------------------

std::int32_t cSetRange(std::int32_t channel, std::int32_t index) {
    if (!validChannel(channel))
        return kBadChannel;
    if (!isRgb())
        return setIndex(perChannel(Setting::Range0, Setting::Range1, channel),
                        chip().ranges[static_cast<std::size_t>(channel)], index);
    if (index < 0 || index > 2)
        return kBadArgument;
    return status(program().setRange(index));
}

std::int32_t cGetRange(std::int32_t channel, std::int32_t* index) {
    if (index == nullptr)
        return kNullPointer;
    if (!validChannel(channel))
        return kBadChannel;
    if (!isRgb())
        return getSetting(perChannel(Setting::Range0, Setting::Range1, channel), index);
    *index = program().range();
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
    // After settings the emulator took while the card was gone, the card's
    // chip may have kept resolution 2 from before: the program clears the
    // eight-bit field then.
    return status(program().setResolution(index));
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
    *index = program().resolution();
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
    return writeField(chip::kModeField, kModes[index]);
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
    if (const std::int32_t s = readField(chip::kModeField, mode))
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
    if (const std::int32_t s = readField(chip::kModeField, mode))
        return s;
    if (value == 0 && mode != chip::kModeOff)
        return writeField(chip::kModeField, chip::kModeOff);
    if (value == 1 && mode == chip::kModeOff)
        return writeField(chip::kModeField, chip::kModeAll);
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
    if (const std::int32_t s = readField(chip::kModeField, mode))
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

// ---- RGB sensor ---------------------------------------------------------------

std::int32_t cEnable4x(std::int32_t value) {
    if (!isRgb())
        return kNotSupported;
    return status(program().setFourX(value != 0));
}

std::int32_t cEnable8bit(std::int32_t value) {
    if (!isRgb())
        return kNotSupported;
    return status(program().setEightBit(value != 0));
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

// ---- proximity offset -----------------------------------------------------------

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

// ---- the functions written as a table (alscore.def) ---------------------------

#define ALSCORE_STUB(name, params) \
    std::int32_t name params {     \
        return kNotSupported;      \
    }
#define ALSCORE_FIELD(setter, getter, setting)      \
    std::int32_t setter(std::int32_t value) {       \
        return setSetting(Setting::setting, value); \
    }                                               \
    std::int32_t getter(std::int32_t* value) {      \
        return getSetting(Setting::setting, value); \
    }
#define ALSCORE_FIELD_GET(getter, setting)          \
    std::int32_t getter(std::int32_t* value) {      \
        return getSetting(Setting::setting, value); \
    }
#define ALSCORE_INDEX(setter, setting, list)                   \
    std::int32_t setter(std::int32_t index) {                  \
        return setIndex(Setting::setting, chip().list, index); \
    }
#define ALSCORE_LIST(counter, copier, list)    \
    std::int32_t counter(std::int32_t* n) {    \
        return count(chip().list, n);          \
    }                                          \
    std::int32_t copier(std::int32_t* first) { \
        return copyList(chip().list, first);   \
    }
#include "alscore.def"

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
        case kEmulatedValue:
            text = "No card: an emulated value";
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
