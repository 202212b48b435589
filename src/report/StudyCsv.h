// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The report's CSV files: every step's reading, and one file per study, each
// a header line and a line per row, ended by '\n'; numbers with the digits
// that read them back, an empty field for a value a row does not have, a
// text with a comma, quote or line break quoted ("xy:0.3,0.4").

#include <string>
#include <vector>

#include "Studies.h"

namespace chroma::report {

std::string stepsCsv(const std::vector<StepResult>& results);
std::string linearityCsv(const std::vector<LinearitySeries>& series);
std::string noiseCsv(const std::vector<NoiseSeries>& series);
std::string rangesCsv(const std::vector<RangeJump>& jumps);
std::string irCsv(const std::vector<IrStudy>& studies);
std::string darkCsv(const std::vector<DarkRow>& rows);
// The workbench's export (accuracyCsv), a line per light.
std::string accuracyStudyCsv(const AccuracyStudy& study);

// A CSV field: the text, quoted when it holds a comma, quote, line break or
// surrounding blanks.
std::string csvText(const std::string& text);

}  // namespace chroma::report
