// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// A chromaticity diagram picture with the measured point marked by a
// horizontal and a vertical line across the whole picture: picChroma (CIE
// 1931 xy, 533 x 599 pixels) or picUVspace (CIE 1960 uv, 915 x 412). On the
// xy diagram the sRGB gamut triangle can be shown with the point. A click
// reports the chromaticity under the mouse.
//
// The picture has its normal size (its design size, or smaller to fit the
// room it has in a normal window), or grows into a larger room (a window
// that fills the screen): it keeps its aspect, is drawn anew at the new size,
// and the point, the triangle and the clicks follow it.

#include <QImage>
#include <QPolygon>
#include <QRegion>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "DiagramMapping.h"

namespace chroma {

class ChromaDiagram : public QWidget {
  public:
    explicit ChromaDiagram(DiagramKind kind, QWidget* parent = nullptr);

    DiagramKind kind() const { return kind_; }
    // The mapping of the picture as it is now sized, and of its design size.
    DiagramMapping mapping() const;
    const DiagramMapping& designMapping() const { return diagramMapping(kind_); }
    QSize designSize() const { return {designMapping().width, designMapping().height}; }

    // The largest picture of the design's aspect that fits into room, never
    // smaller than the normal size; an empty room gives the normal size.
    void fitInto(const QSize& room);
    // The room the picture has in a window of its normal size: a design
    // larger than it is drawn smaller, to fit (the uv picture is shown in
    // the xy picture's width, so that the window keeps its width in every
    // view). Empty: the design size.
    void setNormalRoom(const QSize& room);
    QSize normalSize() const;

    // Redraws the picture with the point a, b (x, y or u, v) marked, and the
    // sRGB triangle when showGamut is set (xy only). While held nothing is
    // drawn. A point that cannot be placed (undefined, or beyond 16-bit
    // pixel positions) leaves the picture as it was.
    //
    // Only what changes is repainted: nothing when the marked pixel and the
    // triangle stay as they are, the rows and columns of the old and the new
    // lines when the mark moves, the whole picture when the triangle comes
    // or goes.
    void plot(double a, double b, bool showGamut);
    // Redraws the picture with no point marked (a reading without a
    // chromaticity: no light), the triangle as plot() draws it. While held
    // nothing is drawn.
    void clearPoint(bool showGamut);

    void setHeld(bool held) { held_ = held; }
    bool held() const { return held_; }

    // The marked pixel, if any, and whether the triangle is shown.
    std::optional<std::array<std::int16_t, 2>> crosshair() const { return crosshair_; }
    bool gamutShown() const { return gamutShown_; }

    // Mouse down with any button: the chromaticity at the mouse, and whether
    // it is u, v (true) or x, y (false).
    std::function<void(double a, double b, bool useUV)> onClicked;

    QSize sizeHint() const override;

    // The sRGB primaries as x, y: red, green, blue.
    static constexpr std::array<std::array<double, 2>, 3> kSrgbPrimaries = {
        {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}}};

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    // The accessible description: the marked chromaticity and the triangle.
    void describe();
    // The background at the widget's size and device pixel ratio.
    const QImage& background();
    // The corners of the triangle at the present size; empty when one of
    // them cannot be placed.
    QPolygon gamutTriangle() const;
    // What a mark moving from one pixel to the other changes: thin strips
    // around the old and the new row when the row changes, and likewise
    // around the columns.
    QRegion crosshairChange(const std::array<std::int16_t, 2>& from,
                            const std::array<std::int16_t, 2>& to) const;

    DiagramKind kind_;
    QSize normalRoom_;
    bool held_ = false;
    std::optional<std::array<std::int16_t, 2>> crosshair_;
    bool gamutShown_ = false;
    // The chromaticity marked, so that the mark follows a change of size.
    std::optional<std::array<double, 2>> point_;
    // The background at a size other than the design one, drawn for it.
    QImage grownBackground_;
};

}  // namespace chroma
