// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// What every rig of the application's tests stands on: this run's session
// (made first, as the program makes it), the simulated card lit by a light of
// the light grammar, its HID and bulk links, a user who answers the messages
// as a test scripts them, and the platform the driver layers take. No phone:
// the debug bridge is not there.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "DriverControl.h"
#include "HidLink.h"
#include "MessageBoxes.h"
#include "MeterSession.h"
#include "QtApplication.h"
#include "SimCard.h"

namespace chroma::test {

// The card's HID link as the program gets it, with a hook a test may set to
// break a transfer part way: it runs with the number of reports written so
// far (from 1) and the report, before the card sees it.
class HookedHidLink final : public link::HidLink {
  public:
    explicit HookedHidLink(std::unique_ptr<link::HidLink> inner) : inner_(std::move(inner)) {}
    std::vector<std::string> enumerate(std::uint16_t vendorId, std::uint16_t productId) override {
        return inner_->enumerate(vendorId, productId);
    }
    bool open(const std::string& path) override { return inner_->open(path); }
    bool isOpen() const override { return inner_->isOpen(); }
    int write(std::span<const std::uint8_t> report) override {
        ++reports;
        if (beforeReport)
            beforeReport(reports, report);
        return inner_->write(report);
    }
    int read(std::span<std::uint8_t> buffer, int timeoutMs) override {
        return inner_->read(buffer, timeoutMs);
    }
    void close() override { inner_->close(); }

    std::size_t reports = 0;
    std::function<void(std::size_t, std::span<const std::uint8_t>)> beforeReport;

  private:
    std::unique_ptr<link::HidLink> inner_;
};

struct CardBench {
    explicit CardBench(const std::string& lightText, sim::SimCardConfig config = {}) {
        application();
        card = sim::SimCard::create(config);
        const sim::LightParse parsed = sim::parseLight(lightText);
        EXPECT_TRUE(parsed.light) << parsed.error;
        light = parsed.light;
        if (light)
            card->setLight(lightText);
        auto hooked = std::make_unique<HookedHidLink>(card->makeHidLink());
        hidReports = hooked.get();
        hidLink = std::move(hooked);
        usbLink = card->makeUsbLink();
        transport::AdbSettings adb;
        adb.program = QStringLiteral("/nonexistent/debug-bridge");
        platform =
            std::make_unique<DriverPlatform>(DriverPlatform{*hidLink, *usbLink, messages, adb});
    }

    // The reports an action writes from its first read of the card memory
    // at 0xA4 (an I2C read report: [1] 6, [2] 0xA5) to its last, counted
    // from the action's first report (1); none when it reads no card memory.
    struct ReportSpan {
        std::size_t first = 0, last = 0;
    };
    ReportSpan cardMemoryReads(const std::function<void()>& action) {
        ReportSpan span;
        const std::size_t before = hidReports->reports;
        hidReports->beforeReport = [&](std::size_t n, std::span<const std::uint8_t> report) {
            if (report.size() > 2 && report[1] == 6 && report[2] == 0xA5) {
                if (span.first == 0)
                    span.first = n - before;
                span.last = n - before;
            }
        };
        action();
        hidReports->beforeReport = nullptr;
        return span;
    }
    // Runs an action with the card unplugged just before its report number
    // `at` (counted as above) reaches the card.
    void unplugAtReport(std::size_t at, const std::function<void()>& action) {
        const std::size_t before = hidReports->reports;
        hidReports->beforeReport = [&](std::size_t n, std::span<const std::uint8_t>) {
            if (n - before == at)
                card->unplug();
        };
        action();
        hidReports->beforeReport = nullptr;
    }

    // The bench's own calibration in force and sRGB converter.
    MeterSession session;
    ScriptedMessageBoxes messages;
    std::shared_ptr<sim::SimCard> card;
    std::optional<sim::LightSource> light;
    std::unique_ptr<link::HidLink> hidLink;
    HookedHidLink* hidReports = nullptr;  // the same link, for its hook
    std::unique_ptr<link::UsbLink> usbLink;
    std::unique_ptr<DriverPlatform> platform;
};

}  // namespace chroma::test
