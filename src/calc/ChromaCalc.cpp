// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "ChromaCalc.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <ostream>

#include "Chromaticity.h"
#include "DisplayColour.h"
#include "NumberFormat.h"
#include "Srgb.h"

namespace chroma {

namespace {

std::string usage() {
    return "Usage: chroma-calc COMMAND ARGS\n"
           "Colour calculations of Chroma Meter, one result line of name=value pairs.\n"
           "\n" +
           optionHelp(calcCommands(), 16) +
           "\n"
           "A value that has no result prints as 'none'. CCT and Duv print 'none' when the\n"
           "CCT lies at or beyond an end of the 1500 K to 15000 K search, or when the point\n"
           "lies farther than 0.05 from the Planckian locus (|Duv| > 0.05: a coloured light).\n"
           "A point outside the chromaticity domain (x >= 0, y >= 0, x + y <= 1; in u, v:\n"
           "u >= 0, v >= 0, u + 10 v <= 4; tristimulus values not negative) is refused.\n"
           "Exit codes: 0 success, 2 bad arguments.\n";
}

std::optional<double> parseNumber(const std::string& text) {
    double value = 0.0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+')
        ++first;
    auto res = std::from_chars(first, last, value);
    if (res.ec != std::errc{} || res.ptr != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string text(const std::optional<double>& v) {
    if (!v)
        return "none";
    return formatRoundTrip(*v).value_or("none");
}

std::string text(float v) {
    return formatRoundTrip(v).value_or("none");
}

int usageError(std::ostream& err, const std::string& message) {
    err << "chroma-calc: " << message << " (try --help)\n";
    return 2;
}

// Parses exactly `count` numbers from args[from...]; reports the first bad one.
std::optional<std::vector<double>> numbers(const std::vector<std::string>& args, std::size_t from,
                                           std::size_t count, const std::string& command,
                                           std::ostream& err) {
    if (args.size() - from != count) {
        usageError(err, command + " needs " + std::to_string(count) + " numbers, got " +
                            std::to_string(args.size() - from));
        return std::nullopt;
    }
    std::vector<double> values;
    for (std::size_t i = from; i < args.size(); ++i) {
        auto v = parseNumber(args[i]);
        if (!v) {
            usageError(err, "not a number: '" + args[i] + "'");
            return std::nullopt;
        }
        values.push_back(*v);
    }
    return values;
}

void printXyResults(std::ostream& out, double x, double y) {
    const auto cct = cctDuvInRange(x, y);
    out << "u=" << text(xyToUv(x, y, 0)) << " v=" << text(xyToUv(x, y, 1))
        << " cct=" << text(cct ? std::optional(cct->cct) : std::nullopt)
        << " duv=" << text(cct ? std::optional(cct->duv) : std::nullopt);
}

int outsideDomain(std::ostream& err, const std::vector<std::string>& args, std::size_t from,
                  const std::string& what) {
    std::string point;
    for (std::size_t i = from; i < args.size(); ++i)
        point += (i > from ? " " : "") + args[i];
    return usageError(
        err, "the point " + point + " lies outside the chromaticity domain (" + what + ")");
}

}  // namespace

const std::vector<OptionInfo>& calcCommands() {
    static const std::vector<OptionInfo> table{
        {"xy", "xy X Y", "X Y", false, nullptr, "chromaticity x, y  -> u v cct duv"},
        {"xyz", "xyz X Y Z", "X Y Z", false, nullptr,
         "tristimulus values -> x y u v cct duv r g b packed name\n"
         "(sRGB normalised by the brightest channel, no grey reference)"},
        {"patch", "patch X Y", "X Y", false, nullptr,
         "brightest display colour of chromaticity x, y -> r g b"},
        {"patch --uv", "patch --uv U V", "U V", false, nullptr, "the same for CIE 1960 u, v"},
        {"--help", "--help", nullptr, false, nullptr, "this text"},
        {"--version", "--version", nullptr, false, nullptr, "the program's version"},
    };
    return table;
}

int runChromaCalc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty())
        return usageError(err, "missing command");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h") {
        out << usage();
        return 0;
    }
    if (command == "--version") {
        out << "chroma-calc " CHROMA_VERSION_TEXT "\n";
        return 0;
    }

    if (command == "xy") {
        auto v = numbers(args, 1, 2, command, err);
        if (!v)
            return 2;
        if (!inChromaticityDomain((*v)[0], (*v)[1]))
            return outsideDomain(err, args, 1, "x >= 0, y >= 0, x + y <= 1");
        printXyResults(out, (*v)[0], (*v)[1]);
        out << "\n";
        return 0;
    }

    if (command == "xyz") {
        auto v = numbers(args, 1, 3, command, err);
        if (!v)
            return 2;
        const double X = (*v)[0], Y = (*v)[1], Z = (*v)[2];
        if (X < 0 || Y < 0 || Z < 0)
            return outsideDomain(err, args, 1, "no tristimulus value may be negative");
        const auto x = chromaX(X, Y, Z);
        const auto y = chromaY(X, Y, Z);
        out << "x=" << text(x) << " y=" << text(y) << " ";
        if (x && y) {
            printXyResults(out, *x, *y);
        } else {
            out << "u=none v=none cct=none duv=none";
        }
        SrgbConverter converter;  // no grey reference
        std::array<double, 3> rgb{};
        const auto packed = converter.xyzToSrgb({X, Y, Z}, rgb, -1);
        if (packed) {
            out << " r=" << text(rgb[0]) << " g=" << text(rgb[1]) << " b=" << text(rgb[2])
                << " packed=" << *packed;
        } else {
            out << " r=none g=none b=none packed=none";
        }
        std::optional<std::string> name;
        if (x && y)
            name = guessColor(*x, *y);
        out << " name=" << (name ? "\"" + *name + "\"" : std::string("none")) << "\n";
        return 0;
    }

    if (command == "patch") {
        bool useUV = false;
        std::size_t from = 1;
        if (args.size() > 1 && args[1] == "--uv") {
            useUV = true;
            from = 2;
        }
        auto v = numbers(args, from, 2, useUV ? "patch --uv" : "patch", err);
        if (!v)
            return 2;
        if (useUV ? !inUvDomain((*v)[0], (*v)[1]) : !inChromaticityDomain((*v)[0], (*v)[1]))
            return outsideDomain(
                err, args, from,
                useUV ? "u >= 0, v >= 0, u + 10 v <= 4" : "x >= 0, y >= 0, x + y <= 1");
        const auto patch =
            chromaToPatch(static_cast<float>((*v)[0]), static_cast<float>((*v)[1]), useUV);
        if (!patch) {
            out << "none\n";
            return 0;
        }
        out << "r=" << text((*patch)[0]) << " g=" << text((*patch)[1]) << " b=" << text((*patch)[2])
            << "\n";
        return 0;
    }

    return usageError(err, "unknown command '" + command + "'");
}

}  // namespace chroma
