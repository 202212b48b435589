#include "frmAccuracy.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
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

QString fixed(const std::optional<double>& v, int decimals, bool sign = false) {
    if (!v || !std::isfinite(*v))
        return {};
    QString text = QString::number(*v, 'f', decimals);
    if (sign && *v > 0.0)
        text.prepend(QLatin1Char('+'));
    return text;
}

QString summaryLine(const QString& what, const std::vector<AccuracyErrors>& errors) {
    const std::optional<AccuracySummary> s = summarize(errors);
    if (!s)
        return what + QStringLiteral(": no lights");
    QString text = QStringLiteral("%1 (%2 %3): mean Δu′v′ %4, max %5")
                       .arg(what)
                       .arg(s->lights)
                       .arg(s->lights == 1 ? QStringLiteral("light") : QStringLiteral("lights"))
                       .arg(s->meanDuvPrime, 0, 'f', 4)
                       .arg(s->maxDuvPrime, 0, 'f', 4);
    if (s->meanAbsDCct)
        text += QStringLiteral(", mean |ΔCCT| %1 K").arg(*s->meanAbsDCct, 0, 'f', 0);
    if (s->maxAbsLuxErrorPct)
        text += QStringLiteral(", max |lux error| %1 %").arg(*s->maxAbsLuxErrorPct, 0, 'f', 1);
    return text;
}

}  // namespace

frmAccuracy::frmAccuracy(MessageBoxes& messages, AccuracyHost host, QWidget* parent)
    : QWidget(parent, Qt::Window), messages_(messages), host_(std::move(host)) {
    setWindowTitle(QStringLiteral("Accuracy"));
    buildControls();
    if (host_.simulatedLights)
        txtLights_->setText(QStringLiteral("A;D65;D50;F2;F11;LED3000;LED6000;F7;F12;4000K"));
}

frmAccuracy::~frmAccuracy() = default;

