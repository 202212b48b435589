// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "frmAccuracy.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AccuracyDiagram.h"

namespace chroma {
namespace {

// Runs the accuracy check of a sensor: measures a list of lights, sets each reading against its
// reference, and fits a matrix that may replace the calibration's transform. A run starts in
// measure(), is fed by addReading() and ends in finishRun(), whether complete or stopped. The
// readings and the user's marks then go through refit(), which leaves a comparison and perhaps a
// matrix for apply() and exportCsv(). Readings, marks, matrix and comparison are shared state, and
// showTable() redraws the table, summary, verdict and diagram from them after a change.
QString fixed(const std::optional<double>& v, int decimals, bool sign = false) {
    if (!v || !std::isfinite(*v))
        return {};
    QString text = QString::number(*v, 'f', decimals);
    // Only a plus has to be added, as a negative number brings its own minus: 0.00121 with 4
    // decimals gives "+0.0012", -0.00121 gives "-0.0012", and 0 stays unsigned.
    if (sign && *v > 0.0)
        text.prepend(QLatin1Char('+'));
    return text;
}

// Builds one line from the summary of the errors. The CCT and lux parts are appended only when the
// summary has them. One light with an error of 0.00312 reads "(1 light): mean Δu′v′ 0.0031, max
// 0.0031".
QString summaryLine(const QString& what, const std::vector<AccuracyErrors>& errors) {
    const std::optional<AccuracySummary> s = summarize(errors);
    if (!s)
        return what + QCoreApplication::translate("frmAccuracy", ": no lights");
    QString text = QCoreApplication::translate("frmAccuracy", "%1 (%2 %3): mean Δu′v′ %4, max %5")
                       .arg(what)
                       .arg(s->lights)
                       .arg(s->lights == 1 ? QCoreApplication::translate("frmAccuracy", "light")
                                           : QCoreApplication::translate("frmAccuracy", "lights"))
                       .arg(s->meanDuvPrime, 0, 'f', 4)
                       .arg(s->maxDuvPrime, 0, 'f', 4);
    if (s->meanAbsDCct)
        text += QCoreApplication::translate("frmAccuracy", ", mean |ΔCCT| %1 K")
                    .arg(*s->meanAbsDCct, 0, 'f', 0);
    if (s->maxAbsLuxErrorPct)
        text += QCoreApplication::translate("frmAccuracy", ", max |lux error| %1 %")
                    .arg(*s->maxAbsLuxErrorPct, 0, 'f', 1);
    return text;
}

// The calibration against the fit over one set of lights.
QString setLine(const QString& what, const SetComparison& s) {
    // Both summaries are dereferenced below, so a set that lacks either one is reported as none,
    // the same as a set without lights.
    if (s.lights == 0 || !s.calibration || !s.fit)
        return what + QCoreApplication::translate("frmAccuracy", ": none");
    QString text =
        QCoreApplication::translate("frmAccuracy",
                                    "%1 (%2): mean Δu′v′ %3 with the calibration, %4 with the fit; "
                                    "max %5, %6")
            .arg(what)
            .arg(s.lights)
            .arg(s.calibration->meanDuvPrime, 0, 'f', 4)
            .arg(s.fit->meanDuvPrime, 0, 'f', 4)
            .arg(s.calibration->maxDuvPrime, 0, 'f', 4)
            .arg(s.fit->maxDuvPrime, 0, 'f', 4);
    if (s.fitWorse)
        text += QCoreApplication::translate("frmAccuracy", ": the fit is worse");
    return text;
}

}  // namespace

// Takes over the host's callbacks, builds the controls and picks the opening size. The controls
// must exist before the resize, because minimumSizeHint() comes from their layout.
frmAccuracy::frmAccuracy(MessageBoxes& messages, AccuracyEnvironment host, QWidget* parent)
    : QWidget(parent, Qt::Window), messages_(messages), host_(std::move(host)) {
    setWindowTitle(QCoreApplication::translate("frmAccuracy", "Accuracy"));
    buildControls();
    // Opens at a size that shows the table and the diagram whole, within the
    // screen it is on (at least as large as its controls need).
    const QSize room =
        screen() ? screen()->availableGeometry().size() - QSize(24, 80) : QSize(1280, 760);
    // The order decides which limit wins: the screen cuts the wish first, then the controls'
    // minimum raises it again. With 1366 × 768 available, room is 1342 × 688, so the window opens
    // 1280 × 688 unless the controls need more.
    resize(QSize(1280, 980).boundedTo(room).expandedTo(minimumSizeHint()));
    if (host_.simulatedLights)
        txtLights_->setText(QStringLiteral("A;D65;D50;F2;F11;LED3000;LED6000;F7;F12;4000K"));
}

frmAccuracy::~frmAccuracy() = default;

// Creates the controls, lays them out and connects them. The button and tolerance connections come
// last, when the labels and the diagram that their handlers write to exist. Values set on the way
// therefore start neither a run nor a redraw.
void frmAccuracy::buildControls() {
    // Two rows of controls, so that the window fits a small screen: the
    // lights, then how they are measured and the buttons.
    auto* top = new QHBoxLayout;
    auto* lightsLabel =
        new QLabel(QCoreApplication::translate("frmAccuracy", "Test &lights:"), this);
    top->addWidget(lightsLabel);
    txtLights_ = new QLineEdit(this);
    lightsLabel->setBuddy(txtLights_);
    txtLights_->setObjectName(QStringLiteral("txtLights"));
    txtLights_->setToolTip(QCoreApplication::translate(
        "frmAccuracy",
        "On the simulated card: lights such as A;D65;F11@300lx. With a real "
        "card: each light with its reference meter's reading, "
        "Office=0.3805,0.3769,412;Window=0.3127,0.3290,800, or import the "
        "meter's file."));
    top->addWidget(txtLights_, 1);
    cmdImport_ =
        new QPushButton(QCoreApplication::translate("frmAccuracy", "&Import references…"), this);
    cmdImport_->setObjectName(QStringLiteral("cmdImport"));
    cmdImport_->setToolTip(QCoreApplication::translate(
        "frmAccuracy",
        "Read the lights and their reference readings from a reference meter's "
        "CSV file"));
    top->addWidget(cmdImport_);
    auto* how = new QHBoxLayout;
    auto* ticksLabel =
        new QLabel(QCoreApplication::translate("frmAccuracy", "&Readings per light:"), this);
    how->addWidget(ticksLabel);
    spnTicks_ = new QSpinBox(this);
    ticksLabel->setBuddy(spnTicks_);
    spnTicks_->setToolTip(QCoreApplication::translate(
        "frmAccuracy", "How many readings of each light are averaged, after a few to settle"));
    spnTicks_->setObjectName(QStringLiteral("spnTicks"));
    spnTicks_->setRange(1, 1000);
    spnTicks_->setValue(kDefaultAccuracyTicks);
    how->addWidget(spnTicks_);
    cmbRange_ = new QComboBox(this);
    cmbRange_->setObjectName(QStringLiteral("cmbRange"));
    cmbRange_->addItems(
        {QCoreApplication::translate("frmAccuracy", "Low range"),
         QCoreApplication::translate("frmAccuracy", "High range"),
         QCoreApplication::translate("frmAccuracy", "Low range, high sensitivity")});
    cmbRange_->setCurrentIndex(kWorkbenchRange);
    cmbRange_->setToolTip(
        QCoreApplication::translate("frmAccuracy",
                                    "The range the lights are measured in, and the range "
                                    "whose transform a fit replaces"));
    how->addWidget(cmbRange_);
    how->addStretch(1);
    cmdMeasure_ = new QPushButton(QCoreApplication::translate("frmAccuracy", "&Measure"), this);
    cmdMeasure_->setObjectName(QStringLiteral("cmdMeasure"));
    cmdMeasure_->setToolTip(
        QCoreApplication::translate("frmAccuracy", "Measure each test light in turn"));
    how->addWidget(cmdMeasure_);
    cmdStop_ = new QPushButton(QCoreApplication::translate("frmAccuracy", "S&top"), this);
    cmdStop_->setObjectName(QStringLiteral("cmdStop"));
    cmdStop_->setToolTip(QCoreApplication::translate(
        "frmAccuracy", "Stop the run; the lights measured so far stay"));
    cmdStop_->setEnabled(false);
    how->addWidget(cmdStop_);

    lblProgress_ = new QLabel(this);
    lblProgress_->setObjectName(QStringLiteral("lblProgress"));

    table_ = new QTableWidget(0, ColumnCount, this);
    table_->setObjectName(QStringLiteral("tblLights"));
    QStringList headers;
    // Titles are placed by column constant, not appended, so reordering the columns cannot shift a
    // title onto its neighbour. A new column needs its own line here, or its title stays empty.
    headers.resize(ColumnCount);
    headers[ColLight] = QCoreApplication::translate("frmAccuracy", "Light");
    headers[ColCheck] = QCoreApplication::translate("frmAccuracy", "Check");
    headers[ColWeight] = QCoreApplication::translate("frmAccuracy", "Weight");
    headers[ColHold] = QCoreApplication::translate("frmAccuracy", "Hold exact");
    headers[ColMustKeep] = QCoreApplication::translate("frmAccuracy", "Must keep");
    headers[ColRefX] = QCoreApplication::translate("frmAccuracy", "Ref x");
    headers[ColRefY] = QCoreApplication::translate("frmAccuracy", "Ref y");
    headers[ColRefCct] = QCoreApplication::translate("frmAccuracy", "Ref CCT");
    headers[ColRefDuv] = QCoreApplication::translate("frmAccuracy", "Ref Duv");
    headers[ColRefLux] = QCoreApplication::translate("frmAccuracy", "Ref lux");
    headers[ColX] = QCoreApplication::translate("frmAccuracy", "x");
    headers[ColY] = QCoreApplication::translate("frmAccuracy", "y");
    headers[ColCct] = QCoreApplication::translate("frmAccuracy", "CCT");
    headers[ColDuv] = QCoreApplication::translate("frmAccuracy", "Duv");
    headers[ColLux] = QCoreApplication::translate("frmAccuracy", "lux");
    headers[ColDx] = QCoreApplication::translate("frmAccuracy", "Δx");
    headers[ColDy] = QCoreApplication::translate("frmAccuracy", "Δy");
    headers[ColDuvPrime] = QCoreApplication::translate("frmAccuracy", "Δu′v′");
    headers[ColFitDuvPrime] = QCoreApplication::translate("frmAccuracy", "Δu′v′ fitted");
    headers[ColLeftOutDuvPrime] = QCoreApplication::translate("frmAccuracy", "Δu′v′ left out");
    headers[ColDCct] = QCoreApplication::translate("frmAccuracy", "ΔCCT");
    headers[ColFitDCct] = QCoreApplication::translate("frmAccuracy", "ΔCCT fitted");
    headers[ColDDuv] = QCoreApplication::translate("frmAccuracy", "ΔDuv");
    headers[ColLuxPct] = QCoreApplication::translate("frmAccuracy", "lux %");
    headers[ColFitLuxPct] = QCoreApplication::translate("frmAccuracy", "lux % fitted");
    table_->setHorizontalHeaderLabels(headers);
    // Works on the header items that setHorizontalHeaderLabels() has just made, so it must not be
    // called before that line.
    const auto tip = [this](int column, const QString& text) {
        table_->horizontalHeaderItem(column)->setToolTip(text);
    };
    tip(ColCheck,
        QCoreApplication::translate(
            "frmAccuracy", "A checking light: the fit never sees it, and is judged on it"));
    tip(ColWeight, QCoreApplication::translate(
                       "frmAccuracy",
                       "How much the light counts in the fit: 2 as if measured twice, 0 not at "
                       "all (double-click to change)"));
    tip(ColHold,
        QCoreApplication::translate("frmAccuracy",
                                    "The fit reads this light exactly, in X, Y and Z (at most 3), "
                                    "typically the product's white"));
    tip(ColMustKeep,
        QCoreApplication::translate("frmAccuracy",
                                    "Applying a fit that reads this light worse than the "
                                    "calibration asks first"));
    tip(ColDuvPrime,
        QCoreApplication::translate("frmAccuracy", "Through the calibration in force"));
    tip(ColFitDuvPrime,
        QCoreApplication::translate("frmAccuracy",
                                    "Through the fitted matrix; red where worse than the "
                                    "calibration"));
    tip(ColLeftOutDuvPrime,
        QCoreApplication::translate(
            "frmAccuracy",
            "A fitting light through the matrix fitted on the other fitting lights: "
            "what the fit does on a light it has not seen; red where worse than the "
            "calibration"));
    table_->setToolTip(QCoreApplication::translate(
        "frmAccuracy",
        "Each light: its reference, its reading and the errors; tick Check, Hold exact or Must "
        "keep, double-click a weight to change it"));
    // These triggers apply to the whole table, but a cell opens for editing only if its item is
    // editable, and showTable() gives that flag to the weight column alone.
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Room for the header and five lights at least, at the opening size too.
    table_->setMinimumHeight(table_->horizontalHeader()->sizeHint().height() +
                             5 * table_->verticalHeader()->defaultSectionSize() +
                             table_->horizontalScrollBar()->sizeHint().height());
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Carries a tick or an edited weight from the table into marks_, which is what the fit reads.
    // Calls such as setChecking() change the same items and so come through here too. showTable()
    // writes its cells with the table's signals blocked, which keeps this handler from answering
    // its own redraw.
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        const int row = item->row();
        // A row beyond the marks has nothing to store into, and indexing it would read past the
        // vector.
        if (row < 0 || row >= static_cast<int>(marks_.size()))
            return;
        Marks& m = marks_[static_cast<std::size_t>(row)];
        // Has a meaning for the three tick columns only; the weight is taken from the item's text
        // instead.
        const bool ticked = item->checkState() == Qt::Checked;
        switch (item->column()) {
            case ColCheck:
                m.checking = ticked;
                break;
            case ColHold:
                m.holdExact = ticked;
                break;
            case ColMustKeep:
                m.mustKeep = ticked;
                break;
            case ColWeight: {
                bool ok = false;
                const double w = item->text().trimmed().toDouble(&ok);
                // Writing the test as !(w >= 0.0) also catches NaN, for which each comparison is
                // false; infinity needs the separate check. So "0" and "2.5" pass, while "-1",
                // "nan", "inf" and an empty cell are refused.
                if (!ok || !(w >= 0.0) || !std::isfinite(w)) {
                    messages_.show(
                        QCoreApplication::translate("frmAccuracy",
                                                    "A light's weight is a number of 0 or more "
                                                    "(\"%1\" is not): the weight "
                                                    "stays %2.")
                            .arg(item->text(), QString::number(m.weight))
                            .toStdString(),
                        MessageButtons::Ok);
                    // Putting the old weight back changes the item again. Without the blocker that
                    // would run this handler a second time and refit for a weight that never
                    // changed.
                    const QSignalBlocker block(table_);
                    item->setText(QString::number(m.weight));
                    return;
                }
                m.weight = w;
                break;
            }
            default:
                return;
        }
        // Reached only after a mark was stored; the refused weight and the other columns have
        // returned above.
        markChanged();
    });

    auto* fitRow = new QHBoxLayout;
    auto* weightingLabel =
        new QLabel(QCoreApplication::translate("frmAccuracy", "&Weighting:"), this);
    fitRow->addWidget(weightingLabel);
    cmbWeighting_ = new QComboBox(this);
    weightingLabel->setBuddy(cmbWeighting_);
    cmbWeighting_->setToolTip(QCoreApplication::translate(
        "frmAccuracy",
        "How the fit weighs the lights' errors: relative to each light's "
        "brightness, or as measured"));
    cmbWeighting_->setObjectName(QStringLiteral("cmbWeighting"));
    // The order is relied on elsewhere: refit() takes index 0 as relative and anything else as
    // absolute, and setWeighting() selects by the same numbers. A new choice is not connected to a
    // refit; it counts from the next fit or change of a mark.
    cmbWeighting_->addItems(
        {QCoreApplication::translate("frmAccuracy", "Relative (dim lights count)"),
         QCoreApplication::translate("frmAccuracy", "Absolute (bright lights count most)")});
    fitRow->addWidget(cmbWeighting_);
    auto* fitButtons = new QHBoxLayout;
    cmdFit_ = new QPushButton(QCoreApplication::translate("frmAccuracy", "&Fit"), this);
    cmdFit_->setObjectName(QStringLiteral("cmdFit"));
    cmdFit_->setToolTip(QCoreApplication::translate(
        "frmAccuracy", "Fit a matrix on the lights ticked in the Fit column"));
    fitButtons->addWidget(cmdFit_);
    cmdApply_ = new QPushButton(QCoreApplication::translate("frmAccuracy", "A&pply"), this);
    cmdApply_->setObjectName(QStringLiteral("cmdApply"));
    cmdApply_->setToolTip(QCoreApplication::translate(
        "frmAccuracy", "Put the fitted matrix into the calibration editor's working copy"));
    // There is no matrix to apply yet; refit() enables the button when it gets one and the host
    // can take it.
    cmdApply_->setEnabled(false);
    fitButtons->addWidget(cmdApply_);
    cmdExport_ = new QPushButton(QCoreApplication::translate("frmAccuracy", "&Export…"), this);
    cmdExport_->setObjectName(QStringLiteral("cmdExport"));
    cmdExport_->setToolTip(QCoreApplication::translate(
        "frmAccuracy", "Write the table's readings and errors to a CSV file"));
    fitButtons->addWidget(cmdExport_);
    fitButtons->addStretch(1);
    auto* toleranceLabel =
        new QLabel(QCoreApplication::translate("frmAccuracy", "T&olerance Δu′v′:"), this);
    fitRow->addWidget(toleranceLabel);
    spnTolerance_ = new QDoubleSpinBox(this);
    toleranceLabel->setBuddy(spnTolerance_);
    spnTolerance_->setObjectName(QStringLiteral("spnTolerance"));
    // The decimals must be set before the value, because the spin box rounds a value to the
    // decimals it has. With Qt's default of two, 0.0040 would become 0.00.
    spnTolerance_->setDecimals(4);
    spnTolerance_->setRange(0.0, 0.05);
    spnTolerance_->setSingleStep(0.0005);
    spnTolerance_->setValue(kCheckingTolerance);
    spnTolerance_->setToolTip(QCoreApplication::translate(
        "frmAccuracy",
        "The checking tolerance: the circle around each reference on the "
        "diagram, and the count of lights within it in the summary"));
    fitRow->addWidget(spnTolerance_);
    fitRow->addStretch(1);

    lblSummary_ = new QLabel(this);
    lblSummary_->setObjectName(QStringLiteral("lblSummary"));
    lblSummary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblSummary_->setWordWrap(true);
    lblVerdict_ = new QLabel(this);
    lblVerdict_->setObjectName(QStringLiteral("lblVerdict"));
    lblVerdict_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblVerdict_->setWordWrap(true);
    lblMatrix_ = new QLabel(this);
    lblMatrix_->setObjectName(QStringLiteral("lblMatrix"));
    lblMatrix_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // showTable() pads the matrix entries to equal width with spaces, so the columns line up only
    // in a font of fixed pitch.
    lblMatrix_->setFont(QFont(QStringLiteral("Courier New")));

    diagram_ = new AccuracyDiagram(this);
    diagram_->setObjectName(QStringLiteral("picAccuracy"));
    // A sensor's errors are a few thousandths: drawn five times as long.
    diagram_->setMagnification(5.0);
    // Set by hand to the value the spin box started with, since the spin box is not yet connected
    // to the diagram.
    diagram_->setTolerance(kCheckingTolerance);
    diagram_->setToolTip(QCoreApplication::translate(
        "frmAccuracy",
        "Each light's error: an arrow from its reference to its reading, drawn "
        "five times as long; the circles are the checking tolerance"));

    auto* results = new QVBoxLayout;
    results->addLayout(fitRow);
    results->addLayout(fitButtons);
    results->addWidget(lblSummary_);
    results->addWidget(lblVerdict_);
    results->addWidget(lblMatrix_);
    results->addStretch(1);
    auto* bottom = new QHBoxLayout;
    // The stretch gives spare width to the texts, while the diagram keeps its own size at the top
    // right.
    bottom->addLayout(results, 1);
    bottom->addWidget(diagram_, 0, Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(how);
    layout->addWidget(lblProgress_);
    layout->addWidget(table_, 1);
    layout->addLayout(bottom);

    connect(cmdMeasure_, &QPushButton::clicked, this, [this] { measure(); });
    connect(cmdStop_, &QPushButton::clicked, this, [this] { stop(); });
    connect(cmdFit_, &QPushButton::clicked, this, [this] { fit(); });
    connect(cmdApply_, &QPushButton::clicked, this, [this] { apply(); });
    connect(cmdExport_, &QPushButton::clicked, this, [this] { exportClicked(); });
    connect(cmdImport_, &QPushButton::clicked, this, [this] { importClicked(); });
    // textEdited is sent for the user's typing only, not for setText(). So an import can fill the
    // field with names and keep its references, while the first edit by hand drops them and the
    // text itself counts again.
    connect(txtLights_, &QLineEdit::textEdited, this, [this] { imported_.clear(); });
    // The tolerance moves the circles and the counts of lights within it. It is no input of
    // compareFit(), so a redraw is enough and the fit stays as it is.
    connect(spnTolerance_, &QDoubleSpinBox::valueChanged, this, [this](double t) {
        diagram_->setTolerance(t);
        showTable();
    });
}

