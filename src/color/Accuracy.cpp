// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "Accuracy.h"

#include <Eigen/Dense>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "Chromaticity.h"
#include "NumberFormat.h"
#include "TextEntry.h"

namespace chroma {

std::optional<ColourPoint> colourPoint(const Xyz& xyz, CctMethod method) {
    if (!std::isfinite(xyz.X) || !std::isfinite(xyz.Y) || !std::isfinite(xyz.Z) ||
        !(xyz.X + xyz.Y + xyz.Z > 0.0))
        return std::nullopt;
    const auto x = chromaX(xyz.X, xyz.Y, xyz.Z);
    const auto y = chromaY(xyz.X, xyz.Y, xyz.Z);
    if (!x || !y)
        return std::nullopt;
    const auto u = xyToUv(*x, *y, 0);
    const auto v = xyToUv(*x, *y, 1);
    if (!u || !v)
        return std::nullopt;  // -2x + 12y + 3 = 0

    ColourPoint p;
    p.x = *x;
    p.y = *y;
    p.u = *u;
    p.v = *v;
    // CIE 1976 UCS (CIE 15:2004 Colorimetry, 3rd edition, the CIE 1976
    // uniform chromaticity scale diagram):
    //   u′ = 4X / (X + 15Y + 3Z) = 4x / (-2x + 12y + 3)
    //   v′ = 9Y / (X + 15Y + 3Z) = 9y / (-2x + 12y + 3)
    const double d = -2.0 * p.x + 12.0 * p.y + 3.0;
    p.up = 4.0 * p.x / d;
    p.vp = 9.0 * p.y / d;
    const auto t =
        method == CctMethod::Robertson ? robertsonCctDuvInRange(p.x, p.y) : cctDuvInRange(p.x, p.y);
    if (t) {
        p.cct = t->cct;
        p.duv = t->duv;
    }
    p.lux = xyz.Y;
    return p;
}

std::optional<AccuracyErrors> accuracyErrors(const Xyz& reference, const Xyz& reading) {
    const auto ref = colourPoint(reference, CctMethod::Robertson);
    const auto got = colourPoint(reading);
    if (!ref || !got)
        return std::nullopt;
    AccuracyErrors e;
    e.reference = *ref;
    e.reading = *got;
    e.dx = got->x - ref->x;
    e.dy = got->y - ref->y;
    e.duvPrime = uvPrimeDistance(ref->u, ref->v, got->u, got->v);
    // The reading by the reference's method; only where the meter shows it
    // a CCT too.
    const auto gotRobertson =
        got->cct ? robertsonCctDuvInRange(got->x, got->y) : std::optional<CctDuvResult>();
    if (ref->cct && gotRobertson) {
        e.dCct = gotRobertson->cct - *ref->cct;
        e.dDuv = gotRobertson->duv - *ref->duv;
    }
    if (ref->lux > 0.0)
        e.luxErrorPct = 100.0 * (got->lux - ref->lux) / ref->lux;
    return e;
}

std::optional<AccuracySummary> summarize(const std::vector<AccuracyErrors>& errors) {
    if (errors.empty())
        return std::nullopt;
    AccuracySummary s;
    s.lights = static_cast<int>(errors.size());
    double sumDuvPrime = 0.0;
    double sumAbsDCct = 0.0;
    int withCct = 0;
    for (const auto& e : errors) {
        sumDuvPrime += e.duvPrime;
        s.maxDuvPrime = std::max(s.maxDuvPrime, e.duvPrime);
        if (e.dCct) {
            sumAbsDCct += std::abs(*e.dCct);
            ++withCct;
        }
        if (e.luxErrorPct)
            s.maxAbsLuxErrorPct =
                std::max(s.maxAbsLuxErrorPct.value_or(0.0), std::abs(*e.luxErrorPct));
    }
    s.meanDuvPrime = sumDuvPrime / s.lights;
    if (withCct > 0)
        s.meanAbsDCct = sumAbsDCct / withCct;
    return s;
}

std::optional<Matrix3x3> fitChannelMatrix(const std::vector<ChannelSample>& samples,
                                          FitWeighting weighting) {
    std::vector<FitSample> steered;
    steered.reserve(samples.size());
    for (const ChannelSample& s : samples)
        steered.push_back({s.channels, s.reference, 1.0, false});
    return fitMatrix(steered, weighting).matrix;
}

namespace {

MatrixFitResult refused(FitRefusal why, std::string text) {
    MatrixFitResult r;
    r.refusal = why;
    r.why = std::move(text);
    return r;
}

bool finite(const Xyz& v) {
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

}  // namespace

MatrixFitResult fitMatrix(const std::vector<FitSample>& samples, FitWeighting weighting) {
    // The same weight for a light's three equations splits the problem into
    // one least-squares fit per row of M, all over the design matrix whose
    // row i is sqrt(weight_i) · w_i · channels_i. The unknowns are solved for
    // as the columns of Mᵀ, three right-hand sides at once.
    std::vector<const FitSample*> held;
    std::vector<const FitSample*> free;
    for (const FitSample& s : samples) {
        if (!std::isfinite(s.channels[0]) || !std::isfinite(s.channels[1]) ||
            !std::isfinite(s.channels[2]) || !finite(s.reference) || !std::isfinite(s.weight) ||
            s.weight < 0.0)
            return refused(FitRefusal::BadValue,
                           "A light's channels, reference or weight is not a number, or a "
                           "weight is below 0.");
        if (s.holdExact)
            held.push_back(&s);
        else if (s.weight > 0.0)
            free.push_back(&s);
    }
    const int lights = static_cast<int>(held.size() + free.size());
    if (lights < kMinFitLights)
        return refused(FitRefusal::TooFewLights,
                       fitLightsAdvice(lights, static_cast<int>(held.size())));
    if (held.size() > 3)
        return refused(FitRefusal::TooManyHeld,
                       "At most 3 lights can be held exact: 3 lights fix the 9 numbers of "
                       "the matrix alone.");

    const auto k = static_cast<Eigen::Index>(held.size());
    const auto nf = static_cast<Eigen::Index>(free.size());
    Eigen::MatrixXd c(k, 3);   // the held lights' channels
    Eigen::MatrixXd d(k, 3);   // their X, Y, Z
    Eigen::MatrixXd a(nf, 3);  // the free lights' weighted channels
    Eigen::MatrixXd b(nf, 3);  // their weighted X, Y, Z
    const auto fill = [](Eigen::MatrixXd& ch, Eigen::MatrixXd& ref, Eigen::Index i,
                         const FitSample& s, double w) {
        for (int j = 0; j < 3; ++j)
            ch(i, j) = w * s.channels[static_cast<std::size_t>(j)];
        ref(i, 0) = w * s.reference.X;
        ref(i, 1) = w * s.reference.Y;
        ref(i, 2) = w * s.reference.Z;
    };
    for (Eigen::Index i = 0; i < k; ++i)
        fill(c, d, i, *held[static_cast<std::size_t>(i)], 1.0);
    for (Eigen::Index i = 0; i < nf; ++i) {
        const FitSample& s = *free[static_cast<std::size_t>(i)];
        double w = std::sqrt(s.weight);
        if (weighting == FitWeighting::Relative) {
            if (!(s.reference.Y > 0.0))
                return refused(FitRefusal::BadValue,
                               "A light's reference Y is not above 0: relative weighting "
                               "divides by it.");
            w /= s.reference.Y;
        }
        fill(a, b, i, s, w);
    }
    if (!a.allFinite() || !b.allFinite())
        return refused(FitRefusal::BadValue, "A light's weighted figures are too large.");

    const auto notDetermined = [] {
        return refused(FitRefusal::NotDetermined,
                       "The lights do not determine a matrix: their channels do not tell red, "
                       "green and blue apart. Fit on lights of different colours.");
    };
    // Each channel column is scaled to unit length first (over the held and
    // the free lights), so a channel that merely reads in smaller numbers is
    // not taken for a missing one. Rank tests by column-pivoting Householder
    // QR, where a pivot below 1e-10 of the largest counts as zero: columns
    // that are a combination of the others leave a pivot at rounding level
    // (about 1e-16); real test lights, even all near white, stay far above.
    Eigen::Vector3d scale;
    for (int j = 0; j < 3; ++j) {
        scale(j) = std::sqrt(c.col(j).squaredNorm() + a.col(j).squaredNorm());
        if (!(scale(j) > 0.0) || !std::isfinite(scale(j)))
            return notDetermined();
        c.col(j) /= scale(j);
        a.col(j) /= scale(j);
    }

    Eigen::Matrix3d coeff;  // column r: row r of M, for the scaled channels
    if (k == 0) {
        Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(a.rows(), a.cols());
        qr.setThreshold(1e-10);
        qr.compute(a);
        if (qr.rank() < 3)
            return notDetermined();
        coeff = qr.solve(b);
    } else {
        // Null-space method: with Cᵀ P = Q R (Q = [Q1 Q2], Q1 the first k
        // columns, R1 the top k × k of R), the constraint C m = d becomes
        // R1ᵀ Q1ᵀ m = Pᵀ d. So m = Q1 y1 + Q2 z with y1 from that triangular
        // system, and z is the ordinary least-squares solution of
        // (A Q2) z = b - A Q1 y1: every m of that form meets the constraint.
        Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qc(c.transpose());
        qc.setThreshold(1e-10);
        if (qc.rank() < k)
            return refused(FitRefusal::HeldDependent,
                           "The lights held exact do not tell red, green and blue apart: "
                           "no matrix reads them all exactly. Hold fewer lights exact, or "
                           "lights of different colours.");
        const Eigen::MatrixXd q = qc.householderQ();  // 3 × 3
        const Eigen::MatrixXd r1 = qc.matrixR().topLeftCorner(k, k).triangularView<Eigen::Upper>();
        const Eigen::MatrixXd pd = qc.colsPermutation().transpose() * d;
        const Eigen::MatrixXd y1 = r1.transpose().triangularView<Eigen::Lower>().solve(pd);
        const Eigen::MatrixXd m0 = q.leftCols(k) * y1;  // 3 × 3
        if (k == 3) {
            coeff = m0;
        } else {
            const Eigen::MatrixXd q2 = q.rightCols(3 - k);
            const Eigen::MatrixXd az = a * q2;
            Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(az.rows(), az.cols());
            qr.setThreshold(1e-10);
            if (nf > 0)
                qr.compute(az);
            if (nf == 0 || qr.rank() < 3 - k)
                return notDetermined();
            const Eigen::MatrixXd z = qr.solve(b - a * m0);
            coeff = m0 + q2 * z;
        }
    }
    for (int j = 0; j < 3; ++j)
        coeff.row(j) /= scale(j);
    if (!coeff.allFinite())
        return notDetermined();

    MatrixFitResult result;
    Matrix3x3& m = result.matrix.emplace();
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            m[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)] = coeff(col, r);
    return result;
}

std::string fitLightsAdvice(int lights, int held) {
    const std::string n = std::to_string(lights);
    if (lights < kMinFitLights)
        return "A fit needs " + std::to_string(kMinFitLights) + " lights or more that read " +
               "reliably, and it has " + n +
               ": a 3 × 3 matrix has 9 unknowns and each light gives 3 equations (X, Y, Z).";
    if (held >= 3)
        return "The 3 lights held exact fix the matrix alone: the other lights do not "
               "change it.";
    if (lights == kMinFitLights)
        return "A fit on 3 lights reads them exactly (9 equations for 9 unknowns) and "
               "says nothing about any other light; it has no leave-one-out figure. Fit "
               "on " +
               std::to_string(kFewFitLights) + " lights or more, of different kinds.";
    if (lights < kFewFitLights)
        return "A fit on " + n + " lights rests the 9 unknowns on " + std::to_string(3 * lights) +
               " equations: it follows these lights' own errors. The leave-one-out "
               "figure shows what it does on a light it has not seen; fit on " +
               std::to_string(kFewFitLights) + " lights or more, of different kinds.";
    return {};
}

namespace {

std::optional<AccuracyErrors> errorsThrough(const FitLight& l, const std::optional<Matrix3x3>& m) {
    if (!m)
        return std::nullopt;
    return accuracyErrors(l.reference, applyMatrix(*m, l.channels));
}

// Compares the calibration's figure with the fit's over the lights given by
// `fitFigure` (a light's fitted figure, or none when it has none).
template <typename Figure>
SetComparison compareSet(const std::vector<LightComparison>& lights, Figure fitFigure) {
    SetComparison set;
    std::vector<AccuracyErrors> cal;
    std::vector<AccuracyErrors> fit;
    double raised = 0.0;
    for (std::size_t i = 0; i < lights.size(); ++i) {
        const LightComparison& l = lights[i];
        const std::optional<AccuracyErrors>* f = fitFigure(l);
        if (!f || !*f || !l.calibration)
            continue;
        cal.push_back(*l.calibration);
        fit.push_back(**f);
        const double by = (*f)->duvPrime - l.calibration->duvPrime;
        if (!set.worst || by > raised) {
            set.worst = i;
            raised = by;
        }
    }
    set.lights = static_cast<int>(cal.size());
    set.calibration = summarize(cal);
    set.fit = summarize(fit);
    set.fitWorse = set.calibration && set.fit &&
                   set.fit->meanDuvPrime > set.calibration->meanDuvPrime + kWorseMargin;
    return set;
}

bool worseThan(const std::optional<AccuracyErrors>& fit, const std::optional<AccuracyErrors>& cal) {
    return fit && cal && fit->duvPrime > cal->duvPrime + kWorseMargin;
}

std::vector<FitSample> samplesOf(const std::vector<FitLight>& lights,
                                 std::optional<std::size_t> without) {
    std::vector<FitSample> samples;
    for (std::size_t i = 0; i < lights.size(); ++i) {
        const FitLight& l = lights[i];
        if (l.valid && !l.checking && i != without)
            samples.push_back({l.channels, l.reference, l.weight, l.holdExact});
    }
    return samples;
}

}  // namespace

FitComparison compareFit(const std::vector<FitLight>& lights, FitWeighting weighting) {
    FitComparison out;
    out.weighting = weighting;
    for (const FitLight& l : lights)
        if (l.valid && !l.checking && (l.holdExact || l.weight > 0.0)) {
            ++out.fittingLights;
            if (l.holdExact)
                ++out.heldLights;
        }
    out.advice = fitLightsAdvice(out.fittingLights, out.heldLights);
    out.fit = fitMatrix(samplesOf(lights, std::nullopt), weighting);

    for (std::size_t i = 0; i < lights.size(); ++i) {
        const FitLight& l = lights[i];
        LightComparison c;
        c.name = l.name;
        c.valid = l.valid;
        c.checking = l.checking;
        c.fittedOn = l.valid && !l.checking && (l.holdExact || l.weight > 0.0);
        c.mustKeep = l.mustKeep;
        if (l.valid) {
            c.calibration = accuracyErrors(l.reference, l.calibrated);
            c.fitted = errorsThrough(l, out.fit.matrix);
            // A light fitted on is judged by the fit made without it, as the
            // next light the fit has not seen.
            if (c.fittedOn && out.fit.matrix)
                c.leftOut = errorsThrough(l, fitMatrix(samplesOf(lights, i), weighting).matrix);
        }
        c.fitWorse = worseThan(c.fitted, c.calibration);
        c.leftOutWorse = worseThan(c.leftOut, c.calibration);
        out.lights.push_back(std::move(c));
    }

    out.checking = compareSet(
        out.lights, [](const LightComparison& l) { return l.fittedOn ? nullptr : &l.fitted; });
    out.leaveOneOut = compareSet(
        out.lights, [](const LightComparison& l) { return l.fittedOn ? &l.leftOut : nullptr; });
    out.fitting = compareSet(
        out.lights, [](const LightComparison& l) { return l.fittedOn ? &l.fitted : nullptr; });
    for (std::size_t i = 0; i < out.lights.size(); ++i)
        if (out.lights[i].mustKeep && out.lights[i].fitWorse)
            out.mustKeepWorse.push_back(i);
    out.worse = out.fit.matrix &&
                (out.checking.fitWorse || out.leaveOneOut.fitWorse || !out.mustKeepWorse.empty());
    return out;
}

namespace {

std::string fixedText(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string signedKelvin(double k) {
    const long rounded = std::lround(k);
    return (rounded > 0 ? "+" : rounded < 0 ? "-" : "") + std::to_string(std::labs(rounded)) + " K";
}

// The worst light of a set under the figure given: its name and its ΔCCT
// ("D65 +2399 K"), or its Δu′v′ against the calibration's when it has no CCT.
std::string worstText(const LightComparison& l, const std::optional<AccuracyErrors>& fit,
                      bool withName) {
    const std::string name = withName ? l.name + " " : std::string();
    if (fit && fit->dCct)
        return name + signedKelvin(*fit->dCct);
    if (fit && l.calibration)
        return name + "\u0394u\u2032v\u2032 " + fixedText(fit->duvPrime, 4) + " against " +
               fixedText(l.calibration->duvPrime, 4);
    return {};
}

std::string lightsText(int n, const char* kind) {
    return std::to_string(n) + " " + kind + (n == 1 ? " light" : " lights");
}

std::string meanText(const SetComparison& s) {
    return "mean \u0394u\u2032v\u2032 " + fixedText(s.fit->meanDuvPrime, 4) + " against " +
           fixedText(s.calibration->meanDuvPrime, 4);
}

}  // namespace

std::string fitVerdict(const FitComparison& c) {
    if (!c.fit.matrix)
        return "No matrix was fitted: " + c.fit.why;
    std::vector<std::string> sentences;
    const auto worstOf = [&](const SetComparison& s, bool leftOut) {
        if (!s.worst)
            return std::string();
        const LightComparison& l = c.lights[*s.worst];
        const std::string w = worstText(l, leftOut ? l.leftOut : l.fitted, true);
        return w.empty() ? w : "; " + w;
    };
    if (c.checking.fitWorse)
        sentences.push_back("The fitted matrix reads the " +
                            lightsText(c.checking.lights, "checking") +
                            " worse: " + meanText(c.checking) + worstOf(c.checking, false));
    if (c.leaveOneOut.fitWorse)
        sentences.push_back(
            "Each left out of the fit in turn, the " + lightsText(c.leaveOneOut.lights, "fitting") +
            " read worse: " + meanText(c.leaveOneOut) + worstOf(c.leaveOneOut, true));
    for (const std::size_t i : c.mustKeepWorse) {
        const LightComparison& l = c.lights[i];
        std::string text = "The fitted matrix reads the must-keep light " + l.name +
                           " worse: \u0394u\u2032v\u2032 " + fixedText(l.fitted->duvPrime, 4) +
                           " against " + fixedText(l.calibration->duvPrime, 4);
        if (l.fitted->dCct)
            text += "; " + signedKelvin(*l.fitted->dCct);
        sentences.push_back(text);
    }
    if (sentences.empty()) {
        // Not worse: what it does, on the lights it was judged on.
        std::string text = "The fitted matrix reads no light set worse than the calibration";
        std::vector<std::string> sets;
        if (c.checking.fit)
            sets.push_back("the " + lightsText(c.checking.lights, "checking") + " " +
                           meanText(c.checking));
        if (c.leaveOneOut.fit)
            sets.push_back("the " + lightsText(c.leaveOneOut.lights, "fitting") +
                           ", each left out in turn, " + meanText(c.leaveOneOut));
        if (sets.empty())
            text += ", but it was judged on no light it has not seen";
        else
            text += ": ";
        for (std::size_t i = 0; i < sets.size(); ++i)
            text += (i > 0 ? "; " : "") + sets[i];
        sentences.push_back(text);
    }
    std::string out;
    for (std::size_t i = 0; i < sentences.size(); ++i)
        out += (i > 0 ? ". " : "") + sentences[i];
    return out;
}

std::string fitComparisonText(const FitComparison& c) {
    std::string out;
    const auto figure = [](const std::optional<AccuracyErrors>& e) {
        return e ? fixedText(e->duvPrime, 4) : std::string("-");
    };
    const auto pad = [](std::string s, std::size_t width) {
        // widths in characters: the names are ASCII in practice
        if (s.size() < width)
            s.append(width - s.size(), ' ');
        return s;
    };
    std::size_t nameWidth = 5;
    for (const LightComparison& l : c.lights)
        nameWidth = std::max(nameWidth, l.name.size());
    out += pad("light", nameWidth) +
           "  set       calibration  fitted  left out  (\u0394u\u2032v\u2032)\n";
    for (const LightComparison& l : c.lights) {
        std::string line = pad(l.name, nameWidth) + "  " +
                           pad(l.checking               ? "checking"
                               : l.fittedOn || !l.valid ? "fitting"
                                                        : "weight 0",
                               8) +
                           "  ";
        if (!l.valid) {
            out += line + "not reliable, left out\n";
            continue;
        }
        line += pad(figure(l.calibration), 11) + "  " + pad(figure(l.fitted), 6) + "  " +
                pad(l.fittedOn ? figure(l.leftOut) : std::string(), 8);
        std::vector<std::string> notes;
        if (l.fitWorse)
            notes.emplace_back("fitted worse");
        if (l.leftOutWorse)
            notes.emplace_back("worse left out");
        if (l.mustKeep)
            notes.emplace_back("must keep");
        for (std::size_t i = 0; i < notes.size(); ++i)
            line += (i == 0 ? "  " : ", ") + notes[i];
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + "\n";
    }
    const auto setLine = [&](const char* what, const SetComparison& s) {
        if (!s.fit || !s.calibration)
            return;
        out += std::string(what) + " (" + std::to_string(s.lights) +
               "): mean \u0394u\u2032v\u2032 " + fixedText(s.fit->meanDuvPrime, 4) +
               " (calibration " + fixedText(s.calibration->meanDuvPrime, 4) + "), max " +
               fixedText(s.fit->maxDuvPrime, 4) + " (calibration " +
               fixedText(s.calibration->maxDuvPrime, 4) + ")" + (s.fitWorse ? ": worse" : "") +
               "\n";
    };
    setLine("Checking set", c.checking);
    setLine("Leave-one-out", c.leaveOneOut);
    setLine("Fitting set, as fitted", c.fitting);
    if (!c.advice.empty())
        out += c.advice + "\n";
    out += fitVerdict(c) + "\n";
    return out;
}

Xyz applyMatrix(const Matrix3x3& m, const std::array<double, 3>& c) {
    const auto row = [&](std::size_t r) {
        return m[r][0] * c[0] + m[r][1] * c[1] + m[r][2] * c[2];
    };
    return {row(0), row(1), row(2)};
}

// --- The reference meter's file ---

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The fields of one line: blanks around a field are dropped; a quoted field
// keeps what is between its quotes, a doubled quote standing for one. An
// error text when a quote is not closed or text follows a closing quote.
struct SplitLine {
    std::vector<std::string> fields;
    std::string error;
};

SplitLine splitFields(std::string_view line) {
    SplitLine out;
    std::size_t pos = 0;
    while (true) {
        while (pos < line.size() && isBlank(line[pos]))
            ++pos;
        std::string field;
        if (pos < line.size() && line[pos] == '"') {
            ++pos;
            bool closed = false;
            while (pos < line.size()) {
                if (line[pos] == '"') {
                    if (pos + 1 < line.size() && line[pos + 1] == '"') {
                        field += '"';
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    closed = true;
                    break;
                }
                field += line[pos++];
            }
            if (!closed) {
                out.error = "a quote is not closed";
                return out;
            }
            while (pos < line.size() && isBlank(line[pos]))
                ++pos;
            if (pos < line.size() && line[pos] != ',') {
                out.error = "text follows a closing quote";
                return out;
            }
        } else {
            const std::size_t end = std::min(line.find(',', pos), line.size());
            field = std::string(trimmed(line.substr(pos, end - pos)));
            pos = end;
        }
        out.fields.push_back(std::move(field));
        if (pos >= line.size())
            return out;
        ++pos;  // the comma
    }
}

// A finite number in the C locale filling the whole field (one leading '+'
// allowed, which from_chars does not take).
std::optional<double> parseNumber(std::string_view s) {
    if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+')
        s.remove_prefix(1);
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

ReferenceImport failed(std::string message) {
    ReferenceImport r;
    r.error = std::move(message);
    return r;
}

std::string fieldsText(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " field" : " fields");
}

}  // namespace

ReferenceImport parseReferenceCsv(std::string_view text) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (text.substr(0, kBom.size()) == kBom)
        text.remove_prefix(kBom.size());

