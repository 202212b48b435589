// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Three horizontal bars (red, green, blue, top to bottom) against a 1-2-5
// full scale, with three vertical reference lines and three scale labels.
//
// clsUpdateBarGraphs drives bars, lines and labels that sit on another
// widget (the "RGB Codes" and "XYZ" graphs); ucBarGraph is a self-contained
// control with its own frame, caption and background colour (the sRGB
// graph). Both place what BarGraphLogic computes.

#include <QColor>
#include <QGroupBox>
#include <QWidget>
#include <array>
#include <cstdint>

#include "BarScale.h"
#include "CachedGroupBox.h"

class QLabel;

namespace chroma {

// The controls of one graph: index 0, 1, 2 for red, green, blue (bars) and
// for full scale, line 1, line 2 (lines and labels). A line is a thin widget
// whose left edge is the line's x.
struct BarGraphControls {
    std::array<QWidget*, 3> bars{};
    std::array<QLabel*, 3> labels{};
    std::array<QWidget*, 3> lines{};
};

// Bar 0's width and left edge and the offset of label 0 from line 0.
BarGeometry measureBarGeometry(const BarGraphControls& c);

// Builds the bars, lines and labels of one graph inside parent, named
// <prefix>_0 .. _2 for the bars (picRGB_0), and likewise for lines (lnRGB_0)
// and labels (lblRGB_0), with the design captions "100k", "50k", "20k".
// The parent is sized to hold them.
BarGraphControls buildBarGraphControls(QWidget* parent, const QString& barPrefix,
                                       const QString& linePrefix, const QString& labelPrefix);

// The space one graph's controls take at their design size.
QSize barGraphDesignSize();

// Places one graph's controls at the design geometry stretched sx times
// across and sy times down (1, 1: the design itself), lines 1 and 2 at their
// design places, every bar full length; sets the parent's minimum size to
// hold them and returns it. The scale labels' text grows with the smaller
// of the two.
QSize placeBarGraphControls(QWidget* parent, const BarGraphControls& c, double sx, double sy);

// After the controls were placed anew with geometry g: the scale already
// chosen (if any) is kept, its lines and labels and the bars for values are
// placed on the new geometry, and logic takes g.
void placeBarGraphScale(const BarGraphControls& c, const BarGeometry& g, BarGraphLogic& logic,
                        const std::array<double, 3>& values);

class clsUpdateBarGraphs {
  public:
    // The three control arrays and the geometry the owner measured at its
    // load (see measureBarGeometry).
    void init(const std::array<QWidget*, 3>& pbPtrIn, const std::array<QLabel*, 3>& lblPtrIn,
              const std::array<QWidget*, 3>& linePtrIn, std::int16_t picXYZ_WidthIn,
              std::int16_t picXYZ_LeftIn, std::int16_t lblXYZ_LeftIn);

    // Throws std::logic_error when not initialised; the caller skips the rest
    // of this graph for the reading. The bars' parent's accessible
    // description says the values and the scale (see barGraphDescription).
    void updateBarGraphs(std::array<double, 3>& values, bool autoRangeOn);

    const BarGraphLogic& logic() const { return logic_; }

    // The owner placed the controls anew (a window that grew or went back):
    // the geometry it measured then, with the scale kept.
    void setGeometry(const BarGeometry& g);

  private:
    BarGraphControls controls_;
    BarGraphLogic logic_;
    std::array<double, 3> values_{};  // of the last update
    bool initialised_ = false;
};

// Two colours a person tells apart side by side: CIE 1976 ΔE*ab of at least
// kJustNoticeable. An invalid colour differs from every valid one.
constexpr double kJustNoticeable = 1.0;
bool perceptiblyDifferent(const QColor& a, const QColor& b);

class ucBarGraph : public QWidget {
  public:
    explicit ucBarGraph(QWidget* parent = nullptr);

    void setCaption(const QString& text);
    // Packed colour: red + 256 green + 65536 blue. Shown when it differs
    // perceptibly from the colour shown (see perceptiblyDifferent); the
    // frame's accessible description names it.
    void setBackColor(std::int32_t packed);
    // The colour shown; invalid until one is set.
    QColor backColor() const { return frmLabel_->fill(); }
    // The graph's accessible description says the values and the scale
    // (see barGraphDescription); its accessible name is the caption.
    void updateBarGraphs(std::array<double, 3>& values, bool autoRangeOn);

    QString caption() const;
    const BarGraphLogic& logic() const { return logic_; }
    const BarGraphControls& controls() const { return controls_; }

    // The graph stretched sx times across and sy times down; 1, 1 is its
    // design size. The scale chosen is kept.
    void setGrowth(double sx, double sy);

  private:
    CachedGroupBox* frmLabel_ = nullptr;
    BarGraphControls controls_;
    BarGraphLogic logic_;
    std::array<double, 3> values_{};  // of the last update
};

// What a graph shows, for a reader of the screen: the three values and the
// full scale.
QString barGraphDescription(const std::array<double, 3>& values, const BarGraphLogic& logic);

// Places the result of one update on the controls.
void applyBarGraphUpdate(const BarGraphControls& c, const BarGraphLogic& logic,
                         const BarGraphLogic::Update& u);

}  // namespace chroma
