// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryFile>
#include <cstdlib>
#include <sstream>
#include <string>

namespace chroma::test {

// Before the application is made: a screen of the given size for the
// offscreen platform, through its configuration file. False when another
// platform is asked for (the test then needs the offscreen one). The file is
// one per process, removed when it ends: test cases run side by side, and one
// writing a shared file while another reads it leaves that one without a
// screen.
inline bool useOffscreenScreen(const char* name, int width, int height) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::string(platform) != "offscreen")
        return false;
    static QTemporaryFile file(QDir::tempPath() + QStringLiteral("/chroma-screen-XXXXXX.json"));
    if (!file.open())
        return false;
    std::ostringstream json;
    json << R"({"screens": [{"name": ")" << name << R"(", "x": 0, "y": 0, "width": )" << width
         << R"(, "height": )" << height
         << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    file.write(json.str().c_str());
    file.flush();
    const std::string path = file.fileName().toStdString();
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).c_str(), 1);
    return true;
}

}  // namespace chroma::test
