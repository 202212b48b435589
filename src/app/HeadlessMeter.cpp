#include "HeadlessMeter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "CycleLog.h"
#include "DriverControl.h"
#include "MeterSession.h"
#include "Pacer.h"
#include "Presentation.h"
#include "StartUp.h"
#include "StartUpCalibration.h"
#include "Steps.h"
#include "TextEntry.h"
#include "als.h"
#include "clsEEprom.h"

namespace chroma {

namespace {

// The wait for the sensor to settle after its input select changed, and
// before the first tick after start-up.
constexpr int kSettleMs = 100;
constexpr double kDefaultIntervalMs = 100.0;

std::int64_t conversionUs(int speed) {
    return speedSetting(speed).conversionUs;
}

// Microseconds in milliseconds to the microsecond.
std::string msText(std::int64_t us) {
    std::string text = std::to_string(us / 1000);
    if (const std::int64_t part = us % 1000; part != 0) {
        std::string digits = std::to_string(part);
        digits.insert(0, 3 - digits.size(), '0');
        digits.erase(digits.find_last_not_of('0') + 1);
        text += "." + digits;
    }
    return text;
}

MeasurementCycle::Environment cycleEnvironment(const HeadlessEnvironment& env) {
    MeasurementCycle::Environment c;
    if (env.session) {
        c.colour = &env.session->colour;
        c.srgb = &env.session->srgb;
    }
    c.clockUs = env.clockUs;
    return c;
}

}  // namespace

HeadlessMeter::HeadlessMeter(HeadlessEnvironment env)
    : env_(std::move(env)), cycle_(cycleEnvironment(env_)) {
    logStepFailures();
    if (!env_.sleepMs)
        env_.sleepMs = [](int) {};
    if (!env_.secondsSinceStart)
        env_.secondsSinceStart = [] { return 0.0; };
    if (!env_.clockUs)
        env_.clockUs = steadyClockUs;
    settings_.speed = std::clamp(env_.speed, 0, 5);
    intervalUs_ = std::llround(env_.intervalMs.value_or(kDefaultIntervalMs) * 1000.0);
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        tick();
        if (running_)
            armTimer();
    });
}

HeadlessMeter::~HeadlessMeter() = default;

// ---------------------------------------------------------------------------
// Start-up

bool HeadlessMeter::load() {
    timer_.stop();
    StartUpSteps steps;
    steps.selectDriver = [&] {
        if (!env_.control)
            throw std::runtime_error("no driver control");
        als::selectDriver(*env_.control, env_.osVersionClass);
    };
    steps.firstSettings = [&] {
        cycle_.selectRange(true, settings_.highSensitivity);
        cycle_.selectRange(false, settings_.highSensitivity);
        selectChannels(true);
        selectChannels(false);
    };
    steps.rest = [&] { loadFromStep6(); };
    return runStartUp(steps, env_.messages);
}

void HeadlessMeter::loadFromStep6() {
    cycle_.setMeasuring(false);
    // the compensation of 10
    setCompensationText("10\r");
    timer_.setInterval(kSettleMs);
    running_ = true;
    settleWait();
    timer_.start();
    eeprom_ = &als::alsGetEEpromObj();
    // The card's calibration (or the default file) in force, as the window
    // puts it at start-up.
    calibration_ = std::make_unique<StartUpCalibration>(*eeprom_, *this, cycle_.colour());
    calibration_->run();
    als::alsSelectSensor();
    for (auto& a : cycle_.averagers())
        a = clsMPA();
    cycle_.applySpeed(settings_.speed);
    cycle_.srgbMatrix().loadDefaultSrgb();
    cycle_.setSrgbFittedRange(std::nullopt);
    setupLosses_ = setupLosses();
    // No window shows a patch: the screen is black.
    if (env_.patchColourChanged)
        env_.patchColourChanged(0);
}

void HeadlessMeter::settleWait(int ms) {
    // The read timer's interval, as in the window: none before the start-up
    // sets the timer running.
    if (ms < 0)
        ms = running_ ? kSettleMs : 0;
    const bool wasActive = timer_.isActive();
    timer_.stop();
    env_.sleepMs(ms);
    if (wasActive)
        timer_.start();
}

void HeadlessMeter::selectChannels(bool all) {
    if (cycle_.selectChannels(all))
        settleWait();
}

