#!/usr/bin/env bash
# Sets up the machine, builds Chroma Meter and starts it on the simulated
# evaluation card. Arguments are passed on (for example --simulate=A@200lx,
# or --help); with a real card attached, run build/src/app/chroma-meter
# without --simulate.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/setup.sh" >&2
build="${CHROMA_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja >&2
cmake --build "$build" -j"$(nproc)" --target chroma-meter chroma-calc >&2
if [ $# -eq 0 ]; then set -- --simulate; fi
exec "$build/src/app/chroma-meter" "$@"
