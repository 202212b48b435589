// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
// The steered fit (weights, lights held exact), the leave-one-out figure and
// the comparison of a fit with the calibration in force.

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "Accuracy.h"

using chroma::AccuracyErrors;
using chroma::ChannelSample;
using chroma::FitLight;
using chroma::FitRefusal;
using chroma::FitSample;
using chroma::FitWeighting;
using chroma::Matrix3x3;
using chroma::Xyz;

namespace {

// A sensor's channels to X, Y, Z (no particular sensor).
const Eigen::Matrix3d kSensor = (Eigen::Matrix3d() << 0.0320, 0.0117, 0.0102,  //
                                 0.0012, 0.0471, -0.0103,                      //
                                 -0.0091, -0.0149, 0.0816)
                                    .finished();

// Here lux stands for Y, and X and Z follow from the ratios x/y and (1-x-y)/y, so y must not be 0.
// For x 0.3127, y 0.3290 at 800 lx this gives X = 760.36, Y = 800, Z = 871.25.
Xyz fromXy(double x, double y, double lux) {
    return {x * lux / y, lux, (1 - x - y) * lux / y};
}

// Goes backwards through kSensor: multiplying the result by kSensor gives xyz again to rounding.
// Nothing is clamped or rounded to codes, so a fit on unchanged references has kSensor itself as
// its exact answer.
std::array<double, 3> channelsFor(const Xyz& xyz) {
    const Eigen::Vector3d c = kSensor.inverse() * Eigen::Vector3d(xyz.X, xyz.Y, xyz.Z);
    return {c(0), c(1), c(2)};
}

// Unequal factors shift the colour, while sy = 1 keeps the luminance. Three equal factors change
// only the level and leave x, y as they are.
Xyz scaled(const Xyz& v, double sx, double sy, double sz) {
    return {v.X * sx, v.Y * sy, v.Z * sz};
}

// Lights whose channels read the light's X, Y, Z exactly through kSensor,
// while their references differ by a few per cent: the spectral mismatch of
// a real sensor, so that no matrix reads them all exactly.
std::vector<FitSample> mismatchedLights() {
    // The tests pick lights by their position here: 0 to 3 are whites, 4 is a red, 5 a green and 6
    // a blue. Each matrix row has 3 unknowns and gets 7 equations, so 4 are left over and the
    // least squares has real errors to share out.
    const struct {
        double x, y, lux, sx, sy, sz;
    } lights[] = {
        {0.4476, 0.4074, 300, 1.021, 1.000, 0.962}, {0.3127, 0.3290, 800, 0.990, 1.004, 1.012},
        {0.3457, 0.3585, 500, 1.007, 0.995, 1.030}, {0.3805, 0.3769, 200, 0.975, 1.010, 0.990},
        {0.6400, 0.3300, 90, 1.030, 0.990, 1.000},  {0.3000, 0.6000, 120, 0.985, 1.015, 0.970},
        {0.1500, 0.0600, 40, 1.010, 0.980, 1.020},
    };
    std::vector<FitSample> out;
    for (const auto& l : lights) {
        const Xyz xyz = fromXy(l.x, l.y, l.lux);
        // The channels come from the unscaled xyz and only the reference takes the factors.
        // Scaling both would let kSensor read the lights exactly and leave the fits nothing to
        // trade off. Each light starts with weight 1 and not held.
        out.push_back({channelsFor(xyz), scaled(xyz, l.sx, l.sy, l.sz), 1.0, false});
    }
    return out;
}

// The constrained minimum found independently: for each row r of M, the
// Karush-Kuhn-Tucker system of minimising sum_i q_i (ref_ir - m·c_i)² with
// m·c_j = ref_jr for the held lights,
//   [ 2 AᵀQA  Cᵀ ] [m]   [ 2 AᵀQ b ]
//   [ C       0  ] [λ] = [ d       ]
// solved by full-pivoting LU.
Matrix3x3 kktFit(const std::vector<FitSample>& samples, FitWeighting weighting) {
    // Held lights become constraints and the rest enter the sum of squares. A light of weight 0
    // stays among the free ones, where it adds zero terms.
    std::vector<const FitSample*> held, free;
    for (const auto& s : samples)
        (s.holdExact ? held : free).push_back(&s);
    const auto k = static_cast<Eigen::Index>(held.size());
    Matrix3x3 m{};
    // The rows of M do not share unknowns, so each is solved alone. The left-hand matrix comes out
    // the same for all three; only the right-hand side changes with the reference component.
    for (int r = 0; r < 3; ++r) {
        Eigen::MatrixXd kkt = Eigen::MatrixXd::Zero(3 + k, 3 + k);
        Eigen::VectorXd rhs = Eigen::VectorXd::Zero(3 + k);
        for (const FitSample* s : free) {
            const Eigen::Vector3d c(s->channels[0], s->channels[1], s->channels[2]);
            const double ref = r == 0 ? s->reference.X : r == 1 ? s->reference.Y : s->reference.Z;
            double q = s->weight;
            // Dividing by Y squared makes errors count as a share of the light's own luminance, in
            // the X and Z rows too. With Y 39.2 for the blue and 803.2 for light 1, an error of
            // 0.392 on the blue weighs as much as 8.032 on light 1.
            if (weighting == FitWeighting::Relative)
                q /= s->reference.Y * s->reference.Y;
            // The 2 comes from differentiating the square. It has to stand on both sides: dropped
            // from one of them it would halve or double the free part of m, dropped from both it
            // would only rescale λ.
            kkt.topLeftCorner(3, 3) += 2 * q * c * c.transpose();
            rhs.head(3) += 2 * q * ref * c;
        }
        // Each held light adds one row and, mirrored, one column for its multiplier. Its weight is
        // not read, since an equation that must hold exactly cannot count more or less.
        for (Eigen::Index j = 0; j < k; ++j) {
            const FitSample* s = held[static_cast<std::size_t>(j)];
            const Eigen::Vector3d c(s->channels[0], s->channels[1], s->channels[2]);
            kkt.block(3 + j, 0, 1, 3) = c.transpose();
            kkt.block(0, 3 + j, 3, 1) = c;
            rhs(3 + j) = r == 0 ? s->reference.X : r == 1 ? s->reference.Y : s->reference.Z;
        }
        // The zero block in the lower right corner makes the system indefinite once a light is
        // held, so a Cholesky solution would not do. The first three entries of sol are the matrix
        // row; the multipliers after them are dropped.
        const Eigen::VectorXd sol = kkt.fullPivLu().solve(rhs);
        for (int c = 0; c < 3; ++c)
            m[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = sol(c);
    }
    return m;
}

// The bound is absolute, scaled by a typical element size: relative 1e-9 allows a difference of
// 1e-10 in each element. A failure prints row and column as two digits, so 12 is row 1, column 2.
void expectSameMatrix(const Matrix3x3& a, const Matrix3x3& b, double relative) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a[r][c], b[r][c], relative * 0.1) << r << c;  // elements about 0.01-0.1
}

}  // namespace

