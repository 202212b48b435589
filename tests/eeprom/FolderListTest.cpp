// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "FolderList.h"
#include "QtApplication.h"

namespace chroma {
namespace {

QStringList namesOf(const FolderList& list) {
    QStringList names;
    for (int i = 0; i < list.rowCount(); ++i)
        names << list.data(list.index(i)).toString();
    return names;
}

// Waits (at most 20 s, for a loaded machine) until the list holds n names
// and is not reading.
void waitFor(FolderList& list, int n) {
    QDeadlineTimer deadline(20000);
    while ((list.rowCount() != n || list.reading()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void touch(const QTemporaryDir& dir, const char* name) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// The files of a pattern (in any case) or the folders with "..", by name
// case aside, read in the background; a file made later
// comes in when the folder changes; another folder replaces the list.
TEST(FolderList, ListsSortedNamesAndFollowsTheFolder) {
    test::application();
    QTemporaryDir dir;
    for (const char* name : {"b10.txt", "b9.txt", "A.txt", "c.dat", "a2.TXT"})
        touch(dir, name);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    FolderList files(QDir::Files, {QStringLiteral("*.txt")});
    FolderList folders(QDir::AllDirs | QDir::NoDot, {});
    files.setFolder(dir.path());
    folders.setFolder(dir.path());
    waitFor(files, 4);
    waitFor(folders, 2);
    EXPECT_EQ(namesOf(files), (QStringList{"A.txt", "a2.TXT", "b10.txt", "b9.txt"}));
    EXPECT_EQ(namesOf(folders), (QStringList{"..", "sub"}));

    touch(dir, "b11.txt");
    waitFor(files, 5);
    EXPECT_EQ(namesOf(files), (QStringList{"A.txt", "a2.TXT", "b10.txt", "b11.txt", "b9.txt"}));

    files.setFolder(dir.filePath(QStringLiteral("sub")));
    waitFor(files, 0);
    EXPECT_TRUE(namesOf(files).isEmpty());
}

// A folder of more names than a batch comes in whole, in order.
TEST(FolderList, AFolderOfManyNamesComesInWhole) {
    test::application();
    QTemporaryDir dir;
    const int n = FolderList::kBatch * 2 + 7;
    for (int i = 0; i < n; ++i)
        touch(dir,
              QStringLiteral("r%1.txt").arg(i, 5, 10, QLatin1Char('0')).toLatin1().constData());
    FolderList files(QDir::Files, {QStringLiteral("*.txt")});
    files.setFolder(dir.path());
    waitFor(files, n);
    const QStringList names = namesOf(files);
    ASSERT_EQ(names.size(), n);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(names[i], QStringLiteral("r%1.txt").arg(i, 5, 10, QLatin1Char('0'))) << i;
}

}  // namespace
}  // namespace chroma
