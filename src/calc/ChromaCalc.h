#pragma once
// chroma-calc: the program's colour science on the command line, for
// engineers and scripts.
//
//   chroma-calc xy X Y            -> u v cct duv
//   chroma-calc xyz X Y Z         -> x y u v cct duv r g b packed name
//   chroma-calc patch x y         -> r g b   (or "none")
//   chroma-calc patch --uv u v    -> r g b   (or "none")
// cct and duv print "none" when the CCT lies at or beyond an end of its
// search or |Duv| is above 0.05; a point outside the chromaticity domain is
// refused (exit 2).

#include <iosfwd>
#include <string>
#include <vector>

namespace chroma {

// Runs one command; returns the exit code (0 success, 2 bad arguments).
int runChromaCalc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace chroma
