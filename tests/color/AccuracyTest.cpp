// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "Accuracy.h"
#include "Chromaticity.h"

using chroma::AccuracyErrors;
using chroma::ChannelSample;
using chroma::FitWeighting;
using chroma::Matrix3x3;
using chroma::Xyz;

namespace {

// X, Y, Z of chromaticity x, y at Y = lux.
Xyz fromXy(double x, double y, double lux) {
    return {x * lux / y, lux, (1 - x - y) * lux / y};
}

// The fields of a CSV line, quoted fields unquoted (a doubled quote is one).
std::vector<std::string> csvFields(const std::string& line) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            out.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

double readNumber(const std::string& s) {
    double v = std::numeric_limits<double>::quiet_NaN();
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    EXPECT_TRUE(ec == std::errc() && ptr == s.data() + s.size()) << '"' << s << '"';
    return v;
}

}  // namespace

// --- Colour points ---

TEST(ColourPoint, PublishedLights) {
    // u, v and u′, v′ by hand from X, Y, Z (CIE 1960 and CIE 1976 UCS):
    //   u = 4X / (X + 15Y + 3Z), v = 6Y / (...), u′ = u, v′ = 9Y / (...).
    // CCT and Duv as published for the CIE illuminants (D65 6504 K, slightly
    // on the green side; A a Planckian radiator at 2856 K), to within the
    // locus approximation and the whole-kelvin search.
    const struct {
        const char* name;
        Xyz xyz;
        std::optional<double> cct, duv;
    } cases[] = {
        {"D65", {95.047, 100.0, 108.883}, 6504, 0.0032},
        {"A", {109.850, 100.0, 35.585}, 2856, 0.0},
        {"deep red", fromXy(0.69, 0.30, 20), std::nullopt, std::nullopt},
        // X + Y + Z above 0 with a negative Z: a point outside the domain
        {"outside", {1.0, 1.0, -0.5}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = chroma::colourPoint(c.xyz);
        ASSERT_TRUE(p);
        const double sum = c.xyz.X + c.xyz.Y + c.xyz.Z;
        const double ucs = c.xyz.X + 15 * c.xyz.Y + 3 * c.xyz.Z;
        EXPECT_NEAR(p->x, c.xyz.X / sum, 1e-12);
        EXPECT_NEAR(p->y, c.xyz.Y / sum, 1e-12);
        EXPECT_NEAR(p->u, 4 * c.xyz.X / ucs, 1e-12);
        EXPECT_NEAR(p->v, 6 * c.xyz.Y / ucs, 1e-12);
        EXPECT_NEAR(p->up, 4 * c.xyz.X / ucs, 1e-12);
        EXPECT_NEAR(p->vp, 9 * c.xyz.Y / ucs, 1e-12);
        EXPECT_EQ(p->lux, c.xyz.Y);
        ASSERT_EQ(p->cct.has_value(), c.cct.has_value());
        ASSERT_EQ(p->duv.has_value(), c.duv.has_value());
        if (c.cct) {
            EXPECT_NEAR(*p->cct, *c.cct, 5);
            EXPECT_NEAR(*p->duv, *c.duv, 3e-4);
        }
    }
    // D65's u′ v′ as tabulated: 0.1978, 0.4683
    const auto d65 = chroma::colourPoint({95.047, 100.0, 108.883});
    EXPECT_NEAR(d65->up, 0.1978, 1e-4);
    EXPECT_NEAR(d65->vp, 0.4683, 1e-4);
}

TEST(ColourPoint, NoPointWithoutLight) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Xyz cases[] = {{0, 0, 0},   {-1, -2, -3}, {1, 1, -2},
                         {nan, 1, 1}, {1, inf, 1},  {1, 1, -inf}};
    for (const auto& c : cases)
        EXPECT_FALSE(chroma::colourPoint(c)) << c.X << ' ' << c.Y << ' ' << c.Z;
}

// --- Errors of one light and the summary ---

