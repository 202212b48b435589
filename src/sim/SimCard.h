// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The simulated evaluation card: microcontroller, sensor at 0x88 and
// calibration EEPROM (at 0xA4, or 0xA2), reached through the same link seams
// as the real card. Links made by the card keep it alive.
//
//   auto card = SimCard::create();             // HID form, version-5 image, D65 at 500 lx
//   auto hid = card->makeHidLink();            // hand to the HID transport
//   card->setLight(lightXyz(*parseLight("A@200lx").light));
//   card->advanceMs(100);                      // let a 16-bit conversion complete
//
// Time: tests keep the card's own manual clock and move it on; a whole-program
// run (the demo) hands the card a SteadyClock so that conversions complete in
// real time while the program polls, and each report or message exchange
// takes exchangeUs of real time, as on the card's USB link at full speed.
//
// Faults for tests: unplug()/replug(), and injectFault() for the next answers.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CardIdentity.h"
#include "CardImage.h"
#include "CardMicrocontroller.h"
#include "EepromModel.h"
#include "FactoryCalibration.h"
#include "HidLink.h"
#include "Light.h"
#include "Noise.h"
#include "SensorChip.h"
#include "SensorModel.h"
#include "SimClock.h"
#include "Spectrum.h"
#include "UsbLink.h"

namespace chroma::sim {

enum class CardForm {
    Hid,   // product 0x2019, 64-byte HID reports
    Bulk,  // product 0x2005, bulk messages
};

// A fault injected for the next answer of the card:
//   FailureStatus  the command is not carried out; its reply carries status 1
//                  (a bulk write is refused: the out transfer stalls)
//   NoReply        the command is not carried out and nothing answers, so the
//                  host's read times out (a bulk write times out)
//   ShortReply     carried out, but the reply stops after its status byte
//   GarbledReply   carried out, status success, every later byte seeded noise
// Only commands that have an answer consume a fault; a bulk write consumes
// FailureStatus and NoReply.
enum class Fault { FailureStatus, NoReply, ShortReply, GarbledReply };

// A device on the card's bus that refuses writes to one of its registers (as a
// chip that does not acknowledge them would): each refused I2C write is not
// carried out, and the card answers it with status 1 (a bulk write stalls).
// The other commands are not touched.
struct RefusedWrites {
    std::uint8_t device = 0;  // 8-bit write address
    std::uint8_t reg = 0;     // the register, a one-byte memory address
    int count = 0;            // how many writes are still refused
};

// How the card's sensor answers its light:
//   Spectral  as a real one: its photodiodes integrate the light's spectrum
//             (SpectralSensor.h), so its readings are exact only under the
//             lights the factory calibrated it with
//   Linear    the exact inverse of the calibration the card's memory holds,
//             so every light reads back exactly: for tests that must know
//             each channel's value from X, Y, Z alone
enum class SensorResponse { Spectral, Linear };

struct SimCardConfig {
    CardForm form = CardForm::Hid;
    std::uint16_t vendorId = link::kDefaultCardVendorId;
    std::uint8_t sensorAddress = chip::kSensorAddress;  // the sensor's bus address
    std::uint8_t eepromAddress = 0xA4;                  // 0xA2: the memory answers there instead
    bool eepromOneByteAddress = false;  // true: a 256-byte memory with one address byte
    int imageVersion = 5;               // 2, 3, 4 (old page stepping) or 5; 0 a blank memory
    std::uint8_t blankByte = 0xFF;      // what the memory holds where no image lies
    // The calibration in the card's memory; by default the one the factory
    // fitted for this card's sensor (factoryCalibration), or for a linear
    // sensor primariesCalibration.
    std::optional<CardCalibration> calibration;
    SensorResponse response = SensorResponse::Spectral;
    std::uint8_t fusedTrims = 0x69;
    std::uint64_t seed = 1;
    SensorNoise noise{};
    std::optional<Xyz> light;        // D65 at 500 lx when not given
    std::int64_t exchangeUs = 1000;  // simulated time one report or message takes
};

class SimCard : public std::enable_shared_from_this<SimCard> {
  public:
    // Without a clock the card keeps its own manual clock.
    static std::shared_ptr<SimCard> create(SimCardConfig config = {},
                                           std::shared_ptr<SimClock> clock = nullptr);