TEST(SteeredFit, HoldExactKeepsTheChosenLightsAndFitsTheRestInLeastSquares) {
    // From no held light up to three, the most that a row of three unknowns can satisfy in
    // general. With {1, 4, 6} the held lights alone settle the matrix, and the free ones must not
    // move it.
    const std::vector<std::vector<std::size_t>> heldSets = {{}, {1}, {0, 3}, {1, 4, 6}};
    for (const auto& heldSet : heldSets)
        for (auto w : {FitWeighting::Absolute, FitWeighting::Relative}) {
            SCOPED_TRACE(testing::Message()
                         << heldSet.size() << " held, weighting " << static_cast<int>(w));
            // Built afresh on each pass, so that holdExact marks of the previous set do not carry
            // over.
            auto lights = mismatchedLights();
            for (std::size_t i : heldSet)
                lights[i].holdExact = true;
            const auto fit = chroma::fitMatrix(lights, w);
            ASSERT_TRUE(fit.matrix) << fit.why;
            EXPECT_EQ(fit.refusal, FitRefusal::None);
            // The references were scaled away from what kSensor reads, so kSensor itself would
            // miss them; agreement to 1e-9 shows the constraint at work.
            for (std::size_t i : heldSet) {
                const Xyz got = chroma::applyMatrix(*fit.matrix, lights[i].channels);
                EXPECT_NEAR(got.X, lights[i].reference.X, 1e-9) << i;
                EXPECT_NEAR(got.Y, lights[i].reference.Y, 1e-9) << i;
                EXPECT_NEAR(got.Z, lights[i].reference.Z, 1e-9) << i;
            }
            // Holding the lights is not enough: among the matrices that do, the fit must pick the
            // one with the smallest weighted error. The independent solution checks that part.
            expectSameMatrix(*fit.matrix, kktFit(lights, w), 1e-9);
            if (heldSet.empty()) {
                // no light held: the ordinary fit
                std::vector<ChannelSample> plain;
                for (const auto& l : lights)
                    plain.push_back({l.channels, l.reference});
                // With no marks and unit weights the steered fit has to reduce to the plain one,
                // so the bound is far tighter than against the separately solved system.
                expectSameMatrix(*fit.matrix, *chroma::fitChannelMatrix(plain, w), 1e-12);
            }
        }
}

