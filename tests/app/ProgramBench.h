// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The whole program's stack on the simulated card, offscreen: the card's HID
// form behind the real transports, driver control and driver object, and the
// main window on top. The card's clock moves only when the window waits or
// a test runs a tick; a wait of the white point window runs the read ticks
// it spans, as the program's event loop would. With the light "screen" the
// white point window's patch lights the sensor while the window is shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "CardBench.h"
#include "MeterSession.h"
#include "SimCard.h"
#include "SimulatedTestLights.h"
#include "frmAlsDrv.h"
#include "frmPrismo.h"

namespace chroma::test {

struct ProgramBench : CardBench {
    // adjust: changes to the window's surroundings before it is made;
    // beforeLoad: runs on the bench just before the window is made and loads
    // (to hook the card's reports of the start-up).
    explicit ProgramBench(std::int16_t osClass = 64, sim::SimCardConfig config = {},
                          const std::string& lightText = "D65@500lx",
                          const std::function<void(PrismoEnvironment&)>& adjust = {},
                          const std::function<void(ProgramBench&)>& beforeLoad = {})
        : CardBench(lightText, std::move(config)) {
        host = std::make_unique<frmAlsDrv>(*platform);
        PrismoEnvironment env;
        env.host = host.get();
        env.messages = &messages;
        env.session = &session;
        env.sleepMs = [this](int ms) { card->advanceMs(ms); };
        env.clockUs = [this] { return card->clock().nowUs(); };
        env.waitMs = [this](int ms) {
            waitedMs += ms;
            for (; waitedMs >= kTickMs; waitedMs -= kTickMs) {
                if (window->tmrRead()->isActive())
                    tick();
                else
                    card->advanceMs(kTickMs);
            }
        };
        if (light)
            env.patchColourChanged = sim::screenPatchFeed(card, *light);
        // The accuracy workbench steps its lights on the card, as the
        // program does.
        env.simulatedTestLights = [c = card](const std::string& text) {
            return simulatedTestLights(text, [c](const sim::Spectrum& s) { c->setLight(s); });
        };
        env.restoreSimulatedLight = [c = card, lightText] { c->setLight(lightText); };
        env.osVersionClass = osClass;
        if (adjust)
            adjust(env);
        if (beforeLoad)
            beforeLoad(*this);
        window = std::make_unique<frmPrismo>(env);
        EXPECT_TRUE(window->load());
    }

    // One read-timer tick, 100 ms after the last.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            card->advanceMs(kTickMs);
            window->tmrRead_Timer();
        }
    }
    QString label(int slot) const { return window->lblValue(slot)->text(); }
    template <typename T>
    T* control(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }

    static constexpr int kTickMs = 100;
    std::unique_ptr<frmAlsDrv> host;
    std::unique_ptr<frmPrismo> window;
    int waitedMs = 0;
};

}  // namespace chroma::test
