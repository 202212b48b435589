// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "Platform.h"

#include <sys/utsname.h>

#include <charconv>

namespace chroma {

std::int16_t osVersionClass(const std::string& release) {
    int major = 0;
    auto res = std::from_chars(release.data(), release.data() + release.size(), major);
    if (res.ec != std::errc{} || res.ptr == release.data())
        return 0;
    return major >= 6 ? 64 : 32;
}

std::int16_t probeOsVersion() {
    struct utsname info {};
    if (::uname(&info) != 0)
        return 0;
    return osVersionClass(info.release);
}

}  // namespace chroma
