#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Chroma Meter developers
# Readings per second a headless run reaches on the simulated card at each
# speed position when asked to read as fast as it can (--interval 0.001):
# one run of a few seconds per speed, the rate taken from the time_s column
# of its lines (wall clock, start-up left out). Prints a Markdown table.
#
#   tools/headless-rate.sh [seconds per speed, default 5] [light, default the
#                          simulated card's own, e.g. D65@5lx] [speeds, default
#                          "0 1 2 3 4 5"]
#
# The last two columns: the floor the card's link sets (three report
# exchanges of 1 ms at USB full speed and one conversion) and the run's time
# per reading over it.
#
#   tools/headless-rate.sh cpu [seconds, default 60] [interval in seconds,
#                               default 0.1]
#
# instead: the share of a core a headless run at the default speed takes
# reading at that interval (10 Hz by default), its CPU time over the seconds
# after a warm-up of 3 s, read from /proc, in all and per reading.
#
# CHROMA_METER names the program to measure; without it the program is built
# in ${CHROMA_BUILD_DIR:-build} (configured as RelWithDebInfo when new).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mode=rate
if [ "${1:-}" = cpu ]; then
    mode=cpu
    shift
fi
seconds="${1:-5}"
light="${2:-}"
speeds="${3:-0 1 2 3 4 5}"
exe="${CHROMA_METER:-}"
if [ -z "$exe" ]; then
    build="${CHROMA_BUILD_DIR:-$root/build}"
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCHROMA_BUILD_TESTS=OFF -DCHROMA_BUILD_BENCH=OFF >&2
    fi
    cmake --build "$build" --target chroma-meter >&2
    exe="$build/src/app/chroma-meter"
fi
out="$(mktemp)"
trap 'rm -f "$out"' EXIT

if [ "$mode" = cpu ]; then
    span="${1:-60}"
    interval="${2:-0.1}"
    hz=$(getconf CLK_TCK)
    "$exe" --simulate --headless --interval "$interval" >"$out" 2>/dev/null &
    pid=$!
    sleep 3
    t0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    n0=$(wc -l <"$out")
    sleep "$span"
    t1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    n1=$(wc -l <"$out")
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    awk -v t=$((t1 - t0)) -v n=$((n1 - n0)) -v hz="$hz" -v s="$span" -v i="$interval" 'BEGIN {
        printf "| interval | seconds | readings | CPU | share of a core | CPU per reading |\n"
        printf "|---------:|--------:|---------:|----:|----------------:|----------------:|\n"
        printf "| %s s | %d | %d | %.2f s | %.3f %% | %.0f us |\n", i, s, n, t / hz, 100 * t / hz / s,
            (n > 0 ? 1e6 * t / hz / n : 0) }'
    exit 0
fi

conversions=("100 ms" "25 ms" "6 ms" "1.5 ms" "400 us" "100 us")
captions=(1x 4x 16x 64x 256x 1024x)
conversionUs=(100000 25000 6000 1500 400 100)
echo "| --speed | slider | conversion | readings/s | ms per reading | link floor, ms | over the floor |"
echo "|--------:|-------:|-----------:|-----------:|---------------:|---------------:|---------------:|"
for speed in $speeds; do
    # The run is ended by SIGTERM; every line it wrote is whole.
    timeout -s TERM "${seconds}s" "$exe" "--simulate${light:+=$light}" --headless --speed "$speed" \
        --interval 0.001 >"$out" 2>/dev/null || true
    awk -F, -v speed="$speed" -v caption="${captions[$speed]}" \
        -v conversion="${conversions[$speed]}" -v floor_us=$((3000 + conversionUs[speed])) '
        NR == 2 { first = $1 }
        NR > 1 { last = $1; n++ }
        END {
            if (n < 2 || last <= first) {
                printf "| %d | %s | %s | - | - | %.3f | - |\n", speed, caption, conversion, floor_us / 1000
                exit
            }
            rate = (n - 1) / (last - first)
            printf "| %d | %s | %s | %.0f | %.3f | %.3f | %.2fx |\n", speed, caption, conversion, rate,
                1000 / rate, floor_us / 1000, (1e6 / rate) / floor_us
        }' "$out"
done
