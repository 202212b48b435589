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
// part way is not believed: see kSettingInDoubt. Out arguments are pointers the library fills.
// Channels are 0 (light) or 1 (proximity, two-channel parts only). Functions a chip does not have
// answer kNotSupported.

#include <cstdint>

#include "BusRoutine.h"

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

// Sizes of the text buffers the caller hands in.
inline constexpr int kErrorBufferSize = 36;
inline constexpr int kListBufferSize = 2048;

using transport::BusRoutineFn;

// Device list and selection.
std::int32_t cGetNdevice(std::int32_t* count);
std::int32_t cGetDeviceList(char* buffer);  // count NUL-ended names, 2048 bytes at most
std::int32_t cGetDevice(std::int32_t* index);
std::int32_t cSetDevice(std::int32_t index);
std::int32_t cSetDrvApi(BusRoutineFn routine);
std::int32_t cInitDriver();
std::int32_t cResetDevice();

// Part description.
std::int32_t cGetPartNumber(std::int32_t* value);
std::int32_t cGetPartFamily(std::int32_t* value);
std::int32_t cGetNchannel(std::int32_t* value);
std::int32_t cGetConversionTime(std::int32_t channel, std::int32_t* ms);
std::int32_t cSetConversionTime(std::int32_t channel, std::int32_t ms);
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
std::int32_t cGetNirdr(std::int32_t* n);
std::int32_t cGetIrdrList(std::int32_t* first);
std::int32_t cGetNsleep(std::int32_t* n);
std::int32_t cGetSleepList(std::int32_t* first);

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
std::int32_t cSetThreshHi(std::int32_t channel, double value);
std::int32_t cGetThreshHi(std::int32_t channel, double* value);
std::int32_t cSetThreshLo(std::int32_t channel, double value);
std::int32_t cGetThreshLo(std::int32_t channel, double* value);
std::int32_t cSetMPAsize(std::int32_t channel, std::int32_t size);
std::int32_t cGetMPAprimed(std::int32_t channel, std::int32_t* value);

// RGB sensor.
std::int32_t cSetIRcomp(std::int32_t value);
std::int32_t cGetIRcomp(std::int32_t* value);
std::int32_t cEnable4x(std::int32_t value);
std::int32_t cEnable8bit(std::int32_t value);
std::int32_t cGetRed(double* value);
std::int32_t cGetGreen(double* value);
std::int32_t cGetBlue(double* value);
std::int32_t cGetCCT(double* value);
std::int32_t cSetRgbCoeffEnable(std::int32_t value);
std::int32_t cGetRgbCoeffEnable(std::int32_t* value);
std::int32_t cLoadRgbCoeff(const double* first);
std::int32_t cClearRgbCoeff();

// Light and proximity values.
std::int32_t cGetLux(double* value, std::int32_t* state);
std::int32_t cGetLuxState(std::int32_t* value);
std::int32_t cGetIR(double* value, std::int32_t* state);
std::int32_t cGetIRState(std::int32_t* value);
std::int32_t cGetProximity(double* value, std::int32_t* state);
std::int32_t cGetProximityState(std::int32_t* value);
std::int32_t cGetProxIR(double* value, std::int32_t* state);

// Single-field settings (chip dependent).
std::int32_t cSetRunMode(std::int32_t value);
std::int32_t cGetRunMode(std::int32_t* value);
std::int32_t cSetSleep(std::int32_t index);
std::int32_t cGetSleep(std::int32_t* index);
std::int32_t cSetStateMachineEnable(std::int32_t value);
std::int32_t cGetStateMachineEnable(std::int32_t* value);
std::int32_t cSetByteIoOnly(std::int32_t value);
std::int32_t cGetByteIoOnly(std::int32_t* value);
std::int32_t cSetIntLogic(std::int32_t value);
std::int32_t cGetIntLogic(std::int32_t* value);
std::int32_t cSetIntTest(std::int32_t value);
std::int32_t cGetIntTest(std::int32_t* value);
std::int32_t cSetIrdr(std::int32_t index);
std::int32_t cGetIrdr(std::int32_t* index);
std::int32_t cSetIrdrFreq(std::int32_t value);
std::int32_t cGetIrdrFreq(std::int32_t* value);
std::int32_t cSetIrdrMode(std::int32_t value);
std::int32_t cGetIrdrMode(std::int32_t* value);
std::int32_t cSetIrdrDcPulse(std::int32_t value);
std::int32_t cGetIrdrDcPulse(std::int32_t* value);
std::int32_t cSetProxAmbRej(std::int32_t value);
std::int32_t cGetProxAmbRej(std::int32_t* value);
std::int32_t cSetProxIntEnable(std::int32_t value);
std::int32_t cGetProxIntEnable(std::int32_t* value);
std::int32_t cSetProxOffset(std::int32_t* value);  // held to the chip's maximum, written back
std::int32_t cGetProxOffset(std::int32_t* value);
std::int32_t cSetPrxRngOffCmpEn(std::int32_t value);
std::int32_t cGetPrxRngOffCmpEn(std::int32_t* value);
std::int32_t cSetProxTrim(std::int32_t value);
std::int32_t cGetProxTrim(std::int32_t* value);
std::int32_t cSetIrdrTrim(std::int32_t value);
std::int32_t cGetIrdrTrim(std::int32_t* value);
std::int32_t cSetAlsTrim(std::int32_t value);
std::int32_t cGetAlsTrim(std::int32_t* value);
std::int32_t cSetRegOtpSel(std::int32_t value);
std::int32_t cGetRegOtpSel(std::int32_t* value);
std::int32_t cSetOtpData(std::int32_t value);
std::int32_t cGetOtpData(std::int32_t* value);
std::int32_t cSetOtpRes(std::int32_t value);
std::int32_t cGetOtpRes(std::int32_t* value);
std::int32_t cSetFuseWrEn(std::int32_t value);
std::int32_t cGetFuseWrEn(std::int32_t* value);
std::int32_t cSetFuseWrAddr(std::int32_t value);
std::int32_t cGetFuseWrAddr(std::int32_t* value);
std::int32_t cSetVddAlrm(std::int32_t value);
std::int32_t cGetVddAlrm(std::int32_t* value);
std::int32_t cGetOptDone(std::int32_t* value);
std::int32_t cGetGolden(std::int32_t* value);
std::int32_t cGetProxFlag(std::int32_t* value);
std::int32_t cGetProxPersist(std::int32_t* value);
std::int32_t cGetProxAlrm(std::int32_t* value);
std::int32_t cSetPWMen(std::int32_t value);

// Diagnostics.
std::int32_t cTest(std::int32_t value);
std::int32_t cIO(std::int32_t a, std::int32_t b, std::int32_t c);
std::int32_t cPoll(std::int32_t* value);
std::int32_t cPrintTrace(const char* text);
std::int32_t cGetStats(std::int32_t a, std::int32_t b, std::int32_t c);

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
