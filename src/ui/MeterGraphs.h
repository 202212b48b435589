// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The main window's graphs in one place: the "RGB Codes" and "XYZ" bar
// graphs with their updaters, the sRGB bar graph, the two chromaticity
// diagrams and the display switch between them. The main window puts
// displayArea() into its layout and calls the methods below from the points
// of its measuring cycle that they are named after.
//
// Normally every graph and diagram has its design size. While grown (the
// window maximised or on the full screen) they fill the room the display
// area is given: the diagrams keep their aspect and are drawn anew at their
// size, the bar graphs stretch; back from grown, every size is the design
// one again.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "ChromaDiagram.h"
#include "DisplaySwitch.h"
#include "Measurement.h"
#include "ucBarGraph.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QWidget;

namespace chroma {

class MeterGraphs {
  public:
    // Builds the graphs and diagrams as children of parent, and the display
    // switch over the window's cmbDisplay and cbXyUv.
    MeterGraphs(QWidget* parent, QComboBox* cmbDisplay, QCheckBox* cbXyUv, DisplayEnvironment host);
    ~MeterGraphs();
    MeterGraphs(const MeterGraphs&) = delete;
    MeterGraphs& operator=(const MeterGraphs&) = delete;

    // frmBars, picChroma and picUVspace on top of each other; only the shown
    // one takes room.
    QWidget* displayArea() const { return area_; }

    // readRGB: the three conversion codes.
    void updateRgbCodes(std::array<double, 3>& codes, bool autoRangeOn);
    // Tick: X, Y, Z.
    void updateXyz(std::array<double, 3>& xyz, bool autoRangeOn);
    // Tick: the sRGB values 0..255 and their packed colour for the frame.
    void updateSrgb(std::array<double, 3>& srgb, std::int32_t packedColour, bool autoRangeOn);
    void setSrgbCaption(const QString& text);

    // Once per reading: marks the reading's point on the diagram cbXyUv
    // selects (x, y or u, v). showGamut: the sRGB colour correction is in
    // force. Nothing is drawn while held.
    void plot(const Chromaticity& c, bool showGamut, bool held);
    // A reading without a chromaticity: neither diagram marks a point.
    void clearPlot(bool showGamut, bool held);

    // Grows the graphs into the display area's room, now and whenever it is
    // resized, or (false) puts every size back to the design one at once.
    void setGrown(bool grown);
    bool grown() const { return grown_; }

    // Mouse down on either diagram: x, y (useUV false) or u, v (true).
    std::function<void(double a, double b, bool useUV)> onChromaticityClicked;

    // The parts, for the window's layout and for tests.
    QWidget* frmBars() const { return frmBars_; }
    QGroupBox* rgbFrame() const { return rgbFrame_; }
    QGroupBox* xyzFrame() const { return xyzFrame_; }
    ucBarGraph* srgbGraph() const { return srgb_; }
    ChromaDiagram* picChroma() const { return picChroma_; }
    ChromaDiagram* picUVspace() const { return picUVspace_; }
    DisplaySwitch& displaySwitch() { return *switch_; }

  private:
    class AreaWatcher;
    // Sizes everything for a display area of this size (grown) or to the
    // design (not grown).
    void fit(const QSize& room);

    QCheckBox* cbXyUv_;
    bool grown_ = false;
    BarGraphControls rgbControls_;
    BarGraphControls xyzControls_;
    QWidget* area_ = nullptr;
    QWidget* frmBars_ = nullptr;
    QGroupBox* rgbFrame_ = nullptr;
    QGroupBox* xyzFrame_ = nullptr;
    ucBarGraph* srgb_ = nullptr;
    ChromaDiagram* picChroma_ = nullptr;
    ChromaDiagram* picUVspace_ = nullptr;
    clsUpdateBarGraphs rgbUpdater_;
    clsUpdateBarGraphs xyzUpdater_;
    std::unique_ptr<DisplaySwitch> switch_;
};

}  // namespace chroma
