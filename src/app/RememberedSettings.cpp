// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "RememberedSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

#include "MessageBoxes.h"

namespace chroma {

namespace {

// The keys of the remembered values.
constexpr const char* kPositionKey = "mainWindow/position";
constexpr const char* kViewKey = "mainWindow/view";
constexpr const char* kSpeedKey = "measuring/speed";
constexpr const char* kAveragingKey = "measuring/averaging";
constexpr const char* kFixedRangeKey = "measuring/fixedRange";
constexpr const char* kLowRangeKey = "measuring/lowRange";
constexpr const char* kHighSensitivityKey = "measuring/highSensitivity";
constexpr const char* kGraphScaleKey = "graphScale/fixed";
constexpr const char* kLogFolderKey = "folders/log";
constexpr const char* kPictureFolderKey = "folders/picture";
constexpr const char* kCalibrationFolderKey = "folders/calibration";

// A remembered switch, as QSettings writes one ("true" or "false"); anything
// else is not taken.
std::optional<bool> rememberedFlag(const QSettings& settings, const char* key) {
    const QVariant v = settings.value(QString::fromLatin1(key));
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = v.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

// A remembered whole number from low to high; anything else is not taken.
std::optional<int> rememberedNumber(const QSettings& settings, const char* key, int low, int high) {
    const QVariant v = settings.value(QString::fromLatin1(key));
    if (v.typeId() != QMetaType::Int && v.typeId() != QMetaType::LongLong &&
        v.typeId() != QMetaType::QString)
        return std::nullopt;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    if (!ok || n < low || n > high)
        return std::nullopt;
    return n;
}

QString rememberedText(const QSettings& settings, const char* key) {
    const QVariant v = settings.value(QString::fromLatin1(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// Why the settings file cannot be written now, or empty when it can: the
// file is written through a new file beside it and a lock file, so its
// folder must take new files.
std::string whyNotWritable(const QString& file) {
    const QFileInfo info(file);
    if (info.isDir())
        return "a folder has its name";
    const QString folder = info.absolutePath();
    const QFileInfo folderInfo(folder);
    if (folderInfo.exists() && !folderInfo.isDir())
        return "a file stands where its folder " + folder.toStdString() + " should be";
    if (!folderInfo.exists())
        return QDir().mkpath(folder) ? std::string()
                                     : "its folder " + folder.toStdString() + " cannot be made";
    QTemporaryFile probe(folder + QStringLiteral("/.chroma-meter-XXXXXX"));
    if (!probe.open())
        return "its folder " + folder.toStdString() + " takes no new files";
    if (info.exists()) {
        QFile existing(file);
        if (!existing.open(QIODevice::ReadWrite))
            return "it is read-only";
    }
    return {};
}

}  // namespace

QVariantMap rememberedMap(const RememberedValues& values) {
    QVariantMap map;
    const auto put = [&](const char* key, const auto& value) {
        if (value)
            map.insert(QString::fromLatin1(key), *value);
    };
    put(kPositionKey, values.mainWindowPosition);
    put(kViewKey, values.view);
    put(kFixedRangeKey, values.fixedRange);
    put(kLowRangeKey, values.lowRange);
    put(kHighSensitivityKey, values.highSensitivity);
    put(kAveragingKey, values.averaging);
    put(kSpeedKey, values.speed);
    put(kGraphScaleKey, values.graphScaleFixed);
    for (const auto& [key, folder] : {std::pair{kLogFolderKey, &values.logFolder},
                                      std::pair{kPictureFolderKey, &values.pictureFolder},
                                      std::pair{kCalibrationFolderKey, &values.calibrationFolder}})
        if (!folder->isEmpty())
            map.insert(QString::fromLatin1(key), *folder);
    return map;
}

RememberedValues readRememberedValues(const QSettings& settings, const RememberedLimits& limits) {
    RememberedValues r;
    const QVariant position = settings.value(QString::fromLatin1(kPositionKey));
    if (position.typeId() == QMetaType::QPoint) {
        // A place far outside any desktop is nonsense, not a screen that
        // went away (and would overflow the window's arithmetic).
        const QPoint p = position.toPoint();
        constexpr int kFar = 1 << 20;
        if (std::abs(p.x()) < kFar && std::abs(p.y()) < kFar)
            r.mainWindowPosition = p;
    }
    r.view = rememberedNumber(settings, kViewKey, 0, limits.views - 1);
    r.speed = rememberedNumber(settings, kSpeedKey, limits.slowestSpeed, limits.fastestSpeed);
    r.averaging = rememberedFlag(settings, kAveragingKey);
    r.fixedRange = rememberedFlag(settings, kFixedRangeKey);
    r.lowRange = rememberedFlag(settings, kLowRangeKey);
    r.highSensitivity = rememberedFlag(settings, kHighSensitivityKey);
    r.graphScaleFixed = rememberedFlag(settings, kGraphScaleKey);
    r.logFolder = rememberedText(settings, kLogFolderKey);
    r.pictureFolder = rememberedText(settings, kPictureFolderKey);
    r.calibrationFolder = rememberedText(settings, kCalibrationFolderKey);
    return r;
}

std::optional<QByteArray> rememberedPlace(const QSettings& settings, const QString& key) {
    const QVariant place = settings.value(key);
    if (place.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return place.toByteArray();
}

QPoint placeOnScreens(const QRect& frame, const QList<QRect>& available) {
    if (available.isEmpty())
        return frame.topLeft();
    // Enough of the top edge to take the window by its title bar.
    const int grip = std::min(frame.width(), 64);
    const QRect top(frame.left(), frame.top(), std::max(frame.width(), 1), 24);
    for (const QRect& screen : available) {
        const QRect shown = screen.intersected(top);
        if (shown.width() >= grip && shown.height() > 0)
            return frame.topLeft();
    }
    // The nearest screen to the window's middle.
    const QPoint middle = frame.center();
    const auto distance = [&](const QRect& r) {
        const auto gap = [](int v, int lo, int hi) {
            return v < lo ? static_cast<long long>(lo) - v
                          : (v > hi ? static_cast<long long>(v) - hi : 0LL);
        };
        const long long dx = gap(middle.x(), r.left(), r.right());
        const long long dy = gap(middle.y(), r.top(), r.bottom());
        return dx * dx + dy * dy;
    };
    const QRect screen = *std::min_element(
        available.begin(), available.end(),
        [&](const QRect& a, const QRect& b) { return distance(a) < distance(b); });
    // A window of no width or height still has a corner to put on a screen.
    const int width = std::max(frame.width(), 1);
    const int height = std::max(frame.height(), 1);
    const int x = std::max(screen.left(), std::min(frame.left(), screen.right() + 1 - width));
    const int y = std::max(screen.top(), std::min(frame.top(), screen.bottom() + 1 - height));
    return {x, y};
}

QSettings RememberedSettingsFile::open() {
    return QSettings(QString::fromLatin1(kSettingsOrganisation),
                     QString::fromLatin1(kSettingsApplication));
}

void RememberedSettingsFile::startFrom(const QVariantMap& values) {
    for (auto it = values.begin(); it != values.end(); ++it)
        written_.insert(it.key(), it.value());
}

void RememberedSettingsFile::startFrom(const QString& key, const QVariant& value) {
    written_.insert(key, value);
}

bool RememberedSettingsFile::write(const QVariantMap& values) {
    QSettings settings = open();
    QVariantMap written;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const auto was = written_.constFind(it.key());
        const bool changed = was == written_.constEnd() || *was != it.value();
        // A value the file lacks is filled in; one it has is the other
        // copy's or this run's, and stays unless this run changed it.
        if (changed || !settings.contains(it.key())) {
            settings.setValue(it.key(), it.value());
            written.insert(it.key(), it.value());
        }
    }
    if (written.isEmpty())
        return true;
    settings.sync();
    // A file QSettings could not fully read (FormatError) is written all the
    // same; only a refused write loses the values.
    if (settings.status() == QSettings::AccessError) {
        const std::string why = whyNotWritable(settings.fileName());
        tell(settings, why.empty() ? "it cannot be written" : why);
        return false;
    }
    startFrom(written);
    return true;
}

void RememberedSettingsFile::tellIfNotWritable() {
    const QSettings settings = open();
    const std::string why = whyNotWritable(settings.fileName());
    if (!why.empty())
        tell(settings, why);
}

void RememberedSettingsFile::tell(const QSettings& settings, const std::string& why) {
    if (told_)
        return;
    told_ = true;
    if (messages_)
        messages_->show("Settings cannot be written to " + settings.fileName().toStdString() +
                            " (" + why +
                            "): what is changed in this run is not remembered for the next.",
                        MessageButtons::Ok);
}

}  // namespace chroma
