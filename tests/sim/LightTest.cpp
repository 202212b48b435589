// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// Lights: chromaticities computed from spectra with the CIE 1931 2-degree
// observer, checked against the published values (CIE 15), and the text form
// that names a light.
#include <gtest/gtest.h>

#include "CieTables.h"
#include "Light.h"

namespace chroma::sim {
namespace {

// Checks sizes, end points and scales, so that a table that was cut short or scaled differently is
// noticed here and not as a small colour error elsewhere.
TEST(CieTablesTest, GeneratedTablesHoldTheWholeData) {
    const auto& cmf = cie::cie1931TwoDegree();
    // 360 to 830 nm in steps of 5 nm: 470 / 5 + 1 = 95 values.
    EXPECT_EQ(cmf.y.values.size(), 95u);
    EXPECT_DOUBLE_EQ(cmf.y.firstNm, 360.0);
    EXPECT_DOUBLE_EQ(cmf.y.stepNm(), 5.0);
    EXPECT_DOUBLE_EQ(cmf.y.at(555.0), 1.0);
    // 442.5 nm lies midway between the samples at 440 and 445 nm, so linear interpolation gives
    // their mean, 0.34817.
    EXPECT_DOUBLE_EQ(cmf.x.at(442.5), (0.34828 + 0.34806) / 2);
    EXPECT_EQ(cie::cieIlluminants().size(), 20u) << "every illuminant colord-data ships";
    EXPECT_EQ(cie::cieDaylightBasis().s0.values.size(), 107u) << "300 to 830 nm at 5 nm";
    // The daylight basis is scaled to 100 at 560 nm, while the illuminant table of D65 below is 1
    // there. Code that compares the two has to allow for the factor of 100.
    EXPECT_DOUBLE_EQ(cie::cieDaylightBasis().s0.at(560.0), 100.0);
    EXPECT_DOUBLE_EQ(cie::cieDaylightBasis().s1.at(300.0), 0.02);
    EXPECT_DOUBLE_EQ(cie::cieDaylightBasis().s2.at(830.0), 6.5);
    EXPECT_EQ(cie::cieIlluminant("A")->values.size(), 531u) << "1 nm steps, 300 to 830 nm";
    EXPECT_DOUBLE_EQ(cie::cieIlluminant("D65")->at(560.0), 1.0);
    // An unknown name gives an empty result, not the nearest illuminant.
    EXPECT_FALSE(cie::cieIlluminant("D66"));
}

// Published chromaticities (CIE 15, four decimals), CIE 1931 2-degree
// observer; the tolerance covers the rounding to four decimals.
TEST(LightTest, IlluminantChromaticities) {
    struct Case {
        const char* name;
        double x, y;
    };
    const Case cases[] = {
        {"A", 0.4476, 0.4074},  {"D50", 0.3457, 0.3585}, {"D65", 0.3127, 0.3290},
        {"F2", 0.3721, 0.3751}, {"F7", 0.3129, 0.3292},  {"F11", 0.3805, 0.3769},
    };
    for (const Case& c : cases) {
        const auto xy = illuminantChromaticity(c.name);
        // Ends the test on a missing name, because the next lines dereference the result.
        ASSERT_TRUE(xy) << c.name;
        EXPECT_NEAR(xy->x, c.x, 1e-4) << c.name;
        EXPECT_NEAR(xy->y, c.y, 1e-4) << c.name;
    }
    EXPECT_FALSE(illuminantChromaticity("F13"));
}

TEST(LightTest, PlanckianChromaticities) {
    // Illuminant A is a Planckian radiator of 2856 K (with c2 = 1.4388e-2 m K).
    const Chromaticity a = planckianChromaticity(2856.0);
    // The same point as illuminant A in the test above (0.4476, 0.4074), reached here from
    // Planck's law and a temperature instead of a table.
    EXPECT_NEAR(a.x, 0.44757, 2e-4);
    EXPECT_NEAR(a.y, 0.40745, 2e-4);
    // Points of the Planckian locus.
    struct Case {
        double kelvin, x, y;
    };
    // From 3000 K to 10000 K both x and y fall, so mixed-up temperatures would miss by far more
    // than the tolerance.
    for (const Case& c : {Case{3000, 0.4369, 0.4041}, Case{5000, 0.3451, 0.3516},
                          Case{6500, 0.3135, 0.3236}, Case{10000, 0.2807, 0.2884}}) {
        const Chromaticity xy = planckianChromaticity(c.kelvin);
        EXPECT_NEAR(xy.x, c.x, 3e-4) << c.kelvin;
        EXPECT_NEAR(xy.y, c.y, 3e-4) << c.kelvin;
    }
}

TEST(LightTest, XyzOfAChromaticityAtAnIlluminance) {
    // Y is the illuminance itself, X = x / y * Y and Z = (1 - x - y) / y * Y. Here that is 0.3127
    // / 0.3290 * 500 = 475.228 and 0.3583 / 0.3290 * 500 = 544.529.
    const Xyz xyz = xyzFromChromaticity({0.3127, 0.3290}, 500.0);
    EXPECT_DOUBLE_EQ(xyz.Y, 500.0);
    EXPECT_NEAR(xyz.X, 475.2280, 1e-3);
    EXPECT_NEAR(xyz.Z, 544.5289, 1e-3);
}

// Covers each way to write a light, with and without an illuminance, in either case and with
// spaces around it. Text without an @ part gets 500 lx.
TEST(LightTest, ParsesEachForm) {
    struct Case {
        const char* text;
        LightSource::Kind kind;
        double x, y;  // expected chromaticity
        double lux;
    };
    // The expected values come from the same functions the parsed light goes through, so they can
    // be compared as equal doubles. This test is about choosing the right light; the tests above
    // check the numbers themselves.
    const Chromaticity d65 = *illuminantChromaticity("D65");
    const Chromaticity f11 = *illuminantChromaticity("F11");
    const Chromaticity a = *illuminantChromaticity("A");
    const Chromaticity t6500 = planckianChromaticity(6500.0);
    const Case cases[] = {
        {"6500K", LightSource::Kind::Planckian, t6500.x, t6500.y, 500.0},
        {"D65", LightSource::Kind::Illuminant, d65.x, d65.y, 500.0},
        {"A", LightSource::Kind::Illuminant, a.x, a.y, 500.0},
        {"F11", LightSource::Kind::Illuminant, f11.x, f11.y, 500.0},
        {"xy:0.3127,0.3290", LightSource::Kind::Chromaticity, 0.3127, 0.3290, 500.0},
        {"D65@1000lx", LightSource::Kind::Illuminant, d65.x, d65.y, 1000.0},
        {"6500K@0.5lx", LightSource::Kind::Planckian, t6500.x, t6500.y, 0.5},
        {"xy:0.45,0.41@20lx", LightSource::Kind::Chromaticity, 0.45, 0.41, 20.0},
        {"f11@0lx", LightSource::Kind::Illuminant, f11.x, f11.y, 0.0},
        {" 6500k ", LightSource::Kind::Planckian, t6500.x, t6500.y, 500.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const LightParse parsed = parseLight(c.text);
        // Prints the parser's message on failure, and stops before the light is dereferenced.
        ASSERT_TRUE(parsed.light) << parsed.error;
        EXPECT_TRUE(parsed.error.empty());
        EXPECT_EQ(parsed.light->kind, c.kind);
        // The chromaticity belongs to the light and not to its level: f11@0lx still has that of
        // F11, although its X, Y and Z are zero.
        const Chromaticity xy = chromaticityOf(*parsed.light);
        EXPECT_DOUBLE_EQ(xy.x, c.x);
        EXPECT_DOUBLE_EQ(xy.y, c.y);
        EXPECT_DOUBLE_EQ(parsed.light->lux, c.lux);
        EXPECT_DOUBLE_EQ(lightXyz(*parsed.light).Y, c.lux);
    }
}

TEST(LightTest, TheScreenGivesWhatAnSrgbDisplayShows) {
    const LightParse screen = parseLight("Screen");
    ASSERT_TRUE(screen.light) << screen.error;
    EXPECT_EQ(screen.light->kind, LightSource::Kind::Screen);
    // For a screen, lux is the level of full white and not what it gives at the moment; that is
    // why Y is 0 on the next line while lux is not.
    EXPECT_DOUBLE_EQ(screen.light->lux, kScreenWhiteLux);
    EXPECT_DOUBLE_EQ(lightXyz(*screen.light).Y, 0.0);  // dark until a patch is shown
    EXPECT_NEAR(chromaticityOf(*screen.light).x, 0.3127, 5e-5);
    EXPECT_NEAR(chromaticityOf(*screen.light).y, 0.3290, 5e-5);
    EXPECT_DOUBLE_EQ(parseLight("screen@300lx").light->lux, 300.0);

    // Patches against the sRGB targets: chromaticity and share of white.
    const struct {
        // Red is in the lowest byte and blue in the highest: 0x0000FF has the chromaticity of the
        // red primary and 0xFF0000 that of the blue one.
        std::int32_t packed;
        // The share is the patch's Y relative to white. With white at 200 lx, red gives 200 *
        // 0.2126 = 42.52 lx and the grey 200 * 0.19462 = 38.92 lx.
        double x, y, share;
    } patches[] = {
        {0x0000FF, 0.64, 0.33, 0.2126},      {0x00FF00, 0.30, 0.60, 0.7152},
        {0xFF0000, 0.15, 0.06, 0.0722},      {0xFFFFFF, 0.3127, 0.3290, 1.0},
        {0x7A7A7A, 0.3127, 0.3290, 0.19462},  // grey 122: ((122/255 + .055)/1.055)^2.4
    };
    for (const auto& p : patches) {
        SCOPED_TRACE(p.packed);
        const Xyz xyz = screenXyz(p.packed, 200.0);
        // Black would make this sum zero and the chromaticity 0 / 0, so it is left out of the
        // patches and only its Y is checked, after the loop.
        const double sum = xyz.X + xyz.Y + xyz.Z;
        EXPECT_NEAR(xyz.X / sum, p.x, 5e-4);
        EXPECT_NEAR(xyz.Y / sum, p.y, 5e-4);
        EXPECT_NEAR(xyz.Y, 200.0 * p.share, 0.01);
    }
    EXPECT_DOUBLE_EQ(screenXyz(0, 200.0).Y, 0.0);
}

TEST(LightTest, BadTextNamesWhatWasExpected) {
    struct Case {
        const char* text;
        // Only a telling part is compared, so the rest of the wording may change. The part still
        // shows which check refused the text: the kind of light, its range, or the illuminance.
        const char* expected;  // part of the message
    };
    // Several entries sit just beyond a limit: 0.6 + 0.5 is 1.1, 0.00009 is under 0.0001, and
    // 1.1e9 is over 1e9. With y at 1e-307 and the default 500 lx, X would be 0.5 / 1e-307 * 500 =
    // 2.5e309, more than the 1.8e308 or so that a double holds. A fault after the @ is answered
    // with an example of an illuminance, but a missing light before it counts as no light at all.
    const Case cases[] = {
        {"", "expected a light"},
        {"D66", "expected a light"},
        {"F13", "expected a light"},
        {"6500", "expected a light"},
        {"K", "expected a light"},
        {"sunlight", "expected a light"},
        {"500K", "from 1000K to 25000K"},
        {"30000K", "from 1000K to 25000K"},
        {"xy:0.3", "xy:0.3127,0.3290"},
        {"xy:0.6,0.5", "x + y below 1"},
        {"xy:-0.1,0.3", "above 0"},
        // beyond these, X or Z would be too large for a double
        {"xy:0.5,1e-307", "y from 0.0001"},
        {"xy:0.5,0.00009", "y from 0.0001"},
        {"1000K@1e308lx", "from 0 to 1e9"},
        {"D65@1.1e9lx", "from 0 to 1e9"},
        {"xy:a,b", "xy:x,y"},
        {"D65@", "@500lx"},
        {"D65@500", "@500lx"},
        {"D65@-5lx", "@500lx"},
        {"D65@lotslx", "@500lx"},
        {"@500lx", "expected a light"},
        {"screens", "expected a light"},
        {"screen@bright", "@500lx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const LightParse parsed = parseLight(c.text);
        EXPECT_FALSE(parsed.light);
        EXPECT_NE(parsed.error.find(c.expected), std::string::npos) << parsed.error;
        // Needed even for these harmless texts, since the message is meant to be shown as a single
        // line.
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << "one line";
    }
}

// What was typed is quoted in the message on one line and short, whatever it
// holds: a list pasted into one entry, a line break, a terminal's escape.
TEST(LightTest, BadTextIsQuotedShortAndOnOneLine) {
    // Starts like an illuminant's name but is 5002 characters long, so a message that quoted it
    // whole would break the limit of 400 below.
    const std::string longName = "D6" + std::string(5000, '5');
    // The long run stands once in the light's name and once in the illuminance, and the control
    // characters occur in a name, in a chromaticity and before an @, so that the different error
    // messages are all made to quote them.
    for (const std::string& text :
         {longName, "D65@" + std::string(5000, '1') + "x", std::string("LED\x1b[2J3000"),
          std::string("xy:0.3\n,0.3\r9"), std::string("A\n5@5lx")}) {
        // The trace is shortened as well; substr takes what there is when a text has fewer than 20
        // characters.
        SCOPED_TRACE(text.substr(0, 20));
        const LightParse parsed = parseLight(text);
        ASSERT_FALSE(parsed.light);
        EXPECT_LT(parsed.error.size(), 400u);
        // Looks at each byte: escape (0x1B), line feed (0x0A) and carriage return (0x0D) are all
        // below 0x20. The cast is needed where char is signed, as bytes from 0x80 up would
        // otherwise be negative and fail the check.
        for (const char c : parsed.error)
            EXPECT_GE(static_cast<unsigned char>(c), 0x20) << parsed.error;
    }
}

}  // namespace
}  // namespace chroma::sim
