#!/usr/bin/env bash
# Readings per second a headless run reaches on the simulated card at each
# speed position when asked to read as fast as it can (--interval 0.001):
# one run of a few seconds per speed, the rate taken from the time_s column
# of its lines (wall clock, start-up left out). Prints a Markdown table.
#
#   tools/headless-rate.sh [seconds per speed, default 5] [light, default the
#                          simulated card's own, e.g. D65@5lx] [speeds, default
#                          "0 1 2 3 4 5"]
#
# CHROMA_METER names the program to measure; without it the program is built
# in ${CHROMA_BUILD_DIR:-build} (configured as RelWithDebInfo when new).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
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

conversions=("100 ms" "25 ms" "6 ms" "1.5 ms" "400 us" "100 us")
captions=(1x 4x 16x 64x 256x 1024x)
echo "| --speed | slider | conversion | readings/s | ms per reading |"
echo "|--------:|-------:|-----------:|-----------:|---------------:|"
for speed in $speeds; do
    # The run is ended by SIGTERM; every line it wrote is whole.
    timeout -s TERM "${seconds}s" "$exe" "--simulate${light:+=$light}" --headless --speed "$speed" \
        --interval 0.001 >"$out" 2>/dev/null || true
    awk -F, -v speed="$speed" -v caption="${captions[$speed]}" \
        -v conversion="${conversions[$speed]}" '
        NR == 2 { first = $1 }
        NR > 1 { last = $1; n++ }
        END {
            if (n < 2 || last <= first) {
                printf "| %d | %s | %s | - | - |\n", speed, caption, conversion
                exit
            }
            rate = (n - 1) / (last - first)
            printf "| %d | %s | %s | %.0f | %.3f |\n", speed, caption, conversion, rate, 1000 / rate
        }' "$out"
done
