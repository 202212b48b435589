// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The program as a user runs it: its exit codes and messages, and what
// becomes of its lines when they cannot be written. A full disk is stood in
// for by /dev/full (every write refused) and by a file size limit with
// SIGXFSZ ignored (a write that crosses it is cut short, the next refused),
// which needs no root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../eeprom/Unprivileged.h"
#include "ChromaMeterApp.h"
#include "CsvFields.h"
#include "TempDir.h"
#include "frmPrismo.h"

extern char** environ;

using namespace chroma;

namespace {

namespace fs = std::filesystem;

using test::TempDir;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct RunResult {
    int code;  // exit code, or 128 + signal
    std::string out;
    std::string err;
};

struct RunSetup {
    std::string stdoutPath;  // empty: a file that is read back
    rlim_t fileSizeLimit = RLIM_INFINITY;
    // Environment changes: a value replaces, nullopt removes.
    std::map<std::string, std::optional<std::string>> env;
    // When given, the run is told to end (SIGTERM, as at a session's end)
    // once this file holds endAfterLines lines, or once its standard error
    // holds this text.
    std::string endWhenLinesIn;
    int endAfterLines = 0;
    std::string endWhenErrorSays;
    // Standard output a pipe nobody reads any more, or closed.
    bool stdoutReaderGone = false;
    bool stdoutClosed = false;
};

int lineCount(const fs::path& path) {
    std::ifstream in(path);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        ++n;
    return n;
}

// Runs the program with args; everything the child needs is prepared before
// the fork.
RunResult runProgram(const std::vector<std::string>& args, const RunSetup& setup = {}) {
    TempDir dir;
    const std::string outPath =
        setup.stdoutPath.empty() ? (dir.path / "out").string() : setup.stdoutPath;
    const std::string errPath = (dir.path / "err").string();

    std::vector<std::string> argStore{CHROMA_METER_EXE};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (!setup.env.count(name))
            envStore.push_back(entry);
    }
    for (const auto& [name, value] : setup.env)
        if (value)
            envStore.push_back(name + "=" + *value);
    std::vector<char*> envp;
    for (auto& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    if (setup.stdoutReaderGone && pipe(pipeEnds) != 0)
        return {126, "", "no pipe"};
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = setup.stdoutReaderGone
                            ? pipeEnds[1]
                            : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0)
            _exit(126);
        dup2(out, 1);
        dup2(err, 2);
        if (setup.stdoutReaderGone) {
            close(pipeEnds[0]);
            close(pipeEnds[1]);
        }
        if (setup.stdoutClosed)
            close(1);
        if (setup.fileSizeLimit != RLIM_INFINITY) {
            // An ignored SIGXFSZ stays ignored across exec: the write that
            // crosses the limit is cut short and the next fails with EFBIG.
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = setup.fileSizeLimit;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (setup.stdoutReaderGone) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
    }
    int status = 0;
    {
        // Looked at every 20 ms; a run that never gets there, or never ends,
        // is ended after a minute, which fails the test's checks.
        const bool tellsToEnd = !setup.endWhenLinesIn.empty() || !setup.endWhenErrorSays.empty();
        const auto timeToEnd = [&] {
            if (!setup.endWhenLinesIn.empty())
                return lineCount(setup.endWhenLinesIn) >= setup.endAfterLines;
            return readFile(errPath).find(setup.endWhenErrorSays) != std::string::npos;
        };
        bool told = false;
        for (int i = 0; i < 3000 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
            if (tellsToEnd && !told && timeToEnd()) {
                kill(pid, SIGTERM);
                told = true;
            }
            usleep(20000);
        }
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    RunResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = setup.stdoutPath.empty() && !setup.stdoutReaderGone ? readFile(outPath) : "";
    r.err = readFile(errPath);
    return r;
}

// No screen of any kind.
const std::map<std::string, std::optional<std::string>> kNoScreen = {
    {"DISPLAY", std::nullopt},
    {"WAYLAND_DISPLAY", std::nullopt},
    {"QT_QPA_PLATFORM", std::nullopt}};

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> fields(const std::string& line) {
    return test::csvFields(line);
}

int count(const std::string& text, char c) {
    int n = 0;
    for (char t : text)
        n += t == c;
    return n;
}

}  // namespace