void frmAccuracy::buildControls() {
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Test lights:"), this));
    txtLights_ = new QLineEdit(this);
    txtLights_->setObjectName(QStringLiteral("txtLights"));
    txtLights_->setToolTip(
        QStringLiteral("On the simulated card: lights such as A;D65;F11@300lx. With a real "
                       "card: each light with its reference meter's reading, "
                       "Office=0.3805,0.3769,412;Window=0.3127,0.3290,800, or import the "
                       "meter's file."));
    top->addWidget(txtLights_, 1);
    cmdImport_ = new QPushButton(QStringLiteral("Import references…"), this);
    cmdImport_->setObjectName(QStringLiteral("cmdImport"));
    top->addWidget(cmdImport_);
    top->addWidget(new QLabel(QStringLiteral("Readings per light:"), this));
    spnTicks_ = new QSpinBox(this);
    spnTicks_->setObjectName(QStringLiteral("spnTicks"));
    spnTicks_->setRange(1, 1000);
    spnTicks_->setValue(kDefaultAccuracyTicks);
    top->addWidget(spnTicks_);
    cmbRange_ = new QComboBox(this);
    cmbRange_->setObjectName(QStringLiteral("cmbRange"));
    cmbRange_->addItems({QStringLiteral("Low range"), QStringLiteral("High range"),
                         QStringLiteral("Low range, high sensitivity")});
    cmbRange_->setCurrentIndex(kWorkbenchRange);
    cmbRange_->setToolTip(
        QStringLiteral("The range the lights are measured in, and the range "
                       "whose transform a fit replaces"));
    top->addWidget(cmbRange_);
    cmdMeasure_ = new QPushButton(QStringLiteral("Measure"), this);
    cmdMeasure_->setObjectName(QStringLiteral("cmdMeasure"));
    top->addWidget(cmdMeasure_);
    cmdStop_ = new QPushButton(QStringLiteral("Stop"), this);
    cmdStop_->setObjectName(QStringLiteral("cmdStop"));
    cmdStop_->setEnabled(false);
    top->addWidget(cmdStop_);

    lblProgress_ = new QLabel(this);
    lblProgress_->setObjectName(QStringLiteral("lblProgress"));

    table_ = new QTableWidget(0, ColumnCount, this);
    table_->setObjectName(QStringLiteral("tblLights"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Light"),
                                       QStringLiteral("Fit"),
                                       QStringLiteral("Ref x"),
                                       QStringLiteral("Ref y"),
                                       QStringLiteral("Ref CCT"),
                                       QStringLiteral("Ref Duv"),
                                       QStringLiteral("Ref lux"),
                                       QStringLiteral("x"),
                                       QStringLiteral("y"),
                                       QStringLiteral("CCT"),
                                       QStringLiteral("Duv"),
                                       QStringLiteral("lux"),
                                       QStringLiteral("Δx"),
                                       QStringLiteral("Δy"),
                                       QStringLiteral("Δu′v′"),
                                       QStringLiteral("ΔCCT"),
                                       QStringLiteral("ΔDuv"),
                                       QStringLiteral("lux %"),
                                       QStringLiteral("Δu′v′ fitted"),
                                       QStringLiteral("ΔCCT fitted"),
                                       QStringLiteral("lux % fitted")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() != ColFit || item->row() >= static_cast<int>(fitting_.size()))
            return;
        fitting_[static_cast<std::size_t>(item->row())] = item->checkState() == Qt::Checked;
    });

    auto* fitRow = new QHBoxLayout;
    fitRow->addWidget(new QLabel(QStringLiteral("Weighting:"), this));
    cmbWeighting_ = new QComboBox(this);
    cmbWeighting_->setObjectName(QStringLiteral("cmbWeighting"));
    cmbWeighting_->addItems({QStringLiteral("Relative (dim lights count)"),
                             QStringLiteral("Absolute (bright lights count most)")});
    fitRow->addWidget(cmbWeighting_);
    cmdFit_ = new QPushButton(QStringLiteral("Fit"), this);
    cmdFit_->setObjectName(QStringLiteral("cmdFit"));
    cmdFit_->setToolTip(QStringLiteral("Fit a matrix on the lights ticked in the Fit column"));
    fitRow->addWidget(cmdFit_);
    cmdApply_ = new QPushButton(QStringLiteral("Apply"), this);
    cmdApply_->setObjectName(QStringLiteral("cmdApply"));
    cmdApply_->setToolTip(
        QStringLiteral("Put the fitted matrix into the calibration editor's working copy"));
    cmdApply_->setEnabled(false);
    fitRow->addWidget(cmdApply_);
    cmdExport_ = new QPushButton(QStringLiteral("Export…"), this);
    cmdExport_->setObjectName(QStringLiteral("cmdExport"));
    fitRow->addWidget(cmdExport_);
    fitRow->addStretch(1);

    lblSummary_ = new QLabel(this);
    lblSummary_->setObjectName(QStringLiteral("lblSummary"));
    lblSummary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblSummary_->setWordWrap(true);
    lblMatrix_ = new QLabel(this);
    lblMatrix_->setObjectName(QStringLiteral("lblMatrix"));
    lblMatrix_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblMatrix_->setFont(QFont(QStringLiteral("Courier New")));

    diagram_ = new AccuracyDiagram(this);
    diagram_->setObjectName(QStringLiteral("picAccuracy"));
    // A sensor's errors are a few thousandths: drawn five times as long.
    diagram_->setMagnification(5.0);
    diagram_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* results = new QVBoxLayout;
    results->addLayout(fitRow);
    results->addWidget(lblSummary_);
    results->addWidget(lblMatrix_);
    results->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(results, 1);
    bottom->addWidget(diagram_, 0, Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblProgress_);
    layout->addWidget(table_, 1);
    layout->addLayout(bottom);

    connect(cmdMeasure_, &QPushButton::clicked, this, [this] { measure(); });
    connect(cmdStop_, &QPushButton::clicked, this, [this] { stop(); });
    connect(cmdFit_, &QPushButton::clicked, this, [this] { fit(); });
    connect(cmdApply_, &QPushButton::clicked, this, [this] { apply(); });
    connect(cmdExport_, &QPushButton::clicked, this, [this] { exportClicked(); });
    connect(cmdImport_, &QPushButton::clicked, this, [this] { importClicked(); });
    connect(txtLights_, &QLineEdit::textEdited, this, [this] { imported_.clear(); });
}

