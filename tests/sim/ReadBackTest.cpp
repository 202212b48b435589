// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The whole point of the card: a program that reads the counts register by
// register, reads the card's calibration image and converts with it reads the
// light back: every light exactly on a card with a linear sensor, and on the
// card's own spectral sensor the lights it was calibrated with (A and D65)
// to within 0.002 in x and y and 1 % in lux, other lights as far off as such
// a sensor is. Everything here goes through HID reports, and the image is
// decoded with the layout's offsets written out, not with the card's decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "HidCard.h"

namespace chroma::sim {
namespace {

using test::HidCard;

// Arrays are indexed by page first, where page p belongs to range p; transform is then indexed by
// row (X, Y, Z) and channel (red, green, blue).
struct StoredCalibration {
    double gain[3];
    double range[3];
    double transform[3][3][3];
};

// Offsets of gains, range factors and transforms in an image of a version.
StoredCalibration decodeByOffsets(const std::vector<std::uint8_t>& image, int version) {
    // Copies the bytes because offsets such as 30 are not aligned for a float. The value is taken
    // in the host's byte order, and offset + 4 must lie within the image.
    auto single = [&](std::size_t offset) {
        float value = 0.0f;
        std::memcpy(&value, image.data() + offset, 4);
        return static_cast<double>(value);
    };
    // In version 5 the gains start at 36, the ranges at 48 and the transforms at 60; three 3x3
    // matrices of 4-byte floats end at 60 + 108 = 168, the size the tests read.
    const std::size_t gains = version == 5 ? 36 : version == 4 ? 30 : 6;
    const bool threePages = version >= 3;
    const std::size_t ranges = gains + (threePages ? 12 : 4);
    const std::size_t transforms = ranges + 12;
    StoredCalibration cal{};
    for (std::size_t p = 0; p < 3; ++p) {
        // Version 2 has one gain and one transform for all ranges but still three range factors,
        // so page 0 is copied to each p.
        const std::size_t page = threePages ? p : 0;
        cal.gain[p] = single(gains + 4 * page);
        cal.range[p] = single(ranges + 4 * p);
        // Matrices are stored row by row: in version 5, page 1, row 2, channel 0 lies at 60 + 4 *
        // (9 + 6) = 120.
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 3; ++c)
                cal.transform[p][r][c] = single(transforms + 4 * (9 * page + 3 * r + c));
    }
    return cal;
}

std::vector<std::uint8_t> readImage(HidCard& c, std::size_t size, bool legacyStep) {
    std::vector<std::uint8_t> image;
    unsigned address = 0;
    while (image.size() < size) {
        // The last chunk may be shorter: 168 bytes are ten chunks of 16 and one of 8.
        const std::size_t len = std::min<std::size_t>(16, size - image.size());
        const auto chunk = c.i2cRead(0xA4, address, 2, len);
        EXPECT_EQ(chunk.size(), len);
        image.insert(image.end(), chunk.begin(), chunk.end());
        // The legacy step adds the total read so far and not the chunk length, so chunks come from
        // 0, 16, 48, 96 and so on. It must match the way the image lies in the memory, or the
        // decoded values are wrong.
        address += legacyStep ? static_cast<unsigned>(image.size()) : static_cast<unsigned>(len);
    }
    return image;
}

void selectRange(HidCard& c, int range) {
    // Range 2 is range 0 with the extended-range test registers set.
    c.writeRegister(0x00, 0x5A);
    c.writeRegister(0x00, 0xC3);
    // Other ranges write zeros here, which undoes the setting a previous call for range 2 left
    // behind.
    c.writeRegister(0x19, range == 2 ? 0x40 : 0x00);
    c.writeRegister(0x1C, range == 2 ? 0x02 : 0x00);
    c.writeRegister(0x00, 0x00);
    c.writeRegister(0x01, range == 1 ? 0x0D : 0x05);  // all channels, 16 bits
}

// X, Y, Z from one reading: value[row] = (T[e][row] . rgb) * range[e] * gain[e],
// with each channel's value in range units = count * fullScale[e] / 65535.
std::array<double, 3> measure(HidCard& c, const StoredCalibration& cal, int page, int range) {
    const double fullScale[] = {375.0, 10250.0, 155.0};
    // Red, green and blue are at 0x0B, 0x09 and 0x0D, not in address order. On range 0 a count of
    // 13107 becomes 13107 * 375 / 65535 = 75.
    const double rgb[3] = {c.readWord(0x0B) * fullScale[range] / 65535.0,
                           c.readWord(0x09) * fullScale[range] / 65535.0,
                           c.readWord(0x0D) * fullScale[range] / 65535.0};
    std::array<double, 3> xyz{};
    for (int row = 0; row < 3; ++row) {
        for (int k = 0; k < 3; ++k)
            xyz[row] += cal.transform[page][row][k] * rgb[k];
        xyz[row] *= cal.range[page] * cal.gain[page];
    }
    return xyz;
}

Xyz light(const char* text) {
    const LightParse parsed = parseLight(text);
    EXPECT_TRUE(parsed.light) << parsed.error;
    return lightXyz(*parsed.light);
}

SimCardConfig linear(SimCardConfig config) {
    config.response = SensorResponse::Linear;
    return config;
}

Xyz spectral(const char* text) {
    return spectrumXyz(*lightSpectrum(*parseLight(text).light));
}

// The tolerance is a share of each component: 0.005 of X = 475.2 allows about 2.4.
void expectWithin(const std::array<double, 3>& got, const Xyz& want, double fraction) {
    EXPECT_NEAR(got[0], want.X, want.X * fraction);
    EXPECT_NEAR(got[1], want.Y, want.Y * fraction);
    EXPECT_NEAR(got[2], want.Z, want.Z * fraction);
}

TEST(ReadBackTest, LightComesBackThroughTheStoredCalibrationOnEveryRange) {
    struct Case {
        const char* light;
        int range;
    };
    const Case cases[] = {
        {"D65@500lx", 1},  {"D65@200lx", 0},  {"D65@80lx", 2},          {"A@150lx", 0},
        {"F11@2000lx", 1}, {"2700K@60lx", 2}, {"xy:0.25,0.30@80lx", 0},
    };
    HidCard c(linear(SimCardConfig{}));  // default noise, seeded
    const StoredCalibration cal = decodeByOffsets(readImage(c, 168, false), 5);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.light);
        c.card->setLight(light(k.light));
        selectRange(c, k.range);
        c.card->advanceMs(100);
        expectWithin(measure(c, cal, k.range, k.range), light(k.light), 0.005);
    }
}

