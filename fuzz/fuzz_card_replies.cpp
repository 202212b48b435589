// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The card's answers through the whole measuring path. The fuzz input scripts
// what happens to each report (HID form) or message (bulk form) between the
// host and the simulated card: passed, its reply dropped or never sent, cut
// short, garbled, its status flipped, refused by the card, late, or the card
// unplugged and plugged back. Meanwhile the driver facade is used as the
// measuring cycle uses it: the sensor set up, its range and resolution
// switched, the three channels read, the set-up made again whenever the
// driver says it may have been lost. While the card is away no read may say
// it is a reading (what answers then is a stand-in).
//
// Then the faults stop and the light changes. Within a few ticks the readings
// must be those of the light the card sees, and once one is, no later
// reading that says it is one may be anything else: a wrong number left
// standing is a finding.
//
// Every wait runs on the card's manual clock, so one input takes milliseconds.
// CHROMA_FUZZ_TRACE=1 prints each report, message and tick of a run (to
// study a finding).
#include <fuzzer/FuzzedDataProvider.h>

#include <QApplication>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "BusRoutine.h"
#include "CardMicrocontroller.h"
#include "MessageBoxes.h"
#include "SimCard.h"
#include "als.h"
#include "alscore.h"
#include "alsemu.h"
#include "ucALSusb.h"

namespace {

using chroma::sim::SimCard;
using Bytes = std::vector<std::uint8_t>;

// What happens to one report or message.
enum class Action {
    Pass,
    DropReply,   // carried out, its reply lost on the way
    LoseReport,  // never reaches the card: nothing answers
    CutShort,    // the reply stops after n bytes
    Garble,      // bytes of the reply after the status changed
    FlipStatus,  // a success reply says failure (carried out all the same)
    Refuse,      // the card refuses it: not carried out, failure status
    WriteFails,  // the host's write fails
    Unplug,      // the card goes; it comes back after some link calls
    Late,        // the reply comes after the next report's
    kCount
};

// The script of faults, shared by the link wrappers: one action per report
// or message until the input runs out, then every report passes.
class FaultScript {
  public:
    FaultScript(FuzzedDataProvider& input, SimCard& card) : input_(input), card_(card) {}

    bool active() const { return active_; }
    // Ends the faults: from now on every report passes, and an unplugged card
    // is plugged back.
    void stop() {
        active_ = false;
        if (!card_.isPlugged())
            card_.replug();
    }

    Action next() {
        if (!active_ || input_.remaining_bytes() == 0)
            return Action::Pass;
        const auto byte = input_.ConsumeIntegral<std::uint8_t>();
        // Most reports pass, so that the cycle gets somewhere between faults.
        if (byte < 128)
            return Action::Pass;
        return static_cast<Action>(byte % static_cast<unsigned>(Action::kCount));
    }
    std::uint8_t byte() { return input_.ConsumeIntegral<std::uint8_t>(); }

    void unplug() {
        card_.unplug();
        replugAfter_ = 1 + byte() % 16;
    }
    // Every link call counts down to the card's return.
    void tick() {
        if (!card_.isPlugged() && (!active_ || --replugAfter_ <= 0)) {
            card_.replug();
            ++replugs_;
        }
    }
    // How often the card came back.
    int replugs() const { return replugs_; }

  private:
    FuzzedDataProvider& input_;
    SimCard& card_;
    bool active_ = true;
    int replugAfter_ = 0;
    int replugs_ = 0;
};

bool tracing() {
    static const bool on = std::getenv("CHROMA_FUZZ_TRACE") != nullptr;
    return on;
}

// Some of these faults no transport can see, and the measuring path has to
// come through them all the same:
// - two replies in a row that come late, each after the host's next report
//   (a card slow for a while): HID replies carry nothing that ties them to
//   their report, so one answer is taken for the next report's; what waits
//   before a report is dropped, so that it is only one.
// - garbled data behind a success status: a count reads wrong for that tick;
//   a register read for a read-modify-write must not be written back.
// - a bulk read the card refuses: its input carries the failure in byte 0,
//   which the bulk transport does not look at, so it reads as the value 0.

// Takes the card's replies into a queue of its own, so that they can be
// changed, dropped or delayed before the host reads them.
class FaultyHidLink final : public chroma::link::HidLink {
  public:
    FaultyHidLink(chroma::link::HidLink& inner, SimCard& card, FaultScript& script)
        : inner_(inner), card_(card), script_(script) {}

