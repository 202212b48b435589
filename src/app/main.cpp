// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#include "ChromaMeterApp.h"

int main(int argc, char** argv) {
    return chroma::runChromaMeter(argc, argv);
}
