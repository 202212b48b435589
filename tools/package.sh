#!/usr/bin/env bash
# Checks the desktop file and the AppStream metadata, builds the Debian package
# from a build folder (tools/test.sh builds it) and, when run as root,
# installs it and runs the installed programs.
#   CHROMA_BUILD_DIR  build folder (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${CHROMA_BUILD_DIR:-$root/build}"
desktop-file-validate "$root/data/desktop/org.chromameter.ChromaMeter.desktop"
appstreamcli validate --no-net "$root/data/desktop/org.chromameter.ChromaMeter.metainfo.xml"
(cd "$build" && cpack -G DEB)
deb="$(ls -t "$build"/chroma-meter_*.deb | head -n 1)"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
if [ "$(id -u)" -ne 0 ]; then
  echo "package: $deb built (not installed: not root)"
  exit 0
fi
dpkg -i "$deb"
/usr/bin/chroma-meter --version
/usr/bin/chroma-calc xy 0.3127 0.3290
# the installed program finds its shipped calibration file
(cd /tmp && QT_QPA_PLATFORM=offscreen /usr/bin/chroma-meter --simulate --headless --count 2)
echo "package: $deb installed and runs"
