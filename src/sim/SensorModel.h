// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The RGB light sensor on the card, at bus address 0x88, register by register.
//
//   0x00  test-mode key: the two unlock bytes in turn open test mode, any
//         other byte (0x00 as the driver sends) closes it; reads as 0
//   0x01  configuration: bits 0-2 mode (0 none, 1 green only, 5 all three;
//         other codes convert nothing), bit 3 range (0 low, 1 high), bit 4
//         resolution (0 16-bit, 1 12-bit)
//   0x02  IR compensation, a whole byte: the share of the infrared diode's
//         signal taken off each colour channel (SpectralSensor.h)
//   0x09/0x0A green, 0x0B/0x0C red, 0x0D/0x0E blue count, low byte first
//   0x19  extended range (0x40 together with 0x1C = 0x02 selects the low
//         range with high sensitivity); bit 6 is also the trim source:
//         1 the trim register 0x1B, 0 the fused trims
//   0x1A  bit 1 8-bit resolution, bit 2 4x conversion
//   0x1B  trim register: ALL trim bits 7-4, Red/Blue trim bits 3-0
//   0x1C  extended range, 0x02 in range 2
//   0x1D  the trims in force, read only
// Registers 0x19 to 0x1D are test registers: writes are ignored and reads
// give 0 while test mode is closed. Their values stay when it closes.
//
// The trims in force (0x1D) scale the channels' gains (trimGains).
//
// Channel values: a spectral sensor (the card's) integrates the light's
// spectrum against its photodiodes and takes the IR compensation and the
// trims into account (SpectralSensor.h); a linear sensor (for tests that must
// set each channel exactly) answers response[range] . XYZ and ignores both.
// Counts: each channel's value in range units becomes
//   code = value / fullScale[range] * maxCode[resolution]
// (full scales 375, 10250 and 155; maximum codes 65535, 4095 and 255) plus a
// small seeded noise, rounded half to even and held between 0 and the maximum
// code. A conversion completes every conversion time (100 ms at 16 bits, 6 ms
// at 12 bits, 400 us at 8 bits, a quarter of that with 4x), counted from the
// last change of the configuration; the counts keep the last completed
// conversion.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "CardImage.h"
#include "I2cDevice.h"
#include "Light.h"
#include "Noise.h"
#include "SensorChip.h"
#include "SimClock.h"
#include "SpectralChannels.h"

namespace chroma::sim {

// Noise of one count: a normal deviate with this standard deviation, in codes:
// relative * code + absoluteCodes.
struct SensorNoise {
    double relative = 0.0005;
    double absoluteCodes = 0.5;
};

// The chip's full scale per range and largest count per resolution. Only the
// constants are shared with the drivers: how the model reacts to its
// registers is its own.
using chip::kFullScale;
using chip::kMaxCode;

class SensorModel final : public I2cDevice {
  public:
    SensorModel(SimClock& clock, std::uint64_t seed, SensorNoise noise, std::uint8_t fusedTrims);

    bool write(std::span<const std::uint8_t> address, std::span<const std::uint8_t> data) override;
    bool read(std::span<const std::uint8_t> address, std::span<std::uint8_t> data) override;

    // What the sensor sees. A spectral sensor takes a light given by its X, Y,
    // Z as the smooth spectrum of that chromaticity (chromaticitySpectrum), or,
    // where no smooth spectrum has it, as the screen's three primaries mixed
    // to it (none of them below 0).
    void setLight(const Xyz& light);
    void setLight(const Spectrum& light);
    const Xyz& light() const { return light_; }
    // A linear sensor: red, green, blue = response[range] . XYZ; a range
    // without a response reads 0.
    void setResponse(const std::array<std::optional<Matrix3>, 3>& response) {
        response_ = response;
        spectral_ = false;
    }
    // The spectral sensor of a real card.
    void useSpectralResponse();
    bool spectral() const { return spectral_; }
    // The channel values in range units on a range, with the IR compensation
    // and trims the registers hold now.
    std::array<double, 3> channelValues(int range) const;
    // The trims in force: the trim register with the trim source bit set,
    // else the fused trims.
    std::uint8_t trimsInForce() const;

    // Power-on state: every register 0, test mode closed, no conversion yet.
    void powerOn();

    // Inspection for tests: registers as stored (no test-mode gate, no update).
    std::uint8_t registerValue(std::uint8_t reg) const { return regs_[reg]; }
    bool testModeOpen() const { return key_ == Key::Open; }
    int effectiveRange() const;       // 0, 1, or 2 when the extended range is set
    int effectiveResolution() const;  // 0 16-bit, 1 12-bit, 2 8-bit
    bool fourX() const;
    std::int64_t conversionTimeUs() const;
    std::uint8_t fusedTrims() const { return fusedTrims_; }

  private:
    enum class Key { Closed, Armed, Open };
    void writeRegister(std::uint8_t reg, std::uint8_t value);
    std::uint8_t readRegister(std::uint8_t reg) const;
    void restartConversions();
    void update();
    void convert();

    SimClock& clock_;
    Noise noise_;
    SensorNoise noiseLevel_;
    std::uint8_t fusedTrims_;
    std::array<std::uint8_t, 256> regs_{};
    Key key_ = Key::Closed;
    std::array<std::uint16_t, 3> counts_{};  // red, green, blue
    std::int64_t conversionStartUs_ = 0;
    std::int64_t conversionsDone_ = 0;
    Xyz light_;
    std::array<std::optional<Matrix3>, 3> response_;
    bool spectral_ = false;
    ChannelIntegrals integrals_;
};

}  // namespace chroma::sim