TEST(AccuracyErrors, ReadingMinusReference) {
    const auto e = chroma::accuracyErrors(fromXy(0.3127, 0.3290, 500), fromXy(0.3150, 0.3300, 510));
    ASSERT_TRUE(e);
    EXPECT_NEAR(e->dx, 0.0023, 1e-12);
    EXPECT_NEAR(e->dy, 0.0010, 1e-12);
    // Δu′v′ by hand from the two x, y: u′ = 4x / (-2x + 12y + 3), v′ = 9y / (...)
    const auto uvPrime = [](double x, double y) {
        const double d = -2 * x + 12 * y + 3;
        return std::pair{4 * x / d, 9 * y / d};
    };
    const auto [u0, v0] = uvPrime(0.3127, 0.3290);
    const auto [u1, v1] = uvPrime(0.3150, 0.3300);
    EXPECT_NEAR(e->duvPrime, std::sqrt((u1 - u0) * (u1 - u0) + (v1 - v0) * (v1 - v0)), 1e-12);
    EXPECT_NEAR(*e->luxErrorPct, 2.0, 1e-12);
    // a little redder: a lower CCT, so the difference is negative
    ASSERT_TRUE(e->dCct && e->dDuv);
    EXPECT_LT(*e->dCct, -50);
    // The reference's CCT and Duv by Robertson's method, the reading's by
    // the program's search; the differences compare both by Robertson's.
    const auto refRobertson = chroma::robertsonCctDuv(e->reference.x, e->reference.y);
    const auto gotRobertson = chroma::robertsonCctDuv(e->reading.x, e->reading.y);
    EXPECT_EQ(*e->reference.cct, refRobertson->cct);
    EXPECT_EQ(*e->reference.duv, refRobertson->duv);
    EXPECT_EQ(*e->reading.cct, *chroma::cctDuv(e->reading.x, e->reading.y, 0));
    EXPECT_EQ(*e->dCct, gotRobertson->cct - refRobertson->cct);
    EXPECT_EQ(*e->dDuv, gotRobertson->duv - refRobertson->duv);
    // the two methods agree to a few kelvin here
    EXPECT_NEAR(*e->dCct, *e->reading.cct - *e->reference.cct, 5);

    // reading low: a negative lux error
    EXPECT_NEAR(*chroma::accuracyErrors({1, 2, 1}, {1, 1.5, 1})->luxErrorPct, -25.0, 1e-12);
}

TEST(AccuracyErrors, WhatOneSideLacksIsLeftOut) {
    // a deep red reading has no CCT: no ΔCCT, no ΔDuv, but a Δu′v′
    const auto red = chroma::accuracyErrors(fromXy(0.3127, 0.3290, 500), fromXy(0.69, 0.30, 500));
    ASSERT_TRUE(red);
    EXPECT_FALSE(red->dCct);
    EXPECT_FALSE(red->dDuv);
    EXPECT_GT(red->duvPrime, 0.1);
    EXPECT_TRUE(red->luxErrorPct);
    // a reference with Y = 0 (but light): no lux error
    const auto dark = chroma::accuracyErrors({1, 0, 1}, {1, 0.1, 1});
    ASSERT_TRUE(dark);
    EXPECT_FALSE(dark->luxErrorPct);
    // no light on either side: no errors at all
    EXPECT_FALSE(chroma::accuracyErrors({0, 0, 0}, {1, 1, 1}));
    EXPECT_FALSE(chroma::accuracyErrors({1, 1, 1}, {0, 0, 0}));
}

