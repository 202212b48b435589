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
targets=$(sed -n 's/^chroma_add_fuzzer(\([a-z_0-9]*\) .*/\1/p' "$root/fuzz/CMakeLists.txt")
# shellcheck disable=SC2086
cmake --build "$build" -j"$(nproc)" --target $targets
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# the Qt platform plugin's font loading leaks once per run inside fontconfig
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0"
for t in $targets; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  seeds=()
  if [ -d "$root/fuzz/seeds/$t" ]; then seeds=("$root/fuzz/seeds/$t"); fi
  echo "== fuzz $t for ${seconds}s =="
  "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -print_final_stats=0 \
    "$corpus" "${seeds[@]}" 2>&1 | tail -n 3
  # a crash, leak or sanitizer report makes the fuzzer exit non-zero
  test "${PIPESTATUS[0]}" -eq 0
done
echo "fuzzing: no crash"