// Has to clear the imported lights itself, because setText() does not send textEdited. Otherwise
// measure() would go on using the import and ignore the new text.
void frmAccuracy::setLightsText(const QString& text) {
    imported_.clear();
    txtLights_->setText(text);
}

// The spin box holds the number to 1..1000, so 0 becomes 1 and 5000 becomes 1000.
void frmAccuracy::setTicks(int ticks) {
    spnTicks_->setValue(ticks);
}

// An index outside the list is ignored and the present choice stays. During a run the new choice
// does not touch the lights being measured, as the range was stored at the start.
void frmAccuracy::setRange(int range) {
    if (range >= 0 && range < cmbRange_->count())
        cmbRange_->setCurrentIndex(range);
}

void frmAccuracy::setWeighting(FitWeighting w) {
    cmbWeighting_->setCurrentIndex(w == FitWeighting::Relative ? 0 : 1);
}

// Ticks the table's item instead of writing marks_, so that the change takes the same way as a
// user's click, including the refit. Rows without a light are ignored; each existing row got its
// item from showTable().
void frmAccuracy::setChecking(int row, bool checking) {
    if (row >= 0 && row < table_->rowCount())
        table_->item(row, ColCheck)->setCheckState(checking ? Qt::Checked : Qt::Unchecked);
}

