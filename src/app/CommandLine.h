#pragma once
// The program's command line, read with QCommandLineParser.
//
//   -d NAME, /d NAME      calibration coefficient file tag
//   -wa, /wa              enable inversion on the driver host window
//   --simulate[=LIGHT]    attach the simulated evaluation card (LIGHT such as
//   --simulate LIGHT      D65@500lx, 6500K, A, F11, xy:0.3127,0.3290)
//   --display=VIEW        start with uv, xy or bars shown
//   --show=WINDOW         open the chart, snapshots or accuracy window too (repeated,
//                         or names joined by commas)
//   --headless            run without showing the window, print CSV lines
//   --count N             with --headless: stop after N measuring ticks
//   --speed N             with --headless: the speed position 0..5
//   --interval MS         with --headless: read every MS milliseconds (> 0,
//                         decimals allowed, at most a day)
//   --csv FILE            append one CSV line per measuring tick to FILE
//   --accuracy LIGHTS     without a window, measure each test light (LIGHT;
//                         LIGHT;...) on the simulated card, print its errors
//   --fit-on LIGHTS       with --accuracy: the errors after a matrix fitted on
//                         these lights
//   --must-keep LIGHTS    with --fit-on: lights the fit must not read worse
//   --hold-exact LIGHTS   with --fit-on: lights the fit reads exactly
//   --ticks N             with --accuracy: readings averaged per light (10)
//   --range N             with --headless or --accuracy: the range held (0 low,
//                         1 high, 2 low with high sensitivity)
//   --reset-settings      forget the remembered window places, view, folders
//                         and measuring settings
//   --help, -h, --version
//   the toolkit's own options, as typed (-style NAME, -platform NAME,
//   -reverse, -qwindowgeometry GEOMETRY, ...): handed to it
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

}  // namespace chroma
