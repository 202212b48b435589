// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The man pages and the bash completions made at build time name every
// option --help names, and the completion offers them in a real bash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChromaCalc.h"
#include "CommandLine.h"

using namespace chroma;

namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The option and command words --help lists: each line "  word..." up to
// '[', '=' or a blank, and an option after a command ("patch --uv").
std::vector<std::string> helpOptions(const std::string& help) {
    std::vector<std::string> names;
    auto add = [&](const std::string& word) {
        if (std::find(names.begin(), names.end(), word) == names.end())
            names.push_back(word);
    };
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 3 || line.rfind("  ", 0) != 0 || line[2] == ' ')
            continue;
        const std::size_t end = line.find_first_of("[= ", 2);
        add(line.substr(2, end - 2));
        if (line[2] != '-' && line.compare(end, 3, " --") == 0)
            add(line.substr(end + 1, line.find(' ', end + 1) - end - 1));
    }
    return names;
}

std::string roff(std::string text) {
    std::string out;
    for (const char c : text)
        out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

// What the completion function offers for the words typed so far (the last
// one being completed), as bash splits them.
std::string complete(const std::filesystem::path& file, const std::string& function,
                     const std::string& words) {
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / ("option-docs-" + function + ".sh");
    std::ofstream(script) << "source '" << file.string() << "'\nCOMP_WORDS=(" << words
                          << ")\nCOMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))\n"
                          << function << "\necho \"${COMPREPLY[*]}\"\n";
    std::string out;
    if (FILE* pipe = ::popen(("bash --norc --noprofile '" + script.string() + "'").c_str(), "r")) {
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        ::pclose(pipe);
    }
    std::filesystem::remove(script);
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

const std::filesystem::path kBuild = CHROMA_GENERATED_DIR;

}  // namespace

TEST(OptionDocs, ManPagesAndCompletionsNameEveryOptionOfTheHelp) {
    const std::string meterHelp = commandLineHelp();
    std::ostringstream calcHelp, ignored;
    ASSERT_EQ(runChromaCalc({"--help"}, calcHelp, ignored), 0);
    const struct {
        std::vector<std::string> names;
        std::string man;
        std::string completion;
    } programs[] = {
        {helpOptions(meterHelp), readFile(kBuild / "man/chroma-meter.1"),
         readFile(kBuild / "completions/chroma-meter")},
        {helpOptions(calcHelp.str()), readFile(kBuild / "man/chroma-calc.1"),
         readFile(kBuild / "completions/chroma-calc")},
    };
    for (const auto& p : programs) {
        ASSERT_FALSE(p.man.empty());
        ASSERT_FALSE(p.completion.empty());
        EXPECT_EQ(p.man.find("@OPTIONS@"), std::string::npos);
        for (const std::string& name : p.names) {
            EXPECT_NE(p.man.find(roff(name) + "\\fR"), std::string::npos) << name;
            // a word of a word list: after a blank or the list's quote
            bool listed = false;
            for (const char before : {' ', '\''})
                for (const char after : {' ', '\''})
                    listed =
                        listed || p.completion.find(before + name + after) != std::string::npos;
            EXPECT_TRUE(listed) << name;
        }
    }
    EXPECT_EQ(programs[0].names.size(), 19u);  // -d, -wa and 17 long options
    EXPECT_EQ(programs[1].names,
              (std::vector<std::string>{"xy", "xyz", "patch", "--uv", "--help", "--version"}));
}

TEST(OptionDocs, BashOffersTheOptionsAndTheirValues) {
    const std::filesystem::path meter = kBuild / "completions/chroma-meter";
    const std::filesystem::path calc = kBuild / "completions/chroma-calc";
    const struct {
        std::filesystem::path file;
        const char* function;
        std::string words;
        std::string offered;
    } cases[] = {
        {meter, "_chroma_meter", "chroma-meter --disp", "--display"},
        {meter, "_chroma_meter", "chroma-meter --he", "--headless --help"},
        // --display=VIEW, split at the '=' as bash does
        {meter, "_chroma_meter", "chroma-meter --display =", "uv xy bars"},
        {meter, "_chroma_meter", "chroma-meter --DISPLAY = b", "bars"},
        {meter, "_chroma_meter", "chroma-meter --show c", "chart chart,snapshots"},
        {meter, "_chroma_meter", "chroma-meter --range ''", "0 1 2"},
        // a value the shell cannot guess: nothing offered
        {meter, "_chroma_meter", "chroma-meter --count ''", ""},
        {meter, "_chroma_meter", "chroma-meter --simulate --res", "--reset-settings"},
        {calc, "_chroma_calc", "chroma-calc x", "xy xyz"},
        {calc, "_chroma_calc", "chroma-calc patch --", "--uv"},
        {calc, "_chroma_calc", "chroma-calc xy --", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(complete(c.file, c.function, c.words), c.offered) << c.words;
}
