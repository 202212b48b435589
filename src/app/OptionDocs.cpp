// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// Run at build time: makes the man pages' option sections and the bash
// completions of chroma-meter and chroma-calc from the programs' option
// tables, so that --help, the man pages and the completion never disagree.
//
//   chroma-option-docs BUILD_FOLDER MAN_TEMPLATE_FOLDER
//
// writes BUILD_FOLDER/man/chroma-meter.1 and chroma-calc.1 (the templates'
// line @OPTIONS@ replaced) and BUILD_FOLDER/completions/chroma-meter and
// chroma-calc.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ChromaCalc.h"
#include "CommandLine.h"

namespace {

using chroma::OptionInfo;

// Text for a man page line: backslashes and hyphens escaped, a line that
// would start with a control character guarded.
std::string roff(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // The guard goes in after the escaping, since its own backslash would otherwise be escaped
    // too. It prints nothing, but keeps a leading '.' or apostrophe from being read as a request.
    // Empty text stays empty.
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}

// Builds one tagged paragraph per option: the name in bold, the value's placeholder in italics,
// then the help text. For the name "-d", the synopsis "-d NAME" and the value "NAME", the rest is
// " NAME" and the tag line becomes "\fB\-d\fR \fINAME\fR".
std::string manOptions(const std::vector<OptionInfo>& table) {
    std::string text;
    for (const OptionInfo& o : table) {
        const std::string name = o.name;
        // The synopsis has to begin with the name exactly as it is written there, because the name
        // is cut off by its length alone.
        std::string rest = std::string(o.synopsis).substr(name.size());
        // The font changes are added around text that has already been through roff(), so their
        // backslashes stay commands.
        std::string line = "\\fB" + roff(name) + "\\fR";
        if (o.value) {
            // The placeholder has to stand in the synopsis after the name: the position found is
            // used unchecked. What surrounds it, such as a '=' or brackets, stays in the normal
            // font.
            const std::size_t at = rest.find(o.value);
            line += roff(rest.substr(0, at)) + "\\fI" + roff(o.value) + "\\fR" +
                    roff(rest.substr(at + std::string(o.value).size()));
        } else {
            line += roff(rest);
        }
        text += ".TP\n" + line + "\n";
        // Each help line goes through roff() by itself, because the guard for control characters
        // matters at the start of every line.
        std::istringstream help(o.help);
        for (std::string l; std::getline(help, l);)
            text += roff(l) + "\n";
    }
    return text;
}

// Nothing is escaped inside the quotes, so option names and value lists must not contain a single
// quote: it would end the shell string early.
std::string singleQuoted(const std::string& words) {
    return "'" + words + "'";
}

// Options with values: after the option (or its '='), the values the table
// names; otherwise the options themselves.
std::string meterCompletion(const std::vector<OptionInfo>& table) {
    std::string names;
    // Keyed by the text of the value list, so that options with the same list share one case
    // branch. The map's sorted order also keeps the generated script the same from build to build.
    std::map<std::string, std::vector<std::string>> byValues;  // values -> options
    std::vector<std::string> none;  // options whose value the shell cannot guess
    for (const OptionInfo& o : table) {
        names += (names.empty() ? "" : " ") + std::string(o.name);
        if (!o.value)
            continue;
        if (o.values)
            byValues[o.values].push_back(o.name);
        else
            none.push_back(o.name);
    }
    // Joins options into one bash case pattern: "-a" and "-b" become "-a|-b".
    auto pattern = [](const std::vector<std::string>& options) {
        std::string p;
        for (const auto& o : options)
            p += (p.empty() ? "" : "|") + o;
        return p;
    };
    // For "--show=ch" bash passes the words "--show", "=" and "ch": the previous word is then "=",
    // and the option is looked up one word further back. Right after "--show=" the current word is
    // the "=" itself, so it is emptied to offer every value. A word starting with '-' skips the
    // values and is completed as an option. The previous word is lowered before matching, so the
    // table's names must be in lower case to be found.
    std::string s =
        "# bash completion for chroma-meter, made from its option table when it was built\n"
        "_chroma_meter()\n"
        "{\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
        "    (( COMP_CWORD > 0 )) && prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    # bash splits --option=value at the '='\n"
        "    if [[ $cur == = ]]; then\n"
        "        cur=\n"
        "    elif [[ $prev == = ]] && (( COMP_CWORD > 1 )); then\n"
        "        prev=${COMP_WORDS[COMP_CWORD-2]}\n"
        "    fi\n"
        "    if [[ $cur != -* ]]; then\n"
        "        case ${prev,,} in\n";
    for (const auto& [values, options] : byValues) {
        if (std::string(values) == "<file>")
            s += "            " + pattern(options) +
                 ")\n                COMPREPLY=($(compgen -f -- \"$cur\"))\n                "
                 "return ;;\n";
        else
            s += "            " + pattern(options) + ")\n                COMPREPLY=($(compgen -W " +
                 singleQuoted(values) + " -- \"$cur\"))\n                return ;;\n";
    }
    // These options take free text, so their branch returns without offering anything. "/d" is
    // added by hand as the other spelling of -d, which is not in the table's names. With no such
    // options the branch is left out, as a pattern starting with '|' is a bash syntax error.
    if (!none.empty())
        s += "            " + pattern(none) + "|/d)\n                return ;;\n";
    s += "        esac\n"
         "    fi\n"
         "    COMPREPLY=($(compgen -W " +
         singleQuoted(names) +
         " -- \"$cur\"))\n"
         "}\n"
         "complete -F _chroma_meter chroma-meter\n";
    return s;
}

// Commands first, then the options of the command given.
std::string calcCompletion(const std::vector<OptionInfo>& table) {
    std::string commands;
    // A table name is either a command or a command, a blank and one of its options; only the
    // first blank splits it. A command without options gets no entry here, and so no case branch.
    std::map<std::string, std::string> options;  // command -> its options
    for (const OptionInfo& o : table) {
        const std::string name = o.name;
        const std::size_t blank = name.find(' ');
        if (blank == std::string::npos) {
            commands += (commands.empty() ? "" : " ") + name;
        } else {
            std::string& list = options[name.substr(0, blank)];
            list += (list.empty() ? "" : " ") + name.substr(blank + 1);
        }
    }
    // The first word completes to a command and the second to that command's options. From the
    // third word on nothing is offered.
    std::string s =
        "# bash completion for chroma-calc, made from its command table when it was built\n"
        "_chroma_calc()\n"
        "{\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]}\n"
        "    if (( COMP_CWORD == 1 )); then\n"
        "        COMPREPLY=($(compgen -W " +
        singleQuoted(commands) +
        " -- \"$cur\"))\n"
        "    elif (( COMP_CWORD == 2 )); then\n"
        "        case ${COMP_WORDS[1]} in\n";
    for (const auto& [command, list] : options)
        s += "            " + command + ")\n                COMPREPLY=($(compgen -W " +
             singleQuoted(list) + " -- \"$cur\")) ;;\n";
    s += "        esac\n"
         "    fi\n"
         "}\n"
         "complete -F _chroma_calc chroma-calc\n";
    return s;
}

// Creates the folder when needed and replaces an earlier file. A folder that cannot be made throws
// instead of returning false.
bool write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the check, so that an error while the last buffered text is written out is
    // noticed as well.
    out.close();
    if (!out) {
        std::cerr << "chroma-option-docs: cannot write " << path.string() << "\n";
        return false;
    }
    return true;
}

