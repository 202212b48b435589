// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "ChartPlot.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace chroma {

namespace {

constexpr int kTimeTicks = 7;  // the ends and five between
constexpr int kTick = 4;       // a tick's length in pixels
constexpr int kGap = 4;        // between an axis' parts

}  // namespace

ChartPlot::ChartPlot(QWidget* parent) : QWidget(parent) {
    // Qt clears nothing before a paint of an opaque widget, so paintEvent must cover every pixel
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setAccessibleName(QCoreApplication::translate("ChartPlot", "Chart of readings"));
    describe();
}

// Builds the text from the stored state alone, so each setter calls it after its fields are
// written. A hidden axis is left out, even if it still holds lines.
void ChartPlot::describe() {
    const auto time = [this](double ms) {
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms)).toString(format_);
    };
    QStringList parts;
    parts << QCoreApplication::translate("ChartPlot", "From %1 to %2")
                 .arg(time(timeFrom_), time(timeTo_));
    for (std::size_t i = 0; i < axes_.size(); ++i) {
        const Axis& a = axes_[i];
        if (!a.visible)
            continue;
        QString part =
            (i == 0 ? QCoreApplication::translate("ChartPlot", "%1 on the left, %2 to %3")
                    : QCoreApplication::translate("ChartPlot", "%1 on the right, %2 to %3"))
                .arg(a.title, valueText(a, a.lo), valueText(a, a.hi));
        // The newest point drawn: the last of the last line.
        for (auto line = a.lines.rbegin(); line != a.lines.rend(); ++line)
            if (!line->empty()) {
                // Six significant digits, not the axis' decimals: a reading keeps its detail when
                // the steps are coarse. The last point counts as newest, so a line's points must
                // come in time order.
                part += QCoreApplication::translate("ChartPlot", ", last %1")
                            .arg(QString::number(line->back().y(), 'g', 6));
                break;
            }
        parts << part;
    }
    const QString text = parts.join(QStringLiteral("; "));
    if (accessibleDescription() != text)
        setAccessibleDescription(text);
}

void ChartPlot::setTimeRange(double fromMs, double toMs, const QString& format) {
    if (fromMs == timeFrom_ && toMs == timeTo_ && format == format_)
        return;
    timeFrom_ = fromMs;
    // At least one millisecond, because painting divides by the span: 5000 to 5000 is kept as 5000
    // to 5001.
    timeTo_ = std::max(toMs, fromMs + 1.0);
    format_ = format;
    update();
    describe();
}

// Range and lines stay untouched, so an axis hidden and shown again still has both.
void ChartPlot::setAxis(int slot, bool visible, const QString& title, const QColor& colour) {
    Axis& a = axes_[index(slot)];
    if (a.visible == visible && a.title == title && a.colour == colour)
        return;
    a.visible = visible;
    a.title = title;
    a.colour = colour;
    update();
    describe();
}

void ChartPlot::setAxisRange(int slot, double lo, double hi) {
    Axis& a = axes_[index(slot)];
    // Written as a negation so that a hi that is NaN is replaced too. Equal ends get a small span,
    // 5 to 5 becoming 5 to 5.005 and 0 to 0 ending at 0.000001, since the logarithm below needs a
    // positive range.
    if (!(hi > lo))
        hi = lo + std::max(std::abs(lo) * 1e-3, 1e-6);
    // A step of 1, 2 or 5 times a power of ten, some four of them over the range.
    const double rough = (hi - lo) / 4.0;
    // For 3 to 47, rough is 11 and power 10; 10 is too small and 20 is enough, so the step is 20
    // and the axis runs from 0 to 60.
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= rough) {
            step = m * power;
            break;
        }
    // The slack keeps an end that already lies on a step where it is: 0.3 / 0.1 comes out just
    // below 3, and a bare floor would move the axis down to 0.2.
    const double niceLo = std::floor(lo / step + 1e-9) * step;
    const double niceHi = std::ceil(hi / step - 1e-9) * step;
    // Compared after rounding, so a range that moves within the same steps, such as 3 to 47
    // becoming 4 to 48, costs no repaint.
    if (niceLo == a.lo && niceHi == a.hi && step == a.step)
        return;
    a.lo = niceLo;
    a.hi = niceHi;
    a.step = step;
    update();
    describe();
}

void ChartPlot::setLines(int slot, std::vector<std::vector<QPointF>> lines) {
    axes_[index(slot)].lines = std::move(lines);
    update();
    describe();
}

QString ChartPlot::valueText(const Axis& a, double v) const {
    // As many decimals as the step's leading digit needs: 2 for 0.05, none for 20.
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(a.step) + 1e-9)));
    // Adding steps up from a negative end can leave a tiny negative remainder at zero, which would
    // print with a minus sign.
    if (std::abs(v) < a.step * 1e-6)
        v = 0.0;
    return QString::number(v, 'f', decimals);
}

void ChartPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Comes before the early return below, so a widget too small for a plot is still filled.
    p.fillRect(rect(), palette().color(QPalette::Base));
    const QFontMetrics fm(font());
    const int lineHeight = fm.height();

    // Room for each shown axis: its widest label, the ticks and the title.
    std::array<int, 2> room{kGap, kGap};
    for (std::size_t s = 0; s < 2; ++s) {
        const Axis& a = axes_[s];
        if (!a.visible)
            continue;
        int widest = 0;
        // The slack keeps the top label when the summed steps overshoot hi by a rounding error.
        // The drawing loop below must walk the same values, or a label could outgrow its room.
        for (double v = a.lo; v <= a.hi + a.step * 1e-6; v += a.step)
            widest = std::max(widest, fm.horizontalAdvance(valueText(a, v)));
        room[s] = kGap + lineHeight + kGap + widest + kGap + kTick;
    }
    const QString firstLabel =
        QDateTime::fromMSecsSinceEpoch(std::llround(timeFrom_)).toString(format_);
    // The time labels are centred on their ticks, so half of the first and of the last one reaches
    // beyond the plot area.
    const int half = fm.horizontalAdvance(firstLabel) / 2 + kGap;
    const QRect area(QPoint(std::max(room[0], half), kGap + lineHeight / 2),
                     QPoint(width() - 1 - std::max(room[1], half),
                            height() - 1 - (kTick + kGap + lineHeight + kGap)));
    if (area.width() < 4 || area.height() < 4)
        return;

    const QColor text = palette().color(QPalette::Text);
    // The grid a sixth of the way from the background to the text, opaque:
    // its long lines are copied, not blended.
    const QColor base = palette().color(QPalette::Base);
    // With a base of 255 and a text of 0 this gives 213.
    const auto mix = [](int b, int t) { return b + (t - b) / 6; };
    const QColor grid(mix(base.red(), text.red()), mix(base.green(), text.green()),
                      mix(base.blue(), text.blue()));
    p.setPen(grid);
    p.drawRect(area);

    // The time axis: labels at its ends and between them at even steps.
    const double ms = timeTo_ - timeFrom_;
    const auto xAt = [&](double t) { return area.left() + (t - timeFrom_) / ms * area.width(); };
    for (int i = 0; i < kTimeTicks; ++i) {
        // Dividing by one less than the number of ticks puts the first and last exactly on the
        // ends; a span of 60 seconds has a tick every 10.
        const double t = timeFrom_ + ms * i / (kTimeTicks - 1);
        const int x = static_cast<int>(std::lround(xAt(t)));
        p.setPen(grid);
        p.drawLine(x, area.top(), x, area.bottom());
        p.setPen(text);
        p.drawLine(x, area.bottom(), x, area.bottom() + kTick);
        const QString label = QDateTime::fromMSecsSinceEpoch(std::llround(t)).toString(format_);
        const int w = fm.horizontalAdvance(label);
        p.drawText(QRect(x - w / 2 - 1, area.bottom() + kTick + kGap, w + 2, lineHeight),
                   Qt::AlignCenter, label);
    }

    for (std::size_t s = 0; s < 2; ++s) {
        const Axis& a = axes_[s];
        if (!a.visible)
            continue;
        const double span = a.hi - a.lo;
        // Pixel rows grow downwards, so lo maps to the bottom edge and larger values lie above it.
        // The span is not zero because setAxisRange() keeps hi above lo.
        const auto yAt = [&](double v) {
            return area.bottom() - (v - a.lo) / span * area.height();
        };
        const bool left = s == 0;
        const int edge = left ? area.left() : area.right();
        p.setPen(a.colour);
        p.drawLine(edge, area.top(), edge, area.bottom());
        for (double v = a.lo; v <= a.hi + a.step * 1e-6; v += a.step) {
            const int y = static_cast<int>(std::lround(yAt(v)));
            p.setPen(a.colour);
            p.drawLine(left ? edge - kTick : edge, y, left ? edge : edge + kTick, y);
            const QString label = valueText(a, v);
            const int w = fm.horizontalAdvance(label);
            const int x = left ? edge - kTick - kGap - w : edge + kTick + kGap;
            p.drawText(QRect(x, y - lineHeight / 2, w + 1, lineHeight), Qt::AlignCenter, label);
            // Only one axis draws grid lines across, the left one if shown, as the steps of the
            // two need not meet at the same rows. Neither axis' grid then covers lines already
            // drawn.
            if (s == 0 || !axes_[0].visible) {
                p.setPen(grid);
                p.drawLine(area.left(), y, area.right(), y);
            }
        }
        // The title along the axis, read from below (left) or above (right).
        p.save();
        p.setPen(a.colour);
        const int titleX = left ? kGap + lineHeight / 2 : width() - 1 - kGap - lineHeight / 2;
        // The origin moves to the title's centre before the turn, so the rectangle is centred on
        // zero and its width runs along the axis' height.
        p.translate(titleX, area.center().y());
        p.rotate(left ? -90.0 : 90.0);
        p.drawText(QRect(-area.height() / 2, -lineHeight / 2, area.height(), lineHeight),
                   Qt::AlignCenter, a.title);
        p.restore();

        // The lines, clipped to the plot area.
        p.save();
        // One pixel wider because xAt() puts the end of the time span at left + width, a column
        // past QRect's right().
        p.setClipRect(area.adjusted(0, 0, 1, 1));
        QPen pen(a.colour);
        pen.setWidth(0);
        p.setPen(pen);
        // Fills the dot of a lone point; a polyline ignores the brush.
        p.setBrush(a.colour);
        for (const auto& line : a.lines) {
            QPolygonF points;
            points.reserve(static_cast<qsizetype>(line.size()));
            for (const QPointF& pt : line)
                points.append(QPointF(xAt(pt.x()), yAt(pt.y())));
            // A polyline needs two points to show anything. An empty line takes the other branch
            // and draws nothing.
            if (points.size() == 1)
                p.drawEllipse(points.front(), 2.0, 2.0);
            else
                p.drawPolyline(points);
        }
        // Lifts the clip, without which the second axis' ticks, labels and title, outside the plot
        // area, would be cut away.
        p.restore();
    }
}

}  // namespace chroma
