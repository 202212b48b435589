// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// A group box that keeps the picture of its frame. The style draws a frame
// with a shaded inside from a picture in nine pieces, and that costs as much for a
// strip a few pixels wide (a bar that shrank, a value that changed) as for the
// whole box; here the frame is drawn once per size, title and look, and a
// repaint copies the strip asked for. The picture kept is the frame's corners
// and title with a little of each side between them, stretched to the box's
// size when drawn (as the style stretches its own), not a picture of the
// whole box: a box across a large screen keeps a few kilobytes.

#include <QColor>
#include <QGroupBox>
#include <QMargins>
#include <QPixmap>
#include <QString>

class QStyleOptionGroupBox;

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
    // The size of the frame's picture, and the parts of it drawn as they
    // are (corners and title); none: the picture is the whole box.
    QSize pictureSize(const QStyleOptionGroupBox& option, QMargins* fixed) const;

    QColor fill_;
    QMargins fixed_;
    QPixmap frame_;  // the style's frame, over the background or (filled) alone
    QString frameKey_;
};

}  // namespace chroma
