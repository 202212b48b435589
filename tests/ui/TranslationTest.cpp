// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// With a translation installed, every text a window shows is the
// translation's: the pseudo-translation wraps each, and a text left bare
// was never offered to the translator. The texts that stay as they are:
// numbers and the symbols of the data (X, Y, Z and their differences).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "MessageBoxes.h"
#include "NullWhitePointHost.h"
#include "PseudoTranslation.h"
#include "UiTestApp.h"
#include "frmAccuracy.h"
#include "frmChart.h"
#include "frmSnapshots.h"
#include "frmWhitePoint.h"

namespace chroma {
namespace {

class Translation : public ::testing::Test {
  protected:
    Translation() { QCoreApplication::installTranslator(&pseudo); }
    ~Translation() override { QCoreApplication::removeTranslator(&pseudo); }

    static bool symbol(const QString& t) {
        static const QStringList symbols{"X", "Y", "Z", "dX", "dY", "dZ"};
        return symbols.contains(t);
    }

    test::UiAppGuard app;
    test::PseudoTranslator pseudo;
    ScriptedMessageBoxes messages;
};

TEST_F(Translation, WhitePointWindowShowsOnlyTranslatedTexts) {
    test::NullWhitePointHost host;
    frmWhitePoint window(host, messages);
    EXPECT_EQ(window.windowTitle().toStdString(), "[[sRGB:Source]]");
    EXPECT_EQ(test::untranslatedTexts(window, symbol), std::vector<std::string>());
}

TEST_F(Translation, ChartWindowShowsOnlyTranslatedTexts) {
    frmChart window(messages);
    EXPECT_EQ(window.windowTitle().toStdString(), "[[Chart]]");
    EXPECT_EQ(test::untranslatedTexts(window, symbol), std::vector<std::string>());
}

TEST_F(Translation, SnapshotsWindowShowsOnlyTranslatedTexts) {
    QTemporaryDir dir;
    frmSnapshots window(messages, dir.filePath("snapshots.csv"));
    EXPECT_EQ(window.windowTitle().toStdString(), "[[Snapshots]]");
    // The table's headers: the quantities' symbols stay.
    const auto symbolOrQuantity = [](const QString& t) {
        return symbol(t) || QStringList{"CCT", "Duv", "x", "y", "u", "v"}.contains(t);
    };
    EXPECT_EQ(test::untranslatedTexts(window, symbolOrQuantity), std::vector<std::string>());
}

TEST_F(Translation, AccuracyWorkbenchShowsOnlyTranslatedTexts) {
    frmAccuracy window(messages, AccuracyEnvironment{});
    EXPECT_EQ(window.windowTitle().toStdString(), "[[Accuracy]]");
    EXPECT_EQ(test::untranslatedTexts(window, symbol), std::vector<std::string>());
}

}  // namespace
}  // namespace chroma