bool manPage(const std::filesystem::path& templ, const std::filesystem::path& out,
             const std::string& options) {
    std::ifstream in(templ, std::ios::binary);
    if (!in) {
        std::cerr << "chroma-option-docs: cannot read " << templ.string() << "\n";
        return false;
    }
    std::string text;
    bool placed = false;
    for (std::string line; std::getline(in, line);) {
        // The whole line has to match; a trailing blank would make it ordinary text. The options
        // already end in a newline, so none is added, while other lines get back the one getline
        // removed.
        if (line == "@OPTIONS@") {
            text += options;
            placed = true;
        } else {
            text += line + "\n";
        }
    }
    // Checked before anything is written, so a template without the marker leaves an earlier page
    // as it was.
    if (!placed) {
        std::cerr << "chroma-option-docs: " << templ.string() << " has no @OPTIONS@ line\n";
        return false;
    }
    return write(out, text);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: chroma-option-docs BUILD_FOLDER MAN_TEMPLATE_FOLDER\n";
        return 2;
    }
    const std::filesystem::path build = argv[1];
    const std::filesystem::path templates = argv[2];
    // The first failure stops the rest; files written before it stay. The exit status is 2 for
    // wrong usage and 1 for a failed step.
    const bool ok =
        manPage(templates / "chroma-meter.1.in", build / "man" / "chroma-meter.1",
                manOptions(chroma::commandLineOptions())) &&
        manPage(templates / "chroma-calc.1.in", build / "man" / "chroma-calc.1",
                manOptions(chroma::calcCommands())) &&
        write(build / "completions" / "chroma-meter",
              meterCompletion(chroma::commandLineOptions())) &&
        write(build / "completions" / "chroma-calc", calcCompletion(chroma::calcCommands()));
    return ok ? 0 : 1;
}
