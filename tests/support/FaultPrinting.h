// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// Lets GoogleTest print a Fault by its text instead of its bytes.

#include <ostream>

#include "Outcome.h"

namespace chroma {

inline void PrintTo(Fault fault, std::ostream* out) {
    *out << faultText(fault);
}

}  // namespace chroma
