// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// How the RGB sensor is programmed: the register writes behind each setting
// (range 2 is the low range plus the two extended-range test registers; 8-bit
// and four-times conversion live in test register 0x1A; test registers are
// written with test mode opened around them), the gain trims, the scaling of
// a count, and what the writer may believe of the chip afterwards. The
// register-driver library, the in-program driver and the calibration editor
// each run one over their own way to the bus.

#include <array>
#include <cstdint>
#include <optional>

#include "SensorChip.h"

namespace chroma::chip {

// What became of one register transfer.
enum class Transfer {
    Done,      // the card carried it out
    Failed,    // refused or never answered: a write may or may not have taken
    Emulated,  // answered by a stand-in for a card that is gone: the chip never saw it
};

// The sensor's registers as one writer reaches them.
class RegisterBus {
  public:
    virtual ~RegisterBus() = default;
    virtual Transfer readByte(std::uint8_t reg, std::uint8_t& value) = 0;
    virtual Transfer writeByte(std::uint8_t reg, std::uint8_t value) = 0;
    // A 16-bit count, low byte at reg.
    virtual Transfer readWord(std::uint8_t reg, std::uint16_t& value) = 0;
};

class RgbSensorProgram {
  public:
    // Where a field write takes the register's other bits from.
    enum class Knowledge {
        // From the byte the card last confirmed written; a register not known
        // is read first. A write that failed is forgotten, and a field's
        // current value is read from the chip.
        ReadsChip,
        // Only from what this writer had confirmed: the chip is never read,
        // a register not written yet counts as 0, and a write that failed
        // leaves the belief as it was.
        OwnWritesOnly,
    };

    enum class Reading {
        Ok,
        Failed,   // the count was not read
        InDoubt,  // read, but the range or resolution setting did not go through whole
        // Answered by the stand-in for a card that is gone: the value is the
        // stand-in's, not a reading of any light.
        Emulated,
    };

    explicit RgbSensorProgram(RegisterBus& bus, Knowledge knowledge = Knowledge::ReadsChip)
        : bus_(&bus), knowledge_(knowledge) {}

    // ---- settings: false when a transfer failed ------------------------------
    // Range 0, 1 or 2; whatever fails leaves the range in doubt.
    bool setRange(int index);
    // Resolution 0 (16 bits), 1 (12 bits) or 2 (8 bits, the test register's
    // field). The 8-bit field is cleared on the way to 0 or 1 whenever it may
    // be set: after resolution 2, after a setting that failed part way, or
    // after a transfer the card missed.
    bool setResolution(int index);
    bool setFourX(bool on);
    // Switches 8-bit conversion and takes resolution 2, or the
    // configuration register's resolution, as the current one.
    bool setEightBit(bool on);
    // Configuration register 0 and test mode closed: the chip's power-on
    // settings. A failure leaves range and resolution in doubt.
    bool reset();
    // Range, resolution and four-times back to power-on belief, without a
    // transfer (another chip selected).
    void forgetSettings();

    // A channel's count scaled to the range: (count & largest code) x full
    // scale / largest code. The count is read even when the setting is in
    // doubt, so that a card that answers again shows it. A count the
    // stand-in gave is scaled all the same, and said to be Emulated. After a
    // transfer the stand-in answered, the card's counts are InDoubt until
    // the resolution is set again (the set-up a card found again calls for).
    Reading channelValue(std::uint8_t reg, double& value);

    // ---- test mode -------------------------------------------------------------
    bool openTestMode();
    bool closeTestMode();
    // Test mode opened around writes(); closed whenever opening was tried (a
    // key half given is no key). False when anything failed.
    template <typename Writes>
    bool withTestMode(Writes writes) {
        const bool done = openTestMode() && writes();
        return closeTestMode() && done;
    }

    // ---- gain trims (test mode open) -------------------------------------------
    // The trim source: true the trim register, false the fuses.
    std::optional<bool> readTrimSource();
    bool writeTrimSource(bool fromRegister);
    // As writeTrimSource, but in range 2 the source bit (which is also range
    // 2's setting of its register) is set again afterwards, so the chip stays
    // in range 2 and takes its trims from the register.
    bool chooseTrimSource(bool fromRegister);
    // The trims in force: ALL in bits 7-4, Red/Blue in bits 3-0.
    std::optional<std::uint8_t> readTrimsInForce();
    bool writeAllTrim(std::uint8_t code);
    bool writeRedBlueTrim(std::uint8_t code);
    bool writeTrims(std::uint8_t both);
    // The fuse-to-register step (test mode open, the fused trims in force):
    // the trim register becomes the source and gets the fused trims (copy
    // true) or 0. When the fused trims cannot be read nothing is written
    // unless it is 0. False when a transfer failed.
    bool copyFusedTrims(bool copy);
    static std::uint8_t allTrim(std::uint8_t both) { return static_cast<std::uint8_t>(both >> 4); }
    static std::uint8_t redBlueTrim(std::uint8_t both) {
        return static_cast<std::uint8_t>(both & 0x0F);
    }

    // ---- any register, with the bookkeeping ---------------------------------
    bool writeByte(std::uint8_t reg, std::uint8_t value);
    bool readByte(std::uint8_t reg, std::uint8_t& value);
    bool readWord(std::uint8_t reg, std::uint16_t& value);
    bool writeField(const Field& f, int value);
    // Always a read of the chip.
    bool readField(const Field& f, int& value);

    // Transfers made past the program: a write the card confirmed, a write
    // that failed, a command that may have changed anything, a transfer the
    // stand-in answered.
    void noteWritten(std::uint8_t reg, std::uint8_t value) { confirmed_[reg] = value; }
    void noteWriteFailed(std::uint8_t reg);
    void forgetAll() { confirmed_.fill(std::nullopt); }
    void noteCardMissed();

    // ---- what the writer believes ---------------------------------------------
    int range() const { return range_; }
    int resolution() const { return resolution_; }
    bool fourX() const { return fourX_; }
    bool rangeInDoubt() const { return rangeInDoubt_; }
    bool resolutionInDoubt() const { return resolutionInDoubt_; }
    bool cardMissed() const { return cardMissed_; }
    std::optional<std::uint8_t> confirmed(std::uint8_t reg) const { return confirmed_[reg]; }

  private:
    bool done(Transfer t);
    // The field's value as this writer may take it (see Knowledge).
    bool currentField(const Field& f, int& value);

    RegisterBus* bus_;
    Knowledge knowledge_;
    int range_ = 0;
    int resolution_ = 0;
    bool fourX_ = false;
    bool rangeInDoubt_ = false;
    bool resolutionInDoubt_ = false;
    bool cardMissed_ = false;
    std::array<std::optional<std::uint8_t>, 256> confirmed_{};
};

}  // namespace chroma::chip
