// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Where a window's controls lie: the named controls cut off by their frame
// or the window, and those overlapping an area that must stay clear.

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

namespace chroma::test {

// The controls shown in a window under their own names (not the parts Qt
// names inside its widgets).
inline std::vector<const QWidget*> namedControls(const QWidget& window) {
    std::vector<const QWidget*> controls;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && !w->isWindow() &&
            w->isVisibleTo(&window))
            controls.push_back(w);
    }
    return controls;
}

// The names of the controls shown in a window.
inline std::vector<std::string> shownControls(const QWidget& window) {
    std::vector<std::string> names;
    for (const QWidget* w : namedControls(window))
        names.push_back(w->objectName().toStdString());
    return names;
}

// The named controls shown in a window that do not lie wholly inside their
// frame and every frame around it up to the window: each is cut off.
inline std::vector<std::string> cutOffControls(const QWidget& window) {
    std::vector<std::string> cut;
    for (const QWidget* w : namedControls(window)) {
        for (const QWidget* c = w; c != &window; c = c->parentWidget()) {
            if (!c->parentWidget()->rect().contains(c->geometry())) {
                cut.push_back(w->objectName().toStdString());
                break;
            }
        }
    }
    return cut;
}

// The window rectangle of a control.
inline QRect inWindow(const QWidget& window, const QWidget& w) {
    return QRect(w.mapTo(&window, QPoint(0, 0)), w.size());
}

// The named controls shown in a window that overlap an area of it (given in
// window coordinates), leaving out `except` with its frames and contents.
inline std::vector<std::string> overlapping(const QWidget& window, const QRect& area,
                                            const QWidget* except = nullptr) {
    std::vector<std::string> over;
    for (const QWidget* w : namedControls(window)) {
        if (except && (w == except || except->isAncestorOf(w) || w->isAncestorOf(except)))
            continue;
        if (inWindow(window, *w).intersects(area))
            over.push_back(w->objectName().toStdString());
    }
    return over;
}

// The named controls shown in a window that overlap the control `clear`.
inline std::vector<std::string> overlapping(const QWidget& window, const QWidget& clear) {
    return overlapping(window, inWindow(window, clear), &clear);
}

}  // namespace chroma::test