// The weight passes through text and the same check as a typed one: -1 brings up the message and
// the old weight returns. QString::number() keeps six significant digits, so 1.2345678 is stored
// as 1.23457.
void frmAccuracy::setWeight(int row, double weight) {
    if (row >= 0 && row < table_->rowCount())
        table_->item(row, ColWeight)->setText(QString::number(weight));
}

// Goes through the item like setChecking(), so a fit already shown is made again with the light
// held or released.
void frmAccuracy::setHoldExact(int row, bool hold) {
    if (row >= 0 && row < table_->rowCount())
        table_->item(row, ColHold)->setCheckState(hold ? Qt::Checked : Qt::Unchecked);
}

void frmAccuracy::setMustKeep(int row, bool keep) {
    if (row >= 0 && row < table_->rowCount())
        table_->item(row, ColMustKeep)->setCheckState(keep ? Qt::Checked : Qt::Unchecked);
}

// The spin box rounds to 4 decimals and limits to 0..0.05: 0.00126 becomes 0.0013 and 0.08 becomes
// 0.05. A value that differs from the present one also redraws the table and the diagram.
void frmAccuracy::setTolerance(double duvPrime) {
    spnTolerance_->setValue(duvPrime);
}

double frmAccuracy::tolerance() const {
    return spnTolerance_->value();
}