TEST(AccuracySummary, MeansAndMaximaOverTheLights) {
    const auto errors = [](double duvPrime, std::optional<double> dCct,
                           std::optional<double> luxPct) {
        AccuracyErrors e;
        e.duvPrime = duvPrime;
        e.dCct = dCct;
        e.luxErrorPct = luxPct;
        return e;
    };
    // signed errors of both signs: the summary takes magnitudes
    const auto s = chroma::summarize(
        {errors(0.001, 10, -5), errors(0.003, std::nullopt, 2), errors(0.002, -30, std::nullopt)});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->lights, 3);
    EXPECT_NEAR(s->meanDuvPrime, 0.002, 1e-15);
    EXPECT_EQ(s->maxDuvPrime, 0.003);
    EXPECT_NEAR(*s->meanAbsDCct, 20.0, 1e-12);  // over the two lights with a CCT
    EXPECT_EQ(*s->maxAbsLuxErrorPct, 5.0);

    const auto none = chroma::summarize({errors(0.004, std::nullopt, std::nullopt)});
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->meanAbsDCct);
    EXPECT_FALSE(none->maxAbsLuxErrorPct);
    EXPECT_FALSE(chroma::summarize({}));
}

// --- The correction matrix ---

namespace {

const Matrix3x3 kTrueMatrix = {{{0.52, 0.31, 0.12}, {0.21, 0.74, -0.05}, {0.02, -0.11, 1.23}}};

ChannelSample sampleOf(const Matrix3x3& m, std::array<double, 3> channels) {
    ChannelSample s;
    s.channels = channels;
    const auto row = [&](int r) {
        return m[r][0] * channels[0] + m[r][1] * channels[1] + m[r][2] * channels[2];
    };
    s.reference = {row(0), row(1), row(2)};
    return s;
}

}  // namespace

TEST(ChannelFit, RecoversAKnownMatrixInBothWeightings) {
    // lights from 0.3 to 3000 in channel units; in the second case one
    // channel reads in numbers a million million times smaller than the
    // others, which must not make it look missing
    for (double blueScale : {1.0, 1e-12}) {
        Matrix3x3 truth = kTrueMatrix;
        for (auto& row : truth)
            row[2] /= blueScale;
        std::vector<ChannelSample> samples;
        for (const auto& c : std::vector<std::array<double, 3>>{{1200, 800, 300},
                                                                {30, 45, 60},
                                                                {0.5, 0.3, 0.9},
                                                                {2500, 3000, 2800},
                                                                {400, 90, 20},
                                                                {15, 60, 5}})
            samples.push_back(sampleOf(truth, {c[0], c[1], c[2] * blueScale}));
        for (auto w : {FitWeighting::Absolute, FitWeighting::Relative}) {
            SCOPED_TRACE(testing::Message()
                         << "blue scale " << blueScale << ", weighting " << static_cast<int>(w));
            const auto m = chroma::fitChannelMatrix(samples, w);
            ASSERT_TRUE(m);
            // to 1e-9 of each element (of the matrix's largest for the small ones)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR((*m)[r][c], truth[r][c],
                                1e-9 * std::max(std::abs(truth[r][c]), 1.23 / blueScale))
                        << r << c;
            const auto xyz = chroma::applyMatrix(*m, samples[2].channels);
            EXPECT_NEAR(xyz.X / samples[2].reference.X, 1.0, 1e-9);
            EXPECT_NEAR(xyz.Y / samples[2].reference.Y, 1.0, 1e-9);
            EXPECT_NEAR(xyz.Z / samples[2].reference.Z, 1.0, 1e-9);
        }
    }
}

