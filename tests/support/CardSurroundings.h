#pragma once
// What every rig of the application's tests stands on: this run's session
// (made first, as the program makes it), the simulated card lit by a light of
// the light grammar, its HID and bulk links, a user who answers the messages
// as a test scripts them, and the platform the driver layers take. No phone:
// the debug bridge is not there.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <optional>
#include <string>

#include "DriverControl.h"
#include "MessageBoxes.h"
#include "MeterSession.h"
#include "QtApplication.h"
#include "SimCard.h"

namespace chroma::test {

struct CardSurroundings {
    explicit CardSurroundings(const std::string& lightText, sim::SimCardConfig config = {}) {
        application();
        card = sim::SimCard::create(config);
        const sim::LightParse parsed = sim::parseLight(lightText);
        EXPECT_TRUE(parsed.light) << parsed.error;
        light = parsed.light;
        if (light)
            card->setLight(lightText);
        hidLink = card->makeHidLink();
        usbLink = card->makeUsbLink();
        transport::AdbSettings adb;
        adb.program = QStringLiteral("/nonexistent/debug-bridge");
        platform =
            std::make_unique<DriverPlatform>(DriverPlatform{*hidLink, *usbLink, messages, adb});
    }

    // The bench's own calibration in force and sRGB converter.
    MeterSession session;
    ScriptedMessageBoxes messages;
    std::shared_ptr<sim::SimCard> card;
    std::optional<sim::LightSource> light;
    std::unique_ptr<link::HidLink> hidLink;
    std::unique_ptr<link::UsbLink> usbLink;
    std::unique_ptr<DriverPlatform> platform;
};

}  // namespace chroma::test
