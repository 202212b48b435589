// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "Snapshots.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "MessageBoxes.h"
#include "SnapshotFixtures.h"

namespace chroma {
namespace {

using test::at;
using test::expectSameSnapshot;
using test::fileText;
using test::illuminantA;
using test::illuminantD65;
using test::writeText;

// ------------------------------------------------------------- differences

TEST(SnapshotDifference, IlluminantD65MinusA) {
    const ReadingDifference d = difference(illuminantA(1000.0), illuminantD65(850.0));
    // CIE 1976 u′, v′ straight from x, y: u′ = 4x/(−2x+12y+3), v′ = 9y/(−2x+12y+3).
    const auto uvPrime = [](double x, double y) {
        const double den = -2.0 * x + 12.0 * y + 3.0;
        return std::pair{4.0 * x / den, 9.0 * y / den};
    };
    const auto [ua, va] = uvPrime(0.44757, 0.40745);
    const auto [ud, vd] = uvPrime(0.31271, 0.32902);
    ASSERT_TRUE(d.dx && d.dy && d.duvPrime && d.dcct && d.dduv && d.dluxPercent);
    EXPECT_NEAR(*d.dx, 0.31271 - 0.44757, 1e-12);
    EXPECT_NEAR(*d.dy, 0.32902 - 0.40745, 1e-12);
    EXPECT_NEAR(*d.duvPrime, std::hypot(ud - ua, vd - va), 1e-12);
    EXPECT_NEAR(*d.duvPrime, 0.0806932, 1e-7);
    EXPECT_NEAR(*d.dcct, 6504.0 - 2856.0, 1e-9);
    EXPECT_NEAR(*d.dduv, 0.0032, 1e-12);
    EXPECT_NEAR(*d.dluxPercent, -15.0, 1e-9);
}

TEST(SnapshotDifference, ValuesEitherSideLacksAreNone) {
    const Measurement lit = illuminantA();
    Measurement noChromaticity = illuminantD65();
    noChromaticity.chromaticity.reset();
    Measurement noCct = illuminantD65();
    noCct.cct.reset();
    noCct.duv.reset();
    Measurement dark = illuminantA();
    dark.lux = 0.0;
    struct Case {
        const char* name;
        Measurement a, b;
        bool chroma, cct, lux;
    };
    const std::vector<Case> cases{
        {"b without chromaticity", lit, noChromaticity, false, true, true},
        {"a without chromaticity", noChromaticity, lit, false, true, true},
        {"b without CCT and Duv", lit, noCct, true, false, true},
        {"a without CCT and Duv", noCct, lit, true, false, true},
        {"a without lux", dark, lit, true, true, false},
        {"b without lux", lit, dark, true, true, true},  // −100 %
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadingDifference d = difference(c.a, c.b);
        EXPECT_EQ(d.dx.has_value(), c.chroma);
        EXPECT_EQ(d.dy.has_value(), c.chroma);
        EXPECT_EQ(d.duvPrime.has_value(), c.chroma);
        EXPECT_EQ(d.dcct.has_value(), c.cct);
        EXPECT_EQ(d.dduv.has_value(), c.cct);
        EXPECT_EQ(d.dluxPercent.has_value(), c.lux);
    }
    EXPECT_DOUBLE_EQ(*difference(lit, dark).dluxPercent, -100.0);
}

TEST(SnapshotDifference, MainWindowLine) {
    Snapshot ref{illuminantA(1000.0), "A lamp", at(9, 0, 0, 0, 0), "auto range"};
    // Δx −0.13486, Δy −0.07843, Δu′v′ 0.080693, ΔCCT 3648, ΔDuv 0.0032, Δlux −15 %
    EXPECT_EQ(referenceDifferenceText(ref, illuminantD65(850.0)),
              "\u0394 to \"A lamp\": \u0394x \u22120.1349  \u0394y \u22120.0784  "
              "\u0394u\u2032v\u2032 0.0807  \u0394CCT +3648 K  \u0394Duv +0.0032  "
              "\u0394lux \u221215.0 %");

    // The other way round, a reading without chromaticity or CCT, a reference
    // without lux, and no change at all.
    ref = {illuminantD65(850.0), "D65", {}, ""};
    EXPECT_EQ(referenceDifferenceText(ref, illuminantA(1000.0)),
              "\u0394 to \"D65\": \u0394x +0.1349  \u0394y +0.0784  \u0394u\u2032v\u2032 0.0807  "
              "\u0394CCT \u22123648 K  \u0394Duv \u22120.0032  \u0394lux +17.6 %");
    Measurement bare = illuminantA(1000.0);
    bare.chromaticity.reset();
    bare.cct.reset();
    bare.duv.reset();
    ref.measurement.lux = 0.0;
    EXPECT_EQ(referenceDifferenceText(ref, bare),
              "\u0394 to \"D65\": \u0394x \u2013  \u0394y \u2013  \u0394u\u2032v\u2032 \u2013  "
              "\u0394CCT \u2013  \u0394Duv \u2013  \u0394lux \u2013");
    ref.measurement = illuminantA(1000.0);
    EXPECT_EQ(referenceDifferenceText(ref, illuminantA(1000.0)),
              "\u0394 to \"D65\": \u0394x 0.0000  \u0394y 0.0000  \u0394u\u2032v\u2032 0.0000  "
              "\u0394CCT 0 K  \u0394Duv 0.0000  \u0394lux 0.0 %");
}

// -------------------------------------------------------------------- CSV

const char* const kLogHeader =
    "time_s,range,red,green,blue,raw_red,raw_green,raw_blue,noise_red,noise_green,noise_blue,"
    "X,Y,Z,x,y,u,v,cct,duv,lux,flags";

SnapshotList threeSnapshots() {
    Measurement dark = illuminantA(0.0);
    dark.chromaticity.reset();
    dark.cct.reset();
    dark.duv.reset();
    Measurement noCct = illuminantD65(0.1);
    noCct.cct.reset();
    noCct.duv.reset();
    noCct.flags = kFlagSaturated | kFlagFloored;  // read back without a largest code
    SnapshotList list;
    list.snapshots = {
        {illuminantA(1000.0), "Lamp, \"warm\"", at(9, 26, 53, 589, 3600),
         "auto range, low; high sensitivity; speed 1x; filter on; IR 12"},
        {illuminantD65(850.0), "two\nlines", at(23, 59, 59, 0, 0), ""},
        {dark, "", {}, "range 3, \"fixed\""},
        {noCct, "no CCT", at(0, 0, 0, 1, -5 * 3600 - 1800), "x"},
    };
    list.reference = 1;
    return list;
}

TEST(SnapshotDifference, UnsoundReadingsAreNotComparedUnlessIncluded) {
    Snapshot ref{illuminantD65(), "D65", at(9, 0, 0, 0, 0), ""};
    Measurement cut = illuminantD65(700.0);
    cut.maxCode = 65535;
    cut.codes = {30000, 65535, 20000};  // green cut off
    EXPECT_EQ(referenceDifferenceText(ref, cut),
              "\u0394 to \"D65\": not compared, the reading is unsound (saturated)");
    EXPECT_EQ(referenceDifferenceText(ref, cut, true).rfind("\u0394 to \"D65\": \u0394x 0.0000", 0),
              0u);
    ref.measurement.flags = kFlagFloored;
    EXPECT_EQ(referenceDifferenceText(ref, illuminantD65()),
              "\u0394 to \"D65\": not compared, the reference is unsound (floored)");
    EXPECT_EQ(unsoundComparison(ref.measurement, "A", cut, "B"),
              "A and B are unsound (floored; saturated)");
    EXPECT_FALSE(unsoundComparison(illuminantA(), "A", illuminantD65(), "B"));
}

TEST(SnapshotCsv, HeaderAndLinesFollowTheLog) {
    const SnapshotList list = threeSnapshots();
    const std::string text = snapshotsCsv(list);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              std::string(kLogHeader) + ",label,taken,settings,reference");
    // Each line is the log's line of the reading, then label, taken, settings
    // and the reference mark; labels and settings quoted where CSV needs it.
    const std::vector<std::string> tails{
        ",\"Lamp, \"\"warm\"\"\",2026-03-14T09:26:53.589+01:00,"
        "\"auto range, low; high sensitivity; speed 1x; filter on; IR 12\",\n",
        ",\"two\nlines\",2026-03-14T23:59:59.000Z,,1\n",
        ",,,\"range 3, \"\"fixed\"\"\",\n",
        ",no CCT,2026-03-14T00:00:00.001-05:30,x,\n",
    };
    std::size_t pos = text.find('\n') + 1;
    for (std::size_t i = 0; i < tails.size(); ++i) {
        const std::string expected = measurementCsvLine(list.snapshots[i].measurement) + tails[i];
        EXPECT_EQ(text.substr(pos, expected.size()), expected) << "snapshot " << i;
        pos += expected.size();
    }
    EXPECT_EQ(pos, text.size());
}

TEST(SnapshotCsv, RoundTripGivesEqualSnapshots) {
    SnapshotList list = threeSnapshots();
    // Values without digits come back too.
    list.snapshots[2].measurement.noise[1] = std::numeric_limits<double>::quiet_NaN();
    list.snapshots[2].measurement.xyz.Z = -std::numeric_limits<double>::infinity();
    enum class Ends { Newline, Crlf, NoneAtTheEnd };
    for (const Ends ends : {Ends::Newline, Ends::Crlf, Ends::NoneAtTheEnd}) {
        SCOPED_TRACE(static_cast<int>(ends));
        std::string text = snapshotsCsv(list);
        if (ends == Ends::NoneAtTheEnd)
            text.pop_back();  // the last line ends in its empty reference field
        if (ends == Ends::Crlf) {
            // Windows line ends, but not inside the quoted label.
            std::string crlf;
            bool inQuotes = false;
            for (char c : text) {
                if (c == '"')
                    inQuotes = !inQuotes;
                crlf += (c == '\n' && !inQuotes) ? std::string("\r\n") : std::string(1, c);
            }
            text = crlf;
        }
        const auto read = readSnapshotsCsv(text);
        ASSERT_TRUE(std::holds_alternative<SnapshotList>(read))
            << std::get<SnapshotCsvError>(read).text;
        const SnapshotList& back = std::get<SnapshotList>(read);
        ASSERT_EQ(back.snapshots.size(), list.snapshots.size());
        for (std::size_t i = 0; i < list.snapshots.size(); ++i)
            expectSameSnapshot(back.snapshots[i], list.snapshots[i]);
        EXPECT_EQ(back.reference, std::optional<std::size_t>(1));
    }
}

TEST(SnapshotCsv, ColumnsByNameInAnyOrder) {
    // Written by hand: the snapshot columns first, the log's reversed, no
    // taken, settings or reference, an extra column, a blank line.
    const std::string text =
        "label,extra,lux,duv,cct,v,u,y,x,Z,Y,X,noise_blue,noise_green,noise_red,raw_blue,"
        "raw_green,raw_red,blue,green,red,range,time_s\n"
        "\"Desk, left\",whatever,512.5,,,,,,,3,2,1,0.5,0.25,0.125,300,200,100,30,20,10,-1,4.5\n"
        "\n";
    const auto read = readSnapshotsCsv(text);
    ASSERT_TRUE(std::holds_alternative<SnapshotList>(read))
        << std::get<SnapshotCsvError>(read).text;
    const SnapshotList& list = std::get<SnapshotList>(read);
    ASSERT_EQ(list.snapshots.size(), 1U);
    const Snapshot& s = list.snapshots[0];
    EXPECT_EQ(s.label, "Desk, left");
    EXPECT_EQ(s.settings, "");
    EXPECT_FALSE(s.taken.isValid());
    EXPECT_FALSE(list.reference);
    const Measurement& m = s.measurement;
    EXPECT_EQ(m.seconds, 4.5);
    EXPECT_EQ(m.range, -1);
    EXPECT_EQ(m.channels, (std::array<double, 3>{10, 20, 30}));
    EXPECT_EQ(m.codes, (std::array<double, 3>{100, 200, 300}));
    EXPECT_EQ(m.noise, (std::array<double, 3>{0.125, 0.25, 0.5}));
    EXPECT_EQ(m.xyz.X, 1.0);
    EXPECT_EQ(m.xyz.Y, 2.0);
    EXPECT_EQ(m.xyz.Z, 3.0);
    EXPECT_FALSE(m.chromaticity || m.cct || m.duv);
    EXPECT_EQ(m.lux, 512.5);
    // written before the log had its flags column: taken as sound
    EXPECT_TRUE(m.valid());
}

// A snapshots file of one line whose field in column `column` is `field`.
std::string withField(const std::string& column, const std::string& field) {
    SnapshotList list;
    list.snapshots.push_back({illuminantA(), "L", at(1, 2, 3, 4, 0), "s"});
    const std::string text = snapshotsCsv(list);
    const std::string header = text.substr(0, text.find('\n'));
    std::string line = text.substr(header.size() + 1);
    line.pop_back();
    // No field of this line holds a comma.
    const auto split = [](const std::string& l) {
        std::vector<std::string> out;
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = l.find(',', start);
            out.push_back(l.substr(start, comma - start));
            if (comma == std::string::npos)
                return out;
            start = comma + 1;
        }
    };
    const std::vector<std::string> names = split(header);
    const std::vector<std::string> fields = split(line);
    std::string result = header + "\n";
    for (std::size_t i = 0; i < names.size(); ++i)
        result += (i ? "," : "") + (names[i] == column ? field : fields[i]);
    return result + "\n";
}

