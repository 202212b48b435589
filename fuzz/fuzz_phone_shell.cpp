// The phone transport's reading of the debug bridge shell's output: echoes,
// answers of i2cget and i2cset, prompts, stray lines, missing line ends, a
// shell that ends or falls silent. The shell is a real child process
// (phone_shell_peer.cpp) that prints what the fuzz input scripts, one or more
// sessions of it; the shells started after those are an honest phone.
//
// Never a crash or a hang, and once an honest shell is connected every
// transfer is carried out and every value read is the phone's.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ADBUsb.h"
#include "MessageBoxes.h"
#include "Transfer.h"
#include "phone_shell_values.h"

namespace {

using chroma::transport::ADBUsb;

QTemporaryDir* folder = nullptr;

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_phone_shell: %s\n", what);
        std::abort();
    }
}

std::string path(const char* name) {
    return folder->filePath(QString::fromLatin1(name)).toStdString();
}

// How many shells have been started.
int sessionsStarted() {
    std::ifstream in(path("count"));
    int n = 0;
    in >> n;
    return n;
}

struct Transfer {
    std::int32_t kind;
    std::int32_t reg;
    std::int32_t value;
};

// What the measuring cycle asks of the phone: the sensor set up, the three
// channels read, a field read back.
const Transfer kTransfers[] = {
    {chroma::transport::kWriteByte, 0x01, 0x0D}, {chroma::transport::kReadWord, 0x0B, 0},
    {chroma::transport::kReadWord, 0x09, 0},     {chroma::transport::kReadWord, 0x0D, 0},
    {chroma::transport::kReadByte, 0x01, 0},     {chroma::transport::kWriteWord, 0x02, 0x1234},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    new QCoreApplication(*argc, *argv);
    folder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // Byte 0: bits 0-1 the user's Retry answers, bits 2-7 the wait, in calls
    // of the transport's clock. The rest: the scripted sessions, separated by
    // the byte 0x1D, three at most.
    const std::uint8_t head = data[0];
    std::vector<std::string> sessions(1);
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0x1D && sessions.size() < 3)
            sessions.emplace_back();
        else
            sessions.back() += static_cast<char>(data[i]);
    }
    std::remove(path("count").c_str());
    for (int s = 0; s < 4; ++s)
        std::remove(path(("session" + std::to_string(s)).c_str()).c_str());
    for (std::size_t s = 0; s < sessions.size(); ++s)
        std::ofstream(path(("session" + std::to_string(s)).c_str()), std::ios::binary)
            << sessions[s];

    chroma::ScriptedMessageBoxes messages;
    messages.answer(chroma::MessageAnswer::Retry, head & 3);
    chroma::transport::AdbSettings settings;
    settings.program = QStringLiteral(PHONE_SHELL_PEER);
    settings.arguments = {folder->path()};
    // The transport's clock moves on by one at every look: a wait ends after
    // so many lines and reads however fast the shell talks.
    settings.waitTimeoutMs = 64 + 8 * (head >> 2);
    auto calls = std::make_shared<std::int64_t>(0);
    settings.clockMs = [calls] { return ++*calls; };

    ADBUsb adb(messages, settings);
    const auto run = [&](const Transfer& t) {
        std::vector<std::int32_t> values{t.value};
        const std::int32_t status = adb.DllCallBack(t.kind, t.reg, values);
        check(status == chroma::transport::kTransferAck || status == chroma::transport::kNoDevice ||
                  status == chroma::transport::kTransferFailed,
              "a status no transport gives");
        if (status == chroma::transport::kNoDevice)
            check(values[0] == t.value, "no device, yet the data changed");
        return std::make_pair(status, values[0]);
    };
    for (const Transfer& t : kTransfers)
        run(t);

    // The scripted shells end by themselves, each at the latest when every
    // line it reads has used up one of its chunks; the next shell started is
    // an honest phone. Once it is connected, everything is right.
    const int scripted = static_cast<int>(sessions.size());
    std::size_t chunks = 0;
    for (const std::string& session : sessions)
        chunks += 1 + static_cast<std::size_t>(std::count(session.begin(), session.end(), '\x1e'));
    std::size_t checked = 0;
    for (std::size_t i = 0; i < chunks + 24 && checked < 12; ++i) {
        const Transfer& t = kTransfers[i % std::size(kTransfers)];
        const bool honest = sessionsStarted() > scripted && adb.connected();
        const auto [status, value] = run(t);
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
    return 0;
}
