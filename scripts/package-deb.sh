#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# package-deb.sh BUILD_DIR: makes the Debian package from a build configured for /usr (make deb
# does both) and checks it: its control fields with dpkg-deb, its contents with lintian, which
# must report no error.
set -euo pipefail
build=${1:?usage: package-deb.sh BUILD_DIR}
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/lexmira_*_*.deb | head -1)
dpkg-deb --info "$deb"
echo "lintian $deb"
lintian --tag-display-limit 0 "$deb" | tee "$build/lintian.txt"
if grep -q '^E: ' "$build/lintian.txt"; then
  echo "lintian reports errors for $deb" >&2
  exit 1
fi
echo "made $deb"
