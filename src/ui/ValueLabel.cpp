#include "ValueLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <cmath>

namespace chroma {

ValueLabel::ValueLabel(QWidget* parent) : QLabel(parent) {}

ValueLabel::ValueLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void ValueLabel::changeEvent(QEvent* event) {
    // The glyphs are the font's: another font, another set.
    if (event->type() == QEvent::FontChange) {
        glyphs_.clear();
    }
    QLabel::changeEvent(event);
}

bool ValueLabel::drawnPlainly() const {
    if (!pixmap().isNull() || wordWrap() || frameShape() != QFrame::NoFrame || indent() > 0)
        return true;
    const QString t = text();
    if (textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(t)))
        return true;
    for (QChar c : t)
        if (c.isSurrogate() || c == QLatin1Char('\n') || c == QLatin1Char('&') ||
            c.direction() == QChar::DirR || c.direction() == QChar::DirAL)
            return true;
    return false;
}

const ValueLabel::Glyph& ValueLabel::glyph(QChar c) {
    auto it = glyphs_.find(c.unicode());
    if (it != glyphs_.end())
        return *it;
    Glyph g;
    g.text = QStaticText(QString(c));
    g.text.setTextFormat(Qt::PlainText);
    g.text.setPerformanceHint(QStaticText::AggressiveCaching);
    g.text.prepare(QTransform(), font());
    g.advance = QFontMetricsF(font()).horizontalAdvance(c);
    ++prepared_;
    return *glyphs_.insert(c.unicode(), g);
}

void ValueLabel::paintEvent(QPaintEvent* event) {
    if (drawnPlainly()) {
        QLabel::paintEvent(event);
        return;
    }
    const QString t = text();
    if (t.isEmpty())
        return;
    QRectF room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    qreal width = 0.0;
    for (QChar c : t)
        width += glyph(c).advance;
    const QFontMetricsF fm(font());
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    qreal x = room.left();
    if (align & Qt::AlignRight)
        x = std::round(room.left() + room.width() - width);
    else if (align & Qt::AlignHCenter)
        x = std::round(room.left() + (room.width() - width) / 2.0);
    // The line's box as a plain label places it (its height is the font's),
    // the baseline on a whole pixel.
    qreal top = room.top() + (room.height() - fm.height()) / 2.0;
    if (align & Qt::AlignTop)
        top = room.top();
    else if (align & Qt::AlignBottom)
        top = room.top() + room.height() - fm.height();
    const qreal y = std::round(top + fm.ascent()) - fm.ascent();
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    for (QChar c : t) {
        const Glyph& g = glyph(c);
        if (!c.isSpace())
            painter.drawStaticText(QPointF(x, y), g.text);
        x += g.advance;
    }
}

}  // namespace chroma