// A weight multiplies the light's squared error, so weight 3 equals three identical terms and
// weight 0 equals none. Light 0 is held in both lists to show that this is still so beside a
// constraint.
TEST(SteeredFit, AWeightCountsTheLightThatManyTimes) {
    for (auto w : {FitWeighting::Absolute, FitWeighting::Relative}) {
        auto weighted = mismatchedLights();
        weighted[2].weight = 3.0;
        weighted[5].weight = 0.0;
        weighted[0].holdExact = true;
        // the same fit with light 2 three times and light 5 not at all
        auto repeated = mismatchedLights();
        repeated[0].holdExact = true;
        repeated.push_back(repeated[2]);
        repeated.push_back(repeated[2]);
        // The copies of light 2 went to the end, so index 5 is still the green light. The list
        // ends with 7 + 2 - 1 = 8 entries, matching the weights 1 + 1 + 3 + 1 + 1 + 0 + 1.
        repeated.erase(repeated.begin() + 5);
        const auto a = chroma::fitMatrix(weighted, w);
        const auto b = chroma::fitMatrix(repeated, w);
        ASSERT_TRUE(a.matrix && b.matrix);
        expectSameMatrix(*a.matrix, *b.matrix, 1e-12);
        expectSameMatrix(*a.matrix, kktFit(weighted, w), 1e-9);
    }
}

TEST(SteeredFit, RefusesWhatCannotBeFittedAndSaysWhy) {
    // Being constexpr, it can be read in the lambdas below without a capture.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // Each case starts from a fresh, fittable set and gets one change, so a refusal can be traced
    // to that change. The parameter is auto because every lambda passed in has its own type.
    const auto with = [](auto change) {
        auto l = mismatchedLights();
        change(l);
        return l;
    };
    const struct {
        const char* what;
        std::vector<FitSample> lights;
        FitRefusal refusal;
    } cases[] = {
        {"two lights", with([](auto& l) { l.resize(2); }), FitRefusal::TooFewLights},
        {"five of seven weighted 0", with([](auto& l) {
             // Seven entries remain but only lights 5 and 6 carry weight, so the count that
             // matters is of lights that take part, not of entries.
             for (std::size_t i = 0; i < 5; ++i)
                 l[i].weight = 0;
         }),
         FitRefusal::TooFewLights},
        {"four held", with([](auto& l) {
             // Four exact equations for the three unknowns of a row, one more than can be met in
             // general.
             for (std::size_t i = 0; i < 4; ++i)
                 l[i].holdExact = true;
         }),
         FitRefusal::TooManyHeld},
        {"two held of one colour", with([](auto& l) {
             l[0].holdExact = true;
             l[1] = l[0];
             l[1].channels = {l[0].channels[0] * 2, l[0].channels[1] * 2, l[0].channels[2] * 2};
             // Light 1 now has twice the channels of light 0 but 2.1 times its reference. A linear
             // matrix that reads light 0 exactly gives 2 times, never 2.1, so both cannot be held.
             l[1].reference = scaled(l[0].reference, 2.1, 2.1, 2.1);
         }),
         FitRefusal::HeldDependent},
        {"the rest of one colour with one held", with([](auto& l) {
             l.resize(4);
             l[0].holdExact = true;
             // Lights 2 and 3 get 2 and 3 times the channels of light 1. Together with the held
             // light that makes only two independent directions for three unknowns, although four
             // lights are present.
             for (std::size_t i = 2; i < 4; ++i)
                 l[i].channels = {l[1].channels[0] * i, l[1].channels[1] * i, l[1].channels[2] * i};
         }),
         FitRefusal::NotDetermined},
        {"a negative weight", with([](auto& l) { l[3].weight = -1; }), FitRefusal::BadValue},
        {"a weight not a number", with([](auto& l) { l[3].weight = nan; }), FitRefusal::BadValue},
        {"a channel not a number", with([](auto& l) { l[6].channels[1] = nan; }),
         FitRefusal::BadValue},
    };
    // A refusal has to show in all three results: no matrix, the matching code and a reason in
    // words.
    for (const auto& c : cases) {
        const auto fit = chroma::fitMatrix(c.lights, FitWeighting::Relative);
        EXPECT_FALSE(fit.matrix) << c.what;
        EXPECT_EQ(fit.refusal, c.refusal) << c.what;
        EXPECT_FALSE(fit.why.empty()) << c.what;
    }
    // Three held lights of different colours fix the matrix: it reads all
    // three exactly whatever the others say.
    auto three = mismatchedLights();
    for (std::size_t i = 0; i < 3; ++i)
        three[i].holdExact = true;
    const auto fit = chroma::fitMatrix(three, FitWeighting::Absolute);
    ASSERT_TRUE(fit.matrix);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(chroma::applyMatrix(*fit.matrix, three[i].channels).Z, three[i].reference.Z,
                    1e-9);
}