TEST(ProgramRun, HelpAndVersionPrintWithoutAScreen) {
    RunSetup setup;
    setup.env = kNoScreen;
    const RunResult help = runProgram({"--help"}, setup);
    EXPECT_EQ(help.code, 0) << help.err;
    EXPECT_EQ(help.out.rfind("Usage: chroma-meter", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    const RunResult version = runProgram({"--version"}, setup);
    EXPECT_EQ(version.code, 0) << version.err;
    EXPECT_EQ(version.out, "chroma-meter 0.1.0\n");

    // and a help text that cannot be written is no success
    setup.stdoutPath = "/dev/full";
    const RunResult full = runProgram({"--help"}, setup);
    EXPECT_EQ(full.code, 1);
    EXPECT_NE(full.err.find("Cannot write to standard output"), std::string::npos) << full.err;
}

TEST(ProgramRun, HeadlessBadArgumentsExitWith2) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--simulat=A", "--headless"}, "Invalid argument: --simulat=A"},
        {{"--simulate=A", "--headless", "--count", "0"}, "Invalid argument: --count 0"},
        {{"--simulate=A", "--headless", "--count", "-1"}, "Invalid argument: --count -1"},
        {{"--simulate=A", "--headless", "--count", "many"}, "Invalid argument: --count many"},
        {{"-d", "--headless", "--simulate"}, "Filename not specified."},
        {{"--simulate", "Z9", "--headless"}, "Invalid argument: --simulate=Z9"},
        {{"--simulate=A", "--headless", "--speed", "99"}, "Invalid argument: --speed 99"},
        {{"--simulate=A", "--headless", "--speed", "x"}, "Invalid argument: --speed x"},
        {{"--simulate=A", "--headless", "--interval", "0"}, "Invalid argument: --interval 0"},
        {{"--simulate=A", "--headless", "--interval", "-3"}, "Invalid argument: --interval -3"},
        {{"--simulate=A", "--headless", "--interval", "abc"}, "Invalid argument: --interval abc"},
        {{"--simulate", "--accuracy", "A;Q"}, "Invalid argument: --accuracy=A;Q ('Q': expected"},
        {{"--simulate", "--accuracy", "A;screen"}, "'screen': the screen is not a test light"},
        {{"--simulate", "--accuracy", " ; "}, "no test light given"},
        {{"--accuracy", "A"}, "add --simulate"},
        {{"--simulate", "--accuracy", "A", "--fit-on", "A;D65"},
         "Invalid argument: --fit-on=A;D65 (a fit needs three lights or more)"},
        {{"--simulate", "--accuracy", "A", "--ticks", "0"}, "Invalid argument: --ticks 0"},
        {{"--simulate", "--accuracy", "A", "--range", "3"}, "Invalid argument: --range 3"},
        {{"--simulate=A", "--headless", "--range=low"}, "Invalid argument: --range=low"},
        {{"--simulate", "--accuracy", "A", "--must-keep", "A"},
         "Invalid argument: --must-keep=A (it judges a fit: add --fit-on)"},
        {{"--simulate", "--accuracy", "A", "--fit-on", "D50;F2;F7", "--must-keep", "A;F11"},
         "Invalid argument: --must-keep=A;F11 ('F11' is a light of neither --accuracy nor "
         "--fit-on)"},
        {{"--simulate", "--accuracy", "A", "--fit-on", "D50;F2;F7", "--hold-exact", "A"},
         "Invalid argument: --hold-exact=A ('A' is not a light of --fit-on)"},
        {{"--simulate", "--accuracy", "A", "--fit-on", "D50;F2;F7;F11", "--hold-exact",
          "D50;F2;F7;F11"},
         "Invalid argument: --hold-exact=D50;F2;F7;F11 (at most 3 lights: 3 fix the matrix "
         "alone)"},
    };
    RunSetup setup;
    setup.env = kNoScreen;
    for (const auto& c : cases) {
        const RunResult r = runProgram(c.args, setup);
        EXPECT_EQ(r.code, 2) << c.message << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(ProgramRun, TheLightAfterABlankIsMeasured) {
    // Illuminant A at 200 lx: x 0.4476, y 0.4074 (D65, the default, would be
    // 0.3127, 0.3290 at 500 lx).
    const RunResult r = runProgram({"--simulate", "A@200lx", "--headless", "--count", "3"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto lines = splitLines(r.out);
    ASSERT_EQ(lines.size(), 4u) << r.out;
    const auto last = fields(lines.back());
    ASSERT_EQ(last.size(), 22u);
    EXPECT_NEAR(std::stod(last[14]), 0.4476, 0.01);
    EXPECT_NEAR(std::stod(last[15]), 0.4074, 0.01);
    EXPECT_NEAR(std::stod(last[20]), 200.0, 20.0);
}

// The toolkit's options reach the toolkit: a platform it has runs, one it
// lacks is refused by the toolkit itself, naming it.
TEST(ProgramRun, ToolkitOptionsReachTheToolkit) {
    const RunResult ok = runProgram(
        {"-platform", "offscreen", "-reverse", "--simulate", "--headless", "--count", "1"});
    EXPECT_EQ(ok.code, 0) << ok.err;
    EXPECT_EQ(splitLines(ok.out).size(), 2u) << ok.out;
    const RunResult missing =
        runProgram({"-platform", "no-such-platform", "--simulate", "--headless", "--count", "1"});
    EXPECT_NE(missing.code, 0);
    EXPECT_NE(missing.err.find("no-such-platform"), std::string::npos) << missing.err;
}

// The sensor converts at the speed asked for (8-bit counts at 1024x, 12-bit at
// 16x: a bright light fills a good part of either). No two readings start
// closer than one conversion, nor closer than the interval; an interval
// shorter than a reading takes is told once on standard error.
TEST(ProgramRun, HeadlessReadsAtTheSpeedAndIntervalAskedFor) {
    const struct {
        std::vector<std::string> pace;
        double maxCode;
        double conversionS;
        double intervalS;
        bool told;
    } cases[] = {
        {{"--speed", "5", "--interval", "0.01"}, 255, 0.0001, 0.00001, true},
        {{"--speed=2", "--interval=50"}, 4095, 0.006, 0.05, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pace[0]);
        std::vector<std::string> args = {"--simulate", "D65@5000lx", "--headless", "--count", "30"};
        args.insert(args.end(), c.pace.begin(), c.pace.end());
        const RunResult r = runProgram(args);
        ASSERT_EQ(r.code, 0) << r.err;
        const auto lines = splitLines(r.out);
        ASSERT_EQ(lines.size(), 31u);
        double top = 0.0;
        double last = -1.0;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const auto f = fields(lines[i]);
            ASSERT_EQ(f.size(), 22u);
            for (std::size_t column : {5u, 6u, 7u})
                top = std::max(top, std::stod(f[column]));
            const double time = std::stod(f[0]);
            if (last >= 0.0) {
                // the meter's clock counts whole microseconds
                EXPECT_GE(time - last, c.conversionS - 2e-6) << lines[i];
                EXPECT_GE(time - last, c.intervalS - 0.001) << lines[i];
            }
            last = time;
        }
        EXPECT_LE(top, c.maxCode);
        EXPECT_GT(top, c.maxCode / 4);
        // the program's own messages (the toolkit may warn of the session)
        std::vector<std::string> told;
        for (const std::string& line : splitLines(r.err))
            if (line.rfind("chroma-meter: ", 0) == 0)
                told.push_back(line);
        ASSERT_EQ(told.size(), c.told ? 1u : 0u) << r.err;
        if (c.told) {
            EXPECT_EQ(told[0].rfind("chroma-meter: Reading as fast as the card allows, every ", 0),
                      0u);
            EXPECT_NE(told[0].find(" ms, instead of every 0.01 ms"), std::string::npos) << told[0];
        }
    }
}

TEST(ProgramRun, StandardOutputOnAFullDeviceEndsTheRun) {
    RunSetup setup;
    setup.stdoutPath = "/dev/full";
    const RunResult r = runProgram({"--simulate", "--headless", "--count", "3"}, setup);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Cannot write to standard output"), std::string::npos) << r.err;
}

TEST(ProgramRun, ALogThatRunsOutOfSpaceEndsTheHeadlessRunWithWholeLines) {
    TempDir dir;
    const fs::path log = dir.path / "log.csv";
    RunSetup setup;
    setup.stdoutPath = "/dev/null";
    setup.fileSizeLimit = 2000;
    const RunResult r =
        runProgram({"--simulate", "--headless", "--count", "61", "--csv", log.string()}, setup);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Cannot write the log file " + log.string()), std::string::npos) << r.err;
    // What the log holds is whole lines: the header and some readings, the
    // line that did not fit cut away.
    const std::string text = readFile(log);
    EXPECT_LE(text.size(), 2000u);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const auto lines = splitLines(text);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_LT(lines.size(), 62u);
    EXPECT_EQ(lines[0], frmPrismo::csvHeader());
    for (const auto& line : lines)
        EXPECT_EQ(count(line, ','), 21) << line;
}

TEST(ProgramRun, HeadlessWithoutACardSaysSoAndFails) {
    RunSetup setup;
    // an identifier no card answers under, and no phone bridge to find
    setup.env = kNoScreen;
    setup.env["CHROMA_CARD_VENDOR_ID"] = "0x0001";
    setup.env["PATH"] = "/nonexistent";
    const RunResult r = runProgram({"--headless", "--count", "3"}, setup);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("No evaluation card found"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

// Standard output a pipe whose reader has gone, or closed altogether: the
// first line cannot be written, which is told, and the run fails; so does
// the accuracy run's.
TEST(ProgramRun, HeadlessWithItsOutputGoneSaysSoAndFails) {
    const std::vector<std::string> runs[] = {
        {"--simulate", "--headless", "--count", "3"},
        {"--simulate", "--accuracy", "A", "--ticks", "2", "--speed", "2", "--interval", "10"}};
    for (const auto& args : runs) {
        for (const bool closed : {false, true}) {
            SCOPED_TRACE(args[1] + (closed ? " closed" : " reader gone"));
            RunSetup setup;
            setup.stdoutReaderGone = !closed;
            setup.stdoutClosed = closed;
            const RunResult r = runProgram(args, setup);
            EXPECT_EQ(r.code, 1) << r.err;
            EXPECT_NE(r.err.find("Cannot write to standard output: "), std::string::npos) << r.err;
        }
    }
}

// --csv to a named pipe: with nobody reading it the run does not wait for
// ever but ends after a few seconds with a message naming the pipe; with a
// reader the reader gets the header and the lines.
TEST(ProgramRun, HeadlessLogsToANamedPipeOnlyWithAReader) {
    TempDir dir;
    const fs::path pipe = dir.path / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    RunSetup setup;
    setup.stdoutPath = "/dev/null";
    const RunResult unread =
        runProgram({"--simulate", "--headless", "--count", "3", "--csv", pipe.string()}, setup);
    EXPECT_EQ(unread.code, 1) << unread.err;
    EXPECT_NE(unread.err.find("Cannot open the log file " + pipe.string() +
                              ": no program reads from this pipe"),
              std::string::npos)
        << unread.err;

    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const RunResult read =
        runProgram({"--simulate", "--headless", "--count", "3", "--csv", pipe.string()}, setup);
    EXPECT_EQ(read.code, 0) << read.err;
    std::string text(65536, '\0');
    const ssize_t n = ::read(reader, text.data(), text.size());
    close(reader);
    ASSERT_GT(n, 0);
    text.resize(static_cast<std::size_t>(n));
    const auto lines = splitLines(text);
    ASSERT_EQ(lines.size(), 4u) << text;
    EXPECT_EQ(lines[0], frmPrismo::csvHeader());
}

// A log already there: after a line cut short the run's lines start on lines
// of their own; a file under another header is left as it was and the run
// fails, naming it.
TEST(ProgramRun, HeadlessAppendsToALogOnlyUnderItsHeader) {
    TempDir dir;
    const std::string header = frmPrismo::csvHeader();
    const std::size_t columns = fields(header).size();
    RunSetup setup;
    setup.stdoutPath = "/dev/null";

    const fs::path cut = dir.path / "cut.csv";
    const std::string before = header + "\n0.1,1,2";
    { std::ofstream(cut, std::ios::binary) << before; }
    const RunResult appended =
        runProgram({"--simulate", "--headless", "--count", "2", "--csv", cut.string()}, setup);
    EXPECT_EQ(appended.code, 0) << appended.err;
    const auto lines = splitLines(readFile(cut));
    ASSERT_EQ(lines.size(), 4u) << readFile(cut);
    EXPECT_EQ(lines[0], header);
    EXPECT_EQ(lines[1], "0.1,1,2");
    EXPECT_EQ(fields(lines[2]).size(), columns) << lines[2];
    EXPECT_EQ(fields(lines[3]).size(), columns) << lines[3];

    const fs::path foreign = dir.path / "foreign.csv";
    const std::string theirs = "when,lux\n1,500\n";
    { std::ofstream(foreign, std::ios::binary) << theirs; }
    const RunResult refused =
        runProgram({"--simulate", "--headless", "--count", "2", "--csv", foreign.string()}, setup);
    EXPECT_EQ(refused.code, 1) << refused.err;
    EXPECT_NE(refused.err.find("Cannot append to the log file " + foreign.string() +
                               ": its header names other columns"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(readFile(foreign), theirs);
}

// ---------------------------------------------------------------------------
// The log of a window run

TEST(RunLog, InTheWindowAFullDeviceStopsTheLogWithOneMessage) {
    ScriptedMessageBoxes boxes;
    RunLog log(false, boxes);
    EXPECT_TRUE(log.open(std::string("/dev/full")));  // the header is refused
    EXPECT_FALSE(log.logging());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(log.write("1,2,3"));
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0].rfind("Cannot write the log file /dev/full: ", 0), 0u)
        << boxes.texts()[0];
    EXPECT_NE(boxes.texts()[0].find("The log stops here"), std::string::npos);

    ScriptedMessageBoxes closed;
    RunLog nowhere(false, closed);
    EXPECT_TRUE(nowhere.open(std::string("/nonexistent/folder/log.csv")));
    EXPECT_FALSE(nowhere.logging());
    ASSERT_EQ(closed.texts().size(), 1u);
    EXPECT_EQ(closed.texts()[0].rfind("Cannot open the log file /nonexistent/folder/log.csv", 0),
              0u);
}

TEST(RunLog, InTheWindowALogAtTheSizeLimitKeepsWholeLines) {
    TempDir dir;
    const fs::path path = dir.path / "log.csv";
    // an earlier session's log: appended to, no second header
    const std::string earlier = "# earlier\n" + frmPrismo::csvHeader() + "\n";
    { std::ofstream(path) << earlier; }
    const std::string line(99, 'x');  // 100 bytes with its line end

    ScriptedMessageBoxes boxes;
    std::vector<bool> written;
    {
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        struct sigaction ignore {};
        struct sigaction before {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &before);
        rlimit limit = saved;
        limit.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &limit);

        RunLog log(false, boxes);
        EXPECT_TRUE(log.open(path.string()));
        for (int i = 0; i < 15; ++i)
            written.push_back(log.write(line));
        EXPECT_FALSE(log.logging());

        setrlimit(RLIMIT_FSIZE, &saved);
        sigaction(SIGXFSZ, &before, nullptr);
    }
    EXPECT_EQ(written, std::vector<bool>(15, true));  // the window goes on
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0].rfind("Cannot write the log file " + path.string() + ": ", 0), 0u)
        << boxes.texts()[0];
    // the earlier log and as many whole lines as fit below 1000 bytes; the
    // next line was cut short and is taken back
    std::string expected = earlier;
    for (std::size_t i = 0; i < (1000 - earlier.size()) / 100; ++i)
        expected += line + "\n";
    EXPECT_EQ(readFile(path), expected);
}

// A log file already there is appended to under its header (a window log's
// sessions each begin with a comment line), after a line cut short on a line
// of its own, and takes the header when it has only comments. A file whose
// header names other columns (another program's, an earlier version's with
// a column fewer, rows with no header) is left as it was and told once; the
// window goes on without a log.
TEST(RunLog, AppendsOnlyUnderItsOwnHeader) {
    const std::string header = measurementCsvHeader();
    const std::string fewer = header.substr(0, header.rfind(','));
    const std::string session = "# now";
    const struct {
        const char* what;
        std::string before;
        std::string after;  // empty: refused
    } cases[] = {
        {"its own", "# then\n" + header + "\n1,2\n", "# then\n" + header + "\n1,2\n# now\n3,4\n"},
        {"its own from another system", header + "\r\n1,2\r\n", header + "\r\n1,2\r\n# now\n3,4\n"},
        {"a cut line", header + "\n1,2\n3,", header + "\n1,2\n3,\n# now\n3,4\n"},
        {"a cut header", header, header + "\n# now\n3,4\n"},
        {"comments only", "# then\n", "# then\n# now\n" + header + "\n3,4\n"},
        {"another program's", "a,b\n1,2\n", ""},
        {"an earlier version's", fewer + "\n1,2\n", ""},
        {"rows only", "1,2\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path path = dir.path / "log.csv";
        { std::ofstream(path, std::ios::binary) << c.before; }
        ScriptedMessageBoxes boxes;
        RunLog log(false, boxes);
        EXPECT_TRUE(log.open(path.string(), session));
        EXPECT_TRUE(log.write("3,4"));
        EXPECT_EQ(log.logging(), !c.after.empty());
        if (!c.after.empty()) {
            EXPECT_EQ(readFile(path), c.after);
            EXPECT_TRUE(boxes.texts().empty());
        } else {
            EXPECT_EQ(readFile(path), c.before);
            ASSERT_EQ(boxes.texts().size(), 1u);
            EXPECT_EQ(boxes.texts()[0].rfind("Cannot append to the log file " + path.string() +
                                                 ": its header names other columns",
                                             0),
                      0u)
                << boxes.texts()[0];
            EXPECT_NE(boxes.texts()[0].find("Choose a new file"), std::string::npos);
        }
    }
}

// A log file that takes writes but cannot be read (its mode write-only) has
// a header nobody can check: it is left as it was and told, as one under
// another header is.
TEST(RunLog, ALogWhoseHeaderCannotBeReadIsRefused) {
    TempDir dir;
    ::chmod(dir.path.c_str(), 0755);
    const fs::path path = dir.path / "log.csv";
    const std::string before = "a,b\n1,2\n";
    { std::ofstream(path, std::ios::binary) << before; }
    ::chmod(path.c_str(), 0622);
    ScriptedMessageBoxes boxes;
    {
        const AsUnprivilegedUser nobody;
        RunLog log(false, boxes);
        EXPECT_TRUE(log.open(path.string(), "# now"));  // the window goes on
        EXPECT_FALSE(log.logging());
        EXPECT_TRUE(log.write("3,4"));
        RunLog headless(true, boxes);
        EXPECT_FALSE(headless.open(path.string(), ""));  // the run ends
    }
    EXPECT_EQ(readFile(path), before);
    ASSERT_EQ(boxes.texts().size(), 2u);
    for (const std::string& text : boxes.texts())
        EXPECT_EQ(text, "Cannot open the log file " + path.string() +
                            ": its lines cannot be read, so its header cannot be checked "
                            "(Permission denied)");
}

// A named pipe is opened only once a program reads it; without one the open
// gives up after the wait it is given.
TEST(RunLog, ANamedPipeWithNoReaderIsRefusedAfterAWait) {
    TempDir dir;
    const fs::path pipe = dir.path / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    LineOutput unread;
    EXPECT_FALSE(unread.openAppend(pipe.string(), 100));
    EXPECT_EQ(unread.error(), "no program reads from this pipe (waited 1 s for one)");

    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    LineOutput read;
    ASSERT_TRUE(read.openAppend(pipe.string(), 100)) << read.error();
    EXPECT_TRUE(read.wasEmpty());
    EXPECT_TRUE(read.write("a,b\n"));
    char text[16] = {};
    EXPECT_EQ(::read(reader, text, sizeof text), 4);
    EXPECT_STREQ(text, "a,b\n");
    close(reader);
}

// A signal that ends the session while a start-up message waits for an
// answer ends the window run at once, and the window writes what it
// remembers (the view asked for) as it goes. The messages here: a log under
// another header, and a named pipe nobody reads, which the window waits for
// only a few seconds.
TEST(ProgramRun, ASignalWhileAStartUpMessageWaitsKeepsTheWindowsSettings) {
    TempDir home;
    const fs::path settingsFile = home.path / "config" / "Chroma Meter" / "chroma-meter.conf";
    const fs::path foreign = home.path / "foreign.csv";
    { std::ofstream(foreign) << "a,b\n"; }
    const fs::path pipe = home.path / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        fs::path log;
        const char* message;
    } cases[] = {
        {foreign, "Cannot append to the log file "},
        {pipe, "Cannot open the log file "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log.string());
        fs::remove(settingsFile);
        RunSetup setup;
        setup.env = {{"XDG_CONFIG_HOME", (home.path / "config").string()},
                     {"QT_QPA_PLATFORM", "offscreen"},
                     {"QT_LOGGING_RULES", "chroma.measure.debug=true"}};
        setup.endWhenErrorSays = std::string("message box: ") + c.message + c.log.string();
        const RunResult r =
            runProgram({"--simulate", "--display=uv", "--csv", c.log.string()}, setup);
        EXPECT_EQ(r.code, 0) << r.err;
        const std::string settings = readFile(settingsFile);
        EXPECT_NE(settings.find("\nview=0\n"), std::string::npos) << settings;  // uv
    }
    EXPECT_EQ(readFile(foreign), "a,b\n");
}

// The window remembers between runs: a view chosen in one run is in force in
// the next, which writes it back as it ends; --reset-settings forgets it. Each
// run is ended as a session's end ends it, after a few readings.
TEST(ProgramRun, TheWindowRemembersItsSettingsBetweenRuns) {
    TempDir home;
    const fs::path settingsFile = home.path / "config" / "Chroma Meter" / "chroma-meter.conf";
    const auto rememberedView = [&]() -> std::string {
        const std::string text = readFile(settingsFile);
        const auto at = text.find("\nview=");
        return at == std::string::npos ? "" : text.substr(at + 6, text.find('\n', at + 1) - at - 6);
    };
    int runs = 0;
    const auto run = [&](std::vector<std::string> args) {
        const fs::path csv = home.path / ("run" + std::to_string(++runs) + ".csv");
        RunSetup setup;
        setup.env = {{"XDG_CONFIG_HOME", (home.path / "config").string()},
                     {"QT_QPA_PLATFORM", "offscreen"}};
        setup.endWhenLinesIn = csv.string();
        setup.endAfterLines = 3;
        args.insert(args.end(), {"--simulate", "--csv", csv.string()});
        const RunResult r = runProgram(args, setup);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_GE(lineCount(csv), 3);
    };

    run({});
    const std::string bars = rememberedView();
    ASSERT_FALSE(bars.empty());  // the window wrote what it showed
    run({"--display=uv"});
    const std::string uv = rememberedView();
    EXPECT_NE(uv, bars);
    run({});  // no view asked for: the remembered one is shown, and kept
    EXPECT_EQ(rememberedView(), uv);
    run({"--reset-settings"});
    EXPECT_EQ(rememberedView(), bars);
}

namespace {

// The accuracy run's lines as numbers by column name; the run is fast:
// two readings per light at 12 bits.
// Standard error goes to `err` when given.
std::vector<std::map<std::string, std::string>> accuracyRun(std::vector<std::string> args,
                                                            std::string* err = nullptr) {
    args.insert(args.begin(), "--simulate");
    for (const char* a : {"--ticks", "2", "--speed", "2", "--interval", "10"})
        args.push_back(a);
    RunSetup setup;
    setup.env = kNoScreen;
    const RunResult r = runProgram(args, setup);
    EXPECT_EQ(r.code, 0) << r.err;
    if (err)
        *err = r.err;
    std::istringstream in(r.out);
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header,
              "light,ref_x,ref_y,ref_cct,ref_duv,ref_lux,x,y,cct,duv,lux,d_uv,d_cct,d_duv,"
              "d_lux_pct");
    const std::vector<std::string> names = fields(header);
    std::vector<std::map<std::string, std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> f = fields(line);
        EXPECT_EQ(f.size(), names.size()) << line;
        std::map<std::string, std::string> row;
        for (std::size_t i = 0; i < std::min(f.size(), names.size()); ++i)
            row[names[i]] = f[i];
        rows.push_back(row);
    }
    return rows;
}

double num(const std::map<std::string, std::string>& row, const char* column) {
    return std::stod(row.at(column));
}

// CIE 1976 u', v' from x, y.
std::pair<double, double> uvPrime(double x, double y) {
    const double d = -2.0 * x + 12.0 * y + 3.0;
    return {4.0 * x / d, 9.0 * y / d};
}

double meanDuv(const std::vector<std::map<std::string, std::string>>& rows) {
    double sum = 0.0;
    for (const auto& row : rows)
        sum += num(row, "d_uv");
    return rows.empty() ? 0.0 : sum / static_cast<double>(rows.size());
}

}  // namespace

