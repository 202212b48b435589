// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The command line beyond the window's own -d and -wa: values after '=' or
// as the next word, options never taken as values, and every problem told in
// the order of the arguments.
#include <gtest/gtest.h>

#include "CommandLine.h"

using namespace chroma;

namespace {
// Argument words go through parse(), which runs parseCommandLine and pairs the resulting
// StartOptions with the texts of the message boxes it raised. The tests compare both halves,
// because a refused argument has to be told and must still let the arguments around it take
// effect. Several tests are tables of cases walked by a loop, with the first argument as the label
// of a failure. Cases share no state, since parse() builds its boxes and options afresh on each
// call, so rows can be added or reordered freely.
struct Parsed {
    StartOptions options;
    // Texts in the order the boxes were shown. Tests compare the whole vector, so a swapped,
    // missing or extra message fails.
    std::vector<std::string> messages;
};
// Every test here calls the parser through this helper, so the check that the problem count
// matches the boxes shown applies even where a test looks at the options alone.
Parsed parse(const std::vector<std::string>& args) {
    ScriptedMessageBoxes boxes;
    StartOptions o = parseCommandLine(args, boxes);
    // This has to be an EXPECT: GoogleTest's ASSERT macros return without a value and do not
    // compile in a function that returns a Parsed.
    EXPECT_EQ(o.problems, static_cast<int>(boxes.shown().size()));
    return {o, boxes.texts()};
}
}  // namespace

TEST(CommandLine, TheLightFollowsAnEqualsSignOrABlank) {
    const struct {
        std::vector<std::string> args;
        // nullopt stands for no --simulate at all. The option given without a light still yields a
        // value, so the two cases can be told apart.
        std::optional<std::string> light;
        bool headless;
    } cases[] = {
        {{"--simulate=A@200lx"}, "A@200lx", false},
        {{"--simulate", "A@200lx"}, "A@200lx", false},
        {{"--SIMULATE", "xy:0.3127,0.3290", "--headless"}, "xy:0.3127,0.3290", true},
        // without a light: the default, and the next option keeps its meaning
        {{"--simulate"}, "", false},
        {{"--simulate", "--headless"}, "", true},
        {{"--simulate", "-wa"}, "", false},
        {{"--simulate="}, "", false},
        {{"--headless"}, std::nullopt, true},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.options.simulate, c.light) << c.args[0];
        EXPECT_EQ(p.options.headless, c.headless) << c.args[0];
        // The streamed part is evaluated only when the check fails, that is when there is a
        // message, so front() is not called on an empty vector.
        EXPECT_TRUE(p.messages.empty()) << p.messages.front();
    }
    // The table has no column for -wa, so this shows that the word after --simulate was applied as
    // an option and not merely left out of the light.
    EXPECT_TRUE(parse({"--simulate", "-wa"}).options.enableInvert);
}

