// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <map>
#include <utility>

namespace chroma {

namespace {

constexpr double kMaxIntervalMs = 86400000.0;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

std::optional<long> positiveNumber(const std::string& text) {
    long value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec != std::errc{} || res.ptr != text.data() + text.size() || value < 1)
        return std::nullopt;
    return value;
}

// A speed position as the window's speed slider has them: 0 to 5.
std::optional<int> speedPosition(const std::string& text) {
    int value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec != std::errc{} || res.ptr != text.data() + text.size() || value < 0 || value > 5)
        return std::nullopt;
    return value;
}

// A range index as the workbench numbers them: 0 low, 1 high, 2 low with
// high sensitivity.
std::optional<int> rangeIndex(const std::string& text) {
    int value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec != std::errc{} || res.ptr != text.data() + text.size() || value < 0 || value > 2)
        return std::nullopt;
    return value;
}

// Milliseconds in decimals, above 0 and at most a day.
std::optional<double> intervalMs(const std::string& text) {
    double value = 0.0;
    auto res =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (res.ec != std::errc{} || res.ptr != text.data() + text.size() || !(value > 0.0) ||
        !(value <= kMaxIntervalMs))
        return std::nullopt;
    return value;
}

bool isLegacyOption(const std::string& word) {
    return word == "-d" || word == "/d" || word == "-wa" || word == "/wa";
}

// A word that is an option of its own, never the value of the one before: a
// long option, or -d / -wa in any spelling.
bool isOptionWord(const std::string& arg) {
    return startsWith(arg, "--") || isLegacyOption(lower(arg));
}

// The long options that take a value, and those that take none.
bool isValueOption(const std::string& name) {
    const auto& table = commandLineOptions();
    return std::any_of(table.begin(), table.end(), [&](const OptionInfo& o) {
        return startsWith(o.name, "--") && o.value && name == o.name + 2;
    });
}
bool isFlagOption(const std::string& name) {
    const auto& table = commandLineOptions();
    return std::any_of(table.begin(), table.end(), [&](const OptionInfo& o) {
        return startsWith(o.name, "--") && !o.value && name == o.name + 2;
    });
}

// The toolkit's own options, handed to it as typed (not -display, which
// would be taken for a mistyped --display: DISPLAY names the X display): those that take a value
// (the next word, or after '=') and those that take none.
constexpr const char* kToolkitValueOptions[] = {
    "-platform",    "-platformpluginpath", "-platformtheme", "-plugin",   "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle",       "-session",       "-geometry", "-style",
    "-stylesheet",  "-qmljsdebugger"};
constexpr const char* kToolkitFlagOptions[] = {"-reverse", "-widgetcount", "-nograb", "-dograb",
                                               "-sync"};

bool oneOf(const std::string& name, const auto& names) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Where an option's value came from: the argument's position, the text as
// typed (one word, or the option and its value joined by a blank), and the
// value's bytes as given (a file name need not be valid UTF-8).
struct Origin {
    std::size_t index;
    std::string typed;
    std::string value;
};

}  // namespace

