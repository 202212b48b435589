// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "FactoryCalibration.h"

#include <chrono>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "Light.h"
#include "SpectralSensor.h"
#include "Spectrum.h"

namespace chroma::sim {
namespace {

using Vector3 = std::array<double, 3>;

struct CalibrationLight {
    ChannelIntegrals integrals;
    Vector3 xyz;
    double weight;
};

const std::vector<CalibrationLight>& calibrationLights() {
    static const std::vector<CalibrationLight> lights = [] {
        std::vector<CalibrationLight> result;
        for (std::string_view name : kFactoryLights) {
            const LightParse parsed = parseLight(std::string(name) + "@500lx");
            const Spectrum s = *lightSpectrum(*parsed.light);
            const Xyz xyz = spectrumXyz(s);
            const double weight = (name == "A" || name == "D65") ? 50.0 : 1.0;
            result.push_back({channelIntegrals(s), {xyz.X, xyz.Y, xyz.Z}, weight});
        }
        return result;
    }();
    return lights;
}

// Solves a x = b for a symmetric 3 x 3 a by Cramer's rule; empty when a is
// singular.
std::optional<Vector3> solve3(const std::array<Vector3, 3>& a, const Vector3& b) {
    const auto det = [](const Vector3& c0, const Vector3& c1, const Vector3& c2) {
        return c0[0] * (c1[1] * c2[2] - c2[1] * c1[2]) - c1[0] * (c0[1] * c2[2] - c2[1] * c0[2]) +
               c2[0] * (c0[1] * c1[2] - c1[1] * c0[2]);
    };
    // columns of a
    const Vector3 c0{a[0][0], a[1][0], a[2][0]}, c1{a[0][1], a[1][1], a[2][1]},
        c2{a[0][2], a[1][2], a[2][2]};
    const double d = det(c0, c1, c2);
    if (!(std::abs(d) > 0.0))
        return std::nullopt;
    return Vector3{det(b, c1, c2) / d, det(c0, b, c2) / d, det(c0, c1, b) / d};
}

struct RangeFit {
    Matrix3 matrix{};  // X, Y, Z from the channel values
    double cost = 0.0;
};

std::vector<Vector3> channelValuesOf(int range, double compensation, const Vector3& trimGain) {
    std::vector<Vector3> values;
    for (const CalibrationLight& light : calibrationLights())
        values.push_back(spectralChannelValues(light.integrals, range, compensation, trimGain));
    return values;
}

// The narrow bands a sensor's maker measures its type under: Gaussians of
// 10 nm standard deviation and equal power, every 5 nm from 380 to 780 nm
// (nothing beyond 780 nm).
struct Band {
    ChannelIntegrals integrals;
    Vector3 xyz;
};

const std::vector<Band>& typeBands() {
    static const std::vector<Band> bands = [] {
        std::vector<Band> result;
        for (double centre = 380.0; centre <= 780.0; centre += 5.0) {
            const Spectrum s = sampledSpectrum([centre](double nm) {
                const double t = (nm - centre) / 10.0;
                return nm > 780.0 ? 0.0 : std::exp(-0.5 * t * t);
            });
            const Xyz xyz = spectrumXyz(s);
            result.push_back({channelIntegrals(s), {xyz.X, xyz.Y, xyz.Z}});
        }
        return result;
    }();
    return bands;
}

// The sensor type's matrix for a range: least squares of each of X, Y, Z on
// the channel values over the narrow bands, every band's errors counting alike.
std::optional<Matrix3> typeMatrix(int range, double compensation, const Vector3& trimGain) {
    std::vector<Vector3> values;
    for (const Band& band : typeBands())
        values.push_back(spectralChannelValues(band.integrals, range, compensation, trimGain));
    Matrix3 matrix{};
    for (std::size_t row = 0; row < 3; ++row) {
        std::array<Vector3, 3> normal{};
        Vector3 rhs{};
        for (std::size_t b = 0; b < values.size(); ++b)
            for (std::size_t i = 0; i < 3; ++i) {
                for (std::size_t j = 0; j < 3; ++j)
                    normal[i][j] += values[b][i] * values[b][j];
                rhs[i] += values[b][i] * typeBands()[b].xyz[row];
            }
        const std::optional<Vector3> m = solve3(normal, rhs);
        if (!m)
            return std::nullopt;
        matrix[row] = *m;
    }
    return matrix;
}

// How strongly the card's fit is held to the type's matrix: the penalty on
// the squared distance from it, per unit of the normal equations' mean
// diagonal. Enough to settle the direction the near-white calibration lights
// leave open (condition numbers near 7 instead of about 23, and coloured
// lights within about 0.015 in u'v' instead of 0.05), little enough that A
// and D65 still read within about 0.0004 in u'v'.
constexpr double kTypeMatrixHold = 4e-4;

// Weighted least squares of each of X, Y, Z on the channel values, each
// light's equations divided by its Y, held near the type's matrix t: the m
// minimising
//   sum over lights of w (m . value - X) ^ 2 / Y ^ 2  +  h |m - t| ^ 2,
// h = kTypeMatrixHold times the mean of the lights' normal equations'
// diagonal.
std::optional<RangeFit> fitRange(const std::vector<Vector3>& values, const Matrix3& type) {
    const auto& lights = calibrationLights();
    RangeFit fit;
    for (std::size_t row = 0; row < 3; ++row) {
        std::array<Vector3, 3> normal{};
        Vector3 rhs{};
        for (std::size_t l = 0; l < lights.size(); ++l) {
            const double w = lights[l].weight / (lights[l].xyz[1] * lights[l].xyz[1]);
            for (std::size_t i = 0; i < 3; ++i) {
                for (std::size_t j = 0; j < 3; ++j)
                    normal[i][j] += w * values[l][i] * values[l][j];
                rhs[i] += w * values[l][i] * lights[l].xyz[row];
            }
        }
        const double hold = kTypeMatrixHold * (normal[0][0] + normal[1][1] + normal[2][2]) / 3.0;
        for (std::size_t i = 0; i < 3; ++i) {
            normal[i][i] += hold;
            rhs[i] += hold * type[row][i];
        }
        const std::optional<Vector3> m = solve3(normal, rhs);
        if (!m)
            return std::nullopt;
        fit.matrix[row] = *m;
        for (std::size_t l = 0; l < lights.size(); ++l) {
            double predicted = 0.0;
            for (std::size_t i = 0; i < 3; ++i)
                predicted += (*m)[i] * values[l][i];
            const double miss = (predicted - lights[l].xyz[row]) / lights[l].xyz[1];
            fit.cost += lights[l].weight * miss * miss;
        }
    }
    return fit;
}

Vector3 times(const Matrix3& m, const Vector3& v) {
    Vector3 r{};
    for (std::size_t row = 0; row < 3; ++row)
        for (std::size_t i = 0; i < 3; ++i)
            r[row] += m[row][i] * v[i];
    return r;
}

}  // namespace

CardCalibration factoryCalibration(const FactoryConditions& conditions) {
    using namespace std::chrono;
    CardCalibration cal;
    cal.cardGain = {1.012f, 0.974f, 1.056f};
    cal.range = {1.0f, 0.985f, 1.042f};
    cal.exeRevDate = oleDate(year{2010} / May / 12, 14, 3, 9);
    cal.dllRevDate = oleDate(year{2010} / April / 30, 9, 15, 0);
    cal.eepromDate = oleDate(year{2011} / February / 1, 16, 42, 27);

    const bool onePage = conditions.imageVersion == 2;
    const int ranges = onePage ? 1 : 3;
    const int best = conditions.compensation;
    cal.compensation = static_cast<float>(best);

    std::array<Matrix3, 3> fitted{};
    for (int range = 0; range < ranges; ++range) {
        const Vector3& trimGain = conditions.trimGain[std::size_t(range)];
        const std::optional<Matrix3> type = typeMatrix(range, best, trimGain);
        const auto fit =
            type ? fitRange(channelValuesOf(range, best, trimGain), *type) : std::nullopt;
        fitted[std::size_t(range)] = fit ? fit->matrix : Matrix3{};
    }
    if (onePage) {
        cal.cardGain = {cal.cardGain[0], cal.cardGain[0], cal.cardGain[0]};
        // Ranges 1 and 2 read through range 0's transform; their factor is the
        // scale that fits them best, by the same weights.
        const auto& lights = calibrationLights();
        for (int range = 1; range < 3; ++range) {
            const auto values =
                channelValuesOf(range, best, conditions.trimGain[std::size_t(range)]);
            double num = 0.0, den = 0.0;
            for (std::size_t l = 0; l < lights.size(); ++l) {
                const Vector3 p = times(fitted[0], values[l]);
                const double w = lights[l].weight / (lights[l].xyz[1] * lights[l].xyz[1]);
                for (std::size_t row = 0; row < 3; ++row) {
                    num += w * p[row] * lights[l].xyz[row];
                    den += w * p[row] * p[row];
                }
            }
            cal.range[std::size_t(range)] = static_cast<float>(cal.range[0] * num / den);
        }
        fitted[1] = fitted[2] = fitted[0];
    }
    for (std::size_t page = 0; page < 3; ++page) {
        const double scale = static_cast<double>(onePage ? cal.range[0] : cal.range[page]) *
                             static_cast<double>(cal.cardGain[page]);
        for (std::size_t row = 0; row < 3; ++row)
            for (std::size_t col = 0; col < 3; ++col)
                cal.transform[page][row][col] = static_cast<float>(fitted[page][row][col] / scale);
    }
    return cal;
}

const CardCalibration& plausibleCalibration() {
    static const CardCalibration calibration = factoryCalibration({});
    return calibration;
}

}  // namespace chroma::sim