void frmAccuracy::setLightsText(const QString& text) {
    imported_.clear();
    txtLights_->setText(text);
}

void frmAccuracy::setTicks(int ticks) {
    spnTicks_->setValue(ticks);
}

void frmAccuracy::setRange(int range) {
    if (range >= 0 && range < cmbRange_->count())
        cmbRange_->setCurrentIndex(range);
}

void frmAccuracy::setWeighting(FitWeighting w) {
    cmbWeighting_->setCurrentIndex(w == FitWeighting::Relative ? 0 : 1);
}

void frmAccuracy::setFitting(int row, bool fitting) {
    if (row < 0 || row >= table_->rowCount())
        return;
    table_->item(row, ColFit)->setCheckState(fitting ? Qt::Checked : Qt::Unchecked);
}

bool frmAccuracy::importReferences(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        messages_.show(
            "Cannot read \"" + file.toStdString() + "\": " + in.errorString().toStdString(),
            MessageButtons::Ok);
        return false;
    }
    const QByteArray bytes = in.readAll();
    const ReferenceImport parsed = parseReferenceCsv(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!parsed.error.empty()) {
        messages_.show(
            "The reference file \"" + file.toStdString() + "\" was not read: " + parsed.error,
            MessageButtons::Ok);
        return false;
    }
    imported_.clear();
    QStringList names;
    for (const ReferenceRow& row : parsed.rows) {
        imported_.push_back({row.light, row.reference, {}});
        names << QString::fromStdString(row.light);
    }
    txtLights_->setText(names.join(QLatin1Char(';')));
    lblProgress_->setText(QStringLiteral("%1 lights with their references from %2: each is "
                                         "asked for when measured.")
                              .arg(imported_.size())
                              .arg(file));
    return true;
}

bool frmAccuracy::measure() {
    if (run_)
        return false;
    std::vector<TestLight> lights = imported_;
    if (lights.empty() && !host_.simulatedLights) {
        // A real card: the references typed as NAME=x,y,lux.
        const ReferenceImport typed = parseTypedReferences(txtLights_->text().toStdString());
        if (!typed.error.empty()) {
            messages_.show("Test lights: " + typed.error +
                               ". Type each light with its reference meter's reading, "
                               "NAME=x,y,lux, or import the meter's file.",
                           MessageButtons::Ok);
            return false;
        }
        for (const ReferenceRow& row : typed.rows)
            lights.push_back({row.light, row.reference, {}});
    }
    if (lights.empty()) {
        const TestLightsParse parsed = host_.simulatedLights(txtLights_->text().toStdString());
        if (!parsed.error.empty()) {
            messages_.show("Test lights: " + parsed.error, MessageButtons::Ok);
            return false;
        }
        lights = parsed.lights;
    }
    readings_.clear();
    matrix_.reset();
    cmdApply_->setEnabled(false);
    showTable();
    measuredRange_ = cmbRange_->currentIndex();
    if (host_.holdRange)
        host_.holdRange(measuredRange_);
    run_ = std::make_unique<AccuracyRun>(std::move(lights), spnTicks_->value(), measuredRange_);
    cmdMeasure_->setEnabled(false);
    cmdStop_->setEnabled(true);
    run_->start();
    lblProgress_->setText(progressText());
    if (run_->waitingForUser())
        QTimer::singleShot(0, this, [this] { askForLight(); });
    return true;
}

QString frmAccuracy::progressText() const {
    if (!run_)
        return readings_.empty()
                   ? QString()
                   : QStringLiteral("%1 lights measured in the high range.").arg(readings_.size());
    const std::size_t i = std::min(run_->current(), run_->lights().size() - 1);
    return QStringLiteral("Measuring %1 (%2 of %3)…")
        .arg(QString::fromStdString(run_->lights()[i].name))
        .arg(i + 1)
        .arg(run_->lights().size());
}

void frmAccuracy::askForLight() {
    if (!run_ || !run_->waitingForUser() || asking_)
        return;
    asking_ = true;
    const std::string name = run_->lights()[run_->current()].name;
    const MessageAnswer answer = messages_.show(
        "Set the light \"" + name + "\" on the sensor, then press OK.", MessageButtons::OkCancel);
    asking_ = false;
    if (!run_)
        return;
    if (answer == MessageAnswer::Ok)
        run_->lightSet();
    else
        stop();
}

