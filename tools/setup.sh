#!/usr/bin/env bash
# Installs everything Chroma Meter needs to build, test and run, from Debian
# packages. Safe to run again: packages already present are left as they are.
set -euo pipefail

packages=(
  # build
  cmake g++ ninja-build pkg-config clang-format
  # libraries
  qt6-base-dev qt6-qpa-plugins libhidapi-dev libusb-1.0-0-dev libeigen3-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # CIE 1931 2-degree observer and CIE illuminant spectra (CGATS text files)
  colord-data
  # "Courier New" stand-in for the value labels
  fonts-liberation
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
