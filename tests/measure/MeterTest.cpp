// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The meter without any face of the program: a face that records what it is
// asked to do, over the driver control on the simulated card. This binary
// links the measuring layer and the simulated card only, no widget library,
// and makes no application object: the link line shows that measuring needs
// no window.
#include "Meter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DriverControl.h"
#include "MessageBoxes.h"
#include "MeterSession.h"
#include "SimCard.h"
#include "TempDir.h"

namespace chroma {
namespace {

// Writes down each step the meter asks of it, by name; waits move the
// card's clock.
class RecordingFace final : public MeterFace {
  public:
    RecordingFace(Meter& meter, sim::SimCard& card) : meter_(meter), card_(card) {}

    CycleSettings settingsNow() override { return meter_.settings(); }
    void settleWait(int ms) override {
        steps.push_back("settle");
        card_.advanceMs(ms < 0 ? 100 : ms);
    }
    void channelsSelected(bool all) override { steps.push_back(all ? "all" : "green"); }
    void applySpeed() override {
        steps.push_back("speed");
        meter_.applySpeed(meter_.settings().speed);
    }
    void settingsAgain() override {
        steps.push_back("settings again");
        meter_.cycle().applySensitivity(meter_.settings().highSensitivity);
    }
    void setCompensationText(const std::string& text) override {
        steps.push_back("compensation " + text.substr(0, text.find('\r')));
        meter_.applyCompensationEntry(text, 0, 127);
    }
    void showCompensationNow() override { steps.push_back("compensation shown"); }
    void startReadTimer() override {
        steps.push_back("timer");
        settleWait(-1);
    }
    void startUpShown() override { steps.push_back("shown"); }
    void markSlot(Slot slot) override {
        steps.push_back(slot == Slot::Clear ? "mark clear" : "mark green");
    }
    void showReading(const MeasurementCycle::Reading&) override { steps.push_back("reading"); }
    void sensitivityAgain() override {
        steps.push_back("sensitivity");
        meter_.cycle().applySensitivity(meter_.settings().highSensitivity);
    }
    void readingMarked(bool read) override { steps.push_back(read ? "read" : "not read"); }

    std::vector<std::string> steps;

  private:
    Meter& meter_;
    sim::SimCard& card_;
};

struct MeterBench {
    explicit MeterBench(const char* light = "D65@500lx") {
        card->setLight(light);
        MeterEnvironment env;
        env.control = &control;
        env.messages = &messages;
        env.session = &session;
        env.clockUs = [c = card] { return c->clock().nowUs(); };
        env.secondsSinceStart = [c = card] { return c->clock().nowUs() / 1e6; };
        env.patchColourChanged = [this](std::int32_t colour) { patches.push_back(colour); };
        meter = std::make_unique<Meter>(env);
        face = std::make_unique<RecordingFace>(*meter, *card);
    }
    TickResult tick() {
        card->advanceMs(100);
        return meter->tick(*face);
    }
    std::uint8_t configuration() { return card->sensor().registerValue(0x01); }

    MeterSession session;
    std::shared_ptr<sim::SimCard> card = sim::SimCard::create();
    std::unique_ptr<link::HidLink> hid = card->makeHidLink();
    std::unique_ptr<link::UsbLink> usb = card->makeUsbLink();
    ScriptedMessageBoxes messages;
    DriverControl control{DriverPlatform{*hid, *usb, messages}};
    std::vector<std::int32_t> patches;
    std::unique_ptr<Meter> meter;
    std::unique_ptr<RecordingFace> face;
};

TEST(Meter, LoadsAndStartsMeasuringInTheOrderOfTheSequence) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    MeterBench rig;
    ASSERT_TRUE(rig.meter->load(*rig.face));
    // The ranges and channels once each way (the channels written each
    // time, so each is waited out), the compensation of 10, the read timer,
    // the card's calibration (each page it loads gives its compensation),
    // the speed; the screen is black at the end.
    const std::vector<std::string> load = {
        "settle",          "all",   "settle", "green", "compensation shown",
        "compensation 10", "timer", "settle"};
    const auto& steps = rig.face->steps;
    ASSERT_GE(steps.size(), load.size() + 2);
    EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + 8), load);
    for (auto it = steps.begin() + 8; it != steps.end() - 2; ++it)
        EXPECT_EQ(it->rfind("compensation ", 0), 0u) << *it;
    EXPECT_EQ(std::vector<std::string>(steps.end() - 2, steps.end()),
              (std::vector<std::string>{"speed", "shown"}));
    EXPECT_EQ(rig.patches, std::vector<std::int32_t>{0});
    // The high range, green only, 16 bits (configuration register: mode 1,
    // bit 3 the high range).
    EXPECT_EQ(rig.configuration(), 0x09);
    EXPECT_TRUE(rig.messages.shown().empty());

    // The first tick prepares measuring: the compensation, all three
    // channels (mode 5) and the range's compensation; no reading.
    rig.face->steps.clear();
    EXPECT_EQ(rig.tick(), TickResult::Prepared);
    ASSERT_EQ(rig.face->steps.size(), 5u);
    EXPECT_EQ(rig.face->steps[1], "settle");
    EXPECT_EQ(rig.face->steps[2], "all");
    EXPECT_EQ(rig.face->steps[4], "mark clear");
    EXPECT_EQ(rig.configuration(), 0x0D);
    EXPECT_TRUE(rig.meter->cycle().measuring());

    // A tick reads once the sensor has converted in the new settings; then
    // the range the reading calls for and the sensitivity levels.
    TickResult result = rig.tick();
    for (int i = 0; i < 5 && result == TickResult::NotConverted; ++i)
        result = rig.tick();
    ASSERT_EQ(result, TickResult::Reading);
    const std::vector<std::string> reading = {"reading", "sensitivity", "read"};
    EXPECT_EQ(std::vector<std::string>(rig.face->steps.end() - 3, rig.face->steps.end()), reading);
}

