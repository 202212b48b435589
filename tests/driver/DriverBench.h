// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// A driver control on the simulated card, as the program builds it: the card's
// HID and bulk links under the control's transports, a fake debug bridge (a
// shell script run as a real child process) for the phone, and a recording
// message service. Each rig has a driver session of its own (bus, library,
// emulator model, facade), in force while the rig lives.

#include <QApplication>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "DriverSession.h"
#include "MessageBoxes.h"
#include "QtApplication.h"
#include "RecordingLinks.h"
#include "SimCard.h"
#include "ucALSusb.h"

namespace chroma::test {

struct DriverBenchOptions {
    bool cardPresent = true;
    sim::CardForm form = sim::CardForm::Hid;
    // How the fake debug bridge behaves (fake_adb.sh): "phone" answers,
    // "no-phone" reports that no phone is attached.
    const char* phone = "no-phone";
    bool noiseless = false;
};

class DriverBench {
  public:
    explicit DriverBench(DriverBenchOptions options = {}) {
        application();
        sim::SimCardConfig config;
        config.form = options.form;
        if (options.noiseless)
            config.noise = sim::SensorNoise{0.0, 0.0};
        card = sim::SimCard::create(config);
        if (!options.cardPresent)
            card->unplug();
        hidInner = card->makeHidLink();
        usbInner = card->makeUsbLink();
        hid = std::make_unique<transport::test::RecordingHidLink>(*hidInner);
        usb = std::make_unique<transport::test::RecordingUsbLink>(*usbInner);

        transport::AdbSettings adb;
        adb.program = QStringLiteral("/bin/sh");
        adb.arguments = {QStringLiteral(FAKE_ADB), QStringLiteral("shell"),
                         dir.filePath(QStringLiteral("adb.log")),
                         QString::fromLatin1(options.phone)};
        adb.waitTimeoutMs = 5000;
        control = std::make_unique<ucALSusb>(
            DriverPlatform{*hid, *usb, messages, adb,
                           ProgramFiles{dir.path().toStdString(), "chroma", "alscore"}});
        control->bulkModule().setSettleMs(0);
        control->bulkModule().setAttachPolls(0);
    }
    ~DriverBench() { control.reset(); }

    sim::SensorModel& sensor() { return card->sensor(); }
    std::uint8_t reg(std::uint8_t r) { return card->sensor().registerValue(r); }

    // The I2C writes sent to the sensor, as (register, byte) pairs.
    std::vector<std::pair<int, int>> sensorWrites() const {
        std::vector<std::pair<int, int>> writes;
        for (const auto& r : hid->written) {
            if (r.size() > 6 && r[1] == 6 && r[2] == 0x88 && r[4] == 1)
                writes.emplace_back(r[5], r[6]);
        }
        return writes;
    }

    // First: the control and the facade's driver reach it while they live.
    driver::DriverSession session;
    QTemporaryDir dir;
    std::shared_ptr<sim::SimCard> card;
    std::unique_ptr<link::HidLink> hidInner;
    std::unique_ptr<link::UsbLink> usbInner;
    std::unique_ptr<transport::test::RecordingHidLink> hid;
    std::unique_ptr<transport::test::RecordingUsbLink> usb;
    ScriptedMessageBoxes messages;
    std::unique_ptr<ucALSusb> control;
};

}  // namespace chroma::test