struct BadFile {
    const char* name;
    std::string text;
    const char* message;  // the piece of the message that says what is wrong and where
};

std::vector<BadFile> badFiles() {
    const std::string header = std::string(kLogHeader) + ",label,taken,settings,reference\n";
    const std::string good = withField("label", "ok");
    const std::string goodLine = good.substr(header.size());
    std::string missingDuv = std::string(kLogHeader) + ",label\n";
    missingDuv.replace(missingDuv.find(",duv"), 4, "");
    std::string shortLine = good + goodLine.substr(0, goodLine.rfind(',')) + "\n";
    return {
        {"a bad number", withField("lux", "12x"), "line 2: \"12x\" in column lux is not a number"},
        {"a number with a blank", withField("X", " 1"), "line 2: \" 1\" in column X"},
        {"a decimal comma", withField("y", "\"0,4\""), "line 2: \"0,4\" in column y"},
        {"an empty number", withField("time_s", ""), "line 2: column time_s is empty"},
        {"a fractional range", withField("range", "1.5"), "line 2: \"1.5\" in column range"},
        {"a range beyond 32 bits", withField("range", "2147483648"), "column range"},
        {"a number beyond double", withField("red", "1e999"), "column red"},
        {"x without u", withField("u", ""), "line 2: column u is empty"},
        {"a bad time", withField("taken", "yesterday"), "line 2: \"yesterday\" in column taken"},
        {"a bad reference mark", withField("reference", "yes"), "column reference"},
        {"a word that is no flag", withField("flags", "saturated|cut"),
         "line 2: \"cut\" in column flags is none of saturated|floored|negative|dark-channel"},
        {"two references",
         withField("reference", "1") + withField("reference", "1").substr(header.size()),
         "line 3: a second reference"},
        {"a bad line after good ones",
         good + goodLine + withField("lux", "-").substr(header.size()),
         "line 4: \"-\" in column lux"},
        {"a missing column", missingDuv, "line 1: the header has no column duv"},
        {"a short line", shortLine, "line 3: no field for column reference"},
        {"a long line", good + goodLine.substr(0, goodLine.size() - 1) + ",extra\n", "line 3:"},
        {"an open quote", good + "\"" + goodLine, "line 3:"},
        {"a quote inside a field", withField("settings", "a\"b"), "line 2:"},
        {"a log file", std::string(kLogHeader) + "\n" + measurementCsvLine(illuminantA()) + "\n",
         "line 1: the header has no column label: this is a measurement log"},
        {"an empty file", "", "the file is empty"},
        {"blank lines only", "\n\r\n\n", "the file is empty"},
    };
}

