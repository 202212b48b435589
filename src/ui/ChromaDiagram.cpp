// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "ChromaDiagram.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "DiagramBackground.h"

namespace chroma {

namespace {

// Part r (logical pixels) of a picture of the widget's size.
void drawPart(QPainter& p, const QImage& picture, const QRect& r) {
    const qreal s = picture.devicePixelRatio();
    p.drawImage(QRectF(r), picture, QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s));
}

void drawTriangle(QPainter& p, QPolygon triangle) {
    triangle << triangle.front();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(60, 60, 60), 0));
    p.drawPolyline(triangle);
}

}  // namespace

ChromaDiagram::ChromaDiagram(DiagramKind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    setObjectName(kind == DiagramKind::xy ? QStringLiteral("picChroma")
                                          : QStringLiteral("picUVspace"));
    setFixedSize(designSize());
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(
        kind == DiagramKind::xy
            ? QCoreApplication::translate("ChromaDiagram", "CIE 1931 xy chromaticity diagram")
            : QCoreApplication::translate("ChromaDiagram", "CIE 1960 uv chromaticity diagram"));
    describe();
}

void ChromaDiagram::describe() {
    QString text;
    if (point_) {
        const QString a = QString::number((*point_)[0], 'f', 4);
        const QString b = QString::number((*point_)[1], 'f', 4);
        text =
            kind_ == DiagramKind::xy
                ? QCoreApplication::translate("ChromaDiagram", "Crosshair at x %1, y %2").arg(a, b)
                : QCoreApplication::translate("ChromaDiagram", "Crosshair at u %1, v %2").arg(a, b);
    } else {
        text = QCoreApplication::translate("ChromaDiagram", "No point marked");
    }
    if (gamutShown_)
        text += QCoreApplication::translate("ChromaDiagram", "; sRGB triangle shown");
    if (accessibleDescription() != text)
        setAccessibleDescription(text);
}

QSize ChromaDiagram::sizeHint() const {
    return size();
}

DiagramMapping ChromaDiagram::mapping() const {
    return designMapping().scaledTo(width(), height());
}

namespace {

double scaleInto(const QSize& design, const QSize& room) {
    return std::min(static_cast<double>(room.width()) / design.width(),
                    static_cast<double>(room.height()) / design.height());
}

QSize scaled(const QSize& design, double scale) {
    // Rounded down: never beyond the room, and the aspect within a pixel.
    return {static_cast<int>(std::floor(design.width() * scale + 1e-9)),
            static_cast<int>(std::floor(design.height() * scale + 1e-9))};
}

}  // namespace

void ChromaDiagram::setNormalRoom(const QSize& room) {
    normalRoom_ = room;
    fitInto(QSize());
}

QSize ChromaDiagram::normalSize() const {
    const QSize design = designSize();
    if (normalRoom_.isEmpty())
        return design;
    return scaled(design, std::min(1.0, scaleInto(design, normalRoom_)));
}

void ChromaDiagram::fitInto(const QSize& room) {
    const QSize design = designSize();
    QSize fitted = normalSize();
    if (!room.isEmpty()) {
        const double normalScale = static_cast<double>(fitted.width()) / design.width();
        const double scale = std::max(normalScale, scaleInto(design, room));
        fitted = scale > normalScale ? scaled(design, scale) : fitted;
    }
    if (fitted == size())
        return;
    setFixedSize(fitted);
    if (fitted == design)
        grownBackground_ = QImage();
    // The mark stays on its chromaticity.
    if (point_)
        if (auto p = mapping().plotPixel((*point_)[0], (*point_)[1]))
            crosshair_ = p;
    update();
}

void ChromaDiagram::plot(double a, double b, bool showGamut) {
    if (held_)
        return;
    const auto p = mapping().plotPixel(a, b);
    if (!p)
        return;
    point_ = std::array<double, 2>{a, b};
    const bool gamut = showGamut && kind_ == DiagramKind::xy;
    const auto before = crosshair_;
    crosshair_ = p;
    if (!before || gamut != gamutShown_) {
        gamutShown_ = gamut;
        update();
    } else if (*before != *p) {
        update(crosshairChange(*before, *p));
    }
    describe();
}

void ChromaDiagram::clearPoint(bool showGamut) {
    if (held_)
        return;
    const bool gamut = showGamut && kind_ == DiagramKind::xy;
    if (!crosshair_ && gamut == gamutShown_)
        return;
    point_.reset();
    crosshair_.reset();
    gamutShown_ = gamut;
    update();
    describe();
}

QRegion ChromaDiagram::crosshairChange(const std::array<std::int16_t, 2>& from,
                                       const std::array<std::int16_t, 2>& to) const {
    // A line that stays keeps its pixels; where the other line crossed it
    // lies in that line's strips. A strip is a pixel wider than its line on
    // either side, so that it holds the line at any device pixel ratio.
    QRegion r;
    if (from[1] != to[1])
        for (const int y : {from[1], to[1]})
            r += QRect(0, y - 1, width(), 3);
    if (from[0] != to[0])
        for (const int x : {from[0], to[0]})
            r += QRect(x - 1, 0, 3, height());
    return r;
}

const QImage& ChromaDiagram::background() {
    const qreal ratio = devicePixelRatioF();
    if (size() == designSize())
        return diagramBackground(kind_, ratio);
    if (grownBackground_.deviceIndependentSize().toSize() != size() ||
        grownBackground_.devicePixelRatio() != ratio)
        grownBackground_ = renderDiagramBackground(kind_, ratio, size());
    return grownBackground_;
}

QPolygon ChromaDiagram::gamutTriangle() const {
    QPolygon triangle;
    const DiagramMapping m = mapping();
    for (const auto& corner : kSrgbPrimaries)
        if (auto c = m.plotPixel(corner[0], corner[1]))
            triangle << QPoint((*c)[0], (*c)[1]);
    if (triangle.size() != 3)
        triangle.clear();
    return triangle;
}

void ChromaDiagram::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QImage& picture = background();
    const QPolygon triangle = gamutShown_ ? gamutTriangle() : QPolygon();
    // Only the parts asked for, one rectangle at a time: clipped to one
    // rectangle, the picture is copied and the lines are cut short, where a
    // region of several would be filled row by row and tested pixel by pixel.
    // A cosmetic line cut at the edge keeps the pixels it has when drawn
    // whole.
    for (const QRect& r : event->region()) {
        p.setClipRect(r);
        drawPart(p, picture, r);
        // One pixel wide, on whole pixels: the lines sit exactly on the
        // plotted row and column. What lies beyond the rectangle by more
        // than a pixel is not drawn at all.
        const QRect near = r.adjusted(-2, -2, 2, 2);
        if (crosshair_) {
            p.setPen(QPen(Qt::black, 0));
            const int px = (*crosshair_)[0];
            const int py = (*crosshair_)[1];
            if (py >= near.top() && py <= near.bottom())
                p.drawLine(0, py, width(), py);
            if (px >= near.left() && px <= near.right())
                p.drawLine(px, 0, px, height());
        }
        // The triangle over them.
        if (!triangle.isEmpty() && near.intersects(triangle.boundingRect()))
            drawTriangle(p, triangle);
    }
}

void ChromaDiagram::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    const auto c = mapping().fromPixel(at.x(), at.y());
    if (onClicked)
        onClicked(c[0], c[1], kind_ == DiagramKind::uv);
    event->accept();
}

}  // namespace chroma
