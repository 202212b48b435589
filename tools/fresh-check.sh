#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Chroma Meter developers
# Proves the README's commands and CI on a fresh Debian 12 machine: makes a new
# Debian 12 root with debootstrap (nothing else installed), copies a clean
# clone of this repository's committed HEAD into it and runs there, as root
# with no display, what a newcomer would: git first (the README says so), the
# README's two commands with a plain CMake build between them, then .ci/run
# (which builds, checks, installs with apt and runs the package). Not part of
# CI; needs root and Debian's package mirror, and takes about 15 minutes on 5
# cores, most of it .ci/run. Each step's time goes to the log.
#   CHROMA_FRESH_DIR  work folder (default: build-fresh); the root is made
#                     anew in it on every run
#   CHROMA_FRESH_KEEP 1 keeps the root afterwards (default: removed)
set -euo pipefail
# One block, read whole before it runs: editing this file during a run does
# not change the run.
{
root="$(cd "$(dirname "$0")/.." && pwd)"
work="${CHROMA_FRESH_DIR:-$root/build-fresh}"
chroot_dir="$work/root"
log="$work/fresh-check.log"

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-check: run as root (debootstrap and chroot need it)" >&2
  exit 2
fi
if ! command -v debootstrap >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap
fi

# The Debian mirror this machine's apt uses (deb822 or one-line sources).
mirror=""
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  mirror="$(awk '/^URIs:/ && $2 !~ /security/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)"
fi
if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
  mirror="$(awk '$1 == "deb" && $2 !~ /security/ {print $2; exit}' /etc/apt/sources.list)"
fi
if [ -z "$mirror" ]; then
  echo "fresh-check: no Debian mirror found in this machine's apt sources" >&2
  exit 2
fi

mounts=()
cleanup() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[i]}" 2>/dev/null || true; done
  if [ "${CHROMA_FRESH_KEEP:-0}" != "1" ] && [ -d "$chroot_dir" ]; then
    rm -rf --one-file-system "$chroot_dir"
  fi
}
trap cleanup EXIT

mkdir -p "$work"
if [ -d "$chroot_dir" ]; then
  # a root left by an earlier run that was stopped: unmount what it left
  for m in dev/pts dev/shm dev proc sys; do umount -l "$chroot_dir/$m" 2>/dev/null || true; done
  rm -rf --one-file-system "$chroot_dir"
fi
: >"$log"
say() { echo "fresh-check: $*" | tee -a "$log"; }

# Runs one step, logging its output and its time.
step() {
  local name="$1"
  shift
  local start end
  start=$(date +%s)
  say "$name ..."
  if "$@" >>"$log" 2>&1; then
    end=$(date +%s)
    say "$name: passed in $((end - start)) s"
  else
    end=$(date +%s)
    say "$name: FAILED after $((end - start)) s (see $log)"
    exit 1
  fi
}

# Runs a command in the fresh root as root, with a clean environment and no
# display.
in_root() {
  chroot "$chroot_dir" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

total_start=$(date +%s)
step "debootstrap bookworm" debootstrap --arch="$(dpkg --print-architecture)" bookworm "$chroot_dir" "$mirror"
# the same package sources (and their settings) as this machine's apt
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  cp /etc/apt/sources.list.d/debian.sources "$chroot_dir/etc/apt/sources.list.d/"
  rm -f "$chroot_dir/etc/apt/sources.list"
fi
for conf in /etc/apt/apt.conf.d/*; do
  case "$(basename "$conf")" in
    docker-* | 01autoremove | 20packagekit | 50appstream) ;;
    *) if grep -q '^Acquire::' "$conf"; then cp "$conf" "$chroot_dir/etc/apt/apt.conf.d/"; fi ;;
  esac
done
cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
for m in proc sys dev dev/pts dev/shm; do
  mkdir -p "$chroot_dir/$m"
  case "$m" in
    proc) mount -t proc proc "$chroot_dir/proc" ;;
    sys) mount -t sysfs sysfs "$chroot_dir/sys" ;;
    dev/shm) mount -t tmpfs tmpfs "$chroot_dir/dev/shm" ;;
    *) mount --bind "/$m" "$chroot_dir/$m" ;;
  esac
  mounts+=("$chroot_dir/$m")
done

# a clean clone of the committed HEAD: nothing of this work tree's builds
step "clean clone" git clone -q --no-local --no-hardlinks "$root" "$chroot_dir/root/chroma-meter"
say "commit $(git -C "$chroot_dir/root/chroma-meter" log -1 --format='%h %s')"

# What a fresh machine needs first: git (the README says so; as root, no sudo).
step "apt-get install git" in_root sh -c \
  'apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends git ca-certificates'
# The README's two commands. With no display the program runs headless on the
# simulated card.
step "bash tools/run.sh" in_root sh -c \
  'cd /root/chroma-meter && QT_QPA_PLATFORM=offscreen bash tools/run.sh --simulate --headless --count 3'
# A plain CMake build with only what building and running needs installed
# (no GoogleTest, no Google Benchmark yet): the program alone.
step "plain cmake -B build && cmake --build build" in_root sh -c \
  'cd /root/chroma-meter && cmake -B build-plain && CMAKE_BUILD_PARALLEL_LEVEL=$(nproc) cmake --build build-plain && test -x build-plain/src/app/chroma-meter && ! dpkg -s libgtest-dev >/dev/null 2>&1'
step "bash tools/test.sh" in_root sh -c 'cd /root/chroma-meter && bash tools/test.sh'
step "bash .ci/run" in_root sh -c 'cd /root/chroma-meter && CI=true bash .ci/run </dev/null'
# the package .ci/run installed is there and runs
step "installed chroma-meter" in_root sh -c 'dpkg -s chroma-meter | grep -q "ok installed" && chroma-meter --version'

total_end=$(date +%s)
say "all passed in $((total_end - total_start)) s"
exit 0
}
