#!/usr/bin/env bash
# Sets up the machine, builds Chroma Meter and runs it. Arguments are passed on.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/setup.sh" >&2
build="${CHROMA_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja >&2
cmake --build "$build" -j"$(nproc)" --target chroma-calc >&2
exec "$build/src/calc/chroma-calc" "$@"
