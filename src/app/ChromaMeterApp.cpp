// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "ChromaMeterApp.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "AccuracyRun.h"
#include "CardClaim.h"
#include "CardSettings.h"
#include "CommandLine.h"
#include "HeadlessMeter.h"
#include "HidapiLink.h"
#include "LibusbLink.h"
#include "MeasureLog.h"
#include "Meter.h"
#include "MeterSession.h"
#include "Platform.h"
#include "Presentation.h"
#include "ProgramIcon.h"
#include "QtMessageBoxes.h"
#include "SimCard.h"
#include "SimulatedTestLights.h"
#include "StreamMessageBoxes.h"
#include "TextEntry.h"
#include "Translations.h"
#include "frmAlsDrv.h"
#include "frmPrismo.h"

namespace chroma {

namespace {

// Set by the handler of the signals that end a window run.
volatile std::sig_atomic_t& endSignalled() {
    static volatile std::sig_atomic_t signalled = 0;
    return signalled;
}

// The window run ends when the session ends or the user interrupts it
// (SIGTERM, SIGHUP, SIGINT), also while a message box waits for an answer,
// and what it remembers is written as the window goes: the handler only
// notes the signal and writes a byte to a socket, which the event loop reads.
class QuitOnSignals {
  public:
    QuitOnSignals() {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_) != 0)
            return;
        writeEnd() = fds_[1];
        notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
            char byte = 0;
            [[maybe_unused]] const auto n = ::read(fds_[0], &byte, 1);
            // Every event loop ends, a message box's too, and none runs
            // again before the start routine returns.
            QCoreApplication::exit(0);
        });
        struct sigaction action {};
        action.sa_handler = [](int) {
            endSignalled() = 1;
            const char byte = 1;
            [[maybe_unused]] const auto n = ::write(writeEnd(), &byte, 1);
        };
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signal : {SIGTERM, SIGHUP, SIGINT})
            ::sigaction(signal, &action, nullptr);
    }
    ~QuitOnSignals() {
        if (!notifier_)
            return;
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        for (int signal : {SIGTERM, SIGHUP, SIGINT})
            ::sigaction(signal, &action, nullptr);
        notifier_.reset();
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

    // A signal asked the run to end.
    static bool asked() { return endSignalled() != 0; }

  private:
    static int& writeEnd() {
        static int fd = -1;
        return fd;
    }
    int fds_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

// The window's message boxes: each one's text traced in chroma.measure at the
// debug level, and none shown once a signal asked the run to end (each
// answered as nobody answers it).
class WindowMessageBoxes final : public MessageBoxes {
  public:
    explicit WindowMessageBoxes(MessageBoxes& boxes) : boxes_(boxes) {}
    MessageAnswer show(const std::string& text, MessageButtons buttons) override {
        if (QuitOnSignals::asked())
            return unansweredAnswer(buttons);
        qCDebug(lcMeasure, "message box: %s", text.c_str());
        return boxes_.show(text, buttons);
    }

  private:
    MessageBoxes& boxes_;
};

// What --accuracy measures: its lights, then those of --fit-on it does not
// name, and the names to fit on. The lights are put on the card through
// setLight, which the run points at the card.
struct AccuracyPlan {
    std::shared_ptr<std::function<void(const sim::Spectrum&)>> setLight =
        std::make_shared<std::function<void(const sim::Spectrum&)>>();
    std::vector<TestLight> lights;
    std::size_t printed = 0;  // the first lights, those of --accuracy
    std::vector<std::string> fitOn;
    std::vector<std::string> mustKeep;
    std::vector<std::string> holdExact;
    int ticks = kDefaultAccuracyTicks;
    int range = kWorkbenchRange;
};

// The names of a list of lights as typed (the entries of LIGHT;LIGHT;...).
std::vector<std::string> lightNames(const std::string& text) {
    std::vector<std::string> names;
    for (const std::string_view entry : listEntries(text))
        names.emplace_back(entry);
    return names;
}

// The plan, or none after telling what is wrong.
std::optional<AccuracyPlan> accuracyPlan(const StartOptions& options, MessageBoxes& messages) {
    const auto refuse = [&](const std::string& text) {
        messages.show("Invalid argument: " + text, MessageButtons::Ok);
        return std::nullopt;
    };
    if (!options.simulate)
        return refuse("--accuracy steps its lights on the simulated card: add --simulate");
    AccuracyPlan plan;
    const auto setLight = [to = plan.setLight](const sim::Spectrum& s) {
        if (*to)
            (*to)(s);
    };
    const TestLightsParse lights = simulatedTestLights(*options.accuracy, setLight);
    if (!lights.error.empty())
        return refuse("--accuracy=" + shownInMessage(*options.accuracy) + " (" + lights.error +
                      ")");
    plan.lights = lights.lights;
    plan.printed = plan.lights.size();
    if (options.fitOn) {
        const TestLightsParse fit = simulatedTestLights(*options.fitOn, setLight);
        if (!fit.error.empty())
            return refuse("--fit-on=" + shownInMessage(*options.fitOn) + " (" + fit.error + ")");
        if (fit.lights.size() < 3)
            return refuse("--fit-on=" + shownInMessage(*options.fitOn) +
                          " (a fit needs three lights or more)");
        for (const TestLight& l : fit.lights) {
            plan.fitOn.push_back(l.name);
            const bool measured = std::any_of(plan.lights.begin(), plan.lights.end(),
                                              [&](const TestLight& m) { return m.name == l.name; });
            if (!measured)
                plan.lights.push_back(l);
        }
    }
    const auto measured = [&](const std::string& name) {
        return std::any_of(plan.lights.begin(), plan.lights.end(),
                           [&](const TestLight& l) { return l.name == name; });
    };
    const auto fitting = [&](const std::string& name) {
        return std::find(plan.fitOn.begin(), plan.fitOn.end(), name) != plan.fitOn.end();
    };
    if (options.mustKeep) {
        if (!options.fitOn)
            return refuse("--must-keep=" + *options.mustKeep + " (it judges a fit: add --fit-on)");
        plan.mustKeep = lightNames(*options.mustKeep);
        for (const std::string& name : plan.mustKeep)
            if (!measured(name))
                return refuse("--must-keep=" + *options.mustKeep + " ('" + name +
                              "' is a light of neither --accuracy nor --fit-on)");
    }
    if (options.holdExact) {
        if (!options.fitOn)
            return refuse("--hold-exact=" + *options.holdExact +
                          " (it steers a fit: add --fit-on)");
        plan.holdExact = lightNames(*options.holdExact);
        for (const std::string& name : plan.holdExact)
            if (!fitting(name))
                return refuse("--hold-exact=" + *options.holdExact + " ('" + name +
                              "' is not a light of --fit-on)");
        if (plan.holdExact.size() > 3)
            return refuse("--hold-exact=" + *options.holdExact +
                          " (at most 3 lights: 3 fix the matrix alone)");
    }
    plan.ticks = options.ticks.value_or(kDefaultAccuracyTicks);
    plan.range = options.range.value_or(kWorkbenchRange);
    return plan;
}

// Measures the plan's lights on the card, prints the header and a line per
// light of --accuracy, with the errors after the fit when there is one.
int runAccuracy(const AccuracyPlan& plan, MessageBoxes& messages, HeadlessMeter& meter,
                sim::SimCard& card, QApplication& app) {
    meter.holdRange(plan.range);
    *plan.setLight = [&card](const sim::Spectrum& light) { card.setLight(light); };
    AccuracyRun run(plan.lights, plan.ticks, plan.range);
    int code = 0;
    meter.onReading = [&](const Measurement& m) {
        run.take(m);
        if (!run.done())
            return;
        meter.stop();
        std::vector<LightReading> shown(
            run.readings().begin(),
            run.readings().begin() + static_cast<std::ptrdiff_t>(plan.printed));
        static constexpr const char* kRangeNames[] = {"low range", "high range",
                                                      "low range with high sensitivity"};
        const std::string rangeName = kRangeNames[std::clamp(plan.range, 0, 2)];
        // Every light measured, those fitted on too: an unreliable one is
        // left out of the fit.
        for (const LightReading& r : run.readings())
            if (!r.valid)
                messages.show(r.name + ": a channel was cut off at the top of the " + rangeName +
                                  " or read 0 while it was measured: its figures are not "
                                  "reliable.",
                              MessageButtons::Ok);
        std::optional<Matrix3x3> matrix;
        if (!plan.fitOn.empty()) {
            // The lights of --accuracy not fitted on are the checking set.
            const FitComparison comparison =
                compareOnReadings(run.readings(), plan.fitOn, plan.mustKeep, plan.holdExact);
            matrix = comparison.fit.matrix;
            if (!matrix) {
                messages.show("Invalid argument: --fit-on (" + comparison.fit.why + ")",
                              MessageButtons::Ok);
                code = 2;
            } else {
                std::string names;
                for (const LightComparison& l : comparison.lights)
                    if (l.fittedOn)
                        names += (names.empty() ? "" : ", ") + l.name;
                std::cerr << "Fit on " << comparison.fittingLights << " lights (" << names
                          << "), in the " << rangeName << ", against the card's calibration:\n"
                          << fitComparisonText(comparison) << std::flush;
            }
        }
        if (code == 0) {
            std::string out = std::string(kAccuracyCsvHeader) + "\n";
            for (const std::string& line : accuracyLines(shown, matrix ? &*matrix : nullptr))
                out += line + "\n";
            LineOutput lines;
            if (!lines.openStandardOutput() || !lines.write(out)) {
                messages.show("Cannot write to standard output: " + lines.error(),
                              MessageButtons::Ok);
                code = 1;
            }
        }
        QTimer::singleShot(0, &app, [code] { QCoreApplication::exit(code); });
    };
    run.start();
    return QApplication::exec();
}

}  // namespace

