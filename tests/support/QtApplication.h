// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The one application object of a test binary, made on first use: tests that
// show widgets, run timers or start processes need one.
#include <QApplication>

namespace chroma::test {

inline QApplication& application() {
    static int argc = 1;
    static char arg0[] = "chroma-test";
    static char* argv[] = {arg0, nullptr};
    static QApplication* a = QApplication::instance() != nullptr
                                 ? qobject_cast<QApplication*>(QApplication::instance())
                                 : new QApplication(argc, argv);
    return *a;
}

}  // namespace chroma::test