TEST(ReadBackTest, CardStartsWithD65At500LuxAndTakesLightsAsText) {
    HidCard c;
    const Xyz d65 = light("D65@500lx");
    EXPECT_NEAR(c.card->light().X, d65.X, 1e-3 * d65.X);
    EXPECT_DOUBLE_EQ(c.card->light().Y, 500.0);
    EXPECT_EQ(c.card->setLight("A@20lx"), "");
    EXPECT_DOUBLE_EQ(c.card->light().Y, 20.0);
    EXPECT_NE(c.card->setLight("Q@20lx").find("expected a light"), std::string::npos);
    EXPECT_DOUBLE_EQ(c.card->light().Y, 20.0);
}

TEST(ReadBackTest, WrongPageShowsAsAWrongReading) {
    HidCard c(linear(HidCard::quietConfig()));
    const StoredCalibration cal = decodeByOffsets(readImage(c, 168, false), 5);
    c.card->setLight(light("D65@500lx"));
    selectRange(c, 1);
    c.card->advanceMs(100);
    const auto right = measure(c, cal, 1, 1);
    const auto wrong = measure(c, cal, 0, 1);
    expectWithin(right, light("D65@500lx"), 0.001);
    double worst = 0.0;
    for (int i = 0; i < 3; ++i)
        worst = std::max(worst, std::abs(wrong[i] / right[i] - 1.0));
    EXPECT_GT(worst, 0.015);
}