void frmAccuracy::addReading(const Measurement& m) {
    if (!run_ || asking_)
        return;
    const std::size_t before = run_->current();
    run_->take(m);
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

void frmAccuracy::finishRun() {
    readings_ = run_->readings();
    run_.reset();
    // Every other light is ticked for the fitting set, so that there is a
    // checking set to judge a fit on; the user ticks as he likes.
    fitting_.assign(readings_.size(), false);
    for (std::size_t i = 0; i < fitting_.size(); i += 2)
        fitting_[i] = true;
    if (host_.holdRange)
        host_.holdRange(std::nullopt);
    if (host_.runEnded)
        host_.runEnded();
    if (host_.runMeasured && !readings_.empty())
        host_.runMeasured(measuredRange_, readings_);
    cmdMeasure_->setEnabled(true);
    cmdStop_->setEnabled(false);
    showTable();
    lblProgress_->setText(progressText());
}

void frmAccuracy::closeEvent(QCloseEvent* event) {
    stop();
    QWidget::closeEvent(event);
}

void frmAccuracy::stop() {
    if (!run_)
        return;
    finishRun();
}

std::vector<std::string> frmAccuracy::fittingNames() const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < readings_.size() && i < fitting_.size(); ++i)
        if (fitting_[i])
            names.push_back(readings_[i].name);
    return names;
}

bool frmAccuracy::fit() {
    const std::vector<std::string> names = fittingNames();
    if (names.size() < 3) {
        messages_.show("Tick three lights or more in the Fit column: a 3 × 3 matrix needs them.",
                       MessageButtons::Ok);
        return false;
    }
    std::vector<ChannelSample> samples;
    for (const LightReading& r : readings_)
        if (r.valid && std::find(names.begin(), names.end(), r.name) != names.end())
            samples.push_back({r.channels, r.reference});
    if (samples.size() < 3) {
        messages_.show(
            "Of the ticked lights fewer than three read reliably: a 3 × 3 matrix "
            "needs three.",
            MessageButtons::Ok);
        return false;
    }
    const FitWeighting weighting =
        cmbWeighting_->currentIndex() == 0 ? FitWeighting::Relative : FitWeighting::Absolute;
    matrix_ = fitChannelMatrix(samples, weighting);
    if (!matrix_) {
        messages_.show(
            "The ticked lights do not determine a matrix: tick lights of different "
            "colours.",
            MessageButtons::Ok);
        cmdApply_->setEnabled(false);
        showTable();
        return false;
    }
    cmdApply_->setEnabled(static_cast<bool>(host_.applyMatrix));
    showTable();
    return true;
}

bool frmAccuracy::apply() {
    if (!matrix_ || !host_.applyMatrix)
        return false;
    return host_.applyMatrix(measuredRange_, *matrix_);
}

