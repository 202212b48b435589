#include "CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>

namespace chroma {

namespace {
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::optional<long> positiveNumber(const std::string& text) {
    long value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec != std::errc{} || res.ptr != text.data() + text.size() || value < 1)
        return std::nullopt;
    return value;
}
}  // namespace

StartOptions parseCommandLine(const std::vector<std::string>& args, MessageBoxes& messages) {
    StartOptions o;
    auto invalid = [&](const std::string& arg) {
        messages.show("Invalid argument: " + arg, MessageButtons::Ok);
    };
    std::size_t i = 0;
    while (i < args.size()) {
        const std::string& arg = args[i];
        const std::string word = lower(arg);
        if (word == "-d" || word == "/d") {
            // The word after the option is the name; with none, the option
            // word itself is looked at (and refused).
            if (i + 1 >= args.size())
                messages.show("Filename not specified.", MessageButtons::Ok);
            else
                ++i;
            const std::string& name = args[i];
            if (!name.empty() && (name[0] == '-' || name[0] == '/'))
                messages.show("Invalid filename.", MessageButtons::Ok);
            else
                o.coeffFileTag = name;
            ++i;
        } else if (word == "-wa" || word == "/wa") {
            o.enableInvert = true;
            ++i;
        } else if (word == "--simulate") {
            o.simulate = "";
            ++i;
        } else if (word.rfind("--simulate=", 0) == 0) {
            o.simulate = arg.substr(11);
            ++i;
        } else if (word.rfind("--display=", 0) == 0) {
            const std::string name = word.substr(10);
            const char* names[] = {"uv", "xy", "bars"};
            const auto found = std::find(std::begin(names), std::end(names), name);
            if (found == std::end(names))
                invalid(arg);
            else
                o.display = static_cast<int>(found - std::begin(names));
            ++i;
        } else if (word == "--headless") {
            o.headless = true;
            ++i;
        } else if (word == "--count" || word == "--csv") {
            if (i + 1 >= args.size()) {
                invalid(arg);
                ++i;
                continue;
            }
            const std::string& value = args[i + 1];
            if (word == "--count") {
                if (auto n = positiveNumber(value))
                    o.count = *n;
                else
                    invalid(arg + " " + value);
            } else {
                if (value.empty() || value[0] == '-')
                    invalid(arg + " " + value);
                else
                    o.csvFile = value;
            }
            i += 2;
        } else if (word == "--help" || word == "-h") {
            o.help = true;
            ++i;
        } else if (word == "--version") {
            o.version = true;
            ++i;
        } else {
            invalid(arg);
            ++i;
        }
    }
    return o;
}

std::string commandLineHelp() {
    return "Usage: chroma-meter [options]\n"
           "Live colour measurement with the TCX40210 evaluation card.\n"
           "\n"
           "  -d NAME              calibration coefficient file tag\n"
           "  -wa                  enable inversion on the driver host window\n"
           "  --simulate[=LIGHT]   use the simulated evaluation card; LIGHT is a\n"
           "                       temperature (6500K), a CIE illuminant (A, D50, D65,\n"
           "                       F1 to F12), a chromaticity (xy:0.3127,0.3290)\n"
           "                       or screen (an sRGB display showing the \"sRGB\"\n"
           "                       window's patch, its white 200 lx), each\n"
           "                       optionally followed by @LUXlx (default D65@500lx)\n"
           "  --display=VIEW       start with VIEW shown: uv, xy (the chromaticity\n"
           "                       diagrams) or bars (the default)\n"
           "  --headless           measure without showing the window and print one\n"
           "                       CSV line per measuring tick on standard output\n"
           "  --count N            with --headless: stop after N measuring ticks\n"
           "  --csv FILE           append one CSV line per measuring tick to FILE\n"
           "  --help               this text\n"
           "  --version            the program's version\n";
}

}  // namespace chroma