QString frmAccuracy::verdictText() const {
    return lblVerdict_->text();
}

// Reads and parses the whole file before anything is replaced. A file that does not open or parse
// gives a message and false, and leaves the earlier import and the text field as they were.
bool frmAccuracy::importReferences(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        messages_.show(QCoreApplication::translate("frmAccuracy", "Cannot read \"%1\": %2")
                           .arg(file, in.errorString())
                           .toStdString(),
                       MessageButtons::Ok);
        return false;
    }
    const QByteArray bytes = in.readAll();
    // The view points into bytes, which therefore has to stay alive and unchanged until the
    // parsing is done.
    const ReferenceImport parsed = parseReferenceCsv(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!parsed.error.empty()) {
        messages_.show(
            QCoreApplication::translate("frmAccuracy", "The reference file \"%1\" was not read: %2")
                .arg(file, QString::fromStdString(parsed.error))
                .toStdString(),
            MessageButtons::Ok);
        return false;
    }
    imported_.clear();
    QStringList names;
    for (const ReferenceRow& row : parsed.rows) {
        imported_.push_back({row.light, row.reference, {}});
        names << QString::fromStdString(row.light);
    }
    // The field shows the names only, for instance "Office;Window"; the references stay in
    // imported_, which measure() looks at before the text. Setting the text here does not clear
    // them, as it is not an edit by the user.
    txtLights_->setText(names.join(QLatin1Char(';')));
    lblProgress_->setText(
        QCoreApplication::translate("frmAccuracy",
                                    "%1 lights with their references from %2: each is "
                                    "asked for when measured.")
            .arg(imported_.size())
            .arg(file));
    return true;
}