TEST(ReadBackTest, OlderImagesCalibrateTheirCardsToo) {
    for (int version : {2, 3, 4}) {
        SCOPED_TRACE(version);
        SimCardConfig config = linear(HidCard::quietConfig());
        config.imageVersion = version;
        HidCard c(config);
        const std::size_t size = imageSize(version);
        const StoredCalibration cal = decodeByOffsets(readImage(c, size, true), version);
        c.card->setLight(light("D50@60lx"));
        for (int range : {0, 1, 2}) {
            selectRange(c, range);
            c.card->advanceMs(100);
            expectWithin(measure(c, cal, range, range), light("D50@60lx"), 0.005);
        }
    }
}

TEST(ReadBackTest, BlankCardAnswersToItsConfiguredCalibration) {
    SimCardConfig config = linear(HidCard::quietConfig());
    config.imageVersion = 0;
    HidCard c(config);
    const auto image = encodeImage(c.card->sensorCalibration(), 5);
    const StoredCalibration cal = decodeByOffsets(image, 5);
    c.card->setLight(light("D65@100lx"));
    selectRange(c, 0);
    c.card->advanceMs(100);
    expectWithin(measure(c, cal, 0, 0), light("D65@100lx"), 0.005);
}

// The card's own sensor, with the IR compensation the card stores in force:
// its calibration lights read right on every range and every image version
// (a version 2 image has one transform for all ranges, a version 3 card
// measures its sensitive low range with the trim register cleared); a
// fluorescent lamp and a warm LED, which the factory weighed fifty times less
// than A and D65, read farther off than A and D65 may.
TEST(ReadBackTest, TheSpectralSensorReadsItsCalibrationLightsRight) {
    const auto xy = [](const std::array<double, 3>& v) {
        const double sum = v[0] + v[1] + v[2];
        return std::array<double, 2>{v[0] / sum, v[1] / sum};
    };
    for (int version : {2, 3, 4, 5}) {
        SimCardConfig config = HidCard::quietConfig();
        config.imageVersion = version;
        HidCard c(config);
        const auto image = readImage(c, imageSize(version), version != 5);
        const StoredCalibration cal = decodeByOffsets(image, version);
        float stored = 0.0f;  // the compensation, a single at the record's start
        const std::size_t compensationAt = version == 5 ? 32 : version == 4 ? 26 : 2;
        std::memcpy(&stored, image.data() + compensationAt, 4);
        EXPECT_GT(stored, 0.0f);
        c.writeRegister(0x02, static_cast<std::uint8_t>(std::lround(stored)));
        if (version == 3) {  // as the program leaves the trim register
            c.writeRegister(0x00, 0x5A);
            c.writeRegister(0x00, 0xC3);
            c.writeRegister(0x1B, 0x00);
            c.writeRegister(0x00, 0x00);
        } else {
            c.writeRegister(0x00, 0x5A);
            c.writeRegister(0x00, 0xC3);
            c.writeRegister(0x1B, c.card->sensor().fusedTrims());
            c.writeRegister(0x00, 0x00);
        }
        const struct {
            const char* light;
            int range;
        } cases[] = {
            {"A@150lx", 0}, {"D65@120lx", 0}, {"A@2000lx", 1},  {"D65@3000lx", 1},
            {"A@40lx", 2},  {"D65@50lx", 2},  {"F11@120lx", 0}, {"LED3000@2000lx", 1},
        };
        for (const auto& k : cases) {
            SCOPED_TRACE(std::to_string(version) + " " + k.light);
            c.card->setLight(k.light);
            selectRange(c, k.range);
            c.card->advanceMs(100);
            const Xyz want = spectral(k.light);
            const auto got = measure(c, cal, k.range, k.range);
            const auto gotXy = xy(got);
            const auto wantXy = xy({want.X, want.Y, want.Z});
            const double miss = std::hypot(gotXy[0] - wantXy[0], gotXy[1] - wantXy[1]);
            if (k.light[0] == 'A' || k.light[0] == 'D') {
                EXPECT_NEAR(gotXy[0], wantXy[0], 0.002);
                EXPECT_NEAR(gotXy[1], wantXy[1], 0.002);
                EXPECT_NEAR(got[1], want.Y, 0.01 * want.Y);
            } else {
                EXPECT_GT(miss, 0.002);
            }
        }
    }
}

}  // namespace
}  // namespace chroma::sim
