// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The remembered values written and read back through a settings file: what
// is written is read under the same keys, and what is absent stays absent.
#include <gtest/gtest.h>

#include <QSettings>

#include "RememberedSettings.h"
#include "TempDir.h"

using namespace chroma;

TEST(RememberedValues, WhatIsWrittenIsReadBackAndNothingElse) {
    test::TempDir dir;
    const QString file = QString::fromStdString((dir.path / "settings.ini").string());
    RememberedValues v;
    v.mainWindowPosition = QPoint(40, -20);
    v.view = 2;
    v.speed = 4;
    v.averaging = true;
    v.fixedRange = true;
    v.lowRange = false;
    v.highSensitivity = true;
    v.graphScaleFixed = false;
    v.pictureFolder = QStringLiteral("/tmp/pictures");
    {
        QSettings settings(file, QSettings::IniFormat);
        const QVariantMap map = rememberedMap(v);
        for (auto it = map.begin(); it != map.end(); ++it)
            settings.setValue(it.key(), it.value());
    }
    const QSettings settings(file, QSettings::IniFormat);
    const RememberedValues r = readRememberedValues(settings, RememberedLimits{});
    EXPECT_EQ(r.mainWindowPosition, v.mainWindowPosition);
    EXPECT_EQ(r.view, v.view);
    EXPECT_EQ(r.speed, v.speed);
    EXPECT_EQ(r.averaging, v.averaging);
    EXPECT_EQ(r.fixedRange, v.fixedRange);
    EXPECT_EQ(r.lowRange, v.lowRange);
    EXPECT_EQ(r.highSensitivity, v.highSensitivity);
    EXPECT_EQ(r.graphScaleFixed, v.graphScaleFixed);
    EXPECT_EQ(r.pictureFolder, v.pictureFolder);
    // Folders not given are not written.
    EXPECT_TRUE(r.logFolder.isEmpty());
    EXPECT_TRUE(r.calibrationFolder.isEmpty());
    EXPECT_EQ(settings.allKeys().size(), 9);
}
