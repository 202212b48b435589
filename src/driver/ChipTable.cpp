// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "ChipTable.h"

#include "SensorChip.h"

namespace chroma::driver {

namespace {

void set(ChipInfo& chip, Setting s, Field f) {
    chip.fields[static_cast<std::size_t>(s)] = f;
}

ChipInfo rgbSensor() {
    // Range and resolution lists are the full scales and maximum codes the
    // application scales with (the low range with high sensitivity last).
    ChipInfo c;
    c.name = "TCX40210";
    c.partNumber = 40210;
    c.partFamily = 40210;
    c.nChannel = 1;
    for (double fullScale : chip::kFullScale)
        c.ranges[0].push_back(static_cast<std::int32_t>(fullScale));
    c.resolutions.assign(chip::kMaxCode.begin(), chip::kMaxCode.end());
    c.inputSelect = {"Off", "Green", "RGB"};
    // The driver tells whole milliseconds, rounded up (400 us is 1 ms).
    for (const std::int64_t us : chip::kConversionUs)
        c.conversionTimeMs.push_back(static_cast<std::int32_t>((us + 999) / 1000));
    c.dataRegister[0] = chip::kRegGreenLow;
    set(c, Setting::IRcomp, {chip::kRegIrComp, 0, 0xFF});
    // The register takes a whole byte; the compensation used is 0 to 127.
    c.irCompMax = 127;
    return c;
}

// A single-channel light and proximity part: register 0x00 command, 0x01
// control, data at 0x02.
ChipInfo part40201() {
    ChipInfo c;
    c.name = "TCX40201";
    c.partNumber = 40201;
    c.partFamily = 40201;
    c.nChannel = 1;
    c.ranges[0] = {1000, 4000, 16000, 64000};
    c.resolutions = {65535, 4095, 255, 15};
    c.inputSelect = {"ALS", "IR", "Prox"};
    c.intPersist[0] = {1, 4, 8, 16};
    c.irdr = {13, 25, 50, 100};
    c.conversionTimeMs = {90, 6, 1, 1};
    c.dataRegister[0] = 0x02;
    set(c, Setting::Enable0, {0x00, 7, 1});
    set(c, Setting::InputSelect0, {0x00, 5, 3});
    set(c, Setting::IntFlag0, {0x00, 2, 1});
    set(c, Setting::IntPersist0, {0x00, 0, 3});
    set(c, Setting::ProxAmbRej, {0x01, 7, 1});
    set(c, Setting::IrdrFreq, {0x01, 6, 1});
    set(c, Setting::Irdr, {0x01, 4, 3});
    set(c, Setting::Resolution0, {0x01, 2, 3});
    set(c, Setting::Range0, {0x01, 0, 3});
    return c;
}

// Two-channel parts: channel 0 light, channel 1 proximity. Register 0x01
// proximity configuration, 0x02 light configuration, 0x03 interrupt, data at
// 0x09 (light) and 0x08 (proximity, one byte).
ChipInfo twoChannel(std::string_view name, std::int32_t number, std::int32_t family,
                    std::uint8_t offsetMask) {
    ChipInfo c;
    c.name = name;
    c.partNumber = number;
    c.partFamily = family;
    c.nChannel = 2;
    c.ranges[0] = {125, 2000};
    c.ranges[1] = {1, 2};
    c.resolutions = {4095};
    c.inputSelect = {"ALS", "IR"};
    c.intPersist[0] = {1, 2, 4, 8};
    c.intPersist[1] = {1, 2, 4, 8};
    c.irdr = {13, 25, 50, 100};
    c.sleep = {800, 400, 200, 100, 75, 50, 12, 0};
    c.conversionTimeMs = {100};
    c.dataRegister[0] = 0x09;
    c.dataRegister[1] = 0x08;
    set(c, Setting::Enable1, {0x01, 7, 1});
    set(c, Setting::Sleep, {0x01, 4, 7});
    set(c, Setting::Irdr, {0x01, 3, 1});
    set(c, Setting::IntPersist1, {0x01, 0, 3});
    set(c, Setting::Enable0, {0x02, 7, 1});
    set(c, Setting::InputSelect0, {0x02, 5, 1});
    set(c, Setting::Range0, {0x02, 1, 1});
    set(c, Setting::IntPersist0, {0x02, 2, 3});
    set(c, Setting::IntLogic, {0x03, 0, 1});
    set(c, Setting::IntFlag0, {0x03, 3, 1});
    set(c, Setting::IntFlag1, {0x03, 7, 1});
    set(c, Setting::ProxOffset, {0x0A, 0, offsetMask});
    set(c, Setting::IRcomp, {0x0B, 0, 0x7F});
    c.irCompMax = 0x7F;
    return c;
}

std::vector<ChipInfo> buildTable() {
    std::vector<ChipInfo> table;
    table.push_back(rgbSensor());
    table.push_back(part40201());
    table.push_back(twoChannel("TCX40203", 40203, 40203, 0x1F));
    table.push_back(twoChannel("TCX40207", 40207, 40207, 0x1F));
    table.push_back(twoChannel("TCX40215", 40215, 40207, 0x7F));
    return table;
}

}  // namespace

std::span<const ChipInfo> chipTable() {
    static const std::vector<ChipInfo> table = buildTable();
    return table;
}

const ChipInfo* chipByPart(std::int32_t partNumber) {
    for (const ChipInfo& c : chipTable()) {
        if (c.partNumber == partNumber)
            return &c;
    }
    return nullptr;
}

}  // namespace chroma::driver
