// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "ChromaCalc.h"

namespace {
struct CalcRun {
    int code;
    std::string out;
    std::string err;
};
CalcRun run(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = chroma::runChromaCalc(args, out, err);
    return {code, out.str(), err.str()};
}
}  // namespace

TEST(ChromaCalc, XyPrintsUvCctDuv) {
    const CalcRun r = run({"xy", "0.3127", "0.3290"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out,
              "u=0.1978300066428368 v=0.312213329959194 cct=6507 duv=0.0032661600981465353\n");
}

TEST(ChromaCalc, XyzPrintsTheWholeReading) {
    const CalcRun r = run({"xyz", "95.047", "100", "108.883"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.rfind("x=0.31272661468101204 y=0.3290231303260619 u=", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(" cct=6505 "), std::string::npos);
    EXPECT_NE(r.out.find(" r=254 g=255 b=254 packed=16711678 name=\"Grey dxy=0.00\"\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(run({"xyz", "0", "0", "0"}).out,
              "x=none y=none u=none v=none cct=none duv=none r=none g=none b=none packed=none "
              "name=none\n");
}

TEST(ChromaCalc, Patch) {
    EXPECT_EQ(run({"patch", "0.3127", "0.3290"}).out, "r=254.95529 g=254.9757 b=255\n");
    EXPECT_EQ(run({"patch", "0", "0"}).out.rfind("r=255 ", 0), 0u);
    EXPECT_EQ(run({"patch", "--uv", "0.1978", "0.3122"}).code, 0);
}

TEST(ChromaCalc, CctAndDuvWithoutMeaningPrintNone) {
    // a deep red and a deep blue: their nearest locus point lies at an end of
    // the 1500 K to 15000 K search, so neither has a colour temperature
    for (const auto& point : {std::vector<std::string>{"xy", "0.64", "0.33"},
                              std::vector<std::string>{"xy", "0.15", "0.06"}}) {
        const CalcRun r = run(point);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out.rfind("u=", 0), 0u) << r.out;
        EXPECT_NE(r.out.find(" cct=none duv=none\n"), std::string::npos) << r.out;
    }
    // sRGB red, X Y Z of the primary at full power
    const CalcRun red = run({"xyz", "41.24", "21.26", "1.93"});
    EXPECT_EQ(red.code, 0);
    EXPECT_NE(red.out.find(" cct=none duv=none "), std::string::npos) << red.out;
    // the sRGB green primary lies far above the locus (Duv beyond 0.05): a
    // coloured light, no colour temperature
    for (const auto& green : {std::vector<std::string>{"xy", "0.30", "0.60"},
                              std::vector<std::string>{"xyz", "35.76", "71.52", "11.92"}}) {
        const CalcRun r = run(green);
        EXPECT_EQ(r.code, 0);
        EXPECT_NE(r.out.find(" cct=none duv=none"), std::string::npos) << r.out;
    }
}

TEST(ChromaCalc, PointsOutsideTheChromaticityDomainAreRefused) {
    const std::vector<std::vector<std::string>> outside = {
        {"xy", "0.9", "0.9"},
        {"xy", "-0.1", "0.3"},
        {"xy", "0.3", "-0.1"},
        {"xyz", "-1", "100", "100"},
        {"xyz", "100", "100", "-1"},
        {"patch", "0.7", "0.5"},
        {"patch", "--uv", "0.2", "0.39"},
        {"patch", "--uv", "-0.01", "0.3"},
    };
    for (const auto& args : outside) {
        const CalcRun r = run(args);
        EXPECT_EQ(r.code, 2) << args[1];
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find("outside the chromaticity domain"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
    // the corners of the domain are inside it
    EXPECT_EQ(run({"xy", "1", "0"}).code, 0);
    EXPECT_EQ(run({"xy", "0", "1"}).code, 0);
    EXPECT_EQ(run({"patch", "--uv", "4", "0"}).code, 0);
}

TEST(ChromaCalc, BadArgumentsExitWith2AndOneLine) {
    const std::vector<std::vector<std::string>> bad = {{},
                                                       {"frobnicate"},
                                                       {"xy", "0.3"},
                                                       {"xy", "0.3", "abc"},
                                                       {"xy", "0.3", "0.3x"},
                                                       {"xyz", "1", "2"},
                                                       {"patch", "--uv", "1"},
                                                       {"xy", "nan", "0.3"},
                                                       {"xy", "1", "2", "3"}};
    for (const auto& args : bad) {
        const CalcRun r = run(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.out.empty());
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
    const CalcRun help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("Usage: chroma-calc"), std::string::npos);
    const CalcRun version = run({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_TRUE(std::regex_match(version.out, std::regex("chroma-calc [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.out;
    EXPECT_TRUE(version.err.empty());
}
