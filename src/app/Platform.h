// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Operating-system facts the start-up needs.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace chroma {

// 64 when the operating system's major version is 6 or more, 32 when it is
// 5 or less, 0 when the version cannot be had. On Linux the major version
// is the kernel's, from uname.
std::int16_t probeOsVersion();
// The same rule for a release text such as "6.1.0-18-amd64" (0 when it
// does not start with a number).
std::int16_t osVersionClass(const std::string& release);

}  // namespace chroma
