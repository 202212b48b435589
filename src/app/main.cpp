/*
 * Hands the command line to runChromaMeter and returns its result unchanged.
 */
#include "ChromaMeterApp.h"

int main(int argc, char** argv) {
    return chroma::runChromaMeter(argc, argv);
}