TEST(ChannelFit, RelativeWeightingServesTheDimLight) {
    // Lights 1 to 3 are bright; light 1 reads 1 % high (channels 1.01 a for
    // the reference T = K a). Light 4 is light 1 at 1/1000 of the brightness
    // and reads true (a / 1000 for T / 1000). Lights 2 and 3 fit exactly, so
    // everything rests on q = M a:
    //   absolute: minimise (1.01 q - T)² + ((q - T) / 1000)²
    //             q = T (1.01 + 1e-6) / (1.0201 + 1e-6)
    //   relative: each divided by its Y: (1.01 q - T)² + (q - T)² (over Y1²)
    //             q = T 2.01 / 2.0201
    // The dim light's fitted XYZ is q / 1000 against T / 1000, a relative
    // error of q / T - 1 in each of X, Y, Z.
    const std::array<double, 3> a = {900, 1000, 700};
    std::vector<ChannelSample> samples;
    ChannelSample bright = sampleOf(kTrueMatrix, a);
    const Xyz T = bright.reference;
    for (auto& c : bright.channels)
        c *= 1.01;
    samples.push_back(bright);
    samples.push_back(sampleOf(kTrueMatrix, {1500, 400, 100}));
    samples.push_back(sampleOf(kTrueMatrix, {200, 600, 1800}));
    samples.push_back(sampleOf(kTrueMatrix, {a[0] / 1000, a[1] / 1000, a[2] / 1000}));

    const double expected[] = {(1.01 + 1e-6) / (1.0201 + 1e-6) - 1, 2.01 / 2.0201 - 1};
    double dimError[2] = {};
    int k = 0;
    for (auto w : {FitWeighting::Absolute, FitWeighting::Relative}) {
        const auto m = chroma::fitChannelMatrix(samples, w);
        ASSERT_TRUE(m);
        const Xyz dim = chroma::applyMatrix(*m, samples[3].channels);
        EXPECT_NEAR(dim.X / (T.X / 1000) - 1, expected[k], 1e-9);
        EXPECT_NEAR(dim.Y / (T.Y / 1000) - 1, expected[k], 1e-9);
        EXPECT_NEAR(dim.Z / (T.Z / 1000) - 1, expected[k], 1e-9);
        dimError[k++] = std::abs(dim.Y / (T.Y / 1000) - 1);
    }
    EXPECT_LT(dimError[1], 0.6 * dimError[0]);  // about 0.5 % against 1 %
}

TEST(ChannelFit, RefusesUndeterminedFits) {
    const auto to12Digits = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.12g", v);
        return std::strtod(text, nullptr);
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::array<double, 3>> good = {{1200, 800, 300}, {30, 45, 60}, {400, 90, 20}};
    const auto samplesOf = [](const std::vector<std::array<double, 3>>& channels) {
        std::vector<ChannelSample> s;
        for (const auto& c : channels)
            s.push_back(sampleOf(kTrueMatrix, c));
        return s;
    };
    auto withNan = samplesOf(good);
    withNan[1].channels[2] = nan;
    auto withInfReference = samplesOf(good);
    withInfReference[0].reference.Z = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        std::vector<ChannelSample> samples;
    } cases[] = {
        {"two samples", samplesOf({{1200, 800, 300}, {30, 45, 60}})},
        {"blue = red + green", samplesOf({{1, 2, 3}, {4, 5, 9}, {7, 1, 8}, {2, 2, 4}})},
        // as a file written with 12 digits would have it
        {"blue = red / 3 + green / 7 to 12 digits",
         samplesOf({{1234.5, 2901.25, to12Digits(1234.5 / 3 + 2901.25 / 7)},
                    {47.125, 5.5, to12Digits(47.125 / 3 + 5.5 / 7)},
                    {770.75, 81.0, to12Digits(770.75 / 3 + 81.0 / 7)},
                    {3.5, 990.5, to12Digits(3.5 / 3 + 990.5 / 7)}})},
        {"a dark channel", samplesOf({{1200, 800, 0}, {30, 45, 0}, {400, 90, 0}})},
        {"all samples of one colour", samplesOf({{10, 20, 30}, {1, 2, 3}, {100, 200, 300}})},
        {"a channel not a number", withNan},
        {"an infinite reference", withInfReference},
    };
    for (const auto& c : cases)
        for (auto w : {FitWeighting::Absolute, FitWeighting::Relative})
            EXPECT_FALSE(chroma::fitChannelMatrix(c.samples, w))
                << c.what << ", weighting " << static_cast<int>(w);

    // A reference Y of 0 or below cannot divide under relative weighting; the
    // absolute fit takes it.
    for (double y : {0.0, -1.0}) {
        auto s = samplesOf(good);
        s.push_back({{5, 1, 1}, {0.5, y, 0.1}});
        EXPECT_FALSE(chroma::fitChannelMatrix(s, FitWeighting::Relative)) << y;
        EXPECT_TRUE(chroma::fitChannelMatrix(s, FitWeighting::Absolute)) << y;
    }
}

