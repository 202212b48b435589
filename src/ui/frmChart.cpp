// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "frmChart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSvgGenerator>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "ChartPlot.h"
#include "MessageBoxes.h"
#include "NumberFormat.h"

namespace chroma {

namespace {

constexpr int kDefaultWidth = 900;
constexpr int kDefaultHeight = 600;
// The scroll bar counts tenths of a second (the reading interval).
constexpr double kScrollSteps = 10.0;
// The lines follow the readings once a bin, and at least this often.
constexpr double kMostUpdateSeconds = 1.0;
// ... and at most this often: an update draws the whole plot again (axes,
// labels and lines), so the one-minute span moves once a second rather than
// with every tick.
constexpr double kLeastUpdateSeconds = 1.0;
// Indexed by slot number, like slots_ and the table rows: slot 0 is the quantity on the left axis,
// slot 1 the optional one on the right.
const std::array<QColor, 2> kSlotColours{QColor(31, 119, 180), QColor(214, 39, 40)};
// The order must match the texts array filled in updateStatistics(), which puts its values into
// the columns by position. The macro only marks the captions for translation; the constructor
// translates them.
const std::array<const char*, 6> kStatColumns{
    QT_TRANSLATE_NOOP("frmChart", "n"),   QT_TRANSLATE_NOOP("frmChart", "min"),
    QT_TRANSLATE_NOOP("frmChart", "max"), QT_TRANSLATE_NOOP("frmChart", "mean"),
    QT_TRANSLATE_NOOP("frmChart", "SD"),  QT_TRANSLATE_NOOP("frmChart", "p-p %")};

// The digits are significant digits, not decimals: with 7 of them, 1234.56789 reads 1234.568, and
// very small or large values turn to exponent form.
QString numberText(double v, int digits) {
    return QString::number(v, 'g', digits);
}

// A value that cannot be formatted becomes an empty string, which leaves its CSV field blank.
QString roundTrip(double v) {
    return QString::fromStdString(formatRoundTrip(v).value_or(std::string()));
}

}  // namespace

// Without a history from the caller the chart gets an empty one of its own; the other constructor
// lets the caller keep a share in the readings.
frmChart::frmChart(MessageBoxes& messages, QWidget* parent)
    : frmChart(messages, std::make_shared<ReadingHistory>(), parent) {}

frmChart::frmChart(MessageBoxes& messages, std::shared_ptr<ReadingHistory> history, QWidget* parent)
    : QWidget(parent, Qt::Window), messages_(messages), history_(std::move(history)) {
    setWindowTitle(QCoreApplication::translate("frmChart", "Chart"));
    // This runs before the widgets below exist. It works because the window is not visible yet, so
    // rebuild() just marks the chart stale and returns without touching them.
    setStartTime(QDateTime::currentDateTime());
    // Both save buttons ask for their path through this function, and an empty answer means the
    // user cancelled.
    chooseSaveFile = [this](const QString& title, const QString& filter) {
        return QFileDialog::getSaveFileName(this, title, QString(), filter);
    };

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);
    top->addWidget(new QLabel(QCoreApplication::translate("frmChart", "Show"), this));
    cmbQuantity_0_ = new QComboBox(this);
    cmbQuantity_0_->setObjectName("cmbQuantity_0");
    cmbQuantity_0_->setToolTip(
        QCoreApplication::translate("frmChart", "The quantity drawn on the left axis"));
    cmbQuantity_1_ = new QComboBox(this);
    cmbQuantity_1_->setObjectName("cmbQuantity_1");
    cmbQuantity_1_->setToolTip(
        QCoreApplication::translate("frmChart", "A second quantity, on the right axis (or none)"));
    // This entry takes index 0 and shifts the quantities of the second box by one, which
    // shownQuantity() takes off again.
    cmbQuantity_1_->addItem(QCoreApplication::translate("frmChart", "(none)"));
    // Quantities are added in enum order because shownQuantity() casts the box index straight back
    // to a ChartQuantity.
    for (int q = 0; q < kChartQuantityCount; ++q) {
        const QString caption = QCoreApplication::translate(
            "ChartQuantity", chartQuantityCaption(static_cast<ChartQuantity>(q)));
        cmbQuantity_0_->addItem(caption);
        cmbQuantity_1_->addItem(caption);
    }
    top->addWidget(cmbQuantity_0_);
    top->addWidget(new QLabel(QCoreApplication::translate("frmChart", "and"), this));
    top->addWidget(cmbQuantity_1_);
    top->addSpacing(16);
    top->addWidget(new QLabel(QCoreApplication::translate("frmChart", "Span"), this));
    cmbSpan_ = new QComboBox(this);
    cmbSpan_->setObjectName("cmbSpan");
    cmbSpan_->setToolTip(QCoreApplication::translate("frmChart", "How much time the chart shows"));
    // span() casts the index of this box to ChartSpan, so the entries have to stay in the order of
    // that enum.
    cmbSpan_->addItems({QCoreApplication::translate("frmChart", "1 min"),
                        QCoreApplication::translate("frmChart", "10 min"),
                        QCoreApplication::translate("frmChart", "1 h"),
                        QCoreApplication::translate("frmChart", "All")});
    top->addWidget(cmbSpan_);
    top->addStretch(1);
    btnPause_ = new QPushButton(QCoreApplication::translate("frmChart", "&Pause"), this);
    btnPause_->setObjectName("btnPause");
    btnPause_->setToolTip(QCoreApplication::translate(
        "frmChart", "Stop the chart moving (the readings are still recorded), or go on"));
    top->addWidget(btnPause_);