// Each row ends in --headless, which proves that reading goes on after a bad argument. The message
// repeats the typed form: "--count=-3" keeps its equals sign, while "--count", "-3" is joined with
// a blank. A word such as -3 is taken as the value and then refused, but a word starting with two
// dashes is not taken, so the message names the option alone.
TEST(CommandLine, BadArgumentsAreToldAsTypedAndTheRestIsRead) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> messages;
    } cases[] = {
        {{"--simulat=A", "--headless"}, {"Invalid argument: --simulat=A"}},
        {{"--count", "0", "--headless"}, {"Invalid argument: --count 0"}},
        {{"--count=-3", "--headless"}, {"Invalid argument: --count=-3"}},
        {{"--count", "-3", "--headless"}, {"Invalid argument: --count -3"}},
        {{"--count", "ten", "--headless"}, {"Invalid argument: --count ten"}},
        {{"--count", "5x", "--headless"}, {"Invalid argument: --count 5x"}},
        // the speed is a position of the speed slider, 0 to 5
        {{"--speed", "99", "--headless"}, {"Invalid argument: --speed 99"}},
        {{"--speed", "6", "--headless"}, {"Invalid argument: --speed 6"}},
        {{"--speed=-1", "--headless"}, {"Invalid argument: --speed=-1"}},
        {{"--speed", "x", "--headless"}, {"Invalid argument: --speed x"}},
        {{"--speed", "2.5", "--headless"}, {"Invalid argument: --speed 2.5"}},
        // the interval is milliseconds above 0, at most a day
        {{"--interval", "0", "--headless"}, {"Invalid argument: --interval 0"}},
        {{"--interval", "0.000", "--headless"}, {"Invalid argument: --interval 0.000"}},
        {{"--interval", "-3", "--headless"}, {"Invalid argument: --interval -3"}},
        {{"--interval", "abc", "--headless"}, {"Invalid argument: --interval abc"}},
        {{"--interval=nan", "--headless"}, {"Invalid argument: --interval=nan"}},
        {{"--interval=inf", "--headless"}, {"Invalid argument: --interval=inf"}},
        {{"--interval", "0,5", "--headless"}, {"Invalid argument: --interval 0,5"}},
        {{"--interval", "86400001", "--headless"}, {"Invalid argument: --interval 86400001"}},
        {{"--interval", "--headless"}, {"Invalid argument: --interval"}},
        {{"--count=", "--headless"}, {"Invalid argument: --count="}},
        // an option is never the value of the one before it
        {{"--count", "--headless"}, {"Invalid argument: --count"}},
        {{"--csv", "--headless"}, {"Invalid argument: --csv"}},
        {{"--display", "--headless"}, {"Invalid argument: --display"}},
        {{"--headless=yes", "--headless"}, {"Invalid argument: --headless=yes"}},
        {{"--", "--headless"}, {"Invalid argument: --"}},
        {{"-headless", "--headless"}, {"Invalid argument: -headless"}},
        // -d never takes a long option as its name
        {{"-d", "--headless"}, {"Filename not specified.", "Invalid filename."}},
        {{"/D", "--count=3", "--headless"}, {"Filename not specified.", "Invalid filename."}},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.messages, c.messages) << c.args[0];
        EXPECT_TRUE(p.options.headless) << c.args[0];
        // Count may be unset or at least 1. It can't be required to be unset, because the row with
        // /D also carries a good --count=3.
        EXPECT_FALSE(p.options.count && *p.options.count < 1) << c.args[0];
        // No row holds a good speed or interval, so a value here would mean that a refused one was
        // stored.
        EXPECT_FALSE(p.options.speed) << c.args[0];
        EXPECT_FALSE(p.options.intervalMs) << c.args[0];
        EXPECT_EQ(p.options.coeffFileTag, "") << c.args[0];
    }
    // The table only rules out counts below 1. This confirms that --count=3 after a nameless /D
    // was really read, not swallowed as the file name.
    EXPECT_EQ(parse({"/D", "--count=3", "--headless"}).options.count, 3);
}

TEST(CommandLine, ValuesAndRepeats) {
    // Comparing an optional with a plain value fails when the optional is unset, so no separate
    // check for presence is needed.
    EXPECT_EQ(parse({"--count", "12"}).options.count, 12);
    EXPECT_EQ(parse({"--count=7"}).options.count, 7);
    // The display is given by name and stored as a number: xy becomes 1.
    EXPECT_EQ(parse({"--display", "xy"}).options.display, 1);
    EXPECT_EQ(parse({"--csv=log.csv"}).options.csvFile, "log.csv");
    // Case is ignored in the option's name but kept in its value, which matters for file names.
    EXPECT_EQ(parse({"--CSV", "Log.csv"}).options.csvFile, "Log.csv");
    // An equals sign inside a separate value word belongs to the value and does not split it.
    EXPECT_EQ(parse({"-d", "a=b"}).options.coeffFileTag, "a=b");
    // a file name keeps its bytes, UTF-8 or not
    EXPECT_EQ(parse({"--csv", "log\xe9.csv"}).options.csvFile, "log\xe9.csv");
    // A hex escape runs on through all hex digits that follow it, so a letter from a to f placed
    // directly after one of these bytes would change the string.
    EXPECT_EQ(parse({"--csv=\xc3\xa9t\xc3\xa9.csv"}).options.csvFile, "\xc3\xa9t\xc3\xa9.csv");
    EXPECT_TRUE(parse({"-h"}).options.help);
    EXPECT_TRUE(parse({"--HELP"}).options.help);
    EXPECT_TRUE(parse({"--version"}).options.version);

    // each occurrence is checked; the last good one counts
    const Parsed twice = parse({"--count", "0", "--count", "5"});
    // The 0 is refused with a message and leaves no count. The later 5 is then stored, so one bad
    // occurrence does not block a good one.
    EXPECT_EQ(twice.options.count, 5);
    EXPECT_EQ(twice.messages, std::vector<std::string>{"Invalid argument: --count 0"});
    // Both spellings write to the same option: A is stored first and D50 replaces it.
    EXPECT_EQ(parse({"--simulate=A", "--simulate", "D50"}).options.simulate, "D50");
}

