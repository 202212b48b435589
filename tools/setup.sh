#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Chroma Meter developers
# Installs everything Chroma Meter needs to build, test and run, from Debian
# packages (with --run: only what building and running the program needs).
# Safe to run again: packages already present are left as they are.
set -euo pipefail

# What building and running the program needs.
run_packages=(
  # make: a plain "cmake -B build" (no -G Ninja) generates Makefiles
  cmake g++ ninja-build make pkg-config
  # libraries
  qt6-base-dev qt6-qpa-plugins libhidapi-dev libusb-1.0-0-dev libeigen3-dev
  # the chart of readings over time, and its pictures as SVG
  qt6-charts-dev libqt6opengl6-dev qt6-svg-dev
  # CIE 1931 2-degree observer and CIE illuminant spectra (CGATS text files)
  colord-data
  # "Courier New" stand-in for the value labels
  fonts-liberation
  # lupdate and lrelease (the template of the texts to translate, the
  # translations) and their CMake package
  qt6-l10n-tools qt6-tools-dev
)
# What the tests, the checks, the fuzz targets and the package need on top.
test_packages=(
  clang-format
  # fuzz targets and the second compiler: clang with the libFuzzer runtime
  clang libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the Debian package (dpkg-buildflags, dpkg-shlibdeps), the checks of its
  # desktop file and metadata, and of the package itself
  dpkg-dev desktop-file-utils appstream lintian
  # CPack's Debian generator reads the programs' dependencies with file(1)
  file
)
packages=("${run_packages[@]}")
if [ "${1:-}" != "--run" ]; then packages+=("${test_packages[@]}"); fi

# Gives the logged-in user access to the evaluation card's two USB forms, on
# systems that run udev.
install_udev_rules() {
  local rules
  rules="$(dirname "$0")/udev/70-chroma-meter.rules"
  [ -d /etc/udev/rules.d ] || return 0
  # already in place: nothing to do
  if cmp -s "$rules" "/etc/udev/rules.d/$(basename "$rules")"; then return 0; fi
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo install -m 0644 "$rules" /etc/udev/rules.d/
  if command -v udevadm >/dev/null; then
    $sudo udevadm control --reload-rules || true
    $sudo udevadm trigger || true
  fi
  echo "setup: udev rules for the evaluation card installed"
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  install_udev_rules
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
install_udev_rules
