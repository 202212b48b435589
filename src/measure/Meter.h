// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// One run's measuring, without a widget: the measuring cycle, the settings
// in force, the card's calibration put in force at start-up, the set-up
// losses seen and the File menu's log. The main window and the headless run
// are its two faces (MeterFace): each runs load() once and tick() on every
// read-timer tick, and the Meter calls the face's own steps at their places.
//
// The load sequence: the driver object, the ranges and channels once each
// way, then (a failure there runs it once more) the compensation of 10, the
// read timer started after a settle wait, the card's calibration (its memory,
// or the shipped default file) put in force, the averagers cleared, the speed
// and the default sRGB matrix.
//
// One tick: the sensor set up again when it lost its settings; when not
// measuring, measuring prepared (compensation, all channels, the range's
// compensation); a tick before the sensor converted in new settings reads
// nothing; otherwise a reading, the range it calls for, the sensitivity
// levels, and green only after a light change.
//
// Each reading and each tick that read nothing (a gap) goes to the
// listeners, in the order they were added: the chart's history, the
// snapshots' reference, the workbench and the logs.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LoadCalibration.h"
#include "MeasurementCycle.h"
#include "MessageBoxes.h"
#include "MeterFace.h"

namespace chroma {

class DriverControl;
class RunLog;
class StartUpCalibration;
class clsEEprom;
struct MeterSession;

struct MeterEnvironment {
    DriverControl* control = nullptr;  // none: start-up fails
    MessageBoxes* messages = nullptr;
    MeterSession* session = nullptr;  // none: the colour objects in force
    std::function<double()> secondsSinceStart;
    // Microseconds on a steady clock (see MeasurementCycle).
    std::function<std::int64_t()> clockUs;
    std::int16_t osVersionClass = 64;
    // The screen took a new colour (red + 256 green + 65536 blue).
    std::function<void(std::int32_t)> patchColourChanged;
};

// The meter's share of a face's environment: the fields of the same names,
// and the driver control the face reaches the card through.
template <typename FaceEnvironment>
MeterEnvironment meterEnvironmentOf(const FaceEnvironment& env, DriverControl* control) {
    MeterEnvironment m;
    m.control = control;
    m.messages = env.messages;
    m.session = env.session;
    m.secondsSinceStart = env.secondsSinceStart;
    m.clockUs = env.clockUs;
    m.osVersionClass = env.osVersionClass;
    m.patchColourChanged = env.patchColourChanged;
    return m;
}

// What one tick did.
enum class TickResult {
    Prepared,      // measuring prepared (or could not be): no reading
    NotConverted,  // the sensor has not converted in the new settings yet
    NoReading,     // the card did not give all three channels
    Reading,
};

class Meter final : public CalibrationLoadTarget, public CalibrationReloadForm {
  public:
    explicit Meter(MeterEnvironment env);
    ~Meter() override;
    Meter(const Meter&) = delete;
    Meter& operator=(const Meter&) = delete;

    // The load sequence; false when start-up could not be completed (the
    // message has been shown).
    bool load(MeterFace& face);
    // One read-timer tick.
    TickResult tick(MeterFace& face);

    // ---- steps the faces' handlers run ------------------------------------
    // Input select (all channels, or green only), then a settle wait when it
    // was written.
    void selectChannels(bool all);
    // The speed position put on the sensor and kept in the settings.
    void applySpeed(int position);
    // Measuring prepared: the compensation, all channels, the range's
    // compensation; false when a step threw.
    bool startMeasurement();
    // A compensation entry (the number before a carriage return): clamped to
    // [low, high] and sent. None while typing (no carriage return yet).
    struct CompensationAnswer {
        // The value sent, or else the sensor's own (none when it could not
        // be read either).
        std::optional<std::int32_t> value;
        bool taken = false;
    };
    std::optional<CompensationAnswer> applyCompensationEntry(const std::string& text,
                                                             std::int32_t low, std::int32_t high);
    void loadDefaultSrgb();

