// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace chroma {

// Finds the program's translation files relative to where it is installed and sets up one
// translator for its own texts and one for Qt's, matched to the locale.
QString translationsFolder() {
    // <prefix>/bin/chroma-meter -> <prefix>/share/chroma-meter/translations
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("../share/chroma-meter/translations"));
}

int installTranslations(QCoreApplication& app, const QLocale& locale) {
    int installed = 0;
    const auto load = [&](const QString& name, const QString& folder) {
        auto* t = new QTranslator(&app);
        if (t->load(locale, name, QStringLiteral("_"), folder) && app.installTranslator(t)) {
            ++installed;
            return;
        }
        // A translator that found no file or was not installed is deleted at once; an installed
        // one lives on as a child of app.
        delete t;
    };
    load(QStringLiteral("chroma-meter"), translationsFolder());
    load(QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return installed;
}

}  // namespace chroma
