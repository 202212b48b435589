// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The sensor chip's register program (RgbSensorProgram) over SensorRegisters:
// a whole register at a time, the sensor made the current bus device before
// each transfer. A transfer that throws is a failed transfer, logged as a
// warning in the category given, not an error; with no sensor every
// transfer fails.

#include <QLoggingCategory>
#include <cstdint>

#include "RgbSensorProgram.h"
#include "SensorRegisters.h"

namespace chroma {

class SensorRegisterBus final : public chip::RegisterBus {
  public:
    SensorRegisterBus(SensorRegisters* sensor, const QLoggingCategory& (*category)())
        : sensor_(sensor), category_(category) {}

    chip::Transfer readByte(std::uint8_t reg, std::uint8_t& value) override;
    chip::Transfer writeByte(std::uint8_t reg, std::uint8_t value) override;
    // The trims need no counts.
    chip::Transfer readWord(std::uint8_t reg, std::uint16_t& value) override;

  private:
    SensorRegisters* sensor_;
    const QLoggingCategory& (*category_)();
};

}  // namespace chroma