// Starts a run and returns; true means started, not finished. The lights come from the import if
// there is one, else from the text, read as typed references for a real card or by the host's
// parser for the simulated one. A text that does not parse returns before the old results are
// cleared, so they stay on show.
bool frmAccuracy::measure() {
    if (run_)
        return false;
    // A copy, because the run takes its list by move; the import remains for the next press of
    // Measure.
    std::vector<TestLight> lights = imported_;
    if (lights.empty() && !host_.simulatedLights) {
        // A real card: the references typed as NAME=x,y,lux.
        const ReferenceImport typed = parseTypedReferences(txtLights_->text().toStdString());
        if (!typed.error.empty()) {
            messages_.show(
                QCoreApplication::translate("frmAccuracy",
                                            "Test lights: %1. Type each light with its reference "
                                            "meter's reading, NAME=x,y,lux, or "
                                            "import the meter's file.")
                    .arg(QString::fromStdString(typed.error))
                    .toStdString(),
                MessageButtons::Ok);
            return false;
        }
        for (const ReferenceRow& row : typed.rows)
            lights.push_back({row.light, row.reference, {}});
    }
    if (lights.empty()) {
        const TestLightsParse parsed = host_.simulatedLights(txtLights_->text().toStdString());
        if (!parsed.error.empty()) {
            messages_.show(QCoreApplication::translate("frmAccuracy", "Test lights: %1")
                               .arg(QString::fromStdString(parsed.error))
                               .toStdString(),
                           MessageButtons::Ok);
            return false;
        }
        lights = parsed.lights;
    }
    // Results of the last run go before the new one begins. The comparison is emptied along with
    // the matrix, since markChanged() and the verdict also look at its reason text and would
    // otherwise go on speaking of the old fit.
    readings_.clear();
    marks_.clear();
    matrix_.reset();
    comparison_ = {};
    cmdApply_->setEnabled(false);
    showTable();
    // Kept for the whole run and after it: the fit, the export and apply() belong to the range the
    // lights were read in, even when the user has since picked another one in the box.
    measuredRange_ = cmbRange_->currentIndex();
    if (host_.holdRange)
        host_.holdRange(measuredRange_);
    run_ = std::make_unique<AccuracyRun>(std::move(lights), spnTicks_->value(), measuredRange_);
    cmdMeasure_->setEnabled(false);
    cmdStop_->setEnabled(true);
    run_->start();
    lblProgress_->setText(progressText());
    // The question is put from the event loop, after measure() has returned, so that the caller is
    // not held up by an open message box.
    if (run_->waitingForUser())
        QTimer::singleShot(0, this, [this] { askForLight(); });
    return true;
}

// During a run this names the light being measured; after it, the count and the range. With
// neither a run nor readings the text is empty.
QString frmAccuracy::progressText() const {
    if (!run_)
        return readings_.empty()
                   ? QString()
                   : QCoreApplication::translate("frmAccuracy", "%1 lights measured in the %2.")
                         .arg(readings_.size())
                         .arg(cmbRange_->itemText(measuredRange_).toLower());
    // The limit keeps the index inside the list should current() stand past the last light.
    // Counting for the user starts at 1, so index 0 of 3 lights reads "1 of 3".
    const std::size_t i = std::min(run_->current(), run_->lights().size() - 1);
    return QCoreApplication::translate("frmAccuracy", "Measuring %1 (%2 of %3)…")
        .arg(QString::fromStdString(run_->lights()[i].name))
        .arg(i + 1)
        .arg(run_->lights().size());
}

// Asks the user to put the next light on the sensor and lets the run go on or stops it. As it is
// called by timer, the run may have ended or moved on in between, which the first test catches;
// asking_ prevents a second box over an open one.
void frmAccuracy::askForLight() {
    if (!run_ || !run_->waitingForUser() || asking_)
        return;
    // While the box is open addReading() passes readings over, so none taken before the light is
    // in place enters its average.
    asking_ = true;
    const std::string name = run_->lights()[run_->current()].name;
    const MessageAnswer answer =
        messages_.show(QCoreApplication::translate(
                           "frmAccuracy", "Set the light \"%1\" on the sensor, then press OK.")
                           .arg(QString::fromStdString(name))
                           .toStdString(),
                       MessageButtons::OkCancel);
    asking_ = false;
    // The run can end while the box waits, through stop() for example. The answer then has nothing
    // to act on, and run_ must not be dereferenced.
    if (!run_)
        return;
    if (answer == MessageAnswer::Ok)
        run_->lightSet();
    else
        stop();
}

