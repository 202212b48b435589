// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "CachedGroupBox.h"

#include <qdrawutil.h>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <algorithm>

namespace chroma {

CachedGroupBox::CachedGroupBox(QWidget* parent) : CachedGroupBox(QString(), parent) {}

CachedGroupBox::CachedGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
    // Opaque: what changes inside the box draws the box again, not the
    // window behind it as well. The picture carries the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CachedGroupBox::setFill(const QColor& colour) {
    // A colour set again is no change: every reading sets the sRGB colour.
    if (colour == fill_)
        return;
    fill_ = colour;
    update();
}

QSize CachedGroupBox::pictureSize(const QStyleOptionGroupBox& option, QMargins* fixed) const {
    // The frame is the same all along its sides: a picture a little larger
    // than its corners and title, stretched between them, draws it at any
    // size. Only a title at the left keeps its place in a smaller picture.
    const QSize whole = option.rect.size();
    const Qt::Alignment align = QStyle::visualAlignment(option.direction, option.textAlignment);
    if (!(align & Qt::AlignLeft) && !option.text.isEmpty()) {
        *fixed = QMargins();
        return whole;
    }
    const QRect title =
        style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this) |
        style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, this);
    constexpr int kCorner = 12;
    const int left = std::max(kCorner, title.right() + 1 + kCorner);
    const int top = std::max(kCorner, title.bottom() + 1 + kCorner);
    const QSize picture(left + 1 + kCorner, top + 1 + kCorner);
    if (picture.width() >= whole.width() || picture.height() >= whole.height()) {
        *fixed = QMargins();
        return whole;
    }
    *fixed = QMargins(left, top, kCorner, kCorner);
    return picture;
}

void CachedGroupBox::paintEvent(QPaintEvent* event) {
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const qreal ratio = devicePixelRatioF();
    // Everything the style's drawing depends on.
    const QString key = QStringLiteral("%1x%2@%3|%4|%5|%6|%7|%8|%9")
                            .arg(option.rect.width())
                            .arg(option.rect.height())
                            .arg(ratio)
                            .arg(static_cast<qint64>(option.palette.cacheKey()))
                            .arg(static_cast<int>(option.state))
                            .arg(static_cast<int>(option.subControls))
                            .arg(font().key(), option.text)
                            .arg(fill_.isValid());
    if (key != frameKey_ || frame_.isNull()) {
        const QSize picture = pictureSize(option, &fixed_);
        option.rect = QRect(QPoint(0, 0), picture);
        frame_ = QPixmap(picture * ratio);
        frame_.setDevicePixelRatio(ratio);
        frame_.fill(Qt::transparent);
        QPainter painter(&frame_);
        // Without a fill the picture is the whole box, background and all;
        // with one, the frame alone is laid over the fill.
        if (!fill_.isValid())
            painter.fillRect(option.rect, palette().brush(backgroundRole()));
        // What a painter on the widget starts with.
        painter.setPen(palette().color(foregroundRole()));
        painter.setBackground(palette().brush(backgroundRole()));
        painter.setFont(font());
        style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, this);
        frameKey_ = key;
    }
    QPainter painter(this);
    const QRect r = event->rect();
    if (fill_.isValid())
        painter.fillRect(r, fill_);
    if (fixed_.isNull()) {
        painter.drawPixmap(
            r, frame_, QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
        return;
    }
    // Only what was asked for is drawn: the parts outside it are clipped.
    painter.setClipRect(r);
    const QMargins source(qRound(fixed_.left() * ratio), qRound(fixed_.top() * ratio),
                          qRound(fixed_.right() * ratio), qRound(fixed_.bottom() * ratio));
    qDrawBorderPixmap(&painter, rect(), fixed_, frame_, frame_.rect(), source);
}

}  // namespace chroma
