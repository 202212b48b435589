// The calibration a factory stores for the spectral sensor, judged as an
// evaluator judges a real card's: its matrices are well conditioned, as the
// colour-correction matrices of real RGB sensors are (condition numbers of
// about 5 to 12), X draws on the red channel (x-bar's long-wavelength lobe is
// what the red diode sees), and the CIE lights read with a real sensor's
// errors, neither exactly nor far off.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <array>
#include <cmath>
#include <string>

#include "FactoryCalibration.h"
#include "Light.h"
#include "SpectralSensor.h"
#include "Spectrum.h"

namespace chroma::sim {
namespace {

// The conversion from channel values to X, Y, Z of a page, as the program
// applies it: transform times range factor times card gain.
Eigen::Matrix3d conversion(const CardCalibration& cal, std::size_t page) {
    Eigen::Matrix3d m;
    const double scale = static_cast<double>(cal.range[page]) * cal.cardGain[page];
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            m(Eigen::Index(r), Eigen::Index(c)) = cal.transform[page][r][c] * scale;
    return m;
}

std::array<double, 2> uvPrime(double X, double Y, double Z) {
    const double d = X + 15.0 * Y + 3.0 * Z;
    return {4.0 * X / d, 9.0 * Y / d};
}

TEST(FactoryCalibrationTest, MatricesAreWellConditionedAndXDrawsOnRed) {
    const Spectrum d65 = *lightSpectrum(*parseLight("D65@500lx").light);
    for (int version : {2, 3, 4, 5}) {
        const CardCalibration cal = factoryCalibration({.imageVersion = version});
        for (std::size_t page = 0; page < 3; ++page) {
            SCOPED_TRACE(std::to_string(version) + " page " + std::to_string(page));
            const Eigen::Matrix3d m = conversion(cal, page);
            const Eigen::Vector3d s = Eigen::JacobiSVD<Eigen::Matrix3d>(m).singularValues();
            EXPECT_GT(s(0) / s(2), 3.0);
            EXPECT_LT(s(0) / s(2), 15.0);
            // Under D65, at least a tenth of X comes from the red channel.
            const auto v = spectralChannelValues(channelIntegrals(d65), static_cast<int>(page),
                                                 cal.compensation, {1.0, 1.0, 1.0});
            const Eigen::Vector3d rgb(v[0], v[1], v[2]);
            EXPECT_GT(m(0, 0) * rgb(0), 0.1 * (m.row(0) * rgb)(0));
        }
    }
}

TEST(FactoryCalibrationTest, CieLightsReadWithARealSensorsErrors) {
    const CardCalibration& cal = plausibleCalibration();
    const int high = 1;
    double sum = 0.0;
    int count = 0;
    for (const char* name : {"A", "D50", "D65", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8",
                             "F9", "F10", "F11", "F12"}) {
        SCOPED_TRACE(name);
        const Spectrum s = *lightSpectrum(*parseLight(std::string(name) + "@500lx").light);
        const Xyz want = spectrumXyz(s);
        const auto v =
            spectralChannelValues(channelIntegrals(s), high, cal.compensation, {1.0, 1.0, 1.0});
        const Eigen::Vector3d got = conversion(cal, high) * Eigen::Vector3d(v[0], v[1], v[2]);
        const auto a = uvPrime(want.X, want.Y, want.Z);
        const auto b = uvPrime(got(0), got(1), got(2));
        const double duv = std::hypot(b[0] - a[0], b[1] - a[1]);
        EXPECT_LT(duv, 0.03);  // no CIE light is far off
        EXPECT_NEAR(got(1), want.Y, 0.05 * want.Y);
        sum += duv;
        ++count;
    }
    EXPECT_GT(sum / count, 0.003);
    EXPECT_LT(sum / count, 0.010);
}

}  // namespace
}  // namespace chroma::sim
