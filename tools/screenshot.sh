#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Chroma Meter developers
# Takes a screenshot of the main window running on the simulated card under a
# virtual X server, for the README.
#   tools/screenshot.sh [OUT.png] [VIEW] [LIGHT]
# VIEW is bars (default), xy or uv; LIGHT a simulated light (D65@500lx).
# CHROMA_SCREENSHOT_STATE=maximised or full-screen runs a window manager
# (openbox) on the virtual screen and maximises the window through it, or
# presses F11 in it, before the picture is taken.
# Needs Debian's xvfb, imagemagick and x11-utils, and for a state openbox,
# wmctrl and xdotool (installed here if missing).
#   tools/screenshot.sh --sizes [FOLDER]
# pictures every window on the offscreen platform at three screens, 1366x768,
# 1920x1080 and 3840x2160 with scale 2 (the main window also in the uv view,
# maximised and on the full screen), as NAME-WIDTHxHEIGHT.png in FOLDER
# (docs/screens); it fails when a window opens larger than its screen.
#   tools/screenshot.sh --windows [FOLDER]
# pictures the calibration editor (on the simulated card) and the white point
# window at their default sizes instead, as calibration-editor.png and
# white-point-window.png in FOLDER (docs), and checks that the white point
# window's full-screen patch fills the screen; then the main window maximised
# on a 1600x1000 screen in the xy view, as main-window-maximised.png. This
# needs no X server (run it with DISPLAY set and QT_QPA_PLATFORM=xcb to try a
# real one).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${CHROMA_BUILD_DIR:-$root/build}"
if [ "${1:-}" = "--sizes" ]; then
  cmake --build "$build" --target app_screen_pictures >/dev/null
  for screen in 1366x768 1920x1080 3840x2160@2; do
    QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$build/tests/app/app_screen_pictures" \
      "${2:-$root/docs/screens}" "$screen"
  done
  exit 0
fi
if [ "${1:-}" = "--windows" ]; then
  cmake --build "$build" --target ui_window_pictures app_window_pictures >/dev/null
  QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$build/tests/ui/ui_window_pictures" "${2:-$root/docs}"
  QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$build/tests/app/app_window_pictures" "${2:-$root/docs}"
  exit 0
fi
out="${1:-$root/docs/main-window.png}"
view="${2:-bars}"
light="${3:-D65@500lx}"
state="${CHROMA_SCREENSHOT_STATE:-normal}"
needed=(xvfb imagemagick x11-utils)
if [ "$state" != normal ]; then needed+=(openbox wmctrl xdotool); fi
for p in "${needed[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    SUDO=""; if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${needed[@]}"
    break
  fi
done
cmake --build "$build" --target chroma-meter >/dev/null
display=":$((90 + RANDOM % 9))"
Xvfb "$display" -screen 0 1600x1000x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $program $xvfb 2>/dev/null || true' EXIT
sleep 1
# a settings folder of its own: the picture shows the window as it first opens,
# whatever earlier runs remembered, and the user's settings stay as they were
config="$(mktemp -d)"
trap 'kill $program $xvfb 2>/dev/null || true; rm -rf "$config"' EXIT
wm=""
if [ "$state" != normal ]; then
  DISPLAY="$display" openbox >/dev/null 2>&1 &
  wm=$!
  trap 'kill $program $wm $xvfb 2>/dev/null || true; rm -rf "$config"' EXIT
  sleep 1
fi
DISPLAY="$display" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$config" \
  "$build/src/app/chroma-meter" --simulate="$light" --display="$view" &
program=$!
sleep "${CHROMA_SCREENSHOT_WAIT:-4}"
case "$state" in
  normal)
    # No window manager: the main window sits on the bare root window; take
    # the screen and trim the empty background around the window.
    DISPLAY="$display" import -window root -trim +repage "$out"
    ;;
  maximised)
    DISPLAY="$display" wmctrl -r "Chroma Meter:" -b add,maximized_vert,maximized_horz
    sleep 2
    DISPLAY="$display" import -window root "$out"
    ;;
  full-screen)
    window=$(DISPLAY="$display" xdotool search --sync --name "^Chroma Meter:" | head -n 1)
    DISPLAY="$display" xdotool windowactivate --sync "$window" key F11
    sleep 2
    DISPLAY="$display" import -window root "$out"
    ;;
  *)
    echo "screenshot: CHROMA_SCREENSHOT_STATE is normal, maximised or full-screen" >&2
    exit 2
    ;;
esac
echo "screenshot: $out"
