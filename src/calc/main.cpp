/*
 * Passes the arguments after the program name to runChromaCalc, with the standard streams.
 */
#include <iostream>
#include <string>
#include <vector>

#include "ChromaCalc.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return chroma::runChromaCalc(args, std::cout, std::cerr);
}
