#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QWidget>
#include <stdexcept>

#include "UiTestApp.h"
#include "ucBarGraph.h"

namespace chroma {
namespace {

using test::uiApp;

TEST(clsUpdateBarGraphs, PlacesLinesLabelsAndBarsOnTheOwnersControls) {
    uiApp();
    QWidget owner;
    const auto c = buildBarGraphControls(&owner, "picXYZ", "lnXYZ", "lblXYZ");
    EXPECT_EQ(owner.findChild<QLabel*>("lblXYZ_0")->text(), "100k");
    const BarGeometry g = measureBarGeometry(c);
    clsUpdateBarGraphs graph;
    graph.init(c.bars, c.labels, c.lines, g.barLength, g.barLeft, g.labelOffset);

    std::array<double, 3> xyz{15000, 7500, -2};
    graph.updateBarGraphs(xyz, true);
    EXPECT_EQ(xyz[2], 0.0);
    EXPECT_EQ(c.labels[0]->text(), "20k");
    EXPECT_EQ(c.labels[1]->text(), "10k");
    EXPECT_EQ(c.labels[2]->text(), "5k");
    // lines at 1/2 and 1/4 of the bar; labels follow them; line 0 stays
    EXPECT_EQ(c.lines[0]->x(), g.barLeft + g.barLength);
    EXPECT_EQ(c.lines[1]->x(), g.barLeft + g.barLength / 2);
    EXPECT_EQ(c.lines[2]->x(), g.barLeft + g.barLength / 4);
    EXPECT_EQ(c.lines[1]->x() - c.labels[1]->x(), g.labelOffset);
    EXPECT_EQ(c.lines[2]->x() - c.labels[2]->x(), g.labelOffset);
    EXPECT_EQ(c.bars[0]->width(), g.barLength * 15000 / 20000);
    EXPECT_EQ(c.bars[1]->width(), g.barLength * 7500 / 20000);
    EXPECT_EQ(c.bars[2]->width(), 0);

    // locked: the scale stays, the bar runs past the full-scale line
    std::array<double, 3> more{40000, 0, 0};
    graph.updateBarGraphs(more, false);
    EXPECT_EQ(c.labels[0]->text(), "20k");
    EXPECT_EQ(c.bars[0]->width(), 2 * g.barLength);
}

TEST(clsUpdateBarGraphs, ReportsAnUpdateBeforeInit) {
    clsUpdateBarGraphs graph;
    std::array<double, 3> v{1, 2, 3};
    EXPECT_THROW(graph.updateBarGraphs(v, true), std::logic_error);
}

TEST(ucBarGraph, OwnsItsFrameCaptionColourAndScale) {
    uiApp();
    ucBarGraph graph;
    auto* frame = graph.findChild<QGroupBox*>("frmLabel");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(graph.caption(), "Bar Graph");
    graph.setCaption("sRGB: Grey dxy=0.01");
    EXPECT_EQ(frame->title(), "sRGB: Grey dxy=0.01");
    graph.setBackColor(10 + 256 * 20 + 65536 * 30);
    EXPECT_EQ(frame->palette().color(QPalette::Window), QColor(10, 20, 30));

    std::array<double, 3> srgb{255, 128, 0};
    graph.updateBarGraphs(srgb, true);
    const auto& c = graph.controls();
    EXPECT_EQ(c.labels[0]->text(), "500");
    EXPECT_EQ(c.labels[1]->text(), "200");
    EXPECT_EQ(c.labels[2]->text(), "100");
    const BarGeometry g = graph.logic().geometry();
    EXPECT_EQ(c.lines[1]->x(), g.barLeft + 2 * g.barLength / 5);
    EXPECT_EQ(c.bars[0]->width(), g.barLength * 255 / 500);
    EXPECT_EQ(graph.findChild<QWidget*>("picRGB_0"), c.bars[0]);
}

}  // namespace
}  // namespace chroma
