// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "ProgramIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace chroma {

namespace {

// One size of the icon, drawn on the SVG's 128 x 128 grid.
QPixmap drawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 128.0, size / 128.0);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x22, 0x26, 0x2e));
    p.drawRoundedRect(QRectF(6, 6, 116, 116), 18, 18);

    QPainterPath horseshoe;
    horseshoe.moveTo(30, 104);
    horseshoe.cubicTo(22, 80, 26, 40, 48, 22);
    horseshoe.cubicTo(56, 16, 62, 18, 66, 26);
    horseshoe.cubicTo(78, 48, 92, 70, 104, 84);
    horseshoe.closeSubpath();
    // the gradient runs from the bottom left to the top right of the shape
    const QRectF box = horseshoe.boundingRect();
    QLinearGradient spectrum(box.bottomLeft(), box.topRight());
    spectrum.setColorAt(0.0, QColor(0x3b, 0x2b, 0xd6));
    spectrum.setColorAt(0.35, QColor(0x16, 0xa6, 0xc9));
    spectrum.setColorAt(0.6, QColor(0x3c, 0xc4, 0x3c));
    spectrum.setColorAt(0.8, QColor(0xe8, 0xd1, 0x2b));
    spectrum.setColorAt(1.0, QColor(0xe0, 0x40, 0x2b));
    p.setBrush(spectrum);
    p.setPen(QPen(QColor(0xf4, 0xf4, 0xf4), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(horseshoe);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 3));
    p.drawEllipse(QPointF(62, 70), 9, 9);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(62, 56), QPointF(62, 84));
    p.drawLine(QPointF(48, 70), QPointF(76, 70));
    return pixmap;
}

}  // namespace

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(drawIcon(size));
    return icon;
}

}  // namespace chroma