StartOptions parseCommandLine(const std::vector<std::string>& args, MessageBoxes& messages) {
    // Messages carry the position of their argument and are shown in that
    // order once the whole line is read.
    std::vector<std::pair<std::size_t, std::string>> problems;
    auto problem = [&](std::size_t index, const std::string& text) {
        problems.emplace_back(index, text);
    };

    // First pass: the program's own syntax, which the parser cannot express:
    // options in any case, the /d and /wa spellings, -d taking the next word
    // even when it looks like an option (and refusing it as a name), and a
    // value either after '=' or as the next word, which is never another
    // option (--simulate's value may be left out altogether). Every option
    // that passes becomes one word in the parser's spelling (-d=NAME,
    // --count=N, ...); everything else is an invalid argument.
    QStringList words{QStringLiteral("chroma-meter")};
    std::map<std::string, std::vector<Origin>> origins;
    std::vector<std::string> toolkit;
    auto add = [&](const std::string& name, const std::string& word, Origin origin) {
        words << QString::fromStdString(word);
        origins[name].push_back(std::move(origin));
    };
    std::size_t i = 0;
    while (i < args.size()) {
        const std::string& arg = args[i];
        const std::string word = lower(arg);
        if (word == "-d" || word == "/d") {
            // With no word after it, the option word itself is looked at as
            // the name (and refused). A long option after it is no name: it
            // keeps its own meaning.
            if (i + 1 >= args.size() || startsWith(args[i + 1], "--")) {
                problem(i, "Filename not specified.");
                problem(i, "Invalid filename.");
                ++i;
                continue;
            }
            const std::string& name = args[i + 1];
            if (!name.empty() && (name[0] == '-' || name[0] == '/'))
                problem(i + 1, "Invalid filename.");
            else
                add("d", "-d=" + name, {i, arg + " " + name, name});
            i += 2;
        } else if (word == "-wa" || word == "/wa") {
            add("wa", "-wa", {i, arg, {}});
            ++i;
        } else if (word == "-h") {
            add("help", "--help", {i, arg, {}});
            ++i;
        } else if (startsWith(word, "--") && word.size() > 2) {
            const std::size_t eq = arg.find('=');
            const std::string name = lower(arg.substr(2, eq == std::string::npos ? eq : eq - 2));
            if (isFlagOption(name) && eq == std::string::npos) {
                add(name, "--" + name, {i, arg, {}});
                ++i;
            } else if (isValueOption(name) && eq != std::string::npos) {
                add(name, "--" + name + "=" + arg.substr(eq + 1), {i, arg, arg.substr(eq + 1)});
                ++i;
            } else if (isValueOption(name)) {
                // The light of --simulate never starts with '-' and may be
                // left out; the other values are taken unless they are an
                // option, and refused below when they do not fit.
                const bool optional = name == "simulate";
                const bool hasValue =
                    i + 1 < args.size() && !isOptionWord(args[i + 1]) &&
                    (!optional || (!args[i + 1].empty() && args[i + 1][0] != '-'));
                if (hasValue) {
                    add(name, "--" + name + "=" + args[i + 1],
                        {i, arg + " " + args[i + 1], args[i + 1]});
                    i += 2;
                } else {
                    if (optional)
                        add(name, "--" + name + "=", {i, arg, {}});
                    else
                        problem(i, "Invalid argument: " + arg);
                    ++i;
                }
            } else {
                problem(i, "Invalid argument: " + arg);
                ++i;
            }
        } else if (oneOf(arg, kToolkitFlagOptions)) {
            toolkit.push_back(arg);
            ++i;
        } else if (const std::size_t eq = arg.find('=');
                   eq != std::string::npos && oneOf(arg.substr(0, eq), kToolkitValueOptions)) {
            // -qmljsdebugger takes its value only this way
            if (arg.substr(0, eq) == "-qmljsdebugger")
                toolkit.push_back(arg);
            else
                toolkit.insert(toolkit.end(), {arg.substr(0, eq), arg.substr(eq + 1)});
            ++i;
        } else if (oneOf(arg, kToolkitValueOptions) && arg != "-qmljsdebugger") {
            if (i + 1 < args.size() && !isOptionWord(args[i + 1])) {
                toolkit.insert(toolkit.end(), {arg, args[i + 1]});
                i += 2;
            } else {
                problem(i, "Invalid argument: " + arg);
                ++i;
            }
        } else {
            problem(i, "Invalid argument: " + arg);
            ++i;
        }
    }

    // Second pass: the parser reads the options in its own spelling.
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionInfo& option : commandLineOptions()) {
        const QString name =
            QString::fromLatin1(option.name).remove(0, option.name[1] == '-' ? 2 : 1);
        parser.addOption(option.value ? QCommandLineOption(name, QString::fromUtf8(option.help),
                                                           QString::fromLatin1(option.value))
                                      : QCommandLineOption(name, QString::fromUtf8(option.help)));
    }
    StartOptions o;
    if (!parser.parse(words)) {
        // The first pass hands over nothing the parser refuses; should it
        // still, the line is told as it was typed.
        problem(0, "Invalid argument: " + parser.errorText().toStdString());
    }

    // Every occurrence of a value option the parser found is checked, in
    // order; the last one counts. The value is taken with its bytes as given.
    auto values = [&](const char* name) {
        std::vector<std::pair<Origin, std::string>> result;
        const qsizetype found = parser.values(QString::fromLatin1(name)).size();
        const std::vector<Origin>& from = origins[name];
        for (std::size_t k = 0; k < from.size() && static_cast<qsizetype>(k) < found; ++k)
            result.emplace_back(from[k], from[k].value);
        return result;
    };
    for (const auto& [origin, name] : values("d"))
        o.coeffFileTag = name;
    o.enableInvert = parser.isSet(QStringLiteral("wa"));
    for (const auto& [origin, light] : values("simulate"))
        o.simulate = light;
    for (const auto& [origin, view] : values("display")) {
        const char* names[] = {"uv", "xy", "bars"};
        const auto found = std::find(std::begin(names), std::end(names), lower(view));
        if (found == std::end(names))
            problem(origin.index, "Invalid argument: " + origin.typed);
        else
            o.display = static_cast<int>(found - std::begin(names));
    }
    for (const auto& [origin, names] : values("show")) {
        // chart, snapshots, or both joined by commas; one name that is
        // neither refuses the whole value.
        bool chart = false;
        bool snapshots = false;
        bool accuracy = false;
        bool known = !names.empty();
        std::size_t from = 0;
        while (known && from <= names.size()) {
            const std::size_t comma = std::min(names.find(',', from), names.size());
            const std::string name = lower(names.substr(from, comma - from));
            if (name == "chart")
                chart = true;
            else if (name == "snapshots")
                snapshots = true;
            else if (name == "accuracy")
                accuracy = true;
            else
                known = false;
            from = comma + 1;
        }
        if (!known) {
            problem(origin.index, "Invalid argument: " + origin.typed);
            continue;
        }
        o.showChart = o.showChart || chart;
        o.showSnapshots = o.showSnapshots || snapshots;
        o.showAccuracy = o.showAccuracy || accuracy;
    }
    o.headless = parser.isSet(QStringLiteral("headless"));
    for (const auto& [origin, text] : values("count")) {
        if (auto n = positiveNumber(text))
            o.count = *n;
        else
            problem(origin.index, "Invalid argument: " + origin.typed);
    }
    for (const auto& [origin, text] : values("speed")) {
        if (auto n = speedPosition(text))
            o.speed = *n;
        else
            problem(origin.index, "Invalid argument: " + origin.typed);
    }
    for (const auto& [origin, text] : values("interval")) {
        if (auto ms = intervalMs(text))
            o.intervalMs = *ms;
        else
            problem(origin.index, "Invalid argument: " + origin.typed);
    }
    for (const auto& [origin, file] : values("csv")) {
        if (file.empty() || file[0] == '-')
            problem(origin.index, "Invalid argument: " + origin.typed);
        else
            o.csvFile = file;
    }
    // The lists of test lights are read by the run, which knows the lights.
    for (const auto& [origin, lights] : values("accuracy"))
        o.accuracy = lights;
    for (const auto& [origin, lights] : values("fit-on"))
        o.fitOn = lights;
    for (const auto& [origin, lights] : values("must-keep"))
        o.mustKeep = lights;
    for (const auto& [origin, lights] : values("hold-exact"))
        o.holdExact = lights;
    for (const auto& [origin, text] : values("range")) {
        if (auto n = rangeIndex(text))
            o.range = *n;
        else
            problem(origin.index, "Invalid argument: " + origin.typed);
    }
    for (const auto& [origin, text] : values("ticks")) {
        auto n = positiveNumber(text);
        if (n && *n <= 100000)
            o.ticks = static_cast<int>(*n);
        else
            problem(origin.index, "Invalid argument: " + origin.typed);
    }
    o.resetSettings = parser.isSet(QStringLiteral("reset-settings"));
    o.help = parser.isSet(QStringLiteral("help"));
    o.version = parser.isSet(QStringLiteral("version"));
    o.toolkitArguments = std::move(toolkit);

    std::stable_sort(problems.begin(), problems.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, text] : problems)
        messages.show(text, MessageButtons::Ok);
    o.problems = static_cast<int>(problems.size());
    return o;
}