// --- The reference meter's file ---

TEST(ReferenceCsv, ReadsGoodFiles) {
    struct Row {
        std::string light;
        double X, Y, Z;
    };
    const struct {
        const char* what;
        std::string text;
        std::vector<Row> rows;
    } cases[] = {
        {"X, Y, Z",
         "light,X,Y,Z\nA,109.85,100,35.585\nD65,95.047,100,108.883\n",
         {{"A", 109.85, 100, 35.585}, {"D65", 95.047, 100, 108.883}}},
        {"BOM, CRLF, comments, blank lines, blanks, any order and case",
         "\xEF\xBB\xBF# meter export\r\n\r\n  Z , LIGHT,y ,X\r\n  # a note\r\n35.585, A "
         ",100,109.85\r\n",
         {{"A", 109.85, 100, 35.585}}},
        // X = x lux / y = 50, Z = (1 - x - y) lux / y = 50
        {"x, y, lux", "Light,x,y,Lux\nhalf,0.25,0.5,100\n", {{"half", 50, 100, 50}}},
        {"x, y, lux on the edge of the domain",
         "light,x,y,lux\nedge,0.6,0.4,10",
         {{"edge", 15, 10, 0}}},
        {"quoted names",
         "light,X,Y,Z\n\"A, warm\",1,2,3\n \"say \"\"hi\"\"\" ,4,5,6\n",
         {{"A, warm", 1, 2, 3}, {"say \"hi\"", 4, 5, 6}}},
        {"other columns, quoted numbers, exponent, plus sign, a zero X and Z",
         "note,light,X,Y,Z,cri\nfirst,A,1e2,\"+5\",0,97\nsecond,B,0,2.5E-3,7,\n",
         {{"A", 100, 5, 0}, {"B", 0, 0.0025, 7}}},
        {"a spreadsheet's empty rows, no line end at the end",
         "light,X,Y,Z\n,,,\nA,1,2,3\n,,,",
         {{"A", 1, 2, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = chroma::parseReferenceCsv(c.text);
        EXPECT_EQ(r.error, "");
        ASSERT_EQ(r.rows.size(), c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(r.rows[i].light, c.rows[i].light);
            EXPECT_NEAR(r.rows[i].reference.X, c.rows[i].X, 1e-12 * c.rows[i].Y);
            EXPECT_NEAR(r.rows[i].reference.Y, c.rows[i].Y, 1e-12 * c.rows[i].Y);
            EXPECT_NEAR(r.rows[i].reference.Z, c.rows[i].Z, 1e-12 * c.rows[i].Y);
            EXPECT_GE(r.rows[i].reference.Z, 0.0);
        }
    }
}

TEST(ReferenceCsv, RejectsBadFilesWhole) {
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"", "No lights in the file"},
        {"# only a comment\n\n", "No lights in the file"},
        {"light,X,Y,Z\n", "No lights in the file"},
        {"name,X,Y,Z\nA,1,2,3\n", "The header names no light column"},
        {"light,X,Y\nA,1,2\n", "The header names neither X, Y, Z nor x, y, lux"},
        {"light,x,lux\nA,0.3,10\n", "The header names neither X, Y, Z nor x, y, lux"},
        {"light,x,y,z,lux\nA,0.3,0.3,0.4,10\n",
         "The header names both Z and lux: give X, Y, Z or x, y, lux"},
        {"light,X,Y,Z,x\nA,1,2,3,0.2\n", "The header names the column x twice"},
        {"light,X,Y,Z\nA,1,2\n", "Line 2: 3 fields, 4 expected"},
        // lines are counted with the comments and blank lines among them
        {"light,X,Y,Z\n# c\n\nA,1,2,3,4\n", "Line 4: 5 fields, 4 expected"},
        {"light,x,y,lux\nA,0.3,0.3,bright\n", "Line 2: the lux is not a number"},
        {"light,X,Y,Z\nA,1,2,3\nB,1,2,3\nC,1,0.5x,3\n", "Line 4: Y is not a number"},
        {"light,X,Y,Z\nA,1,\"2,5\",3\n", "Line 2: Y is not a number"},  // a decimal comma
        {"light,X,Y,Z\nA,1,2,\n", "Line 2: Z is not a number"},
        {"light,X,Y,Z\nA,1,2,nan\n", "Line 2: Z is not a number"},
        {"light,X,Y,Z\nA,inf,2,3\n", "Line 2: X is not a number"},
        {"light,X,Y,Z\nA,0x10,2,3\n", "Line 2: X is not a number"},
        {"light,X,Y,Z\nA,-1,2,3\n", "Line 2: X must not be below 0"},
        {"light,X,Y,Z\nA,1,0,3\n", "Line 2: Y must be above 0"},
        {"light,X,Y,Z\nA,1,2,-3\n", "Line 2: Z must not be below 0"},
        {"light,x,y,lux\nA,0.3,0,10\n", "Line 2: y must be above 0"},
        {"light,x,y,lux\nA,-0.1,0.3,10\n", "Line 2: x must not be below 0"},
        {"light,x,y,lux\nA,0.7,0.4,10\n", "Line 2: x + y must not be above 1"},
        {"light,x,y,lux\nA,0.3,0.3,0\n", "Line 2: the lux must be above 0"},
        {"light,X,Y,Z\nA,1,2,3\nB,1,2,3\nA,4,5,6\n", "Line 4: light \"A\" appears twice"},
        {"light,X,Y,Z\n,1,2,3\n", "Line 2: the light has no name"},
        {"light,X,Y,Z\n\"A,1,2,3\n", "Line 2: a quote is not closed"},
        {"light,X,Y,Z\n\"A\"B,1,2,3\n", "Line 2: text follows a closing quote"},
    };
    for (const auto& c : cases) {
        const auto r = chroma::parseReferenceCsv(c.text);
        EXPECT_EQ(r.error, c.error) << c.text;
        EXPECT_TRUE(r.rows.empty()) << c.text;  // good lines before the bad one are not kept
    }
}

// --- Exports ---

TEST(AccuracyCsv, LinesReadBack) {
    const auto warm =
        chroma::accuracyErrors(fromXy(0.3127, 0.3290, 500), fromXy(0.3150, 0.3300, 510));
    const auto red = chroma::accuracyErrors(fromXy(0.3127, 0.3290, 500), fromXy(0.69, 0.30, 480));
    ASSERT_TRUE(warm && red);
    const std::string warmName = "A, \"warm\"";

    const auto header = csvFields(chroma::kAccuracyCsvHeader);
    ASSERT_EQ(header.size(), 15u);
    const auto f = csvFields(chroma::accuracyCsvLine(warmName, *warm));
    ASSERT_EQ(f.size(), header.size());
    EXPECT_EQ(f[0], warmName);
    const double expected[] = {warm->reference.x,   *warm->reference.cct, *warm->reference.duv,
                               warm->reference.lux, warm->reading.x,      warm->reading.y,
                               *warm->reading.cct,  *warm->reading.duv,   warm->reading.lux,
                               warm->duvPrime,      *warm->dCct,          *warm->dDuv,
                               *warm->luxErrorPct};
    const int column[] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(readNumber(f[column[i]]), expected[i]) << header[column[i]];
    EXPECT_EQ(readNumber(f[2]), warm->reference.y);

    // a light without a CCT: empty fields where it has none
    const auto g = csvFields(chroma::accuracyCsvLine("deep red", *red));
    ASSERT_EQ(g.size(), header.size());
    EXPECT_EQ(readNumber(g[3]), *red->reference.cct);
    for (int i : {8, 9, 12, 13})
        EXPECT_EQ(g[i], "") << header[i];
    EXPECT_EQ(readNumber(g[14]), *red->luxErrorPct);

    EXPECT_EQ(chroma::accuracyCsv({{warmName, *warm}, {"deep red", *red}}),
              std::string(chroma::kAccuracyCsvHeader) + "\n" +
                  chroma::accuracyCsvLine(warmName, *warm) + "\n" +
                  chroma::accuracyCsvLine("deep red", *red) + "\n");
}

TEST(MatrixCsv, ReadsBack) {
    const Matrix3x3 m = {{{0.1, 1.0 / 3, -2.5e-7}, {1e6, 0, 7}, {-0.5, 2, 3}}};
    const std::string text = chroma::matrixCsv(m, 2);
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1)
        lines.push_back(text.substr(start, end - start));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "range,row,red,green,blue");
    for (int r = 0; r < 3; ++r) {
        const auto f = csvFields(lines[static_cast<std::size_t>(r) + 1]);
        ASSERT_EQ(f.size(), 5u);
        EXPECT_EQ(f[0], "2");
        EXPECT_EQ(f[1], std::string(1, "XYZ"[r]));
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(readNumber(f[static_cast<std::size_t>(c) + 2]), m[r][c]) << r << c;
    }
}

