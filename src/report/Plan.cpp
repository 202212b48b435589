// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "Plan.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "NumberFormat.h"

namespace chroma::report {

namespace {

// Turns the text of a plan into a flat list of measuring steps, or into one error message.
// parsePlan walks the text line by line, splits a line into words, reads the study and its light,
// then the options, and multiplies the resulting lists out into steps. The helpers report failure
// as an empty optional, with parseList and parseLux also filling an error text, which parsePlan
// prefixes with the line number. This table ties a study to its word in both directions: parsing
// looks up the word, while studyName and stepText go back from the study.
struct StudyWord {
    Study study;
    const char* word;
};
constexpr StudyWord kStudies[] = {{Study::Linearity, "linearity"}, {Study::Noise, "noise"},
                                  {Study::Ranges, "ranges"},       {Study::Ir, "ir"},
                                  {Study::Accuracy, "accuracy"},   {Study::Dark, "dark"}};

constexpr double kMaxLux = 1e6;
constexpr int kMaxLuxPoints = 100;

// The number must fill the whole word, so "12x" is refused as well as an empty one. from_chars
// ignores the locale, so the decimal sign is a point, and it also reads "inf" and "nan", which the
// finite test turns away.
std::optional<double> toDouble(std::string_view s) {
    double v = 0.0;
    if (s.empty())
        return std::nullopt;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<long long> toInt(std::string_view s) {
    long long v = 0;
    if (s.empty())
        return std::nullopt;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

bool lightCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' ||
           c == '.' || c == ',' || c == '+' || c == '-' || c == '_';
}

// The views point into the caller's text, which must outlive them. Runs of blanks give no empty
// words, so a caller may take the first character of a word without a test.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// A list of whole numbers between lo and hi; an error text when it is not one.
std::optional<std::vector<int>> parseList(std::string_view text, int lo, int hi,
                                          std::string& error) {
    std::vector<int> values;
    // Stores the reason and hands back nullopt, so that a caller can leave parseList in one return
    // statement.
    const auto bad = [&](std::string_view why) {
        error = std::string(why);
        return std::nullopt;
    };
    if (text.empty())
        return bad("a list of whole numbers");
    std::size_t start = 0;
    // Running up to and including text.size() gives a trailing comma an empty last item, which
    // toInt refuses: "1," is an error, not the list 1.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string_view item = text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        long long first = 0, last = 0, step = 1;
        const std::size_t dots = item.find("..");
        if (dots == std::string_view::npos) {
            const auto v = toInt(item);
            if (!v)
                return bad("a whole number, or FIRST..LAST[:STEP], not \"" + std::string(item) +
                           "\"");
            first = last = *v;
        } else {
            std::string_view rest = item.substr(dots + 2);
            const std::size_t colon = rest.find(':');
            const auto a = toInt(item.substr(0, dots));
            // With no colon the length is npos, which takes the rest of the item as the last
            // value; the step is then 1.
            const auto b = toInt(rest.substr(0, colon));
            const auto s = colon == std::string_view::npos ? std::optional<long long>(1)
                                                           : toInt(rest.substr(colon + 1));
            if (!a || !b || !s)
                return bad("FIRST..LAST[:STEP] of whole numbers, not \"" + std::string(item) +
                           "\"");
            if (*s < 1)
                return bad("a step of at least 1 in \"" + std::string(item) + "\"");
            if (*b < *a)
                return bad("a first value no larger than the last in \"" + std::string(item) +
                           "\"");
            first = *a;
            last = *b;
            step = *s;
        }
        // Testing the two ends covers the values between them, since first is no larger than last
        // here. It also comes before the expansion, so a huge range is refused before it can fill
        // memory, and the cast to int loses nothing.
        if (first < lo || last > hi)
            return bad("values from " + std::to_string(lo) + " to " + std::to_string(hi) +
                       ", not \"" + std::string(item) + "\"");
        // The last value is included just when the step lands on it: 0..127:16 gives 0, 16 and so
        // on up to 112, as 128 lies past the end. Values named twice are kept twice, in the order
        // written.
        for (long long v = first; v <= last; v += step)
            values.push_back(static_cast<int>(v));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return values;
}

// The illuminances of "LUXlx" or "A..Blx/N".
std::optional<std::vector<double>> parseLux(std::string_view text, std::string& error) {
    const auto bad = [&](std::string_view why) {
        error = std::string(why);
        return std::nullopt;
    };
    const auto inRange = [](double v) { return v > 0.0 && v <= kMaxLux; };
    const std::size_t dots = text.find("..");
    if (dots == std::string_view::npos) {
        // The length test comes first because size() - 2 would wrap round on a one-character text;
        // it also refuses a bare "lx".
        if (text.size() < 3 || text.substr(text.size() - 2) != "lx")
            return bad("an illuminance such as 100lx or 0.1..50000lx/12, not \"" +
                       std::string(text) + "\"");
        const auto v = toDouble(text.substr(0, text.size() - 2));
        if (!v || !inRange(*v))
            return bad("an illuminance above 0 and at most 1e6 lx, not \"" + std::string(text) +
                       "\"");
        return std::vector<double>{*v};
    }
    // The search starts at the dots and "lx/" cannot match a dot, so unit is at least dots + 2 and
    // the length taken for the second number below cannot go under zero.
    const std::size_t unit = text.find("lx/", dots);
    if (unit == std::string_view::npos)
        return bad("a sweep such as 0.1..50000lx/12, not \"" + std::string(text) + "\"");
    const auto a = toDouble(text.substr(0, dots));
    const auto b = toDouble(text.substr(dots + 2, unit - dots - 2));
    const auto n = toInt(text.substr(unit + 3));
    if (!a || !b || !inRange(*a) || !inRange(*b))
        return bad("illuminances above 0 and at most 1e6 lx in \"" + std::string(text) + "\"");
    // Equal ends are refused too, so a sweep has a real distance to divide.
    if (!(*a < *b))
        return bad("a first illuminance below the last in \"" + std::string(text) + "\"");
    if (!n || *n < 2 || *n > kMaxLuxPoints)
        return bad("a count of 2 to 100 illuminances after \"lx/\" in \"" + std::string(text) +
                   "\"");
    std::vector<double> values;
    // The steps are even in the logarithm: 1..100lx/3 has la = 0 and lb = 2, so its middle value
    // is 10 to the power 1, or 10 lx. The ends skip this route because a logarithm and power can
    // round them.
    const double la = std::log10(*a), lb = std::log10(*b);
    for (long long i = 0; i < *n; ++i) {
        // the ends exactly as written
        const double v = i == 0        ? *a
                         : i == *n - 1 ? *b
                                       : std::pow(10.0, la + (lb - la) * static_cast<double>(i) /
                                                                 static_cast<double>(*n - 1));
        values.push_back(v);
    }
    return values;
}

}  // namespace

const char* studyName(Study s) {
    for (const StudyWord& w : kStudies)
        if (w.study == s)
            return w.word;
    return "?";
}

PlanParse parsePlan(std::string_view text) {
    PlanParse result;
    // A byte order mark left in place would stick to the first word, which would then match no
    // study.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    int lineNumber = 0;
    std::size_t start = 0;
    // Builds a fresh result, so steps gathered from earlier lines are dropped with the bad plan.
    // lineNumber is captured by reference and is the current line at the time of the call.
    const auto refuse = [&](const std::string& why) {
        PlanParse r;
        r.error = "line " + std::to_string(lineNumber) + ": " + why;
        return r;
    };
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // When the last line has no newline this moves start past the end and stops the loop; a
        // final newline adds no empty line.
        start = end + 1;
        // Counted before blank and comment lines are skipped, so the number agrees with what a
        // text editor shows.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::vector<std::string_view> w = words(line);
        if (w.empty() || w[0].front() == '#')
            continue;

        std::optional<Study> study;
        for (const StudyWord& s : kStudies)
            if (w[0] == s.word)
                study = s.study;
        if (!study)
            return refuse("a study (linearity, noise, ranges, ir, accuracy or dark), not \"" +
                          std::string(w[0]) + "\"");
        std::size_t next = 1;
        std::string light;
        // One illuminance of 0 stands in for the missing light of a dark line. An empty list would
        // make the product of the lists zero and the line would give no steps.
        std::vector<double> luxes{0.0};
        if (*study != Study::Dark) {
            // An equals sign here means an option stands where the light belongs, so the message
            // asks for the light instead of complaining about its spelling.
            if (w.size() < 2 || w[1].find('=') != std::string_view::npos)
                return refuse(std::string("a light and its illuminance after \"") +
                              studyName(*study) + "\", such as D65@100lx");
            // The last @ divides the word, so an earlier one stays in the name and is refused by
            // the character test.
            const std::size_t at = w[1].rfind('@');
            if (at == std::string_view::npos || at == 0)
                return refuse("LIGHT@LUX, such as D65@100lx, not \"" + std::string(w[1]) + "\"");
            const std::string_view name = w[1].substr(0, at);
            for (char c : name)
                if (!lightCharacter(c))
                    return refuse("a light's name of letters, digits and \":.,+-_\", not \"" +
                                  std::string(name) + "\"");
            std::string error;
            const auto l = parseLux(w[1].substr(at + 1), error);
            if (!l)
                return refuse(error);
            light = std::string(name);
            luxes = *l;
            next = 2;
        }
        // The lists start with one default entry, so an option left out multiplies the step count
        // by 1. For ir that entry is an empty optional, which is distinct from a compensation of
        // 0.
        std::vector<int> ranges{0}, speeds{0};
        std::vector<std::optional<int>> irs{std::nullopt};
        int maxReadings = kDefaultMaxReadings;
        bool seenRange = false, seenSpeed = false, seenIr = false, seenReadings = false;
        for (; next < w.size(); ++next) {
            const std::string_view opt = w[next];
            const std::size_t eq = opt.find('=');
            // A light given after "dark" is also caught here, since its word has no equals sign.
            if (eq == std::string_view::npos)
                return refuse("an option range=, speed=, ir= or readings=, not \"" +
                              std::string(opt) + "\"");
            const std::string_view key = opt.substr(0, eq), value = opt.substr(eq + 1);
            std::string error;
            // Marks the flag it is given and returns false if it was set already. Options may come
            // in any order, but a second range= is an error and does not replace or extend the
            // first.
            const auto once = [&](bool& seen) {
                if (seen)
                    return false;
                seen = true;
                return true;
            };
            if (key == "range" || key == "speed" || key == "ir") {
                bool& seen = key == "range" ? seenRange : key == "speed" ? seenSpeed : seenIr;
                if (!once(seen))
                    return refuse("\"" + std::string(key) + "=\" once");
                const int hi = key == "range" ? 2 : key == "speed" ? 5 : 127;
                const auto list = parseList(value, 0, hi, error);
                if (!list)
                    return refuse(std::string(key) + "=: " + error);
                if (key == "range")
                    ranges = *list;
                else if (key == "speed")
                    speeds = *list;
                else
                    irs.assign(list->begin(), list->end());
            } else if (key == "readings") {
                if (!once(seenReadings))
                    return refuse("\"readings=\" once");
                const auto v = toInt(value);
                if (!v || *v < 1 || *v > 10000)
                    return refuse("readings=: a whole number from 1 to 10000, not \"" +
                                  std::string(value) + "\"");
                maxReadings = static_cast<int>(*v);
            } else {
                return refuse("an option range=, speed=, ir= or readings=, not \"" +
                              std::string(opt) + "\"");
            }
        }
        // The product is taken in double so that long lists cannot overflow it. It is tested
        // before steps are added: 12 illuminances, 3 ranges, 2 speeds and 1 compensation ask for
        // 72 more.
        const double count =
            static_cast<double>(luxes.size()) * ranges.size() * speeds.size() * irs.size();
        if (count + static_cast<double>(result.steps.size()) > kMaxPlanSteps)
            return refuse("the plan would have more than " + std::to_string(kMaxPlanSteps) +
                          " steps");
        for (double lux : luxes)
            for (int range : ranges)
                for (int speed : speeds)
                    for (const std::optional<int>& ir : irs)
                        result.steps.push_back(
                            {*study, light, lux, range, speed, ir, maxReadings, lineNumber});
    }
    return result;
}

// Leaves out the reading limit, and names ir only when the plan set it, so the text tells steps
// apart but does not restore the whole plan line.
std::string stepText(const PlanStep& step) {
    std::string text = studyName(step.study);
    if (step.study != Study::Dark)
        text += " " + step.light + "@" + formatGeneral(step.lux).value_or("?") + "lx";
    text += " range=" + std::to_string(step.range) + " speed=" + std::to_string(step.speed);
    if (step.ir)
        text += " ir=" + std::to_string(*step.ir);
    return text;
}

}  // namespace chroma::report