    std::vector<std::string> enumerate(std::uint16_t vendorId, std::uint16_t productId) override {
        script_.tick();
        return inner_.enumerate(vendorId, productId);
    }
    bool open(const std::string& path) override {
        script_.tick();
        replies_.clear();
        late_.reset();
        return inner_.open(path);
    }
    bool isOpen() const override { return inner_.isOpen(); }
    int write(std::span<const std::uint8_t> report) override {
        script_.tick();
        const Action action = script_.next();
        if (tracing())
            std::fprintf(stderr,
                         "write %02x %02x %02x %02x %02x %02x %02x action %d queued %zu late %d\n",
                         report[1], report[2], report[3], report[4], report[5], report[6],
                         report[7], static_cast<int>(action), replies_.size(), late_.has_value());
        switch (action) {
            case Action::WriteFails:
                return -1;
            case Action::Unplug:
                script_.unplug();
                replies_.clear();
                late_.reset();
                return inner_.write(report);  // fails: the card has gone
            case Action::LoseReport:
                return static_cast<int>(report.size());
            case Action::Refuse:
                card_.injectFault(chroma::sim::Fault::FailureStatus);
                break;
            default:
                break;
        }
        const int written = inner_.write(report);
        if (written < 0)
            return written;
        std::optional<Bytes> reply = take();
        if (late_) {
            // The reply held back comes now, before this report's.
            replies_.push_back(std::move(*late_));
            late_.reset();
        }
        if (!reply)
            return written;
        switch (action) {
            case Action::DropReply:
                reply.reset();
                break;
            case Action::CutShort:
                reply->resize(std::min<std::size_t>(reply->size(), script_.byte() % 64));
                break;
            case Action::Garble: {
                const int n = 1 + script_.byte() % 4;
                for (int i = 0; i < n; ++i) {
                    const std::size_t at = 2 + script_.byte() % 62;
                    if (at < reply->size())
                        (*reply)[at] ^= static_cast<std::uint8_t>(1 + script_.byte() % 255);
                }
                break;
            }
            case Action::FlipStatus:
                if (reply->size() > 1 && (*reply)[1] == 0)
                    (*reply)[1] = static_cast<std::uint8_t>(1 + script_.byte() % 255);
                break;
            case Action::Late:
                late_ = std::move(reply);
                reply.reset();
                break;
            default:
                break;
        }
        if (reply)
            replies_.push_back(std::move(*reply));
        return written;
    }
    int read(std::span<std::uint8_t> buffer, int timeoutMs) override {
        script_.tick();
        if (tracing())
            std::fprintf(stderr, "read %d queued %zu\n", timeoutMs, replies_.size());
        if (replies_.empty() || !inner_.isOpen())
            return inner_.read(buffer, timeoutMs);  // waits on the card's clock
        const Bytes reply = std::move(replies_.front());
        replies_.pop_front();
        const std::size_t n = std::min(buffer.size(), reply.size());
        std::copy_n(reply.begin(), n, buffer.begin());
        // An empty report would read as no report at all.
        return static_cast<int>(n);
    }
    void close() override {
        replies_.clear();
        late_.reset();
        inner_.close();
    }

  private:
    // The card's reply to the report just written, if it gave one.
    std::optional<Bytes> take() {
        Bytes reply(chroma::link::kHidReportSize + 8, 0);
        const int n = inner_.read(reply, 0);
        if (n <= 0)
            return std::nullopt;
        reply.resize(static_cast<std::size_t>(n));
        return reply;
    }

    chroma::link::HidLink& inner_;
    SimCard& card_;
    FaultScript& script_;
    std::deque<Bytes> replies_;
    std::optional<Bytes> late_;
};

// The same for the bulk form: the card's input to a message that has one is
// taken at once and handed to the next read of the in endpoint.
class FaultyUsbLink final : public chroma::link::UsbLink {
  public:
    FaultyUsbLink(chroma::link::UsbLink& inner, SimCard& card, FaultScript& script)
        : inner_(inner), card_(card), script_(script) {}

