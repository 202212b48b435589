// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// A card that refuses a write or stops answering, through the facade, with
// both kinds of driver object: no reading is wrong without saying so, the
// program is never held for long, and the readings are right again a few
// ticks after the card recovers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "DriverBench.h"
#include "SensorChip.h"
#include "als.h"

namespace chroma {
namespace {

using test::DriverBench;
using test::DriverBenchOptions;

// What the measuring cycle needs of the facade, without its window: it sets
// the sensor up (all channels, a range, 16 bits) and remembers the driver's
// count of set-up losses; each tick selects the sensor, sets it up again when
// that count has moved (and reads nothing on that tick, the sensor having to
// convert first), and otherwise reads the three channels.
struct Cycle {
    struct Tick {
        bool read = false;  // the tick read the channels
        bool ok = false;    // ... and every read said it was a reading
        std::array<double, 3> rgb{};
        std::int64_t heldMs = 0;  // simulated time the tick held the program
    };

    explicit Cycle(DriverBench& r) : rig(r) {}

    void setUp() {
        seenLosses = als::alsSetupLosses();
        als::alsSetInputSelect(2);
        als::alsSetRange(range);
        std::int32_t sixteenBits = 0;
        als::alsSetResolution(sixteenBits);
        std::int32_t normal = 0;
        als::alsEnable4x(normal);
    }

    Tick tick() {
        rig.card->advanceMs(100);
        Tick t;
        const std::int64_t start = rig.card->clock().nowUs();
        als::alsSelectSensor();
        if (midTick) {
            midTick();
            midTick = nullptr;
        }
        if (als::alsSetupLosses() != seenLosses) {
            setUp();
        } else {
            t.read = true;
            t.ok = als::alsGetRed(t.rgb[0]) == 0;
            t.ok = als::alsGetGreen(t.rgb[1]) == 0 && t.ok;
            t.ok = als::alsGetBlue(t.rgb[2]) == 0 && t.ok;
        }
        t.heldMs = (rig.card->clock().nowUs() - start) / 1000;
        return t;
    }

    // A reading of the light the card sees, in the range the cycle asked for
    // (the simulated sensor has no noise here; a count's rounding is the
    // only difference).
    bool right(const Tick& t) const {
        const auto expected = rig.card->sensor().channelValues(range);
        for (std::size_t c = 0; c < 3; ++c) {
            if (std::fabs(t.rgb[c] - expected[c]) > 0.005 * expected[c] + 0.02)
                return false;
        }
        return true;
    }