// Feeds one reading of the sensor to the run. Most readings only add to the present light; the
// table is redrawn when the run moves to the next light, and the last one ends the run. Without a
// run, or while the user is being asked for a light, the reading is dropped.
void frmAccuracy::addReading(const Measurement& m) {
    if (!run_ || asking_)
        return;
    // Remembered before take(), as the change of this index is the sign that a light was
    // completed.
    const std::size_t before = run_->current();
    run_->take(m);
    // Tested before the index, because finishRun() destroys the run and nothing below may use it
    // afterwards.
    if (run_->done()) {
        finishRun();
        return;
    }
    if (run_->current() != before) {
        readings_ = run_->readings();
        showTable();
        lblProgress_->setText(progressText());
        if (run_->waitingForUser())
            QTimer::singleShot(0, this, [this] { askForLight(); });
    }
}

// The common end of a completed and a stopped run, so a stopped one keeps the lights it has
// measured. The readings are copied out before the run is destroyed, and the run is gone before
// the host is called, so a host that calls back finds this window idle.
void frmAccuracy::finishRun() {
    readings_ = run_->readings();
    run_.reset();
    // Every light is a fitting light of weight 1 until the user marks it:
    // a fit is judged on each light left out in turn, and on the lights the
    // user marks for checking.
    marks_.assign(readings_.size(), Marks{});
    // An empty range gives back the hold that measure() placed; it has to happen on each way out
    // of a run.
    if (host_.holdRange)
        host_.holdRange(std::nullopt);
    if (host_.runEnded)
        host_.runEnded();
    // Told after runEnded, and only when at least one light was measured. A stopped run passes on
    // its shorter list in the same way.
    if (host_.runMeasured && !readings_.empty())
        host_.runMeasured(measuredRange_, readings_);
    cmdMeasure_->setEnabled(true);
    cmdStop_->setEnabled(false);
    showTable();
    // With run_ already reset, progressText() now gives the closing line with the count of lights
    // instead of "Measuring…".
    lblProgress_->setText(progressText());
}

// A closed window must not leave a run behind, because the host would go on holding the range for
// it. Without a run stop() does nothing.
void frmAccuracy::closeEvent(QCloseEvent* event) {
    stop();
    QWidget::closeEvent(event);
}

void frmAccuracy::stop() {
    if (!run_)
        return;
    finishRun();
}

// Joins each reading with its marks into the form compareFit() takes, in the order of the table.
// That order matters: showTable() matches the comparison's lights to its rows by index.
std::vector<FitLight> frmAccuracy::fitLights() const {
    std::vector<FitLight> lights;
    for (std::size_t i = 0; i < readings_.size(); ++i) {
        // A reading without stored marks counts as a fitting light with default marks rather than
        // reading past the vector.
        const Marks m = i < marks_.size() ? marks_[i] : Marks{};
        FitLight l = fitLight(readings_[i], m.checking);
        l.weight = m.weight;
        l.holdExact = m.holdExact;
        l.mustKeep = m.mustKeep;
        lights.push_back(std::move(l));
    }
    return lights;
}

bool frmAccuracy::fit() {
    return refit(true);
}

// Fits the lights as they are marked now, compares the fit with the calibration and redraws. tell
// is true for the Fit button and false after a change of a mark, so that ticking boxes does not
// raise a message each time. The verdict label is updated in both cases.
bool frmAccuracy::refit(bool tell) {
    const FitWeighting weighting =
        cmbWeighting_->currentIndex() == 0 ? FitWeighting::Relative : FitWeighting::Absolute;
    comparison_ = compareFit(fitLights(), weighting);
    matrix_ = comparison_.fit.matrix;
    // A matrix alone is not enough: without the host's function there is nowhere to put it. A
    // failed refit also disables the button again.
    cmdApply_->setEnabled(matrix_ && static_cast<bool>(host_.applyMatrix));
    showTable();
    if (!matrix_ && tell)
        messages_.show(QCoreApplication::translate("frmAccuracy", "No matrix was fitted: %1")
                           .arg(QString::fromStdString(comparison_.fit.why))
                           .toStdString(),
                       MessageButtons::Ok);
    return static_cast<bool>(matrix_);
}

// Decides between a new fit and a plain redraw. A reason text without a matrix means that a fit
// was tried and failed; it is tried again too, since the changed mark may be just what it lacked.
void frmAccuracy::markChanged() {
    // A fit shown follows the marks; without one nothing is fitted yet.
    if (matrix_ || !comparison_.fit.why.empty())
        refit(false);
    else
        showTable();
}

// Hands the fitted matrix to the host and returns the host's answer. Only a fit judged worse than
// the calibration asks first, with the verdict as part of the question; any answer but OK leaves
// everything unchanged and returns false.
bool frmAccuracy::apply() {
    if (!matrix_ || !host_.applyMatrix)
        return false;
    if (comparison_.worse) {
        std::string verdict = fitVerdict(comparison_);
        // The verdict becomes the first paragraph of the question, so it gets a full stop unless
        // it is empty or has one.
        if (!verdict.empty() && verdict.back() != '.')
            verdict += '.';
        const std::string question =
            verdict + "\r\n\r\n" +
            QCoreApplication::translate(
                "frmAccuracy",
                "Apply the fitted matrix all the same? It goes into the calibration editor's "
                "working copy for range %1 and into the calibration in force; the card and the "
                "calibration file change only when written from the editor.")
                .arg(measuredRange_)
                .toStdString();
        if (messages_.show(question, MessageButtons::OkCancel) != MessageAnswer::Ok) {
            lblProgress_->setText(
                QCoreApplication::translate("frmAccuracy", "The fitted matrix was not applied."));
            return false;
        }
    }
    // The matrix goes to the range it was measured in, not to the one now selected in the box.
    return host_.applyMatrix(measuredRange_, *matrix_);
}

