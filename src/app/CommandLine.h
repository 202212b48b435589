#pragma once
// The program's command line.
//
//   -d NAME, /d NAME      calibration coefficient file tag
//   -wa, /wa              enable inversion on the driver host window
//   --simulate[=LIGHT]    attach the simulated evaluation card (LIGHT such as
//                         D65@500lx, 6500K, A, F11, xy:0.3127,0.3290)
//   --display=VIEW        start with uv, xy or bars shown
//   --headless            run without showing the window, print CSV lines
//   --count N             with --headless: stop after N measuring ticks
//   --csv FILE            append one CSV line per measuring tick to FILE
//   --help, --version
// Options are compared in lower case. Every problem is told in a message box
// with an OK button and parsing goes on: "Filename not specified.",
// "Invalid filename.", "Invalid argument: " and the argument as typed.

#include <optional>
#include <string>
#include <vector>

#include "MessageBoxes.h"

namespace chroma {

struct StartOptions {
    std::string coeffFileTag;
    bool enableInvert = false;
    std::optional<std::string> simulate;  // the light text; "" for the default
    std::optional<int> display;           // cmbDisplay's index: 0 uv, 1 xy, 2 bars
    bool headless = false;
    std::optional<long> count;
    std::optional<std::string> csvFile;
    bool help = false;
    bool version = false;
};

StartOptions parseCommandLine(const std::vector<std::string>& args, MessageBoxes& messages);

std::string commandLineHelp();

}  // namespace chroma
