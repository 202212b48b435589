// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The meter without a window (--headless): the main window's start-up and
// read timer over the same measuring cycle, with the start-up choices of the
// window's controls (automatic range, normal sensitivity, no averaging,
// "CCM: CCT"), at the speed position it is given (1x unless told otherwise).
// Messages go to the message service it is given.
//
// Start-up: the driver object, the ranges and channels once each way, the
// compensation of 10, a settle wait, the card's calibration (its memory at
// the address remembered, or the first of 0xA4, 0xA2, 0xA0 that answers,
// else the shipped default file) put in force, the speed and the default sRGB matrix. A start-up
// step that fails runs the rest once more; a second failure ends start-up with a message.
//
// Each tick of the read timer sets the sensor up again when it lost its
// settings, prepares the sensor when not measuring, waits out settings not
// yet converted, and otherwise measures and hands the reading's log line to
// onMeasurement.
//
// Pacing: a reading starts one interval after the one before started, but
// never before one whole conversion at the speed in force has passed since
// the one before ended, so that no two readings share a conversion: readings
// come every max(interval, conversion + the tick's transfers). A tick that
// reads nothing (it prepares, or settings are not yet converted) looks again
// after the interval, a quarter conversion at the least. A tick before the
// next one is due does nothing; the read timer is armed for that time, whole
// milliseconds on a precise timer and the last part of a millisecond by 0 ms
// timers that look at the clock between turns of the event loop.

#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "MeasurementCycle.h"
#include "MessageBoxes.h"
#include "Meter.h"

namespace chroma {

class DriverControl;
struct MeterSession;

struct HeadlessEnvironment {
    DriverControl* control = nullptr;  // the driver control, no panel
    MessageBoxes* messages = nullptr;
    MeterSession* session = nullptr;  // none: the colour objects in force
    // Blocks for the given milliseconds.
    std::function<void(int)> sleepMs;
    std::function<double()> secondsSinceStart;
    // Microseconds on a steady clock (see MeasurementCycle).
    std::function<std::int64_t()> clockUs;
    std::int16_t osVersionClass = 64;
    // The screen took a new colour: with no window shown the screen is black.
    std::function<void(std::int32_t)> patchColourChanged;
    // The speed position, numbered as the window's speed slider (0 1x to 5
    // 1024x).
    int speed = 0;
    // The reading interval asked for, in milliseconds. None: 100 ms, or
    // quietly longer when a reading at this speed takes longer; an interval
    // asked for that a reading cannot keep is told once.
    std::optional<double> intervalMs;
};

class HeadlessMeter final : private MeterFace {
  public:
    explicit HeadlessMeter(HeadlessEnvironment env);
    ~HeadlessMeter() override;

    // The start-up; false when it could not be completed (the message has
    // been shown).
    bool load();
    // One read-timer tick; nothing before the next tick is due.
    void tick();
    // The read timer: single-shot, started by load, armed again after each
    // tick it runs until stop().
    QTimer& timer() { return timer_; }
    // Arms the read timer for the next tick.
    void armTimer();
    // No more ticks from the read timer.
    void stop();

    // One line per reading, in the order of measurementCsvHeader().
    std::function<void(const std::string&)> onMeasurement;
    // Each reading as numbers, before its line.
    std::function<void(const Measurement&)> onReading;
    // Holds range index `range` (0 low, 1 high, 2 low with high
    // sensitivity), as the window's "Fixed" with "Low" or "High" and the
    // sensitivity do.
    void holdRange(int range) {
        CycleSettings& s = meter_.settings();
        s.fixedRange = true;
        s.fixedLow = range != 1;
        s.highSensitivity = range == 2;
    }

    Meter& meter() { return meter_; }
    MeasurementCycle& cycle() { return meter_.cycle(); }
    CalibrationTable& calibrationTable() { return meter_.calibrationTable(); }
    const std::string& eepromVersionText() const { return meter_.eepromVersionText(); }

  private:
    // ---- MeterFace --------------------------------------------------------
    CycleSettings settingsNow() override { return meter_.settings(); }
    void settleWait(int ms = -1) override;
    void applySpeed() override { meter_.applySpeed(meter_.settings().speed); }
    void settingsAgain() override;
    void setCompensationText(const std::string& text) override;
    void startReadTimer() override;
    void markSlot(Slot slot) override { meter_.cycle().store(slot, 0.0); }
    void sensitivityAgain() override {
        meter_.cycle().applySensitivity(meter_.settings().highSensitivity);
    }
    void readingMarked(bool read) override;

    // The wait before a tick that read nothing looks again.
    std::int64_t idleUs() const;
    void tellSlower(std::int64_t readingUs);

    HeadlessEnvironment env_;
    Meter meter_;
    Meter::Subscription lines_;
    QTimer timer_;
    bool running_ = false;
    std::int64_t intervalUs_ = 0;
    std::int64_t nextTickUs_ = 0;
    // When the tick now running started.
    std::int64_t tickStartUs_ = 0;
    // Whether the interval asked for was told to be too short.
    bool slowerTold_ = false;
    // The compensation last shown (what the window's text box holds).
    std::string compensationText_ = "888";
};

}  // namespace chroma
