// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The custom widgets as an assistive technology sees them: their accessible
// names and descriptions read through QAccessible, and kept current as the
// shown values change.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>
#include <array>
#include <string>

#include "AccuracyDiagram.h"
#include "ChartPlot.h"
#include "ChromaDiagram.h"
#include "UiTestApp.h"
#include "ValueLabel.h"
#include "ucBarGraph.h"

namespace chroma {
namespace {

// As std::string, so that a failure prints the text.
std::string nameOf(QObject* o) {
    // The interface belongs to Qt's own cache, so the caller must not delete it.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
    // An object without an interface yields a marker text, so the comparison fails readably
    // instead of dereferencing null.
    return a ? a->text(QAccessible::Name).toStdString() : "<no interface>";
}

// Same lookup and same null marker as nameOf, but for the longer text that carries the shown
// values.
std::string descriptionOf(QObject* o) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
    return a ? a->text(QAccessible::Description).toStdString() : "<no interface>";
}

class Accessibility : public ::testing::Test {
  protected:
    // As a fixture member, the guard is built before each test body and outlives the widgets,
    // which are locals of that body.
    test::UiAppGuard app;
};

TEST_F(Accessibility, BarGraphsSayTheirValuesAndScale) {
    ucBarGraph graph;
    graph.setCaption(QStringLiteral("sRGB"));
    EXPECT_EQ(nameOf(&graph), "sRGB");
    std::array<double, 3> values{200.0, 120.5, 30.0};
    graph.updateBarGraphs(values, true);
    // 200 on a 1-2-5 scale fits under a full scale of 200 or more.
    const QString full = graph.controls().labels[0]->text();
    // The expected scale is read from the graph's own label, so the spoken scale must agree with
    // the one on screen. Whole values carry no decimals, while 120.5 keeps its own.
    EXPECT_EQ(
        descriptionOf(&graph),
        QStringLiteral("Red 200, green 120.5, blue 30; full scale %1").arg(full).toStdString());
    values = {5000.0, 0.0, 1.0};
    graph.updateBarGraphs(values, true);
    // The peak of 5000 moves the scale, so the label is read again; the text saved in full belongs
    // to the first update.
    EXPECT_EQ(descriptionOf(&graph), QStringLiteral("Red 5000, green 0, blue 1; full scale %1")
                                         .arg(graph.controls().labels[0]->text())
                                         .toStdString());
    EXPECT_EQ(nameOf(graph.controls().bars[0]), "Red bar");
    EXPECT_EQ(nameOf(graph.controls().bars[2]), "Blue bar");

    // The measured colour that fills the frame.
    graph.setBackColor(10 + 256 * 20 + 65536 * 30);
    // The packed colour holds red in the lowest byte, then green, then blue, which gives 10, 20,
    // 30. The description sits on the inner frame, not on the graph.
    QWidget* frame = graph.findChild<QWidget*>(QStringLiteral("frmLabel"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(descriptionOf(frame), "Colour red 10, green 20, blue 30");

    // A graph on another widget describes that widget.
    QGroupBox box(QStringLiteral("XYZ"));
    const auto c = buildBarGraphControls(&box, QStringLiteral("picXYZ"), QStringLiteral("lnXYZ"),
                                         QStringLiteral("lblXYZ"));
    const BarGeometry g = measureBarGeometry(c);
    // The driver works on controls it is handed, so the order matters: build them on the box,
    // measure them, init, then update. An update before init throws std::logic_error.
    clsUpdateBarGraphs driver;
    driver.init(c.bars, c.labels, c.lines, g.barLength, g.barLeft, g.labelOffset);
    values = {1.0, 2.0, 3.0};
    driver.updateBarGraphs(values, true);
    EXPECT_EQ(nameOf(&box), "XYZ");
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the scale open.
    EXPECT_EQ(descriptionOf(&box).rfind("Red 1, green 2, blue 3; full scale ", 0), 0u)
        << descriptionOf(&box);
}

TEST_F(Accessibility, DiagramsSayWhichTheyAreAndTheCrosshairsChromaticity) {
    ChromaDiagram xy(DiagramKind::xy);
    ChromaDiagram uv(DiagramKind::uv);
    EXPECT_EQ(nameOf(&xy), "CIE 1931 xy chromaticity diagram");
    EXPECT_EQ(nameOf(&uv), "CIE 1960 uv chromaticity diagram");
    EXPECT_EQ(descriptionOf(&xy), "No point marked");

    // Coordinates are spoken with four decimals, and the last argument decides whether the
    // triangle is mentioned.
    xy.plot(0.3127, 0.3290, false);
    EXPECT_EQ(descriptionOf(&xy), "Crosshair at x 0.3127, y 0.3290");
    xy.plot(0.45, 0.41, true);
    EXPECT_EQ(descriptionOf(&xy), "Crosshair at x 0.4500, y 0.4100; sRGB triangle shown");
    // Held, the picture and what it says stay.
    xy.setHeld(true);
    xy.plot(0.2, 0.2, true);
    EXPECT_EQ(descriptionOf(&xy), "Crosshair at x 0.4500, y 0.4100; sRGB triangle shown");
    // The hold is released before clearing, so that the clear reaches the description.
    xy.setHeld(false);
    xy.clearPoint(false);
    EXPECT_EQ(descriptionOf(&xy), "No point marked");

    uv.plot(0.1978, 0.3122, true);  // no triangle on the uv diagram
    EXPECT_EQ(descriptionOf(&uv), "Crosshair at u 0.1978, v 0.3122");
}

TEST_F(Accessibility, ValueLabelsReadTheirText) {
    ValueLabel label(QStringLiteral("CCT=2800"));
    EXPECT_EQ(nameOf(&label), "CCT=2800");
    // Setting the text alone must renew the name; no other call follows.
    label.setText(QStringLiteral("CCT=6504"));
    EXPECT_EQ(nameOf(&label), "CCT=6504");
}

TEST_F(Accessibility, ChartSaysItsSpanAxesAndNewestValues) {
    ChartPlot plot;
    EXPECT_EQ(nameOf(&plot), "Chart of readings");
    // Milliseconds since the epoch; a double holds a whole number of this size exactly, so the
    // casts to qint64 below lose nothing.
    const double t0 = 1.7e12;
    plot.setTimeRange(t0, t0 + 60000.0, QStringLiteral("HH:mm:ss"));
    plot.setAxis(0, true, QStringLiteral("Lux"), Qt::red);
    plot.setAxisRange(0, 0.0, 1000.0);
    // Two separate runs of points. The newest value is the end of the last run, 512.5, not the 410
    // that ends the first.
    plot.setLines(0, {{{t0, 400.0}, {t0 + 1000.0, 410.0}}, {{t0 + 5000.0, 512.5}}});
    // Formatted in local time here too, so the expectation holds in whatever time zone the test
    // runs.
    const QString from = QDateTime::fromMSecsSinceEpoch(qint64(t0)).toString("HH:mm:ss");
    const QString to = QDateTime::fromMSecsSinceEpoch(qint64(t0) + 60000).toString("HH:mm:ss");
    EXPECT_EQ(descriptionOf(&plot),
              QStringLiteral("From %1 to %2; Lux on the left, 0 to 1000, last 512.5")
                  .arg(from, to)
                  .toStdString());
    plot.setAxis(1, true, QStringLiteral("CCT"), Qt::blue);
    plot.setAxisRange(1, 2000.0, 6000.0);
    // Axis 1 has a range but no lines, so its part ends without a "last" value.
    EXPECT_EQ(descriptionOf(&plot),
              QStringLiteral("From %1 to %2; Lux on the left, 0 to 1000, last 512.5; "
                             "CCT on the right, 2000 to 6000")
                  .arg(from, to)
                  .toStdString());
}

TEST_F(Accessibility, AccuracyDiagramNamesEachLightsError) {
    AccuracyDiagram d;
    EXPECT_EQ(nameOf(&d), "CIE 1976 u′v′ accuracy diagram");
    EXPECT_EQ(descriptionOf(&d), "No lights");
    // Errors of 3-4-5 triangles: Δu′v′ 0.0050 and 0.0100.
    d.setPoints(
        {{"A", 0.20, 0.45, 0.203, 0.454, true}, {"D65", 0.1978, 0.4683, 0.2038, 0.4763, false}});
    // The tolerance lies between the two errors, yet both lights are worded alike: the text gives
    // the numbers and no verdict.
    d.setTolerance(0.006);
    d.setMagnification(5.0);
    // A is off by 0.003 and 0.004, hence 0.0050; D65 by 0.006 and 0.008, hence 0.0100. The
    // magnification of 5 is only mentioned and does not multiply these errors.
    EXPECT_EQ(descriptionOf(&d),
              "A Δu′v′ 0.0050, D65 Δu′v′ 0.0100; tolerance Δu′v′ 0.006; arrows drawn 5 times "
              "their length");
}

}  // namespace
}  // namespace chroma
