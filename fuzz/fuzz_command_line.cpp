// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The command lines of chroma-meter and chroma-calc: the input, split at line
// ends, is the list of arguments. Whatever is typed, parsing ends, says what
// it refuses in one of the program's messages, and hands on only values that
// fit; chroma-calc answers with one result line or one error line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ChromaCalc.h"
#include "CommandLine.h"

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

bool startsWith(const std::string& s, std::string_view prefix) {
    return s.rfind(prefix, 0) == 0;
}

std::size_t count(const std::string& s, char c) {
    std::size_t n = 0;
    for (char t : s)
        n += t == c;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        args.emplace_back(text.substr(from, end - from));
        from = end + 1;
    }

    chroma::ScriptedMessageBoxes boxes;
    const chroma::StartOptions o = chroma::parseCommandLine(args, boxes);
    check(o.problems == static_cast<int>(boxes.shown().size()));
    for (const std::string& message : boxes.texts())
        check(message == "Filename not specified." || message == "Invalid filename." ||
              startsWith(message, "Invalid argument: "));
    check(!o.count || *o.count >= 1);
    check(!o.display || (*o.display >= 0 && *o.display <= 2));
    check(!o.csvFile || (!o.csvFile->empty() && (*o.csvFile)[0] != '-'));
    check(o.coeffFileTag.empty() || (o.coeffFileTag[0] != '-' && o.coeffFileTag[0] != '/'));

    std::ostringstream out, err;
    const int code = chroma::runChromaCalc(args, out, err);
    check(code == 0 || code == 2);
    if (code == 2) {
        check(out.str().empty());
        check(count(err.str(), '\n') == 1 && err.str().back() == '\n');
    } else {
        check(err.str().empty() && !out.str().empty() && out.str().back() == '\n');
        // a colour temperature is printed only strictly inside its search
        const std::string result = out.str();
        const std::size_t at = result.find("cct=");
        if (at != std::string::npos && result.compare(at + 4, 4, "none") != 0) {
            const double cct = std::strtod(result.c_str() + at + 4, nullptr);
            check(cct > 1500 && cct < 15000);
        }
    }
    return 0;
}
