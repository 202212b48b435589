#pragma once
// A group box that keeps the picture of its frame. The style draws a frame
// with a shaded inside from a picture in nine pieces, and that costs as much for a
// strip a few pixels wide (a bar that shrank, a value that changed) as for the
// whole box; here the frame is drawn once per size, title and look, and a
// repaint copies the strip asked for.

#include <QColor>
#include <QGroupBox>
#include <QPixmap>
#include <QString>

namespace chroma {

class CachedGroupBox : public QGroupBox {
  public:
    explicit CachedGroupBox(QWidget* parent = nullptr);
    explicit CachedGroupBox(const QString& title, QWidget* parent = nullptr);

    // The box filled with a colour under its frame; an invalid colour: the
    // window's background, as a plain group box.
    void setFill(const QColor& colour);
    QColor fill() const { return fill_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor fill_;
    QPixmap frame_;  // the style's frame, over the background or (filled) alone
    QString frameKey_;
};

}  // namespace chroma