TEST(SnapshotCsv, BadTextsAreRefusedNamingLineAndColumn) {
    for (const BadFile& bad : badFiles()) {
        SCOPED_TRACE(bad.name);
        const auto read = readSnapshotsCsv(bad.text);
        ASSERT_TRUE(std::holds_alternative<SnapshotCsvError>(read));
        EXPECT_NE(std::get<SnapshotCsvError>(read).text.find(bad.message), std::string::npos)
            << std::get<SnapshotCsvError>(read).text;
    }
    // The file the bad ones are made from is good.
    EXPECT_TRUE(std::holds_alternative<SnapshotList>(readSnapshotsCsv(withField("label", "ok"))));
}

// ------------------------------------------------------------------ store

class SnapshotStoreTest : public ::testing::Test {
  protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    ScriptedMessageBoxes messages;
};

TEST_F(SnapshotStoreTest, EveryChangeIsKeptForTheNextRun) {
    const QString file = path("app/data/snapshots.csv");  // the folder does not exist yet
    {
        SnapshotStore store(messages, file);
        EXPECT_TRUE(store.snapshots().empty());
        store.take(illuminantA(), "auto range", at(8, 0, 0, 0, 3600));
        store.take(illuminantD65(), "range 2", at(8, 1, 0, 0, 3600));
        store.take(illuminantA(5.0), "range 1", at(8, 2, 0, 0, 3600));
        store.setReference(1);
        store.setLabel(0, "Desk, \"left\"");
        store.remove({2});
    }
    SnapshotStore again(messages, file);
    ASSERT_EQ(again.snapshots().size(), 2U);
    EXPECT_EQ(again.snapshots()[0].label, "Desk, \"left\"");
    EXPECT_EQ(again.snapshots()[1].label, "Snapshot 2");
    EXPECT_EQ(again.snapshots()[1].settings, "range 2");
    EXPECT_EQ(again.snapshots()[1].taken, at(7, 1, 0, 0, 0));
    ASSERT_NE(again.reference(), nullptr);
    EXPECT_EQ(again.reference()->label, "Snapshot 2");
    // The numbers go on from the highest kept one.
    again.take(illuminantA(), "", at(9, 0, 0, 0, 0));
    EXPECT_EQ(again.snapshots().back().label, "Snapshot 3");
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(SnapshotStoreTest, DeletingMovesOrClearsTheReference) {
    SnapshotStore store(messages, path("s.csv"));
    for (int i = 0; i < 5; ++i)
        store.take(illuminantA(100.0 + i), "", at(8, i, 0, 0, 0));
    store.setReference(3);
    store.remove({4, 0, 1, 0});
    ASSERT_EQ(store.snapshots().size(), 2U);
    EXPECT_EQ(store.referenceIndex(), std::optional<std::size_t>(1));
    EXPECT_EQ(store.reference()->label, "Snapshot 4");
    store.remove({1});
    EXPECT_EQ(store.reference(), nullptr);
    EXPECT_EQ(store.snapshots()[0].label, "Snapshot 3");
}

TEST_F(SnapshotStoreTest, BadImportsAddNothing) {
    const QString file = path("snapshots.csv");
    SnapshotStore store(messages, file);
    store.take(illuminantA(), "", at(8, 0, 0, 0, 0));
    const std::string kept = fileText(file);
    for (const BadFile& bad : badFiles()) {
        SCOPED_TRACE(bad.name);
        messages.clear();
        const QString import = path("import.csv");
        writeText(import, bad.text);
        EXPECT_FALSE(store.importFile(import));
        ASSERT_EQ(messages.texts().size(), 1U);
        const std::string text = messages.texts()[0];
        EXPECT_EQ(text.rfind("Cannot import " + import.toStdString() + ": ", 0), 0U) << text;
        EXPECT_NE(text.find(bad.message), std::string::npos) << text;
        EXPECT_EQ(store.snapshots().size(), 1U);
        EXPECT_EQ(fileText(file), kept);
    }
    messages.clear();
    EXPECT_FALSE(store.importFile(path("no such file.csv")));
    EXPECT_EQ(messages.texts().size(), 1U);
}

TEST_F(SnapshotStoreTest, ImportAddsAndTakesTheReferenceOnlyWhenThereIsNone) {
    const QString import = path("import.csv");
    writeText(import, snapshotsCsv(threeSnapshots()));  // its reference: the second
    SnapshotStore store(messages, path("snapshots.csv"));
    store.take(illuminantA(), "", at(8, 0, 0, 0, 0));
    ASSERT_TRUE(store.importFile(import));
    ASSERT_EQ(store.snapshots().size(), 5U);
    EXPECT_EQ(store.referenceIndex(), std::optional<std::size_t>(2));
    for (std::size_t i = 0; i < 4; ++i)
        expectSameSnapshot(store.snapshots()[i + 1], threeSnapshots().snapshots[i]);

    store.setReference(0);
    ASSERT_TRUE(store.importFile(import));
    EXPECT_EQ(store.snapshots().size(), 9U);
    EXPECT_EQ(store.referenceIndex(), std::optional<std::size_t>(0));
    // Export and import into an empty store give the same list.
    ASSERT_TRUE(store.exportFile(path("export.csv")));
    SnapshotStore other(messages, path("other.csv"));
    ASSERT_TRUE(other.importFile(path("export.csv")));
    ASSERT_EQ(other.snapshots().size(), 9U);
    for (std::size_t i = 0; i < 9; ++i)
        expectSameSnapshot(other.snapshots()[i], store.snapshots()[i]);
    EXPECT_EQ(other.referenceIndex(), std::optional<std::size_t>(0));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(SnapshotStoreTest, DamagedKeptFileIsMovedAsideNeverOverwritten) {
    const QString file = path("snapshots.csv");
    const std::string damaged = withField("cct", "warm");
    writeText(file, damaged);
    writeText(file + ".bad", "an older damaged file");
    {
        SnapshotStore store(messages, file);
        EXPECT_TRUE(store.snapshots().empty());
        ASSERT_EQ(messages.texts().size(), 1U);
        EXPECT_EQ(messages.texts()[0],
                  "Snapshots file " + file.toStdString() +
                      " cannot be read (line 2: \"warm\" in column cct is not a number); it is "
                      "kept as " +
                      file.toStdString() + ".bad2");
        store.take(illuminantA(), "", at(8, 0, 0, 0, 0));
    }
    EXPECT_EQ(fileText(file + ".bad2"), damaged);
    EXPECT_EQ(fileText(file + ".bad"), "an older damaged file");
    messages.clear();
    SnapshotStore again(messages, file);
    EXPECT_EQ(again.snapshots().size(), 1U);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(SnapshotStoreTest, WriteFailureIsToldOnceAndNothingIsLost) {
    // The folder of the kept file is a file: nothing can be written there.
    writeText(path("blocked"), "a file");
    SnapshotStore store(messages, path("blocked/snapshots.csv"));
    store.take(illuminantA(), "", at(8, 0, 0, 0, 0));
    store.take(illuminantD65(), "", at(8, 1, 0, 0, 0));
    store.setReference(1);
    ASSERT_EQ(messages.texts().size(), 1U);
    EXPECT_NE(messages.texts()[0].find("blocked/snapshots.csv"), std::string::npos);
    EXPECT_EQ(store.snapshots().size(), 2U);
    EXPECT_EQ(store.reference()->label, "Snapshot 2");
    EXPECT_EQ(fileText(path("blocked")), "a file");
}

// Two copies of the program on one kept file: each change is made to the
// file as the other left it, so neither loses the other's snapshots, labels,
// deletions or reference.
TEST_F(SnapshotStoreTest, TwoCopiesOnOneFileLoseNothingOfEachOther) {
    const QString file = path("snapshots.csv");
    SnapshotStore first(messages, file);
    SnapshotStore second(messages, file);
    first.take(illuminantA(), "first", at(8, 0, 0, 0, 0));
    second.take(illuminantD65(), "second", at(8, 0, 1, 0, 0));
    first.take(illuminantA(500.0), "first", at(8, 0, 2, 0, 0));
    // Each numbers on from the highest label either kept.
    ASSERT_EQ(first.snapshots().size(), 3U);
    EXPECT_EQ(first.snapshots()[1].label, "Snapshot 2");
    EXPECT_EQ(first.snapshots()[2].label, "Snapshot 3");

    // The second still shows two; its edits find their snapshots by what
    // they are, not by row.
    ASSERT_EQ(second.snapshots().size(), 2U);
    second.setLabel(1, "D65 booth");
    second.setReference(1);
    first.remove({0});
    second.take(illuminantD65(400.0), "second", at(8, 0, 3, 0, 0));

    SnapshotStore next(messages, file);
    std::vector<std::string> labels;
    for (const Snapshot& s : next.snapshots())
        labels.push_back(s.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"D65 booth", "Snapshot 3", "Snapshot 4"}));
    ASSERT_NE(next.reference(), nullptr);
    EXPECT_EQ(next.reference()->label, "D65 booth");

    // A snapshot deleted in one copy and labelled in the other stays deleted.
    ASSERT_EQ(first.snapshots().size(), 2U);
    ASSERT_EQ(first.snapshots()[1].label, "Snapshot 3");
    second.remove({1});
    first.setLabel(1, "relabelled");
    labels.clear();
    const SnapshotStore last(messages, file);
    for (const Snapshot& s : last.snapshots())
        labels.push_back(s.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"D65 booth", "Snapshot 4"}));
    EXPECT_TRUE(messages.shown().empty());

    // reload brings in what the other did, only when it did something.
    EXPECT_FALSE(second.reload());
    second.take(illuminantA(), "second", at(8, 0, 4, 0, 0));
    EXPECT_TRUE(first.reload());
    EXPECT_FALSE(first.reload());
    EXPECT_EQ(first.snapshots().size(), 3U);
    EXPECT_EQ(first.snapshots().back().label, "Snapshot 5");
}

