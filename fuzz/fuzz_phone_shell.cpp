// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The phone transport's framing of the debug bridge shell: what it writes,
// how it splits and reads the shell's output (echoes, answers of i2cget and
// i2cset, prompts, stray lines, missing or CR-LF line ends, output in pieces),
// and its waits on a shell that ends, falls silent or will not stop talking.
//
// The shell is scripted in the target's own process (ScriptedShell, at the
// transport's shell seam), one or more sessions of it; the shells started
// after those are an honest phone. A few inputs (one in 16384, or all with
// CHROMA_FUZZ_REAL_SHELL=1) also run through a real child process
// (phone_shell_peer.cpp) that prints the same script, so that the transport
// over QProcess stays in the search too.
//
// Input: byte 0, bits 0-1 the user's Retry answers, bits 2-7 the wait, in
// milliseconds of the transport's clock; the rest the scripted sessions,
// separated by the byte 0x1D, three at most. A session's chunks are separated
// by 0x1E: chunk 0 is printed at the start, chunk k after the k-th line read,
// every byte 0x01 in it replaced by that line (an echo). A session ends when
// its chunks are used up or when no line comes for 20 ms, unless it begins
// with the byte 0x1F: then it stays, silent, until it is killed.
//
// Never a crash or a hang; every line written is one the protocol has; every
// wait ends by its deadline; a failed transfer leaves its data and counts as
// a loss of the sensor's set-up; a value read is one the shell printed; the
// user is asked again only after the phone answered; and once an honest
// shell is connected every transfer is carried out and every value read is
// the phone's.
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ADBUsb.h"
#include "MessageBoxes.h"
#include "Transfer.h"
#include "phone_shell_values.h"

namespace {

using chroma::transport::ADBUsb;

// The target's own bookkeeping (the scripted shell's output, the answers it
// printed) is no part of the search: left out of the coverage, it costs the
// fuzzer nothing.
#define BOOKKEEPING __attribute__((no_sanitize("coverage")))

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_phone_shell: %s\n", what);
        std::abort();
    }
}

const char* const kSetupLines[] = {
    "echo 4-0044> /sys/bus/i2c/drivers/tcx40230/unbind",
    "busybox cp /mnt/sdcard/i2ctools/i2cget /data/i2cget",
    "chmod 777 /data/i2cget",
    "busybox cp /mnt/sdcard/i2ctools/i2cset /data/i2cset",
    "chmod 777 /data/i2cset",
};
constexpr std::size_t kSetupCount = std::size(kSetupLines);

struct Transfer {
    std::int32_t kind;
    std::int32_t reg;
    std::int32_t value;
    std::string line;  // what the transport writes for it
};

std::string commandLine(std::int32_t kind, std::int32_t reg, std::int32_t value);

// What the measuring cycle asks of the phone: the sensor set up, the three
// channels read, a field read back.
Transfer transfer(std::int32_t kind, std::int32_t reg, std::int32_t value) {
    return {kind, reg, value, commandLine(kind, reg, value)};
}

const Transfer kTransfers[] = {
    transfer(chroma::transport::kWriteByte, 0x01, 0x0D),
    transfer(chroma::transport::kReadWord, 0x0B, 0),
    transfer(chroma::transport::kReadWord, 0x09, 0),
    transfer(chroma::transport::kReadWord, 0x0D, 0),
    transfer(chroma::transport::kReadByte, 0x01, 0),
    transfer(chroma::transport::kWriteWord, 0x02, 0x1234),
    transfer(chroma::transport::kSetAddress, 0x88, 0),
};

bool isRead(std::int32_t kind) {
    return kind == chroma::transport::kReadByte || kind == chroma::transport::kReadWord;
}
bool isRegisterTransfer(std::int32_t kind) {
    return kind >= chroma::transport::kWriteByte && kind <= chroma::transport::kReadWord;
}

// The line a register transfer is written as (register and value in decimal).
std::string commandLine(std::int32_t kind, std::int32_t reg, std::int32_t value) {
    const std::string r = std::to_string(reg);
    switch (kind) {
        case chroma::transport::kWriteByte:
            return "./data/i2cset -y 4 0x44 " + r + " " + std::to_string(value) + " b";
        case chroma::transport::kWriteWord:
            return "./data/i2cset -y 4 0x44 " + r + " " + std::to_string(value) + " w";
        case chroma::transport::kReadByte:
            return "./data/i2cget -y 4 0x44 " + r + " b";
        case chroma::transport::kReadWord:
            return "./data/i2cget -y 4 0x44 " + r + " w";
        default:
            return {};
    }
}