    // Column indices from the header; the three value columns in the order
    // X, Y, Z or x, y, lux.
    bool haveHeader = false;
    std::size_t columns = 0;
    std::size_t lightColumn = 0;
    std::array<std::size_t, 3> valueColumn{};
    bool chromaticityAndLux = false;

    ReferenceImport result;
    std::set<std::string> names;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::string_view content = trimmed(line);
        if (content.empty() || content.front() == '#')
            continue;
        const std::string where = "Line " + std::to_string(lineNumber) + ": ";
        SplitLine split = splitFields(line);
        if (!split.error.empty())
            return failed(where + split.error);
        const auto& f = split.fields;
        // a spreadsheet's empty rows come out as bare commas
        if (std::all_of(f.begin(), f.end(), [](const std::string& s) { return s.empty(); }))
            continue;

        if (!haveHeader) {
            enum Name { Light, SmallX, SmallY, SmallZ, Lux, NameCount };
            static constexpr const char* kNames[NameCount] = {"light", "x", "y", "z", "lux"};
            std::array<std::optional<std::size_t>, NameCount> index;
            for (std::size_t i = 0; i < f.size(); ++i) {
                const std::string name = lowered(f[i]);
                for (int k = 0; k < NameCount; ++k) {
                    if (name != kNames[k])
                        continue;
                    if (index[k])
                        return failed(std::string("The header names the column ") + kNames[k] +
                                      " twice");
                    index[k] = i;
                }
            }
            if (!index[Light])
                return failed("The header names no light column");
            const bool xy = index[SmallX] && index[SmallY];
            if (xy && index[SmallZ] && index[Lux])
                return failed("The header names both Z and lux: give X, Y, Z or x, y, lux");
            if (!xy || (!index[SmallZ] && !index[Lux]))
                return failed("The header names neither X, Y, Z nor x, y, lux");
            chromaticityAndLux = index[Lux].has_value();
            lightColumn = *index[Light];
            valueColumn = {*index[SmallX], *index[SmallY],
                           chromaticityAndLux ? *index[Lux] : *index[SmallZ]};
            columns = f.size();
            haveHeader = true;
            continue;
        }

