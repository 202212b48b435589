// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "CardImage.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>

namespace chroma::sim {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the image codecs copy the machine's bytes: little-endian only");

struct Layout {
    std::size_t size;
    std::optional<std::size_t> dates;  // offset of the first of three dates
    std::size_t compensation;
    bool threePages;
};

std::optional<Layout> layoutOf(int version) {
    switch (version) {
        case 2:
            return Layout{58, std::nullopt, 2, false};
        case 3:
            return Layout{138, std::nullopt, 2, true};
        case 4:
            return Layout{162, 2, 26, true};
        case 5:
            return Layout{168, 8, 32, true};
        default:
            return std::nullopt;
    }
}

void putSingle(std::vector<std::uint8_t>& image, std::size_t& at, float value) {
    std::memcpy(image.data() + at, &value, sizeof value);
    at += sizeof value;
}

void putDouble(std::vector<std::uint8_t>& image, std::size_t at, double value) {
    std::memcpy(image.data() + at, &value, sizeof value);
}

float getSingle(std::span<const std::uint8_t> image, std::size_t& at) {
    float value = 0.0f;
    std::memcpy(&value, image.data() + at, sizeof value);
    at += sizeof value;
    return value;
}

double getDouble(std::span<const std::uint8_t> image, std::size_t at) {
    double value = 0.0;
    std::memcpy(&value, image.data() + at, sizeof value);
    return value;
}

// A transform whose columns are the X, Y, Z that one unit of red, green and
// blue stand for: each channel's chromaticity scaled so that equal channel
// values give the white point (D65 here).
std::array<std::array<float, 3>, 3> transformFromPrimaries(
    const std::array<std::array<double, 2>, 3>& primaries) {
    Matrix3 p{};
    for (int c = 0; c < 3; ++c) {
        const double x = primaries[c][0], y = primaries[c][1];
        p[0][c] = x / y;
        p[1][c] = 1.0;
        p[2][c] = (1.0 - x - y) / y;
    }
    const std::array<double, 3> white{0.95047, 1.0, 1.08883};
    // Solve p . s = white by Cramer's rule.
    auto det = [](const Matrix3& m) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double d = det(p);
    std::array<double, 3> s{};
    for (int c = 0; c < 3; ++c) {
        Matrix3 q = p;
        for (int r = 0; r < 3; ++r)
            q[r][c] = white[r];
        s[c] = det(q) / d;
    }
    std::array<std::array<float, 3>, 3> t{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t[r][c] = static_cast<float>(p[r][c] * s[c]);
    return t;
}

}  // namespace

double oleDate(std::chrono::year_month_day day, int hour, int minute, int second) {
    using namespace std::chrono;
    const auto days = (sys_days{day} - sys_days{year{1899} / December / 30}).count();
    return static_cast<double>(days) + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

CardCalibration primariesCalibration() {
    using namespace std::chrono;
    CardCalibration cal;
    cal.compensation = 12.0f;
    cal.cardGain = {1.012f, 0.974f, 1.056f};
    cal.range = {1.0f, 0.985f, 1.042f};
    // The channels' own chromaticities differ a little between the ranges.
    cal.transform[0] = transformFromPrimaries({{{0.680, 0.310}, {0.215, 0.705}, {0.150, 0.055}}});
    cal.transform[1] = transformFromPrimaries({{{0.675, 0.315}, {0.220, 0.700}, {0.148, 0.058}}});
    cal.transform[2] = transformFromPrimaries({{{0.685, 0.305}, {0.210, 0.710}, {0.152, 0.052}}});
    cal.exeRevDate = oleDate(year{2010} / May / 12, 14, 3, 9);
    cal.dllRevDate = oleDate(year{2010} / April / 30, 9, 15, 0);
    cal.eepromDate = oleDate(year{2011} / February / 1, 16, 42, 27);
    return cal;
}

std::size_t imageSize(int version) {
    const auto layout = layoutOf(version);
    return layout ? layout->size : 0;
}

std::vector<std::uint8_t> encodeImage(const CardCalibration& cal, int version) {
    const auto layout = layoutOf(version);
    if (!layout)
        return {};
    std::vector<std::uint8_t> image(layout->size, 0);
    image[0] = static_cast<std::uint8_t>(version / 256);
    image[1] = static_cast<std::uint8_t>(version % 256);
    if (layout->dates) {
        putDouble(image, *layout->dates, cal.exeRevDate);
        putDouble(image, *layout->dates + 8, cal.dllRevDate);
        putDouble(image, *layout->dates + 16, cal.eepromDate);
    }
    std::size_t at = layout->compensation;
    putSingle(image, at, cal.compensation);
    const int pages = layout->threePages ? 3 : 1;
    for (int page = 0; page < pages; ++page)
        putSingle(image, at, cal.cardGain[page]);
    for (float factor : cal.range)
        putSingle(image, at, factor);
    for (int page = 0; page < pages; ++page)
        for (const auto& row : cal.transform[page])
            for (float value : row)
                putSingle(image, at, value);
    return image;
}

std::optional<CardCalibration> decodeImage(std::span<const std::uint8_t> image) {
    if (image.size() < 2)
        return std::nullopt;
    const int version = image[0] * 256 + image[1];
    const auto layout = layoutOf(version);
    if (!layout || image.size() < layout->size)
        return std::nullopt;
    CardCalibration cal;
    if (layout->dates) {
        cal.exeRevDate = getDouble(image, *layout->dates);
        cal.dllRevDate = getDouble(image, *layout->dates + 8);
        cal.eepromDate = getDouble(image, *layout->dates + 16);
    }
    std::size_t at = layout->compensation;
    cal.compensation = getSingle(image, at);
    if (layout->threePages) {
        for (float& gain : cal.cardGain)
            gain = getSingle(image, at);
    } else {
        cal.cardGain.fill(getSingle(image, at));
    }
    for (float& factor : cal.range)
        factor = getSingle(image, at);
    const int pages = layout->threePages ? 3 : 1;
    for (int page = 0; page < pages; ++page)
        for (auto& row : cal.transform[page])
            for (float& value : row)
                value = getSingle(image, at);
    if (!layout->threePages)
        cal.transform[1] = cal.transform[2] = cal.transform[0];
    return cal;
}

std::size_t imageAddress(int version, std::size_t offset) {
    if (version >= 5)
        return offset;
    const std::size_t page = offset / 16;
    return 8 * page * (page + 1) + offset % 16;
}

void placeImage(std::span<std::uint8_t> memory, std::span<const std::uint8_t> image) {
    if (image.size() < 2 || memory.empty())
        return;
    const int version = image[0] * 256 + image[1];
    for (std::size_t i = 0; i < image.size(); ++i)
        memory[imageAddress(version, i) % memory.size()] = image[i];
}

std::optional<std::vector<std::uint8_t>> readImage(std::span<const std::uint8_t> memory) {
    if (memory.size() < 2)
        return std::nullopt;
    const int version = memory[0] * 256 + memory[1];
    const std::size_t size = imageSize(version);
    if (size == 0)
        return std::nullopt;
    std::vector<std::uint8_t> image(size);
    for (std::size_t i = 0; i < size; ++i)
        image[i] = memory[imageAddress(version, i) % memory.size()];
    return image;
}

std::optional<Matrix3> inverseConversion(const CardCalibration& cal, int page) {
    if (page < 0 || page > 2)
        return std::nullopt;
    Matrix3 t{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t[r][c] = cal.transform[page][r][c];
    const double det = t[0][0] * (t[1][1] * t[2][2] - t[1][2] * t[2][1]) -
                       t[0][1] * (t[1][0] * t[2][2] - t[1][2] * t[2][0]) +
                       t[0][2] * (t[1][0] * t[2][1] - t[1][1] * t[2][0]);
    const double factor = static_cast<double>(cal.range[page]) * cal.cardGain[page];
    if (!std::isfinite(det) || std::abs(det) < 1e-12 || !std::isfinite(factor) || factor == 0.0)
        return std::nullopt;
    // Adjugate over determinant, divided by the range factor and card gain.
    Matrix3 inv{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3;
            const int c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            inv[r][c] = (t[r1][c1] * t[r2][c2] - t[r1][c2] * t[r2][c1]) / det / factor;
        }
    }
    return inv;
}

}  // namespace chroma::sim