void frmAccuracy::showTable() {
    const QSignalBlocker block(table_);
    fitting_.resize(readings_.size(), false);
    table_->setRowCount(static_cast<int>(readings_.size()));
    std::vector<AccuracyErrors> calibrationChecking, fittedChecking, calibrationFitting,
        fittedFitting;
    for (std::size_t i = 0; i < readings_.size(); ++i) {
        const LightReading& r = readings_[i];
        const int row = static_cast<int>(i);
        const auto set = [&](int column, const QString& text) {
            auto* item = table_->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                table_->setItem(row, column, item);
            }
            item->setText(text);
            if (column != ColLight)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        };
        set(ColLight, QString::fromStdString(r.name) +
                          (r.valid ? QString() : QStringLiteral(" (not reliable)")));
        table_->item(row, ColLight)
            ->setToolTip(r.valid ? QString()
                                 : QStringLiteral("A channel was cut off at the top of the range "
                                                  "or read 0: the reading does not stand for the "
                                                  "light. Left out of the summaries and the fit."));
        auto* fitItem = table_->item(row, ColFit);
        if (!fitItem) {
            fitItem = new QTableWidgetItem;
            fitItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            table_->setItem(row, ColFit, fitItem);
        }
        fitItem->setCheckState(fitting_[i] ? Qt::Checked : Qt::Unchecked);
        const std::optional<AccuracyErrors> e = accuracyErrors(r.reference, r.xyz);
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
        if (r.valid)
            (fitting_[i] ? calibrationFitting : calibrationChecking).push_back(*e);
        std::optional<AccuracyErrors> after;
        if (matrix_)
            after = accuracyErrors(r.reference, applyMatrix(*matrix_, r.channels));
        set(ColFitDuvPrime, after ? fixed(after->duvPrime, 4) : QString());
        set(ColFitDCct, after ? fixed(after->dCct, 0, true) : QString());
        set(ColFitLuxPct, after ? fixed(after->luxErrorPct, 1, true) : QString());
        if (after && r.valid)
            (fitting_[i] ? fittedFitting : fittedChecking).push_back(*after);
    }

    QStringList summary;
    if (!readings_.empty()) {
        std::vector<AccuracyErrors> all = calibrationChecking;
        all.insert(all.end(), calibrationFitting.begin(), calibrationFitting.end());
        summary << summaryLine(QStringLiteral("Calibration, all lights"), all);
        const auto unreliable = std::count_if(readings_.begin(), readings_.end(),
                                              [](const LightReading& r) { return !r.valid; });
        if (unreliable > 0)
            summary << QStringLiteral(
                           "%1 not reliable, left out: a channel cut off or at 0 "
                           "(try another range or illuminance)")
                           .arg(unreliable == 1 ? QStringLiteral("1 light")
                                                : QStringLiteral("%1 lights").arg(unreliable));
    }
    if (matrix_) {
        summary << summaryLine(QStringLiteral("Calibration, checking set"), calibrationChecking)
                << summaryLine(QStringLiteral("Fitted matrix, checking set"), fittedChecking)
                << summaryLine(QStringLiteral("Fitted matrix, fitting set"), fittedFitting);
        QString m = QStringLiteral("Fitted matrix, range %1 (X, Y, Z from red, green, blue):")
                        .arg(measuredRange_);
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
    showDiagram();
}

void frmAccuracy::showDiagram() {
    std::vector<AccuracyPoint> points, fitted;
    for (std::size_t i = 0; i < readings_.size(); ++i) {
        const LightReading& r = readings_[i];
        const std::optional<AccuracyErrors> e = accuracyErrors(r.reference, r.xyz);
        if (!e)
            continue;
        const bool checking = !fitting_[i];
        points.push_back(
            {r.name, e->reference.u, e->reference.v, e->reading.u, e->reading.v, checking});
        if (matrix_)
            if (const auto after = accuracyErrors(r.reference, applyMatrix(*matrix_, r.channels)))
                fitted.push_back({r.name, after->reference.u, after->reference.v, after->reading.u,
                                  after->reading.v, checking});
    }
    diagram_->setPoints(std::move(points));
    diagram_->setFittedPoints(std::move(fitted));
}

QString frmAccuracy::summaryText() const {
    return lblSummary_->text();
}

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
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !out.commit()) {
        messages_.show(
            "Cannot write \"" + file.toStdString() + "\": " + out.errorString().toStdString(),
            MessageButtons::Ok);
        return false;
    }
    return true;
}

void frmAccuracy::exportClicked() {
    const QString title = QStringLiteral("Export the accuracy table");
    const QString filter = QStringLiteral("CSV files (*.csv)");
    const QString file = host_.chooseSaveFile
                             ? host_.chooseSaveFile(title, filter)
                             : QFileDialog::getSaveFileName(this, title, QString(), filter);
    if (!file.isEmpty())
        exportCsv(file);
}

void frmAccuracy::importClicked() {
    const QString title = QStringLiteral("Import a reference meter's file");
    const QString filter = QStringLiteral("CSV files (*.csv);;All files (*)");
    const QString file = host_.chooseOpenFile
                             ? host_.chooseOpenFile(title, filter)
                             : QFileDialog::getOpenFileName(this, title, QString(), filter);
    if (!file.isEmpty())
        importReferences(file);
}

}  // namespace chroma