    bool find(std::uint16_t vendorId, std::uint16_t productId) override {
        script_.tick();
        return inner_.find(vendorId, productId);
    }
    chroma::link::UsbStatus open(std::uint16_t vendorId, std::uint16_t productId) override {
        script_.tick();
        input_.reset();
        late_.reset();
        return inner_.open(vendorId, productId);
    }
    bool isOpen() const override { return inner_.isOpen(); }
    chroma::link::UsbStatus bulkTransfer(std::uint8_t endpoint, std::span<std::uint8_t> data,
                                         int& transferred, unsigned timeoutMs) override {
        using chroma::link::UsbStatus;
        script_.tick();
        transferred = 0;
        if (endpoint != chroma::link::kBulkOutEndpoint) {
            if (!input_ || !inner_.isOpen())
                return inner_.bulkTransfer(endpoint, data, transferred, timeoutMs);
            const Bytes input = std::move(*input_);
            input_.reset();
            const std::size_t n = std::min(data.size(), input.size());
            std::copy_n(input.begin(), n, data.begin());
            transferred = static_cast<int>(n);
            if (tracing())
                std::fprintf(stderr, "in %zu %02x %02x %02x\n", n, n > 0 ? data[0] : 0,
                             n > 1 ? data[1] : 0, n > 2 ? data[2] : 0);
            return input.size() > data.size() ? UsbStatus::Overflow : UsbStatus::Success;
        }
        const Action action = script_.next();
        if (tracing())
            std::fprintf(stderr, "out %d %02x %02x %02x %02x action %d plugged %d\n",
                         static_cast<int>(data.size()), data[0], data.size() > 1 ? data[1] : 0,
                         data.size() > 2 ? data[2] : 0, data.size() > 3 ? data[3] : 0,
                         static_cast<int>(action), card_.isPlugged());
        switch (action) {
            case Action::WriteFails:
                return UsbStatus::Io;
            case Action::Unplug:
                script_.unplug();
                input_.reset();
                late_.reset();
                return inner_.bulkTransfer(endpoint, data, transferred, timeoutMs);
            case Action::LoseReport:
                // A message with no input is a write: one that never reached
                // the card was never acknowledged either.
                if (!chroma::sim::CardMicrocontroller::messageHasInput(data))
                    return UsbStatus::Timeout;
                input_.reset();
                transferred = static_cast<int>(data.size());
                return UsbStatus::Success;
            case Action::Refuse:
                card_.injectFault(chroma::sim::Fault::FailureStatus);
                break;
            default:
                break;
        }
        input_.reset();  // a new message: what the card had to say before is gone
        const UsbStatus status = inner_.bulkTransfer(endpoint, data, transferred, timeoutMs);
        if (status != UsbStatus::Success)
            return status;
        if (late_) {
            input_ = std::move(late_);
            late_.reset();
        }
        if (!chroma::sim::CardMicrocontroller::messageHasInput(data))
            return status;
        std::optional<Bytes> input = take();
        if (!input)
            return status;
        switch (action) {
            case Action::DropReply:
                input.reset();
                break;
            case Action::CutShort:
                input->resize(std::min<std::size_t>(input->size(), script_.byte() % 8));
                break;
            case Action::Garble: {
                const int n = 1 + script_.byte() % 3;
                for (int i = 0; i < n; ++i) {
                    const std::size_t at = 1 + script_.byte() % 7;
                    if (at < input->size())
                        (*input)[at] ^= static_cast<std::uint8_t>(1 + script_.byte() % 255);
                }
                break;
            }
            case Action::FlipStatus:
                if (!input->empty() && (*input)[0] == 0)
                    (*input)[0] = static_cast<std::uint8_t>(1 + script_.byte() % 255);
                break;
            case Action::Late:
                late_ = std::move(input);
                input.reset();
                break;
            default:
                break;
        }
        if (!input_ && input)
            input_ = std::move(input);
        return status;
    }
    chroma::link::UsbStatus reset() override {
        script_.tick();
        input_.reset();
        late_.reset();
        return inner_.reset();
    }
    void close() override {
        input_.reset();
        late_.reset();
        inner_.close();
    }