// The speed and the interval of a headless run; the last good one counts. A
// run without --headless reads them as well (and tells a bad one) but has no
// use for them.
TEST(CommandLine, SpeedAndInterval) {
    const struct {
        std::vector<std::string> args;
        std::optional<int> speed;
        std::optional<double> intervalMs;
    } cases[] = {
        {{"--headless"}, std::nullopt, std::nullopt},
        {{"--headless", "--speed", "5"}, 5, std::nullopt},
        {{"--SPEED=0", "--headless"}, 0, std::nullopt},
        {{"--headless", "--interval", "0.5"}, std::nullopt, 0.5},
        {{"--interval=250", "--speed", "3"}, 3, 250.0},
        {{"--interval", ".25", "--interval", "0.001"}, std::nullopt, 0.001},
        {{"--interval", "86400000", "--speed", "9", "--speed", "1"}, 1, 86400000.0},
    };
    // The loop leaves messages unchecked, because the last row holds a bad speed. That message is
    // compared on its own below.
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        // In the last row, 9 lies above the slider's 0 to 5 and is dropped, so the following 1 is
        // what remains.
        EXPECT_EQ(p.options.speed, c.speed) << c.args[0];
        // The comparison is exact, without tolerance: the text 0.001 must parse to the same double
        // as the literal. 86400000, one day, is still accepted here, while the table of bad
        // arguments has 86400001 refused.
        EXPECT_EQ(p.options.intervalMs, c.intervalMs) << c.args[0];
    }
    EXPECT_EQ(parse({"--speed", "9", "--speed", "1"}).messages,
              std::vector<std::string>{"Invalid argument: --speed 9"});
    const std::string help = commandLineHelp();
    // The line break and two blanks in front tie the match to the start of a help line, and the
    // blank behind ends the name. Changing the indentation of the help text breaks these searches.
    EXPECT_NE(help.find("\n  --speed N "), std::string::npos);
    EXPECT_NE(help.find("\n  --interval MS "), std::string::npos);
}

// Unlike --count, repeats of --show add up: snapshots and then CHART open both windows. Within one
// value it is all or nothing, so "chart,graph" opens neither, and a trailing comma spoils the
// value too.
TEST(CommandLine, ShowOpensTheChartOrSnapshotsWindow) {
    const struct {
        std::vector<std::string> args;
        bool chart;
        bool snapshots;
        std::vector<std::string> messages;
    } cases[] = {
        {{}, false, false, {}},
        {{"--show=chart"}, true, false, {}},
        {{"--show", "Snapshots"}, false, true, {}},
        {{"--show=chart,snapshots"}, true, true, {}},
        {{"--show=snapshots", "--show", "CHART"}, true, true, {}},
        // one unknown name refuses the whole value; a good one still counts
        {{"--show=chart,graph"}, false, false, {"Invalid argument: --show=chart,graph"}},
        {{"--show=chart,", "--show=snapshots"}, false, true, {"Invalid argument: --show=chart,"}},
        {{"--show="}, false, false, {"Invalid argument: --show="}},
        {{"--show", "--headless"}, false, false, {"Invalid argument: --show"}},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        // The first row has no arguments, so args[0] would read past the end of an empty vector.
        const std::string typed = c.args.empty() ? "" : c.args[0];
        EXPECT_EQ(p.options.showChart, c.chart) << typed;
        EXPECT_EQ(p.options.showSnapshots, c.snapshots) << typed;
        EXPECT_EQ(p.messages, c.messages) << typed;
    }
    EXPECT_NE(commandLineHelp().find("\n  --show=WINDOW "), std::string::npos);
}

