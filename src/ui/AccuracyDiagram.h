// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The CIE 1976 u′v′ diagram with one arrow per light, from where its
// reference lies to where the sensor read it: the reference as a small black
// circle, the reading as a dot at the arrow's head, its name beside it. The
// workbench's errors are Δu′v′, so an arrow's length is the light's Δu′v′.
// Lights of the checking set are drawn solid, lights of the fitting set
// hollow with a dashed arrow. A second set of readings (after a fit) may be
// drawn over the first in another colour, from the same references. Around
// each reference a dotted circle of the tolerance's radius: an arrow whose
// head lies outside it misses the tolerance.
//
// The diagram spans u′ 0.10 to 0.40 and v′ 0.35 to 0.60; a point beyond it
// is drawn on its edge, so that no light goes missing. The errors of a
// sensor are small (a Δu′v′ of 0.005 is ten pixels), so the arrows may be
// drawn longer than they are, each from its reference, the tolerance
// circles with them; the picture then says so in its top right corner.
//
// The picture has its design size (670 x 555) when it has the room, grows
// with the widget keeping its aspect, drawn anew at the other size, and
// shrinks to three fifths of it on a small screen (the workbench fits a
// 1366 x 768 screen); in a widget of another aspect it is centred.
//
// Its accessible description names each light with its Δu′v′, the
// tolerance and the magnification.

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QWidget>
#include <string>
#include <vector>

#include "DiagramMapping.h"

namespace chroma {

struct AccuracyPoint {
    std::string name;      // drawn as a small label beside the reading
    double refU, refV;     // CIE 1976 u′, v′ of the reference
    double u, v;           // u′, v′ of the reading
    bool checking = true;  // a light of the checking set (solid) or of the fitting set (hollow)
};

class AccuracyDiagram : public QWidget {
  public:
    explicit AccuracyDiagram(QWidget* parent = nullptr);

    // The readings, drawn in dark red. A point with a coordinate that is not
    // a finite number is left out.
    void setPoints(std::vector<AccuracyPoint> points);
    // A second set of readings (after a fit), drawn in dark blue without
    // labels; an empty set clears it.
    void setFittedPoints(std::vector<AccuracyPoint> points);
    const std::vector<AccuracyPoint>& points() const { return points_; }

    // Each arrow drawn m times its length from its reference (1: as it is).
    // A value that is not a positive number is ignored.
    void setMagnification(double m);
    double magnification() const { return magnification_; }
    // The radius of the circles around the references, in Δu′v′ (drawn
    // magnified with the arrows); 0: none. A negative value or one that is
    // not a number is ignored.
    void setTolerance(double duvPrime);
    double tolerance() const { return tolerance_; }

    // Pixel of a u′, v′ in the widget as it is sized now (not clamped).
    QPointF pixelOf(double u, double v) const;
    // The whole picture as an image (for saving): grab of the widget.
    QImage picture();

    // Where the picture lies in the widget, and its mapping there (relative
    // to the picture's top left corner).
    QRect pictureRect() const;
    DiagramMapping mapping() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

    // The smallest picture, as a part of the design size.
    static constexpr double kMinimumScale = 0.6;
    QSize minimumSizeHint() const override;

    static constexpr QRgb kReadingColour = 0xffb00000;
    static constexpr QRgb kFittedColour = 0xff0030c0;
    static constexpr QRgb kReferenceColour = 0xff000000;
    static constexpr QRgb kToleranceColour = 0xff606060;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void describe();
    // The background at the picture's size and the device pixel ratio.
    const QImage& background();
    void drawSet(QPainter& p, const std::vector<AccuracyPoint>& set, QRgb colour,
                 bool labels) const;

    std::vector<AccuracyPoint> points_;
    std::vector<AccuracyPoint> fitted_;
    double magnification_ = 1.0;
    double tolerance_ = 0.0;
    // The background at a size other than the design one, drawn for it.
    QImage grownBackground_;
};

}  // namespace chroma
