// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "SensorRegisterBus.h"

#include <exception>

namespace chroma {

chip::Transfer SensorRegisterBus::readByte(std::uint8_t reg, std::uint8_t& value) {
    value = 0;
    if (!sensor_)
        return chip::Transfer::Failed;
    try {
        sensor_->selectSensor();
        value = sensor_->readField(reg, 0, 0xFF);
        return chip::Transfer::Done;
    } catch (const std::exception& e) {
        qCWarning(category_, "trim read of register 0x%02X failed: %s", static_cast<unsigned>(reg),
                  e.what());
        return chip::Transfer::Failed;
    }
}

chip::Transfer SensorRegisterBus::writeByte(std::uint8_t reg, std::uint8_t value) {
    if (!sensor_)
        return chip::Transfer::Failed;
    try {
        sensor_->selectSensor();
        sensor_->writeField(reg, 0, 0xFF, value);
        return chip::Transfer::Done;
    } catch (const std::exception& e) {
        qCWarning(category_, "trim write to register 0x%02X failed: %s", static_cast<unsigned>(reg),
                  e.what());
        return chip::Transfer::Failed;
    }
}

chip::Transfer SensorRegisterBus::readWord(std::uint8_t, std::uint16_t& value) {
    value = 0;
    return chip::Transfer::Failed;
}

}  // namespace chroma