    DriverBench& rig;
    std::int32_t range = 0;
    std::uint32_t seenLosses = 0;
    // Runs once in the next tick, after the sensor was selected.
    std::function<void()> midTick;
};

struct Failure {
    const char* name;
    sim::Fault fault;
    int count;
    bool setRangeFails;  // the range write itself is lost
};

struct Case {
    Failure failure;
    std::int16_t osClass;  // 64 the in-program driver, 32 the driver control
};

class CardFailure : public ::testing::TestWithParam<Case> {};

TEST_P(CardFailure, ARangeSwitchTheCardDidNotTakeIsNeverBelieved) {
    const Case& c = GetParam();
    DriverBench rig(DriverBenchOptions{true, sim::CardForm::Hid, "no-phone", true});
    als::selectDriver(*rig.control, c.osClass);
    ASSERT_EQ(rig.card->setLight("D65@20lx"), "");
    Cycle cycle(rig);
    cycle.setUp();
    rig.card->advanceMs(200);
    const Cycle::Tick before = cycle.tick();
    ASSERT_TRUE(before.read && before.ok);
    ASSERT_TRUE(cycle.right(before));

    // The light goes up and the cycle switches to the high range while the
    // card fails its replies.
    ASSERT_EQ(rig.card->setLight("D65@500lx"), "");
    rig.card->injectFault(c.failure.fault, c.failure.count);
    cycle.range = 1;
    const std::int32_t status = als::alsSetRange(1);
    EXPECT_EQ(status != 0, c.failure.setRangeFails);

    int wrong = 0;
    int firstRight = -1;
    std::int64_t longest = 0;
    for (int i = 0; i < 40; ++i) {
        const Cycle::Tick t = cycle.tick();
        longest = std::max(longest, t.heldMs);
        if (t.read && t.ok) {
            if (!cycle.right(t))
                ++wrong;
            else if (firstRight < 0)
                firstRight = i;
        }
    }
    // Never a reading that is wrong without saying so.
    EXPECT_EQ(wrong, 0);
    // Right again within a few ticks of a card that only refused; one that
    // stopped answering for forty replies is right again once it answers
    // (how soon it answers depends on the transfers made to it meanwhile:
    // SilentCard counts the ticks from its first answer).
    ASSERT_GE(firstRight, 0);
    if (c.failure.fault != sim::Fault::NoReply) {
        EXPECT_LE(firstRight, 3);
    }
    const Cycle::Tick last = cycle.tick();
    EXPECT_TRUE(last.read && last.ok && cycle.right(last));
    EXPECT_EQ(rig.card->sensor().effectiveRange(), 1);
    // Nothing held the program for much more than a second.
    EXPECT_LE(longest, 1200);
    // A card that answers with a failure is no news for the user; a silent
    // one is told once.
    EXPECT_EQ(rig.messages.shown().size(), c.failure.fault == sim::Fault::NoReply ? 1u : 0u);
}

const Failure kFailures[] = {
    {"SixRefusals", sim::Fault::FailureStatus, 6, true},
    {"TwentyOneRefusals", sim::Fault::FailureStatus, 21, true},
    {"FortyMissingReplies", sim::Fault::NoReply, 40, true},
    {"ThreeRefusalsRetried", sim::Fault::FailureStatus, 3, false},
};

std::vector<Case> cases() {
    std::vector<Case> all;
    for (const Failure& f : kFailures) {
        all.push_back({f, 64});
        all.push_back({f, 32});
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(BothDrivers, CardFailure, ::testing::ValuesIn(cases()),
                         [](const auto& info) {
                             return std::string(info.param.failure.name) +
                                    (info.param.osClass > 32 ? "_OwnDriver" : "_DriverControl");
                         });

// The card answers one report late: its success reply comes after the host's
// next report, the first byte of the test-mode key, which the card refuses.
// HID replies carry nothing that ties them to their report, so the late
// success is read as the key's answer, and the card's refusal comes in when
// no report waits for one. Test mode never opened, so the extended-range
// registers were not taken: the sensor converts in range 0 while range 2 was
// asked for (its readings 155/375 of the light's). The reply too many must
// call for a new set-up, after which the readings are those of range 2.
class LateReply : public ::testing::TestWithParam<std::int16_t> {};

TEST_P(LateReply, ASuccessThatAnsweredARefusedKeyByteCallsForANewSetUp) {
    DriverBench rig(DriverBenchOptions{true, sim::CardForm::Hid, "no-phone", true});
    als::selectDriver(*rig.control, GetParam());
    ASSERT_EQ(rig.card->setLight("D65@20lx"), "");
    Cycle cycle(rig);
    cycle.range = 2;
    bool slipped = false;
    rig.hid->beforeWrite = [&](std::size_t) {
        const auto& r = rig.hid->written.back();
        // An I2C write to the sensor's test-mode key, its first byte.
        if (!slipped && r[1] == 6 && r[2] == chip::kSensorAddress && r[5] == chip::kRegTestKey &&
            r[6] == chip::kTestModeUnlock[0]) {
            slipped = true;
            rig.card->refuseWrites(chip::kSensorAddress, chip::kRegTestKey);
            rig.hid->injectReply({1, 0});  // the earlier report's success, late
        }
    };
    cycle.setUp();
    ASSERT_TRUE(slipped);
    EXPECT_EQ(rig.card->refusalsLeft(), 0);
    rig.card->advanceMs(200);

    int wrong = 0;
    Cycle::Tick t;
    for (int i = 0; i < 6; ++i) {
        t = cycle.tick();
        if (t.read && t.ok && !cycle.right(t))
            ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(t.read && t.ok && cycle.right(t));
    EXPECT_EQ(rig.card->sensor().effectiveRange(), 2);
    EXPECT_TRUE(rig.messages.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(BothDrivers, LateReply, ::testing::Values(64, 32), [](const auto& info) {
    return std::string(info.param > 32 ? "OwnDriver" : "DriverControl");
});

class SilentCard : public ::testing::TestWithParam<std::int16_t> {};

TEST_P(SilentCard, HoldsEachTickBrieflyReadsNothingAndIsToldOnce) {
    DriverBench rig(DriverBenchOptions{true, sim::CardForm::Hid, "no-phone", true});
    als::selectDriver(*rig.control, GetParam());
    ASSERT_EQ(rig.card->setLight("A@150lx"), "");
    Cycle cycle(rig);
    cycle.setUp();
    rig.card->advanceMs(200);
    const Cycle::Tick before = cycle.tick();
    ASSERT_TRUE(before.ok && cycle.right(before));

    rig.card->injectFault(sim::Fault::NoReply, 1000000);
    std::int64_t first = 0;
    std::int64_t longestLater = 0;
    for (int i = 0; i < 30; ++i) {
        const Cycle::Tick t = cycle.tick();
        if (i == 0)
            first = t.heldMs;
        else
            longestLater = std::max(longestLater, t.heldMs);
        EXPECT_FALSE(t.read && t.ok) << i;  // nothing passes for a reading
    }
    // The tick that finds the card silent waits its second; later ticks only
    // give each transfer a short chance. (Each read used to wait five times
    // six seconds.)
    EXPECT_GE(first, 1000);
    EXPECT_LE(first, 1200);
    EXPECT_LE(longestLater, 200);
    EXPECT_EQ(rig.messages.texts(), std::vector<std::string>{transport::kCheckUsbMessage});

    // Answering again: the sensor is set up anew and read right.
    rig.card->clearFaults();
    Cycle::Tick t;
    for (int i = 0; i < 4 && !(t.read && t.ok); ++i)
        t = cycle.tick();
    EXPECT_TRUE(t.read && t.ok);
    EXPECT_TRUE(cycle.right(t));
    EXPECT_EQ(rig.messages.shown().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(BothDrivers, SilentCard, ::testing::Values(64, 32), [](const auto& info) {
    return std::string(info.param > 32 ? "OwnDriver" : "DriverControl");
});

// The bulk form is reached only by the driver control, which selects a
// transport before every reading.
TEST(BulkCard, UnpluggedIsToldOncePluggedBackIsFoundAgain) {
    DriverBench rig(DriverBenchOptions{true, sim::CardForm::Bulk, "no-phone", true});
    als::selectDriver(*rig.control, 32);
    ASSERT_EQ(rig.card->setLight("A@150lx"), "");
    Cycle cycle(rig);
    cycle.setUp();
    rig.card->advanceMs(200);
    const Cycle::Tick before = cycle.tick();
    ASSERT_TRUE(before.ok && cycle.right(before));
    ASSERT_EQ(rig.control->getUSBcaption(), "Jungo");
    rig.messages.clear();  // what the first selection said of the phone

    // Unplugged in the middle of a tick, then ten more selections: one
    // message for the unplug.
    cycle.midTick = [&] { rig.card->unplug(); };
    for (int i = 0; i < 11; ++i)
        cycle.tick();
    EXPECT_EQ(rig.messages.texts(), std::vector<std::string>{"Device not found"});

    // Plugged back: found by the next selection, set up again, read right.
    rig.card->replug();
    Cycle::Tick t;
    for (int i = 0; i < 4 && !(t.read && t.ok && cycle.right(t)); ++i)
        t = cycle.tick();
    EXPECT_TRUE(t.read && t.ok && cycle.right(t));
    EXPECT_EQ(rig.control->getUSBcaption(), "Jungo");
    EXPECT_EQ(rig.messages.shown().size(), 1u);

    // A second unplug is told again, once.
    rig.card->unplug();
    for (int i = 0; i < 5; ++i)
        cycle.tick();
    EXPECT_EQ(rig.messages.texts(),
              (std::vector<std::string>{"Device not found", "Device not found"}));
}

// The boxes shown, but the phone's: that no phone answers is told once of its
// own, the first time a selection tries it.
std::vector<std::string> cardBoxes(const DriverBench& rig) {
    std::vector<std::string> texts;
    for (const std::string& t : rig.messages.texts())
        if (t != transport::kPhoneNotDetected)
            texts.push_back(t);
    return texts;
}

// One message per event: the card's HID form unplugged just as a tick's
// transport selection sends it the clock query. The query and the divider
// that follows both fail, and the selections after it try the bulk form,
// which is not there either: one absence, one box. The card plugged back and
// read, a second unplug is a new event, told again.
TEST(OneBoxPerEvent, AnUnplugMeetingTheClockQueryIsOneBox) {
    DriverBench rig(DriverBenchOptions{true, sim::CardForm::Hid, "no-phone", true});
    als::selectDriver(*rig.control, 32);
    ASSERT_EQ(rig.card->setLight("A@150lx"), "");
    Cycle cycle(rig);
    cycle.setUp();
    rig.card->advanceMs(200);
    ASSERT_TRUE(cycle.tick().ok);
    rig.messages.clear();
    bool unplugged = false;
    rig.hid->beforeWrite = [&](std::size_t) {
        const auto& r = rig.hid->written.back();
        if (!unplugged && r[1] == 5 && r[2] == 1) {  // the clock query
            unplugged = true;
            rig.card->unplug();
        }
    };
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(cycle.tick().ok) << i;
    ASSERT_TRUE(unplugged);
    EXPECT_EQ(cardBoxes(rig), std::vector<std::string>{transport::kCheckUsbMessage});
    EXPECT_LE(rig.messages.shown().size(), 2u);

    rig.card->replug();
    Cycle::Tick t;
    for (int i = 0; i < 4 && !(t.read && t.ok); ++i)
        t = cycle.tick();
    EXPECT_TRUE(t.read && t.ok && cycle.right(t));
    rig.messages.clear();
    rig.card->unplug();
    for (int i = 0; i < 10; ++i)
        cycle.tick();
    EXPECT_EQ(cardBoxes(rig).size(), 1u);
}

// An unplug in the middle of a tick, with either driver: at most one box for
// it however many ticks meet the missing card (the in-program driver tells it
// on the window's status line only), and none once the card is back.
TEST(OneBoxPerEvent, AnUnplugMidTickIsAtMostOneBoxWithEitherDriver) {
    for (std::int16_t osClass : {64, 32}) {
        SCOPED_TRACE(osClass);
        DriverBench rig(DriverBenchOptions{true, sim::CardForm::Hid, "no-phone", true});
        als::selectDriver(*rig.control, osClass);
        ASSERT_EQ(rig.card->setLight("A@150lx"), "");
        Cycle cycle(rig);
        cycle.setUp();
        rig.card->advanceMs(200);
        ASSERT_TRUE(cycle.tick().ok);
        rig.messages.clear();
        cycle.midTick = [&] { rig.card->unplug(); };
        for (int i = 0; i < 15; ++i)
            EXPECT_FALSE(cycle.tick().ok) << i;
        EXPECT_LE(cardBoxes(rig).size(), 1u);
        const std::size_t told = rig.messages.shown().size();
        rig.card->replug();
        Cycle::Tick t;
        for (int i = 0; i < 4 && !(t.read && t.ok); ++i)
            t = cycle.tick();
        EXPECT_TRUE(t.read && t.ok && cycle.right(t));
        EXPECT_EQ(rig.messages.shown().size(), told);
    }
}

// The bulk form refusing every write to the sensor's configuration: each
// tick's selection reads the card (that goes through), and each set-up's
// writes are stalled. The stall is told once until a write goes through; a
// refusal after that is a new event.
TEST(OneBoxPerEvent, ABulkCardRefusingWritesIsOneTransferStalledBox) {
    DriverBench rig(DriverBenchOptions{true, sim::CardForm::Bulk, "no-phone", true});
    als::selectDriver(*rig.control, 32);
    ASSERT_EQ(rig.card->setLight("A@150lx"), "");
    Cycle cycle(rig);
    cycle.setUp();
    rig.card->advanceMs(200);
    ASSERT_TRUE(cycle.tick().ok);
    rig.messages.clear();

    rig.card->refuseWrites(chip::kSensorAddress, chip::kRegConfig, 1000000);
    cycle.range = 1;
    als::alsSetRange(1);
    int setUps = 0;
    for (int i = 0; i < 20; ++i) {
        const Cycle::Tick t = cycle.tick();
        setUps += t.read ? 0 : 1;
        EXPECT_FALSE(t.read && t.ok && !cycle.right(t)) << i;
    }
    EXPECT_GE(setUps, 10);  // each tried the refused writes again
    EXPECT_EQ(cardBoxes(rig), std::vector<std::string>{"Transfer stalled"});

    // The card takes the writes again: set up, read right; a new refusal is
    // told again, once.
    rig.card->clearFaults();
    Cycle::Tick t;
    for (int i = 0; i < 4 && !(t.read && t.ok); ++i)
        t = cycle.tick();
    EXPECT_TRUE(t.read && t.ok && cycle.right(t));
    rig.card->refuseWrites(chip::kSensorAddress, chip::kRegConfig, 1000000);
    als::alsSetRange(0);
    cycle.range = 0;
    for (int i = 0; i < 10; ++i)
        cycle.tick();
    EXPECT_EQ(cardBoxes(rig), (std::vector<std::string>{"Transfer stalled", "Transfer stalled"}));
}

TEST(SensorReset, ACardFoundAgainCallsForANewSetUp) {
    for (std::int16_t osClass : {64, 32}) {
        SCOPED_TRACE(osClass);
        DriverBench rig(DriverBenchOptions{true, sim::CardForm::Hid, "no-phone", true});
        als::selectDriver(*rig.control, osClass);
        const std::uint32_t losses = als::alsSetupLosses();
        rig.card->unplug();
        rig.card->replug();
        als::alsSelectSensor();
        double green = 0;
        als::alsGetGreen(green);
        als::alsSelectSensor();
        EXPECT_NE(als::alsSetupLosses(), losses);
    }
}

}  // namespace
}  // namespace chroma