// The value an answer line stands for, read as the phone's tools print it:
// "0x" and one or two hexadecimal digits for a byte, four for a word, with
// blanks around them; -1 for anything else.
BOOKKEEPING long strictAnswer(std::string_view line, bool word) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!line.empty() && blank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && blank(line.back()))
        line.remove_suffix(1);
    if (line.size() < 3 || line[0] != '0' || (line[1] != 'x' && line[1] != 'X'))
        return -1;
    line.remove_prefix(2);
    if (word ? line.size() != 4 : line.size() > 2)
        return -1;
    long value = 0;
    for (const char c : line) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

std::uint64_t hashOf(const std::uint8_t* data, std::size_t size) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

struct Script {
    std::uint8_t head = 0;
    std::vector<std::string> sessions;
};

Script scriptOf(const std::uint8_t* data, std::size_t size) {
    Script s;
    s.head = data[0];
    s.sessions.resize(1);
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0x1D && s.sessions.size() < 3)
            s.sessions.emplace_back();
        else
            s.sessions.back() += static_cast<char>(data[i]);
    }
    return s;
}

int retriesOf(const Script& s) {
    return s.head & 3;
}
int waitOf(const Script& s) {
    return 64 + 8 * (s.head >> 2);
}

// The debug bridge shell in the target's process: sessions scripted by the
// input, then honest phones. Time is the transport's clock: a look at it
// moves it on by 1 ms while a scripted shell talks (so that one that talks
// without end is held to the wait), a wait for output by as long as the shell
// keeps silent; output in pieces arrives at once.
class ScriptedShell final : public chroma::transport::PhoneShell {
  public:
    // How honest phones talk and how their output reaches the program, chosen
    // per input.
    struct Manner {
        bool crlf = false;         // "\r\n" line ends, as through a terminal
        bool noisy = false;        // a prompt before each echo, an i2c line before each answer
        std::uint64_t pieces = 0;  // output in pieces of 1 to 32 bytes; 0 whole
    };

    ScriptedShell(const std::vector<std::string>& sessions, Manner manner)
        : sessions_(sessions), manner_(manner), random_(manner.pieces) {}

    std::int64_t now = 0;
    int starts = 0;
    std::int64_t look() {
        if (scripted())
            ++now;
        return now;
    }
    const std::string* expected = nullptr;  // the command line of the transfer in progress
    bool exitAllowed = false;               // the transport is being released
    // Whether a line printed, in any session, is an answer of a byte (or a
    // word) that reads as value.
    BOOKKEEPING bool printedAnswer(long value, bool word) const {
        const std::vector<long>& answers = word ? words_ : bytes_;
        return std::find(answers.begin(), answers.end(), value) != answers.end();
    }

