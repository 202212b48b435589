// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The chart window: a strip chart of one or two quantities of the readings
// against clock time, each on its own axis (the first on the left, the second
// on the right), over the last minute, 10 minutes, hour or everything kept.
// Ticks without a reading, and readings where the quantity has no meaning,
// break the line. Pause stops the chart where it is (the readings are still
// recorded) and lets the scroll bar below it go back in time. Below the chart
// are the statistics of the visible span, counted from the last "Reset
// statistics", of the sound readings only unless "Include unsound readings"
// is checked (the n column says how many were left out); the visible data can be exported as CSV
// and the chart saved as a PNG or SVG picture.
//
// The main window hands it every read tick (addReading or addGap). While the
// window is hidden it only records; when shown it draws what was recorded.
// While shown, an update changes only the ends of the drawn lines: the
// points that left the span on the left and the open bin on the right. The
// lines are drawn in about 1000 bins of the span (0.1 s for "1 min", 1 s for
// "10 min", 5 s for "1 h"); they and the statistics are brought up to date
// once a second of readings (the plot is drawn again whole each time).

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ReadingHistory.h"

class QCheckBox;
class QComboBox;
class QFileDevice;
class QPushButton;
class QScrollBar;
class QTableWidget;

namespace chroma {

class ChartPlot;
class MessageBoxes;

// The spans of cmbSpan, in its order: "1 min", "10 min", "1 h", "All".
enum class ChartSpan : int { OneMinute, TenMinutes, OneHour, All };

class frmChart : public QWidget {
  public:
    explicit frmChart(MessageBoxes& messages, QWidget* parent = nullptr);
    // Over a history recorded before the window was made (the main window
    // records from its start, and makes the window when it is first asked
    // for); addReading and addGap go on adding to it.
    frmChart(MessageBoxes& messages, std::shared_ptr<ReadingHistory> history,
             QWidget* parent = nullptr);
    ~frmChart() override;

    // The wall-clock time of seconds 0 (by default the time the window was
    // made).
    void setStartTime(const QDateTime& wallClockAtZero);

    // One read tick: a reading (at m.seconds since start), or a tick without
    // one.
    void addReading(const Measurement& m);
    void addGap(double seconds);

    // Asks for the name of a file to write; an empty answer is a cancel.
    // Defaults to the file dialog.
    std::function<QString(const QString& title, const QString& filter)> chooseSaveFile;

    // Handlers, public so that the main window and tests can run them.
    void btnPause_Click();
    void btnResetStats_Click();
    void btnExportCsv_Click();
    void btnSavePicture_Click();

    // Write the visible data as CSV, or the chart as a picture (SVG when the
    // name ends in .svg, else PNG). False, with a message, when they cannot.
    bool exportCsv(const QString& path);
    bool savePicture(const QString& path);

    const ReadingHistory& history() const { return *history_; }
    bool paused() const { return paused_; }
    ChartSpan span() const;
    // The quantity shown first (slot 0) and second (slot 1, none when the
    // second selector says "(none)").
    std::optional<ChartQuantity> shownQuantity(int slot) const;
    // The span shown, in seconds since start (while hidden: the span the
    // window would show).
    std::pair<double, double> visibleSpan() const;
    // The statistics shown for a slot: of the sound readings only, unless
    // "Include unsound readings" (cbIncludeUnsound) is checked.
    SpanStatistics shownStatistics(int slot) const;
    bool includeUnsound() const;
    // The plot: its time axis, value axes and the lines of each slot (in
    // milliseconds since the epoch), one per unbroken line.
    const ChartPlot* plot() const { return plot_; }
    // How many times the lines were drawn again from the history as a whole
    // (a new span, quantity or scroll position, or the window shown).
    int rebuilds() const { return rebuilds_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    struct Segment {
        std::vector<PlotPoint> points;
        bool dirty = true;
    };
    struct Slot {
        std::deque<Segment> segments;
        bool dirty = false;  // a segment went
    };

    void onTick();
    void rebuild();
    void redraw();
    void rebuildSlot(int slot);
    void trimHead(int slot, double fromSeconds);
    void replaceTail(int slot, double fromSeconds, double t1);
    void appendPoints(int slot, const std::vector<PlotPoint>& points);
    void flush(int slot);
    void releaseAll(int slot);
    void updateAxes();
    void updateStatistics();
    void updateScrollBar();
    double spanSeconds() const;
    // The span to show now: the latest readings, or where the scroll bar
    // stands while paused.
    std::pair<double, double> wantedSpan() const;
    double msAt(double seconds) const;
    // Writes a file in place through write, which answers an empty text or
    // the reason it failed; false, with a message, on failure.
    bool writeFile(const QString& path, const std::function<QString(QFileDevice&)>& write);

    MessageBoxes& messages_;
    std::shared_ptr<ReadingHistory> history_;
    QDateTime startTime_;
    double startMs_ = 0.0;

    QComboBox* cmbQuantity_0_ = nullptr;
    QComboBox* cmbQuantity_1_ = nullptr;
    QComboBox* cmbSpan_ = nullptr;
    QPushButton* btnPause_ = nullptr;
    QScrollBar* hsbBack_ = nullptr;
    QPushButton* btnResetStats_ = nullptr;
    QCheckBox* cbIncludeUnsound_ = nullptr;
    QPushButton* btnExportCsv_ = nullptr;
    QPushButton* btnSavePicture_ = nullptr;
    QTableWidget* tblStats_ = nullptr;
    ChartPlot* plot_ = nullptr;
    std::array<Slot, 2> slots_{};

    bool paused_ = false;
    bool stale_ = true;          // ticks came while hidden
    double drawnBin_ = 0.0;      // the bin width the lines are drawn in
    double drawnFrom_ = 0.0;     // the start of the first bin drawn
    double openBin_ = 0.0;       // the start of the last bin drawn, still filling
    double lastUpdate_ = 0.0;    // the reading time the lines were last brought up to date
    double resetFrom_ = -1e300;  // statistics count readings from here on
    std::pair<double, double> shown_{0.0, 0.0};  // the span drawn
    int rebuilds_ = 0;
};

}  // namespace chroma
