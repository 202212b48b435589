// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// What the window remembers between runs, in the settings file (QSettings):
// reading it without the window, writing only what a run changed, and
// putting a remembered window place back onto a screen.
//
// Two copies of the program share the file. Each reads it at start and, at
// the end (and as its windows close), writes only the values its user
// changed in this run (and those the file lacks), so a setting changed in
// the other copy is kept unless this copy's user changed the same setting
// too: then the copy that writes last wins for that setting. QSettings merges the keys written into
// the file as it is at that moment, under its own lock.

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <string>

namespace chroma {

class MessageBoxes;

// Where the remembered settings live (QSettings' organisation and
// application).
inline constexpr const char* kSettingsOrganisation = "Chroma Meter";
inline constexpr const char* kSettingsApplication = "chroma-meter";

// The remembered values, each taken only when it is of its kind and in its
// range; a value that is not is left out, and the window keeps its own.
struct RememberedValues {
    std::optional<QPoint> mainWindowPosition;
    std::optional<int> view;  // the diagram or bars shown, 0 .. views - 1
    std::optional<int> speed;
    std::optional<bool> averaging;
    std::optional<bool> fixedRange;
    std::optional<bool> lowRange;
    std::optional<bool> highSensitivity;
    std::optional<bool> graphScaleFixed;
    // Empty when none is remembered.
    QString logFolder;
    QString pictureFolder;
    QString calibrationFolder;
};

struct RememberedLimits {
    int views = 3;
    int slowestSpeed = 0;
    int fastestSpeed = 5;
};

RememberedValues readRememberedValues(const QSettings& settings, const RememberedLimits& limits);
// The values to write, under the keys readRememberedValues reads: each one
// present (a folder not empty), and nothing else.
QVariantMap rememberedMap(const RememberedValues& values);

// A window's remembered place (QWidget::saveGeometry's bytes), or none.
std::optional<QByteArray> rememberedPlace(const QSettings& settings, const QString& key);

// Where a window whose frame is `frame` goes so that a screen shows it: where
// it is when a screen shows enough of its top edge to take it by the title
// bar, otherwise moved into the available area of the nearest screen (the
// top left corner inside when the window is larger than it). No screens:
// where it is.
QPoint placeOnScreens(const QRect& frame, const QList<QRect>& available);

// The settings file of the program's user, and what this run read from it or
// wrote to it. A value is written only when it differs from that: a run
// that changed nothing writes nothing. When the file cannot be written the
// user is told once in the run (through messages, when given).
class RememberedSettingsFile {
  public:
    explicit RememberedSettingsFile(MessageBoxes* messages = nullptr) : messages_(messages) {}

    static QSettings open();

    // What the run starts from: the values as the window took them.
    void startFrom(const QVariantMap& values);
    void startFrom(const QString& key, const QVariant& value);

    // Writes the values that differ from what the run started from or wrote
    // last, and those the file lacks, and syncs the file. False when it could
    // not be written (told once).
    bool write(const QVariantMap& values);

    // Tells (once) when the settings file could not take a write now: its
    // folder cannot be made or written, or the file cannot be.
    void tellIfNotWritable();
    bool told() const { return told_; }

  private:
    void tell(const QSettings& settings, const std::string& why);

    MessageBoxes* messages_;
    QVariantMap written_;
    bool told_ = false;
};

}  // namespace chroma
