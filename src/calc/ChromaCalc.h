// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// chroma-calc: the program's colour science on the command line, for
// engineers and scripts.
//
// The commands (xy, xyz, patch, patch --uv) and options are listed once, in
// calcCommands().
// cct and duv print "none" when the CCT lies at or beyond an end of its
// search or |Duv| is above 0.05; a point outside the chromaticity domain is
// refused (exit 2).

#include <iosfwd>
#include <string>
#include <vector>

#include "OptionTable.h"

namespace chroma {

// Runs one command; returns the exit code (0 success, 2 bad arguments).
int runChromaCalc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The commands and options, in the order --help shows them: the man page's
// command section and the shell's completion are made from this table when
// the program is built.
const std::vector<OptionInfo>& calcCommands();

}  // namespace chroma