// Each light's reference is its spectrum's: the CIE illuminants at their
// published chromaticities and CCTs (A 0.44757, 0.40745, 2856 K; D65
// 0.31271, 0.32902, 6504 K). The
// card reads its calibration lights right and a fluorescent lamp visibly
// off; the errors are the reading's against the reference.
TEST(ProgramRun, AccuracyGivesEachLightsReadingAgainstItsSpectrum) {
    const auto rows = accuracyRun({"--accuracy", "A;D65;F11@300lx"});
    ASSERT_EQ(rows.size(), 3u);
    const struct {
        const char* light;
        double x, y, lux, cct;
    } published[] = {{"A", 0.44757, 0.40745, 500, 2856}, {"D65", 0.31271, 0.32902, 500, 6504}};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(published[i].light);
        EXPECT_EQ(row.at("light"), published[i].light);
        EXPECT_NEAR(num(row, "ref_x"), published[i].x, 0.0005);
        EXPECT_NEAR(num(row, "ref_y"), published[i].y, 0.0005);
        EXPECT_NEAR(num(row, "ref_lux"), published[i].lux, 1e-6);
        EXPECT_NEAR(num(row, "ref_cct"), published[i].cct, 2);
        EXPECT_NEAR(num(row, "x"), published[i].x, 0.002);
        EXPECT_NEAR(num(row, "y"), published[i].y, 0.002);
        EXPECT_NEAR(num(row, "d_lux_pct"), 0.0, 1.0);
    }
    EXPECT_EQ(rows[2].at("light"), "F11@300lx");
    EXPECT_NEAR(num(rows[2], "ref_lux"), 300, 1e-6);
    EXPECT_GT(num(rows[2], "d_uv"), 0.002);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.at("light"));
        const auto [ur, vr] = uvPrime(num(row, "ref_x"), num(row, "ref_y"));
        const auto [u, v] = uvPrime(num(row, "x"), num(row, "y"));
        EXPECT_NEAR(num(row, "d_uv"), std::hypot(u - ur, v - vr), 1e-9);
        // ref_cct by Robertson's method, cct by the program's search, d_cct
        // both by Robertson's: the methods agree to a few kelvin here
        EXPECT_NEAR(num(row, "d_cct"), num(row, "cct") - num(row, "ref_cct"), 5);
        EXPECT_NEAR(num(row, "d_lux_pct"), 100.0 * (num(row, "lux") / num(row, "ref_lux") - 1.0),
                    1e-9);
    }
}

