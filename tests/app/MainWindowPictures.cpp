// A picture of the main window maximised on a 1600 x 1000 screen, in the xy
// diagram view, on the simulated card under D65 at 500 lx, as a PNG file to
// look at: app_window_pictures <folder> (main-window-maximised.png). It
// fails when the diagram did not grow or the picture was not written.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "MeterGraphs.h"
#include "ProgramBench.h"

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
    return written && diagram.width() > 533 ? 0 : 1;
}