    std::unique_ptr<link::HidLink> makeHidLink();
    std::unique_ptr<link::UsbLink> makeUsbLink();

    // The HID path of the card as the HID link lists it.
    static constexpr const char* kHidPath = "sim:evaluation-card";

    void setLight(const Xyz& light) { sensor_.setLight(light); }
    void setLight(const Spectrum& light) { sensor_.setLight(light); }
    // A light in its text form ("D65", "6500K@200lx", ...); on bad text the
    // light stays as it was and the one-line error is returned, else "".
    std::string setLight(std::string_view text);
    const Xyz& light() const { return sensor_.light(); }

    SimClock& clock() { return *clock_; }
    void advanceMs(std::int64_t ms) { clock_->elapse(ms * 1000); }

    // Unplugging drops every pending answer and makes open links fail; after a
    // replug the links must open the card again and the sensor starts from its
    // power-on state. The EEPROM keeps its content.
    void unplug();
    void replug();
    bool isPlugged() const { return plugged_; }
    void injectFault(Fault fault, int count = 1);
    void clearFaults() {
        faults_.clear();
        refused_ = {};
    }
    // Refuses the next count writes to this register of the device at this
    // address, wherever they come among the other commands.
    void refuseWrites(std::uint8_t device, std::uint8_t reg, int count = 1) {
        refused_ = {device, reg, count};
    }
    int refusalsLeft() const { return refused_.count; }

    const SimCardConfig& config() const { return config_; }
    SensorModel& sensor() { return sensor_; }
    EepromModel& eeprom() { return eeprom_; }
    CardMicrocontroller& microcontroller() { return mcu_; }
    // The calibration the card was made with: the one decoded from the card's
    // own image, or the configured one when the memory holds no image. A
    // linear sensor answers to it.
    const CardCalibration& sensorCalibration() const { return sensorCalibration_; }

    // Used by the links.
    std::uint64_t plugEpoch() const { return epoch_; }
    bool present(CardForm form, std::uint16_t vendorId, std::uint16_t productId) const;
    int hidWrite(std::span<const std::uint8_t> report);
    int hidRead(std::span<std::uint8_t> buffer, int timeoutMs);
    link::UsbStatus bulkOut(std::span<const std::uint8_t> message, int& transferred);
    link::UsbStatus bulkIn(std::span<std::uint8_t> buffer, int& transferred, unsigned timeoutMs);
    void resetPipes();

  private:
    SimCard(SimCardConfig config, std::shared_ptr<SimClock> clock);
    std::optional<Fault> takeFault();
    // Whether an I2C write to the device and register is to be refused (and
    // counts it).
    bool refuseWrite(std::uint8_t device, std::span<const std::uint8_t> memoryAddress);
    void garble(std::vector<std::uint8_t>& bytes, std::size_t from);

    SimCardConfig config_;
    std::shared_ptr<SimClock> clock_;
    SensorModel sensor_;
    EepromModel eeprom_;
    CardMicrocontroller mcu_;
    CardCalibration sensorCalibration_;
    Noise garbleNoise_;
    bool plugged_ = true;
    std::uint64_t epoch_ = 1;
    std::deque<Fault> faults_;
    RefusedWrites refused_;
    std::deque<std::vector<std::uint8_t>> hidReplies_;
    std::optional<std::vector<std::uint8_t>> bulkInput_;
};

// For a screen light: what lights the card's sensor each time the screen's
// colour changes (red + 256 green + 65536 blue): the white point window's
// patch while it is shown, black (no light) while it is hidden. Empty for
// any other light, which stays as it was set.
inline std::function<void(std::int32_t)> screenPatchFeed(std::shared_ptr<SimCard> card,
                                                         const LightSource& light) {
    if (light.kind != LightSource::Kind::Screen)
        return {};
    return [card = std::move(card), whiteLux = light.lux](std::int32_t packed) {
        card->setLight(screenSpectrum(packed, whiteLux));
    };
}

}  // namespace chroma::sim