    plot_ = new ChartPlot(this);
    plot_->setObjectName("chartView");
    plot_->setMinimumHeight(240);
    layout->addWidget(plot_, 1);

    hsbBack_ = new QScrollBar(Qt::Horizontal, this);
    hsbBack_->setObjectName("hsbBack");
    hsbBack_->setFocusPolicy(Qt::StrongFocus);
    hsbBack_->setToolTip(
        QCoreApplication::translate("frmChart", "Go back in time over the recorded readings"));
    hsbBack_->setEnabled(false);
    layout->addWidget(hsbBack_);

    tblStats_ = new QTableWidget(2, static_cast<int>(kStatColumns.size()), this);
    tblStats_->setObjectName("tblStats");
    tblStats_->setToolTip(QCoreApplication::translate(
        "frmChart", "Mean, deviation, minimum and maximum of each quantity over the time shown"));
    QStringList columns;
    for (const char* c : kStatColumns)
        columns << QCoreApplication::translate("frmChart", c);
    tblStats_->setHorizontalHeaderLabels(columns);
    tblStats_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblStats_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Every cell gets its item here, once, so updateStatistics() can use item() without testing
    // for null.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < tblStats_->columnCount(); ++c)
            tblStats_->setItem(r, c, new QTableWidgetItem);
    // Room for the header and both rows, with 4 pixels to spare. The height stays the same when
    // the second row is hidden, so the plot does not jump.
    tblStats_->setFixedHeight(tblStats_->horizontalHeader()->sizeHint().height() +
                              2 * tblStats_->verticalHeader()->defaultSectionSize() + 4);
    layout->addWidget(tblStats_);