        if (f.size() != columns)
            return failed(where + fieldsText(f.size()) + ", " + std::to_string(columns) +
                          " expected");
        const std::string& light = f[lightColumn];
        if (light.empty())
            return failed(where + "the light has no name");
        if (!names.insert(light).second)
            return failed(where + "light \"" + light + "\" appears twice");

        static constexpr const char* kXyz[3] = {"X", "Y", "Z"};
        static constexpr const char* kXyLux[3] = {"x", "y", "the lux"};
        const auto& label = chromaticityAndLux ? kXyLux : kXyz;
        std::array<double, 3> value{};
        for (std::size_t k = 0; k < 3; ++k) {
            const auto v = parseNumber(trimmed(f[valueColumn[k]]));
            if (!v)
                return failed(where + label[k] + " is not a number");
            value[k] = *v;
        }

        Xyz xyz;
        if (!chromaticityAndLux) {
            if (value[0] < 0.0)
                return failed(where + "X must not be below 0");
            if (!(value[1] > 0.0))
                return failed(where + "Y must be above 0");
            if (value[2] < 0.0)
                return failed(where + "Z must not be below 0");
            xyz = {value[0], value[1], value[2]};
        } else {
            const double x = value[0];
            const double y = value[1];
            const double lux = value[2];
            if (!(y > 0.0))
                return failed(where + "y must be above 0");
            if (x < 0.0)
                return failed(where + "x must not be below 0");
            if (x + y > 1.0)
                return failed(where + "x + y must not be above 1");
            if (!(lux > 0.0))
                return failed(where + "the lux must be above 0");
            // Y = lux and x = X / (X + Y + Z), y = Y / (X + Y + Z), so
            // X + Y + Z = lux / y. Z is held at 0 where x + y = 1 leaves a
            // rounding residue below it.
            const double sum = lux / y;
            xyz = {x * sum, lux, std::max(0.0, (1.0 - x - y) * sum)};
            if (!std::isfinite(xyz.X) || !std::isfinite(xyz.Z))
                return failed(where + "the lux over y is too large");
        }
        result.rows.push_back({light, xyz});
    }
    if (result.rows.empty())
        return failed("No lights in the file");
    return result;
}

