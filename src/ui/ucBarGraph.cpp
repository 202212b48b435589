// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "ucBarGraph.h"

#include <QColor>
#include <QCoreApplication>
#include <QLabel>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "PackedColour.h"

namespace chroma {

namespace {

// Design of one graph in pixels: a full-scale bar of 220 starting at 12,
// bars 18 high and 4 apart under a row of scale labels.
constexpr int kBarLeft = 12;
constexpr int kBarLength = 220;
constexpr int kBarHeight = 18;
constexpr int kBarGap = 4;
constexpr int kLabelTop = 18;
constexpr int kLabelWidth = 40;
constexpr int kLabelHeight = 14;
constexpr int kLineTop = kLabelTop + kLabelHeight;
constexpr int kBarsTop = kLineTop + 4;
// Three bars and two gaps take 3 * 18 + 2 * 4 = 62; the other 8 let a line stand out 4 above the
// bars and 4 below them.
constexpr int kLineHeight = 3 * kBarHeight + 2 * kBarGap + 8;
constexpr int kWidth = kBarLeft + kBarLength + kLabelWidth / 2 + 8;
constexpr int kHeight = kLineTop + kLineHeight + 6;

// Without the isBrushSet test, a colour merely inherited from the parent that happens to match
// would pass for one set here, and would later change with the parent's.
void paint(QWidget* w, const QColor& c) {
    // A colour set again is no change: every reading sets the sRGB colour.
    if (w->autoFillBackground() && w->palette().isBrushSet(QPalette::Active, QPalette::Window) &&
        w->palette().color(QPalette::Active, QPalette::Window) == c)
        return;
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

// CIE 1976 L*a*b* of an sRGB colour (D65 white).
std::array<double, 3> labOf(const QColor& c) {
    const auto linear = [](int v) {
        const double e = v / 255.0;
        return e <= 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4);
    };
    const double r = linear(c.red()), g = linear(c.green()), b = linear(c.blue());
    // XYZ over the white's
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const auto f = [](double t) {
        constexpr double d = 6.0 / 29.0;
        return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
    };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

}  // namespace

bool perceptiblyDifferent(const QColor& a, const QColor& b) {
    if (a.isValid() != b.isValid())
        return true;
    if (!a.isValid())
        return false;
    const auto p = labOf(a);
    const auto q = labOf(b);
    const double d2 = (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                      (p[2] - q[2]) * (p[2] - q[2]);
    return d2 >= kJustNoticeable * kJustNoticeable;
}

namespace {

void moveTo(QWidget* w, int x) {
    if (w->x() != x)
        w->move(x, w->y());
}

}  // namespace

// Reads the widgets as they stand, so bar 0 must still have its full length; after a reading has
// shrunk it, the result would be too short. The design size gives length 220, left edge 12 and
// offset 232 - 212 = 20.
BarGeometry measureBarGeometry(const BarGraphControls& c) {
    BarGeometry g;
    g.barLength = static_cast<std::int16_t>(c.bars[0]->width());
    g.barLeft = static_cast<std::int16_t>(c.bars[0]->x());
    g.labelOffset = static_cast<std::int16_t>(c.lines[0]->x() - c.labels[0]->x());
    return g;
}

QSize barGraphDesignSize() {
    return {kWidth, kHeight};
}

namespace {

QString barName(int i) {
    switch (i) {
        case 0:
            return QCoreApplication::translate("ucBarGraph", "Red bar");
        case 1:
            return QCoreApplication::translate("ucBarGraph", "Green bar");
        default:
            return QCoreApplication::translate("ucBarGraph", "Blue bar");
    }
}

void describe(QWidget* w, const QString& text) {
    if (w && w->accessibleDescription() != text)
        w->setAccessibleDescription(text);
}

}  // namespace

QString barGraphDescription(const std::array<double, 3>& values, const BarGraphLogic& logic) {
    const auto number = [](double v) { return QString::number(v, 'g', 6); };
    return QCoreApplication::translate("ucBarGraph", "Red %1, green %2, blue %3; full scale %4")
        .arg(number(values[0]), number(values[1]), number(values[2]),
             QString::fromStdString(logic.scale().captions[0]));
}

BarGraphControls buildBarGraphControls(QWidget* parent, const QString& barPrefix,
                                       const QString& linePrefix, const QString& labelPrefix) {
    static const QColor kBarColours[3] = {QColor(255, 0, 0), QColor(0, 160, 0), QColor(0, 0, 255)};
    static const char* const kCaptions[3] = {"100k", "50k", "20k"};
    BarGraphControls c;
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        auto* bar = new QWidget(parent);
        bar->setObjectName(QStringLiteral("%1_%2").arg(barPrefix).arg(i));
        paint(bar, kBarColours[i]);
        // One colour all over: a bar that grows or shrinks repaints only the
        // strip it gained or uncovered, not itself and its frame whole.
        bar->setAttribute(Qt::WA_StaticContents);
        c.bars[k] = bar;
        bar->setAccessibleName(barName(i));

        auto* line = new QWidget(parent);
        line->setObjectName(QStringLiteral("%1_%2").arg(linePrefix).arg(i));
        // A line has the colour of the text around it, so that it shows on
        // any palette (and on the sRGB graph's fill, see setBackColor).
        line->setBackgroundRole(QPalette::WindowText);
        line->setAutoFillBackground(true);
        c.lines[k] = line;

        auto* label = new QLabel(QString::fromLatin1(kCaptions[i]), parent);
        label->setObjectName(QStringLiteral("%1_%2").arg(labelPrefix).arg(i));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        c.labels[k] = label;
    }
    // Lines and labels stay in front of bars that run past them.
    for (auto* l : c.lines)
        l->raise();
    placeBarGraphControls(parent, c, 1.0, 1.0);
    return c;
}

QSize placeBarGraphControls(QWidget* parent, const BarGraphControls& c, double sx, double sy) {
    const auto h = [sx](int v) { return static_cast<int>(std::lround(v * sx)); };
    const auto v = [sy](int d) { return static_cast<int>(std::lround(d * sy)); };
    const int barLeft = h(kBarLeft);
    const int barLength = h(kBarLength);
    const int barHeight = v(kBarHeight);
    const int barGap = v(kBarGap);
    const int labelTop = v(kLabelTop);
    const int labelWidth = h(kLabelWidth);
    const int labelHeight = v(kLabelHeight);
    // Adding parts that are already rounded keeps neighbours touching. At sy = 1.25 the label top
    // is 23 and its height 18, so the lines start at 41; rounding 32 * 1.25 instead would give 40
    // and let labels and lines overlap by a pixel.
    const int lineTop = labelTop + labelHeight;
    const int barsTop = lineTop + v(kBarsTop - kLineTop);
    const int lineHeight =
        3 * barHeight + 2 * barGap + v(kLineHeight - 3 * kBarHeight - 2 * kBarGap);
    const QSize size(
        barLeft + barLength + labelWidth / 2 + h(kWidth - kBarLeft - kBarLength - kLabelWidth / 2),
        lineTop + lineHeight + v(kHeight - kLineTop - kLineHeight));
    // The whole, a half and a fifth of the bar, matching the captions 100k, 50k and 20k: 232, 122
    // and 56 at the design size.
    const int lineX[3] = {barLeft + barLength, barLeft + barLength / 2, barLeft + barLength / 5};
    // Starts from the parent's font each time, not the label's, so that repeated calls do not
    // multiply the factor.
    QFont font = parent->font();
    // The captions grow less than the graph: twice their size at most.
    font.setPointSizeF(font.pointSizeF() * 0.8 * std::min({sx, sy, 2.0}));
    for (std::size_t i = 0; i < 3; ++i) {
        const int n = static_cast<int>(i);
        c.bars[i]->setGeometry(barLeft, barsTop + n * (barHeight + barGap), barLength, barHeight);
        c.lines[i]->setGeometry(lineX[i], lineTop, 1, lineHeight);
        c.labels[i]->setFont(font);
        // A fixed size: a new caption draws the label again without asking
        // the window for a new layout.
        c.labels[i]->setFixedSize(labelWidth, labelHeight);
        c.labels[i]->move(lineX[i] - labelWidth / 2, labelTop);
    }
    parent->setMinimumSize(size);
    return size;
}

// Makes a fresh logic for the new geometry choose the old scale by feeding it a made-up peak. For
// a full scale of 50k the peak is 37.5k, above the 20k step, so 50k comes out again. With no scale
// chosen yet, logic just takes the geometry and the controls stay as placed.
void placeBarGraphScale(const BarGraphControls& c, const BarGeometry& g, BarGraphLogic& logic,
                        const std::array<double, 3>& values) {
    BarGraphLogic placed(g);
    if (logic.fullScale() > 0) {
        // The same full scale at the new length: a peak of three quarters of
        // it chooses it again (the value below it is at most half of it).
        std::array<double, 3> peak = {0.75 * logic.fullScale(), 0.0, 0.0};
        BarGraphLogic::Update u = placed.update(peak, true);
        // The widths in u belong to the made-up peak; those of the real values must replace them
        // before they reach the bars.
        for (std::size_t i = 0; i < 3; ++i)
            u.widths[i] = barWidth(values[i], placed.fullScale(), placed.geometry().barLength);
        applyBarGraphUpdate(c, placed, u);
    }
    logic = placed;
}

void applyBarGraphUpdate(const BarGraphControls& c, const BarGraphLogic& logic,
                         const BarGraphLogic::Update& u) {
    if (u.rescaled) {
        const BarScale& s = logic.scale();
        const std::array<int, 3> lineX = {c.lines[0]->x(), s.line1X, s.line2X};
        // Most readings choose the scale they had: only what differs is set.
        for (std::size_t i = 1; i < 3; ++i)
            moveTo(c.lines[i], lineX[i]);
        moveTo(c.labels[1], s.label1Left);
        moveTo(c.labels[2], s.label2Left);
        for (std::size_t i = 0; i < 3; ++i) {
            const QString caption = QString::fromStdString(s.captions[i]);
            if (c.labels[i]->text() != caption)
                c.labels[i]->setText(caption);
        }
    }
    for (std::size_t i = 0; i < 3; ++i) {
        QWidget* bar = c.bars[i];
        if (bar->width() != u.widths[i])
            bar->resize(u.widths[i], bar->height());
    }
}

void clsUpdateBarGraphs::init(const std::array<QWidget*, 3>& pbPtrIn,
                              const std::array<QLabel*, 3>& lblPtrIn,
                              const std::array<QWidget*, 3>& linePtrIn, std::int16_t picXYZ_WidthIn,
                              std::int16_t picXYZ_LeftIn, std::int16_t lblXYZ_LeftIn) {
    // Filled by position: bars, labels, lines. Bars and lines have the same type, so swapping them
    // would compile and move the wrong widgets.
    controls_ = {pbPtrIn, lblPtrIn, linePtrIn};
    logic_ = BarGraphLogic({picXYZ_WidthIn, picXYZ_LeftIn, lblXYZ_LeftIn});
    // One null pointer is enough to leave the object uninitialised: updateBarGraphs then throws
    // before it touches a control, and setGeometry does nothing.
    initialised_ = true;
    for (std::size_t i = 0; i < 3; ++i)
        if (!pbPtrIn[i] || !lblPtrIn[i] || !linePtrIn[i])
            initialised_ = false;
}

void clsUpdateBarGraphs::updateBarGraphs(std::array<double, 3>& values, bool autoRangeOn) {
    if (!initialised_)
        throw std::logic_error("bar graph not initialised");
    const auto u = logic_.update(values, autoRangeOn);
    applyBarGraphUpdate(controls_, logic_, u);
    values_ = values;
    describe(controls_.bars[0]->parentWidget(), barGraphDescription(values_, logic_));
}

void clsUpdateBarGraphs::setGeometry(const BarGeometry& g) {
    if (!initialised_)
        return;
    placeBarGraphScale(controls_, g, logic_, values_);
}

ucBarGraph::ucBarGraph(QWidget* parent) : QWidget(parent) {
    frmLabel_ = new CachedGroupBox(QStringLiteral("Bar Graph"), this);
    frmLabel_->setObjectName(QStringLiteral("frmLabel"));
    controls_ = buildBarGraphControls(frmLabel_, QStringLiteral("picRGB"), QStringLiteral("lnRGB"),
                                      QStringLiteral("lblRGB"));
    frmLabel_->setGeometry(0, 0, frmLabel_->minimumWidth(), frmLabel_->minimumHeight());
    setMinimumSize(frmLabel_->size());
    setMaximumSize(frmLabel_->size());
    logic_ = BarGraphLogic(measureBarGeometry(controls_));
    setAccessibleName(frmLabel_->title());
}

void ucBarGraph::setCaption(const QString& text) {
    frmLabel_->setTitle(text);
    setAccessibleName(text);
}

QString ucBarGraph::caption() const {
    return frmLabel_->title();
}

void ucBarGraph::setBackColor(std::int32_t packed) {
    // The sensor's noise moves the colour by a step of 255 on most readings:
    // the frame is filled again only for a colour a person tells from the
    // one shown.
    const QColor colour = packedColour(packed);
    if (perceptiblyDifferent(colour, frmLabel_->fill())) {
        // The caption, scale labels and lines drawn over the fill in black
        // or white, whichever stands out from it.
        QPalette pal = frmLabel_->palette();
        pal.setColor(QPalette::WindowText, colour.lightnessF() < 0.5 ? Qt::white : Qt::black);
        frmLabel_->setPalette(pal);
        frmLabel_->setFill(colour);
        frmLabel_->setAccessibleDescription(
            QCoreApplication::translate("ucBarGraph", "Colour red %1, green %2, blue %3")
                .arg(colour.red())
                .arg(colour.green())
                .arg(colour.blue()));
    }
}

void ucBarGraph::updateBarGraphs(std::array<double, 3>& values, bool autoRangeOn) {
    const auto u = logic_.update(values, autoRangeOn);
    applyBarGraphUpdate(controls_, logic_, u);
    values_ = values;
    describe(this, barGraphDescription(values_, logic_));
}

// The order matters: placing sets the bars back to full length, measuring reads that length, and
// only then may placeBarGraphScale shrink the bars for the last values and move the lines to the
// chosen scale.
void ucBarGraph::setGrowth(double sx, double sy) {
    const QSize size = placeBarGraphControls(frmLabel_, controls_, sx, sy);
    frmLabel_->setGeometry(0, 0, size.width(), size.height());
    setMinimumSize(size);
    setMaximumSize(size);
    placeBarGraphScale(controls_, measureBarGeometry(controls_), logic_, values_);
}

}  // namespace chroma