    auto* bottom = new QHBoxLayout;
    layout->addLayout(bottom);
    btnResetStats_ =
        new QPushButton(QCoreApplication::translate("frmChart", "Reset &statistics"), this);
    btnResetStats_->setObjectName("btnResetStats");
    btnResetStats_->setToolTip(
        QCoreApplication::translate("frmChart", "Start the statistics anew from now"));
    btnExportCsv_ =
        new QPushButton(QCoreApplication::translate("frmChart", "&Export CSV\u2026"), this);
    btnExportCsv_->setObjectName("btnExportCsv");
    btnExportCsv_->setToolTip(
        QCoreApplication::translate("frmChart", "Write the readings shown to a CSV file"));
    btnSavePicture_ =
        new QPushButton(QCoreApplication::translate("frmChart", "Save p&icture\u2026"), this);
    btnSavePicture_->setObjectName("btnSavePicture");
    btnSavePicture_->setToolTip(
        QCoreApplication::translate("frmChart", "Save the chart as a picture"));
    cbIncludeUnsound_ =
        new QCheckBox(QCoreApplication::translate("frmChart", "Include &unsound readings"), this);
    cbIncludeUnsound_->setObjectName("cbIncludeUnsound");
    cbIncludeUnsound_->setToolTip(QCoreApplication::translate(
        "frmChart",
        "Count in the statistics also the readings that cannot be right: a channel at full "
        "scale or at 0 in light, X, Y or Z below 0 (they are drawn either way)"));
    bottom->addWidget(btnResetStats_);
    bottom->addWidget(cbIncludeUnsound_);
    bottom->addStretch(1);
    bottom->addWidget(btnExportCsv_);
    bottom->addWidget(btnSavePicture_);

    // The connections come after the boxes are filled: the first item added to an empty box
    // changes its current index and would otherwise set off a rebuild halfway through
    // construction.
    const auto redraw = [this] { rebuild(); };
    connect(cmbQuantity_0_, &QComboBox::currentIndexChanged, this, redraw);
    connect(cmbQuantity_1_, &QComboBox::currentIndexChanged, this, redraw);
    // While paused, the span length also sets how far back the bar may go and its page step, so
    // the bar is brought up to date before the span is read from it. In live mode the bar is not
    // used, and pausing sets it.
    connect(cmbSpan_, &QComboBox::currentIndexChanged, this, [this] {
        if (paused_)
            updateScrollBar();
        rebuild();
    });
    connect(hsbBack_, &QScrollBar::valueChanged, this, redraw);
    connect(btnPause_, &QPushButton::clicked, this, [this] { btnPause_Click(); });
    connect(btnResetStats_, &QPushButton::clicked, this, [this] { btnResetStats_Click(); });
    // The mark changes the figures but not the lines, so no redraw is needed.
    connect(cbIncludeUnsound_, &QCheckBox::toggled, this, [this] { updateStatistics(); });
    connect(btnExportCsv_, &QPushButton::clicked, this, [this] { btnExportCsv_Click(); });
    connect(btnSavePicture_, &QPushButton::clicked, this, [this] { btnSavePicture_Click(); });

    resize(kDefaultWidth, kDefaultHeight);
}

frmChart::~frmChart() = default;

bool frmChart::includeUnsound() const {
    return cbIncludeUnsound_->isChecked();
}

// The history counts in seconds from this moment, while the plot takes milliseconds since the
// epoch. Points already handed to the plot carry the old offset, hence the full rebuild.
void frmChart::setStartTime(const QDateTime& wallClockAtZero) {
    startTime_ = wallClockAtZero;
    startMs_ = static_cast<double>(wallClockAtZero.toMSecsSinceEpoch());
    rebuild();
}

// The reading is recorded first, whether the window is hidden, paused or live; onTick() then
// decides how much of the picture has to follow.
void frmChart::addReading(const Measurement& m) {
    history_->addReading(m);
    onTick();
}

void frmChart::addGap(double seconds) {
    history_->addGap(seconds);
    onTick();
}

// A box without a current item reports index -1, which is read as the first span.
ChartSpan frmChart::span() const {
    return static_cast<ChartSpan>(std::max(0, cmbSpan_->currentIndex()));
}

// Slot 0 has a quantity at all times; slot 1 is empty while "(none)" is chosen. Index 3 of the
// second box, for example, is quantity 2.
std::optional<ChartQuantity> frmChart::shownQuantity(int slot) const {
    if (slot == 0)
        return static_cast<ChartQuantity>(std::max(0, cmbQuantity_0_->currentIndex()));
    if (cmbQuantity_1_->currentIndex() <= 0)
        return std::nullopt;
    return static_cast<ChartQuantity>(cmbQuantity_1_->currentIndex() - 1);
}