TEST(SteeredFit, AdviceOnFewLights) {
    // The 9 unknowns are the elements of the 3 by 3 matrix. A light supplies three equations, one
    // each for X, Y and Z, hence the 12 equations expected for four lights below.
    EXPECT_NE(chroma::fitLightsAdvice(2, 0).find("9 unknowns"), std::string::npos);
    EXPECT_NE(chroma::fitLightsAdvice(3, 0).find("no leave-one-out figure"), std::string::npos);
    EXPECT_NE(chroma::fitLightsAdvice(4, 0).find("12 equations"), std::string::npos);
    EXPECT_NE(chroma::fitLightsAdvice(6, 3).find("fix the matrix alone"), std::string::npos);
    EXPECT_EQ(chroma::fitLightsAdvice(5, 0), "");
    EXPECT_EQ(chroma::fitLightsAdvice(12, 1), "");
}

namespace {

// Workbench lights: the calibration in force reads each through kSensor
// (with the light's own mismatch, `calibrationError`), the references are
// the lights' true X, Y, Z.
FitLight workbenchLight(const char* name, double x, double y, double lux, bool checking,
                        double calX, double calZ) {
    FitLight l;
    l.name = name;
    l.reference = fromXy(x, y, lux);
    l.channels = channelsFor(l.reference);
    // The channels and the calibrated reading are taken from the reference as it is now. A test
    // that changes l.reference afterwards leaves both alone, which is how the tests below make a
    // reference disagree with the sensor.
    l.calibrated = scaled(l.reference, calX, 1.0, calZ);
    l.checking = checking;
    return l;
}

}  // namespace

