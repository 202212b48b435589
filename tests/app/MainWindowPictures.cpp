// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// A picture of the main window maximised on a 1600 x 1000 screen, in the xy
// diagram view, on the simulated card under D65 at 500 lx, as a PNG file to
// look at: app_window_pictures <folder> (main-window-maximised.png). Then the
// chart and snapshots windows after four lights in turn (chart.png,
// snapshots.png, and main-window-reference.png with the reference line), and
// the accuracy workbench after a run over its ten lights and a fit on five of
// them (accuracy.png). It fails when the diagram did not grow or a picture was not
// written.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <memory>

#include "MeterGraphs.h"
#include "ProgramBench.h"
#include "frmAccuracy.h"
#include "frmChart.h"
#include "frmSnapshots.h"

namespace {

// Four lights a minute or so each, the last dim enough for the low range; a
// snapshot of each, the first the reference, the first two compared.
bool overTimePictures(const QString& folder) {
    auto clock = std::make_shared<std::function<double()>>([] { return 0.0; });
    chroma::test::ProgramBench b(64, {}, "D65@500lx", [&](chroma::PrismoEnvironment& env) {
        env.simulatedLight = "D65@500lx";
        env.secondsSinceStart = [clock] { return (*clock)(); };
    });
    *clock = [card = b.card] { return static_cast<double>(card->clock().nowUs()) / 1e6; };
    b.window->show();
    const struct {
        const char* light;
        const char* label;
        int ticks;
    } steps[] = {{"D65@500lx", "D65, 500 lx", 600},
                 {"A@300lx", "A lamp, 300 lx", 600},
                 {"F11@400lx", "F11, 400 lx", 600},
                 {"D65@20lx", "D65 dimmed, 20 lx", 400}};
    chroma::frmSnapshots* snapshots = b.window->snapshots();
    auto* table = snapshots->findChild<QTableWidget*>(QStringLiteral("tblSnapshots"));
    for (const auto& step : steps) {
        if (!b.card->setLight(step.light).empty())
            return false;
        b.tick(step.ticks);
        b.window->takeSnapshot();
        table->item(table->rowCount() - 1, chroma::frmSnapshots::ColLabel)
            ->setText(QString::fromLatin1(step.label));
    }
    table->selectRow(0);
    snapshots->findChild<QPushButton*>(QStringLiteral("btnReference"))->click();
    table->clearSelection();
    table->setSelectionMode(QAbstractItemView::MultiSelection);
    table->selectRow(0);
    table->selectRow(1);
    b.tick(10);

    chroma::frmChart* chart = b.window->chart();
    chart->findChild<QComboBox*>(QStringLiteral("cmbQuantity_1"))->setCurrentIndex(2);  // CCT
    chart->findChild<QComboBox*>(QStringLiteral("cmbSpan"))->setCurrentIndex(1);        // 10 min
    chart->resize(1000, 640);
    chart->show();
    snapshots->resize(1200, 360);
    snapshots->show();
    b.tick(10);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    bool written = true;
    for (const auto& [widget, name] : {std::pair<QWidget*, const char*>{chart, "chart.png"},
                                       {snapshots, "snapshots.png"},
                                       {b.window.get(), "main-window-reference.png"}}) {
        const QString file = folder + "/" + name;
        const bool ok = widget->grab().save(file, "PNG");
        std::printf("%s %dx%d%s\n", qPrintable(file), widget->width(), widget->height(),
                    ok ? "" : " (not written)");
        written = written && ok;
    }
    return written;
}

// The workbench's ten lights measured, every other one marked for checking:
// the fit on the other five beside the calibration, light by light.
bool accuracyPicture(const QString& folder) {
    chroma::test::ProgramBench b(64, {}, "D65@500lx");
    b.tick(6);
    chroma::frmAccuracy* w = b.window->accuracy();
    w->setTicks(5);
    if (!w->measure())
        return false;
    for (int i = 0; i < 2000 && w->running(); ++i) {
        QCoreApplication::processEvents();
        b.tick();
    }
    for (int row = 1; row < w->table()->rowCount(); row += 2)
        w->setChecking(row, true);
    if (!w->fit())
        return false;
    w->resize(1600, 1000);
    w->show();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    const QString file = folder + "/accuracy.png";
    const bool ok = w->grab().save(file, "PNG");
    std::printf("%s %dx%d%s\n", qPrintable(file), w->width(), w->height(),
                ok ? "" : " (not written)");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    // The offscreen platform's screen, 1600 x 1000, through its configuration
    // file; another platform (a real X server) brings its own screen.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::string(platform) == "offscreen") {
        const std::string file = QDir::tempPath().toStdString() + "/chroma-picture-screen.json";
        std::ofstream(file)
            << R"({"screens": [{"name": "picture", "x": 0, "y": 0, "width": 1600,)"
            << R"( "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file).c_str(), 1);
    }

    chroma::test::ProgramBench b(64, {}, "D65@500lx", [](chroma::PrismoEnvironment& env) {
        env.simulatedLight = "D65@500lx";
    });
    b.window->selectDisplay(1);  // xy
    b.window->showMaximized();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    b.tick(10);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();

    const QString file = folder + "/main-window-maximised.png";
    const bool written = b.window->grab().save(file, "PNG");
    const QSize diagram = b.window->graphs().picChroma()->size();
    std::printf("%s %dx%d, diagram %dx%d%s\n", qPrintable(file), b.window->width(),
                b.window->height(), diagram.width(), diagram.height(),
                written ? "" : " (not written)");
    b.window->close();
    const bool overTime = overTimePictures(folder);
    const bool accuracy = accuracyPicture(folder);
    return written && diagram.width() > 533 && overTime && accuracy ? 0 : 1;
}
