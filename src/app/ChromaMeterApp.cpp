#include "ChromaMeterApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "CardSettings.h"
#include "CommandLine.h"
#include "HidapiLink.h"
#include "LibusbLink.h"
#include "Platform.h"
#include "QtMessageBoxes.h"
#include "SimCard.h"
#include "StreamMessageBoxes.h"
#include "frmAlsDrv.h"
#include "frmPrismo.h"

namespace chroma {

namespace {
bool hasArgument(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]).toLower() == QLatin1String(name))
            return true;
    return false;
}
}  // namespace

int runChromaMeter(int argc, char** argv) {
    // A headless run needs no screen.
    const bool headless = hasArgument(argc, argv, "--headless");
    if (headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Chroma Meter"));
    QApplication::setApplicationVersion(QStringLiteral(CHROMA_VERSION_TEXT));

    StreamMessageBoxes streamMessages(std::cerr);
    QtMessageBoxes dialogMessages;
    MessageBoxes& messages = headless ? static_cast<MessageBoxes&>(streamMessages) : dialogMessages;

    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    const StartOptions options = parseCommandLine(args, messages);
    if (options.help) {
        std::cout << commandLineHelp();
        return 0;
    }
    if (options.version) {
        std::cout << "chroma-meter " << CHROMA_VERSION_TEXT << "\n";
        return 0;
    }

    // The links under the driver control: the simulated card in place of the
    // card's HID form, or the real USB libraries.
    std::shared_ptr<sim::SimCard> card;
    std::unique_ptr<link::HidLink> hidLink;
    std::optional<sim::LightSource> light;
    if (options.simulate) {
        const std::string text = options.simulate->empty() ? "D65@500lx" : *options.simulate;
        const sim::LightParse parsed = sim::parseLight(text);
        if (!parsed.light) {
            messages.show("Invalid argument: --simulate=" + text + " (" + parsed.error + ")",
                          MessageButtons::Ok);
            return 2;
        }
        light = parsed.light;
        // The simulated card answers under the vendor identifier the program
        // is told to look for.
        sim::SimCardConfig config;
        config.vendorId = transport::cardVendorId();
        card = sim::SimCard::create(config, std::make_shared<sim::SteadyClock>());
        card->setLight(sim::lightXyz(*light));
        hidLink = card->makeHidLink();
    } else {
        hidLink = std::make_unique<transport::HidapiLink>();
    }
    transport::LibusbLink usbLink;

    const QFileInfo exe(QCoreApplication::applicationFilePath());
    DriverPlatform platform{*hidLink, usbLink, messages};
    // The register-driver library is built into the program, so the file whose
    // date a saved calibration carries as the library's is the program itself.
    platform.files = ProgramFiles{exe.absolutePath().toStdString(), exe.fileName().toStdString(),
                                  exe.fileName().toStdString()};
    frmAlsDrv host(platform);
    if (options.enableInvert)
        host.enableInvert = 1;

    QElapsedTimer clock;
    clock.start();
    PrismoEnvironment env;
    env.host = &host;
    env.messages = &messages;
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
    // With a screen light the white point window's patch lights the card.
    if (light)
        env.patchColourChanged = sim::screenPatchFeed(card, *light);
    env.programFolder = exe.absolutePath().toStdString();
    env.executableName = exe.fileName().toStdString();

    frmPrismo window(env);

    std::ofstream csv;
    if (options.csvFile) {
        const bool fresh = !QFileInfo::exists(QString::fromStdString(*options.csvFile));
        csv.open(*options.csvFile, std::ios::app);
        if (!csv) {
            messages.show("Cannot open the log file " + *options.csvFile, MessageButtons::Ok);
            return 2;
        }
        if (fresh)
            csv << frmPrismo::csvHeader() << "\n" << std::flush;
    }
    long lines = 0;
    if (headless)
        std::cout << frmPrismo::csvHeader() << "\n" << std::flush;
    window.onMeasurement = [&](const std::string& line) {
        if (csv.is_open())
            csv << line << "\n" << std::flush;
        if (headless) {
            std::cout << line << "\n" << std::flush;
            ++lines;
            if (options.count && lines >= *options.count) {
                window.tmrRead()->stop();
                QTimer::singleShot(0, &app, [] { QCoreApplication::quit(); });
            }
        }
    };

    if (!headless) {
        dialogMessages.setParent(&window);
        window.show();
    }
    if (!window.load())
        return 1;
    if (options.display)
        window.selectDisplay(*options.display);
    return QApplication::exec();
}

}  // namespace chroma
