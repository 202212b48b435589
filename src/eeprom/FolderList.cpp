// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "FolderList.h"

#include <QDirIterator>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>
#include <utility>

namespace chroma {

namespace {

// A change in the folder is read again this long after the last one, so a
// burst of changes (a copy of many files) is read once.
constexpr int kAgainMs = 300;

}  // namespace

FolderList::FolderList(QDir::Filters filters, QStringList nameFilters, QObject* parent)
    : QAbstractListModel(parent),
      filters_(filters),
      nameFilters_(std::move(nameFilters)),
      current_(std::make_shared<std::atomic<quint64>>(0)) {
    again_.setSingleShot(true);
    again_.setInterval(kAgainMs);
    connect(&again_, &QTimer::timeout, this, [this] {
        replacing_ = true;
        read();
    });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { again_.start(); });
}

FolderList::~FolderList() {
    // A reading still running hands its names to no one.
    current_->store(0);
}

void FolderList::setFolder(const QString& folder) {
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    folder_ = folder;
    again_.stop();
    beginResetModel();
    names_.clear();
    endResetModel();
    replacing_ = false;
    if (!folder_.isEmpty())
        watcher_.addPath(folder_);
    read();
}

void FolderList::read() {
    const quint64 generation = ++generation_;
    current_->store(generation);
    reading_ = true;
    incoming_.clear();
    QPointer<FolderList> self(this);
    const auto current = current_;
    const QString folder = folder_;
    const QDir::Filters filters = filters_;
    const QStringList patterns = nameFilters_;
    QThreadPool::globalInstance()->start([self, current, generation, folder, filters, patterns] {
        QStringList names;
        QDirIterator it(folder, patterns, filters);
        while (it.hasNext()) {
            names << it.nextFileInfo().fileName();
            if ((names.size() & 1023) == 0 && current->load() != generation)
                return;  // another folder asked for meanwhile
        }
        // The parent folder first, as a person looks for it; then by name,
        // case aside.
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            if (a == QLatin1String("..") || b == QLatin1String(".."))
                return a == QLatin1String("..") && b != QLatin1String("..");
            const int c = a.compare(b, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a < b;
        });
        for (qsizetype from = 0; from < names.size() || from == 0; from += kBatch) {
            if (current->load() != generation)
                return;
            QStringList batch = names.mid(from, kBatch);
            const bool last = from + kBatch >= names.size();
            QMetaObject::invokeMethod(
                self.data(),
                [self, generation, batch = std::move(batch), last]() mutable {
                    if (self)
                        self->take(generation, std::move(batch), last);
                },
                Qt::QueuedConnection);
            if (last)
                break;
        }
    });
}

void FolderList::take(quint64 generation, QStringList names, bool last) {
    if (generation != generation_)
        return;
    if (replacing_) {
        // Read again after a change: the list shown stays until the new one
        // is whole, then is replaced at once.
        incoming_ += names;
        if (!last)
            return;
        beginResetModel();
        names_ = std::move(incoming_);
        incoming_ = QStringList();
        endResetModel();
    } else if (!names.isEmpty()) {
        const int first = static_cast<int>(names_.size());
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(names.size()) - 1);
        names_ += names;
        endInsertRows();
    }
    if (last)
        reading_ = false;
}

int FolderList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant FolderList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= names_.size() || role != Qt::DisplayRole)
        return {};
    return names_[index.row()];
}

}  // namespace chroma