// Past the bound the oldest go to the archive beside the file (a snapshots
// file import reads), the reference stays, the user is told, and a new
// snapshot is one line more at the end of the file.
TEST_F(SnapshotStoreTest, TheOldestGoToTheArchiveAndNothingIsLost) {
    const QString file = path("snapshots.csv");
    const std::size_t many = SnapshotStore::kKeptAtMost + 5;
    {
        SnapshotList list;
        for (std::size_t i = 0; i < many; ++i)
            list.snapshots.push_back({illuminantA(100.0 + static_cast<double>(i)),
                                      "Snapshot " + std::to_string(i + 1),
                                      at(8, 0, 0, 0, 0).addSecs(static_cast<qint64>(i)), ""});
        list.reference = 3;
        writeText(file, snapshotsCsv(list));
    }
    SnapshotStore store(messages, file);
    ASSERT_EQ(store.snapshots().size(), SnapshotStore::kKeptAfterBound);
    ASSERT_EQ(messages.texts().size(), 1U);
    const QString archive = path("snapshots-archive.csv");
    const std::size_t moved = many - SnapshotStore::kKeptAfterBound;
    EXPECT_EQ(messages.texts()[0], "The snapshots window keeps the newest 10000 snapshots: the " +
                                       std::to_string(moved) + " oldest were moved to " +
                                       archive.toStdString() + ", which Import CSV reads");
    // The reference (the fourth) stays; the oldest but it are archived.
    EXPECT_EQ(store.reference()->label, "Snapshot 4");
    EXPECT_EQ(store.snapshots()[1].label, "Snapshot " + std::to_string(moved + 2));
    EXPECT_EQ(store.snapshots().back().label, "Snapshot " + std::to_string(many));
    const auto archived = readSnapshotsCsv(fileText(archive));
    ASSERT_TRUE(std::holds_alternative<SnapshotList>(archived));
    const auto& old = std::get<SnapshotList>(archived).snapshots;
    ASSERT_EQ(old.size(), moved);
    EXPECT_EQ(old[2].label, "Snapshot 3");
    EXPECT_EQ(old[3].label, "Snapshot 5");
    EXPECT_EQ(old.size() + store.snapshots().size(), many);

    // A new snapshot: the file is what it was and one line more.
    const std::string before = fileText(file);
    store.take(illuminantD65(), "", at(9, 0, 0, 0, 0));
    const std::string after = fileText(file);
    ASSERT_EQ(after.compare(0, before.size(), before), 0);
    EXPECT_EQ(
        std::count(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end(), '\n'),
        1);
    SnapshotStore again(messages, file);
    EXPECT_EQ(again.snapshots().size(), SnapshotStore::kKeptAfterBound + 1);
    EXPECT_EQ(again.snapshots().back().label, "Snapshot " + std::to_string(many + 1));
}

// A file written whole keeps the lines it read as they were, but for a
// label changed since, and for the reference mark, which moves.
TEST_F(SnapshotStoreTest, AFileWrittenWholeKeepsItsLinesButWhatChanged) {
    const QString file = path("snapshots.csv");
    SnapshotList list;
    for (int i = 0; i < 3; ++i)
        list.snapshots.push_back({illuminantA(100.0 + i), "Snapshot " + std::to_string(i + 1),
                                  at(8, 0, i, 0, 0), "auto range"});
    list.reference = 0;
    writeText(file, snapshotsCsv(list));
    SnapshotStore store(messages, file);
    store.setLabel(1, "A, \"lamp\"");
    store.setReference(2);
    list.snapshots[1].label = "A, \"lamp\"";
    list.reference = 2;
    EXPECT_EQ(fileText(file), snapshotsCsv(list));
    SnapshotStore again(messages, file);
    ASSERT_EQ(again.snapshots().size(), 3U);
    EXPECT_EQ(again.snapshots()[1].label, "A, \"lamp\"");
    EXPECT_EQ(again.referenceIndex(), std::optional<std::size_t>(2));
}

}  // namespace
}  // namespace chroma
