// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// A label for a value that changes every reading: it draws its text as one
// run of glyphs from a cache of the glyphs it has shown (each character's
// glyph in the font and its advance, looked up once), so that a new number
// costs neither a text layout nor the shaping of its digits again, and one
// drawing call; a text that fits the room the label was given draws the
// label again without asking its parent for a new layout. Rich text, word
// wrap, pictures, characters outside the basic plane or right to left, and
// characters the font has no glyph for are drawn as a plain label draws them.

#include <QHash>
#include <QLabel>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>

namespace chroma {

class ValueLabel : public QLabel {
  public:
    explicit ValueLabel(QWidget* parent = nullptr);
    explicit ValueLabel(const QString& text, QWidget* parent = nullptr);

    // How many characters' glyphs were looked up: for a new character or
    // font only.
    int glyphsPrepared() const { return prepared_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    struct Glyph {
        quint32 index = 0;  // 0: the font has none
        qreal advance = 0.0;
    };
    bool drawnPlainly() const;
    const Glyph& glyph(QChar c);

    QRawFont rawFont_;
    QHash<char16_t, Glyph> glyphs_;
    QList<quint32> indexes_;
    QList<QPointF> positions_;
    int prepared_ = 0;
};

}  // namespace chroma