// --- Exports ---

namespace {

std::string number(double v) {
    return formatRoundTrip(v).value_or("");
}

std::string number(const std::optional<double>& v) {
    return v ? number(*v) : std::string();
}

std::string csvText(const std::string& s) {
    const bool quote = s.find_first_of(",\"\r\n") != std::string::npos ||
                       (!s.empty() && (isBlank(s.front()) || isBlank(s.back()) || s[0] == '#'));
    if (!quote)
        return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

}  // namespace

std::vector<std::string_view> listEntries(std::string_view text) {
    std::vector<std::string_view> entries;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t end = std::min(text.find(';', from), text.size());
        const std::string_view entry = trimmed(text.substr(from, end - from));
        from = end + 1;
        if (!entry.empty())
            entries.push_back(entry);
    }
    return entries;
}

ReferenceImport parseTypedReferences(std::string_view text) {
    ReferenceImport result;
    for (const std::string_view entry : listEntries(text)) {
        const std::string shown = shownInMessage(entry);
        const auto fail = [&](const std::string& why) { return failed("'" + shown + "': " + why); };
        const std::size_t eq = entry.find('=');
        if (eq == std::string_view::npos)
            return fail("expected NAME=x,y,lux, such as Office=0.3805,0.3769,412");
        const std::string name(trimmed(entry.substr(0, eq)));
        if (name.empty())
            return fail("the light has no name");
        std::array<double, 3> v{};
        std::string_view rest = entry.substr(eq + 1);
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t comma = k < 2 ? rest.find(',') : rest.size();
            if (comma == std::string_view::npos)
                return fail("expected x, y and lux after '=', separated by commas");
            const auto number = parseNumber(trimmed(rest.substr(0, comma)));
            if (!number)
                return fail(std::string(k == 0   ? "x"
                                        : k == 1 ? "y"
                                                 : "the lux") +
                            " is not a number");
            v[k] = *number;
            rest = comma < rest.size() ? rest.substr(comma + 1) : std::string_view{};
        }
        const double x = v[0], y = v[1], lux = v[2];
        if (x < 0.0 || !(y > 0.0) || x + y > 1.0)
            return fail("x and y must lie in the chromaticity diagram, with y above 0");
        if (!(lux > 0.0))
            return fail("the lux must be above 0");
        for (const ReferenceRow& row : result.rows)
            if (row.light == name)
                return fail("light \"" + shownInMessage(name) + "\" appears twice");
        result.rows.push_back(
            {name, Xyz{x * lux / y, lux, std::max(0.0, (1.0 - x - y) * lux / y)}});
    }
    if (result.rows.empty())
        return failed("No lights given");
    return result;
}

