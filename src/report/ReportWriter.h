// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The characterisation report: a folder with the CSV of every step, one CSV
// per study, an SVG plot per study drawn with Qt Charts (QSvgGenerator), and
// an index.html that needs no network (the plots are files beside it) with
// the summary table, the identity of card, calibration, program and plan, and
// every step that broke. Needs a QApplication: the charts draw as widgets.

#include <string>
#include <vector>

#include "Studies.h"

namespace chroma::report {

struct ReportIdentity {
    std::string card;                // the card's identity as the program names it
    std::string calibrationVersion;  // the card's calibration image version
    std::string programVersion;
    std::string planName;  // the plan file's name
    std::string planText;  // the plan as read
};

struct ReportOutcome {
    std::vector<std::string> files;  // written, names within the folder
    std::string error;               // empty when all were written; else the first failure
};

// Writes the report into dir (made when missing). Files already there with
// the same names are replaced whole (each written through QSaveFile).
ReportOutcome writeReport(const std::vector<StepResult>& results, const ReportIdentity& identity,
                          const std::string& dir);

}  // namespace chroma::report
