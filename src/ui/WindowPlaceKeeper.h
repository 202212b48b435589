// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Keeps a window's place and size between runs: put back before it is first
// shown, remembered when it is hidden (closed) and, for a window still open,
// when the program ends. A window on the whole screen or minimised leaves the
// place remembered before it. Where the place is kept is the store's
// business (the main window's remembered settings).

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace chroma {

struct WindowPlaceStore {
    // Whether places are read, and written, now.
    std::function<bool()> reads, writes;
    // The place remembered; none: the window keeps the place it was made with.
    std::function<std::optional<QByteArray>()> read;
    // The place the window starts from, written again only when it changes.
    std::function<void(const QByteArray&)> startFrom;
    std::function<void(const QByteArray&)> write;
    // Moves a window that no screen shows onto one.
    std::function<void(QWidget*)> keepOnScreens;
};

class WindowPlaceKeeper final : public QObject {
  public:
    WindowPlaceKeeper(QWidget* window, WindowPlaceStore store, QObject* parent);

    void restore();
    void remember() const;
    void rememberIfOpen() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> window_;
    WindowPlaceStore store_;
    bool restored_ = false;
    bool shown_ = false;
};

}  // namespace chroma
