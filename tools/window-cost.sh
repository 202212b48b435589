#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Chroma Meter developers
# What the main window costs while it measures, beside its yardstick: the
# program on the simulated card and a plain window of 23 labels rewritten ten
# times a second run side by side under one virtual X server with a window
# manager, each with settings of its own made fresh for it; after a warm-up
# the CPU time each process spends over the same span is read from /proc, and
# at its end each one's resident memory.
#
#   tools/window-cost.sh [SECONDS] [ROUNDS] [VIEW...]
#
# SECONDS per view and round (default 120), ROUNDS (default 3), VIEW one or
# more of
#   uv xy bars   the main window at its default size with that view shown
#   minimised    the bars view, the window minimised
#   chart        the bars view with the chart window open beside it
#   maximised    the bars view, the program and the yardstick both maximised
#                on a 3840x2160 screen
# (default all six). Each view of a round runs under its own X server; with
# CHROMA_COST_PARALLEL=1 the views of a round run at once (each pair still
# side by side on its own server), which a machine with a core per process
# to spare allows. Prints a line per view and round, then per view the
# median of the rounds' ratios with their spread, the program's and the
# yardstick's share of a core and their resident memory.
#
# CHROMA_METER names the program to measure (default the build's); the
# build (CHROMA_BUILD_DIR, default build) needs the bench targets
# (-DCHROMA_BUILD_BENCH=ON) for the yardstick. Needs Debian's xvfb, openbox
# and xdotool.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${CHROMA_BUILD_DIR:-$root/build}"
span="${1:-120}"
rounds="${2:-3}"
shift 2 || shift $# || true
views=("$@")
if [ ${#views[@]} -eq 0 ]; then views=(uv xy bars minimised chart maximised); fi
program_exe="${CHROMA_METER:-}"
if [ -z "$program_exe" ]; then
    cmake --build "$build" --target chroma-meter yardstick_window >/dev/null
    program_exe="$build/src/app/chroma-meter"
else
    cmake --build "$build" --target yardstick_window >/dev/null
fi
yardstick_exe="${CHROMA_YARDSTICK:-$build/bench/yardstick_window}"

work="$(mktemp -d)"
trap 'for p in $(cat "$work"/*.pids 2>/dev/null); do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
resident_mb() { awk '/^VmRSS:/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }

# One view, one round: prints "view round program% yardstick% ratio programMB yardstickMB".
measure() {
    local view="$1" round="$2" dir="$work/$1-$2"
    mkdir -p "$dir/program" "$dir/yardstick"
    local pids="$dir.pids"
    : >"$pids"
    local screen=1600x1000x24
    if [ "$view" = maximised ]; then screen=3840x2160x24; fi
    # A free display number: none in use has a lock file.
    local n display
    for n in $(shuf -i 100-999 -n 50); do
        if [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
    done
    Xvfb "$display" -screen 0 "$screen" -nolisten tcp >/dev/null 2>&1 &
    echo $! >>"$pids"
    sleep 1
    # The window manager; for the maximised view it maximises every normal
    # window it maps.
    local rc="$dir/rc.xml"
    {
        echo '<?xml version="1.0"?><openbox_config xmlns="http://openbox.org/3.4/rc">'
        if [ "$view" = maximised ]; then
            echo '<applications><application class="*" type="normal"><maximized>yes</maximized></application></applications>'
        fi
        echo '</openbox_config>'
    } >"$rc"
    DISPLAY="$display" openbox --config-file "$rc" >/dev/null 2>&1 &
    echo $! >>"$pids"
    sleep 1
    local shown="$view" extra=()
    case "$view" in
        minimised | chart | maximised) shown=bars ;;
    esac
    if [ "$view" = chart ]; then extra=(--show=chart); fi
    DISPLAY="$display" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$dir/program" \
        "$program_exe" --simulate=D65@500lx --display="$shown" "${extra[@]}" >/dev/null 2>&1 &
    local program=$!
    echo $program >>"$pids"
    DISPLAY="$display" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$dir/yardstick" \
        "$yardstick_exe" >/dev/null 2>&1 &
    local yardstick=$!
    echo $yardstick >>"$pids"
    sleep 5
    if [ "$view" = minimised ]; then
        for w in $(DISPLAY="$display" xdotool search --pid "$program" 2>/dev/null); do
            DISPLAY="$display" xdotool windowminimize "$w" 2>/dev/null || true
        done
    fi
    sleep 5
    local p0 y0 p1 y1 pm ym
    p0=$(ticks "$program")
    y0=$(ticks "$yardstick")
    sleep "$span"
    p1=$(ticks "$program")
    y1=$(ticks "$yardstick")
    pm=$(resident_mb "$program")
    ym=$(resident_mb "$yardstick")
    for p in $(tac "$pids"); do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    awk -v p=$((p1 - p0)) -v y=$((y1 - y0)) -v hz="$hz" -v s="$span" -v v="$view" -v r="$round" \
        -v pm="$pm" -v ym="$ym" 'BEGIN {
        printf "%s %d %.3f %.3f %.3f %s %s\n", v, r, 100 * p / hz / s, 100 * y / hz / s,
            (y > 0 ? p / y : 0), pm, ym }'
}

results="$work/results"
: >"$results"
printf '%-10s %5s %10s %10s %7s %10s %10s\n' view round program yardstick ratio program_MB yard_MB
for round in $(seq 1 "$rounds"); do
    if [ "${CHROMA_COST_PARALLEL:-0}" = 1 ]; then
        for view in "${views[@]}"; do measure "$view" "$round" >"$work/$view-$round.out" & done
        wait
        for view in "${views[@]}"; do cat "$work/$view-$round.out"; done
    else
        for view in "${views[@]}"; do measure "$view" "$round"; done
    fi | tee -a "$results" | awk '{ printf "%-10s %5d %9.2f%% %9.2f%% %7.2f %10s %10s\n", $1, $2, $3, $4, $5, $6, $7 }'
done

echo
echo "median of $rounds rounds of ${span} s (min-max):"
printf '%-10s %18s %22s %22s %16s %16s\n' view ratio program yardstick program_MB yard_MB
for view in "${views[@]}"; do
    grep "^$view " "$results" | awk -v v="$view" '
        function med(a, n,   i, j, t) {
            for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
            return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
        }
        function lo(a, n,   i, m) { m = a[1]; for (i = 2; i <= n; i++) if (a[i] < m) m = a[i]; return m }
        function hi(a, n,   i, m) { m = a[1]; for (i = 2; i <= n; i++) if (a[i] > m) m = a[i]; return m }
        { n++; r[n] = $5; p[n] = $3; y[n] = $4; pm[n] = $6; ym[n] = $7 }
        END {
            if (n == 0) exit
            printf "%-10s %6.2f (%.2f-%.2f) %7.2f%% (%.2f-%.2f) %7.2f%% (%.2f-%.2f) %6.1f (%.1f-%.1f) %6.1f (%.1f-%.1f)\n", v,
                med(r, n), lo(r, n), hi(r, n), med(p, n), lo(p, n), hi(p, n),
                med(y, n), lo(y, n), hi(y, n), med(pm, n), lo(pm, n), hi(pm, n),
                med(ym, n), lo(ym, n), hi(ym, n)
        }'
done
