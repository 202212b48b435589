// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "frmSnapshots.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "MessageBoxes.h"
#include "NumberFormat.h"

namespace chroma {

namespace {

// Builds the window around a SnapshotStore and keeps its table in step with it: table row n stands
// for element n of store_.snapshots(), and edits go to the store by that row number. Handlers that
// may change the reference first save referenceKey(), then change the store, then redraw and
// compare the key, so that onReferenceChanged runs when the reference's content differs. refresh()
// redraws the whole table, while take() touches just the affected rows when it can tell which they
// are. Filling is done with the table's signals blocked, so code that fills or removes rows calls
// selectionChanged() itself when the buttons and the difference text may be out of date.
const char* const kNoTwo =
    QT_TRANSLATE_NOOP("frmSnapshots", "Select two snapshots to compare them.");
// Two entries in Qt's file dialog syntax, separated by ";;", used for both export and import.
// QT_TRANSLATE_NOOP only marks the text for the translation tools; the lookup happens where it is
// used.
const char* const kFilter = QT_TRANSLATE_NOOP("frmSnapshots", "CSV files (*.csv);;All files (*)");

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// A missing value and a value that formatPattern gives no text for both show as an en dash, so a
// cell is not left blank.
QString patterned(std::optional<double> value, const char* pattern) {
    if (!value)
        return QStringLiteral("\u2013");
    return qs(formatPattern(*value, pattern).value_or("\u2013"));
}

// Six significant digits, for values whose size depends on the light and the
// range (channels, X, Y, Z).
QString significant(double value) {
    // Zero and non-finite values are handled first, because the logarithm below has no usable
    // result for them.
    if (!std::isfinite(value) || value == 0.0)
        return qs(formatGeneral(value).value_or("\u2013"));
    // The number of decimals that leaves six digits in all. For 1234.5678 the floor of log10 is 3,
    // so digits is 2 and scale 100; 123456.78 rounds to 123457 and gives 1234.57. For
    // 0.00123456789 the floor is -3, digits is 8, and the result is 0.00123457.
    const double digits = 5.0 - std::floor(std::log10(std::fabs(value)));
    const double scale = std::pow(10.0, digits);
    return qs(formatGeneral(std::round(value * scale) / scale).value_or("\u2013"));
}

}  // namespace

// Qt::Window makes this a window of its own even when it has a parent. The widgets are made first,
// then the handlers are connected, and refresh() comes last because it needs the table, the
// buttons and the label.
frmSnapshots::frmSnapshots(MessageBoxes& messages, const QString& storeFile, QWidget* parent)
    : QWidget(parent, Qt::Window), messages_(messages), store_(messages, storeFile) {
    setWindowTitle(QCoreApplication::translate("frmSnapshots", "Snapshots"));

    tblSnapshots_ = new QTableWidget(0, ColumnCount, this);
    tblSnapshots_->setObjectName(QStringLiteral("tblSnapshots"));
    // The labels must stand in the order of enum Column, since fillRow() places its texts by those
    // numbers; a new column needs an entry in both and a text in fillRow().
    tblSnapshots_->setHorizontalHeaderLabels(
        {QCoreApplication::translate("frmSnapshots", "Label"),
         QCoreApplication::translate("frmSnapshots", "Time"),
         QCoreApplication::translate("frmSnapshots", "lux"), QStringLiteral("CCT"),
         QStringLiteral("Duv"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("u"),
         QStringLiteral("v"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"),
         QCoreApplication::translate("frmSnapshots", "Red"),
         QCoreApplication::translate("frmSnapshots", "Green"),
         QCoreApplication::translate("frmSnapshots", "Blue"),
         QCoreApplication::translate("frmSnapshots", "Range"),
         QCoreApplication::translate("frmSnapshots", "Flags"),
         QCoreApplication::translate("frmSnapshots", "Settings")});
    // Whole rows are selected because selectedRows() asks the selection model for complete rows; a
    // single selected cell would not be counted.
    tblSnapshots_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblSnapshots_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // These triggers apply to the whole table, but fillRow() gives the editable flag to the label
    // column alone, so an editor opens only there.
    tblSnapshots_->setEditTriggers(QAbstractItemView::DoubleClicked |
                                   QAbstractItemView::EditKeyPressed);
    tblSnapshots_->horizontalHeader()->setStretchLastSection(true);
    tblSnapshots_->setWordWrap(false);
    tblSnapshots_->horizontalHeader()->setDefaultSectionSize(76);
    tblSnapshots_->setColumnWidth(ColLabel, 140);
    tblSnapshots_->setColumnWidth(ColTime, 150);
    tblSnapshots_->setToolTip(QCoreApplication::translate(
        "frmSnapshots",
        "The kept readings: double-click a label to rename it; select two to see "
        "their differences below"));

    // The caption is looked up through a variable, which the translation tools cannot extract, so
    // the callers wrap their literals in QT_TRANSLATE_NOOP.
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QCoreApplication::translate("frmSnapshots", caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->installEventFilter(this);
        return b;
    };
    btnTake_ = button("btnTake", QT_TRANSLATE_NOOP("frmSnapshots", "&Take snapshot"));
    btnTake_->setToolTip(QCoreApplication::translate(
        "frmSnapshots", "Keep the main window's reading now as a snapshot (F5)"));
    btnDelete_ = button("btnDelete", QT_TRANSLATE_NOOP("frmSnapshots", "&Delete"));
    btnDelete_->setToolTip(QCoreApplication::translate(
        "frmSnapshots", "Delete the selected snapshots (Delete in the table)"));
    btnReference_ = button("btnReference", QT_TRANSLATE_NOOP("frmSnapshots", "Mark as &reference"));
    btnReference_->setToolTip(QCoreApplication::translate(
        "frmSnapshots",
        "Make the selected snapshot the reference the main window compares the "
        "live reading with, or unmark it"));
    btnExport_ = button("btnExport", QT_TRANSLATE_NOOP("frmSnapshots", "&Export CSV\u2026"));
    btnExport_->setToolTip(QCoreApplication::translate(
        "frmSnapshots", "Write the snapshots (all, or the selected) to a CSV file"));
    btnImport_ = button("btnImport", QT_TRANSLATE_NOOP("frmSnapshots", "&Import CSV\u2026"));
    btnImport_->setToolTip(QCoreApplication::translate(
        "frmSnapshots", "Add the snapshots of a CSV file written by Export"));
    auto* take = new QAction(this);
    take->setShortcut(takeSnapshotKey());
    // The key works whichever control of this window has the focus; the action must also be added
    // to the window, or its shortcut would not be active.
    take->setShortcutContext(Qt::WindowShortcut);
    addAction(take);
    connect(take, &QAction::triggered, this, [this] {
        // The handler may not be set, and calling an empty std::function throws.
        if (onTakeRequested)
            onTakeRequested();
    });

    lblDifference_ = new QLabel(this);
    lblDifference_->setObjectName(QStringLiteral("lblDifference"));
    // The text contains labels typed by the user; without this Qt could take one that looks like
    // HTML for rich text.
    lblDifference_->setTextFormat(Qt::PlainText);
    lblDifference_->setWordWrap(true);
    lblDifference_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cbIncludeUnsound_ = new QCheckBox(
        QCoreApplication::translate("frmSnapshots", "Include &unsound readings"), this);
    cbIncludeUnsound_->setObjectName(QStringLiteral("cbIncludeUnsound"));
    cbIncludeUnsound_->setToolTip(QCoreApplication::translate(
        "frmSnapshots",
        "Compare also readings that cannot be right (see the Flags column), "
        "here and in the main window's line against the reference"));

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnTake_, btnDelete_, btnReference_})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnExport_);
    buttons->addWidget(btnImport_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    // With stretch factor 1 the table takes the extra height when the window grows.
    layout->addWidget(tblSnapshots_, 1);
    layout->addWidget(lblDifference_);
    layout->addWidget(cbIncludeUnsound_);

    // A default that can be replaced from outside, since the member is public. The dialog returns
    // an empty name when cancelled, which exportCsv() takes as a cancel.
    chooseSaveFile = [this](const QString& title, const QString& filter) {
        return QFileDialog::getSaveFileName(this, title, QString(), filter);
    };
    chooseOpenFile = [this](const QString& title, const QString& filter) {
        return QFileDialog::getOpenFileName(this, title, QString(), filter);
    };

    connect(btnTake_, &QPushButton::clicked, this, [this] {
        if (onTakeRequested)
            onTakeRequested();
    });
    connect(btnDelete_, &QPushButton::clicked, this, [this] { deleteSelected(); });
    connect(btnReference_, &QPushButton::clicked, this, [this] { toggleReference(); });
    connect(btnExport_, &QPushButton::clicked, this, [this] { exportCsv(); });
    connect(btnImport_, &QPushButton::clicked, this, [this] { importCsv(); });
    connect(tblSnapshots_, &QTableWidget::itemSelectionChanged, this,
            [this] { selectionChanged(); });
    // The reference itself stays the same here, but the comparison against it follows this box
    // too, so the handler is called without comparing keys.
    connect(cbIncludeUnsound_, &QCheckBox::toggled, this, [this] {
        selectionChanged();
        if (onReferenceChanged)
            onReferenceChanged();
    });
    // itemChanged also comes when code sets an item, not just after an edit by the user. That is
    // why refresh() and take() block the table's signals while they fill rows; otherwise each fill
    // would be written back to the store as a rename.
    connect(tblSnapshots_, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { labelEdited(item); });
    tblSnapshots_->installEventFilter(this);
    // The window filters its own events too, so that eventFilter() sees its activation.
    installEventFilter(this);

    resize(900, 360);
    refresh();
}

frmSnapshots::~frmSnapshots() = default;

// Adds the reading to the store, then compares the counts from before and after to choose the
// cheapest correct update: append one row, remove the archived rows and append one, or redraw
// everything through afterChange().
void frmSnapshots::take(const Measurement& m, const std::string& settings, const QDateTime& when) {
    // Must be read before the store changes; afterwards the former reference can no longer be
    // told.
    const std::string former = referenceKey();
    const std::size_t rows = store_.snapshots().size();
    const std::uint64_t rereads = store_.rereads();
    const std::uint64_t loads = store_.loads();
    store_.take(m, settings, when);
    // The table has not been touched yet, so its row count must still equal the old number of
    // snapshots. If it does not, row numbers and store indexes may differ and only a full redraw
    // will do.
    const bool shownAsItWas = tblSnapshots_->rowCount() == static_cast<int>(rows);
    if (store_.rereads() == rereads && store_.snapshots().size() == rows + 1 && shownAsItWas) {
        // Only the new row: the others are as they were.
        const QSignalBlocker block(tblSnapshots_);
        // The row must exist before fillRow() runs, because setItem() needs a valid row. The
        // selected rows stay as they were, so the difference text needs no update.
        tblSnapshots_->setRowCount(static_cast<int>(rows + 1));
        fillRow(static_cast<int>(rows));
    } else if (store_.rereads() == rereads + 1 && store_.loads() == loads && shownAsItWas &&
               store_.snapshots().size() + store_.lastArchived().size() == rows + 1 &&
               !store_.lastArchived().empty() && store_.lastArchived().back() < rows) {
        // The oldest went to the archive: their rows go, the new one comes
        // at the end; the rows kept are as they were.
        const QSignalBlocker block(tblSnapshots_);
        // The indexes count rows as they were before the take, in ascending order. The condition
        // above has checked that they add up: with 5 rows before and 2 archived, 4 snapshots
        // remain, and 4 + 2 = 5 + 1. It has also checked that the last index is an old row, not
        // the new one.
        const auto& gone = store_.lastArchived();
        std::size_t end = gone.size();
        // Works from the end, so that a removal does not shift the rows still to be removed, and
        // takes neighbouring rows in one call. For {0, 1, 4}, row 4 goes first, then rows 0 and 1
        // together.
        while (end > 0) {
            std::size_t first = end - 1;
            while (first > 0 && gone[first - 1] + 1 == gone[first])
                --first;
            tblSnapshots_->model()->removeRows(static_cast<int>(gone[first]),
                                               static_cast<int>(end - first));
            end = first;
        }
        const int last = static_cast<int>(store_.snapshots().size()) - 1;
        tblSnapshots_->setRowCount(last + 1);
        fillRow(last);
        // Selected rows may have been among those removed, and the blocked table did not report
        // it.
        selectionChanged();
    } else {
        // Another copy's changes came in with it, or the oldest went to the
        // archive.
        afterChange(former);
    }
    tblSnapshots_->scrollToBottom();
}

// Serves the window itself, the table and the buttons, so each case tests which object the event
// was meant for.
bool frmSnapshots::eventFilter(QObject* watched, QEvent* event) {
    // Coming back to the window shows what another copy changed meanwhile.
    if (watched == this && event->type() == QEvent::WindowActivate) {
        // The key is taken before reload() replaces the contents, and the table is redrawn only if
        // reload() reports a change, so a plain return to the window costs no redraw.
        const std::string former = referenceKey();
        if (store_.reload())
            afterChange(former);
    }
    // Delete in the table deletes the selected ones. (Space is the focused
    // control's own: it presses a button; F5 takes a snapshot.)
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Delete together with Shift or Ctrl is not taken and goes on to the table.
        const bool plain = key->modifiers() == Qt::NoModifier;
        if (plain && key->key() == Qt::Key_Delete && watched == tblSnapshots_) {
            deleteSelected();
            // Ends the handling here, so the table does not see the key as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Compares by content, not by row or pointer: a reference that merely moved to another row gives
// the same text. No reference gives an empty text.
std::string frmSnapshots::referenceKey() const {
    const Snapshot* ref = store_.reference();
    return ref ? snapshotsCsv({{*ref}, 0}) : std::string();
}

// The caller must have taken formerKey before changing the store. The table is redrawn first, so a
// handler that looks at this window finds it up to date.
void frmSnapshots::afterChange(const std::string& formerKey) {
    refresh();
    if (referenceKey() != formerKey && onReferenceChanged)
        onReferenceChanged();
}

void frmSnapshots::refresh() {
    // The selection is remembered by row number, not by snapshot. Rows beyond the new end are
    // dropped: with rows 1 and 4 selected and 3 snapshots left, only row 1 is selected again.
    const std::vector<std::size_t> selected = selectedRows();
    {
        const QSignalBlocker block(tblSnapshots_);
        const auto& list = store_.snapshots();
        tblSnapshots_->clearSelection();
        tblSnapshots_->setRowCount(static_cast<int>(list.size()));
        for (int row = 0; row < static_cast<int>(list.size()); ++row)
            fillRow(row);
        // Selecting row by row would otherwise report each step; the single selectionChanged()
        // call at the end replaces those reports.
        const QSignalBlocker blockSelection(tblSnapshots_->selectionModel());
        for (std::size_t row : selected)
            if (row < list.size())
                tblSnapshots_->selectionModel()->select(
                    tblSnapshots_->model()->index(static_cast<int>(row), 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // With the selection model's signals blocked, the view is not told of the new selection and
    // has to be asked to repaint.
    tblSnapshots_->viewport()->update();
    selectionChanged();
}

// Makes new items for the whole row; the table owns them and deletes the ones they replace. The
// row must exist in both the store and the table, and the caller must have blocked the table's
// signals.
void frmSnapshots::fillRow(int row) {
    const Snapshot& s = store_.snapshots()[static_cast<std::size_t>(row)];
    const Measurement& m = s.measurement;
    const bool isReference = store_.referenceIndex() == static_cast<std::size_t>(row);
    const auto& c = m.chromaticity;
    std::array<QString, ColumnCount> texts;
    texts[ColLabel] = qs(s.label);
    // A snapshot without a valid time gets an empty cell; otherwise the time is shown in the local
    // time zone.
    texts[ColTime] = s.taken.isValid()
                         ? s.taken.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                         : QString();
    texts[ColLux] = patterned(m.lux, "0.00");
    texts[ColCct] = patterned(m.cct, "0");
    texts[ColDuv] = patterned(m.duv, "0.0000");
    // Without a chromaticity an empty optional is passed on, so the four coordinates show a dash.
    texts[Colx] = patterned(c ? std::optional(c->x) : std::nullopt, "0.0000");
    texts[Coly] = patterned(c ? std::optional(c->y) : std::nullopt, "0.0000");
    texts[Colu] = patterned(c ? std::optional(c->u) : std::nullopt, "0.0000");
    texts[Colv] = patterned(c ? std::optional(c->v) : std::nullopt, "0.0000");
    texts[ColX] = significant(m.xyz.X);
    texts[ColY] = significant(m.xyz.Y);
    texts[ColZ] = significant(m.xyz.Z);
    texts[ColRed] = significant(m.channels[0]);
    texts[ColGreen] = significant(m.channels[1]);
    texts[ColBlue] = significant(m.channels[2]);
    texts[ColRange] = QString::number(m.range);
    texts[ColFlags] = qs(readingFlagsText(m.allFlags()));
    texts[ColSettings] = qs(s.settings);
    for (int col = 0; col < ColumnCount; ++col) {
        auto* item = new QTableWidgetItem(texts[static_cast<std::size_t>(col)]);
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (col == ColLabel)
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        // The four text columns keep the default alignment; the numbers go to the right so that
        // their digits are easier to compare.
        if (col != ColLabel && col != ColTime && col != ColFlags && col != ColSettings)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (isReference) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        }
        tblSnapshots_->setItem(row, col, item);
    }
    // The reference shows the star in place of its number; the others count from 1, so store index
    // 0 is shown as 1.
    auto* header =
        new QTableWidgetItem(isReference ? QCoreApplication::translate("frmSnapshots", "\u2605 ref")
                                         : QString::number(row + 1));
    if (isReference)
        header->setToolTip(
            QCoreApplication::translate("frmSnapshots",
                                        "The reference: the main window shows the live "
                                        "reading's difference to it"));
    tblSnapshots_->setVerticalHeaderItem(row, header);
}

std::vector<std::size_t> frmSnapshots::selectedRows() const {
    std::vector<std::size_t> rows;
    for (const QModelIndex& index : tblSnapshots_->selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(index.row()));
    // The selection model gives the rows in no promised order. selectionChanged() relies on the
    // ascending order to tell the upper row from the lower.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void frmSnapshots::selectionChanged() {
    const std::vector<std::size_t> rows = selectedRows();
    const auto& list = store_.snapshots();
    btnDelete_->setEnabled(!rows.empty());
    btnReference_->setEnabled(rows.size() == 1);
    // The size is tested first, so rows[0] is read only when there is one.
    const bool selectedIsReference = rows.size() == 1 && store_.referenceIndex() == rows[0];
    btnReference_->setText(selectedIsReference
                               ? QCoreApplication::translate("frmSnapshots", "Clear &reference")
                               : QCoreApplication::translate("frmSnapshots", "Mark as &reference"));
    // None, one, or three and more selected rows all get the hint instead of a comparison.
    if (rows.size() != 2) {
        lblDifference_->setText(QCoreApplication::translate("frmSnapshots", kNoTwo));
        return;
    }
    // B is the lower row, A the upper one.
    const Snapshot& a = list[rows[0]];
    const Snapshot& b = list[rows[1]];
    // Both labels go into one arg() call, which fills the places in a single pass; with two
    // chained calls, a label containing "%2" would itself be filled in.
    const std::string head =
        (QCoreApplication::translate("frmSnapshots",
                                     "B \u2212 A, B = \"%1\" (lower row), A = \"%2\" (upper row):")
             .arg(qs(b.label), qs(a.label)) +
         QLatin1Char('\n'))
            .toStdString();
    // When the box is unchecked and unsoundComparison() gives a reason, that reason takes the
    // place of the differences.
    if (!includeUnsound())
        if (const auto why = unsoundComparison(a.measurement, "A", b.measurement, "B")) {
            lblDifference_->setText(qs(
                head + QCoreApplication::translate("frmSnapshots", "not compared, ").toStdString() +
                *why));
            return;
        }
    lblDifference_->setText(qs(head + differenceText(difference(a.measurement, b.measurement))));
}

bool frmSnapshots::includeUnsound() const {
    return cbIncludeUnsound_->isChecked();
}

void frmSnapshots::labelEdited(QTableWidgetItem* item) {
    if (item == nullptr || item->column() != ColLabel)
        return;
    const std::string former = referenceKey();
    // The item's row is the store index, as the table keeps the store's order.
    store_.setLabel(static_cast<std::size_t>(item->row()), item->text().toStdString());
    // The table already shows the edit; the panel may show the label.
    selectionChanged();
    // afterChange() is not used here: its refresh() would replace, and so delete, the very item
    // whose change is being handled.
    if (referenceKey() != former && onReferenceChanged)
        onReferenceChanged();
}

void frmSnapshots::deleteSelected() {
    const std::vector<std::size_t> rows = selectedRows();
    if (rows.empty())
        return;
    // A single snapshot is named by its label, several are given by their number.
    const std::string question =
        (rows.size() == 1
             ? QCoreApplication::translate("frmSnapshots", "Delete the snapshot \"%1\"?")
                   .arg(qs(store_.snapshots()[rows[0]].label))
             : QCoreApplication::translate("frmSnapshots", "Delete the %1 selected snapshots?")
                   .arg(rows.size()))
            .toStdString();
    if (messages_.show(question, MessageButtons::OkCancel) != MessageAnswer::Ok)
        return;
    const std::string former = referenceKey();
    // Cleared before the redraw, because refresh() restores the selection by row number: after
    // deleting row 1 of 4, the snapshot that moved up into row 1 would otherwise come out
    // selected.
    tblSnapshots_->clearSelection();
    store_.remove(rows);
    afterChange(former);
}

void frmSnapshots::toggleReference() {
    const std::vector<std::size_t> rows = selectedRows();
    if (rows.size() != 1)
        return;
    const std::string former = referenceKey();
    // Selecting the present reference clears the mark; selecting another row moves the mark there.
    // The redraw that follows renews the bold text, the star and the button's caption.
    store_.setReference(store_.referenceIndex() == rows[0] ? std::nullopt : std::optional(rows[0]));
    afterChange(former);
}

void frmSnapshots::exportCsv() {
    const QString path =
        chooseSaveFile(QCoreApplication::translate("frmSnapshots", "Export snapshots"),
                       QCoreApplication::translate("frmSnapshots", kFilter));
    if (path.isEmpty())
        return;
    store_.exportFile(path);
}

void frmSnapshots::importCsv() {
    const QString path =
        chooseOpenFile(QCoreApplication::translate("frmSnapshots", "Import snapshots"),
                       QCoreApplication::translate("frmSnapshots", kFilter));
    if (path.isEmpty())
        return;
    // Taken after the dialog has closed: the window may be activated again by then, and
    // eventFilter() may already have reloaded the store and reported a new reference. A key from
    // before the dialog would report it a second time.
    const std::string former = referenceKey();
    // When the import returns false, the table is left as it is.
    if (store_.importFile(path))
        afterChange(former);
}

}  // namespace chroma
