// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The yardstick of the main window's cost: a plain window of 23 labels, each
// given a new number ten times a second, as the main window's value labels
// are. tools/window-cost.sh runs it beside the program.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <array>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("23 labels"));
    auto* layout = new QVBoxLayout(&window);
    std::array<QLabel*, 23> labels{};
    for (auto*& label : labels) {
        label = new QLabel(&window);
        layout->addWidget(label);
    }
    int n = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++n;
        for (std::size_t i = 0; i < labels.size(); ++i)
            labels[i]->setText(QStringLiteral("Value=%1")
                                   .arg(1000.0 + 0.1 * n + static_cast<double>(i), 0, 'f', 1));
    });
    timer.start(100);
    window.show();
    return app.exec();
}