    bool start(const QString&, const QStringList&, int, QString& error) override {
        check(!running_, "a shell started while another runs");
        session_ = starts++;
        running_ = true;
        silent_ = false;
        out_.clear();
        arrived_ = taken_ = 0;
        linesRead_ = 0;
        chunks_.clear();
        if (scripted()) {
            std::string_view script = sessions_[static_cast<std::size_t>(session_)];
            if (!script.empty() && script.front() == '\x1f') {
                silent_ = true;
                script.remove_prefix(1);
            }
            chunks_.emplace_back();
            for (const char c : script) {
                if (c == '\x1e')
                    chunks_.emplace_back();
                else
                    chunks_.back() += c;
            }
            print(chunks_[0]);
            if (chunks_.size() == 1)
                end();
        }
        error.clear();
        return true;
    }
    bool running() const override { return running_; }
    bool write(const QByteArray& bytes) override {
        if (!running_)
            return false;
        check(!bytes.isEmpty() && bytes.back() == '\n' && bytes.count('\n') == 1,
              "a write that is not one line");
        const std::string_view line(bytes.constData(), static_cast<std::size_t>(bytes.size() - 1));
        checkLine(line);
        ++linesRead_;
        if (scripted()) {
            if (linesRead_ < chunks_.size()) {
                const std::string& chunk = chunks_[linesRead_];
                std::string out;
                std::size_t from = 0;
                for (std::size_t at; (at = chunk.find('\x01', from)) != std::string::npos;
                     from = at + 1)
                    out.append(chunk, from, at - from).append(line);
                out.append(chunk, from, std::string::npos);
                print(out);
                if (linesRead_ + 1 == chunks_.size() && !silent_)
                    end();
            }
            return true;
        }
        const char* eol = manner_.crlf ? "\r\n" : "\n";
        std::string reply;
        reply.reserve(2 * line.size() + 64);
        if (manner_.noisy)
            reply.append("shell@phone:/ $ ").append(eol);
        reply.append(line).append(eol);
        if (line == "exit") {
            print(reply);
            end();
            return true;
        }
        const std::string answer = chroma::fuzz::honestAnswer(line);
        if (!answer.empty()) {
            if (manner_.noisy)
                reply.append("i2cget: reading bus 4").append(eol);
            reply.append(answer).append(eol);
        }
        print(reply);
        return true;
    }
    void closeInput() override {
        // The end of its input ends a shell, but one that hangs.
        if (!silent_)
            end();
    }
    qint64 bytesAvailable() const override { return static_cast<qint64>(arrived_ - taken_); }
    QByteArray readAll() override {
        const QByteArray bytes(out_.data() + taken_, static_cast<qsizetype>(arrived_ - taken_));
        taken_ = arrived_;
        return bytes;
    }
    void waitForOutput(int ms) override {
        check(ms >= 0, "a wait of negative length");
        if (arrived_ < out_.size()) {
            arrive();
            return;
        }
        if (running_ && scripted() && !silent_ && ms >= 20) {
            // no line within 20 ms: the scripted shell ends
            now += 20;
            end();
            return;
        }
        now += ms;
    }
    bool waitForEnd(int ms) override {
        if (running_)
            now += ms;
        arrive();
        return !running_;
    }
    void kill() override {
        running_ = false;
        out_.clear();
        arrived_ = taken_ = 0;
    }

  private:
    bool scripted() const {
        return session_ >= 0 && static_cast<std::size_t>(session_) < sessions_.size();
    }
    BOOKKEEPING void print(const std::string& text) {
        out_ += text;
        std::size_t from = 0;
        for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
            lineSoFar_.append(text, from, end - from);
            if (const long byte = strictAnswer(lineSoFar_, false); byte >= 0)
                bytes_.push_back(byte);
            if (const long word = strictAnswer(lineSoFar_, true); word >= 0)
                words_.push_back(word);
            lineSoFar_.clear();
        }
        lineSoFar_.append(text, from, std::string::npos);
        if (!manner_.pieces)
            arrived_ = out_.size();
    }
    // The next piece of the output reaches the program.
    void arrive() {
        if (!manner_.pieces) {
            arrived_ = out_.size();
            return;
        }
        random_ = random_ * 6364136223846793005ull + 1442695040888963407ull;
        arrived_ = std::min(out_.size(), arrived_ + 1 + static_cast<std::size_t>(random_ >> 59));
    }
    void end() {
        running_ = false;
        arrived_ = out_.size();  // an ended process's output can all be read
    }
    // Each session is given the set-up lines in their order, then only the
    // command line of the transfer in progress, and "exit" when released.
    BOOKKEEPING void checkLine(std::string_view line) {
        if (linesRead_ < kSetupCount) {
            check(line == kSetupLines[linesRead_], "a set-up line out of its place");
            return;
        }
        check((expected && line == *expected) || (exitAllowed && line == "exit"),
              "a line that is not the transfer's");
    }

    std::vector<std::string> sessions_;
    Manner manner_;
    std::uint64_t random_;
    int session_ = -1;
    bool running_ = false;
    bool silent_ = false;
    std::string out_;
    std::size_t arrived_ = 0;
    std::size_t taken_ = 0;
    std::size_t linesRead_ = 0;
    std::vector<std::string> chunks_;
    std::string lineSoFar_;
    std::vector<long> bytes_;
    std::vector<long> words_;
};

