// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The emulator library: a model of the RGB sensor that answers the register
// transfers the register-driver library could not carry out because the
// transport has no device. Its registers behave as the chip's (configuration,
// test-mode key and test registers); a read of a count register gives the next
// of the sample values, taken in turn and started again after the last, turned
// into a count for the range and resolution set in the model.
//
// Sample values are channel values in the units the register-driver library
// reports (the range's full scale at the maximum code). A file of lines
// "red, green, blue" replays as such when the driver reads red, green and blue
// in that order. Until samples are given the model replays a built-in grey.

#include <array>
#include <cstdint>
#include <vector>

#include "Installable.h"

namespace chroma::driver::alsemu {

// Selects the emulated device of the model in force by its index in the
// register-driver library's device list. 0 on success, non-zero for an index
// outside the list.
std::int32_t cSetDevice(std::int32_t value);
// Replaces the model's sample values with count values from first. 0 on success.
std::int32_t cSetData(std::int32_t count, const double* first);

// current() and Installed: the ChipModel in force (see Installable).
class ChipModel : public Installable<ChipModel> {
  public:
    ChipModel();

    // A register transfer of kind 0 to 3 (see the transport's transfer kinds)
    // at register reg; reads fill value. Other kinds change nothing.
    void transfer(std::int32_t kind, std::uint8_t reg, std::int32_t& value);

    // Power-on state: registers 0, test mode closed; samples and device stay.
    void reset();

    void setDevice(std::int32_t index) { device_ = index; }
    std::int32_t device() const { return device_; }
    void setSamples(std::vector<double> samples);
    const std::vector<double>& samples() const { return samples_; }

    std::uint8_t registerValue(std::uint8_t reg) const { return regs_[reg]; }
    int range() const;
    int resolution() const;

  private:
    void writeRegister(std::uint8_t reg, std::uint8_t value);
    std::uint8_t readRegister(std::uint8_t reg);
    std::uint16_t nextCount();

    std::array<std::uint8_t, 256> regs_{};
    enum class Key { Closed, Armed, Open } key_ = Key::Closed;
    std::vector<double> samples_;
    std::size_t cursor_ = 0;
    std::int32_t device_ = 0;
    std::uint8_t heldHigh_ = 0;  // high byte of the count whose low byte was read
};

// The model the register-driver library falls back on: the one in force.
ChipModel& model();

}  // namespace chroma::driver::alsemu
