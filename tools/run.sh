#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Chroma Meter developers
# Sets up the machine, builds Chroma Meter and starts it on the simulated
# evaluation card. Arguments are passed on (for example --simulate=A@200lx,
# or --help); with a real card attached, run build/src/app/chroma-meter
# without --simulate.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/setup.sh" --run >&2
build="${CHROMA_BUILD_DIR:-$root/build}"
# the program alone: the test and benchmark libraries are not needed here
cmake -S "$root" -B "$build" -G Ninja -DCHROMA_BUILD_TESTS=OFF -DCHROMA_BUILD_BENCH=OFF >&2
cmake --build "$build" -j"$(nproc)" --target chroma-meter chroma-calc >&2
if [ $# -eq 0 ]; then set -- --simulate; fi
exec "$build/src/app/chroma-meter" "$@"
