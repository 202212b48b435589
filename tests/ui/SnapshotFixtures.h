// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Readings of known lights for the snapshot tests, and a comparison of two
// snapshots over what a snapshots file keeps.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTimeZone>
#include <cmath>
#include <string>

#include "Snapshots.h"

namespace chroma::test {

// CIE 1960 u, v from x, y.
inline Chromaticity chromaticityOf(double x, double y) {
    const double d = -2.0 * x + 12.0 * y + 3.0;
    return {x, y, 4.0 * x / d, 6.0 * y / d};
}

// A reading of a light of chromaticity x, y; X, Y, Z follow from x, y with
// Y = lux. The other numbers are chosen so that they need all their digits
// to read back exactly.
inline Measurement lightReading(double x, double y, double cct, double duv, double lux) {
    Measurement m;
    m.seconds = 12.0 + 1.0 / 3.0;
    m.range = 2;
    m.channels = {lux / 7.0, lux / 3.0, lux / 11.0};
    m.codes = {40961.0, 52017.0, 30001.0};
    m.noise = {0.1, 0.2 / 3.0, 1e-7};
    m.xyz = {x * lux / y, lux, (1.0 - x - y) * lux / y};
    m.chromaticity = chromaticityOf(x, y);
    m.cct = cct;
    m.duv = duv;
    m.lux = lux;
    return m;
}

// The published chromaticities of CIE illuminants A and D65.
inline Measurement illuminantA(double lux = 1000.0) {
    return lightReading(0.44757, 0.40745, 2856.0, 0.0, lux);
}
inline Measurement illuminantD65(double lux = 850.0) {
    return lightReading(0.31271, 0.32902, 6504.0, 0.0032, lux);
}

inline QDateTime at(int hour, int minute, int second, int ms, int offsetSeconds) {
    return QDateTime(QDate(2026, 3, 14), QTime(hour, minute, second, ms), QTimeZone(offsetSeconds));
}

// Equal in everything a snapshots file keeps (the measurement's log columns,
// label, time, settings); NaN equals NaN.
inline void expectSameSnapshot(const Snapshot& a, const Snapshot& b) {
    const auto same = [](double p, double q) { return (std::isnan(p) && std::isnan(q)) || p == q; };
    const Measurement& m = a.measurement;
    const Measurement& n = b.measurement;
    EXPECT_TRUE(same(m.seconds, n.seconds)) << a.label;
    EXPECT_EQ(m.range, n.range) << a.label;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(same(m.channels[i], n.channels[i])) << a.label << " channel " << i;
        EXPECT_TRUE(same(m.codes[i], n.codes[i])) << a.label << " code " << i;
        EXPECT_TRUE(same(m.noise[i], n.noise[i])) << a.label << " noise " << i;
    }
    EXPECT_TRUE(same(m.xyz.X, n.xyz.X) && same(m.xyz.Y, n.xyz.Y) && same(m.xyz.Z, n.xyz.Z))
        << a.label;
    ASSERT_EQ(m.chromaticity.has_value(), n.chromaticity.has_value()) << a.label;
    if (m.chromaticity) {
        EXPECT_TRUE(same(m.chromaticity->x, n.chromaticity->x)) << a.label;
        EXPECT_TRUE(same(m.chromaticity->y, n.chromaticity->y)) << a.label;
        EXPECT_TRUE(same(m.chromaticity->u, n.chromaticity->u)) << a.label;
        EXPECT_TRUE(same(m.chromaticity->v, n.chromaticity->v)) << a.label;
    }
    ASSERT_EQ(m.cct.has_value(), n.cct.has_value()) << a.label;
    if (m.cct) {
        EXPECT_TRUE(same(*m.cct, *n.cct)) << a.label;
    }
    ASSERT_EQ(m.duv.has_value(), n.duv.has_value()) << a.label;
    if (m.duv) {
        EXPECT_TRUE(same(*m.duv, *n.duv)) << a.label;
    }
    EXPECT_TRUE(same(m.lux, n.lux)) << a.label;
    EXPECT_EQ(m.allFlags(), n.allFlags()) << a.label;
    EXPECT_EQ(a.label, b.label);
    EXPECT_EQ(a.taken.isValid(), b.taken.isValid()) << a.label;
    EXPECT_EQ(a.taken, b.taken) << a.label;
    EXPECT_EQ(a.settings, b.settings) << a.label;
}

inline std::string fileText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<cannot be read>";
    return f.readAll().toStdString();
}

inline void writeText(const QString& path, const std::string& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.data(), static_cast<qint64>(text.size()));
}

}  // namespace chroma::test
