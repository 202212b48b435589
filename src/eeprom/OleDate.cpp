// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "OleDate.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include <sys/stat.h>

namespace chroma {

namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian), after
// H. Hinnant's days_from_civil.
long long daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = static_cast<unsigned>((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}

const long long kEpochDays = daysFromCivil(1899, 12, 30);

bool validDate(int y, int m, int d) {
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1)
        return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int max = kDays[m - 1];
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        max = 29;
    return d <= max;
}

}  // namespace

double toOleDate(const CivilDateTime& t) {
    const long long days = daysFromCivil(t.year, t.month, t.day) - kEpochDays;
    const double fraction = (t.hour * 3600.0 + t.minute * 60.0 + t.second) / 86400.0;
    // Before the epoch the fraction is added to the magnitude.
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

std::optional<CivilDateTime> fromOleDate(double date) {
    if (!std::isfinite(date) || std::fabs(date) > 3e6)
        return std::nullopt;
    double whole = std::trunc(date);
    double seconds = std::round(std::fabs(date - whole) * 86400.0);
    if (seconds >= 86400.0) {  // rounds up into the next day
        seconds -= 86400.0;
        whole += date < 0 ? -1.0 : 1.0;
    }
    CivilDateTime t;
    civilFromDays(static_cast<long long>(whole) + kEpochDays, t.year, t.month, t.day);
    if (t.year < 100 || t.year > 9999)
        return std::nullopt;
    const int s = static_cast<int>(seconds);
    t.hour = s / 3600;
    t.minute = (s / 60) % 60;
    t.second = s % 60;
    return t;
}

std::string formatOleDate(double date) {
    const auto t = fromOleDate(date);
    if (!t)
        return "1899-12-30";
    char buf[40];
    if (t->hour == 0 && t->minute == 0 && t->second == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t->year, t->month, t->day);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t->year, t->month, t->day,
                      t->hour, t->minute, t->second);
    return buf;
}

std::optional<double> parseOleDate(const std::string& text) {
    CivilDateTime t;
    char sep1 = 0, sep2 = 0;
    int consumed = 0;
    const char* s = text.c_str();
    if (std::sscanf(s, " %4d%c%2d%c%2d%n", &t.year, &sep1, &t.month, &sep2, &t.day, &consumed) !=
            5 ||
        sep1 != sep2 || (sep1 != '-' && sep1 != '/'))
        return std::nullopt;
    const char* rest = s + consumed;
    int more = 0;
    if (std::sscanf(rest, " %2d:%2d%n", &t.hour, &t.minute, &more) == 2) {
        rest += more;
        if (std::sscanf(rest, ":%2d%n", &t.second, &more) == 1)
            rest += more;
    }
    while (*rest == ' ' || *rest == '\t')
        ++rest;
    if (*rest != '\0')
        return std::nullopt;
    if (!validDate(t.year, t.month, t.day) || t.hour > 23 || t.minute > 59 || t.second > 59 ||
        t.hour < 0 || t.minute < 0 || t.second < 0)
        return std::nullopt;
    return toOleDate(t);
}

namespace {
double oleFromTimeT(std::time_t tt) {
    std::tm local{};
    localtime_r(&tt, &local);
    CivilDateTime t{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour,        local.tm_min,     local.tm_sec};
    return toOleDate(t);
}
}  // namespace

double nowOleDate() {
    return oleFromTimeT(std::time(nullptr));
}

std::optional<double> fileOleDate(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return oleFromTimeT(st.st_mtime);
}

double programFileDate(const std::filesystem::path& programFolder, const std::string& name) {
    if (name.empty())
        return 0.0;
    const std::filesystem::path candidates[] = {
        programFolder / name,
        programFolder / ".." / ".." / "output" / "Debug" / "bin" / name,
    };
    for (const auto& path : candidates) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec))
            if (auto date = fileOleDate(path))
                return *date;
    }
    return 0.0;
}

}  // namespace chroma