TEST(FitComparison, LeaveOneOutFiguresEqualARefitWithoutTheLight) {
    // Fitting lights whose references are off in X (a reference meter
    // reading red high on them) pull the fit away from the sensor's matrix.
    std::vector<FitLight> lights = {
        workbenchLight("A", 0.4476, 0.4074, 300, false, 1.002, 0.998),
        workbenchLight("D65", 0.3127, 0.3290, 800, true, 0.998, 1.003),
        workbenchLight("D50", 0.3457, 0.3585, 500, false, 1.001, 1.002),
        workbenchLight("F2", 0.3721, 0.3751, 400, true, 1.003, 0.997),
        workbenchLight("F11", 0.3805, 0.3769, 200, false, 0.999, 1.001),
        workbenchLight("red", 0.6400, 0.3300, 90, false, 1.004, 1.000),
        workbenchLight("green", 0.3000, 0.6000, 120, false, 0.997, 1.002),
        workbenchLight("LED", 0.4000, 0.3900, 250, true, 1.002, 1.001),
    };
    // Runs parallel to lights. Positions 1, 3 and 7 are the checking lights, whose references stay
    // true. The factors differ from light to light, so no single matrix can absorb them exactly.
    const double skew[] = {1.04, 1.0, 1.01, 1.0, 1.05, 0.99, 1.02, 1.0};
    for (std::size_t i = 0; i < lights.size(); ++i)
        if (!lights[i].checking)
            lights[i].reference.X *= skew[i];

    for (auto w : {FitWeighting::Absolute, FitWeighting::Relative}) {
        SCOPED_TRACE(static_cast<int>(w));
        const auto c = chroma::compareFit(lights, w);
        ASSERT_TRUE(c.fit.matrix) << c.fit.why;
        // A, D50, F11, red and green. Five is the smallest number without a hint on too few
        // lights, and leaving one out still leaves four to fit.
        EXPECT_EQ(c.fittingLights, 5);
        EXPECT_EQ(c.advice, "");
        ASSERT_EQ(c.lights.size(), lights.size());

        std::vector<AccuracyErrors> calChecking, fitChecking, calFitting, leftOut;
        for (std::size_t i = 0; i < lights.size(); ++i) {
            SCOPED_TRACE(lights[i].name);
            const auto& got = c.lights[i];
            EXPECT_EQ(got.name, lights[i].name);
            const auto cal = chroma::accuracyErrors(lights[i].reference, lights[i].calibrated);
            ASSERT_TRUE(cal && got.calibration);
            // Compared without a tolerance: no fit enters this figure, so it must be the very one
            // accuracyErrors gives for the same two readings.
            EXPECT_EQ(got.calibration->duvPrime, cal->duvPrime);
            if (lights[i].checking) {
                // The fit has not seen a checking light, so its ordinary fitted figure is already
                // an independent one and there is nothing to leave out.
                EXPECT_FALSE(got.leftOut);
                calChecking.push_back(*cal);
                fitChecking.push_back(*got.fitted);
                continue;
            }
            // the refit, here, on the other fitting lights
            std::vector<ChannelSample> others;
            for (std::size_t j = 0; j < lights.size(); ++j)
                if (j != i && !lights[j].checking)
                    others.push_back({lights[j].channels, lights[j].reference});
            // The plain fit takes no weights or holds, which suits this loop because none have
            // been set on these lights yet.
            const auto refit = chroma::fitChannelMatrix(others, w);
            ASSERT_TRUE(refit);
            const auto expected = chroma::accuracyErrors(
                lights[i].reference, chroma::applyMatrix(*refit, lights[i].channels));
            ASSERT_TRUE(expected && got.leftOut);
            EXPECT_NEAR(got.leftOut->duvPrime, expected->duvPrime, 1e-12);
            EXPECT_NEAR(got.leftOut->reading.x, expected->reading.x, 1e-12);
            // A colour far from the white range may have no CCT difference. Both sides must agree
            // on whether there is one before the values are compared.
            ASSERT_EQ(got.leftOut->dCct.has_value(), expected->dCct.has_value());
            if (expected->dCct) {
                EXPECT_NEAR(*got.leftOut->dCct, *expected->dCct, 1e-6);
            }
            // A light counts as worse only when it exceeds the calibration's error by more than
            // kWorseMargin, so a tie or a tiny rise does not count.
            EXPECT_EQ(got.leftOutWorse, expected->duvPrime > cal->duvPrime + chroma::kWorseMargin);
            calFitting.push_back(*cal);
            leftOut.push_back(*expected);
        }
        // The ASSERT inside leaves only this lambda; the test goes on after the call. The
        // calibration's mean gets the tighter bound because no refit stands behind it.
        const auto expectSummary = [](const chroma::SetComparison& s,
                                      const std::vector<AccuracyErrors>& cal,
                                      const std::vector<AccuracyErrors>& fit) {
            ASSERT_TRUE(s.calibration && s.fit);
            EXPECT_EQ(s.lights, static_cast<int>(cal.size()));
            EXPECT_NEAR(s.calibration->meanDuvPrime, chroma::summarize(cal)->meanDuvPrime, 1e-15);
            EXPECT_NEAR(s.fit->meanDuvPrime, chroma::summarize(fit)->meanDuvPrime, 1e-12);
            EXPECT_NEAR(s.fit->maxDuvPrime, chroma::summarize(fit)->maxDuvPrime, 1e-12);
        };
        // Three checking lights are summarised with the matrix fitted on all fitting lights, the
        // five fitting lights each with the refit that left it out.
        expectSummary(c.checking, calChecking, fitChecking);
        expectSummary(c.leaveOneOut, calFitting, leftOut);
        // The skewed references make the fit read the checking lights worse
        // than the calibration, which reads them within 0.3 %.
        EXPECT_TRUE(c.checking.fitWorse);
        EXPECT_TRUE(c.worse);
    }
    // A fitting light of weight 0 is one the fit has not seen: judged with
    // the checking lights, with no leave-one-out figure.
    lights[4].weight = 0;
    const auto c = chroma::compareFit(lights, FitWeighting::Relative);
    EXPECT_EQ(c.fittingLights, 4);
    EXPECT_FALSE(c.lights[4].fittedOn);
    EXPECT_FALSE(c.lights[4].leftOut);
    EXPECT_TRUE(c.lights[4].fitted);
    // The three checking lights plus the one of weight 0. The leave-one-out set drops from five to
    // four, and each of its refits still has three lights.
    EXPECT_EQ(c.checking.lights, 4);
    EXPECT_EQ(c.leaveOneOut.lights, 4);
}