std::string accuracyCsvLine(const std::string& light, const AccuracyErrors& e) {
    std::string line = csvText(light);
    const auto field = [&](const std::string& text) {
        line += ',';
        line += text;
    };
    for (const ColourPoint* p : {&e.reference, &e.reading}) {
        field(number(p->x));
        field(number(p->y));
        field(number(p->cct));
        field(number(p->duv));
        field(number(p->lux));
    }
    field(number(e.duvPrime));
    field(number(e.dCct));
    field(number(e.dDuv));
    field(number(e.luxErrorPct));
    return line;
}

std::string accuracyCsv(const std::vector<std::pair<std::string, AccuracyErrors>>& rows) {
    std::string out = std::string(kAccuracyCsvHeader) + '\n';
    for (const auto& [light, errors] : rows)
        out += accuracyCsvLine(light, errors) + '\n';
    return out;
}

std::string matrixCsv(const Matrix3x3& m, int range) {
    std::string out = "range,row,red,green,blue\n";
    static constexpr const char* kRows[3] = {"X", "Y", "Z"};
    for (std::size_t r = 0; r < 3; ++r) {
        out += std::to_string(range) + ',' + kRows[r];
        for (double v : m[r])
            out += ',' + number(v);
        out += '\n';
    }
    return out;
}

}  // namespace chroma
