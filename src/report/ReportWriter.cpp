// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "ReportWriter.h"

#include <QAreaSeries>
#include <QBuffer>
#include <QChart>
#include <QCoreApplication>
#include <QDir>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QSaveFile>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>

#include "CieTables.h"
#include "NumberFormat.h"
#include "StudyCsv.h"

namespace chroma::report {

namespace {

// Writes a folder holding the results as CSV tables, SVG plots and an HTML page that links them.
// writeReport runs the analyses once and passes the same results to the CSV writers, the plot
// functions and the summary table, so the three agree. A plot function builds a chart on the heap,
// fills its series and axes, and gives it up to svgOf, which draws and destroys it. Files go out
// through save, which gathers their names and the first error in the outcome; a failed file does
// not stop the later ones. The page is written last.
constexpr int kPlotWidth = 760;
constexpr int kPlotHeight = 460;
// A reading's error in u′v′ is some thousandths: drawn this many times its
// length, so that its direction shows.
constexpr int kArrowScale = 10;

// Works in one pass over the input, so the ampersands it writes are not escaped a second time.
// Other bytes pass through unchanged, which keeps UTF-8 text whole, and the escaped quote lets the
// result stand in an attribute too.
std::string html(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Builds a pattern with one zero per decimal, so 2 gives "0.00" and 0 gives "0" without a point. A
// value that cannot be formatted becomes empty text.
std::string fixed(double v, int decimals) {
    std::string pattern = "0";
    if (decimals > 0)
        pattern += "." + std::string(static_cast<std::size_t>(decimals), '0');
    return formatPattern(v, pattern).value_or("");
}

std::string general(double v) {
    return formatGeneral(v).value_or("");
}

// The chart drawn as SVG, through a scene of its own at the plot's size.
QByteArray svgOf(QChart* chart) {
    // The scene lives on the stack and deletes the chart when the function returns, along with the
    // series and axes the chart owns. The chart must therefore come from new, and callers may not
    // touch it afterwards.
    QGraphicsScene scene;
    scene.addItem(chart);  // the scene owns it from here
    chart->setGeometry(0, 0, kPlotWidth, kPlotHeight);
    // Layout work is normally put off until the event loop runs. Activating the layout and
    // delivering the posted events here settles the plot area before it is drawn; without that the
    // picture could show an earlier geometry.
    if (QGraphicsLayout* layout = chart->layout())
        layout->activate();
    QCoreApplication::sendPostedEvents();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(kPlotWidth, kPlotHeight));
    generator.setViewBox(QRect(0, 0, kPlotWidth, kPlotHeight));
    generator.setTitle(chart->title());
    {
        // The inner block ends the painter before the buffer is read. The SVG generator completes
        // its output when painting ends, so reading sooner would give a broken file.
        QPainter painter(&generator);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area(0, 0, kPlotWidth, kPlotHeight);
        // Source and target are the same rectangle, so one scene unit is one unit of the SVG's
        // view box and nothing is scaled.
        scene.render(&painter, area, area);
    }
    return buffer.data();
}

// A chart is a graphics widget, so a QApplication has to exist before a report is written.
QChart* newChart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setBackgroundRoundness(0);
    return chart;
}

// The series has to join the chart before it can be tied to axes, and the axes must have been
// added to the chart already. The chart owns the series from here on. Its theme colour and its
// legend marker also exist only after this call.
void attach(QChart* chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y) {
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

QLogValueAxis* logAxis(const QString& title) {
    auto* axis = new QLogValueAxis;
    axis->setTitleText(title);
    axis->setBase(10.0);
    axis->setLabelFormat("%g");
    axis->setMinorTickCount(0);
    return axis;
}

QValueAxis* valueAxis(const QString& title) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    return axis;
}

// Gives legend names such as "D65 r1 s0" for range 1 and speed 0.
QString seriesName(const std::string& light, int range, int speed) {
    return QString::fromStdString(light + " r" + std::to_string(range) + " s" +
                                  std::to_string(speed));
}

// The bounds of positive values, a little beyond them, for a log axis.
void setLogRange(QLogValueAxis* axis, double lo, double hi) {
    // The tests are written so that NaN fails them as well. When nothing was plotted, lo is still
    // infinite and hi still 0, and the axis falls back to a span around 0.1 to 10. A single value
    // of 100 needs no special case: it gives about 66.7 to 150.
    if (!(lo > 0.0) || !(hi >= lo) || !std::isfinite(hi)) {
        lo = 0.1;
        hi = 10.0;
    }
    axis->setRange(lo / 1.5, hi * 1.5);
}

QByteArray linearityPlot(const std::vector<LinearitySeries>& series) {
    QChart* chart =
        newChart("Linearity: reading against true illuminance (band: one standard deviation)");
    auto* x = logAxis("true lux");
    auto* y = logAxis("read lux");
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Both axes share one pair of bounds, found before drawing because the band's lower edge
    // depends on them. Equal axes also put a perfect reading on the diagonal.
    double lo = std::numeric_limits<double>::infinity(), hi = 0.0;
    for (const LinearitySeries& s : series)
        for (const LinearityPoint& p : s.points)
            if (p.trueLux > 0.0 && p.readLux > 0.0) {
                lo = std::min({lo, p.trueLux, p.readLux});
                hi = std::max({hi, p.trueLux, p.readLux});
            }
    // the band's lower edge held at the axis's bottom (a log axis has no 0)
    const double floor = std::isfinite(lo) ? lo / 1.5 : 0.01;
    for (const LinearitySeries& s : series) {
        auto* line = new QLineSeries;
        line->setName(seriesName(s.light, s.range, s.speed));
        // The band's edges are never added to the chart: the chart owns them
        // as their parent, or nothing would.
        auto* upper = new QLineSeries(chart);
        auto* lower = new QLineSeries(chart);
        for (const LinearityPoint& p : s.points) {
            // The same test as in the search for the bounds: a log axis has no place for zero or
            // negative values.
            if (!(p.trueLux > 0.0) || !(p.readLux > 0.0))
                continue;
            line->append(p.trueLux, p.readLux);
            upper->append(p.trueLux, p.readLux + p.sigma);
            // With a smallest value of 0.1 the floor is about 0.067, so a reading of 0.1 with a
            // deviation of 0.2 has its edge drawn there and not at -0.1.
            lower->append(p.trueLux, std::max(p.readLux - p.sigma, floor));
        }
        auto* band = new QAreaSeries(upper, lower);
        attach(chart, band, x, y);
        attach(chart, line, x, y);
        // The line's colour is read after attaching, once the chart's theme has given it one. The
        // band takes the same colour, mostly transparent, so the two can be seen to belong
        // together.
        QColor c = line->color();
        c.setAlpha(60);
        band->setColor(c);
        band->setBorderColor(c);
        // The band's legend entry is hidden, leaving one entry for a band and its line.
        chart->legend()->markers(band).front()->setVisible(false);
    }
    setLogRange(x, lo, hi);
    setLogRange(y, lo, hi);
    return svgOf(chart);
}

QByteArray noisePlot(const std::vector<NoiseSeries>& series) {
    QChart* chart = newChart("Noise: standard deviation of one reading, % of lux");
    auto* x = logAxis("lux");
    auto* y = logAxis("noise, % of lux");
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    double xlo = std::numeric_limits<double>::infinity(), xhi = 0.0;
    double ylo = std::numeric_limits<double>::infinity(), yhi = 0.0;
    for (const NoiseSeries& s : series) {
        auto* line = new QLineSeries;
        line->setName(seriesName(s.light, s.range, s.speed));
        for (const NoisePoint& p : s.points)
            if (p.lux > 0.0 && p.luxSigmaPct > 0.0) {
                line->append(p.lux, p.luxSigmaPct);
                xlo = std::min(xlo, p.lux);
                xhi = std::max(xhi, p.lux);
                ylo = std::min(ylo, p.luxSigmaPct);
                yhi = std::max(yhi, p.luxSigmaPct);
            }
        // Attached even when no point passed the test, so the series still appears in the legend.
        attach(chart, line, x, y);
    }
    setLogRange(x, xlo, xhi);
    setLogRange(y, ylo, yhi);
    return svgOf(chart);
}

QByteArray rangesPlot(const std::vector<RangeJump>& jumps) {
    QChart* chart = newChart("Range consistency: lux jump between ranges");
    auto* x = logAxis("true lux");
    auto* y = valueAxis("jump %");
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    std::map<std::pair<int, int>, QScatterSeries*> byPair;
    // most starts at 0.1 and not at 0, so the jump axis keeps a height, from -0.13 to 0.13, when
    // the ranges agree exactly.
    double lo = std::numeric_limits<double>::infinity(), hi = 0.0, most = 0.1;
    for (const RangeJump& j : jumps) {
        // A new key in the map starts as a null pointer, which marks the first jump of that pair.
        // Since s is a reference into the map, assigning it also stores the new series for later
        // jumps. The pair is ordered: 0 to 1 and 1 to 0 would be two series.
        QScatterSeries*& s = byPair[{j.fromRange, j.toRange}];
        if (s == nullptr) {
            s = new QScatterSeries;
            s->setName(QString("range %1 \u2192 %2").arg(j.fromRange).arg(j.toRange));
            s->setMarkerSize(9);
            attach(chart, s, x, y);
        }
        s->append(j.trueLux, j.luxJumpPct);
        lo = std::min(lo, j.trueLux);
        hi = std::max(hi, j.trueLux);
        most = std::max(most, std::abs(j.luxJumpPct));
    }
    setLogRange(x, lo, hi);
    // The same distance both ways keeps zero in the middle, so the sign of a jump can be read from
    // its side.
    y->setRange(-most * 1.3, most * 1.3);
    return svgOf(chart);
}

QByteArray irPlot(const std::vector<IrStudy>& studies) {
    QChart* chart = newChart("Infrared rejection: lux error against IR compensation");
    auto* x = valueAxis("IR compensation");
    auto* y = valueAxis("lux error %");
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    x->setRange(0, 127);
    // Starting from -1 and 1 keeps zero error in view and the axis from collapsing when the errors
    // are tiny. With no larger error the padding is 0.2 and the axis runs from -1.2 to 1.2.
    double lo = -1.0, hi = 1.0;
    for (const IrStudy& s : studies)
        for (const std::string& light : s.lights) {
            auto* line = new QLineSeries;
            line->setName(QString::fromStdString(light + " " + general(s.trueLux) + " lx r" +
                                                 std::to_string(s.range)));
            for (const IrPoint& p : s.points)
                if (p.light == light && p.ir >= 0) {
                    line->append(p.ir, p.luxErrorPct);
                    lo = std::min(lo, p.luxErrorPct);
                    hi = std::max(hi, p.luxErrorPct);
                }
            attach(chart, line, x, y);
        }
    const double pad = (hi - lo) * 0.1;
    y->setRange(lo - pad, hi + pad);
    return svgOf(chart);
}

// u′, v′ of a spectral colour: x-bar, y-bar, z-bar at one wavelength.
std::optional<QPointF> locusPoint(double nm) {
    const cie::ColourMatchingFunctions& cmf = cie::cie1931TwoDegree();
    const double X = cmf.x.at(nm), Y = cmf.y.at(nm), Z = cmf.z.at(nm);
    // The shared denominator of u′ and v′. Equal values of 1 give 19, hence u′ = 4/19, about
    // 0.211, and v′ = 9/19, about 0.474. Where the functions are all zero there is no colour, and
    // the test avoids dividing by zero.
    const double d = X + 15 * Y + 3 * Z;
    if (!(d > 0.0))
        return std::nullopt;
    return QPointF(4 * X / d, 9 * Y / d);
}

QByteArray accuracyPlot(const AccuracyStudy& study) {
    QChart* chart =
        newChart(QString("Accuracy in CIE 1976 u\u2032v\u2032: reference to reading, the error "
                         "drawn %1 times")
                     .arg(kArrowScale));
    auto* x = valueAxis("u\u2032");
    auto* y = valueAxis("v\u2032");
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    auto* refs = new QScatterSeries;
    refs->setName("reference");
    refs->setMarkerSize(7);
    auto* reads = new QScatterSeries;
    reads->setName("reading (error drawn larger)");
    reads->setMarkerSize(5);
    // The bounds start the wrong way round so that a first row with coordinates between 0 and 1
    // replaces both.
    double ulo = 1, uhi = 0, vlo = 1, vhi = 0;
    for (const AccuracyRow& r : study.rows) {
        const ColourPoint& a = r.errors.reference;
        const ColourPoint& b = r.errors.reading;
        auto* arrow = new QLineSeries;
        // The error is stretched from the reference point: a reference u′ of 0.200 and a reading
        // of 0.203 put the arrow's end at 0.230. The reading's marker goes to this stretched place
        // too, so its position on the axes is not the measured colour.
        const double bu = a.up + kArrowScale * (b.up - a.up);
        const double bv = a.vp + kArrowScale * (b.vp - a.vp);
        arrow->append(a.up, a.vp);
        arrow->append(bu, bv);
        attach(chart, arrow, x, y);
        arrow->setColor(Qt::black);
        // Without this the legend would gain an entry for the arrow of each row.
        chart->legend()->markers(arrow).front()->setVisible(false);
        refs->append(a.up, a.vp);
        reads->append(bu, bv);
        // The stretched end counts towards the bounds, not the true reading, so that the whole
        // arrow fits in the region.
        ulo = std::min({ulo, a.up, bu});
        uhi = std::max({uhi, a.up, bu});
        vlo = std::min({vlo, a.vp, bv});
        vhi = std::max({vhi, a.vp, bv});
    }
    attach(chart, refs, x, y);
    attach(chart, reads, x, y);
    // Used as it stands when there are no rows, to show the diagram as a whole.
    QRectF region(0, 0, 0.65, 0.6);
    if (!study.rows.empty()) {
        // the lights' region, as wide in u′ as in v′ per unit of the plot
        // (its 760 × 460 area is some 1.6 times as wide), so that an arrow's
        // length reads true
        const double span = std::max({uhi - ulo, vhi - vlo, 0.02}) * 1.2;
        const double uc = (ulo + uhi) / 2, vc = (vlo + vhi) / 2;
        region = QRectF(uc - span * 0.8, vc - span / 2, span * 1.6, span);
    }
    x->setRange(region.left(), region.right());
    y->setRange(region.top(), region.bottom());
    // the spectrum locus, 1 nm apart, only where it lies in the region (the
    // SVG keeps no clipping), a line for each stretch inside
    QLineSeries* locus = nullptr;
    for (double nm = 380; nm <= 700; nm += 1) {
        const auto p = locusPoint(nm);
        // Dropping the pointer ends the present stretch; the chart still owns the series. The next
        // point inside starts a new one, as going on with the old series would draw a straight
        // line across the gap.
        if (!p || !region.contains(*p)) {
            locus = nullptr;
            continue;
        }
        if (locus == nullptr) {
            locus = new QLineSeries;
            locus->setName("spectrum locus");
            locus->setColor(Qt::darkGray);
            attach(chart, locus, x, y);
            if (chart->legend()->markers(locus).size() > 0 && nm > 380 &&
                chart->series().size() > 4)
                chart->legend()->markers(locus).front()->setVisible(false);
        }
        locus->append(*p);
    }
    return svgOf(chart);
}

bool save(const std::string& dir, const std::string& name, const QByteArray& data,
          ReportOutcome& outcome) {
    QSaveFile file(QDir(QString::fromStdString(dir)).filePath(QString::fromStdString(name)));
    // The steps run in order and stop at the first failure. QSaveFile writes to a temporary file
    // and puts it in place on commit, so a failed write leaves an existing report file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        // Only the first error is kept, since later ones often share its cause.
        if (outcome.error.empty())
            outcome.error = "Could not write " + name + ": " + file.errorString().toStdString();
        return false;
    }
    outcome.files.push_back(name);
    return true;
}

