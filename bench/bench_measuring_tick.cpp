// One measuring tick of the main window against the simulated card: the
// whole stack from the window's cycle through the driver, the transport and
// the card's reports, without the settle waits (the card's clock moves by
// hand).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <memory>

#include "SimCard.h"
#include "frmAlsDrv.h"
#include "frmPrismo.h"

namespace {

void BM_MeasuringTick(benchmark::State& state, std::int16_t osClass) {
    static int argc = 1;
    static char arg0[] = "bench";
    static char* argv[] = {arg0, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);

    auto card = chroma::sim::SimCard::create();
    auto hid = card->makeHidLink();
    auto usb = card->makeUsbLink();
    chroma::ScriptedMessageBoxes messages;
    chroma::transport::AdbSettings adb;
    adb.program = QStringLiteral("/nonexistent/debug-bridge");
    chroma::DriverPlatform platform{*hid, *usb, messages, adb};
    chroma::frmAlsDrv host(platform);
    chroma::PrismoEnvironment env;
    env.host = &host;
    env.messages = &messages;
    env.sleepMs = [&card](int ms) { card->advanceMs(ms); };
    env.clockUs = [&card] { return card->clock().nowUs(); };
    env.osVersionClass = osClass;
    chroma::frmPrismo window(env);
    window.load();
    window.tmrRead()->stop();
    for (int i = 0; i < 3; ++i) {
        card->advanceMs(100);
        window.tmrRead_Timer();
    }
    for (auto _ : state) {
        card->advanceMs(100);
        window.tmrRead_Timer();
    }
    if (!window.measuring())
        state.SkipWithError("not measuring");
}
BENCHMARK_CAPTURE(BM_MeasuringTick, in_program_driver, std::int16_t{64})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MeasuringTick, driver_control, std::int16_t{32})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
