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

// One light as a colour: CIE 1931 x, y; CIE 1960 u, v; CIE 1976 u′, v′;
// CCT and Duv where they have a meaning (see cctDuvInRange); lux = Y.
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
std::optional<ColourPoint> colourPoint(const Xyz& xyz);

// The errors of one reading against its reference, each reading minus
// reference.
struct AccuracyErrors {
    ColourPoint reference;
    ColourPoint reading;
    double dx = 0.0;
    double dy = 0.0;
    double duvPrime = 0.0;              // distance between the two in u′v′ (not signed)
    std::optional<double> dCct;         // kelvin, only when both have a CCT
    std::optional<double> dDuv;         // only when both have a Duv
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
// surrounding blanks or a leading '#' is quoted.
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
