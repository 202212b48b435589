// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// What the window benchmarks stand on: the main window over the whole stack
// on the simulated card (its HID form, the driver host, the window loaded),
// the card's clock moved by hand so that no settle wait is waited; and the
// main function of a benchmark run on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "DriverControl.h"
#include "MeterSession.h"
#include "SimCard.h"
#include "frmAlsDrv.h"
#include "frmPrismo.h"

namespace chroma::bench {

struct SimulatedWindow {
    // osClass 64: the in-program driver; 32: the driver control.
    explicit SimulatedWindow(std::int16_t osClass = 64,
                             const std::filesystem::path& editorFolder = {}) {
        card->setLight("D65@500lx");
        adb.program = QStringLiteral("/nonexistent/debug-bridge");
        host = std::make_unique<frmAlsDrv>(platform);
        PrismoEnvironment env;
        env.host = host.get();
        env.messages = &messages;
        env.session = &session;
        env.sleepMs = [this](int ms) { card->advanceMs(ms); };
        env.clockUs = [this] { return card->clock().nowUs(); };
        env.osVersionClass = osClass;
        env.editorFolder = editorFolder;
        window = std::make_unique<frmPrismo>(env);
        window->load();
        window->tmrRead()->stop();
    }
    // One read tick, 100 ms after the last.
    void tick() {
        card->advanceMs(100);
        window->tmrRead_Timer();
    }

    MeterSession session;
    ScriptedMessageBoxes messages;
    std::shared_ptr<sim::SimCard> card = sim::SimCard::create();
    std::unique_ptr<link::HidLink> hid = card->makeHidLink();
    std::unique_ptr<link::UsbLink> usb = card->makeUsbLink();
    transport::AdbSettings adb;
    DriverPlatform platform{*hid, *usb, messages, adb};
    std::unique_ptr<frmAlsDrv> host;
    std::unique_ptr<frmPrismo> window;
};

// The layout and painting asked for, as the event loop does them next.
inline void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Runs the benchmarks of the command line on the offscreen platform; before
// them, warmUp (if any) runs once unmeasured.
template <typename WarmUp = void (*)()>
int runOffscreen(
    int argc, char** argv, WarmUp warmUp = [] {}) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    warmUp();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace chroma::bench