// The same script through the real child process.
QTemporaryDir* folder = nullptr;

std::string path(const std::string& name) {
    return folder->filePath(QString::fromStdString(name)).toStdString();
}

int realSessionsStarted() {
    std::ifstream in(path("count"));
    int n = 0;
    in >> n;
    return n;
}

// Runs the measuring cycle's transfers over and over and checks what became
// of each: `shell` is the scripted shell (none for the real child process),
// `starts` tells how many shells have started.
void runTransfers(const Script& script, chroma::transport::AdbSettings settings,
                  ScriptedShell* shell, const std::function<int()>& starts) {
    const int retries = retriesOf(script);
    chroma::ScriptedMessageBoxes messages;
    messages.answer(chroma::MessageAnswer::Retry, static_cast<std::size_t>(retries));
    settings.waitTimeoutMs = waitOf(script);

    auto adb = std::make_unique<ADBUsb>(messages, settings);
    bool askedAgainAllowed = true;  // no Cancel since the phone last answered
    std::size_t boxesSeen = 0;
    const std::size_t rounds = std::size(kTransfers);

    const auto run = [&](const Transfer& t, bool inside) {
        if (shell)
            shell->expected = t.line.empty() ? nullptr : &t.line;
        const std::int64_t before = shell ? shell->now : 0;
        const int startsBefore = starts();
        const std::uint32_t lossesBefore = adb->setupLosses();
        std::vector<std::int32_t> values{t.value};
        std::int32_t status = 0;
        // The transport's own account of reads, a garbled answer apart, for
        // some of them; the driver's status for the rest.
        if (inside && isRead(t.kind)) {
            const chroma::Fault fault = adb->carryOut(t.kind, t.reg, values);
            status = chroma::transport::transferStatus(fault);
            if (fault == chroma::Fault::Garbled) {
                check(values[0] == t.value, "a garbled answer, yet the data changed");
                status = chroma::transport::kTransferAck;
            } else if (fault == chroma::Fault::None && shell) {
                // the value is one the shell printed, as the phone's tools print it
                check(shell->printedAnswer(values[0], t.kind == chroma::transport::kReadWord),
                      "a value read that the shell did not print");
            }
        } else {
            status = adb->DllCallBack(t.kind, t.reg, values);
        }
        check(status == chroma::transport::kTransferAck || status == chroma::transport::kNoDevice ||
                  status == chroma::transport::kTransferFailed,
              "a status no transport gives");
        if (status != chroma::transport::kTransferAck)
            check(values[0] == t.value, "a transfer not carried out, yet the data changed");
        if (status == chroma::transport::kTransferFailed)
            check(adb->setupLosses() > lossesBefore, "a lost transfer not counted as a loss");
        if (status == chroma::transport::kTransferAck && isRead(t.kind))
            check(values[0] >= 0 &&
                      values[0] <= (t.kind == chroma::transport::kReadWord ? 0xFFFF : 0xFF),
                  "a value outside its width");

        // The user is asked only with the phone's message; after a Cancel,
        // not again until the phone answered.
        const auto& shown = messages.shown();
        const std::size_t boxes = shown.size() - boxesSeen;
        for (std::size_t i = boxesSeen; i < shown.size(); ++i) {
            check(shown[i].text == chroma::transport::kPhoneNotDetected &&
                      shown[i].buttons == chroma::MessageButtons::RetryCancel,
                  "a message that is not the phone's");
            check(askedAgainAllowed, "asked again before the phone answered");
            if (i >= static_cast<std::size_t>(retries))
                askedAgainAllowed = false;
        }
        boxesSeen = shown.size();
        if (status == chroma::transport::kTransferAck && isRegisterTransfer(t.kind))
            askedAgainAllowed = true;

        // A shell is started once, and again only when the user says Retry;
        // each wait ends by its deadline.
        const int startsNow = starts() - startsBefore;
        check(startsNow <= 1 + static_cast<int>(boxes), "a shell started unasked");
        if (shell)
            check(shell->now - before <= (startsNow + 1) * (settings.waitTimeoutMs + 16),
                  "a transfer that outlasted its waits");
        return std::make_pair(status, values[0]);
    };

    for (std::size_t i = 0; i < rounds; ++i)
        run(kTransfers[i], i % 2 == 1);

    // The scripted shells end by themselves, each at the latest when every
    // line it reads has used up one of its chunks or when a wait gives it up;
    // the next shell started is an honest phone. Once it is connected,
    // everything is right.
    const int scripted = static_cast<int>(script.sessions.size());
    std::size_t chunks = 0;
    for (const std::string& session : script.sessions)
        chunks += 1 + static_cast<std::size_t>(std::count(session.begin(), session.end(), '\x1e'));
    std::size_t checked = 0;
    // Six transfers in seven write a line, each line uses up a chunk.
    for (std::size_t i = 0; i < 2 * chunks + 24 && checked < 3; ++i) {
        const Transfer& t = kTransfers[(i + 1) % rounds];
        const bool honest = starts() > scripted && adb->connected();
        const auto [status, value] = run(t, i % 3 == 1);
        if (!honest)
            continue;
        ++checked;
        check(status == chroma::transport::kTransferAck, "an honest phone's transfer failed");
        if (t.kind == chroma::transport::kReadByte)
            check(static_cast<unsigned>(value) ==
                      chroma::fuzz::phoneByte(static_cast<unsigned>(t.reg)),
                  "a byte that is not the phone's");
        if (t.kind == chroma::transport::kReadWord)
            check(static_cast<unsigned>(value) ==
                      chroma::fuzz::phoneWord(static_cast<unsigned>(t.reg)),
                  "a word that is not the phone's");
    }
    check(checked > 0, "the honest phone never connected");
    if (shell)
        shell->exitAllowed = true;
    adb.reset();
}

