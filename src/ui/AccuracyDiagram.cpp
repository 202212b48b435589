// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "AccuracyDiagram.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "DiagramBackground.h"

namespace chroma {

namespace {

// The range the picture spans.
constexpr double kMinU = 0.10;
constexpr double kMaxU = 0.40;
constexpr double kMinV = 0.35;
constexpr double kMaxV = 0.60;

// Marks in logical pixels; they keep their size when the picture grows.
constexpr double kReferenceRadius = 4.0;
constexpr double kReadingRadius = 3.0;
constexpr double kHeadLength = 6.0;
constexpr double kHeadHalfWidth = 2.5;
constexpr double kLabelGap = 5.0;

struct Arrow {
    QPointF from;  // the reference
    QPointF to;    // the reading, magnified
    const AccuracyPoint* point;
};

bool finite(const AccuracyPoint& p) {
    return std::isfinite(p.refU) && std::isfinite(p.refV) && std::isfinite(p.u) &&
           std::isfinite(p.v);
}

QPointF clampedPixel(const DiagramMapping& m, double u, double v) {
    const auto px = m.toPixel(std::clamp(u, kMinU, kMaxU), std::clamp(v, kMinV, kMaxV));
    return {px[0], px[1]};
}

void drawArrow(QPainter& p, const Arrow& a, QColor colour, bool dashed) {
    const QPointF d = a.to - a.from;
    const double length = std::hypot(d.x(), d.y());
    if (length < 1e-9)
        return;
    QPen pen(colour, 1.2);
    pen.setCapStyle(Qt::FlatCap);
    if (dashed)
        pen.setDashPattern({3.0, 2.0});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Too short for a head, the line alone lies under the two marks.
    if (length <= kReferenceRadius + kReadingRadius + kHeadLength) {
        p.drawLine(a.from, a.to);
        return;
    }
    const QPointF along = d / length;
    const QPointF across(-along.y(), along.x());
    // The head's tip touches the reading's dot; the line starts at the
    // reference's circle.
    const QPointF tip = a.to - along * kReadingRadius;
    const QPointF base = tip - along * kHeadLength;
    p.drawLine(a.from + along * kReferenceRadius, base);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF{tip, base + across * kHeadHalfWidth, base - across * kHeadHalfWidth});
}

}  // namespace

AccuracyDiagram::AccuracyDiagram(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picAccuracy"));
    const QSize design(uvPrimeMapping().width, uvPrimeMapping().height);
    resize(design);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(
        QCoreApplication::translate("AccuracyDiagram", "CIE 1976 u′v′ accuracy diagram"));
    describe();
}

void AccuracyDiagram::describe() {
    QStringList lights;
    for (const AccuracyPoint& p : points_)
        if (finite(p))
            lights << QCoreApplication::translate("AccuracyDiagram", "%1 Δu′v′ %2")
                          .arg(QString::fromStdString(p.name),
                               QString::number(std::hypot(p.u - p.refU, p.v - p.refV), 'f', 4));
    QString text = lights.isEmpty() ? QCoreApplication::translate("AccuracyDiagram", "No lights")
                                    : lights.join(QStringLiteral(", "));
    if (std::any_of(fitted_.begin(), fitted_.end(), finite))
        text += QCoreApplication::translate("AccuracyDiagram", "; after the fit drawn over them");
    if (tolerance_ > 0.0)
        text += QCoreApplication::translate("AccuracyDiagram", "; tolerance Δu′v′ %1")
                    .arg(QString::number(tolerance_, 'g', 4));
    if (magnification_ != 1.0)
        text +=
            QCoreApplication::translate("AccuracyDiagram", "; arrows drawn %1 times their length")
                .arg(QString::number(magnification_, 'g', 4));
    if (accessibleDescription() != text)
        setAccessibleDescription(text);
}

QSize AccuracyDiagram::sizeHint() const {
    return {uvPrimeMapping().width, uvPrimeMapping().height};
}

QSize AccuracyDiagram::minimumSizeHint() const {
    const DiagramMapping& m = uvPrimeMapping();
    return {static_cast<int>(std::ceil(m.width * kMinimumScale)),
            static_cast<int>(std::ceil(m.height * kMinimumScale))};
}

int AccuracyDiagram::heightForWidth(int w) const {
    const DiagramMapping& m = uvPrimeMapping();
    return std::max(minimumSizeHint().height(),
                    static_cast<int>(std::lround(static_cast<double>(w) * m.height / m.width)));
}

void AccuracyDiagram::setPoints(std::vector<AccuracyPoint> points) {
    points_ = std::move(points);
    update();
    describe();
}

void AccuracyDiagram::setFittedPoints(std::vector<AccuracyPoint> points) {
    fitted_ = std::move(points);
    update();
    describe();
}

void AccuracyDiagram::setTolerance(double duvPrime) {
    if (!(duvPrime >= 0.0) || !std::isfinite(duvPrime) || duvPrime == tolerance_)
        return;
    tolerance_ = duvPrime;
    update();
    describe();
}

void AccuracyDiagram::setMagnification(double m) {
    if (!(m > 0.0) || !std::isfinite(m) || m == magnification_)
        return;
    magnification_ = m;
    update();
    describe();
}