// Copies by length and not up to a zero byte, so the file gets the whole string.
QByteArray bytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Cells are inserted as markup, not escaped, so text from outside must go through html() before it
// is passed in.
std::string row(std::initializer_list<std::string> cells) {
    std::string out = "<tr>";
    for (const std::string& c : cells)
        out += "<td>" + c + "</td>";
    return out + "</tr>\n";
}

}  // namespace

ReportOutcome writeReport(const std::vector<StepResult>& results, const ReportIdentity& identity,
                          const std::string& dir) {
    ReportOutcome outcome;
    // mkpath also succeeds when the folder exists, so a report can be written over an earlier one.
    // This is the one failure that ends the work early, as no file could be saved.
    if (!QDir().mkpath(QString::fromStdString(dir))) {
        outcome.error = "Could not make the folder " + dir;
        return outcome;
    }
    const auto linearity = analyseLinearity(results);
    const auto noise = analyseNoise(results);
    const auto ranges = analyseRanges(results);
    const auto ir = analyseIr(results);
    const auto dark = analyseDark(results);
    const auto accuracy = analyseAccuracy(results);

    // The result of save is not needed here because the outcome records it. The file names have to
    // match those in the section calls and links below, which refer to them by the same text.
    save(dir, "steps.csv", bytes(stepsCsv(results)), outcome);
    save(dir, "linearity.csv", bytes(linearityCsv(linearity)), outcome);
    save(dir, "noise.csv", bytes(noiseCsv(noise)), outcome);
    save(dir, "ranges.csv", bytes(rangesCsv(ranges)), outcome);
    save(dir, "ir.csv", bytes(irCsv(ir)), outcome);
    save(dir, "dark.csv", bytes(darkCsv(dark)), outcome);
    save(dir, "accuracy.csv", bytes(accuracyStudyCsv(accuracy)), outcome);
    save(dir, "linearity.svg", linearityPlot(linearity), outcome);
    save(dir, "noise.svg", noisePlot(noise), outcome);
    save(dir, "ranges.svg", rangesPlot(ranges), outcome);
    save(dir, "ir.svg", irPlot(ir), outcome);
    save(dir, "accuracy.svg", accuracyPlot(accuracy), outcome);

    // settled counts within the measured steps, and measured and broken together make up the
    // total. The broken list points into results, which outlives it.
    int measured = 0, settled = 0;
    std::vector<const StepResult*> broken;
    for (const StepResult& r : results) {
        if (r.measured) {
            ++measured;
            settled += r.settled ? 1 : 0;
        } else {
            broken.push_back(&r);
        }
    }

    std::string h =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
        "<title>Sensor characterisation</title>\n<style>\n"
        "body{font-family:sans-serif;margin:2em;max-width:64em}"
        "table{border-collapse:collapse;margin:0.5em 0 1.5em}"
        "td,th{border:1px solid #999;padding:0.2em 0.6em;text-align:left}"
        "th{background:#eee}.broken{color:#a00}img{max-width:100%}"
        "pre{background:#f6f6f6;padding:0.6em}\n</style></head><body>\n"
        "<h1>Sensor characterisation</h1>\n<table>\n";
    h += row({"Card", html(identity.card)});
    h += row({"Calibration version", html(identity.calibrationVersion)});
    h += row({"Program version", html(identity.programVersion)});
    h += row({"Plan", html(identity.planName)});
    h += row({"Steps", std::to_string(results.size()) + " (" + std::to_string(measured) +
                           " measured, " + std::to_string(settled) + " settled, " +
                           std::to_string(broken.size()) + " broken)"});
    h += "</table>\n<h2>Summary</h2>\n<table>\n<tr><th>Study</th><th>Figure</th></tr>\n";
    // maxDeviation is a fraction and is multiplied by 100 for display: 0.0123 shows as 1.23 %. The
    // two optional limits get words of their own when they are absent, so a missing figure is not
    // mistaken for zero.
    for (const LinearitySeries& s : linearity)
        h += row({"Linearity " + html(s.light) + ", range " + std::to_string(s.range) + ", speed " +
                      std::to_string(s.speed),
                  "gain " + fixed(s.gain, 4) + ", worst deviation " +
                      fixed(100 * s.maxDeviation, 2) + " %, saturates at " +
                      (s.saturatesAt ? general(*s.saturatesAt) + " lx" : "none measured") +
                      ", noise dominates " +
                      (s.noiseDominatesBelow ? "up to " + general(*s.noiseDominatesBelow) + " lx"
                                             : "nowhere")});
    for (const NoiseSeries& s : noise)
        if (!s.points.empty())
            h += row({"Noise " + html(s.light) + ", range " + std::to_string(s.range) + ", speed " +
                          std::to_string(s.speed),
                      fixed(s.points.front().luxSigmaPct, 3) + " % at " +
                          general(s.points.front().lux) + " lx to " +
                          fixed(s.points.back().luxSigmaPct, 3) + " % at " +
                          general(s.points.back().lux) + " lx"});
    if (!ranges.empty()) {
        // Compares sizes without the sign, so -5 outranks 3, but the row then shows the signed
        // figure. The surrounding test for an empty list matters: the iterator is dereferenced.
        const auto worst = std::max_element(ranges.begin(), ranges.end(), [](auto& a, auto& b) {
            return std::abs(a.luxJumpPct) < std::abs(b.luxJumpPct);
        });
        // Found apart from the lux jump, so the two worst figures in the row may come from
        // different range pairs. A jump without a colour figure counts as 0.
        double worstUv = 0.0;
        for (const RangeJump& j : ranges)
            worstUv = std::max(worstUv, j.uvJump.value_or(0.0));
        h += row({"Range consistency",
                  "worst lux jump " + fixed(worst->luxJumpPct, 2) + " % (range " +
                      std::to_string(worst->fromRange) + " to " + std::to_string(worst->toRange) +
                      " at " + general(worst->trueLux) + " lx), worst \u0394u\u2032v\u2032 " +
                      fixed(worstUv, 4)});
    }
    for (const IrStudy& s : ir) {
        std::string figure = "no two lights at one compensation";
        if (s.bestIr) {
            // bestIr has to be among the compensations in spreadPct, since the entry found is read
            // directly.
            const auto at = std::find_if(s.spreadPct.begin(), s.spreadPct.end(),
                                         [&](auto& e) { return e.first == *s.bestIr; });
            figure = "lights agree best at compensation " + std::to_string(*s.bestIr) +
                     " (spread " + fixed(at->second, 2) + " %)";
            // Adds the spread at the first listed compensation for comparison, unless that one is
            // the best itself.
            if (!s.spreadPct.empty() && s.spreadPct.front().first != *s.bestIr)
                figure += "; at " + std::to_string(s.spreadPct.front().first) + ": " +
                          fixed(s.spreadPct.front().second, 2) + " %";
        }
        h += row({"IR rejection at " + general(s.trueLux) + " lx, range " + std::to_string(s.range),
                  figure});
    }
    // The row appears only when there is a summary, and the colour temperature and lux parts join
    // it only when they have a value.
    if (accuracy.summary)
        h += row(
            {"Accuracy (" + std::to_string(accuracy.summary->lights) + " lights)",
             "mean \u0394u\u2032v\u2032 " + fixed(accuracy.summary->meanDuvPrime, 4) + ", worst " +
                 fixed(accuracy.summary->maxDuvPrime, 4) +
                 (accuracy.summary->meanAbsDCct
                      ? ", mean |\u0394CCT| " + fixed(*accuracy.summary->meanAbsDCct, 0) + " K"
                      : "") +
                 (accuracy.summary->maxAbsLuxErrorPct
                      ? ", worst lux error " + fixed(*accuracy.summary->maxAbsLuxErrorPct, 2) + " %"
                      : "")});
    if (!dark.empty()) {
        // The largest figures over all dark rows and their three channels. Mean and noise are
        // sought separately and can come from different steps; both start at 0, so a mean below
        // zero does not show.
        double most = 0.0, codes = 0.0;
        for (const DarkRow& d : dark)
            for (std::size_t c = 0; c < 3; ++c) {
                most = std::max(most, d.sigmaCodes[c]);
                codes = std::max(codes, d.meanCodes[c]);
            }
        h += row({"Dark", "largest mean " + fixed(codes, 2) + " codes, largest noise " +
                              fixed(most, 2) + " codes"});
    }
    h += "</table>\n";
    if (!broken.empty()) {
        h += "<h2 class=\"broken\">Steps that broke</h2>\n<ul class=\"broken\">\n";
        // Gives the plan's line number with the step, so the reader can find it in the plan text
        // at the end of the page. A step that failed without a message is listed as "no reading".
        for (const StepResult* r : broken)
            h += "<li>line " + std::to_string(r->step.line) + ": " + html(stepText(r->step)) +
                 ": " + html(r->problem.empty() ? "no reading" : r->problem) + "</li>\n";
        h += "</ul>\n";
    }
    // Appends to h through its reference. Its arguments are literals from the calls below and go
    // in unescaped. The links are bare file names, so the folder can be moved as a whole.
    const auto section = [&](const char* title, const char* svg, const char* csv) {
        h += std::string("<h2>") + title + "</h2>\n<p><img src=\"" + svg + "\" alt=\"" + title +
             "\" width=\"" + std::to_string(kPlotWidth) + "\"></p>\n<p>Data: <a href=\"" + csv +
             "\">" + csv + "</a></p>\n";
    };
    section("Linearity", "linearity.svg", "linearity.csv");
    section("Noise", "noise.svg", "noise.csv");
    section("Range consistency", "ranges.svg", "ranges.csv");
    section("Infrared rejection", "ir.svg", "ir.csv");
    section("Accuracy", "accuracy.svg", "accuracy.csv");
    h += "<h2>Dark</h2>\n<p>Data: <a href=\"dark.csv\">dark.csv</a>; every step: <a "
         "href=\"steps.csv\">steps.csv</a></p>\n";
    // The plan is shown preformatted to keep its line breaks, and escaped because a comment in it
    // may hold any characters.
    h += "<h2>Plan</h2>\n<pre>" + html(identity.planText) + "</pre>\n</body></html>\n";
    save(dir, "index.html", bytes(h), outcome);
    return outcome;
}

}  // namespace chroma::report
