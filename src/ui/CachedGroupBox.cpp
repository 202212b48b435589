#include "CachedGroupBox.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>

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
        frame_ = QPixmap(size() * ratio);
        frame_.setDevicePixelRatio(ratio);
        frame_.fill(Qt::transparent);
        QPainter painter(&frame_);
        // Without a fill the picture is the whole box, background and all;
        // with one, the frame alone is laid over the fill.
        if (!fill_.isValid())
            painter.fillRect(rect(), palette().brush(backgroundRole()));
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
    painter.drawPixmap(r, frame_,
                       QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
}

}  // namespace chroma
