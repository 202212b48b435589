// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "Meter.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "DriverControl.h"
#include "MeasureLog.h"
#include "MeterSession.h"
#include "RunLog.h"
#include "StartUp.h"
#include "StartUpCalibration.h"
#include "Steps.h"
#include "TextEntry.h"
#include "als.h"
#include "clsEEprom.h"

namespace chroma {

namespace {

MeasurementCycle::Environment cycleEnvironment(const MeterEnvironment& env) {
    MeasurementCycle::Environment c;
    if (env.session) {
        c.colour = &env.session->colour;
        c.srgb = &env.session->srgb;
    }
    c.clockUs = env.clockUs;
    return c;
}

}  // namespace

Meter::Meter(MeterEnvironment env) : env_(std::move(env)), cycle_(cycleEnvironment(env_)) {
    // A step that fails is skipped, and logged.
    logStepFailures();
    if (!env_.secondsSinceStart)
        env_.secondsSinceStart = [] { return 0.0; };
}

Meter::~Meter() = default;

// ---------------------------------------------------------------------------
// Start-up

bool Meter::load(MeterFace& face) {
    face_ = &face;
    settings_ = face.settingsNow();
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
    steps.rest = [&] { loadRest(); };
    return runStartUp(steps, env_.messages);
}

void Meter::loadRest() {
    face_->showCompensationNow();
    cycle_.setMeasuring(false);
    // the compensation of 10
    face_->setCompensationText("10\r");
    face_->startReadTimer();
    eeprom_ = &als::alsGetEEpromObj();
    // The card's calibration (or the default file) in force before the first
    // reading; a calibration editor is made only when it is first used.
    startUpCalibration_ = std::make_unique<StartUpCalibration>(*eeprom_, *this, cycle_.colour());
    startUpCalibration_->run();
    als::alsSelectSensor();
    for (auto& a : cycle_.averagers())
        a = clsMPA();
    face_->applySpeed();
    face_->startUpShown();
    loadDefaultSrgb();
    setupLosses_ = setupLosses();
    // No patch is shown yet: the screen gives no light.
    if (!face_->patchShown() && env_.patchColourChanged)
        env_.patchColourChanged(0);
}

void Meter::loadDefaultSrgb() {
    cycle_.srgbMatrix().loadDefaultSrgb();
    cycle_.setSrgbFittedRange(std::nullopt);
}

// ---------------------------------------------------------------------------
// Steps of the faces' handlers

void Meter::selectChannels(bool all) {
    if (cycle_.selectChannels(all) && face_)
        face_->settleWait();
    if (face_)
        face_->channelsSelected(all);
}

void Meter::applySpeed(int position) {
    settings_.speed = position;
    cycle_.applySpeed(position);
}

bool Meter::startMeasurement() {
    if (!face_)
        return false;  // not loaded
    try {
        face_->setCompensationText(std::to_string(cycle_.compensationValue()) + "\r");
        selectChannels(true);
        face_->setCompensationText(std::to_string(cycle_.compensationFor(cycle_.rangeIndex())) +
                                   "\r");
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcMeasure, "measurement not started: %s", e.what());
        return false;
    }
}

std::optional<Meter::CompensationAnswer> Meter::applyCompensationEntry(const std::string& text,
                                                                       std::int32_t low,
                                                                       std::int32_t high) {
    std::string entry = text;
    if (cutAtReturn(entry) == 0)
        return std::nullopt;  // typing in progress
    // the number before the carriage return, as a 32-bit integer
    CompensationAnswer answer;
    if (const auto parsed = compensationEntry(entry))
        step([&] {
            answer.value = cycle_.applyCompensation(std::clamp(*parsed, low, high));
            answer.taken = true;
        });
    if (answer.taken)
        return answer;
    qCInfo(lcMeasure, "compensation entry not taken; the sensor's value stands");
    step([&] {
        std::int32_t v = 0;
        als::alsGetIRcomp(v);
        answer.value = v;
    });
    return answer;
}

// ---------------------------------------------------------------------------
// The read timer

std::uint32_t Meter::setupLosses() const {
    // Not only the card's openings: every loss of what was set on the sensor
    // (a write the card refused or never confirmed, its answers coming back
    // after a silence) calls for the same new set-up.
    return env_.control ? env_.control->setupLosses() : 0;
}

void Meter::setUpAgain() {
    if (!face_)
        return;  // not loaded: nothing was set up
    // What was set on the sensor only when it changed is set anew.
    cycle_.forgetSensorSettings();
    step([&] { selectChannels(false); });
    step([&] { face_->applySpeed(); });
    step([&] { face_->settingsAgain(); });
    cycle_.setMeasuring(false);
}

