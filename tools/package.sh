#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Chroma Meter developers
# Checks the desktop file and the AppStream metadata, builds the programs with
# Debian's build flags (dpkg-buildflags: the hardening flags among them) in a
# build folder of their own, makes the Debian package with CPack, checks it
# with lintian (no error, no warning)and, when run as root, installs it with
# apt (which brings in what it depends on), runs the installed programs and
# leaves it installed.
#   CHROMA_PACKAGE_BUILD_DIR  build folder (default: build-package)
#   CHROMA_WARNINGS_AS_ERRORS ON to stop at a compiler warning (CI)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${CHROMA_PACKAGE_BUILD_DIR:-$root/build-package}"
desktop-file-validate "$root/data/desktop/org.chromameter.ChromaMeter.desktop"
appstreamcli validate --no-net "$root/data/desktop/org.chromameter.ChromaMeter.metainfo.xml"

# Debian's flags for a package build, all hardening features on. CMake reads
# CXXFLAGS and LDFLAGS but not CPPFLAGS (where _FORTIFY_SOURCE is), so they
# are given to it explicitly; build type None leaves the optimisation to them.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
cppflags="$(dpkg-buildflags --get CPPFLAGS)"
cxxflags="$(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_FLAGS="$cppflags $cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_COMPILE_WARNING_AS_ERROR="${CHROMA_WARNINGS_AS_ERRORS:-OFF}" \
  -DCHROMA_BUILD_TESTS=OFF -DCHROMA_BUILD_BENCH=OFF
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/chroma-meter_*.deb
(cd "$build" && cpack -G DEB)
deb="$(ls "$build"/chroma-meter_*.deb)"
dpkg-deb --field "$deb"

# Any error or warning fails; the overrides the package ships say why.
lintian --fail-on error,warning "$deb"
echo "package: lintian passed"

if [ "$(id -u)" -ne 0 ]; then
  echo "package: $deb built (not installed: not root)"
  exit 0
fi
# apt (not dpkg -i) brings in the dependencies a fresh machine lacks
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb"
/usr/bin/chroma-meter --version
/usr/bin/chroma-calc --version
/usr/bin/chroma-calc xy 0.3127 0.3290
# the completions the package installed load and answer
for program in chroma-meter chroma-calc; do
  bash --norc -c "source /usr/share/bash-completion/completions/$program && complete -p $program"
done
# the installed program finds its shipped calibration file
(cd /tmp && QT_QPA_PLATFORM=offscreen /usr/bin/chroma-meter --simulate --headless --count 2)
echo "package: $deb installed and runs"
