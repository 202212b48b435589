#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Chroma Meter developers
# Builds Chroma Meter with its tests and runs the whole suite; the first run
# (before its build folder exists) sets the machine up first.
#   CHROMA_BUILD_DIR  build folder (default: build)
#   CHROMA_SANITIZE   ON to build with AddressSanitizer and UBSan (default: OFF)
#   CHROMA_WARNINGS_AS_ERRORS  ON to stop at a compiler warning (CI; default: OFF)
#   CHROMA_SETUP      1 to set the machine up (tools/setup.sh) on this run too
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${CHROMA_BUILD_DIR:-$root/build}"
if [ ! -f "$build/CMakeCache.txt" ] || [ "${CHROMA_SETUP:-0}" = "1" ]; then
  bash "$root/tools/setup.sh"
fi
sanitize="${CHROMA_SANITIZE:-OFF}"
bench=ON
if [ "$sanitize" = "ON" ]; then bench=OFF; fi
cmake -S "$root" -B "$build" -G Ninja -DCHROMA_SANITIZE="$sanitize" -DCHROMA_BUILD_TESTS=ON \
  -DCHROMA_BUILD_BENCH="$bench" -DCMAKE_COMPILE_WARNING_AS_ERROR="${CHROMA_WARNINGS_AS_ERRORS:-OFF}"
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tools/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