  private:
    std::optional<Bytes> take() {
        Bytes input(64, 0);
        int n = 0;
        const auto status = inner_.bulkTransfer(chroma::link::kBulkInEndpoint, input, n, 0);
        if (status != chroma::link::UsbStatus::Success || n <= 0)
            return std::nullopt;
        input.resize(static_cast<std::size_t>(n));
        return input;
    }

    chroma::link::UsbLink& inner_;
    SimCard& card_;
    FaultScript& script_;
    std::optional<Bytes> input_;
    std::optional<Bytes> late_;
};

// The lights the card sees: a few while the faults go on, and a last one
// unlike all of them, so that a count left from before shows.
const char* const kLights[] = {"D65@20lx", "A@35lx", "6500K@12lx", "F2@28lx"};
const char* const kLastLight = "D50@24lx";

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_card_replies: %s\n", what);
        std::abort();
    }
}

// The measuring cycle's use of the facade (as the main window's timer does
// it, without its window).
struct Cycle {
    SimCard& card;
    const FaultScript& script;
    std::int32_t range = 0;
    std::int32_t resolution = 0;
    std::uint32_t seenLosses = 0;

    struct Tick {
        bool read = false;  // the channels were read
        bool ok = false;    // ... and each read said it was a reading
        std::array<double, 3> rgb{};
    };

    void setUp() {
        seenLosses = chroma::als::alsSetupLosses();
        if (tracing())
            std::fprintf(stderr, "setUp losses %u\n", seenLosses);
        chroma::als::alsSetInputSelect(2);
        chroma::als::alsSetRange(range);
        std::int32_t r = resolution;
        chroma::als::alsSetResolution(r);
        std::int32_t normal = 0;
        chroma::als::alsEnable4x(normal);
    }

    Tick tick() {
        card.advanceMs(100);
        if (tracing())
            std::fprintf(stderr, "tick start\n");
        Tick t;
        chroma::als::alsSelectSensor();
        if (chroma::als::alsSetupLosses() != seenLosses) {
            setUp();
            return t;
        }
        t.read = true;
        const bool gone = !card.isPlugged();
        const int replugs = script.replugs();
        t.ok = chroma::als::alsGetRed(t.rgb[0]) == 0;
        t.ok = chroma::als::alsGetGreen(t.rgb[1]) == 0 && t.ok;
        t.ok = chroma::als::alsGetBlue(t.rgb[2]) == 0 && t.ok;
        // With the card away through all three reads nothing answered them
        // but a stand-in: no reading.
        if (gone && !card.isPlugged() && script.replugs() == replugs)
            check(!t.ok, "a reading while no card answers");
        return t;
    }

    // The light the card sees, in the cycle's range, to within a count or
    // two of the cycle's resolution (the card has no noise here).
    bool right(const Tick& t) const {
        const auto expected = card.sensor().channelValues(range);
        const double code = chroma::sim::kFullScale[static_cast<std::size_t>(range)] /
                            chroma::sim::kMaxCode[static_cast<std::size_t>(resolution)];
        for (std::size_t c = 0; c < 3; ++c) {
            if (std::fabs(t.rgb[c] - expected[c]) > 0.005 * expected[c] + 2.0 * code)
                return false;
        }
        return true;
    }
};