// ---------------------------------------------------------------------------
// The start routine

int runChromaMeter(int argc, char** argv) {
    // A write to a pipe whose reader has gone fails (EPIPE) and is told as
    // any failed write, rather than ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    // A standard stream the program was started without takes /dev/null.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        if (fd == 1)
            standardOutputWasClosed() = true;
        // the lowest free number: this one
        [[maybe_unused]] const int opened = ::open("/dev/null", O_RDWR);
    }
    // The command line is read before anything needs a screen: --help and
    // --version print and end, and a headless run takes no screen at all.
    // Its messages wait until the run knows where messages go.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    ScriptedMessageBoxes parseMessages;
    const StartOptions options = parseCommandLine(args, parseMessages);
    if (options.help || options.version) {
        LineOutput out;
        const std::string text = options.help
                                     ? commandLineHelp()
                                     : std::string("chroma-meter ") + CHROMA_VERSION_TEXT + "\n";
        if (!out.openStandardOutput() || !out.write(text)) {
            std::cerr << "chroma-meter: Cannot write to standard output: " << out.error() << "\n";
            return 1;
        }
        return 0;
    }
    // The accuracy run measures without a window too.
    const bool headless = options.headless || options.accuracy.has_value();
    StreamMessageBoxes streamMessages(std::cerr);
    std::optional<AccuracyPlan> accuracy;
    if (headless) {
        // Nobody is there to read a message and carry on: a bad argument
        // ends the run.
        for (const auto& shown : parseMessages.shown())
            streamMessages.show(shown.text, shown.buttons);
        if (options.problems > 0)
            return 2;
        if (options.accuracy) {
            accuracy = accuracyPlan(options, streamMessages);
            if (!accuracy)
                return 2;
        }
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Asked for on the command line, so done in any run; a headless run
    // reads and writes no settings otherwise.
    if (options.resetSettings)
        forgetRememberedSettings();

    // The toolkit sees the program's name and its own options only.
    static char programName[] = "chroma-meter";
    std::vector<std::string> toolkitWords = options.toolkitArguments;
    std::vector<char*> qtArgv{argc > 0 && argv[0] ? argv[0] : programName};
    for (std::string& word : toolkitWords)
        qtArgv.push_back(word.data());
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(qtArgv.size()) - 1;
    QApplication app(qtArgc, qtArgv.data());
    QApplication::setApplicationName(QStringLiteral("Chroma Meter"));
    QApplication::setApplicationVersion(QStringLiteral(CHROMA_VERSION_TEXT));
    // Every window carries the program's icon; the desktop file names the
    // same one for the desktop's own lists.
    QApplication::setWindowIcon(programIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("org.chromameter.ChromaMeter"));
    // The windows in the user's language where a translation is installed.
    installTranslations(app);

    // A window run ends on a signal as when its window is closed; a
    // headless run ends at once, its lines whole.
    std::optional<QuitOnSignals> quitOnSignals;
    if (!headless)
        quitOnSignals.emplace();
    QtMessageBoxes dialogMessages;
    WindowMessageBoxes windowMessages(dialogMessages);
    MessageBoxes& messages = headless ? static_cast<MessageBoxes&>(streamMessages) : windowMessages;
    if (!headless) {
        // The window tells each problem and starts all the same.
        for (const auto& shown : parseMessages.shown())
            windowMessages.show(shown.text, shown.buttons);
    }

    // The links under the driver control: the simulated card in place of the
    // card's HID form, or the real USB libraries.
    std::shared_ptr<sim::SimCard> card;
    std::unique_ptr<link::HidLink> hidLink;
    std::optional<sim::LightSource> light;
    std::string lightText;
    if (options.simulate) {
        const std::string text = options.simulate->empty() ? "D65@500lx" : *options.simulate;
        lightText = text;
        const sim::LightParse parsed = sim::parseLight(text);
        if (!parsed.light) {
            messages.show(
                "Invalid argument: --simulate=" + shownInMessage(text) + " (" + parsed.error + ")",
                MessageButtons::Ok);
            return 2;
        }
        light = parsed.light;
        // The simulated card answers under the vendor identifier the program
        // is told to look for.
        sim::SimCardConfig config;
        config.vendorId = transport::cardVendorId();
        card = sim::SimCard::create(config, std::make_shared<sim::SteadyClock>());
        card->setLight(text);
        hidLink = card->makeHidLink();
    } else {
        hidLink = std::make_unique<transport::HidapiLink>();
    }
    transport::LibusbLink libusbLink;
    // A real card is claimed before it is opened, so that a second copy of
    // the program leaves it to the first (the simulated card is each copy's
    // own).
    CardLocks cardLocks(messages);
    std::unique_ptr<link::HidLink> claimedHid;
    if (!card)
        claimedHid = std::make_unique<ClaimedHidLink>(*hidLink, cardLocks);
    ClaimedUsbLink usbLink(libusbLink, cardLocks);

    const QFileInfo exe(QCoreApplication::applicationFilePath());
    DriverPlatform platform{claimedHid ? *claimedHid : *hidLink, usbLink, messages};
    // The register-driver library is built into the program, so the file whose
    // date a saved calibration carries as the library's is the program itself.
    platform.files = ProgramFiles{exe.absolutePath().toStdString(), exe.fileName().toStdString(),
                                  exe.fileName().toStdString()};
    // The driver layers' state, the calibration in force and the sRGB
    // converter of this run: made before anything that reaches the card.
    MeterSession session;

    QElapsedTimer clock;
    clock.start();
    PrismoEnvironment env;
    env.messages = &messages;
    env.session = &session;
    env.sleepMs = [](int ms) {
        if (ms > 0)
            QThread::msleep(static_cast<unsigned long>(ms));
    };
    env.secondsSinceStart = [&clock] { return static_cast<double>(clock.nsecsElapsed()) / 1e9; };
    // CHROMA_OS_RELEASE (a release text such as 5.15) stands in for the
    // kernel's, so that a run can take the other driver kind.
    const QByteArray release = qgetenv("CHROMA_OS_RELEASE");
    env.osVersionClass =
        release.isEmpty() ? probeOsVersion() : osVersionClass(release.toStdString());
    // With a screen light the white point window's patch lights the card
    // while the window is shown; hidden, the screen gives no light.
    if (light)
        env.patchColourChanged = sim::screenPatchFeed(card, *light);
    env.simulatedLight = lightText;
    if (card && light && light->kind != sim::LightSource::Kind::Screen) {
        // The workbench steps its lights on the card and gives the card its
        // own light back after a run.
        env.simulatedTestLights = [card](const std::string& text) {
            return simulatedTestLights(text, [card](const sim::Spectrum& s) { card->setLight(s); });
        };
        env.restoreSimulatedLight = [card, lightText] { card->setLight(lightText); };
    }
    env.programFolder = exe.absolutePath().toStdString();
    env.executableName = exe.fileName().toStdString();

    RunLog log(headless, messages);
    if (headless) {
        // No window, no widget at all: the driver control without its panel
        // and the same measuring cycle, its lines on standard output.
        DriverControl control(platform);
        HeadlessEnvironment henv;
        henv.control = &control;
        henv.messages = &messages;
        henv.session = &session;
        henv.sleepMs = env.sleepMs;
        henv.secondsSinceStart = env.secondsSinceStart;
        henv.osVersionClass = env.osVersionClass;
        henv.patchColourChanged = env.patchColourChanged;
        henv.speed = options.speed.value_or(0);
        henv.intervalMs = options.intervalMs;
        HeadlessMeter meter(henv);
        if (!meter.load())
            return 1;
        // A headless run on no card would print readings of nothing.
        if (!options.simulate && !control.cardReached()) {
            messages.show("No evaluation card found: plug the card in, or use --simulate.",
                          MessageButtons::Ok);
            return 1;
        }
        if (accuracy)
            return runAccuracy(*accuracy, messages, meter, *card, app);
        if (options.range)
            meter.holdRange(*options.range);
        if (!log.open(options.csvFile))
            return 1;
        long lines = 0;
        meter.onMeasurement = [&](const std::string& line) {
            const bool written = log.write(line);
            if (!written || (options.count && ++lines >= *options.count)) {
                meter.stop();
                const int code = written ? 0 : 1;
                QTimer::singleShot(0, &app, [code] { QCoreApplication::exit(code); });
            }
        };
        return QApplication::exec();
    }

    // The driver control on its hidden host window, with its device panel.
    frmAlsDrv host(platform);
    if (options.enableInvert)
        host.enableInvert = 1;
    env.host = &host;
    // Only the window remembers settings between runs, and keeps snapshots.
    env.rememberSettings = true;
    env.snapshotsFile =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/snapshots.csv";
    // The run's meter over the host's driver control, made before the
    // window and the editor that call back into it, and gone after them.
    MeterEnvironment meterEnv;
    meterEnv.control = &host.ucALSusb1().control();
    meterEnv.messages = &messages;
    meterEnv.session = &session;
    meterEnv.secondsSinceStart = env.secondsSinceStart;
    meterEnv.osVersionClass = env.osVersionClass;
    meterEnv.patchColourChanged = env.patchColourChanged;
    Meter meter(meterEnv);
    env.meter = &meter;
    frmPrismo window(env);
    dialogMessages.setParent(&window);
    window.show();
    // A signal during the start-up (a message box waiting) ends the run
    // here; the window writes what it remembers as it goes.
    const bool loaded = window.load();
    if (QuitOnSignals::asked())
        return 0;
    if (!loaded)
        return 1;
    if (options.display)
        window.selectDisplay(*options.display);
    if (options.showChart)
        window.showChart();
    if (options.showSnapshots)
        window.showSnapshots();
    if (options.showAccuracy)
        window.showAccuracy();
    if (!log.open(options.csvFile))
        return 1;
    if (QuitOnSignals::asked())
        return 0;
    const Meter::Subscription csvLines =
        meter.listen({[&](const Measurement& m) { log.write(measurementCsvLine(m)); }, {}});
    return QApplication::exec();
}

}  // namespace chroma