// All has no fixed length and gives 0, so callers have to treat it apart: wantedSpan() tests for
// it first and updateScrollBar() keeps its page step at 1 or more.
double frmChart::spanSeconds() const {
    switch (span()) {
        case ChartSpan::OneMinute:
            return 60.0;
        case ChartSpan::TenMinutes:
            return 600.0;
        case ChartSpan::OneHour:
            return 3600.0;
        case ChartSpan::All:
            break;
    }
    return 0.0;
}

// The span the user sees, or, when the drawing is out of date, the one a redraw would show. Export
// and statistics therefore work on current times even while the window is hidden.
std::pair<double, double> frmChart::visibleSpan() const {
    return stale_ ? wantedSpan() : shown_;
}

// The right edge is the last reading, or the scroll bar's place while paused: at 12345 the edge is
// 1234.5 s, and a 10 min span starts at 634.5 s. Early in a recording t0 can be below 0, as with
// 20 s recorded and a 1 min span, which starts at -40 s.
std::pair<double, double> frmChart::wantedSpan() const {
    const double t1 = paused_ ? hsbBack_->value() / kScrollSteps : history_->lastSeconds();
    const double t0 =
        span() == ChartSpan::All ? std::min(history_->firstSeconds(), t1) : t1 - spanSeconds();
    return {t0, t1};
}

// Counts from the left edge or from the last reset, whichever is later, so a reset never brings in
// readings from before the time shown. An empty slot gives default statistics.
SpanStatistics frmChart::shownStatistics(int slot) const {
    const auto q = shownQuantity(slot);
    if (!q)
        return {};
    const auto [t0, t1] = visibleSpan();
    return history_->statistics(*q, std::max(t0, resetFrom_), t1, includeUnsound());
}

double frmChart::msAt(double seconds) const {
    return startMs_ + seconds * 1000.0;
}

// Readings that came while the window was hidden only marked it stale. Qt already reports the
// widget as visible inside this event, so rebuild() really draws here.
void frmChart::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    rebuild();
}

// Picks the cheapest update that is still right: a mark while hidden, a full redraw when stale or
// when the bin width changes, the bar alone while paused, and otherwise an exchange of points at
// the two ends of the lines.
void frmChart::onTick() {
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    if (stale_) {
        rebuild();
        return;
    }
    // The picture stands still while paused, but the bar's range must grow so that the new
    // readings can be reached.
    if (paused_) {
        updateScrollBar();
        return;
    }
    const auto [t0, t1] = wantedSpan();
    const double bin = history_->binWidthFor(t0, t1);
    // With another bin width the points already drawn were binned on a different grid and cannot
    // be carried on, so everything is read again.
    if (bin != drawnBin_) {
        rebuild();
        return;
    }
    // Between updates the span moves by less than a bin and less than a
    // second (or by less than 0.2 s): the lines and statistics
    // wait (at one tick a second in 10 min a pixel is more than a tick wide).
    if (t1 - lastUpdate_ < std::max(kLeastUpdateSeconds, std::min(bin, kMostUpdateSeconds)) - 1e-9)
        return;
    // The cut is made at the start of the bin that holds t0, so the first bin stays whole while
    // the span slides through it.
    const double from = ReadingHistory::binStart(t0, bin);
    for (int s = 0; s < 2; ++s) {
        if (!shownQuantity(s))
            continue;
        trimHead(s, from);
        // The last bin drawn was still filling, so its points are dropped and read again. With 2 s
        // bins on even seconds, an update at 101 s leaves bin 100 open; the next at 102.5 s
        // rereads from 100 s and leaves 102 open.
        replaceTail(s, openBin_, t1);
        flush(s);
    }
    drawnFrom_ = from;
    // Set only after both slots have used the old value; moved up, it would make replaceTail()
    // skip what arrived between the two updates.
    openBin_ = ReadingHistory::binStart(t1, bin);
    lastUpdate_ = t1;
    // updateAxes() and updateStatistics() read the span through visibleSpan(), so it has to be
    // stored before they run.
    shown_ = {t0, t1};
    updateAxes();
    updateStatistics();
}

