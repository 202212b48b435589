// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// What a shown window repaints, and what it shows: the widget tests' means
// to see that an update repaints only what changed, and repaints it right.

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <string>

namespace chroma::test {

// Runs the posted updates: the window repaints what is dirty.
inline void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The pixels the window holds for w now, as they were painted (not drawn
// anew as QWidget::grab does).
inline QImage onScreen(QWidget* w) {
    QWidget* top = w->window();
    const QPoint at = w->mapTo(top, QPoint(0, 0));
    return top->screen()
        ->grabWindow(top->winId(), at.x(), at.y(), w->width(), w->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// w drawn anew as a whole.
inline QImage drawnWhole(QWidget* w) {
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline long long areaOf(const QRegion& r) {
    long long a = 0;
    for (const QRect& rect : r)
        a += static_cast<long long>(rect.width()) * rect.height();
    return a;
}

// The rectangles of a region, to read in a failure.
inline std::string describe(const QRegion& r) {
    std::string s;
    for (const QRect& rect : r)
        s += QStringLiteral("(%1,%2 %3x%4)")
                 .arg(rect.x())
                 .arg(rect.y())
                 .arg(rect.width())
                 .arg(rect.height())
                 .toStdString();
    return s.empty() ? "(none)" : s;
}

// Records the paint events of root and the widgets in it while it lives,
// their regions in root's coordinates.
class PaintWatch : public QObject {
  public:
    explicit PaintWatch(QWidget* root) : root_(root) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    int events = 0;
    QRegion painted;

    void clear() {
        events = 0;
        painted = QRegion();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w == root_ || root_->isAncestorOf(w)) {
                ++events;
                painted += static_cast<QPaintEvent*>(event)->region().translated(
                    w->mapTo(root_, QPoint(0, 0)));
            }
        }
        return false;
    }

  private:
    QWidget* root_;
};

}  // namespace chroma::test