// Coloured lights 0.05 in Duv off the Planckian locus at 3000 K, 5000 K and
// 6500 K, the chromaticities worked out from Planck's law (the locus point
// and its normal in CIE 1960 uv, to four decimals): their spectra have those
// chromaticities, and the headless run reads them through the card's
// calibration within 0.02 in u'v', green side and magenta side alike.
TEST(ProgramRun, ColouredLightsOffTheLocusReadWithinTwoHundredths) {
    const struct {
        const char* light;
        double x, y;  // 3000 K -0.05; 5000 K +0.05, -0.05; 6500 K +0.05, -0.05
    } lights[] = {{"xy:0.3780,0.2825", 0.3780, 0.2825},
                  {"xy:0.3570,0.4840", 0.3570, 0.4840},
                  {"xy:0.3371,0.2621", 0.3371, 0.2621},
                  {"xy:0.2996,0.4241", 0.2996, 0.4241},
                  {"xy:0.3236,0.2516", 0.3236, 0.2516}};
    std::string list;
    for (const auto& l : lights)
        list += (list.empty() ? "" : ";") + std::string(l.light);
    const auto rows = accuracyRun({"--accuracy", list});
    ASSERT_EQ(rows.size(), std::size(lights));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(lights[i].light);
        EXPECT_EQ(rows[i].at("light"), lights[i].light);
        EXPECT_NEAR(num(rows[i], "ref_x"), lights[i].x, 1e-9);
        EXPECT_NEAR(num(rows[i], "ref_y"), lights[i].y, 1e-9);
        EXPECT_LT(num(rows[i], "d_uv"), 0.02);
    }
}

