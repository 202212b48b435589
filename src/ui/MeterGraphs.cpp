#include "MeterGraphs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace chroma {

MeterGraphs::MeterGraphs(QWidget* parent, QComboBox* cmbDisplay, QCheckBox* cbXyUv,
                         DisplayHost host)
    : cbXyUv_(cbXyUv) {
    area_ = new QWidget(parent);
    area_->setObjectName(QStringLiteral("graphArea"));
    auto* stack = new QGridLayout(area_);
    stack->setContentsMargins(0, 0, 0, 0);

    frmBars_ = new QWidget(area_);
    frmBars_->setObjectName(QStringLiteral("frmBars"));
    auto* bars = new QVBoxLayout(frmBars_);
    bars->setContentsMargins(0, 0, 0, 0);
    rgbFrame_ = new QGroupBox(QStringLiteral("RGB Codes"), frmBars_);
    rgbFrame_->setObjectName(QStringLiteral("frmRGB"));
    const auto rgb = buildBarGraphControls(rgbFrame_, QStringLiteral("picRGB"),
                                           QStringLiteral("lnRGB"), QStringLiteral("lblRGB"));
    xyzFrame_ = new QGroupBox(QStringLiteral("XYZ"), frmBars_);
    xyzFrame_->setObjectName(QStringLiteral("frmXYZ"));
    const auto xyz = buildBarGraphControls(xyzFrame_, QStringLiteral("picXYZ"),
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
    const BarGeometry g = measureBarGeometry(xyz);
    rgbUpdater_.init(rgb.bars, rgb.labels, rgb.lines, g.barLength, g.barLeft, g.labelOffset);
    xyzUpdater_.init(xyz.bars, xyz.labels, xyz.lines, g.barLength, g.barLeft, g.labelOffset);

    picChroma_ = new ChromaDiagram(DiagramKind::xy, area_);
    picUVspace_ = new ChromaDiagram(DiagramKind::uv, area_);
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
}

MeterGraphs::~MeterGraphs() = default;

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

}  // namespace chroma