TEST(Meter, EveryListenerHearsEachReadingAndEachGapUntilItGoes) {
    MeterBench rig;
    ASSERT_TRUE(rig.meter->load(*rig.face));
    std::vector<Measurement> first, second;
    std::vector<double> gaps;
    Meter::Subscription a = rig.meter->listen(
        {[&](const Measurement& m) { first.push_back(m); }, [&](double s) { gaps.push_back(s); }});
    auto b = std::make_unique<Meter::Subscription>(
        rig.meter->listen({[&](const Measurement& m) { second.push_back(m); }, {}}));
    int readings = 0, others = 0;
    for (int i = 0; i < 10; ++i)
        (rig.tick() == TickResult::Reading ? readings : others)++;
    ASSERT_GT(readings, 0);
    ASSERT_EQ(first.size(), static_cast<std::size_t>(readings));
    ASSERT_EQ(second.size(), first.size());
    EXPECT_EQ(gaps.size(), static_cast<std::size_t>(others));
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(measurementCsvLine(first[i]), measurementCsvLine(second[i]));
    // Under D65 at 500 lx the lux reading is near 500.
    EXPECT_NEAR(first.back().lux, 500.0, 25.0);

    b.reset();
    const std::size_t heard = second.size();
    for (int i = 0; i < 3; ++i)
        rig.tick();
    EXPECT_GT(first.size(), heard);
    EXPECT_EQ(second.size(), heard);
}

TEST(Meter, ASensorThatLostItsSettingsIsSetUpAgainOnceAndMeasuresAgain) {
    MeterBench rig;
    ASSERT_TRUE(rig.meter->load(*rig.face));
    for (int i = 0; i < 5; ++i)
        rig.tick();
    const std::uint8_t configuration = rig.configuration();
    rig.card->unplug();
    rig.card->replug();
    // The sensor is back in its power-on state until the card is set up again.
    rig.face->steps.clear();
    int readings = 0;
    for (int i = 0; i < 10; ++i)
        readings += rig.tick() == TickResult::Reading ? 1 : 0;
    EXPECT_EQ(std::count(rig.face->steps.begin(), rig.face->steps.end(), "settings again"), 1);
    EXPECT_GT(readings, 0);
    EXPECT_EQ(rig.configuration(), configuration);
}

TEST(Meter, TheLogTakesEachReadingAfterItsSessionLineAndTheHeader) {
    test::TempDir dir;
    const std::string path = (dir.path / "log.csv").string();
    MeterBench rig;
    ASSERT_TRUE(rig.meter->load(*rig.face));
    std::vector<std::string> lines;
    Meter::Subscription s = rig.meter->listen(
        {[&](const Measurement& m) { lines.push_back(measurementCsvLine(m)); }, {}});
    ASSERT_TRUE(rig.meter->startLog(path, "# a session"));
    for (int i = 0; i < 6; ++i)
        rig.tick();
    rig.meter->stopLog();
    const std::size_t logged = lines.size();
    for (int i = 0; i < 3; ++i)
        rig.tick();
    ASSERT_GT(logged, 0u);
    ASSERT_GT(lines.size(), logged);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string expected = "# a session\n" + measurementCsvHeader() + "\n";
    for (std::size_t i = 0; i < logged; ++i)
        expected += lines[i] + "\n";
    EXPECT_EQ(text.str(), expected);
    EXPECT_FALSE(rig.meter->logging());
}

}  // namespace
}  // namespace chroma