TEST(FitComparison, WorseOnTheCheckingSetOrAMustKeepLightIsToldWithItsFigures) {
    const std::vector<FitLight> sound = {
        workbenchLight("A", 0.4476, 0.4074, 300, false, 1.002, 0.998),
        workbenchLight("D65", 0.3127, 0.3290, 800, true, 0.998, 1.003),
        workbenchLight("D50", 0.3457, 0.3585, 500, false, 1.001, 1.002),
        workbenchLight("F2", 0.3721, 0.3751, 400, true, 1.003, 0.997),
        workbenchLight("F11", 0.3805, 0.3769, 200, false, 0.999, 1.001),
        workbenchLight("red", 0.6400, 0.3300, 90, false, 1.004, 1.000),
        workbenchLight("green", 0.3000, 0.6000, 120, false, 0.997, 1.002),
    };
    // Fitting lights whose references read bluish: the fit takes Z up by
    // 6 %, and D65 reads bluer (a higher CCT) than it is.
    auto lights = sound;
    // The factor is the same for all fitting lights, so a matrix with its Z row 6 % higher reads
    // them exactly. Only the checking lights, left at their true references, can show the harm.
    for (auto& l : lights)
        if (!l.checking)
            l.reference.Z *= 1.06;
    auto c = chroma::compareFit(lights, FitWeighting::Relative);
    ASSERT_TRUE(c.fit.matrix);
    ASSERT_TRUE(c.checking.fitWorse);
    // The figures, from each light's errors as the test computes them.
    std::vector<AccuracyErrors> cal, fit;
    std::size_t worst = 0;
    double raised = -1;
    // Positions of the checking lights D65 and F2, so cal[0] and fit[0] belong to light 1, cal[1]
    // and fit[1] to light 3.
    for (std::size_t i : {1u, 3u}) {
        cal.push_back(*chroma::accuracyErrors(lights[i].reference, lights[i].calibrated));
        fit.push_back(*chroma::accuracyErrors(
            lights[i].reference, chroma::applyMatrix(*c.fit.matrix, lights[i].channels)));
        // The verdict names the light with the largest rise over the calibration, not the one with
        // the largest error.
        if (fit.back().duvPrime - cal.back().duvPrime > raised) {
            raised = fit.back().duvPrime - cal.back().duvPrime;
            worst = i;
        }
    }
    const double calMean = (cal[0].duvPrime + cal[1].duvPrime) / 2;
    const double fitMean = (fit[0].duvPrime + fit[1].duvPrime) / 2;
    const auto& w = fit[worst == 1 ? 0 : 1];
    ASSERT_TRUE(w.dCct);
    // The expected text below writes a plus sign in front of the number, which fits only a
    // positive difference.
    EXPECT_GT(*w.dCct, 0);
    char expected[200];
    std::snprintf(expected, sizeof expected,
                  "The fitted matrix reads the 2 checking lights worse: mean \u0394u\u2032v\u2032 "
                  "%.4f against %.4f; %s +%ld K",
                  fitMean, calMean, lights[worst].name.c_str(), std::lround(*w.dCct));
    const std::string verdict = chroma::fitVerdict(c);
    // Only the start is compared, so the verdict may go on after these figures. The longer
    // comparison text must hold the same sentence somewhere.
    EXPECT_EQ(verdict.substr(0, std::string(expected).size()), expected) << verdict;
    EXPECT_NE(chroma::fitComparisonText(c).find(expected), std::string::npos);
    EXPECT_TRUE(c.lights[worst].fitWorse);

    // Without checking lights, one light's skewed reference drags the fit.
    lights = sound;
    for (auto& l : lights)
        l.checking = false;
    lights[1].reference.Z *= 1.06;
    c = chroma::compareFit(lights, FitWeighting::Relative);
    ASSERT_TRUE(c.fit.matrix);
    EXPECT_EQ(c.checking.lights, 0);
    EXPECT_FALSE(c.checking.fitWorse);
    EXPECT_TRUE(c.mustKeepWorse.empty());
    // Marked must-keep, a light the fit reads worse than the calibration
    // makes the fit worse, and the verdict names it.
    std::size_t hurt = c.lights.size();
    // Light 1 is passed over because its own reference was skewed; the light wanted is one with a
    // true reference that the fit got wrong. If several qualify the last is taken, and hurt keeps
    // the value size() if none does.
    for (std::size_t i = 0; i < c.lights.size(); ++i)
        if (c.lights[i].fitWorse && i != 1)
            hurt = i;
    ASSERT_LT(hurt, c.lights.size());
    lights[hurt].mustKeep = true;
    c = chroma::compareFit(lights, FitWeighting::Relative);
    EXPECT_TRUE(c.worse);
    ASSERT_EQ(c.mustKeepWorse, std::vector<std::size_t>{hurt});
    EXPECT_NE(chroma::fitVerdict(c).find("The fitted matrix reads the must-keep light " +
                                         lights[hurt].name + " worse: \u0394u\u2032v\u2032 "),
              std::string::npos)
        << chroma::fitVerdict(c);

    // A fit on sound references everywhere is worse nowhere.
    lights = sound;
    // The calibration now reads X 1 % high and Z 2 % low on every light, while one matrix still
    // fits the references exactly, so the fit should win throughout.
    for (auto& l : lights)
        l.calibrated = scaled(l.reference, 1.01, 1.0, 0.98);
    c = chroma::compareFit(lights, FitWeighting::Relative);
    EXPECT_FALSE(c.worse);
    // rfind with position 0 can match only at the start, so this tests how the verdict begins.
    EXPECT_EQ(chroma::fitVerdict(c).rfind("The fitted matrix reads no light set worse", 0), 0u)
        << chroma::fitVerdict(c);
}