// Puts the work off while hidden. savePicture() calls redraw() directly because it needs the lines
// even then.
void frmChart::rebuild() {
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    redraw();
}

// Reads everything anew from the history and sets the state that onTick() carries on from. The
// span, bin width and bin starts come first because rebuildSlot() reads them; clearing stale_
// makes visibleSpan() return the span stored here.
void frmChart::redraw() {
    stale_ = false;
    ++rebuilds_;
    shown_ = wantedSpan();
    const auto [t0, t1] = shown_;
    drawnBin_ = history_->binWidthFor(t0, t1);
    drawnFrom_ = ReadingHistory::binStart(t0, drawnBin_);
    openBin_ = ReadingHistory::binStart(t1, drawnBin_);
    lastUpdate_ = t1;
    for (int s = 0; s < 2; ++s)
        rebuildSlot(s);
    updateAxes();
    updateStatistics();
}

void frmChart::rebuildSlot(int slot) {
    releaseAll(slot);
    const auto q = shownQuantity(slot);
    plot_->setAxis(
        slot, q.has_value(),
        q ? QCoreApplication::translate("ChartQuantity", chartQuantityCaption(*q)) : QString(),
        kSlotColours[static_cast<std::size_t>(slot)]);
    // The plot keeps the lines it was last given, so an emptied slot has to hand it an empty list.
    if (!q) {
        plot_->setLines(slot, {});
        return;
    }
    appendPoints(slot, history_->plot(*q, drawnFrom_, shown_.second, drawnBin_));
    flush(slot);
}

// Drops the points before fromSeconds, which lie at the front because the points are in order of
// time. Segments wholly before it go as a whole, and the first one reaching past it is cut and
// ends the search.
void frmChart::trimHead(int slot, double fromSeconds) {
    Slot& sl = slots_[static_cast<std::size_t>(slot)];
    while (!sl.segments.empty()) {
        Segment& seg = sl.segments.front();
        std::size_t n = 0;
        while (n < seg.points.size() && seg.points[n].seconds < fromSeconds)
            ++n;
        if (n == 0)
            break;
        if (n < seg.points.size()) {
            seg.points.erase(seg.points.begin(),
                             seg.points.begin() + static_cast<std::ptrdiff_t>(n));
            seg.dirty = true;
            break;
        }
        sl.segments.pop_front();
        sl.dirty = true;
    }
}

// The mirror of trimHead(): takes points at or after fromSeconds off the back, then appends the
// history's points from there to t1. The bin width must be the one the remaining points were made
// with.
void frmChart::replaceTail(int slot, double fromSeconds, double t1) {
    Slot& sl = slots_[static_cast<std::size_t>(slot)];
    while (!sl.segments.empty()) {
        Segment& seg = sl.segments.back();
        std::size_t n = seg.points.size();
        while (n > 0 && seg.points[n - 1].seconds >= fromSeconds)
            --n;
        if (n == seg.points.size())
            break;
        // The shortened segment stays open, so the first point appended goes on with the same line
        // unless it asks for a break.
        if (n > 0) {
            seg.points.resize(n);
            seg.dirty = true;
            break;
        }
        sl.segments.pop_back();
        sl.dirty = true;
    }
    if (const auto q = shownQuantity(slot))
        appendPoints(slot, history_->plot(*q, fromSeconds, t1, drawnBin_));
}

// A segment is one unbroken line. A point marked breakBefore starts a new one, so no stroke is
// drawn across the gap; the first point of an empty slot starts one in any case.
void frmChart::appendPoints(int slot, const std::vector<PlotPoint>& points) {
    Slot& sl = slots_[static_cast<std::size_t>(slot)];
    for (const PlotPoint& p : points) {
        if (p.breakBefore || sl.segments.empty())
            sl.segments.push_back(Segment{});
        Segment& seg = sl.segments.back();
        seg.points.push_back(p);
        seg.dirty = true;
    }
}

