// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// What the register-driver library knows of each sensor chip it supports: the
// part numbers, the option lists the device panel shows, and where each setting
// lives in the chip's registers. The RGB sensor TCX40210 is the card's chip;
// the other parts are the library's earlier light and proximity sensors, known
// as far as the device panel asks about them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "SensorChip.h"

namespace chroma::driver {

// A bit field of one register: (register >> shift) & mask.
using chip::Field;

// Settings that live in a single field of the chip. The RGB sensor's range,
// resolution and input select are not among them: they span the configuration
// and test registers and are handled by the library itself.
enum class Setting {
    Enable0,
    Enable1,
    RunMode,
    Sleep,
    StateMachineEnable,
    ByteIoOnly,
    IntLogic,
    IntPersist0,
    IntPersist1,
    IntFlag0,
    IntFlag1,
    Range0,
    Range1,
    Resolution0,
    InputSelect0,
    Irdr,
    IrdrFreq,
    IrdrMode,
    IrdrDcPulse,
    ProxAmbRej,
    ProxIntEnable,
    ProxOffset,
    PrxRngOffCmpEn,
    ProxTrim,
    IrdrTrim,
    AlsTrim,
    RegOtpSel,
    OtpData,
    OtpRes,
    FuseWrEn,
    FuseWrAddr,
    VddAlrm,
    IntTest,
    IRcomp,
    ProxFlag,
    ProxPersist,
    ProxAlrm,
    Count,
};

struct ChipInfo {
    std::string_view name;
    std::int32_t partNumber = 0;
    std::int32_t partFamily = 0;
    std::int32_t nChannel = 1;
    std::array<std::vector<std::int32_t>, 2> ranges;  // per channel
    std::vector<std::int32_t> resolutions;            // maximum codes
    std::vector<std::string_view> inputSelect;
    std::array<std::vector<std::int32_t>, 2> intPersist;  // per channel
    std::vector<std::int32_t> irdr;
    std::vector<std::int32_t> sleep;
    std::vector<std::int32_t> conversionTimeMs;  // per resolution index
    // Data registers, 16-bit little-endian: channel 0 and channel 1 data.
    std::array<std::optional<std::uint8_t>, 2> dataRegister;
    std::array<std::optional<Field>, static_cast<std::size_t>(Setting::Count)> fields;
    // The largest IR compensation offered for the chip; 0 when it has none.
    std::int32_t irCompMax = 0;

    const std::optional<Field>& field(Setting s) const {
        return fields[static_cast<std::size_t>(s)];
    }
};

// The chips in the order of the device list; the RGB sensor first.
std::span<const ChipInfo> chipTable();
// The chip with this part number; null when the table has none.
const ChipInfo* chipByPart(std::int32_t partNumber);

inline constexpr std::int32_t kRgbSensorPart = 40210;

}  // namespace chroma::driver
