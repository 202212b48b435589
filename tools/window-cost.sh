#!/usr/bin/env bash
# What the main window costs while it measures, beside its yardstick: the
# program on the simulated card and a plain window of 23 labels rewritten ten
# times a second run side by side under one virtual X server; after a warm-up
# the CPU time each process spends over the same span is read from /proc.
#   tools/window-cost.sh [SECONDS] [VIEW...]
# SECONDS defaults to 60, VIEW to "uv xy bars minimised". Prints, per view,
# the program's and the yardstick's share of a core and their ratio.
# Needs Debian's xvfb, openbox and xdotool (a window manager minimises the
# window); a release build with the bench targets (-DCHROMA_BUILD_BENCH=ON).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${CHROMA_BUILD_DIR:-$root/build}"
span="${1:-60}"
shift || true
views=("$@")
if [ ${#views[@]} -eq 0 ]; then views=(uv xy bars minimised); fi
cmake --build "$build" --target chroma-meter yardstick_window >/dev/null

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
config="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$config"
}
trap cleanup EXIT
sleep 1
export DISPLAY="$display" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$config"
openbox >/dev/null 2>&1 &
pids+=($!)
wm=$!
sleep 1
hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

printf '%-10s %10s %10s %7s\n' view program yardstick ratio
for view in "${views[@]}"; do
  shown="$view"
  if [ "$view" = minimised ]; then shown=bars; fi
  "$build/src/app/chroma-meter" --simulate=D65@500lx --display="$shown" >/dev/null 2>&1 &
  program=$!
  "$build/bench/yardstick_window" >/dev/null 2>&1 &
  yardstick=$!
  pids=("$wm" "$program" "$yardstick")
  sleep 5
  if [ "$view" = minimised ]; then
    for w in $(xdotool search --pid "$program" 2>/dev/null); do xdotool windowminimize "$w" 2>/dev/null || true; done
    sleep 2
  fi
  p0=$(ticks "$program"); y0=$(ticks "$yardstick")
  sleep "$span"
  p1=$(ticks "$program"); y1=$(ticks "$yardstick")
  kill "$program" "$yardstick" 2>/dev/null || true
  wait "$program" "$yardstick" 2>/dev/null || true
  awk -v p=$((p1 - p0)) -v y=$((y1 - y0)) -v hz="$hz" -v s="$span" -v v="$view" 'BEGIN {
    pc = 100 * p / hz / s; yc = 100 * y / hz / s;
    printf "%-10s %9.2f%% %9.2f%% %7.2f\n", v, pc, yc, (y > 0 ? p / y : 0) }'
done
