// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "WindowPlaceKeeper.h"

#include <QEvent>
#include <utility>

namespace chroma {

WindowPlaceKeeper::WindowPlaceKeeper(QWidget* window, WindowPlaceStore store, QObject* parent)
    : QObject(parent), window_(window), store_(std::move(store)) {
    window->installEventFilter(this);
}

void WindowPlaceKeeper::restore() {
    restored_ = true;
    if (!window_ || !store_.reads())
        return;
    if (const auto place = store_.read())
        window_->restoreGeometry(*place);
    if (store_.keepOnScreens)
        store_.keepOnScreens(window_);
    // Written again only when the user moves it.
    store_.startFrom(window_->saveGeometry());
}

void WindowPlaceKeeper::remember() const {
    if (!window_ || !shown_ || !store_.writes() ||
        (window_->windowState() & (Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    store_.write(window_->saveGeometry());
}

void WindowPlaceKeeper::rememberIfOpen() const {
    if (window_ && window_->isVisible())
        remember();
}

bool WindowPlaceKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || event->spontaneous())
        return false;
    if (event->type() == QEvent::Show) {
        // Not over a window being put on the whole screen: that would take it
        // off again.
        if (!restored_ && !window_->isFullScreen())
            restore();
        restored_ = true;
        shown_ = true;
    } else if (event->type() == QEvent::Hide) {
        remember();
    }
    return false;
}

}  // namespace chroma