// CHROMA_FUZZ_REAL_SHELL=1: every input also through the child process; 0:
// none.
int realShellSetting() {
    const char* v = std::getenv("CHROMA_FUZZ_REAL_SHELL");
    return v && *v ? (*v == '0' ? 0 : 1) : -1;
}

void runRealShell(const Script& script) {
    std::remove(path("count").c_str());
    for (int s = 0; s < 4; ++s)
        std::remove(path("session" + std::to_string(s)).c_str());
    for (std::size_t s = 0; s < script.sessions.size(); ++s) {
        std::string session = script.sessions[s];
        // The child process knows no silent sessions: it ends when idle.
        if (!session.empty() && session.front() == '\x1f')
            session.erase(0, 1);
        std::ofstream(path("session" + std::to_string(s)), std::ios::binary) << session;
    }
    chroma::transport::AdbSettings settings;
    settings.program = QStringLiteral(PHONE_SHELL_PEER);
    settings.arguments = {folder->path()};
    // The clock moves on by one at every look: a wait ends after so many
    // lines and reads however fast the shell talks.
    auto calls = std::make_shared<std::int64_t>(0);
    settings.clockMs = [calls] { return ++*calls; };
    runTransfers(script, settings, nullptr, realSessionsStarted);
}

}  // namespace

// Each input makes a few hundred small allocations: recording the stack of
// each was most of the time the target took, and a quarantine of freed
// memory larger than the target's cache the rest. A report still shows where
// a bad access happened; ASAN_OPTIONS=malloc_context_size=30 shows where its
// memory was allocated and freed too, for the input that found it.
extern "C" const char* __asan_default_options() {
    return "malloc_context_size=0:quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    new QCoreApplication(*argc, *argv);
    folder = new QTemporaryDir;
    // The transport's log tells of every lost shell: the checks say what is
    // wrong, the log would only slow the search.
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("chroma.phone=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const Script script = scriptOf(data, size);
    const std::uint64_t hash = hashOf(data, size);

    ScriptedShell::Manner manner;
    manner.crlf = hash & 1;
    manner.noisy = hash & 2;
    manner.pieces = hash & 4 ? hash | 1 : 0;
    auto shell = std::make_shared<ScriptedShell>(script.sessions, manner);
    chroma::transport::AdbSettings settings;
    settings.shell = shell;
    ScriptedShell* peer = shell.get();
    settings.clockMs = [peer] { return peer->look(); };
    runTransfers(script, settings, peer, [peer] { return peer->starts; });

    static const int real = realShellSetting();
    if (real == 1 || (real == -1 && (hash >> 50) == 0))
        runRealShell(script);
    return 0;
}
