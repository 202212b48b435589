// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The snapshots window: a table of the kept readings with every quantity,
// the differences of two selected ones, the reference mark, and CSV export
// and import. The snapshots are kept in a file (see SnapshotStore); the
// window takes a snapshot when the main window hands it a reading.
//
// "Take snapshot" and its key (F5, here and in the main window) ask the main window for its
// reading (onTakeRequested); the main window answers with take(). With two
// rows selected the difference panel shows the lower row minus the upper row
// ("B − A"), of sound readings only unless "Include unsound readings" is
// checked; the Flags column names what makes a reading unsound.

#include <QDateTime>
#include <QKeySequence>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "Snapshots.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace chroma {

// The key that takes a snapshot, in the main window and the snapshots
// window: one no focused control takes for itself (Space presses the
// focused button or ticks the focused check box, as everywhere).
inline QKeySequence takeSnapshotKey() {
    return QKeySequence(Qt::Key_F5);
}

class MessageBoxes;

class frmSnapshots : public QWidget {
  public:
    // The table's columns, in order.
    enum Column {
        ColLabel,
        ColTime,
        ColLux,
        ColCct,
        ColDuv,
        Colx,
        Coly,
        Colu,
        Colv,
        ColX,
        ColY,
        ColZ,
        ColRed,
        ColGreen,
        ColBlue,
        ColRange,
        ColFlags,
        ColSettings,
        ColumnCount
    };

    frmSnapshots(MessageBoxes& messages, const QString& storeFile, QWidget* parent = nullptr);
    ~frmSnapshots() override;

    // Keeps a reading as a new snapshot "Snapshot N" at the end of the table.
    void take(const Measurement& m, const std::string& settings, const QDateTime& when);
    const std::vector<Snapshot>& snapshots() const { return store_.snapshots(); }
    // The snapshot marked as the reference, or null.
    const Snapshot* reference() const { return store_.reference(); }

    // Told whenever what reference() shows changes: another snapshot, none
    // (cleared, deleted), or the reference's label; and when "Include
    // unsound readings" changes, which the reference line follows too.
    std::function<void()> onReferenceChanged;
    // "Include unsound readings" (cbIncludeUnsound): the differences compare
    // readings that cannot be right too; unchecked, such a pair is named and
    // not compared.
    bool includeUnsound() const;
    // "Take snapshot" or its key: the main window answers with take().
    std::function<void()> onTakeRequested;
    // File choosers for export and import (title, filter); an empty answer
    // cancels. Default: the Qt file dialogs.
    std::function<QString(const QString& title, const QString& filter)> chooseSaveFile;
    std::function<QString(const QString& title, const QString& filter)> chooseOpenFile;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void refresh();
    void fillRow(int row);
    void selectionChanged();
    void labelEdited(QTableWidgetItem* item);
    std::vector<std::size_t> selectedRows() const;
    void deleteSelected();
    void toggleReference();
    void exportCsv();
    void importCsv();
    // The reference as text, to tell whether a change changed it.
    std::string referenceKey() const;
    // Shows the store again and tells onReferenceChanged when the reference
    // is not the one it was (formerKey).
    void afterChange(const std::string& formerKey);

    MessageBoxes& messages_;
    SnapshotStore store_;

    QTableWidget* tblSnapshots_ = nullptr;
    QPushButton* btnTake_ = nullptr;
    QPushButton* btnDelete_ = nullptr;
    QPushButton* btnReference_ = nullptr;
    QPushButton* btnExport_ = nullptr;
    QPushButton* btnImport_ = nullptr;
    QLabel* lblDifference_ = nullptr;
    QCheckBox* cbIncludeUnsound_ = nullptr;
};

}  // namespace chroma
