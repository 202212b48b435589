#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a
# bounded time. CHROMA_FUZZ_SECONDS sets the time per target (default 30).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/setup.sh"
build="${CHROMA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${CHROMA_FUZZ_SECONDS:-30}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCHROMA_FUZZ=ON -DCHROMA_SANITIZE=ON \
  -DCHROMA_BUILD_TESTS=OFF -DCHROMA_BUILD_BENCH=OFF
# the configure step lists the targets fuzz/CMakeLists.txt declares
targets=$(cat "$build/fuzz-targets.txt")
# shellcheck disable=SC2086
cmake --build "$build" -j"$(nproc)" --target $targets
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# the Qt platform plugin's font loading leaks once per run inside fontconfig
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0"
# A fixed seed makes the bounded run repeatable: a run that passed here passes
# on a slower machine too (it covers a prefix of the same inputs). Set
# CHROMA_FUZZ_SEED=0 for a random seed when fuzzing for longer.
seed="${CHROMA_FUZZ_SEED:-1}"
for t in $targets; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  seeds=()
  if [ -d "$root/fuzz/seeds/$t" ]; then seeds=("$root/fuzz/seeds/$t"); fi
  echo "== fuzz $t for ${seconds}s =="
  log="$build/$t.log"
  status=0
  "$build/fuzz/$t" -seed="$seed" -max_total_time="$seconds" -timeout=10 -print_final_stats=0 \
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
