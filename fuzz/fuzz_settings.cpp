// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The settings file the window reads at start: any text in its place is read
// through QSettings into the remembered values, each taken only in its kind
// and range, and every remembered window place is put on a window and then
// onto a screen, as the window does.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "RememberedSettings.h"

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

QTemporaryDir* folder = nullptr;
QWidget* window = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    folder = new QTemporaryDir;
    window = new QWidget;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A new name for each input: QSettings keeps the files it read and
    // would take a file of the same size and time as read already.
    static int n = 0;
    const QString path = folder->filePath(QStringLiteral("chroma-meter-%1.conf").arg(++n));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    {
        const QSettings settings(path, QSettings::IniFormat);
        const chroma::RememberedLimits limits{3, 0, 5};
        const chroma::RememberedValues r = chroma::readRememberedValues(settings, limits);
        check(!r.view || (*r.view >= 0 && *r.view < limits.views));
        check(!r.speed || (*r.speed >= limits.slowestSpeed && *r.speed <= limits.fastestSpeed));

        QList<QRect> screens;
        for (const QScreen* screen : QGuiApplication::screens())
            screens.push_back(screen->availableGeometry());
        for (const char* key : {"windows/editor", "windows/whitePoint", "windows/devicePanel",
                                "windows/chart", "windows/snapshots", "windows/accuracy"}) {
            const auto place = chroma::rememberedPlace(settings, QString::fromLatin1(key));
            if (!place)
                continue;
            window->setGeometry(10, 10, 200, 100);
            window->restoreGeometry(*place);
            const QRect frame = window->frameGeometry();
            const QPoint at = chroma::placeOnScreens(frame, screens);
            // Where it goes, the top left corner is on a screen, or the top
            // edge is on one already.
            bool shown = false;
            for (const QRect& s : screens)
                shown =
                    shown || s.contains(at) || s.intersects(QRect(at, QSize(frame.width(), 24)));
            if (!shown)
                std::fprintf(stderr, "frame %d %d %d %d at %d %d\n", frame.x(), frame.y(),
                             frame.width(), frame.height(), at.x(), at.y());
            check(screens.isEmpty() || shown);
        }
        if (r.mainWindowPosition) {
            const QPoint at =
                chroma::placeOnScreens(QRect(*r.mainWindowPosition, QSize(640, 480)), screens);
            bool shown = false;
            for (const QRect& s : screens)
                shown = shown || s.contains(at) || s.intersects(QRect(at, QSize(640, 24)));
            check(screens.isEmpty() || shown);
        }
    }
    QFile::remove(path);
    return 0;
}
