// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "HeadlessMeter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "Pacer.h"
#include "Presentation.h"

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

HeadlessEnvironment withDefaults(HeadlessEnvironment env) {
    if (!env.sleepMs)
        env.sleepMs = [](int) {};
    if (!env.secondsSinceStart)
        env.secondsSinceStart = [] { return 0.0; };
    if (!env.clockUs)
        env.clockUs = steadyClockUs;
    return env;
}

MeterEnvironment meterEnvironment(const HeadlessEnvironment& env) {
    return meterEnvironmentOf(env, env.control);
}

}  // namespace

HeadlessMeter::HeadlessMeter(HeadlessEnvironment env)
    : env_(withDefaults(std::move(env))), meter_(meterEnvironment(env_)) {
    meter_.settings().speed = std::clamp(env_.speed, 0, 5);
    intervalUs_ = std::llround(env_.intervalMs.value_or(kDefaultIntervalMs) * 1000.0);
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        tick();
        if (running_)
            armTimer();
    });
    Meter::Listener lines;
    lines.reading = [this](const Measurement& m) {
        if (onReading)
            onReading(m);
        if (onMeasurement)
            onMeasurement(measurementCsvLine(m));
    };
    lines_ = meter_.listen(std::move(lines));
}

HeadlessMeter::~HeadlessMeter() = default;

// ---------------------------------------------------------------------------
// Start-up

bool HeadlessMeter::load() {
    timer_.stop();
    return meter_.load(*this);
}

void HeadlessMeter::startReadTimer() {
    timer_.setInterval(kSettleMs);
    running_ = true;
    settleWait();
    timer_.start();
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

void HeadlessMeter::setCompensationText(const std::string& text) {
    const auto answer = meter_.applyCompensationEntry(
        text, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    if (!answer)
        compensationText_ = text;
    else if (answer->value)
        compensationText_ = std::to_string(*answer->value);
}

void HeadlessMeter::settingsAgain() {
    // the sensitivity off and on again sends the range
    const bool high = meter_.settings().highSensitivity;
    meter_.cycle().applySensitivity(!high);
    meter_.cycle().applySensitivity(high);
    setCompensationText(compensationText_ + "\r");
}

// ---------------------------------------------------------------------------
// The read timer

std::int64_t HeadlessMeter::idleUs() const {
    // A quarter conversion at the least, so that waiting out new settings
    // does not spin.
    return std::max(intervalUs_, conversionUs(meter_.settings().speed) / 4);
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
    const int speed = meter_.settings().speed;
    env_.messages->show("Reading as fast as the card allows, every " + msText(readingUs) +
                            " ms, instead of every " + msText(intervalUs_) + " ms: at speed " +
                            std::to_string(speed) + " (" + speedSetting(speed).caption +
                            ") a reading takes one conversion of " + msText(conversionUs(speed)) +
                            " ms and the card's transfers.",
                        MessageButtons::Ok);
}

void HeadlessMeter::tick() {
    const std::int64_t start = env_.clockUs();
    if (start < nextTickUs_)
        return;
    tickStartUs_ = start;
    const TickResult result = meter_.tick(*this);
    if (result == TickResult::Prepared || result == TickResult::NotConverted)
        nextTickUs_ = env_.clockUs() + idleUs();
}

void HeadlessMeter::readingMarked(bool read) {
    // The next reading reads a conversion begun after this tick's transfers.
    const std::int64_t start = tickStartUs_;
    const std::int64_t end = env_.clockUs();
    const std::int64_t earliest = end + conversionUs(meter_.settings().speed);
    nextTickUs_ = std::max(start + intervalUs_, earliest);
    if (read && env_.intervalMs && !slowerTold_ && earliest > start + intervalUs_)
        tellSlower(earliest - start);
}

}  // namespace chroma