TEST(FitComparison, UnreliableAndFewLights) {
    std::vector<FitLight> lights = {
        workbenchLight("A", 0.4476, 0.4074, 300, false, 1.002, 0.998),
        workbenchLight("D65", 0.3127, 0.3290, 800, true, 0.998, 1.003),
        workbenchLight("red", 0.6400, 0.3300, 90, false, 1.004, 1.000),
        workbenchLight("green", 0.3000, 0.6000, 120, false, 0.997, 1.002),
        workbenchLight("blue", 0.1500, 0.0600, 40, false, 1.0, 1.0),
    };
    lights[4].valid = false;  // left out: three fitting lights remain
    auto c = chroma::compareFit(lights, FitWeighting::Relative);
    ASSERT_TRUE(c.fit.matrix);
    EXPECT_EQ(c.fittingLights, 3);
    EXPECT_NE(c.advice.find("no leave-one-out figure"), std::string::npos);
    EXPECT_EQ(c.leaveOneOut.lights, 0);  // two lights left cannot be fitted
    // A light that is not valid keeps its place in the list but gets no figures, not even for the
    // calibration.
    EXPECT_FALSE(c.lights[4].calibration);
    EXPECT_FALSE(c.lights[4].fitted);
    lights[3].valid = false;
    c = chroma::compareFit(lights, FitWeighting::Relative);
    EXPECT_FALSE(c.fit.matrix);
    // With two lights left there is no matrix to judge, so worse stays false and the verdict gives
    // the reason for the refusal instead.
    EXPECT_FALSE(c.worse);
    EXPECT_EQ(chroma::fitVerdict(c).rfind("No matrix was fitted: A fit needs 3 lights or more", 0),
              0u)
        << chroma::fitVerdict(c);
}