// Hands the lines to the plot only if something changed. The slot has a flag of its own because
// removing a whole segment leaves no segment behind to carry the mark.
void frmChart::flush(int slot) {
    Slot& sl = slots_[static_cast<std::size_t>(slot)];
    bool dirty = sl.dirty;
    for (Segment& seg : sl.segments) {
        dirty = dirty || seg.dirty;
        seg.dirty = false;
    }
    sl.dirty = false;
    if (!dirty)
        return;
    std::vector<std::vector<QPointF>> lines;
    lines.reserve(sl.segments.size());
    for (const Segment& seg : sl.segments) {
        std::vector<QPointF> line;
        line.reserve(seg.points.size());
        // Points are kept in seconds and turned into epoch milliseconds here, the unit
        // setTimeRange() is given too.
        for (const PlotPoint& p : seg.points)
            line.emplace_back(msAt(p.seconds), p.value);
        lines.push_back(std::move(line));
    }
    plot_->setLines(slot, std::move(lines));
}

void frmChart::releaseAll(int slot) {
    Slot& sl = slots_[static_cast<std::size_t>(slot)];
    sl.segments.clear();
    // Marked as changed so that flush() also sends an empty result; otherwise the old lines would
    // stay on the plot.
    sl.dirty = true;
}

void frmChart::updateAxes() {
    const auto [t0, t1] = visibleSpan();
    // At least one second wide, so the time axis does not shrink to nothing when the first and
    // last times are the same.
    const double end = std::max(t1, t0 + 1.0);
    // Beyond one day the time alone would be ambiguous, so the labels carry the date.
    const QString format = end - t0 > 86400.0 ? "MM-dd HH:mm" : "HH:mm:ss";
    plot_->setTimeRange(static_cast<double>(std::llround(msAt(t0))),
                        static_cast<double>(std::llround(msAt(end))), format);
    for (int s = 0; s < 2; ++s) {
        const Slot& sl = slots_[static_cast<std::size_t>(s)];
        if (sl.segments.empty())
            continue;
        // Starting from plus and minus infinity, the first point sets both limits.
        double lo = std::numeric_limits<double>::infinity();
        double hi = -lo;
        for (const Segment& seg : sl.segments)
            for (const PlotPoint& p : seg.points) {
                lo = std::min(lo, p.value);
                hi = std::max(hi, p.value);
            }
        // Keep the axis while the values fill a good share of it.
        const double axisLo = plot_->axisMin(s);
        const double axisHi = plot_->axisMax(s);
        const double wanted = hi - lo;
        // The axis stays while the values fit and fill at least a quarter of it, which keeps it
        // from twitching. On an axis of 0 to 100, values from 30 to 60 leave it alone (100 is
        // within 4 × 30), while 40 to 60 set it anew to 38 to 62.
        if (lo >= axisLo && hi <= axisHi && axisHi - axisLo <= 4.0 * std::max(wanted, 1e-300))
            continue;
        // A tenth of the spread is added at both ends. A flat line has no spread and gets a
        // thousandth of its value instead, so a steady 50 is drawn on 49.95 to 50.05; 1e-6 keeps
        // the axis from having no height at 0.
        const double margin = wanted > 0 ? wanted * 0.1 : std::max(std::abs(hi) * 1e-3, 1e-6);
        // A quantity that is never negative (lux, CCT, X, Y, Z, the channels)
        // gets no negative stretch of its axis.
        plot_->setAxisRange(s, lo >= 0.0 ? std::max(0.0, lo - margin) : lo - margin, hi + margin);
    }
}

