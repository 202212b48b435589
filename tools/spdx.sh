#!/usr/bin/env bash
# Puts the licence header on every C++ source and header, CMake file and shell
# script under version control that lacks it, as its first lines (after a
# script's #! line):
#   // SPDX-License-Identifier: GPL-3.0-or-later
#   // Copyright (C) 2026-2027 The Chroma Meter developers
# ("#" in place of "//" in CMake files and scripts). Files that have an SPDX
# line in their first lines are left as they are, so it is safe to run again.
# With --check it changes nothing, lists the files that lack the header and
# exits 1 if there are any.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
licence="SPDX-License-Identifier: GPL-3.0-or-later"
copyright="Copyright (C) 2026-2027 The Chroma Meter developers"
check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *)
    echo "usage: tools/spdx.sh [--check]" >&2
    exit 2
    ;;
esac

# The files the header belongs in: C++, CMake, and shell scripts by name or
# by their #! line.
files() {
  git ls-files '*.cpp' '*.h' '*.hpp' '*CMakeLists.txt' '*.cmake' '*.sh'
  git ls-files | while IFS= read -r f; do
    case "$f" in *.cpp | *.h | *.hpp | *CMakeLists.txt | *.cmake | *.sh) continue ;; esac
    [ -f "$f" ] || continue
    if head -n 1 "$f" | grep -Eq '^#!.*\b(ba|da|z)?sh\b'; then echo "$f"; fi
  done
}

has_header() { head -n 5 "$1" | grep -q 'SPDX-License-Identifier:'; }

missing=0
while IFS= read -r f; do
  [ -f "$f" ] || continue # listed in the index but removed from the work tree
  if has_header "$f"; then continue; fi
  missing=$((missing + 1))
  if [ "$check" = "1" ]; then
    echo "$f"
    continue
  fi
  case "$f" in
    *.cpp | *.h | *.hpp) mark="//" ;;
    *) mark="#" ;;
  esac
  tmp="$(mktemp "$f.spdx.XXXXXX")"
  {
    if head -n 1 "$f" | grep -q '^#!'; then
      head -n 1 "$f"
      printf '%s %s\n%s %s\n' "$mark" "$licence" "$mark" "$copyright"
      tail -n +2 "$f"
    else
      printf '%s %s\n%s %s\n' "$mark" "$licence" "$mark" "$copyright"
      cat "$f"
    fi
  } >"$tmp"
  # keep the file's mode (scripts stay executable)
  chmod --reference="$f" "$tmp"
  mv "$tmp" "$f"
done < <(files | sort -u)

if [ "$check" = "1" ]; then
  if [ "$missing" -gt 0 ]; then
    echo "spdx: $missing files lack the licence header (run bash tools/spdx.sh)"
    exit 1
  fi
  echo "spdx: every file has the licence header"
  exit 0
fi
echo "spdx: header added to $missing files"