QRect AccuracyDiagram::pictureRect() const {
    const DiagramMapping& m = uvPrimeMapping();
    const double scale = std::max(
        kMinimumScale,
        std::min(static_cast<double>(width()) / m.width, static_cast<double>(height()) / m.height));
    // Rounded down: never beyond the widget, and the aspect within a pixel.
    const int w = static_cast<int>(std::floor(m.width * scale + 1e-9));
    const int h = static_cast<int>(std::floor(m.height * scale + 1e-9));
    return {std::max(0, (width() - w) / 2), std::max(0, (height() - h) / 2), w, h};
}

DiagramMapping AccuracyDiagram::mapping() const {
    const QRect r = pictureRect();
    return uvPrimeMapping().scaledTo(r.width(), r.height());
}

QPointF AccuracyDiagram::pixelOf(double u, double v) const {
    const auto px = mapping().toPixel(u, v);
    return QPointF(px[0], px[1]) + pictureRect().topLeft();
}

QImage AccuracyDiagram::picture() {
    return grab().toImage();
}

const QImage& AccuracyDiagram::background() {
    const qreal ratio = devicePixelRatioF();
    const QSize size = pictureRect().size();
    if (size == QSize(uvPrimeMapping().width, uvPrimeMapping().height))
        return diagramBackground(DiagramKind::uvPrime, ratio);
    if (grownBackground_.deviceIndependentSize().toSize() != size ||
        grownBackground_.devicePixelRatio() != ratio)
        grownBackground_ = renderDiagramBackground(DiagramKind::uvPrime, ratio, size);
    return grownBackground_;
}

void AccuracyDiagram::drawSet(QPainter& p, const std::vector<AccuracyPoint>& set, QRgb colour,
                              bool labels) const {
    const DiagramMapping m = mapping();
    std::vector<Arrow> arrows;
    arrows.reserve(set.size());
    for (const AccuracyPoint& point : set) {
        if (!finite(point))
            continue;
        const double u = point.refU + magnification_ * (point.u - point.refU);
        const double v = point.refV + magnification_ * (point.v - point.refV);
        arrows.push_back({clampedPixel(m, point.refU, point.refV), clampedPixel(m, u, v), &point});
    }
    const QColor c = QColor::fromRgb(colour);

    // The tolerance circles under everything, then the arrows, the marks
    // over all of them, the labels on top.
    const double radius = tolerance_ * magnification_ * m.scaleX;
    if (labels && radius > kReferenceRadius) {
        QPen pen(QColor::fromRgb(kToleranceColour), 1.0);
        pen.setDashPattern({1.5, 2.0});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        for (const Arrow& a : arrows)
            p.drawEllipse(a.from, radius, radius);
    }
    for (const Arrow& a : arrows)
        drawArrow(p, a, c, !a.point->checking);
    p.setPen(QPen(QColor::fromRgb(kReferenceColour), 1.5));
    p.setBrush(Qt::NoBrush);
    for (const Arrow& a : arrows)
        p.drawEllipse(a.from, kReferenceRadius, kReferenceRadius);
    for (const Arrow& a : arrows) {
        if (a.point->checking) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
        } else {
            p.setPen(QPen(c, 1.5));
            p.setBrush(Qt::white);
        }
        p.drawEllipse(a.to, kReadingRadius, kReadingRadius);
    }
    if (!labels)
        return;
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    p.setPen(QColor(40, 40, 40));
    const QFontMetricsF metrics(font);
    const double right = m.toPixel(kMaxU, kMinV)[0];
    for (const Arrow& a : arrows) {
        if (a.point->name.empty())
            continue;
        const QString text = QString::fromStdString(a.point->name);
        const double w = metrics.horizontalAdvance(text);
        // Right of the dot, or left of it where it would cross the frame.
        const double x =
            a.to.x() + kLabelGap + w > right ? a.to.x() - kLabelGap - w : a.to.x() + kLabelGap;
        p.drawText(QPointF(x, a.to.y() - kLabelGap), text);
    }
}

void AccuracyDiagram::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = pictureRect();
    if (r != rect())
        p.fillRect(rect(), palette().color(QPalette::Window));
    p.drawImage(r.topLeft(), background());

    p.translate(r.topLeft());
    p.setClipRect(QRect(QPoint(0, 0), r.size()));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    drawSet(p, points_, kReadingColour, true);
    drawSet(p, fitted_, kFittedColour, false);

    if (magnification_ != 1.0 || tolerance_ > 0.0) {
        const DiagramMapping m = mapping();
        const auto topRight = m.toPixel(kMaxU, kMaxV);
        QFont font = p.font();
        font.setPixelSize(12);
        p.setFont(font);
        p.setPen(Qt::black);
        QString caption = QCoreApplication::translate("AccuracyDiagram", "Arrows \u00d7 %1")
                              .arg(QString::number(magnification_, 'g', 4));
        if (tolerance_ > 0.0)
            caption += QCoreApplication::translate("AccuracyDiagram",
                                                   ", circles: tolerance \u0394u\u2032v\u2032 %1")
                           .arg(QString::number(tolerance_, 'g', 4));
        p.drawText(QRectF(0, topRight[1] + 4, topRight[0] - 6, 20), Qt::AlignRight | Qt::AlignTop,
                   caption);
    }
}

}  // namespace chroma