namespace chroma {
namespace {

// x, y, lux typed as a reference meter shows them become X = x lux / y,
// Y = lux, Z = (1 - x - y) lux / y; any bad entry refuses them all.
TEST(TypedReferences, ReadEachEntryOrRefuseThemAll) {
    const ReferenceImport good =
        parseTypedReferences(" Office LED = 0.3805, 0.3769, 412 ;; Window=0.3127,0.329,800;");
    ASSERT_EQ(good.error, "");
    ASSERT_EQ(good.rows.size(), 2u);
    EXPECT_EQ(good.rows[0].light, "Office LED");
    EXPECT_DOUBLE_EQ(good.rows[0].reference.X, 0.3805 * 412 / 0.3769);
    EXPECT_DOUBLE_EQ(good.rows[0].reference.Y, 412);
    EXPECT_DOUBLE_EQ(good.rows[0].reference.Z, (1 - 0.3805 - 0.3769) * 412 / 0.3769);
    EXPECT_EQ(good.rows[1].light, "Window");

    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"", "No lights given"},
        {"A", "'A': expected NAME=x,y,lux, such as Office=0.3805,0.3769,412"},
        {"=0.3,0.3,10", "'=0.3,0.3,10': the light has no name"},
        {"A=0.3,0.3", "'A=0.3,0.3': expected x, y and lux after '=', separated by commas"},
        {"A=0.3,zero,10", "'A=0.3,zero,10': y is not a number"},
        {"A=0.3,0.3,-1", "'A=0.3,0.3,-1': the lux must be above 0"},
        {"A=0.7,0.4,10",
         "'A=0.7,0.4,10': x and y must lie in the chromaticity diagram, with y "
         "above 0"},
        {"A=0.3,0.3,10;A=0.3,0.3,20", "'A=0.3,0.3,20': light \"A\" appears twice"},
        {"A=0.3,0.3,10;B", "'B': expected NAME=x,y,lux, such as Office=0.3805,0.3769,412"},
        // a message stays on one line and short, whatever was pasted
        {"A\nB", "'A?B': expected NAME=x,y,lux, such as Office=0.3805,0.3769,412"},
        {"0123456789012345678901234567890123456789overlong",
         "'0123456789012345678901234567890123456789...': expected NAME=x,y,lux, such as "
         "Office=0.3805,0.3769,412"},
    };
    for (const auto& c : bad) {
        const ReferenceImport r = parseTypedReferences(c.text);
        EXPECT_EQ(r.error, c.error) << c.text;
        EXPECT_TRUE(r.rows.empty()) << c.text;
    }
}

}  // namespace
}  // namespace chroma