void frmChart::updateStatistics() {
    for (int s = 0; s < 2; ++s) {
        const auto q = shownQuantity(s);
        tblStats_->setRowHidden(s, !q);
        if (!q)
            continue;
        auto* header = tblStats_->verticalHeaderItem(s);
        // The table has no header item for a row until one is set, so it is made on first use.
        if (header == nullptr) {
            header = new QTableWidgetItem;
            tblStats_->setVerticalHeaderItem(s, header);
        }
        header->setText(QCoreApplication::translate("ChartQuantity", chartQuantityCaption(*q)));
        const SpanStatistics st = shownStatistics(s);
        // Texts not filled below stay empty and so clear what an earlier span left in their cells,
        // as when no reading counts or there is no deviation.
        std::array<QString, 6> texts;
        texts[0] = QString::number(st.n);
        if (st.unsoundLeftOut > 0)
            texts[0] += QCoreApplication::translate("frmChart", " (%1 unsound left out)")
                            .arg(st.unsoundLeftOut);
        if (st.n > 0) {
            texts[1] = numberText(st.min, 7);
            texts[2] = numberText(st.max, 7);
            texts[3] = numberText(st.mean, 7);
            if (st.sd)
                texts[4] = numberText(*st.sd, 4);
            if (st.peakToPeakPercent)
                texts[5] = numberText(*st.peakToPeakPercent, 4);
        }
        for (int c = 0; c < static_cast<int>(texts.size()); ++c) {
            QTableWidgetItem* item = tblStats_->item(s, c);
            // Setting a text makes the table repaint the cell, so unchanged ones are left alone.
            if (item->text() != texts[static_cast<std::size_t>(c)])
                item->setText(texts[static_cast<std::size_t>(c)]);
        }
    }
}

// Fits the bar to the recorded time, in tenths of a second, and keeps its place where the new
// range allows. Signals are blocked so that this does not set off a redraw; callers that want one
// call rebuild() themselves.
void frmChart::updateScrollBar() {
    const QSignalBlocker block(hsbBack_);
    const double last = history_->lastSeconds();
    const double least = span() == ChartSpan::All ? history_->firstSeconds()
                                                  : history_->firstSeconds() + spanSeconds();
    const int top = static_cast<int>(std::lround(last * kScrollSteps));
    // The leftmost place shows the first span in full: with 1000 s recorded from 0 and 10 min
    // shown, the bar runs from 6000 to 10000. With only 300 s recorded, bottom is held down to top
    // at 3000 and the bar cannot move.
    const int bottom = std::min(top, static_cast<int>(std::lround(least * kScrollSteps)));
    const int value = hsbBack_->value();
    hsbBack_->setRange(bottom, top);
    hsbBack_->setPageStep(std::max(1, static_cast<int>(spanSeconds() * kScrollSteps)));
    // An arrow click moves the chart by one second.
    hsbBack_->setSingleStep(static_cast<int>(kScrollSteps));
    hsbBack_->setValue(std::clamp(value, bottom, top));
}

void frmChart::btnPause_Click() {
    paused_ = !paused_;
    btnPause_->setText(paused_ ? QCoreApplication::translate("frmChart", "&Resume")
                               : QCoreApplication::translate("frmChart", "&Pause"));
    hsbBack_->setEnabled(paused_);
    // The bar jumps to its right end, so the paused chart starts from the latest reading and not
    // from where an earlier pause left it. The range has to be updated first, and the blocked
    // signal leaves the one rebuild below to do the drawing.
    if (paused_) {
        updateScrollBar();
        const QSignalBlocker block(hsbBack_);
        hsbBack_->setValue(hsbBack_->maximum());
    }
    rebuild();
}

void frmChart::btnResetStats_Click() {
    // The start becomes the next double above the last reading's time, which leaves that reading
    // out and lets in whatever comes later. The readings themselves stay in the history and on the
    // chart.
    if (!history_->empty())
        resetFrom_ =
            std::nextafter(history_->lastSeconds(), std::numeric_limits<double>::infinity());
    updateStatistics();
}

void frmChart::btnExportCsv_Click() {
    const QString path =
        chooseSaveFile(QCoreApplication::translate("frmChart", "Export CSV"),
                       QCoreApplication::translate("frmChart", "CSV files (*.csv)"));
    if (!path.isEmpty())
        exportCsv(path);
}

