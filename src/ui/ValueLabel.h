#pragma once
// A label for a value that changes every reading: it draws its text from a
// cache of the glyphs it has shown (one prepared static text per character),
// so that a new number costs neither a text layout nor the shaping of its
// digits again; a text that fits the room the label was given draws the
// label again without asking its parent for a new layout. Rich text, word
// wrap, pictures and characters outside the basic plane are drawn as a plain
// label draws them.

#include <QHash>
#include <QLabel>
#include <QStaticText>
#include <QString>

namespace chroma {

class ValueLabel : public QLabel {
  public:
    explicit ValueLabel(QWidget* parent = nullptr);
    explicit ValueLabel(const QString& text, QWidget* parent = nullptr);

    // How many characters' static texts were prepared: for a new character
    // or font only.
    int glyphsPrepared() const { return prepared_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    struct Glyph {
        QStaticText text;
        qreal advance = 0.0;
    };
    bool drawnPlainly() const;
    const Glyph& glyph(QChar c);

    QHash<char16_t, Glyph> glyphs_;
    int prepared_ = 0;
};

}  // namespace chroma