// Redraws all that depends on the readings, marks, fit and tolerance: rows, summary, matrix,
// verdict and, at the end, the diagram. It changes no result itself, so it can be called after
// each change of that state.
void frmAccuracy::showTable() {
    // Filling cells changes items. Unblocked, each change would reach the itemChanged handler,
    // which calls back into this method through markChanged().
    const QSignalBlocker block(table_);
    // Lights that arrive during a run get default marks here, and the marks of earlier rows stay.
    // The loop below indexes marks_ by row and needs the two to be equally long.
    marks_.resize(readings_.size());
    table_->setRowCount(static_cast<int>(readings_.size()));
    // The comparison is read by row, so it is used only while it covers exactly the lights shown.
    // When five were fitted and a sixth has arrived, the fitted columns stay empty until the next
    // fit.
    const bool compared = matrix_ && comparison_.lights.size() == readings_.size();
    const double tolerance = spnTolerance_->value();
    int counted = 0, withinCalibration = 0, withinFit = 0;
    std::vector<AccuracyErrors> all;
    const QColor worse(0xc0, 0x00, 0x00);
    for (std::size_t i = 0; i < readings_.size(); ++i) {
        const LightReading& r = readings_[i];
        const Marks& marks = marks_[i];
        const int row = static_cast<int>(i);
        // Makes the cell's item on first use and reuses it on later redraws. New cells can be
        // selected but not edited; the columns that take input change their flags afterwards.
        const auto itemAt = [&](int column) {
            auto* item = table_->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                table_->setItem(row, column, item);
            }
            return item;
        };
        const auto set = [&](int column, const QString& text, bool red = false) {
            auto* item = itemAt(column);
            item->setText(text);
            if (column != ColLight)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Items are reused, so a cell that was red before has to lose its colour explicitly.
            // An empty variant removes it, and the text takes the palette's colour again.
            if (red)
                item->setForeground(worse);
            else
                item->setData(Qt::ForegroundRole, QVariant());
        };
        const auto mark = [&](int column, bool ticked) {
            auto* item = itemAt(column);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        };
        const LightComparison* light = compared ? &comparison_.lights[i] : nullptr;
        // The name turns red when the fit is worse on the light in either test, fitted with it or
        // with it left out, while the two value columns each turn red for their own.
        const bool lightWorse = light && (light->fitWorse || light->leftOutWorse);
        set(ColLight,
            QString::fromStdString(r.name) +
                (r.valid ? QString()
                         : QCoreApplication::translate("frmAccuracy", " (not reliable)")),
            lightWorse);
        table_->item(row, ColLight)
            ->setToolTip(!r.valid ? QCoreApplication::translate(
                                        "frmAccuracy",
                                        "A channel was cut off at the top of the range "
                                        "or read 0: the reading does not stand for the "
                                        "light. Left out of the summaries and the fit.")
                         : lightWorse ? QCoreApplication::translate(
                                            "frmAccuracy",
                                            "The fit reads this light worse than the "
                                            "calibration in force")
                                      : QString());
        mark(ColCheck, marks.checking);
        set(ColWeight, QString::number(marks.weight));
        itemAt(ColWeight)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        mark(ColHold, marks.holdExact);
        mark(ColMustKeep, marks.mustKeep);
        const std::optional<AccuracyErrors> e = accuracyErrors(r.reference, r.xyz);
        // Without errors to show, the name and the marks remain and the other columns are blanked,
        // as they may hold values of an earlier redraw. The light then enters neither the counts
        // nor the summary.
        if (!e) {
            for (int c = ColRefX; c < ColumnCount; ++c)
                set(c, {});
            continue;
        }
        set(ColRefX, fixed(e->reference.x, 4));
        set(ColRefY, fixed(e->reference.y, 4));
        set(ColRefCct, fixed(e->reference.cct, 0));
        set(ColRefDuv, fixed(e->reference.duv, 4));
        set(ColRefLux, fixed(e->reference.lux, 1));
        set(ColX, fixed(e->reading.x, 4));
        set(ColY, fixed(e->reading.y, 4));
        set(ColCct, fixed(e->reading.cct, 0));
        set(ColDuv, fixed(e->reading.duv, 4));
        set(ColLux, fixed(e->reading.lux, 1));
        set(ColDx, fixed(e->dx, 4, true));
        set(ColDy, fixed(e->dy, 4, true));
        set(ColDuvPrime, fixed(e->duvPrime, 4));
        set(ColDCct, fixed(e->dCct, 0, true));
        set(ColDDuv, fixed(e->dDuv, 4, true));
        set(ColLuxPct, fixed(e->luxErrorPct, 1, true));
        // Either may be missing even after a fit, and its cells are then left empty rather than
        // shown as 0.
        const AccuracyErrors* after = light && light->fitted ? &*light->fitted : nullptr;
        const AccuracyErrors* leftOut = light && light->leftOut ? &*light->leftOut : nullptr;
        set(ColFitDuvPrime, after ? fixed(after->duvPrime, 4) : QString(),
            light && light->fitWorse);
        set(ColLeftOutDuvPrime, leftOut ? fixed(leftOut->duvPrime, 4) : QString(),
            light && light->leftOutWorse);
        set(ColFitDCct, after ? fixed(after->dCct, 0, true) : QString());
        set(ColFitLuxPct, after ? fixed(after->luxErrorPct, 1, true) : QString());
        // Only valid readings are counted, although the others keep their row. The limit itself is
        // within: at a tolerance of 0.0040, errors of 0.0031, 0.0040 and 0.0052 give 2 of 3.
        if (r.valid) {
            all.push_back(*e);
            ++counted;
            withinCalibration += e->duvPrime <= tolerance ? 1 : 0;
            withinFit += after && after->duvPrime <= tolerance ? 1 : 0;
        }
    }

    QStringList summary;
    if (!readings_.empty()) {
        summary << summaryLine(
            QCoreApplication::translate("frmAccuracy", "Calibration, all lights"), all);
        const auto unreliable = std::count_if(readings_.begin(), readings_.end(),
                                              [](const LightReading& r) { return !r.valid; });
        if (unreliable > 0)
            summary << QCoreApplication::translate(
                           "frmAccuracy",
                           "%1 not reliable, left out: a channel cut off or at 0 "
                           "(try another range or illuminance)")
                           .arg(unreliable == 1
                                    ? QCoreApplication::translate("frmAccuracy", "1 light")
                                    : QCoreApplication::translate("frmAccuracy", "%1 lights")
                                          .arg(unreliable));
        // The number of counted lights is the base for both figures, so the calibration and the
        // fit are measured against the same total.
        QString within =
            QCoreApplication::translate(
                "frmAccuracy", "Within the tolerance Δu′v′ %1: %2 of %3 with the calibration")
                .arg(tolerance, 0, 'f', 4)
                .arg(withinCalibration)
                .arg(counted);
        if (compared)
            within += QCoreApplication::translate("frmAccuracy", ", %1 with the fitted matrix")
                          .arg(withinFit);
        summary << within;
    }
    if (compared) {
        if (!comparison_.advice.empty())
            summary << QString::fromStdString(comparison_.advice);
        // Three views of the same fit, each against the calibration: on lights kept out by the
        // user, on fitting lights left out one at a time, and on the lights it was made from. The
        // last says least about a new light, as the fit has already seen those.
        summary << setLine(QCoreApplication::translate("frmAccuracy", "Checking lights"),
                           comparison_.checking)
                << setLine(QCoreApplication::translate("frmAccuracy",
                                                       "Fitting lights, each left out in turn"),
                           comparison_.leaveOneOut)
                << setLine(QCoreApplication::translate("frmAccuracy", "Fitting lights, fitted on"),
                           comparison_.fitting);
        QString m = QCoreApplication::translate(
                        "frmAccuracy", "Fitted matrix, range %1 (X, Y, Z from red, green, blue):")
                        .arg(measuredRange_);
        // One line for each row of the matrix, with seven significant digits right-aligned in 12
        // characters: 1234.5678 becomes "1234.568" after four spaces.
        for (const auto& row : *matrix_)
            m += QStringLiteral("\n%1 %2 %3")
                     .arg(row[0], 12, 'g', 7)
                     .arg(row[1], 12, 'g', 7)
                     .arg(row[2], 12, 'g', 7);
        lblMatrix_->setText(m);
    } else {
        lblMatrix_->clear();
    }
    lblSummary_->setText(summary.join(QLatin1Char('\n')));
    // A fit that failed has no matrix but gives a reason, and the verdict is shown for it too.
    // Before the first fit of a run both are missing and the label is empty.
    const bool judged = compared || !comparison_.fit.why.empty();
    lblVerdict_->setText(judged ? QString::fromStdString(fitVerdict(comparison_)) : QString());
    // A fit that is worse is said in bold red, a red that stands out from
    // the window's colour in a light or a dark palette.
    const bool fitWorse = compared && comparison_.worse;
    QFont font = lblVerdict_->font();
    font.setBold(fitWorse);
    lblVerdict_->setFont(font);
    // Starts from the window's palette on each redraw, so the red of an earlier, worse fit does
    // not stick to a later one.
    QPalette pal = palette();
    if (fitWorse)
        pal.setColor(QPalette::WindowText, pal.color(QPalette::Window).lightnessF() < 0.5
                                               ? QColor(255, 110, 110)
                                               : QColor(192, 0, 0));
    lblVerdict_->setPalette(pal);
    showDiagram();
}

