// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The program's command line, read with QCommandLineParser.
//
// The options are listed once, in commandLineOptions(): --help, the man
// page's option section and the bash completion are made from that table
// (-d NAME and -wa, also written /d and /wa, and the long options). The
// toolkit's own options, as typed (-style NAME, -platform NAME, -reverse,
// -qwindowgeometry GEOMETRY, ...), are handed to it.
// Options are compared in lower case; a value follows '=' or is the next
// word, which is never taken when it is an option itself (--simulate's light
// may be left out). -d takes the next word whatever it is, and refuses a name
// that starts with '-' or '/', but never takes a long option. Every problem
// is told with an OK button, in the order of the arguments, and parsing goes
// on: "Filename not specified.", "Invalid filename.", "Invalid argument: "
// and the argument as typed (an option with its value). The options of a
// headless run are checked in the window too, and otherwise not used there.

#include <optional>
#include <string>
#include <vector>

#include "MessageBoxes.h"
#include "OptionTable.h"

namespace chroma {

struct StartOptions {
    std::string coeffFileTag;
    bool enableInvert = false;
    std::optional<std::string> simulate;  // the light text; "" for the default
    std::optional<int> display;           // cmbDisplay's index: 0 uv, 1 xy, 2 bars
    bool showChart = false;               // --show=chart
    bool showSnapshots = false;           // --show=snapshots
    bool showAccuracy = false;            // --show=accuracy
    bool headless = false;
    std::optional<long> count;
    std::optional<int> speed;          // the speed slider's position, 0..5
    std::optional<double> intervalMs;  // above 0
    std::optional<std::string> csvFile;
    std::optional<std::string> accuracy;  // the test lights, as typed
    std::optional<std::string> fitOn;
    std::optional<std::string> mustKeep;   // lights, as typed
    std::optional<std::string> holdExact;  // lights, as typed
    std::optional<int> ticks;
    std::optional<int> range;  // 0 low, 1 high, 2 low with high sensitivity
    bool resetSettings = false;
    bool help = false;
    bool version = false;
    // The toolkit's own options (-style NAME, -platform NAME, -reverse,
    // -qwindowgeometry WxH+X+Y, ...), word by word, for the application
    // object.
    std::vector<std::string> toolkitArguments;
    // How many messages parsing showed: the window starts all the same, a
    // headless run does not.
    int problems = 0;
};

StartOptions parseCommandLine(const std::vector<std::string>& args, MessageBoxes& messages);

// The text of --help.
std::string commandLineHelp();

// The program's options (the toolkit's not among them), in the order --help
// shows them: the man page's option section and the shell's completion are
// made from this table when the program is built.
const std::vector<OptionInfo>& commandLineOptions();

}  // namespace chroma