TEST(CommandLine, MessagesComeInTheOrderOfTheArguments) {
    // The ten words make seven complaints and eight messages, as the final -d, with nothing after
    // it, raises two. A -d takes a short option such as -wa as its name, though it leaves a long
    // one alone. Likewise --csv uses up -x and refuses it as a value, so -x gets no message of its
    // own.
    const Parsed p =
        parse({"bogus", "--count", "0", "-d", "-wa", "--display=bar", "", "--csv", "-x", "-d"});
    const std::vector<std::string> expected = {
        "Invalid argument: bogus",
        "Invalid argument: --count 0",
        "Invalid filename.",  // -wa is taken as the name and not applied
        "Invalid argument: --display=bar",
        "Invalid argument: ",
        "Invalid argument: --csv -x",
        "Filename not specified.",
        "Invalid filename.",
    };
    EXPECT_EQ(p.messages, expected);
    // -wa was used up as the name after -d, so it must not also act as an option.
    EXPECT_FALSE(p.options.enableInvert);
    EXPECT_FALSE(p.options.count);
    EXPECT_FALSE(p.options.csvFile);
}

TEST(CommandLine, ResetSettingsIsAFlagInAnyCase) {
    for (const char* word : {"--reset-settings", "--RESET-SETTINGS"}) {
        // --headless follows directly to show that the flag does not use up the next word.
        const Parsed p = parse({word, "--headless"});
        EXPECT_TRUE(p.options.resetSettings) << word;
        EXPECT_TRUE(p.options.headless) << word;
        EXPECT_TRUE(p.messages.empty()) << word;
    }
    EXPECT_FALSE(parse({"--headless"}).options.resetSettings);
    // a flag takes no value
    EXPECT_EQ(parse({"--reset-settings=yes"}).messages,
              std::vector<std::string>{"Invalid argument: --reset-settings=yes"});
    EXPECT_NE(commandLineHelp().find("\n  --reset-settings "), std::string::npos);
}

