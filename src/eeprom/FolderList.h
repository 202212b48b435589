// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// One list of the editor's file section: the folders (and "..") or the files
// matching name patterns in one folder, by name, case aside. The folder is read on a thread of the
// pool, never on the caller's; its names come in batches, each a few rows at the end of the list,
// and the folder is watched (one watch, on the folder itself) and read again a little after it
// changed. Only the names are kept.

#include <QAbstractListModel>
#include <QDir>
#include <QFileSystemWatcher>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <memory>

namespace chroma {

class FolderList : public QAbstractListModel {
  public:
    // filters: QDir::AllDirs | QDir::NoDot for the folders, QDir::Files with
    // name patterns for the files.
    FolderList(QDir::Filters filters, QStringList nameFilters, QObject* parent = nullptr);
    ~FolderList() override;

    // Lists this folder (read afresh, even when it is the one listed).
    void setFolder(const QString& folder);
    QString folder() const { return folder_; }
    // True while a reading of the folder has not delivered all its names.
    bool reading() const { return reading_; }

    // Names per batch handed from the reading thread.
    static constexpr int kBatch = 2000;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    void read();
    void take(quint64 generation, QStringList names, bool last);

    QDir::Filters filters_;
    QStringList nameFilters_;
    QString folder_;
    QStringList names_;
    QStringList incoming_;  // a reading again: shown whole when complete
    bool reading_ = false;
    bool replacing_ = false;
    quint64 generation_ = 0;
    std::shared_ptr<std::atomic<quint64>> current_;
    QFileSystemWatcher watcher_;
    QTimer again_;
};

}  // namespace chroma
