// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// Pictures of the calibration editor and of the white point window at their
// default sizes, as PNG files to look at: ui_window_pictures <folder>
// The editor reads the simulated card's memory; the white point window
// shows the patch of a warm white. Then the window's full-screen patch is
// tried: the program says whether the patch alone filled the screen and the
// window went back to its former place, and fails when not.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <stdexcept>

#include "HidPageBus.h"
#include "MessageBoxes.h"
#include "NullWhitePointHost.h"
#include "SimCard.h"
#include "clsEEprom.h"
#include "frmEEprom.h"
#include "frmWhitePoint.h"
#include "ucHIDUsb.h"

namespace {

// Lets the window system settle (a window manager answers in its own time)
// until done() holds, for up to two seconds.
template <typename Done>
bool settle(Done done) {
    const QDeadlineTimer deadline(2000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    return done();
}

bool save(QWidget& window, const QString& file) {
    window.show();
    QCoreApplication::processEvents();
    const bool ok = window.grab().save(file);
    std::printf("%s %dx%d%s\n", qPrintable(file), window.width(), window.height(),
                ok ? "" : " (not written)");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    bool ok = true;

    chroma::ScriptedMessageBoxes messages;
    const std::filesystem::path data = CHROMA_DATA_DIR;
    const auto card = chroma::sim::SimCard::create({});
    const auto link = card->makeHidLink();
    chroma::transport::SharedTransportState shared;
    chroma::transport::ucHIDUsb hid(shared, *link, messages);
    HidPageBus memory(hid);
    chroma::clsEEprom eeprom(messages, chroma::ProgramFiles{data, "chroma-meter", "chroma-meter"});
    eeprom.setAlsDrv(&memory);
    chroma::frmEEprom editor(chroma::EditorEnvironment{nullptr, data, &messages});
    editor.init(&eeprom);
    ok &= save(editor, folder + "/calibration-editor.png");

    chroma::test::NullWhitePointHost meter;
    chroma::frmWhitePoint whitePoint(meter, messages);
    whitePoint.setWhitePointBackColor(0.4476F, 0.4074F, false, false);  // illuminant A
    ok &= save(whitePoint, folder + "/white-point-window.png");

    // The full-screen patch: the whole screen shows the patch colour.
    const QRect former = whitePoint.geometry();
    whitePoint.showPatchFullScreen(true);
    const QRect screen = whitePoint.screen()->geometry();
    const QColor patch = QColor::fromRgb(whitePoint.palette().color(QPalette::Window).rgb());
    const auto coversScreen = [&] {
        if (whitePoint.geometry() != screen)
            return false;
        const QImage shown = whitePoint.screen()->grabWindow(0).toImage();
        for (int y = 0; y < shown.height(); y += 4)
            for (int x = 0; x < shown.width(); x += 4)
                if (shown.pixelColor(x, y) != patch)
                    return false;
        return !shown.isNull();
    };
    const bool covered = settle(coversScreen);
    std::printf("full-screen patch: %s the screen\n", covered ? "fills" : "does not fill");
    whitePoint.showPatchFullScreen(false);
    const bool back = settle([&] { return whitePoint.geometry() == former; });
    std::printf("the window %s its former place\n", back ? "is back in" : "did not go back to");
    ok &= covered && back;
    return ok ? 0 : 1;
}