void frmChart::btnSavePicture_Click() {
    const QString path = chooseSaveFile(
        QCoreApplication::translate("frmChart", "Save picture"),
        QCoreApplication::translate("frmChart", "PNG pictures (*.png);;SVG pictures (*.svg)"));
    if (!path.isEmpty())
        savePicture(path);
}

// Shared by the CSV and picture exports. The callback writes to the open file and returns an empty
// string, or the reason it failed. QSaveFile writes to a temporary file and replaces the target on
// commit, so a failed export leaves an existing file as it was. Failures are shown to the user and
// give false.
bool frmChart::writeFile(const QString& path, const std::function<QString(QFileDevice&)>& write) {
    QSaveFile file(path);
    auto fail = [&](const QString& reason) {
        file.cancelWriting();
        messages_.show(QCoreApplication::translate("frmChart", "Cannot write %1: %2")
                           .arg(path, reason)
                           .toStdString(),
                       MessageButtons::Ok);
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    const QString reason = write(file);
    if (!reason.isEmpty())
        return fail(reason);
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

// Writes the rows of the visible span, with the quantities chosen in the boxes as columns; a
// quantity chosen in both appears twice. The header uses the untranslated captions, so it does not
// change with the language of the program.
bool frmChart::exportCsv(const QString& path) {
    const auto [t0, t1] = visibleSpan();
    std::vector<ChartQuantity> columns;
    for (int s = 0; s < 2; ++s)
        if (const auto q = shownQuantity(s))
            columns.push_back(*q);
    QByteArray text = "time,time_s";
    for (ChartQuantity q : columns)
        text += QByteArray(",") + chartQuantityCaption(q);
    text += '\n';
    for (const ReadingHistory::Row& row : history_->rows(t0, t1)) {
        // Wall-clock time to the nearest millisecond: 12.3456 s is 12346 ms after the start. The
        // second column keeps the unrounded seconds.
        const QDateTime at = startTime_.addMSecs(std::llround(row.seconds * 1000.0));
        text += at.toString(Qt::ISODateWithMs).toUtf8() + ',' + roundTrip(row.seconds).toUtf8();
        for (ChartQuantity q : columns) {
            text += ',';
            const double v = row.values[static_cast<std::size_t>(q)];
            // A value that is not finite leaves its field empty, but the comma is already written,
            // so the columns stay aligned.
            if (std::isfinite(v))
                text += roundTrip(v).toUtf8();
        }
        text += '\n';
    }
    return writeFile(path, [&](QFileDevice& file) {
        // A short write counts as a failure, so a partly written file is not committed.
        return file.write(text) == text.size() ? QString() : file.errorString();
    });
}

bool frmChart::savePicture(const QString& path) {
    if (stale_)
        redraw();  // drawn for the picture also while the window is hidden
    const QSize size = plot_->size();
    // The ending alone decides the format: .svg in any case of letters gives an SVG, every other
    // name a PNG.
    if (path.endsWith(".svg", Qt::CaseInsensitive)) {
        return writeFile(path, [&](QFileDevice& file) {
            QSvgGenerator svg;
            svg.setOutputDevice(&file);
            svg.setSize(size);
            svg.setViewBox(QRect(QPoint(0, 0), size));
            svg.setTitle(QCoreApplication::translate("frmChart", "Chart"));
            QPainter painter;
            if (!painter.begin(&svg))
                return QString("cannot draw the picture");
            plot_->render(&painter);
            // QSvgGenerator writes the document when painting ends, so the file's error state
            // means something only after this call.
            painter.end();
            return file.error() == QFileDevice::NoError ? QString() : file.errorString();
        });
    }
    // Grabbed before the file is opened, so writing deals with a finished image at the plot's
    // present size.
    const QImage image = plot_->grab().toImage();
    return writeFile(path, [&](QFileDevice& file) {
        QImageWriter writer(&file, "png");
        return writer.write(image) ? QString() : writer.errorString();
    });
}

}  // namespace chroma
