#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Chroma Meter developers
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a
# bounded number of inputs and time. CHROMA_FUZZ_SECONDS sets the time limit per
# target (default 60).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/setup.sh"
build="${CHROMA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${CHROMA_FUZZ_SECONDS:-60}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCHROMA_FUZZ=ON -DCHROMA_SANITIZE=ON \
  -DCHROMA_BUILD_TESTS=OFF -DCHROMA_BUILD_BENCH=OFF \
  -DCMAKE_COMPILE_WARNING_AS_ERROR="${CHROMA_WARNINGS_AS_ERRORS:-OFF}"
# the configure step lists the targets fuzz/CMakeLists.txt declares
targets=$(cat "$build/fuzz-targets.txt")
# shellcheck disable=SC2086
cmake --build "$build" -j"$(nproc)" --target $targets
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# the Qt platform plugin's font loading leaks once per run inside fontconfig
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0"
# A fixed seed and a fixed number of inputs per target make the bounded run
# repeatable: a run that passed here passes on a faster machine too (it tries
# the same inputs) and on a slower one (it stops at the time limit, after a
# prefix of them). Qt's hash seed is fixed so that coverage does not depend on
# the process. Set CHROMA_FUZZ_SEED=0 for a random seed and CHROMA_FUZZ_RUNS=-1
# for no bound on the inputs when fuzzing for longer.
seed="${CHROMA_FUZZ_SEED:-1}"
export QT_HASH_SEED=0
# inputs per target: about 15 s each on a two-core machine
runs_of() {
  case "$1" in
    fuzz_card_replies) echo 1500 ;;
    fuzz_phone_shell) echo 150000 ;;
    fuzz_test_lights) echo 200000 ;;
    fuzz_typed_entries) echo 1200000 ;;
    fuzz_calfile) echo 25000 ;;
    fuzz_command_line) echo 125000 ;;
    fuzz_image) echo 150000 ;;
    fuzz_record_box) echo 100000 ;;
    fuzz_snapshots) echo 200000 ;;
    fuzz_settings) echo 50000 ;;
    fuzz_references) echo 800000 ;;
    *) echo 750000 ;;
  esac
}
for t in $targets; do
  runs="${CHROMA_FUZZ_RUNS:-$(runs_of "$t")}"
  # a fresh corpus for a repeatable run; a longer search keeps what it found
  if [ -z "${CHROMA_FUZZ_RUNS:-}" ]; then rm -rf "$build/corpus/$t"; fi
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  seeds=()
  if [ -d "$root/fuzz/seeds/$t" ]; then seeds=("$root/fuzz/seeds/$t"); fi
  echo "== fuzz $t: $runs inputs, at most ${seconds}s =="
  log="$build/$t.log"
  status=0
  "$build/fuzz/$t" -seed="$seed" -runs="$runs" -max_total_time="$seconds" -timeout=10 -print_final_stats=0 \
    -artifact_prefix="$build/" "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?
  # a crash, leak or sanitizer report makes the fuzzer exit non-zero
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "fuzzing: $t failed (exit $status)"
    exit "$status"
  fi
  tail -n 1 "$log"
done
echo "fuzzing: no crash"
