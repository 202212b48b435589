#pragma once
// The meter without a window (--headless): the main window's start-up and
// read timer over the same measuring cycle, with the start-up choices of the
// window's controls (automatic range, normal sensitivity, no averaging,
// "CCM: CCT", speed 1x). Messages go to the message service it is given.
//
// Start-up: the driver object, the ranges and channels once each way, the
// compensation of 10, a settle wait, the card's calibration (its memory at
// the address remembered, or the first of 0xA4, 0xA2, 0xA0 that answers,
// else the shipped default file) put in force, speed 1x and the default sRGB matrix. A start-up
// step that fails runs the rest once more; a second failure ends start-up with a message.
//
// Each tick of the 100 ms read timer sets the sensor up again when it lost
// its settings, prepares the sensor when not measuring, waits out settings
// not yet converted, and otherwise measures and hands the reading's log line
// to onMeasurement.

#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "LoadCalibration.h"
#include "MeasurementCycle.h"
#include "MessageBoxes.h"
#include "PageBus.h"
#include "TextHolder.h"

namespace chroma {

class DriverControl;
class clsEEprom;
struct MeterSession;

namespace chip {
class RgbSensorProgram;
}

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
};

class HeadlessMeter final : public CalibrationLoadTarget, private EepromCallbackForm {
  public:
    explicit HeadlessMeter(HeadlessEnvironment env);
    ~HeadlessMeter() override;

    // The start-up; false when it could not be completed (the message has
    // been shown).
    bool load();
    // One read-timer tick.
    void tick();
    // The read timer (100 ms, started by load).
    QTimer& timer() { return timer_; }

    // One line per reading, in the order of measurementCsvHeader().
    std::function<void(const std::string&)> onMeasurement;

    MeasurementCycle& cycle() { return cycle_; }
    const std::string& eepromVersionText() const { return eepromVersionText_; }

    // ---- CalibrationLoadTarget ------------------------------------------
    void setEEpromVersionText(const std::string& text) override { eepromVersionText_ = text; }
    void cmdFuse2Reg_Enable(std::int16_t enable) override;
    CalibrationTable& calibrationTable() override { return cycle_.colour().table(); }
    void setDisplayScale(double) override {}
    std::int16_t currentRangeIndex() const override {
        return static_cast<std::int16_t>(cycle_.rangeIndex());
    }
    void setCompensationText(const std::string& text) override;

  private:
    class TrimBus;

    void loadFromStep6();
    void settleWait(int ms = -1);
    void selectChannels(bool all);
    bool startMeasurement();
    void cardFoundAgain();
    std::uint32_t setupLosses() const;

    // The card's calibration, as the calibration editor puts it in force at
    // start-up.
    void probeCalibration();
    void readCard();
    void reloadCalibration();
    void setEEpromObjs() override;

    chip::RgbSensorProgram& trims();
    void enterTestMode();
    void fuseRegister(bool fromRegister);

    HeadlessEnvironment env_;
    MeasurementCycle cycle_;
    CycleSettings settings_;
    QTimer timer_;
    std::uint32_t setupLosses_ = 0;
    clsEEprom* eeprom_ = nullptr;
    std::string eepromVersionText_;
    // The compensation last shown (what the window's text box holds).
    std::string compensationText_ = "888";
    std::array<StringTextHolder, 7> recordBoxes_;
    std::unique_ptr<TrimBus> trimBus_;
    std::unique_ptr<chip::RgbSensorProgram> trims_;
};

}  // namespace chroma
