// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The main window's card traffic for one fixed run, to compare two builds:
// app_wire_trace [32|64] with QT_LOGGING_RULES="chroma.*.debug=true" writes
// every report of the run to standard error. The run: start-up, 40 ticks
// under a light that goes from dim to bright and back (the automatic range
// switches), the range and sensitivity check boxes toggled, a compensation
// entry typed, the card unplugged and plugged back.
#include <QCheckBox>
#include <QLineEdit>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ProgramBench.h"

int main(int argc, char** argv) {
    const std::int16_t osClass = argc > 1 ? static_cast<std::int16_t>(std::atoi(argv[1])) : 64;
    chroma::test::ProgramBench b(osClass, {}, "D65@20lx");
    b.tick(10);
    b.card->setLight("D65@500lx");
    b.tick(10);
    b.card->setLight("A@20lx");
    b.tick(10);
    b.card->setLight("D65@500lx");
    b.tick(10);

    auto* fixed = b.control<QCheckBox>("cbAutoRng_0");
    auto* low = b.control<QCheckBox>("cbAutoRng_1");
    auto* sensitivity = b.control<QCheckBox>("cbSensitivity");
    fixed->click();
    b.tick(3);
    low->click();
    b.tick(3);
    sensitivity->click();
    b.tick(3);
    sensitivity->click();
    b.tick(3);
    fixed->click();
    b.tick(3);

    auto* comp = b.control<QLineEdit>("txtComp");
    comp->setText(QStringLiteral("25"));
    b.window->txtComp_Change("25\r");
    b.tick(3);

    b.card->unplug();
    b.tick(10);
    b.card->replug();
    b.tick(20);
    std::fprintf(stderr, "end: range %d, compensation %d\n", b.window->rangeIndex(),
                 static_cast<int>(b.window->compensationValue()));
    return 0;
}
