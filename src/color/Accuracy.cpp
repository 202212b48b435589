#include "Accuracy.h"

#include <Eigen/Dense>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "Chromaticity.h"
#include "NumberFormat.h"
#include "TextEntry.h"

namespace chroma {

std::optional<ColourPoint> colourPoint(const Xyz& xyz) {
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
    if (const auto t = cctDuvInRange(p.x, p.y)) {
        p.cct = t->cct;
        p.duv = t->duv;
    }
    p.lux = xyz.Y;
    return p;
}

std::optional<AccuracyErrors> accuracyErrors(const Xyz& reference, const Xyz& reading) {
    const auto ref = colourPoint(reference);
    const auto got = colourPoint(reading);
    if (!ref || !got)
        return std::nullopt;
    AccuracyErrors e;
    e.reference = *ref;
    e.reading = *got;
    e.dx = got->x - ref->x;
    e.dy = got->y - ref->y;
    e.duvPrime = uvPrimeDistance(ref->u, ref->v, got->u, got->v);
    if (ref->cct && got->cct)
        e.dCct = *got->cct - *ref->cct;
    if (ref->duv && got->duv)
        e.dDuv = *got->duv - *ref->duv;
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
    if (samples.size() < 3)
        return std::nullopt;
    // The same weight w for a sample's three equations splits the problem
    // into one least-squares fit per row of M, all with the design matrix
    // whose row i is w_i · channels_i:
    //   minimise  sum_i w_i² (ref_i - M channels_i)²
    const auto n = static_cast<Eigen::Index>(samples.size());
    Eigen::MatrixXd a(n, 3);
    Eigen::MatrixXd b(n, 3);
    for (Eigen::Index i = 0; i < n; ++i) {
        const auto& s = samples[static_cast<std::size_t>(i)];
        double w = 1.0;
        if (weighting == FitWeighting::Relative) {
            if (!(s.reference.Y > 0.0))
                return std::nullopt;
            w = 1.0 / s.reference.Y;
        }
        for (int j = 0; j < 3; ++j)
            a(i, j) = w * s.channels[static_cast<std::size_t>(j)];
        b(i, 0) = w * s.reference.X;
        b(i, 1) = w * s.reference.Y;
        b(i, 2) = w * s.reference.Z;
    }
    if (!a.allFinite() || !b.allFinite())
        return std::nullopt;

    // Rank check: each channel column is scaled to unit length first, so a
    // channel that merely reads in smaller numbers is not taken for a missing
    // one; then column-pivoting Householder QR, where a pivot (diagonal of R)
    // below 1e-10 of the largest counts as zero. Columns that are a
    // combination of the others leave a pivot at rounding level (about 1e-16);
    // real test lights, even all near white, stay far above 1e-10.
    Eigen::Vector3d scale;
    for (int j = 0; j < 3; ++j) {
        scale(j) = a.col(j).norm();
        if (!(scale(j) > 0.0) || !std::isfinite(scale(j)))
            return std::nullopt;
        a.col(j) /= scale(j);
    }
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(a.rows(), a.cols());
    qr.setThreshold(1e-10);
    qr.compute(a);
    if (qr.rank() < 3)
        return std::nullopt;
    Eigen::Matrix3d coeff = qr.solve(b);  // column r: row r of M, for the scaled channels
    for (int j = 0; j < 3; ++j)
        coeff.row(j) /= scale(j);
    if (!coeff.allFinite())
        return std::nullopt;

    Matrix3x3 m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = coeff(c, r);
    return m;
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
