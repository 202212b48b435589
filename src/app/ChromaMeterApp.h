#pragma once
// The start routine: command line, driver host window, main window, and the
// simulated card or the real links under the driver control.

#include <iosfwd>
#include <string>
#include <vector>

namespace chroma {

// Runs the program; returns its exit code. argv0 is the program's path.
int runChromaMeter(int argc, char** argv);

}  // namespace chroma
