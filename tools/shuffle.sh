#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Chroma Meter developers
# Runs every test binary of a build directly, each test binary in one process
# with its tests in random order, so that a test that leans on state another
# test left behind fails here (ctest runs each test in a process of its own,
# which hides that).
#   CHROMA_BUILD_DIR       build folder (default: build), built with tests
#   CHROMA_SHUFFLE_SEED    first random seed (default 1: repeatable; 0 = random)
#   CHROMA_SHUFFLE_REPEAT  orders per binary (default 2)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${CHROMA_BUILD_DIR:-$root/build}"
seed="${CHROMA_SHUFFLE_SEED:-1}"
repeat="${CHROMA_SHUFFLE_REPEAT:-2}"
export QT_QPA_PLATFORM=offscreen
failed=()
while IFS= read -r binary; do
  [ -n "$binary" ] || continue
  log="$(mktemp)"
  # each binary runs in its own folder, where its data files were copied
  if (cd "$(dirname "$binary")" && "$binary" --gtest_shuffle --gtest_random_seed="$seed" \
      --gtest_repeat="$repeat" --gtest_brief=1) >"$log" 2>&1; then
    echo "shuffle: $(basename "$binary") passed"
  else
    tail -n 40 "$log"
    echo "shuffle: $(basename "$binary") FAILED (seed $seed)"
    failed+=("$(basename "$binary")")
  fi
  rm -f "$log"
done <"$build/test-binaries.txt"
if [ ${#failed[@]} -ne 0 ]; then
  echo "shuffle: failed in ${failed[*]}"
  exit 1
fi
echo "shuffle: every order passed"