// A matrix fitted on fluorescent lamps reads the other fluorescent lamps
// better on the whole than the card's stored calibration, which the factory
// fitted mostly on A and D65; the filament and the daylight it never saw it
// reads worse. A lamp of each kind (halophosphate, broadband, three-band) is
// in the fitting set and in the checking set.
TEST(ProgramRun, AFitOnSomeLightsReadsOthersOfTheirKindBetterAndTheRestWorse) {
    const std::string lamps = "F1;F3;F5;F6;F8;F9;F10;F12";
    const std::string others = "A;D65";
    const std::string fitOn = "F2;F4;F7;F11";
    for (const std::string& checking : {lamps, others}) {
        SCOPED_TRACE(checking);
        const auto before = accuracyRun({"--accuracy", checking});
        const auto after = accuracyRun({"--accuracy", checking, "--fit-on", fitOn});
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].at("light"), before[i].at("light"));
            EXPECT_EQ(after[i].at("ref_x"), before[i].at("ref_x"));
        }
        if (checking == lamps)
            EXPECT_LT(meanDuv(after), meanDuv(before));
        else
            EXPECT_GT(meanDuv(after), meanDuv(before));
    }
}

// A fit on fluorescent lamps alone, read on the filament, daylight and LEDs
// it never saw: the comparison on standard error says, with the figures of
// the lines printed, that it reads the checking lights worse than the card's
// calibration.
TEST(ProgramRun, AFitWorseThanTheCalibrationIsToldWithItsFigures) {
    const std::string checking = "A;D65;D50;LED3000;LED6000;4000K";
    const auto before = accuracyRun({"--accuracy", checking});
    std::string err;
    const auto after = accuracyRun({"--accuracy", checking, "--fit-on", "F2;F7;F11;F12"}, &err);
    ASSERT_EQ(before.size(), 6u);
    ASSERT_EQ(after.size(), 6u);
    // None is fitted on: all six are the checking set.
    double calibration = 0, fitted = 0;
    std::size_t worst = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        calibration += num(before[i], "d_uv") / 6;
        fitted += num(after[i], "d_uv") / 6;
        if (num(after[i], "d_uv") - num(before[i], "d_uv") >
            num(after[worst], "d_uv") - num(before[worst], "d_uv"))
            worst = i;
    }
    ASSERT_GT(fitted, calibration + 0.001);
    char sentence[200];
    std::snprintf(sentence, sizeof sentence,
                  "The fitted matrix reads the 6 checking lights worse: mean \u0394u\u2032v\u2032 "
                  "%.4f against ",
                  fitted);
    const std::size_t at = err.find(sentence);
    ASSERT_NE(at, std::string::npos) << err;
    // The calibration's figure: near the run without a fit (the two runs read
    // their lights at their own moments, so their noise differs), and the
    // mean of the calibration's column in this run's own table to its
    // rounding.
    const double against = std::stod(err.substr(at + std::strlen(sentence), 6));
    EXPECT_NEAR(against, calibration, 0.001) << err;
    double column = 0;
    for (const auto& row : before) {
        const std::size_t line = err.find("\n" + row.at("light") + " ");
        ASSERT_NE(line, std::string::npos) << row.at("light") << "\n" << err;
        std::istringstream fields(err.substr(line + 1, err.find('\n', line + 1) - line - 1));
        std::string name, set;
        double figure = 0;
        fields >> name >> set >> figure;
        EXPECT_EQ(set, "checking") << name;
        column += figure / 6;
    }
    EXPECT_NEAR(against, column, 0.0001) << err;
    // and the light the fit hurts most, with its ΔCCT through the fit
    const std::string light =
        after[worst].at("light") + " " + (num(after[worst], "d_cct") > 0 ? "+" : "-") +
        std::to_string(std::lround(std::abs(num(after[worst], "d_cct")))) + " K";
    EXPECT_EQ(err.substr(at + std::strlen(sentence) + 6, light.size() + 2), "; " + light) << err;
    // Each light's line: the checking lights without a left-out figure, the
    // fitting lights with one.
    EXPECT_NE(err.find("\nD65      checking  "), std::string::npos) << err;
    EXPECT_NE(err.find("\nF11      fitting   "), std::string::npos) << err;
    EXPECT_NE(err.find("\nLeave-one-out (4): mean "), std::string::npos) << err;
}

