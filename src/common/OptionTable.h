// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// One entry of a program's option table: the one list that --help, the man
// page's option section and the shell's completion are all made from.

#include <algorithm>
#include <string>
#include <vector>

namespace chroma {

struct OptionInfo {
    // As typed, "--simulate" or "-d"; a word after a blank is an option of
    // the command before it ("patch --uv").
    const char* name;
    // The help's left column: "--simulate[=LIGHT]", "--count N".
    const char* synopsis;
    // The value's name in the synopsis (nullptr when it takes none).
    const char* value;
    // Whether the value may be left out.
    bool valueOptional;
    // What the shell offers for the value: words separated by blanks,
    // "<file>" for a file name, nullptr for nothing.
    const char* values;
    // The description, in lines as --help prints them.
    const char* help;
};

// The option lines of --help: each synopsis in a column of the given width
// after two blanks, the description's lines beside it.
inline std::string optionHelp(const std::vector<OptionInfo>& table, std::size_t column) {
    std::string text;
    for (const OptionInfo& o : table) {
        std::string left = std::string("  ") + o.synopsis;
        left.resize(std::max(left.size() + 2, column + 2), ' ');
        std::string help = o.help;
        std::size_t from = 0;
        bool first = true;
        while (from <= help.size()) {
            const std::size_t end = std::min(help.find('\n', from), help.size());
            text += (first ? left : std::string(column + 2, ' ')) + help.substr(from, end - from) +
                    "\n";
            first = false;
            from = end + 1;
        }
    }
    return text;
}

}  // namespace chroma
