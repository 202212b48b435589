// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include <iostream>
#include <string>
#include <vector>

#include "ChromaCalc.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return chroma::runChromaCalc(args, std::cout, std::cerr);
}
