// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "CardClaim.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>
#include <cstdio>

#include "MessageBoxes.h"

namespace chroma {

namespace {

QString defaultFolder() {
    // Without a runtime folder Qt warns on every call and falls back on a
    // folder of its own: take the temporary folder without a word instead.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return QDir::tempPath();
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

std::string hex4(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", value);
    return text;
}

}  // namespace

CardLocks::CardLocks(MessageBoxes& messages, QString folder)
    : messages_(messages), folder_(folder.isEmpty() ? defaultFolder() : std::move(folder)) {}

CardLocks::~CardLocks() = default;

QString CardLocks::lockFile(const std::string& identity) const {
    // Paths hold slashes and colons: the file is named by a digest of the
    // identity.
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(identity), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return folder_ + QStringLiteral("/chroma-meter-card-") + QString::fromLatin1(digest) +
           QStringLiteral(".lock");
}

bool CardLocks::take(const std::string& identity, const std::string& shown) {
    if (held_.count(identity) != 0)
        return true;
    auto lock = std::make_unique<QLockFile>(lockFile(identity));
    // Never stale by age: a copy may hold the card for days. A lock whose
    // process has gone is taken over all the same.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        held_.emplace(identity, std::move(lock));
        told_.erase(identity);
        return true;
    }
    if (told_.insert(identity).second) {
        qint64 pid = 0;
        QString host, application;
        std::string holder = "another copy of Chroma Meter";
        if (lock->error() == QLockFile::LockFailedError &&
            lock->getLockInfo(&pid, &host, &application))
            holder += " (process " + std::to_string(pid) +
                      (host.isEmpty() ? std::string() : " on " + host.toStdString()) + ")";
        else if (lock->error() != QLockFile::LockFailedError)
            holder = "another copy of Chroma Meter, or its lock file " +
                     lock->fileName().toStdString() + " cannot be made";
        messages_.show("The evaluation card " + shown + " is in use by " + holder +
                           ": this copy leaves it alone. Close the other copy to use the "
                           "card here.",
                       MessageButtons::Ok);
    }
    return false;
}

void CardLocks::release(const std::string& identity) {
    held_.erase(identity);
}

// ---------------------------------------------------------------------------

ClaimedHidLink::~ClaimedHidLink() {
    if (!held_.empty())
        locks_.release(held_);
}

bool ClaimedHidLink::open(const std::string& path) {
    close();
    const std::string identity = "hid " + path;
    if (!locks_.take(identity, "(HID device " + path + ")"))
        return false;
    if (!link_.open(path)) {
        locks_.release(identity);
        return false;
    }
    held_ = identity;
    return true;
}

void ClaimedHidLink::close() {
    link_.close();
    if (!held_.empty())
        locks_.release(held_);
    held_.clear();
}

ClaimedUsbLink::~ClaimedUsbLink() {
    if (!held_.empty())
        locks_.release(held_);
}

link::UsbStatus ClaimedUsbLink::open(std::uint16_t vendorId, std::uint16_t productId) {
    close();
    const std::string identity = "usb " + hex4(vendorId) + ":" + hex4(productId);
    if (!locks_.take(identity, "(USB device " + hex4(vendorId) + ":" + hex4(productId) + ")"))
        return link::UsbStatus::NotFound;
    const link::UsbStatus status = link_.open(vendorId, productId);
    if (status != link::UsbStatus::Success) {
        locks_.release(identity);
        return status;
    }
    held_ = identity;
    return status;
}

void ClaimedUsbLink::close() {
    link_.close();
    if (!held_.empty())
        locks_.release(held_);
    held_.clear();
}

}  // namespace chroma
