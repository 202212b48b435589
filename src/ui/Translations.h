// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The program's translations: chroma-meter_<language>.qm files in the
// translations folder of the installed program's data
// (<prefix>/share/chroma-meter/translations, found from the program's own
// folder), and Qt's own for its dialogs' buttons, for the user's locale.
// English is the source text and needs no file.

#include <QLocale>
#include <QString>

class QCoreApplication;

namespace chroma {

// The folder the program's .qm files are looked for in.
QString translationsFolder();

// Installs the translators found for locale on app; returns how many (0:
// the program speaks English).
int installTranslations(QCoreApplication& app, const QLocale& locale = QLocale());

}  // namespace chroma
