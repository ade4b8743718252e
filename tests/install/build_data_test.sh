#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# build_data_test.sh BUILD_DIR PREFIX: installs BUILD_DIR below a temporary DESTDIR and builds a
# data set with the installed pipeline, as the Debian package's postinst does, into a folder of
# its own; the installed translator then translates with it.
set -euo pipefail
build=$1
prefix=$2
stage=$(mktemp -d "${TMPDIR:-/tmp}/lexmira-build-data.XXXXXX")
trap 'rm -rf "$stage"' EXIT

DESTDIR=$stage cmake --install "$build" >/dev/null
root=$stage$prefix
clean=(env -i PATH=/usr/bin:/bin HOME="$stage" LANG=C.UTF-8)
home=$stage/state
# An older set in the way, which the new one replaces whole.
mkdir -p "$home/DATA"
echo stale >"$home/DATA/OLD.DAT"

"${clean[@]}" "$root/libexec/lexmira/lexmira-build-data" "$home" >"$stage/log" 2>&1 || {
  tail -20 "$stage/log" >&2
  echo "FAIL: lexmira-build-data exited with an error" >&2
  exit 1
}
status=0
[[ -f $home/DATA/ATTRS.DAT && -f $home/DATA/interface.dat ]] || { echo "FAIL: no data set" >&2; status=1; }
[[ ! -e $home/DATA/OLD.DAT ]] || { echo "FAIL: the older set was not replaced" >&2; status=1; }
cmp -s "$home/DATA/COPYING" "$root/share/lexmira/COPYING" || { echo "FAIL: no COPYING beside it" >&2; status=1; }
leftovers=$(find "$home" -mindepth 1 -maxdepth 1 ! -name DATA)
[[ -z $leftovers ]] || { echo "FAIL: left behind: $leftovers" >&2; status=1; }
# The same set as the build's own: the pipeline gives the same output every time.
for file in "$build"/bin/DATA/*; do
  name=$(basename "$file")
  cmp -s "$file" "$home/DATA/$name" || { echo "FAIL: $name differs from the build's" >&2; status=1; }
done
out=$(echo "The house is big." | "${clean[@]}" "$root/bin/lexmira-cli" translate --data "$home") ||
  { echo "FAIL: translate with the new set" >&2; status=1; }
LC_ALL=C.UTF-8 grep -qP '\p{Cyrillic}' <<<"$out" || { echo "FAIL: no Bulgarian: $out" >&2; status=1; }

exit $status
