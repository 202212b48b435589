// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "MeterGraphs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace chroma {

// Fits the graphs again whenever the display area is resized while grown.
class MeterGraphs::AreaWatcher final : public QObject {
  public:
    AreaWatcher(MeterGraphs& graphs, QWidget* area) : QObject(area), graphs_(graphs) {
        area->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && graphs_.grown_)
            graphs_.fit(static_cast<QResizeEvent*>(event)->size());
        return QObject::eventFilter(watched, event);
    }

  private:
    MeterGraphs& graphs_;
};

MeterGraphs::MeterGraphs(QWidget* parent, QComboBox* cmbDisplay, QCheckBox* cbXyUv,
                         DisplayEnvironment host)
    : cbXyUv_(cbXyUv) {
    area_ = new QWidget(parent);
    area_->setObjectName(QStringLiteral("graphArea"));
    auto* stack = new QGridLayout(area_);
    stack->setContentsMargins(0, 0, 0, 0);

    frmBars_ = new QWidget(area_);
    frmBars_->setObjectName(QStringLiteral("frmBars"));
    auto* bars = new QVBoxLayout(frmBars_);
    bars->setContentsMargins(0, 0, 0, 0);
    rgbFrame_ = new CachedGroupBox(QStringLiteral("RGB Codes"), frmBars_);
    rgbFrame_->setObjectName(QStringLiteral("frmRGB"));
    rgbControls_ = buildBarGraphControls(rgbFrame_, QStringLiteral("picRGB"),
                                         QStringLiteral("lnRGB"), QStringLiteral("lblRGB"));
    xyzFrame_ = new CachedGroupBox(QStringLiteral("XYZ"), frmBars_);
    xyzFrame_->setObjectName(QStringLiteral("frmXYZ"));
    xyzControls_ = buildBarGraphControls(xyzFrame_, QStringLiteral("picXYZ"),
                                         QStringLiteral("lnXYZ"), QStringLiteral("lblXYZ"));
    srgb_ = new ucBarGraph(frmBars_);
    srgb_->setObjectName(QStringLiteral("ucBarGraph_sRGB"));
    bars->addWidget(rgbFrame_);
    bars->addWidget(xyzFrame_);
    bars->addWidget(srgb_);
    bars->addStretch();
    // The bars take the room of the xy diagram, so that the window's size at
    // load holds that diagram too; the uv diagram widens the area when shown.
    // (A minimum on the area itself would hide the uv diagram's width from
    // the window's layout.)
    frmBars_->setMinimumSize(xyMapping().width, xyMapping().height);

    // Both updaters take the geometry of the first XYZ graph.
    const BarGeometry g = measureBarGeometry(xyzControls_);
    rgbUpdater_.init(rgbControls_.bars, rgbControls_.labels, rgbControls_.lines, g.barLength,
                     g.barLeft, g.labelOffset);
    xyzUpdater_.init(xyzControls_.bars, xyzControls_.labels, xyzControls_.lines, g.barLength,
                     g.barLeft, g.labelOffset);

    picChroma_ = new ChromaDiagram(DiagramKind::xy, area_);
    picUVspace_ = new ChromaDiagram(DiagramKind::uv, area_);
    // The uv picture is wider than the xy one: in the normal window it is
    // drawn in the xy picture's room, so the window has one width in every
    // view (it grows with the window on a full screen).
    picUVspace_->setNormalRoom(picChroma_->designSize());
    for (ChromaDiagram* d : {picChroma_, picUVspace_})
        d->onClicked = [this](double a, double b, bool useUV) {
            if (onChromaticityClicked)
                onChromaticityClicked(a, b, useUV);
        };
    // One cell for all three: a hidden one takes no room.
    for (QWidget* w : std::initializer_list<QWidget*>{frmBars_, picChroma_, picUVspace_})
        stack->addWidget(w, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    picChroma_->hide();
    picUVspace_->hide();

    switch_ = std::make_unique<DisplaySwitch>(cmbDisplay, cbXyUv, frmBars_, picChroma_, picUVspace_,
                                              std::move(host));
    new AreaWatcher(*this, area_);
}

MeterGraphs::~MeterGraphs() = default;

void MeterGraphs::setGrown(bool grown) {
    if (grown == grown_)
        return;
    grown_ = grown;
    fit(grown ? area_->size() : QSize());
}

void MeterGraphs::fit(const QSize& room) {
    // The diagrams keep their aspect; both are sized, so that switching the
    // view while grown shows the other one at once at its size.
    picChroma_->fitInto(room);
    picUVspace_->fitInto(room);

    // The bars take the room: the three graphs, one above the other, fill
    // its width (less a margin for the frames) and its height.
    double sx = 1.0;
    double sy = 1.0;
    if (!room.isEmpty()) {
        constexpr int kMargin = 8;
        const QSize graph = barGraphDesignSize();
        const int spacing = std::max(0, frmBars_->layout()->spacing());
        sx = std::max(1.0, static_cast<double>(room.width() - kMargin) / graph.width());
        sy = std::max(
            1.0, static_cast<double>(room.height() - kMargin - 2 * spacing) / (3 * graph.height()));
    }
    placeBarGraphControls(rgbFrame_, rgbControls_, sx, sy);
    placeBarGraphControls(xyzFrame_, xyzControls_, sx, sy);
    // Both updaters take the geometry of the XYZ graph, as at the start.
    const BarGeometry g = measureBarGeometry(xyzControls_);
    rgbUpdater_.setGeometry(g);
    xyzUpdater_.setGeometry(g);
    srgb_->setGrowth(sx, sy);
    // The layouts above ask again what their parts need.
    for (QWidget* w : std::initializer_list<QWidget*>{rgbFrame_, xyzFrame_, srgb_, frmBars_, area_})
        w->updateGeometry();
}

void MeterGraphs::updateRgbCodes(std::array<double, 3>& codes, bool autoRangeOn) {
    rgbUpdater_.updateBarGraphs(codes, autoRangeOn);
}

void MeterGraphs::updateXyz(std::array<double, 3>& xyz, bool autoRangeOn) {
    xyzUpdater_.updateBarGraphs(xyz, autoRangeOn);
}

void MeterGraphs::updateSrgb(std::array<double, 3>& srgb, std::int32_t packedColour,
                             bool autoRangeOn) {
    srgb_->setBackColor(packedColour);
    srgb_->updateBarGraphs(srgb, autoRangeOn);
}

void MeterGraphs::setSrgbCaption(const QString& text) {
    srgb_->setCaption(text);
}

void MeterGraphs::plot(const Chromaticity& c, bool showGamut, bool held) {
    picChroma_->setHeld(held);
    picUVspace_->setHeld(held);
    if (cbXyUv_->isChecked())
        picUVspace_->plot(c.u, c.v, false);
    else
        picChroma_->plot(c.x, c.y, showGamut);
}

void MeterGraphs::clearPlot(bool showGamut, bool held) {
    picChroma_->setHeld(held);
    picUVspace_->setHeld(held);
    picChroma_->clearPoint(showGamut);
    picUVspace_->clearPoint(false);
}

}  // namespace chroma
