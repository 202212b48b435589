// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// Writes the diagram backgrounds and an example plot of each as PNG files,
// to look at: ui_render_pictures <folder>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "ChromaDiagram.h"
#include "DiagramBackground.h"
#include "MeterGraphs.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    using chroma::DiagramKind;
    bool ok = true;
    for (qreal dpr : {1.0, 2.0}) {
        const QString suffix = dpr == 1.0 ? QString() : QStringLiteral("@2x");
        ok &= chroma::renderDiagramBackground(DiagramKind::xy, dpr)
                  .save(folder + "/xy-diagram" + suffix + ".png");
        ok &= chroma::renderDiagramBackground(DiagramKind::uv, dpr)
                  .save(folder + "/uv-diagram" + suffix + ".png");
    }

    // D65 on both, with the sRGB triangle on the xy diagram.
    chroma::ChromaDiagram xy(DiagramKind::xy);
    xy.plot(0.3127, 0.3290, true);
    ok &= xy.grab().save(folder + "/xy-plot.png");
    chroma::ChromaDiagram uv(DiagramKind::uv);
    uv.plot(0.1978, 0.3122, false);
    ok &= uv.grab().save(folder + "/uv-plot.png");

    // The bar graphs of a warm white reading.
    QWidget window;
    auto* combo = new QComboBox(&window);
    combo->addItems({"uv", "xy", "Bars"});
    auto* check = new QCheckBox(&window);
    chroma::MeterGraphs graphs(&window, combo, check, {});
    combo->setCurrentIndex(2);
    std::array<double, 3> codes{41000, 30500, 12000};
    std::array<double, 3> xyz{820, 760, 330};
    std::array<double, 3> srgb{255, 196, 140};
    graphs.updateRgbCodes(codes, true);
    graphs.updateXyz(xyz, true);
    graphs.updateSrgb(srgb, 255 + 256 * 196 + 65536 * 140, true);
    graphs.setSrgbCaption("sRGB");
    window.resize(graphs.displayArea()->sizeHint());
    window.show();
    QCoreApplication::processEvents();
    ok &= graphs.frmBars()->grab().save(folder + "/bars.png");

    std::printf("%s\n", ok ? "written" : "could not write every picture");
    return ok ? 0 : 1;
}
