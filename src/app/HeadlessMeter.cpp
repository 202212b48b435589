#include "HeadlessMeter.h"

#include <stdexcept>

#include "CalibrationProbe.h"
#include "CycleLog.h"
#include "DriverControl.h"
#include "MeterSession.h"
#include "Presentation.h"
#include "RgbSensorProgram.h"
#include "StartUp.h"
#include "Steps.h"
#include "TextEntry.h"
#include "als.h"
#include "clsEEprom.h"

namespace chroma {

namespace {

constexpr int kReadIntervalMs = 100;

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

// The sensor's trim registers through the driver facade, as the calibration
// editor reaches them: a failed transfer is a failed transfer, not an error.
class HeadlessMeter::TrimBus final : public chip::RegisterBus {
  public:
    chip::Transfer readByte(std::uint8_t reg, std::uint8_t& value) override {
        value = 0;
        try {
            als::alsSelectSensor();
            value = als::alsReadField(reg, 0, 0xFF);
            return chip::Transfer::Done;
        } catch (const std::exception& e) {
            qCWarning(lcCycle, "trim read of register 0x%02X failed: %s",
                      static_cast<unsigned>(reg), e.what());
            return chip::Transfer::Failed;
        }
    }
    chip::Transfer writeByte(std::uint8_t reg, std::uint8_t value) override {
        try {
            als::alsSelectSensor();
            als::alsWriteField(reg, 0, 0xFF, value);
            return chip::Transfer::Done;
        } catch (const std::exception& e) {
            qCWarning(lcCycle, "trim write to register 0x%02X failed: %s",
                      static_cast<unsigned>(reg), e.what());
            return chip::Transfer::Failed;
        }
    }
    chip::Transfer readWord(std::uint8_t, std::uint16_t& value) override {
        value = 0;
        return chip::Transfer::Failed;  // the trims need no counts
    }
};

HeadlessMeter::HeadlessMeter(HeadlessEnvironment env)
    : env_(std::move(env)), cycle_(cycleEnvironment(env_)) {
    logStepFailures();
    if (!env_.sleepMs)
        env_.sleepMs = [](int) {};
    if (!env_.secondsSinceStart)
        env_.secondsSinceStart = [] { return 0.0; };
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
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
    timer_.setInterval(kReadIntervalMs);
    settleWait();
    timer_.start();
    eeprom_ = &als::alsGetEEpromObj();
    probeCalibration();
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
    if (ms < 0)
        ms = timer_.interval();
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

void HeadlessMeter::probeCalibration() {
    if (!eeprom_)
        return;
    // a version-2 layout to start from, bound to the first two record boxes
    step([&] { eeprom_->newEEprom(2); });
    step([&] { eeprom_->setTBobj(&recordBoxes_[0], 0); });
    step([&] { eeprom_->setTBobj(&recordBoxes_[1], 1); });

    ProbeHooks hooks;
    hooks.readCard = [&] {
        readCard();
        return true;
    };
    if (probeCardCalibration(*eeprom_, hooks) == ProbeOutcome::CardMemory) {
        setEEpromObjs();
        return;
    }
    // no card memory: the shipped default calibration
    step([&] { eeprom_->getFile({}, this); });
    reloadCalibration();
}

void HeadlessMeter::readCard() {
    step([&] {
        eeprom_->getEEprom(this);
        if (eeprom_->version() == 4)
            eeprom_->setLegacyPageStep(true);
    });
    if (eeprom_->cardRead())
        step([&] {
            if (eeprom_->getEEpromVersion() != 0)
                setEEpromObjs();
        });
    reloadCalibration();
}

void HeadlessMeter::reloadCalibration() {
    for (std::int16_t page = 0; page < kCalibrationPages; ++page)
        step([&] { loadCalibration(page, *eeprom_, *this, cycle_.colour()); });
}

void HeadlessMeter::setEEpromObjs() {
    if (!eeprom_)
        return;
    const int n = std::min<int>(eeprom_->getNrecords(), static_cast<int>(recordBoxes_.size()));
    for (int i = 0; i < n; ++i)
        eeprom_->setTBobj(&recordBoxes_[static_cast<std::size_t>(i)], static_cast<std::int16_t>(i));
}

// ---------------------------------------------------------------------------
// The fuse-to-register step: the fused gain trims copied into the trim
// register, which then gives the trims in force (none, 0, on version 3
// cards).

chip::RgbSensorProgram& HeadlessMeter::trims() {
    if (!trims_) {
        trimBus_ = std::make_unique<TrimBus>();
        trims_ = std::make_unique<chip::RgbSensorProgram>(*trimBus_);
    }
    return *trims_;
}

void HeadlessMeter::enterTestMode() {
    try {
        // What the registers held may have been changed by the drivers since.
        trims().forgetAll();
        trims().openTestMode();
    } catch (const std::exception& e) {
        qCWarning(lcCycle, "entering the sensor's test mode failed: %s", e.what());
    }
}

void HeadlessMeter::fuseRegister(bool fromRegister) {
    enterTestMode();
    trims().chooseTrimSource(fromRegister);
    trims().readTrimsInForce();
    trims().closeTestMode();
}

void HeadlessMeter::cmdFuse2Reg_Enable(std::int16_t enable) {
    fuseRegister(false);  // the fused trims
    enterTestMode();
    trims().copyFusedTrims(enable != 0);
    fuseRegister(false);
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

void HeadlessMeter::tick() {
    if (const std::uint32_t losses = setupLosses(); losses != setupLosses_) {
        setupLosses_ = losses;
        cardFoundAgain();
    }
    if (!cycle_.measuring()) {
        bool ok = false;
        step([&] { ok = startMeasurement(); });
        cycle_.setMeasuring(ok);
        cycle_.store(ok ? Slot::Clear : Slot::Green, 0.0);
        return;
    }
    // Until the sensor has converted in settings just written its counts are
    // those of the old ones: such a tick reads nothing.
    if (!cycle_.sensorHasConverted(settings_.speed))
        return;
    const auto reading = cycle_.measure(settings_, env_.secondsSinceStart());
    if (!reading)
        return;
    step([&] { cycle_.controlRange(settings_); });
    step([&] { cycle_.applySensitivity(settings_.highSensitivity); });
    cycle_.refreshRangeIndex();
    if (cycle_.lightChanged())
        step([&] { selectChannels(false); });
    if (onMeasurement)
        onMeasurement(measurementCsvLine(reading->measurement));
}

}  // namespace chroma
