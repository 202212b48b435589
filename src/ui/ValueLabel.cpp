// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "ValueLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <cmath>

namespace chroma {

// Paints a short changing text as a single glyph run, looking up each character's glyph and
// advance once per font. Painting first checks whether the text or the label's settings need
// QLabel's own drawing, then collects glyphs from the cache, and hands the whole text to QLabel at
// the first character without a glyph. A font change empties the cache and the raw font together,
// since a glyph index means something only in its own font.
ValueLabel::ValueLabel(QWidget* parent) : QLabel(parent) {}

ValueLabel::ValueLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void ValueLabel::changeEvent(QEvent* event) {
    // The glyphs are the font's: another font, another set.
    if (event->type() == QEvent::FontChange) {
        glyphs_.clear();
        rawFont_ = QRawFont();
    }
    QLabel::changeEvent(event);
}

// True leaves the painting to QLabel. Surrogates are among the cases because the cache is keyed by
// a single UTF-16 unit and cannot hold a pair.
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

// The reference points into the hash and may not outlive the next insert, so paintEvent copies
// index and advance before it asks for another character.
const ValueLabel::Glyph& ValueLabel::glyph(QChar c) {
    auto it = glyphs_.find(c.unicode());
    if (it != glyphs_.end())
        return *it;
    if (!rawFont_.isValid())
        rawFont_ = QRawFont::fromFont(font());
    Glyph g;
    const QList<quint32> indexes = rawFont_.glyphIndexesForString(QString(c));
    if (indexes.size() == 1 && indexes.front() != 0) {
        g.index = indexes.front();
        const QList<QPointF> advances = rawFont_.advancesForGlyphIndexes(indexes);
        g.advance = advances.isEmpty() ? 0.0 : advances.front().x();
    }
    // A character without a glyph is counted and cached too, with index 0, so it is looked up once
    // only.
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
    indexes_.resize(t.size());
    positions_.resize(t.size());
    qreal width = 0.0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const Glyph& g = glyph(t[i]);
        if (g.index == 0) {
            // Another font would draw it: the label draws it as it does.
            QLabel::paintEvent(event);
            return;
        }
        indexes_[i] = g.index;
        positions_[i] = QPointF(width, 0.0);
        // Advances add up: three digits 7.5 wide stand at 0, 7.5 and 15, and width ends at 22.5.
        width += g.advance;
    }
    const QRectF room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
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
    const qreal baseline = std::round(top + fm.ascent());
    QGlyphRun run;
    run.setRawFont(rawFont_);
    run.setGlyphIndexes(indexes_);
    run.setPositions(positions_);
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawGlyphRun(QPointF(x, baseline), run);
}

}  // namespace chroma
