// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The chart window's plot: one or two quantities against clock time, the
// first on an axis at the left, the second at the right, each drawn as
// lines (a lone point as a dot) with a one-pixel pen. It draws what it was
// given when it is painted and keeps no picture: a new span or new lines
// draw it again once. Its accessible description says the span, each axis'
// quantity and range and its newest value.

#include <QColor>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <array>
#include <vector>

namespace chroma {

class ChartPlot : public QWidget {
  public:
    explicit ChartPlot(QWidget* parent = nullptr);

    // The time axis: milliseconds since the epoch at its ends, and the
    // QDateTime format of its labels.
    void setTimeRange(double fromMs, double toMs, const QString& format);
    double timeFromMs() const { return timeFrom_; }
    double timeToMs() const { return timeTo_; }
    const QString& timeFormat() const { return format_; }

    // A value axis (0 left, 1 right): shown or not, its title and colour.
    void setAxis(int slot, bool visible, const QString& title, const QColor& colour);
    bool axisVisible(int slot) const { return axes_[index(slot)].visible; }
    // Its range: lo and hi widened to steps of 1, 2 or 5 times a power of
    // ten, four or five of them.
    void setAxisRange(int slot, double lo, double hi);
    double axisMin(int slot) const { return axes_[index(slot)].lo; }
    double axisMax(int slot) const { return axes_[index(slot)].hi; }

    // The lines of a slot: each a run of (milliseconds since the epoch,
    // value) points, drawn on the slot's axis.
    void setLines(int slot, std::vector<std::vector<QPointF>> lines);
    const std::vector<std::vector<QPointF>>& lines(int slot) const {
        return axes_[index(slot)].lines;
    }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    struct Axis {
        bool visible = false;
        QString title;
        QColor colour;
        double lo = 0.0;
        double hi = 1.0;
        double step = 0.25;
        std::vector<std::vector<QPointF>> lines;
    };
    void describe();
    static std::size_t index(int slot) { return slot == 0 ? 0 : 1; }
    QString valueText(const Axis& a, double v) const;

    double timeFrom_ = 0.0;
    double timeTo_ = 1000.0;
    QString format_ = QStringLiteral("HH:mm:ss");
    std::array<Axis, 2> axes_{};
};

}  // namespace chroma