const std::vector<OptionInfo>& commandLineOptions() {
    static const std::vector<OptionInfo> table{
        {"-d", "-d NAME", "NAME", false, nullptr, "calibration coefficient file tag"},
        {"-wa", "-wa", nullptr, false, nullptr, "enable inversion on the driver host window"},
        {"--simulate", "--simulate[=LIGHT]", "LIGHT", true,
         "A D50 D65 D93 E F11 LED3000 LED6000 6500K screen",
         "use the simulated evaluation card; LIGHT is a\n"
         "temperature (6500K), a CIE illuminant (A, B, C,\n"
         "D50, D55, D65, D75, D93, E, F1 to F12, FL3.1 to\n"
         "FL3.15, HP1 to HP5, LED-B1 to LED-B5, LED-BH1,\n"
         "LED-RGB1, LED-V1, LED-V2), daylight of a\n"
         "temperature (D4000K to D25000K), a white LED\n"
         "(LED3000, LED6000), a chromaticity\n"
         "(xy:0.3127,0.3290)\n"
         "or screen (an sRGB display showing the \"sRGB\"\n"
         "window's patch, its white 200 lx), each\n"
         "optionally followed by @LUXlx (0 to 1e9 lx; a\n"
         "chromaticity's y from 0.0001; default D65@500lx);\n"
         "--simulate LIGHT works as well"},
        {"--display", "--display=VIEW", "VIEW", false, "uv xy bars",
         "start with VIEW shown: uv, xy (the chromaticity\n"
         "diagrams) or bars (the default)"},
        {"--show", "--show=WINDOW", "WINDOW", false, "chart snapshots accuracy chart,snapshots",
         "open a window beside the main one: chart (readings\n"
         "over time), snapshots or accuracy (the accuracy\n"
         "workbench); --show=chart,snapshots or the option\n"
         "twice opens both"},
        {"--headless", "--headless", nullptr, false, nullptr,
         "measure without showing the window and print one\n"
         "CSV line per measuring tick on standard output"},
        {"--count", "--count N", "N", false, nullptr,
         "with --headless: stop after N measuring ticks"},
        {"--speed", "--speed N", "N", false, "0 1 2 3 4 5",
         "with --headless: the sensor's speed, numbered as the\n"
         "window's speed slider; a conversion takes\n"
         "0: 100 ms (1x, 16 bits, the default), 1: 25 ms (4x),\n"
         "2: 6 ms (16x, 12 bits), 3: 1.5 ms (64x),\n"
         "4: 400 us (256x, 8 bits), 5: 100 us (1024x)"},
        {"--interval", "--interval MS", "MS", false, nullptr,
         "with --headless: read every MS milliseconds, decimals\n"
         "allowed (0.5), above 0 and at most a day; never\n"
         "faster than one conversion and the card's transfers:\n"
         "a shorter interval is told once and the run reads as\n"
         "fast as it can. Default 100, lengthened without a\n"
         "word when a reading at the speed takes longer"},
        {"--csv", "--csv FILE", "FILE", false, "<file>",
         "append one CSV line per measuring tick to FILE"},
        {"--accuracy", "--accuracy LIGHTS", "LIGHTS", false, nullptr,
         "with --simulate, no window: measure each test light\n"
         "(LIGHT;LIGHT;..., such as \"A;D65;F11@300lx\") in\n"
         "the range held and print one CSV line of its\n"
         "reference, reading and errors; exit code 0, or 2\n"
         "for a bad light or option. The reference's CCT and\n"
         "Duv are computed by Robertson's method (1968), the\n"
         "reading's by the program's own search; the CCT and\n"
         "Duv errors compare both by Robertson's method"},
        {"--fit-on", "--fit-on LIGHTS", "LIGHTS", false, nullptr,
         "with --accuracy: fit a 3x3 matrix from the channels\n"
         "to the references of these lights, print the\n"
         "errors after it, and on standard error compare it\n"
         "with the card's calibration: on the lights of\n"
         "--accuracy it was not fitted on (the checking\n"
         "set), on each fitting light left out of the fit in\n"
         "turn (the leave-one-out figure), and on the\n"
         "must-keep lights, with a sentence that says where\n"
         "the fit reads worse; a fit on fewer than 5 lights\n"
         "says so"},
        {"--must-keep", "--must-keep LIGHTS", "LIGHTS", false, nullptr,
         "with --fit-on: lights of the run the fit must not\n"
         "read worse than the calibration"},
        {"--hold-exact", "--hold-exact LIGHTS", "LIGHTS", false, nullptr,
         "with --fit-on: lights of --fit-on the fit reads\n"
         "exactly in X, Y and Z (at most 3), the others\n"
         "fitted in least squares around them"},
        {"--ticks", "--ticks N", "N", false, nullptr,
         "with --accuracy: readings averaged per light (10)"},
        {"--range", "--range N", "N", false, "0 1 2",
         "with --headless or --accuracy: hold range N, as\n"
         "the window's \"Fixed\": 0 low, 1 high (the\n"
         "accuracy run's default), 2 low with high\n"
         "sensitivity; a plain headless run ranges\n"
         "automatically without it"},
        {"--reset-settings", "--reset-settings", nullptr, false, nullptr,
         "forget what the window remembers between runs\n"
         "(its position, view and folders)"},
        {"--help", "--help", nullptr, false, nullptr, "this text"},
        {"--version", "--version", nullptr, false, nullptr, "the program's version"},
    };
    return table;
}

std::string commandLineHelp() {
    return "Usage: chroma-meter [options]\n"
           "Live colour measurement with the TCX40210 evaluation card.\n"
           "\n" +
           optionHelp(commandLineOptions(), 21) +
           "\n"
           "In the window a bad argument is told and start-up goes on; --count,\n"
           "--speed, --interval and --range are checked there but not used. A\n"
           "headless run exits with 2 on a bad argument, and with 1 when no\n"
           "evaluation card answers or a line cannot be written.\n"
           "\n"
           "Qt's own options (-style NAME, -platform NAME, -reverse,\n"
           "-qwindowgeometry WxH+X+Y and the others Qt programs take) are handed\n"
           "to Qt.\n";
}

}  // namespace chroma
