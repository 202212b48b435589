// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The report folder: every CSV, a plot per study, and an index page that
// needs no network and tells the steps that broke. The step results are made
// from the sensor's description (full scales 375, 10250 and 155 range units,
// noise 0.05 % plus half a code, rounded), not by the simulated card.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QtApplication.h"
#include "ReportWriter.h"
#include "StudyCsv.h"
#include "TempDir.h"

namespace chroma::report {
namespace {

Xyz white(double lux, double x, double y) {
    return {lux * x / y, lux, lux * (1 - x - y) / y};
}

// A step read by an ideal sensor of the card's full scales at 16 bits.
StepResult reading(Study study, const char* light, double lux, int range, double x = 0.3127,
                   double y = 0.3290) {
    const double fullScale[] = {375.0, 10250.0, 155.0};
    const double maxCode = 65535.0;
    StepResult r;
    r.step.study = study;
    r.step.light = light;
    r.step.lux = lux;
    r.step.range = range;
    r.step.line = 1;
    r.measured = true;
    r.settled = true;
    r.readings = 40;
    r.truth = white(lux, x, y);
    const double code = std::min(lux / fullScale[range] * maxCode, maxCode);
    const double sigmaCodes = std::hypot(0.0005 * code + 0.5, std::sqrt(1.0 / 12));
    const double read = code / maxCode * fullScale[range];
    r.xyz = white(read, x, y);
    r.lux = read;
    r.luxSigma = sigmaCodes / maxCode * fullScale[range];
    r.uvSigma = r.luxSigma / std::max(read, 1e-9) * 0.3;
    r.codes = {code, code, code};
    r.codeSigma = {sigmaCodes, sigmaCodes, sigmaCodes};
    r.maxCode = 65535;
    r.saturated = code >= maxCode;
    return r;
}

std::vector<StepResult> sampleResults() {
    std::vector<StepResult> rs;
    for (int range = 0; range < 3; ++range)
        for (double lux : {0.1, 1.0, 10.0, 100.0, 1000.0, 10000.0, 50000.0})
            rs.push_back(reading(Study::Linearity, "D65", lux, range));
    for (int range = 0; range < 3; ++range)
        rs.push_back(reading(Study::Ranges, "D65", 100, range));
    rs[rs.size() - 2].xyz.Y *= 1.01;  // the high range reads 1 % more
    rs[rs.size() - 2].lux *= 1.01;
    for (int ir : {0, 64, 127}) {
        StepResult a = reading(Study::Ir, "A", 200, 0, 0.4476, 0.4074);
        a.step.ir = ir;
        a.lux *= 1.0 + 0.2 * (64 - ir) / 64.0;  // a filament's infrared taken off
        a.xyz.Y = a.lux;
        StepResult led = reading(Study::Ir, "LED3000", 200, 0, 0.4369, 0.4041);
        led.step.ir = ir;
        rs.push_back(a);
        rs.push_back(led);
    }
    rs.push_back(reading(Study::Accuracy, "D65", 200, 0));
    rs.back().xyz = white(201, 0.3150, 0.3300);
    rs.push_back(reading(Study::Accuracy, "A", 200, 0, 0.4476, 0.4074));
    rs.back().xyz = white(198, 0.4440, 0.4090);
    StepResult dark;
    dark.step.study = Study::Dark;
    dark.measured = true;
    dark.codes = {0.1, 0.1, 0.1};
    dark.codeSigma = {0.58, 0.58, 0.58};
    rs.push_back(dark);
    StepResult broken = reading(Study::Noise, "F11", 300, 1);
    broken.measured = false;
    broken.problem = "the card did not answer";
    broken.step.line = 7;
    rs.push_back(broken);
    return rs;
}

std::string readText(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(ReportWriter, AFolderOfCsvPlotsAndAnIndexThatNeedsNoNetwork) {
    test::application();
    test::TempDir dir("chroma-report");
    const std::vector<StepResult> rs = sampleResults();
    ReportIdentity id{"simulated card", "5", "0.1.0", "default.plan",
                      "linearity D65@0.1..50000lx/7 range=0..2\n"};
    const ReportOutcome out = writeReport(rs, id, (dir.path / "report").string());
    if (const char* keep = std::getenv("CHROMA_KEEP_REPORT"))
        writeReport(rs, id, keep);  // to look at it
    EXPECT_EQ(out.error, "");
    for (const char* name : {"steps.csv", "linearity.csv", "noise.csv", "ranges.csv", "ir.csv",
                             "dark.csv", "accuracy.csv", "linearity.svg", "noise.svg", "ranges.svg",
                             "ir.svg", "accuracy.svg", "index.html"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(std::find(out.files.begin(), out.files.end(), name), out.files.end());
        EXPECT_TRUE(std::filesystem::exists(dir.path / "report" / name));
    }
    const std::string index = readText(dir.path / "report" / "index.html");
    // nothing fetched: no address with a scheme, the plots are files beside it
    EXPECT_EQ(index.find("://"), std::string::npos);
    EXPECT_NE(index.find("<img src=\"linearity.svg\""), std::string::npos);
    // the broken step told, with its plan line
    EXPECT_NE(index.find("line 7: noise F11@300lx range=1 speed=0: the card did not answer"),
              std::string::npos);
    // range 0 saturates first at 1000 lx (375 full scale), range 2 too (155),
    // range 1 (10250) at 50000 lx
    EXPECT_NE(index.find("Linearity D65, range 0, speed 0</td><td>gain 1.0000"), std::string::npos);
    EXPECT_NE(index.find("saturates at 1000 lx"), std::string::npos);
    EXPECT_NE(index.find("saturates at 50000 lx"), std::string::npos);
    EXPECT_NE(index.find("lights agree best at compensation 64"), std::string::npos);
    EXPECT_NE(index.find("worst lux jump 1.00 %"), std::string::npos);
    for (const char* svg : {"linearity.svg", "accuracy.svg"}) {
        const std::string text = readText(dir.path / "report" / svg);
        EXPECT_NE(text.find("<svg"), std::string::npos) << svg;
        EXPECT_NE(text.find("<polyline"), std::string::npos) << svg;  // the series drawn
    }
    const std::string steps = readText(dir.path / "report" / "steps.csv");
    EXPECT_EQ(std::count(steps.begin(), steps.end(), '\n'), static_cast<long>(rs.size()) + 1);
}

TEST(ReportWriter, AFolderThatCannotBeMadeIsTold) {
    test::application();
    test::TempDir dir("chroma-report");
    std::ofstream(dir.path / "file") << "x";
    const ReportOutcome out = writeReport({}, {}, (dir.path / "file" / "report").string());
    EXPECT_NE(out.error.find("Could not make the folder"), std::string::npos);
    EXPECT_TRUE(out.files.empty());
}

TEST(StudyCsv, LightNamesWithCommasAreQuoted) {
    EXPECT_EQ(csvText("xy:0.3,0.4"), "\"xy:0.3,0.4\"");
    EXPECT_EQ(csvText("D65"), "D65");
    EXPECT_EQ(csvText("a\"b"), "\"a\"\"b\"");
}

}  // namespace
}  // namespace chroma::report