QTemporaryDir* programFolder = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each input meets dozens of faults, each logged: millions of inputs would
    // write gigabytes. The trace keeps the program's warnings.
    qputenv("QT_LOGGING_RULES", tracing()
                                    ? "*.debug=false;qt.*=false"
                                    : "*.debug=false;*.info=false;*.warning=false;qt.*=false");
    new QApplication(*argc, *argv);
    programFolder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // The input's last byte (the provider takes numbers from the end): the
    // card's form and the driver object.
    //   0 HID form, in-program driver   1 HID form, driver control
    //   2 bulk form, driver control
    const int form = input.ConsumeIntegral<std::uint8_t>() % 3;
    const bool bulk = form == 2;
    const std::int16_t osClass = form == 0 ? 64 : 32;

    chroma::transport::programBus().reset();
    chroma::transport::programBus().setTransport(nullptr);
    chroma::driver::alscore::cInitDriver();
    chroma::driver::alsemu::model().reset();
    chroma::driver::alsemu::model().setSamples({});

    chroma::sim::SimCardConfig config;
    config.form = bulk ? chroma::sim::CardForm::Bulk : chroma::sim::CardForm::Hid;
    config.noise = chroma::sim::SensorNoise{0.0, 0.0};
    const auto card = SimCard::create(config);
    card->setLight(kLights[0]);
    FaultScript script(input, *card);
    const auto hidInner = card->makeHidLink();
    const auto usbInner = card->makeUsbLink();
    FaultyHidLink hid(*hidInner, *card, script);
    FaultyUsbLink usb(*usbInner, *card, script);
    chroma::ScriptedMessageBoxes messages;
    // A user who answers Retry to the first few questions.
    messages.answer(chroma::MessageAnswer::Retry, input.ConsumeIntegral<std::uint8_t>() % 3);

    chroma::transport::AdbSettings adb;
    adb.program = QStringLiteral("/nonexistent/adb");  // no phone: the probe misses at once
    auto control = std::make_unique<chroma::ucALSusb>(chroma::DriverPlatform{
        hid, usb, messages, adb,
        chroma::ProgramFiles{programFolder->path().toStdString(), "chroma", "alscore"}});
    control->bulkModule().setSettleMs(0);
    control->bulkModule().setAttachPolls(0);
    chroma::als::selectDriver(*control, osClass);

    Cycle cycle{*card, script};
    cycle.setUp();
    card->advanceMs(200);

    // The faults: ticks, with the light, the range or the resolution changed
    // now and then, as long as the input lasts.
    for (int i = 0; i < 64 && input.remaining_bytes() > 0; ++i) {
        const auto step = input.ConsumeIntegral<std::uint8_t>();
        switch (step % 8) {
            case 0:
                card->setLight(kLights[(step >> 3) % 4]);
                break;
            case 1:
                cycle.range = (step >> 3) % 3;
                chroma::als::alsSetRange(cycle.range);
                break;
            case 2: {
                cycle.resolution = (step >> 3) % 3;
                std::int32_t r = cycle.resolution;
                chroma::als::alsSetResolution(r);
                break;
            }
            default:
                cycle.tick();
                break;
        }
    }

    // The card answers properly again, under a light it has not seen yet.
    script.stop();
    card->setLight(kLastLight);
    card->advanceMs(1000);
    // A reading may be wrong right after the faults (a reply the card gave
    // late to a message the host gave up on can pass for the next one's),
    // but once one was right every later one is, and the last ticks read.
    bool rightSeen = false;
    int lastRight = -1;
    for (int i = 0; i < 12; ++i) {
        const Cycle::Tick t = cycle.tick();
        if (tracing()) {
            const auto e = card->sensor().channelValues(cycle.range);
            std::fprintf(
                stderr,
                "tick %d read %d ok %d rgb %g %g %g expected %g %g %g range %d/%d "
                "resolution %d/%d losses %u via %s plugged %d noUsb %d config %02x losses now %u\n",
                i, t.read, t.ok, t.rgb[0], t.rgb[1], t.rgb[2], e[0], e[1], e[2], cycle.range,
                card->sensor().effectiveRange(), cycle.resolution,
                card->sensor().effectiveResolution(), cycle.seenLosses,
                control->getUSBcaption().c_str(), card->isPlugged(), control->pUsb()->noUsb(),
                card->sensor().registerValue(1), chroma::als::alsSetupLosses());
        }
        if (t.read && t.ok) {
            const bool right = cycle.right(t);
            check(right || !rightSeen, "a wrong reading after a right one");
            rightSeen = rightSeen || right;
            if (right)
                lastRight = i;
        }
    }
    check(rightSeen, "no right reading within twelve ticks of the card's recovery");
    check(lastRight == 11, "the last tick after the recovery is no right reading");

    control.reset();
    chroma::transport::programBus().setTransport(nullptr);
    return 0;
}
