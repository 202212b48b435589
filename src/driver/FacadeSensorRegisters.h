// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The sensor's registers through the driver facade (als): what the
// calibration editor's gain trims and the start-up's fuse-to-register step
// reach the sensor with (through SensorRegisterBus). A failure throws, as
// the facade does.

#include <cstdint>

#include "SensorRegisters.h"
#include "als.h"

namespace chroma {

class FacadeSensorRegisters final : public SensorRegisters {
  public:
    void selectSensor() override { als::alsSelectSensor(); }
    void writeField(std::uint8_t reg, std::uint8_t shift, std::uint8_t mask,
                    std::uint8_t data) override {
        als::alsWriteField(reg, shift, mask, data);
    }
    std::uint8_t readField(std::uint8_t reg, std::uint8_t shift, std::uint8_t mask) override {
        return als::alsReadField(reg, shift, mask);
    }
};

}  // namespace chroma