// A light held exact reads its reference through the fit; a fit on few
// lights says so.
TEST(ProgramRun, AFitHoldsTheChosenLightExact) {
    std::string err;
    const auto rows = accuracyRun({"--accuracy", "D65;F2", "--fit-on", "A;D65;F11;F12",
                                   "--hold-exact", "D65", "--must-keep", "F2"},
                                  &err);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_LT(num(rows[0], "d_uv"), 1e-9);
    EXPECT_LT(std::abs(num(rows[0], "d_lux_pct")), 1e-7);
    EXPECT_GT(num(rows[1], "d_uv"), 1e-4);
    EXPECT_NE(err.find("A fit on 4 lights rests the 9 unknowns on 12 equations"), std::string::npos)
        << err;
    EXPECT_NE(err.find("\nF2     checking  "), std::string::npos) << err;
    EXPECT_NE(err.find("  must keep\n"), std::string::npos) << err;
}

// The range held: a light too bright for the low range is told, the same
// light at a tenth is measured.
TEST(ProgramRun, TheAccuracyRunHoldsTheRangeAsked) {
    RunSetup setup;
    setup.env = kNoScreen;
    const RunResult low = runProgram({"--simulate", "--accuracy", "D65;A@50lx", "--range", "0",
                                      "--ticks", "2", "--speed", "2", "--interval", "10"},
                                     setup);
    EXPECT_EQ(low.code, 0) << low.err;
    EXPECT_NE(low.err.find("D65: a channel was cut off at the top of the low range"),
              std::string::npos)
        << low.err;
    EXPECT_EQ(low.err.find("A@50lx:"), std::string::npos) << low.err;
    // Fitting lights cut off are told and left out of the fit; with two
    // left there is none.
    const RunResult fit =
        runProgram({"--simulate", "--accuracy", "A@50lx", "--fit-on", "D65;F2;F11@50lx;F12@50lx",
                    "--range", "0", "--ticks", "2", "--speed", "2", "--interval", "10"},
                   setup);
    EXPECT_EQ(fit.code, 2) << fit.err;
    EXPECT_EQ(fit.out, "");
    for (const char* told :
         {"chroma-meter: F2: a channel was cut off at the top of the low range",
          "chroma-meter: Invalid argument: --fit-on (A fit needs 3 lights or more that read "
          "reliably, and it has 2: "})
        EXPECT_NE(fit.err.find(told), std::string::npos) << fit.err;
    // a plain headless run holds it too
    const RunResult held =
        runProgram({"--simulate=A@50lx", "--headless", "--count", "6", "--range", "2"}, setup);
    ASSERT_EQ(held.code, 0) << held.err;
    const auto lines = splitLines(held.out);
    ASSERT_EQ(lines.size(), 7u);
    const auto header = fields(lines[0]);
    const auto column = std::find(header.begin(), header.end(), "range") - header.begin();
    ASSERT_LT(static_cast<std::size_t>(column), header.size());
    EXPECT_EQ(fields(lines.back())[static_cast<std::size_t>(column)], "2") << lines.back();
}
