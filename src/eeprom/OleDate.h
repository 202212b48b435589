// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// OLE Automation dates: days since 30 December 1899 00:00 as a double, the
// fraction being the time of day. Before the epoch the whole part counts
// days backwards while the fraction still runs forwards:
// -1.25 is 29 December 1899 06:00.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace chroma {

struct CivilDateTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
    bool operator==(const CivilDateTime&) const = default;
};

double toOleDate(const CivilDateTime& t);
// Nearest whole second; no result for values that are not finite or lie
// outside the years 100 to 9999.
std::optional<CivilDateTime> fromOleDate(double date);

// The date text of calibration files, without the '#' signs:
// "2010-05-12 14:03:09", or "2010-05-12" at midnight.
std::string formatOleDate(double date);
// Reads "yyyy-mm-dd", "yyyy-mm-dd hh:mm" or "yyyy-mm-dd hh:mm:ss"
// (also with '/' between the date parts); no result for anything else.
std::optional<double> parseOleDate(const std::string& text);

// The current local date and time.
double nowOleDate();
// A file's last-modified local date and time; no result when it has none.
std::optional<double> fileOleDate(const std::filesystem::path& path);
// The date of one of the program's own files: looked for in the program's
// folder, then in the build output folder two levels up
// (../../output/Debug/bin); 0 when neither holds it or name is empty.
double programFileDate(const std::filesystem::path& programFolder, const std::string& name);

}  // namespace chroma