TEST(CommandLine, AccuracyOptions) {
    // --accuracy follows --simulate directly and must not be taken as its light. The lists come
    // back as typed, semicolons included; the parser does not split them.
    const Parsed p = parse({"--simulate", "--accuracy", "A;D65", "--fit-on=F2;F7;F11", "--ticks",
                            "4", "--headless", "--show=accuracy"});
    EXPECT_EQ(p.messages, std::vector<std::string>{});
    EXPECT_TRUE(p.options.headless);
    EXPECT_EQ(p.options.accuracy, std::optional<std::string>("A;D65"));
    EXPECT_EQ(p.options.fitOn, std::optional<std::string>("F2;F7;F11"));
    EXPECT_EQ(p.options.ticks, std::optional<int>(4));
    EXPECT_TRUE(p.options.showAccuracy);
    EXPECT_EQ(parse({"--ticks", "0"}).messages,
              std::vector<std::string>{"Invalid argument: --ticks 0"});
    EXPECT_EQ(parse({"--ticks", "many"}).messages,
              std::vector<std::string>{"Invalid argument: --ticks many"});

    // The steering of the fit is read by the run, which knows the lights;
    // the range is one of the three the workbench holds.
    const Parsed steered = parse({"--simulate", "--accuracy=A", "--fit-on", "F2;F7;F11",
                                  "--must-keep", "A", "--hold-exact=F7", "--range", "2"});
    EXPECT_EQ(steered.messages, std::vector<std::string>{});
    EXPECT_EQ(steered.options.mustKeep, std::optional<std::string>("A"));
    EXPECT_EQ(steered.options.holdExact, std::optional<std::string>("F7"));
    EXPECT_EQ(steered.options.range, std::optional<int>(2));
    // Without --range the option stays unset, so a caller can tell that from a given 0.
    EXPECT_FALSE(parse({"--headless"}).options.range);
    // The expected number comes from the digit itself: '2' - '0' is 2. This works for one-digit
    // ranges only.
    for (const char* range : {"0", "1", "2"})
        EXPECT_EQ(parse({"--range", range}).options.range, std::optional<int>(range[0] - '0'));
    // The equals form lets the empty value be tested as well. "1.0" is refused although it equals
    // a valid range, since the value must be written as a whole number.
    for (const char* bad : {"3", "-1", "high", "1.0", ""})
        EXPECT_EQ(parse({std::string("--range=") + bad}).messages,
                  std::vector<std::string>{std::string("Invalid argument: --range=") + bad})
            << bad;
    EXPECT_EQ(parse({"--range"}).messages, std::vector<std::string>{"Invalid argument: --range"});
    for (const char* option :
         {"\n  --range N ", "\n  --must-keep LIGHTS ", "\n  --hold-exact LIGHTS "})
        EXPECT_NE(commandLineHelp().find(option), std::string::npos) << option;
}

// The toolkit's own options go to it as typed, word by word, and ours around
// them are read as ever; a toolkit option without its value, a spelling the
// toolkit does not know, and -display (a mistyped --display) are refused.
TEST(CommandLine, ToolkitOptionsAreHandedOn) {
    // An option that takes a value is handed on as two words, even when typed as -style=fusion,
    // whereas -qmljsdebugger=port:1234 stays one word. These names are matched with their case:
    // -STYLE is refused, and fusion, no longer its value, is then refused as a stray word, which
    // gives two messages.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> toolkit;
        std::vector<std::string> messages;
    } cases[] = {
        {{"-style", "fusion", "-wa"}, {"-style", "fusion"}, {}},
        {{"-style=fusion"}, {"-style", "fusion"}, {}},
        {{"-platform", "offscreen", "-reverse", "--simulate"},
         {"-platform", "offscreen", "-reverse"},
         {}},
        {{"-qwindowgeometry", "640x480+10+20", "-qwindowtitle", "Bench 2"},
         {"-qwindowgeometry", "640x480+10+20", "-qwindowtitle", "Bench 2"},
         {}},
        {{"-stylesheet", "/tmp/a.qss", "-widgetcount", "-qmljsdebugger=port:1234"},
         {"-stylesheet", "/tmp/a.qss", "-widgetcount", "-qmljsdebugger=port:1234"},
         {}},
        {{"-style"}, {}, {"Invalid argument: -style"}},
        {{"-style", "--headless"}, {}, {"Invalid argument: -style"}},
        {{"-STYLE", "fusion"}, {}, {"Invalid argument: -STYLE", "Invalid argument: fusion"}},
        {{"-display=xy"}, {}, {"Invalid argument: -display=xy"}},
        {{"-reverse=1"}, {}, {"Invalid argument: -reverse=1"}},
        {{"-qmljsdebugger"}, {}, {"Invalid argument: -qmljsdebugger"}},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        // The refused rows expect an empty list, so a bad toolkit option is not passed along as
        // well as being reported.
        EXPECT_EQ(p.options.toolkitArguments, c.toolkit) << c.args[0];
        EXPECT_EQ(p.messages, c.messages) << c.args[0];
    }
    // The toolkit option sits between two of the program's own, which shows that it takes just its
    // one value: tag stays with -d and A with --simulate.
    const Parsed mixed = parse({"-d", "tag", "-platform", "offscreen", "--simulate", "A"});
    EXPECT_EQ(mixed.options.coeffFileTag, "tag");
    EXPECT_EQ(mixed.options.simulate, "A");
}