    // ---- the settings in force ----------------------------------------------
    CycleSettings& settings() { return settings_; }
    const CycleSettings& settings() const { return settings_; }

    // ---- listeners ------------------------------------------------------------
    struct Listener {
        std::function<void(const Measurement&)> reading;
        std::function<void(double seconds)> gap;
    };
    // Removes its listener when it goes.
    class Subscription {
      public:
        Subscription() = default;
        Subscription(Meter* meter, int id) : meter_(meter), id_(id) {}
        Subscription(Subscription&& o) noexcept : meter_(o.meter_), id_(o.id_) {
            o.meter_ = nullptr;
        }
        Subscription& operator=(Subscription&& o) noexcept {
            if (this != &o) {
                reset();
                meter_ = o.meter_;
                id_ = o.id_;
                o.meter_ = nullptr;
            }
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { reset(); }
        void reset();

      private:
        Meter* meter_ = nullptr;
        int id_ = 0;
    };
    [[nodiscard]] Subscription listen(Listener listener);

    // ---- the File menu's log ----------------------------------------------------
    // Appends the measurement lines to the file, after the session line;
    // false when it could not be opened (told).
    bool startLog(const std::string& path, const std::string& sessionLine);
    void stopLog();
    bool logging() const;
    const std::string& logPath() const { return logPath_; }
    // A line that could not be written stopped the log (told); the face
    // updates what it shows of the log.
    std::function<void()> onLogStopped;

    // The face goes: nothing calls back into it any more (until the next
    // load or tick).
    void forgetFace(const MeterFace* face) {
        if (face_ == face)
            face_ = nullptr;
    }

    // ---- state ------------------------------------------------------------------
    MeasurementCycle& cycle() { return cycle_; }
    const MeasurementCycle& cycle() const { return cycle_; }
    clsEEprom* eeprom() const { return eeprom_; }
    const std::string& eepromVersionText() const { return eepromVersionText_; }
    // The losses of the sensor's settings the driver control counts.
    std::uint32_t setupLosses() const;
    MessageBoxes& messages() const { return *env_.messages; }
    const MeterEnvironment& environment() const { return env_; }
    // The start-up's calibration, which runs the fuse-to-register step while
    // the face has no editor.
    StartUpCalibration* startUpCalibration() const { return startUpCalibration_.get(); }

    // ---- CalibrationLoadTarget ------------------------------------------------
    void setEEpromVersionText(const std::string& text) override { eepromVersionText_ = text; }
    void cmdFuse2Reg_Enable(std::int16_t enable) override;
    CalibrationTable& calibrationTable() override { return cycle_.colour().table(); }
    void setDisplayScale(double scale) override;
    std::int16_t currentRangeIndex() const override {
        return static_cast<std::int16_t>(cycle_.rangeIndex());
    }
    void setCompensationText(const std::string& text) override;

    // ---- CalibrationReloadForm --------------------------------------------------
    // One page of the EEPROM object's calibration into the calibration in
    // force.
    void loadCalibration(std::int16_t page) override;

    // The sensor set up again after it lost its settings (a new opening of
    // the card, a write refused or never confirmed): what was written only
    // on a change is written anew, and measuring starts again.
    void setUpAgain();
    // The range control after a reading: the range the reading calls for,
    // shown by the face when the automatic control chose one.
    void controlRange(MeterFace& face);

  private:
    void loadRest();
    void announce(const Measurement& m);
    void announceGap();

    MeterEnvironment env_;
    MeasurementCycle cycle_;
    CycleSettings settings_;
    // The face of the sequence running now (load or tick), for the steps the
    // editor and the calibration call back into.
    MeterFace* face_ = nullptr;
    std::uint32_t setupLosses_ = 0;
    clsEEprom* eeprom_ = nullptr;
    std::string eepromVersionText_;
    std::unique_ptr<StartUpCalibration> startUpCalibration_;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextListener_ = 0;
    std::unique_ptr<RunLog> log_;
    std::string logPath_;
};

}  // namespace chroma
