// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "StudyCsv.h"

#include "NumberFormat.h"

namespace chroma::report {

namespace {

// A value that has no round-trip text becomes an empty field, so the columns after it keep their
// places.
std::string num(double v) {
    return formatRoundTrip(v).value_or("");
}
// An absent value is written as an empty field, which keeps it apart from a measured 0.
std::string num(std::optional<double> v) {
    return v ? num(*v) : std::string();
}

// Fields joined by commas, the line ended.
std::string line(std::initializer_list<std::string> fields) {
    // Fields are joined as they come, with no quoting, so free text such as a light's name or a
    // problem must pass through csvText first.
    std::string out;
    bool first = true;
    for (const std::string& f : fields) {
        if (!first)
            out += ',';
        out += f;
        first = false;
    }
    return out + '\n';
}

}  // namespace

// Quotes a field only when a comma, a quote, a line break or a space at either end would otherwise
// be misread or lost, and doubles the quotes inside it. The text 5" lamp, warm becomes "5"" lamp,
// warm", while plain names pass unchanged.
std::string csvText(const std::string& text) {
    const bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote)
        return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

// One row per step, broken ones included, so the file accounts for the whole run and gives the
// reason in its last column.
std::string stepsCsv(const std::vector<StepResult>& results) {
    std::string out =
        "study,light,lux_set,range,speed,ir,plan_line,measured,settled,readings,true_lux,X,Y,Z,"
        "lux,u_lux,u_uv,raw_red,raw_green,raw_blue,noise_red_codes,noise_green_codes,"
        "noise_blue_codes,max_code,saturated,problem\n";
    for (const StepResult& r : results) {
        const PlanStep& s = r.step;
        // The order here must follow the header's 26 columns, as nothing ties the two together. X,
        // Y, Z, lux and u_lux are left empty for an unmeasured step so that their default zeros do
        // not pass for readings; the code columns are written either way, and measured tells the
        // two cases apart.
        out += line({studyName(s.study),
                     csvText(s.light),
                     num(s.lux),
                     std::to_string(s.range),
                     std::to_string(s.speed),
                     s.ir ? std::to_string(*s.ir) : "",
                     std::to_string(s.line),
                     r.measured ? "1" : "0",
                     r.settled ? "1" : "0",
                     std::to_string(r.readings),
                     r.truth ? num(r.truth->Y) : "",
                     r.measured ? num(r.xyz.X) : "",
                     r.measured ? num(r.xyz.Y) : "",
                     r.measured ? num(r.xyz.Z) : "",
                     r.measured ? num(r.lux) : "",
                     r.measured ? num(r.luxSigma) : "",
                     num(r.uvSigma),
                     num(r.codes[0]),
                     num(r.codes[1]),
                     num(r.codes[2]),
                     num(r.codeSigma[0]),
                     num(r.codeSigma[1]),
                     num(r.codeSigma[2]),
                     std::to_string(r.maxCode),
                     r.saturated ? "1" : "0",
                     csvText(r.problem)});
    }
    return out;
}

// Writes points only: the gain, the limits and the broken steps of a series are not in this file,
// and a series without points adds no row.
std::string linearityCsv(const std::vector<LinearitySeries>& series) {
    std::string out = "light,range,speed,true_lux,lux,u_lux,deviation,saturated,noisy\n";
    for (const LinearitySeries& s : series)
        for (const LinearityPoint& p : s.points)
            out += line({csvText(s.light), std::to_string(s.range), std::to_string(s.speed),
                         num(p.trueLux), num(p.readLux), num(p.sigma), num(p.deviation),
                         p.saturated ? "1" : "0", p.noisy ? "1" : "0"});
    return out;
}

// Rows follow the order of the series and, within each, ascending lux, as analyseNoise leaves
// them. u_uv is empty for a reading without one.
std::string noiseCsv(const std::vector<NoiseSeries>& series) {
    std::string out = "light,range,speed,lux,noise_lux_pct,u_uv\n";
    for (const NoiseSeries& s : series)
        for (const NoisePoint& p : s.points)
            out += line({csvText(s.light), std::to_string(s.range), std::to_string(s.speed),
                         num(p.lux), num(p.luxSigmaPct), num(p.uvSigma)});
    return out;
}

std::string rangesCsv(const std::vector<RangeJump>& jumps) {
    std::string out =
        "light,true_lux,speed,from_range,to_range,jump_lux_pct,u_jump_lux_pct,jump_uv\n";
    // The sigma of the lux jump goes before the u′v′ jump, as in the header, although RangeJump
    // declares them the other way round.
    for (const RangeJump& j : jumps)
        out += line({csvText(j.light), num(j.trueLux), std::to_string(j.speed),
                     std::to_string(j.fromRange), std::to_string(j.toRange), num(j.luxJumpPct),
                     num(j.luxSigmaPct), num(j.uvJump)});
    return out;
}

std::string irCsv(const std::vector<IrStudy>& studies) {
    std::string out = "true_lux,range,ir,light,lux_error_pct,uv_error\n";
    for (const IrStudy& s : studies)
        for (const IrPoint& p : s.points)
            out += line({num(s.trueLux), std::to_string(s.range),
                         p.ir >= 0 ? std::to_string(p.ir) : "", csvText(p.light),
                         num(p.luxErrorPct), num(p.uvError)});
    return out;
}

// The three code columns and the three noise columns take the array elements in order 0, 1, 2 as
// red, green and blue, the same mapping as in stepsCsv.
std::string darkCsv(const std::vector<DarkRow>& rows) {
    std::string out =
        "range,speed,raw_red,raw_green,raw_blue,noise_red_codes,noise_green_codes,"
        "noise_blue_codes,lux\n";
    for (const DarkRow& d : rows)
        out += line({std::to_string(d.range), std::to_string(d.speed), num(d.meanCodes[0]),
                     num(d.meanCodes[1]), num(d.meanCodes[2]), num(d.sigmaCodes[0]),
                     num(d.sigmaCodes[1]), num(d.sigmaCodes[2]), num(d.lux)});
    return out;
}

// Reduces each row to its light and errors, the form accuracyCsv takes; the true lux, the range
// and the summary are not passed on.
std::string accuracyStudyCsv(const AccuracyStudy& study) {
    std::vector<std::pair<std::string, AccuracyErrors>> rows;
    for (const AccuracyRow& r : study.rows)
        rows.emplace_back(r.light, r.errors);
    return accuracyCsv(rows);
}

}  // namespace chroma::report
