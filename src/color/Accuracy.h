// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// The accuracy workbench's arithmetic: the evaluator measures test lights
// with the sensor, has reference X, Y, Z for each (from a reference meter or
// computed from the light's spectrum), and wants the errors of each light, a
// summary over the lights, and a 3×3 correction matrix fitted by least
// squares. Also the reference meter's CSV file and the workbench's exports.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Measurement.h"

namespace chroma {

// How a colour point's CCT and Duv are found: the program's own search
// along the locus (cctDuv, what the meter shows for a reading), or
// Robertson's (1968) isotemperature lines (robertsonCctDuv), for a
// reference.
enum class CctMethod { Search, Robertson };

// One light as a colour: CIE 1931 x, y; CIE 1960 u, v; CIE 1976 u′, v′;
// CCT and Duv where they have a meaning (cctDuvInRange, or
// robertsonCctDuvInRange for Robertson's); lux = Y.
struct ColourPoint {
    double x = 0.0;
    double y = 0.0;
    double u = 0.0;             // CIE 1960
    double v = 0.0;             // CIE 1960
    double up = 0.0;            // CIE 1976 u′
    double vp = 0.0;            // CIE 1976 v′
    std::optional<double> cct;  // kelvin
    std::optional<double> duv;  // with the CCT
    double lux = 0.0;
};

// No result when X + Y + Z is not above 0, a value is not finite, or the
// uv denominator -2x + 12y + 3 is 0.
std::optional<ColourPoint> colourPoint(const Xyz& xyz, CctMethod method = CctMethod::Search);

// The errors of one reading against its reference, each reading minus
// reference. The reference's CCT and Duv are Robertson's, the reading's the
// program's search (what the meter shows); ΔCCT and ΔDuv compare both by
// Robertson's method, so that they are the sensor's error alone and not the
// two methods' difference (which reaches some kelvin: up to 30 K near
// 14000 K, where the search's locus approximation drifts).
struct AccuracyErrors {
    ColourPoint reference;  // CCT and Duv by Robertson's method
    ColourPoint reading;    // CCT and Duv by the program's search
    double dx = 0.0;
    double dy = 0.0;
    double duvPrime = 0.0;  // distance between the two in u′v′ (not signed)
    // kelvin: the reading's CCT by Robertson's method minus the reference's;
    // only when both have a CCT
    std::optional<double> dCct;
    std::optional<double> dDuv;         // the same for Duv
    std::optional<double> luxErrorPct;  // 100 (reading - reference) / reference; none when
                                        // the reference lux is not above 0
};

// No result when either has no colour point.
std::optional<AccuracyErrors> accuracyErrors(const Xyz& reference, const Xyz& reading);

struct AccuracySummary {
    int lights = 0;
    double meanDuvPrime = 0.0;
    double maxDuvPrime = 0.0;
    std::optional<double> meanAbsDCct;        // over the lights with a ΔCCT; none without any
    std::optional<double> maxAbsLuxErrorPct;  // over the lights with a lux error; none without
};

// No result for no lights (there is no mean to give).
std::optional<AccuracySummary> summarize(const std::vector<AccuracyErrors>& errors);

// The correction matrix fit.
enum class FitWeighting {
    Absolute,  // every equation counts alike: bright lights dominate
    Relative,  // each light's equations divided by its reference Y: a dim light
               // counts as much as a bright one
};

// One test light: the sensor's red, green, blue channels and the reference.
struct ChannelSample {
    std::array<double, 3> channels{};
    Xyz reference;
};

// Row r gives X (0), Y (1) or Z (2) from red, green, blue.
using Matrix3x3 = std::array<std::array<double, 3>, 3>;

// The M with reference XYZ ≈ M · channels in least squares over all samples
// and all three of X, Y, Z, each equation weighted as `weighting` says. No
// result with fewer than 3 samples, a value that is not finite, a reference Y
// not above 0 under Relative, or channel columns that are linearly dependent
// (to rounding): the matrix would not be determined.
std::optional<Matrix3x3> fitChannelMatrix(const std::vector<ChannelSample>& samples,
                                          FitWeighting weighting);

Xyz applyMatrix(const Matrix3x3& m, const std::array<double, 3>& channels);

// --- A fit the evaluator steers, and how it compares with the calibration ---

// One light of a steered fit. Its equations count `weight` times (weight 2
// counts as the light measured twice; 0 leaves it out); a light held exact is
// read exactly, in X, Y and Z, by the fitted matrix, and the others are fitted
// in least squares under that condition.
struct FitSample {
    std::array<double, 3> channels{};
    Xyz reference;
    double weight = 1.0;
    bool holdExact = false;
};

// Why a steered fit has no matrix.
enum class FitRefusal {
    None,
    TooFewLights,   // fewer than kMinFitLights lights with a weight or held exact
    BadValue,       // a value that is not finite, a weight below 0, a reference Y
                    // not above 0 under Relative
    TooManyHeld,    // more than 3 lights held exact: 3 fix the matrix alone
    HeldDependent,  // the lights held exact do not tell the channels apart
    NotDetermined,  // the lights do not determine the matrix (channels dependent)
};

struct MatrixFitResult {
    std::optional<Matrix3x3> matrix;
    FitRefusal refusal = FitRefusal::None;
    std::string why;  // the refusal in a sentence; empty with a matrix
};

// A 3 × 3 matrix has 9 unknowns and each light gives 3 equations: fewer than
// 3 lights leave it undetermined, 3 lights fit it exactly (and say nothing
// about any other light), and on fewer than kFewFitLights the matrix follows
// the lights' own errors.
inline constexpr int kMinFitLights = 3;
inline constexpr int kFewFitLights = 5;

// The weighted least-squares fit M, minimising
//   sum over the free lights i of weight_i · w_i² · |ref_i - M channels_i|²
// (w_i = 1 under Absolute, 1 / reference Y under Relative) subject to
// M channels_j = ref_j exactly for every light j held exact (the
// equality-constrained least squares, solved by the null-space method).
MatrixFitResult fitMatrix(const std::vector<FitSample>& samples, FitWeighting weighting);

// What the user is told about a fit on `lights` lights (counted with those
// held exact, `held` of them): empty when there are enough, otherwise why the
// fit is not to be trusted (or cannot be made).
std::string fitLightsAdvice(int lights, int held);

// One light measured on the workbench, as the comparison takes it.
struct FitLight {
    std::string name;
    std::array<double, 3> channels{};  // the sensor's channels
    Xyz reference;
    Xyz calibrated;         // the reading through the calibration in force
    bool valid = true;      // false: the reading does not stand for the light,
                            // left out of the fit and of every figure
    bool checking = false;  // a checking light: never fitted on
    bool mustKeep = false;  // the fit must not read this light worse
    bool holdExact = false;
    double weight = 1.0;
};

// A fit reads a light worse than the calibration when its Δu′v′ is above the
// calibration's by more than this: a difference that does not show in the
// four decimals Δu′v′ is given in is none.
inline constexpr double kWorseMargin = 0.00005;

struct LightComparison {
    std::string name;
    bool valid = true;
    bool checking = false;  // as marked
    // Counted in the fit: valid, not checking, and a weight above 0 or held
    // exact. A valid light the fit did not see (checking, or weight 0) is
    // judged in the checking set.
    bool fittedOn = false;
    bool mustKeep = false;
    std::optional<AccuracyErrors> calibration;  // through the calibration in force
    std::optional<AccuracyErrors> fitted;       // through the fitted matrix
    // A fitting light: through the matrix fitted on the other fitting lights
    // (none when they do not determine one).
    std::optional<AccuracyErrors> leftOut;
    bool fitWorse = false;      // fitted worse than the calibration
    bool leftOutWorse = false;  // left out, worse than the calibration
};

// The calibration and the fit over one set of lights (those that have both
// figures).
struct SetComparison {
    int lights = 0;
    std::optional<AccuracySummary> calibration;
    std::optional<AccuracySummary> fit;
    // The fit's mean Δu′v′ above the calibration's by more than kWorseMargin.
    bool fitWorse = false;
    // The light (index into FitComparison::lights) whose Δu′v′ the fit
    // raises most; none without lights.
    std::optional<std::size_t> worst;
};

struct FitComparison {
    MatrixFitResult fit;  // on the valid fitting lights
    FitWeighting weighting = FitWeighting::Relative;
    int fittingLights = 0;  // valid fitting lights (weight above 0 or held exact)
    int heldLights = 0;
    std::string advice;                   // fitLightsAdvice for the fitting set; empty when enough
    std::vector<LightComparison> lights;  // in the order given
    SetComparison checking;               // lights not fitted on: calibration against the fit
    SetComparison leaveOneOut;            // lights fitted on: calibration against each left out
    SetComparison fitting;  // lights fitted on: calibration against the fit that saw them
    std::vector<std::size_t> mustKeepWorse;  // must-keep lights the fit reads worse
    // The fit is worse on the checking set, on the leave-one-out figure or on
    // a must-keep light: applying it asks first.
    bool worse = false;
};

// Fits on the valid lights not marked for checking and compares, light by
// light and per set, with the calibration in force. No matrix (fit.why says
// why) leaves every fitted figure empty and worse false.
FitComparison compareFit(const std::vector<FitLight>& lights, FitWeighting weighting);

// The verdict in a sentence or a few, figures named, as the question before
// applying a fit asks it and the headless run prints it, e.g.
//   "The fitted matrix reads the 5 checking lights worse: mean Δu′v′ 0.0116
//    against 0.0039; D65 +2408 K"
// (the calibration's figure after "against"; the light the fit worsens most
// with its ΔCCT under the fit, or its Δu′v′ when it has no CCT). Sentences are
// joined by ". ". For a fit that is not worse it says what it does; without a
// matrix, why there is none.
std::string fitVerdict(const FitComparison& comparison);

// The comparison as text: a line per light (set, the calibration's Δu′v′,
// the fit's, left out, worse), the sets' summaries, the advice and the
// verdict; each line ended by '\n'.
std::string fitComparisonText(const FitComparison& comparison);

// The reference meter's file: a header line naming the columns `light` and
// either X, Y, Z or x, y, lux (names compared without regard to case and
// surrounding blanks, in any order, other columns ignored), then one line per
// light, comma-separated. Blank lines and lines starting with '#' are
// skipped; CRLF line ends and a UTF-8 byte order mark are accepted. A field
// may be quoted ("A, warm", a quote inside doubled), on one line. Numbers are
// read in the C locale, whatever the program's locale. x, y, lux lines become
// X = x lux / y, Y = lux, Z = (1 - x - y) lux / y.
struct ReferenceRow {
    std::string light;
    Xyz reference;
};

struct ReferenceImport {
    std::vector<ReferenceRow> rows;  // in the file's order
    std::string error;               // empty when good; one line, naming the line number
};

// The whole file or nothing: any bad line makes the import fail, with no
// rows.
ReferenceImport parseReferenceCsv(std::string_view text);

// The entries of a list separated by ';' (a list of test lights), each
// without the blanks around it; empty entries are skipped.
std::vector<std::string_view> listEntries(std::string_view text);

// References typed by hand, as a reference meter shows them: entries
// NAME=x,y,lux separated by ';' (blanks around them and empty entries
// skipped). All or nothing, as the file.
ReferenceImport parseTypedReferences(std::string_view text);

// The workbench's export: per light the reference and the reading (x, y,
// CCT, Duv, lux) and the errors (d_uv is Δu′v′), each number with the
// shortest digits that read back the same double, an empty field for a value
// the light does not have. A light name with a comma, quote, line break,
// surrounding blanks or a leading '#' is quoted. ref_cct and ref_duv are
// Robertson's (1968), cct and duv the program's search (what the meter
// shows), d_cct and d_duv the reading's minus the reference's both by
// Robertson's method (see AccuracyErrors).
inline constexpr const char* kAccuracyCsvHeader =
    "light,ref_x,ref_y,ref_cct,ref_duv,ref_lux,x,y,cct,duv,lux,d_uv,d_cct,d_duv,d_lux_pct";

// One line, without its line end.
std::string accuracyCsvLine(const std::string& light, const AccuracyErrors& errors);
// The header and a line per light, each ended by '\n'.
std::string accuracyCsv(const std::vector<std::pair<std::string, AccuracyErrors>>& rows);

// The matrix fitted in range `range`: the header "range,row,red,green,blue"
// and a line for each of X, Y, Z ("0,X,m00,m01,m02"), each ended by '\n'.
std::string matrixCsv(const Matrix3x3& m, int range);

}  // namespace chroma