// Gives the diagram one point pair per light, from reference to reading in u′v′, and a second set
// through the fitted matrix if there is one. Lights whose errors cannot be worked out are left out
// of both.
void frmAccuracy::showDiagram() {
    std::vector<AccuracyPoint> points, fitted;
    for (std::size_t i = 0; i < readings_.size(); ++i) {
        const LightReading& r = readings_[i];
        const std::optional<AccuracyErrors> e = accuracyErrors(r.reference, r.xyz);
        if (!e)
            continue;
        const bool checking = i < marks_.size() && marks_[i].checking;
        points.push_back(
            {r.name, e->reference.up, e->reference.vp, e->reading.up, e->reading.vp, checking});
        // Worked out afresh from the light's channels, not taken from comparison_, so these arrows
        // follow the matrix for each light in readings_.
        if (matrix_)
            if (const auto after = accuracyErrors(r.reference, applyMatrix(*matrix_, r.channels)))
                fitted.push_back({r.name, after->reference.up, after->reference.vp,
                                  after->reading.up, after->reading.vp, checking});
    }
    diagram_->setPoints(std::move(points));
    diagram_->setFittedPoints(std::move(fitted));
}

QString frmAccuracy::summaryText() const {
    return lblSummary_->text();
}

// Writes the readings and errors, and after an empty line the matrix with its range if one is
// fitted. Lights without errors have no row, and one that is not reliable is marked as such in its
// name. False comes with a message.
bool frmAccuracy::exportCsv(const QString& file) {
    std::vector<std::pair<std::string, AccuracyErrors>> rows;
    for (const LightReading& r : readings_)
        if (const auto e = accuracyErrors(r.reference, r.xyz))
            rows.emplace_back(r.valid ? r.name : r.name + " (not reliable)", *e);
    std::string text = accuracyCsv(rows);
    if (matrix_) {
        text += '\n';
        text += matrixCsv(*matrix_, measuredRange_);
    }
    // QSaveFile writes to a temporary file and replaces the target at commit(). If opening,
    // writing or committing fails, a file already at that path keeps its content. A short write
    // counts as a failure too, hence the comparison of sizes.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !out.commit()) {
        messages_.show(QCoreApplication::translate("frmAccuracy", "Cannot write \"%1\": %2")
                           .arg(file, out.errorString())
                           .toStdString(),
                       MessageButtons::Ok);
        return false;
    }
    return true;
}

// Asks for the path through the host's chooser if it has one, else through Qt's dialog. An empty
// path means the user cancelled. exportCsv() reports a failure itself, so its result is not needed
// here.
void frmAccuracy::exportClicked() {
    const QString title = QCoreApplication::translate("frmAccuracy", "Export the accuracy table");
    const QString filter = QCoreApplication::translate("frmAccuracy", "CSV files (*.csv)");
    const QString file = host_.chooseSaveFile
                             ? host_.chooseSaveFile(title, filter)
                             : QFileDialog::getSaveFileName(this, title, QString(), filter);
    if (!file.isEmpty())
        exportCsv(file);
}

// Picks the file in the same way as exportClicked() and leaves both reading and error messages to
// importReferences(). Cancelling keeps the present lights.
void frmAccuracy::importClicked() {
    const QString title =
        QCoreApplication::translate("frmAccuracy", "Import a reference meter's file");
    const QString filter =
        QCoreApplication::translate("frmAccuracy", "CSV files (*.csv);;All files (*)");
    const QString file = host_.chooseOpenFile
                             ? host_.chooseOpenFile(title, filter)
                             : QFileDialog::getOpenFileName(this, title, QString(), filter);
    if (!file.isEmpty())
        importReferences(file);
}

}  // namespace chroma