void HeadlessMeter::setCompensationText(const std::string& text) {
    std::string entry = text;
    if (cutAtReturn(entry) == 0) {
        compensationText_ = text;
        return;
    }
    bool taken = false;
    if (const auto parsed = compensationEntry(entry)) {
        step([&] {
            compensationText_ = std::to_string(cycle_.applyCompensation(*parsed));
            taken = true;
        });
    }
    if (!taken) {
        qCInfo(lcCycle, "compensation entry not taken; the sensor's value is kept");
        step([&] {
            std::int32_t v = 0;
            als::alsGetIRcomp(v);
            compensationText_ = std::to_string(v);
        });
    }
}

// ---------------------------------------------------------------------------
// The card's calibration

void HeadlessMeter::cmdFuse2Reg_Enable(std::int16_t enable) {
    if (calibration_)
        calibration_->fuseToRegister(enable);
}

// ---------------------------------------------------------------------------
// The read timer

std::uint32_t HeadlessMeter::setupLosses() const {
    // Every loss of what was set on the sensor calls for a new set-up.
    return env_.control ? env_.control->setupLosses() : 0;
}

void HeadlessMeter::cardFoundAgain() {
    // What was set on the sensor only when it changed is set anew.
    cycle_.forgetSensorSettings();
    step([&] { selectChannels(false); });
    step([&] { cycle_.applySpeed(settings_.speed); });
    step([&] {
        // the sensitivity off and on again sends the range
        cycle_.applySensitivity(!settings_.highSensitivity);
        cycle_.applySensitivity(settings_.highSensitivity);
        setCompensationText(compensationText_ + "\r");
    });
    cycle_.setMeasuring(false);
}

bool HeadlessMeter::startMeasurement() {
    try {
        setCompensationText(std::to_string(cycle_.compensationValue()) + "\r");
        selectChannels(true);
        setCompensationText(std::to_string(cycle_.compensationFor(cycle_.rangeIndex())) + "\r");
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcCycle, "measurement not started: %s", e.what());
        return false;
    }
}

std::int64_t HeadlessMeter::idleUs() const {
    // A quarter conversion at the least, so that waiting out new settings
    // does not spin.
    return std::max(intervalUs_, conversionUs(settings_.speed) / 4);
}

void HeadlessMeter::stop() {
    running_ = false;
    timer_.stop();
}

void HeadlessMeter::armTimer() {
    // Whole milliseconds on the precise timer, the last few slept out.
    timer_.start(pacedTimerMs(nextTickUs_ - env_.clockUs()));
}

void HeadlessMeter::tellSlower(std::int64_t readingUs) {
    slowerTold_ = true;
    if (!env_.messages)
        return;
    env_.messages->show("Reading as fast as the card allows, every " + msText(readingUs) +
                            " ms, instead of every " + msText(intervalUs_) + " ms: at speed " +
                            std::to_string(settings_.speed) + " (" +
                            speedSetting(settings_.speed).caption +
                            ") a reading takes one conversion of " +
                            msText(conversionUs(settings_.speed)) + " ms and the card's transfers.",
                        MessageButtons::Ok);
}

void HeadlessMeter::tick() {
    const std::int64_t start = env_.clockUs();
    if (start < nextTickUs_)
        return;
    if (const std::uint32_t losses = setupLosses(); losses != setupLosses_) {
        setupLosses_ = losses;
        cardFoundAgain();
    }
    if (!cycle_.measuring()) {
        bool ok = false;
        step([&] { ok = startMeasurement(); });
        cycle_.setMeasuring(ok);
        cycle_.store(ok ? Slot::Clear : Slot::Green, 0.0);
        nextTickUs_ = env_.clockUs() + idleUs();
        return;
    }
    // Until the sensor has converted in settings just written its counts are
    // those of the old ones: such a tick reads nothing.
    if (!cycle_.sensorHasConverted(settings_.speed)) {
        nextTickUs_ = env_.clockUs() + idleUs();
        return;
    }
    const auto reading = cycle_.measure(settings_, env_.secondsSinceStart());
    if (reading) {
        step([&] { cycle_.controlRange(settings_); });
        step([&] { cycle_.applySensitivity(settings_.highSensitivity); });
        cycle_.refreshRangeIndex();
        if (cycle_.lightChanged())
            step([&] { selectChannels(false); });
    }
    // The next reading reads a conversion begun after this tick's transfers.
    const std::int64_t end = env_.clockUs();
    const std::int64_t earliest = end + conversionUs(settings_.speed);
    nextTickUs_ = std::max(start + intervalUs_, earliest);
    if (!reading)
        return;
    if (env_.intervalMs && !slowerTold_ && earliest > start + intervalUs_)
        tellSlower(earliest - start);
    if (onReading)
        onReading(reading->measurement);
    if (onMeasurement)
        onMeasurement(measurementCsvLine(reading->measurement));
}

}  // namespace chroma
