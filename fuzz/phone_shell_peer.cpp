// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// Stands in for the debug bridge shell in fuzz_phone_shell, run as its child
// process:  fuzz_phone_shell_peer DIR
// Each start is the next session: DIR/count holds how many started before.
// When DIR/session<N> exists it scripts what the shell prints: its chunks
// are separated by the byte 0x1E; chunk 0 is printed at once, chunk k after
// the k-th line read, every byte 0x01 in it replaced by that line (an echo).
// Once the chunks are used up, or when no line comes for a while, the shell
// ends. Without a script the session is an honest phone: every line echoed,
// i2cget answered with the register's known value, "exit" ends it.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "phone_shell_values.h"

namespace {

void put(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(1, text.data() + done, text.size() - done);
        if (n <= 0)
            std::exit(0);
        done += static_cast<std::size_t>(n);
    }
}

bool readFile(const std::string& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The next line read, without its line end; ends the shell at the end of its
// input or when nothing comes within idleMs.
std::string nextLine(std::string& buffer, int idleMs) {
    for (;;) {
        const std::size_t end = buffer.find('\n');
        if (end != std::string::npos) {
            std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            return line;
        }
        pollfd fd{0, POLLIN, 0};
        if (::poll(&fd, 1, idleMs) <= 0)
            std::exit(0);
        char chunk[4096];
        const ssize_t n = ::read(0, chunk, sizeof chunk);
        if (n <= 0)
            std::exit(0);
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    const std::string dir = argv[1];
    std::string count;
    const int session = readFile(dir + "/count", count) ? std::atoi(count.c_str()) : 0;
    std::ofstream(dir + "/count", std::ios::trunc) << session + 1;

    std::string script;
    std::string buffer;
    if (!readFile(dir + "/session" + std::to_string(session), script)) {
        for (;;) {
            const std::string line = nextLine(buffer, 5000);
            put(line + "\n");
            if (line == "exit")
                return 0;
            if (const std::string answer = chroma::fuzz::honestAnswer(line); !answer.empty())
                put(answer + "\n");
        }
    }
    std::vector<std::string> chunks(1);
    for (const char c : script) {
        if (c == '\x1e')
            chunks.emplace_back();
        else
            chunks.back() += c;
    }
    put(chunks[0]);
    for (std::size_t k = 1; k < chunks.size(); ++k) {
        const std::string line = nextLine(buffer, 20);
        std::string out;
        for (const char c : chunks[k]) {
            if (c == '\x01')
                out += line;
            else
                out += c;
        }
        put(out);
    }
    return 0;
}
