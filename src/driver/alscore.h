// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The register-driver library. It knows each supported sensor chip's registers
// (ChipTable.h) and reaches the chip only through the bus routine it is given
// with cSetDrvApi; it never touches a link itself. When the transport answers a
// transfer with "no device" (status 4), the library takes the register from the
// emulator library's chip model instead (alsemu.h), so the emulation transport
// shows values.
//
// Every function returns a status, 0 for success; cGetError turns a status into
// a text. A transfer the transport did not carry out (a card that refused or
// never answered) fails the call with kBusFailed, and a setting that failed
// part way is not believed: see kSettingInDoubt. A channel value the
// emulator gave is handed out with kEmulatedValue, never as a reading. Out arguments are pointers
// the library fills. Channels are 0 (light) or 1 (proximity, two-channel parts only). Functions a
// chip does not have answer kNotSupported.

#include <cstdint>
#include <memory>

#include "BusRoutine.h"
#include "Installable.h"

namespace chroma::driver::alscore {

// Statuses.
inline constexpr std::int32_t kOk = 0;
inline constexpr std::int32_t kNoBusRoutine = 1;
inline constexpr std::int32_t kBadDevice = 2;
inline constexpr std::int32_t kNotSupported = 3;
inline constexpr std::int32_t kBadArgument = 5;
inline constexpr std::int32_t kNullPointer = 6;
inline constexpr std::int32_t kBusFailed = 7;
inline constexpr std::int32_t kBadChannel = 8;
// A range or resolution setting did not go through whole, so what the chip
// converts in is not known: the channel values are not given until the
// setting is made again.
inline constexpr std::int32_t kSettingInDoubt = 9;
// No card answered: the channel value given is the emulator library's
// (alsemu.h), not a reading of the light.
inline constexpr std::int32_t kEmulatedValue = 10;

// Sizes of the text buffers the caller hands in.
inline constexpr int kErrorBufferSize = 36;
inline constexpr int kListBufferSize = 2048;

using transport::BusCallback;
using transport::BusRoutineFn;

// One library: the bus routine it was given, the selected device, and what its
// program knows of the chip. The c… functions work on the library in force; a
// DriverSession owns one and installs it.
// current() and Installed: the Library in force (see Installable).
class Library : public Installable<Library> {
  public:
    Library();
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    struct State;  // the library's own
    State& state() { return *state_; }

  private:
    std::unique_ptr<State> state_;
};

// Device list and selection.
std::int32_t cGetNdevice(std::int32_t* count);
std::int32_t cGetDeviceList(char* buffer);  // count NUL-ended names, 2048 bytes at most
std::int32_t cGetDevice(std::int32_t* index);
std::int32_t cSetDevice(std::int32_t index);
std::int32_t cSetDrvApi(BusRoutineFn routine);
std::int32_t cSetDrvApi(BusCallback routine);  // the routine is called with its context
std::int32_t cInitDriver();
std::int32_t cResetDevice();

// Part description.
std::int32_t cGetPartNumber(std::int32_t* value);
std::int32_t cGetPartFamily(std::int32_t* value);
std::int32_t cGetNchannel(std::int32_t* value);
std::int32_t cGetConversionTime(std::int32_t channel, std::int32_t* ms);
std::int32_t cMeasureConversionTime(std::int32_t* ms);

// Lists: count, then values into an array of that many.
std::int32_t cGetNrange(std::int32_t channel, std::int32_t* n);
std::int32_t cGetRangeList(std::int32_t channel, std::int32_t* first);
std::int32_t cGetNresolution(std::int32_t channel, std::int32_t* n);
std::int32_t cGetResolutionList(std::int32_t channel, std::int32_t* first);
std::int32_t cGetNintPersist(std::int32_t channel, std::int32_t* n);
std::int32_t cGetIntPersistList(std::int32_t channel, std::int32_t* first);
std::int32_t cGetNinputSelect(std::int32_t channel, std::int32_t* n);
std::int32_t cGetInputSelectList(std::int32_t channel, char* buffer);  // NUL-ended names

// Channel settings.
std::int32_t cSetRange(std::int32_t channel, std::int32_t index);
std::int32_t cGetRange(std::int32_t channel, std::int32_t* index);
std::int32_t cSetResolution(std::int32_t channel, std::int32_t index);
std::int32_t cGetResolution(std::int32_t channel, std::int32_t* index);
std::int32_t cSetInputSelect(std::int32_t channel, std::int32_t index);
std::int32_t cGetInputSelect(std::int32_t channel, std::int32_t* index);
std::int32_t cSetEnable(std::int32_t channel, std::int32_t value);
std::int32_t cGetEnable(std::int32_t channel, std::int32_t* value);
std::int32_t cSetIntPersist(std::int32_t channel, std::int32_t index);
std::int32_t cGetIntPersist(std::int32_t channel, std::int32_t* index);
std::int32_t cGetIntFlag(std::int32_t channel, std::int32_t* value);
std::int32_t cGetData(std::int32_t channel, std::int32_t* value);

// RGB sensor.
std::int32_t cEnable4x(std::int32_t value);
std::int32_t cEnable8bit(std::int32_t value);
std::int32_t cGetRed(double* value);
std::int32_t cGetGreen(double* value);
std::int32_t cGetBlue(double* value);

// Light and proximity values.
std::int32_t cGetLux(double* value, std::int32_t* state);
std::int32_t cGetProximity(double* value, std::int32_t* state);

std::int32_t cSetProxOffset(std::int32_t* value);  // held to the chip's maximum, written back

// The functions written as a table (alscore.def): the stubs of what no
// supported chip has, the single-field settings, and the sleep and infrared
// driver lists.
#define ALSCORE_STUB(name, params) std::int32_t name params;
#define ALSCORE_FIELD(setter, getter, setting) \
    std::int32_t setter(std::int32_t value);   \
    std::int32_t getter(std::int32_t* value);
#define ALSCORE_FIELD_GET(getter, setting) std::int32_t getter(std::int32_t* value);
#define ALSCORE_INDEX(setter, setting, list) std::int32_t setter(std::int32_t index);
#define ALSCORE_LIST(counter, copier, list) \
    std::int32_t counter(std::int32_t* n);  \
    std::int32_t copier(std::int32_t* first);
#include "alscore.def"

// Register access at the current device (fields) or at any bus address.
std::int32_t cWriteField(std::uint8_t reg, std::uint8_t shift, std::uint8_t mask,
                         std::uint8_t data);
std::int32_t cReadField(std::uint8_t reg, std::uint8_t shift, std::uint8_t mask,
                        std::uint8_t* data);
std::int32_t cWriteI2c(std::uint8_t device, std::uint8_t reg, std::uint8_t data);
std::int32_t cReadI2c(std::uint8_t device, std::uint8_t reg, std::uint8_t* data);
std::int32_t cWriteI2cWord(std::uint8_t device, std::uint8_t reg, std::int32_t data);
std::int32_t cReadI2cWord(std::uint8_t device, std::uint8_t reg, std::int32_t* data);

// Writes the status's text, NUL-ended, into a buffer of 36 bytes.
std::int32_t cGetError(std::int32_t status, char* buffer);

}  // namespace chroma::driver::alscore
