// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// Pictures of every window on one screen size, on the simulated card under
// D65 at 500 lx, as PNG files to look at:
//   app_screen_pictures <folder> <width>x<height>[@<scale>] [--dark]
// The offscreen platform's screen takes that size (in device pixels; the
// windows lay out in device-independent pixels, size / scale). Each window is
// shown at the size it opens with, the main window also maximised and on the
// full screen; a file name carries the screen, e.g. main-window-1366x768.png.
// It prints each window's size and minimum, and fails when a window opens
// larger than the screen or a picture was not written. With --dark the
// windows take the Fusion style with a dark palette (a desktop in a dark
// theme), and the file names end in -dark.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPalette>
#include <QScreen>
#include <QStyleFactory>
#include <QTableWidget>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ProgramBench.h"
#include "frmAccuracy.h"
#include "frmChart.h"
#include "frmEEprom.h"
#include "frmSnapshots.h"
#include "frmWhitePoint.h"

namespace {

void settle() {
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

struct Pictures {
    QString folder;
    QString screenName;
    QSize screen;  // device-independent
    bool ok = true;

    void take(QWidget* w, const char* name) {
        settle();
        const QString file = folder + "/" + QString::fromLatin1(name) + "-" + screenName + ".png";
        const bool written = w->grab().save(file, "PNG");
        const QSize frame = w->frameGeometry().size();
        const bool fits = frame.width() <= screen.width() && frame.height() <= screen.height();
        std::printf("%s %dx%d (minimum %dx%d)%s%s\n", qPrintable(file), w->width(), w->height(),
                    w->minimumSizeHint().width(), w->minimumSizeHint().height(),
                    fits ? "" : " LARGER THAN THE SCREEN", written ? "" : " (not written)");
        ok = ok && written && fits;
    }
};

// A dark desktop's palette: light text on dark grey.
QPalette darkPalette() {
    QPalette p;
    const QColor window(45, 45, 48), base(30, 30, 32), text(230, 230, 230);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(100, 170, 255));
    p.setColor(QPalette::Mid, QColor(80, 80, 84));
    p.setColor(QPalette::Light, QColor(70, 70, 74));
    p.setColor(QPalette::Midlight, QColor(60, 60, 64));
    p.setColor(QPalette::Dark, QColor(25, 25, 27));
    p.setColor(QPalette::Shadow, Qt::black);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(120, 120, 120));
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (argc > 3 && std::string(argv[3]) != "--dark")) {
        std::fprintf(stderr,
                     "usage: app_screen_pictures <folder> <width>x<height>[@<scale>] [--dark]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    int width = 0, height = 0;
    double scale = 1.0;
    if (std::sscanf(argv[2], "%dx%d@%lf", &width, &height, &scale) < 2 || width <= 0 ||
        height <= 0 || scale <= 0.0) {
        std::fprintf(stderr, "app_screen_pictures: the screen is <width>x<height>[@<scale>]\n");
        return 2;
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::string(platform) == "offscreen") {
        const std::string file = QDir::tempPath().toStdString() + "/chroma-screen-" +
                                 std::to_string(width) + "x" + std::to_string(height) + ".json";
        std::ofstream(file) << "{\"screens\": [{\"name\": \"pictures\", \"x\": 0, \"y\": 0, "
                            << "\"width\": " << static_cast<int>(width / scale)
                            << ", \"height\": " << static_cast<int>(height / scale)
                            << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": " << scale
                            << "}]}";
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file).c_str(), 1);
    }
    chroma::test::ProgramBench b(64, {}, "D65@500lx", [](chroma::PrismoEnvironment& env) {
        env.simulatedLight = "D65@500lx";
    });
    const bool dark = argc > 3;
    if (dark) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
    }
    Pictures p;
    p.folder = folder;
    p.screenName = QStringLiteral("%1x%2%3").arg(width).arg(height).arg(
        dark ? QStringLiteral("-dark") : QString());
    p.screen = QGuiApplication::primaryScreen()->geometry().size();
    std::printf("screen %dx%d, scale %g\n", p.screen.width(), p.screen.height(),
                QGuiApplication::primaryScreen()->devicePixelRatio());

    chroma::frmPrismo* w = b.window.get();
    w->show();
    b.tick(12);
    p.take(w, "main-window");
    w->selectDisplay(0);  // uv
    b.tick(2);
    p.take(w, "main-window-uv");
    w->selectDisplay(2);  // bars
    w->showMaximized();
    settle();
    b.tick(4);
    p.take(w, "main-window-maximised");
    w->showNormal();
    settle();
    w->showFullScreen();
    settle();
    b.tick(4);
    p.take(w, "main-window-full-screen");
    w->showNormal();
    settle();

    chroma::frmAccuracy* accuracy = w->accuracy();
    accuracy->setTicks(3);
    if (accuracy->measure())
        for (int i = 0; i < 2000 && accuracy->running(); ++i) {
            QCoreApplication::processEvents();
            b.tick();
        }
    w->showAccuracy();
    p.take(accuracy, "accuracy");
    accuracy->hide();

    w->mnu_EEprom_Click();
    p.take(w->eepromEditor(), "calibration-editor");
    w->eepromEditor()->hide();
    w->mnu_WP_Click();
    p.take(w->whitePoint(), "white-point-window");
    w->whitePoint()->hide();
    w->takeSnapshot();
    w->showSnapshots();
    p.take(w->snapshots(), "snapshots");
    w->snapshots()->hide();
    w->showChart();
    b.tick(20);
    p.take(w->chart(), "chart");
    w->chart()->hide();
    w->showDevicePanel();
    if (QWidget* panel = w->devicePanelWindow())
        p.take(panel->window(), "device-panel");
    w->close();
    return p.ok ? 0 : 1;
}