void Meter::controlRange(MeterFace& face) {
    if (const auto low = cycle_.controlRange(face.settingsNow()))
        face.rangeChosen(*low);
}

TickResult Meter::tick(MeterFace& face) {
    face_ = &face;
    if (const std::uint32_t losses = setupLosses(); losses != setupLosses_) {
        setupLosses_ = losses;
        setUpAgain();
    }
    if (!cycle_.measuring()) {
        bool ok = false;
        step([&] { ok = startMeasurement(); });
        cycle_.setMeasuring(ok);
        face.markSlot(ok ? Slot::Clear : Slot::Green);
        announceGap();
        return TickResult::Prepared;
    }
    // After a change of range, speed or input select the counts stay those of
    // the old settings until the sensor has converted in the new ones. Such a
    // tick reads nothing: nothing is shown, averaged or logged.
    settings_ = face.settingsNow();
    if (!cycle_.sensorHasConverted(settings_.speed)) {
        announceGap();
        return TickResult::NotConverted;
    }
    const auto reading = cycle_.measure(settings_, env_.secondsSinceStart());
    if (reading) {
        face.showReading(*reading);
        // The range the reading calls for, then the sensitivity levels.
        step([&] { controlRange(face); });
        step([&] { face.sensitivityAgain(); });
        cycle_.refreshRangeIndex();
        if (cycle_.lightChanged())
            step([&] { selectChannels(false); });
    }
    face.readingMarked(reading.has_value());
    if (!reading) {
        announceGap();
        return TickResult::NoReading;
    }
    announce(reading->measurement);
    return TickResult::Reading;
}

// ---------------------------------------------------------------------------
// Listeners

void Meter::Subscription::reset() {
    if (!meter_)
        return;
    auto& l = meter_->listeners_;
    l.erase(std::remove_if(l.begin(), l.end(), [&](const auto& e) { return e.first == id_; }),
            l.end());
    meter_ = nullptr;
}

Meter::Subscription Meter::listen(Listener listener) {
    const int id = ++nextListener_;
    listeners_.emplace_back(id, std::move(listener));
    return Subscription(this, id);
}

namespace {

// Calls what each listener there now has for the event. A listener may add
// or remove listeners: one removed before its turn is not called, and one
// added meanwhile hears the next event. The call is a copy, so that a
// listener may remove itself while it runs.
template <typename Listeners, typename Member, typename... Args>
void tellEach(Listeners& listeners, Member member, const Args&... args) {
    std::vector<int> ids;
    for (const auto& entry : listeners)
        ids.push_back(entry.first);
    for (const int id : ids) {
        const auto it = std::find_if(listeners.begin(), listeners.end(),
                                     [&](const auto& e) { return e.first == id; });
        if (it != listeners.end() && it->second.*member) {
            const auto call = it->second.*member;
            call(args...);
        }
    }
}

}  // namespace

void Meter::announce(const Measurement& m) {
    tellEach(listeners_, &Listener::reading, m);
    if (logging()) {
        // A line that cannot be written stops the log with one message.
        log_->write(measurementCsvLine(m));
        if (!log_->logging()) {
            stopLog();
            if (onLogStopped)
                onLogStopped();
        }
    }
}

void Meter::announceGap() {
    const double seconds = env_.secondsSinceStart();
    tellEach(listeners_, &Listener::gap, seconds);
}

// ---------------------------------------------------------------------------
// The File menu's log

bool Meter::startLog(const std::string& path, const std::string& sessionLine) {
    stopLog();
    auto log = std::make_unique<RunLog>(false, *env_.messages);
    // A file that cannot be opened has been told; nothing is logged.
    log->open(path, sessionLine);
    if (!log->logging())
        return false;
    log_ = std::move(log);
    logPath_ = path;
    return true;
}

void Meter::stopLog() {
    if (log_)
        log_->closeLog();
    log_.reset();
    logPath_.clear();
}

bool Meter::logging() const {
    return log_ && log_->logging();
}

// ---------------------------------------------------------------------------
// The calibration in force

void Meter::loadCalibration(std::int16_t page) {
    if (!eeprom_)
        return;
    chroma::loadCalibration(page, *eeprom_, *this, cycle_.colour());
}

void Meter::cmdFuse2Reg_Enable(std::int16_t enable) {
    if (face_ && face_->fuseToRegister(enable))
        return;
    if (startUpCalibration_)
        startUpCalibration_->fuseToRegister(enable);
}

void Meter::setDisplayScale(double scale) {
    if (face_)
        face_->setDisplayScale(scale);
}

void Meter::setCompensationText(const std::string& text) {
    if (face_)
        face_->setCompensationText(text);
}

}  // namespace chroma
