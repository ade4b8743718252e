#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# destdir_test.sh BUILD_DIR PREFIX: installs BUILD_DIR below a temporary DESTDIR and runs what was
# installed there, with nothing of the build tree or the caller's environment to lean on.
set -euo pipefail
build=$1
prefix=$2
stage=$(mktemp -d "${TMPDIR:-/tmp}/lexmira-destdir.XXXXXX")
trap 'rm -rf "$stage"' EXIT
failures=0
cyrillic() { LC_ALL=C.UTF-8 grep -qP '\p{Cyrillic}' <<<"$1"; }
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

DESTDIR=$stage cmake --install "$build" >"$stage/install.log" || {
  cat "$stage/install.log" >&2
  exit 1
}
root=$stage$prefix
cli=$root/bin/lexmira-cli
# What a user's fresh login has: no build tree on any path, a home of its own.
mkdir -p "$stage/home"
clean=(env -i PATH=/usr/bin:/bin HOME="$stage/home" LANG=C.UTF-8)

for file in bin/lexmira bin/lexmira-cli share/applications/lexmira.desktop \
  share/metainfo/org.norvane.lexmira.metainfo.xml share/mime/packages/lexmira.xml \
  share/man/man1/lexmira.1.gz share/man/man1/lexmira-cli.1.gz share/lexmira/COPYING \
  share/lexmira/manual/index.html share/bash-completion/completions/lexmira-cli \
  share/icons/hicolor/48x48/apps/lexmira.png share/icons/hicolor/256x256/apps/lexmira.png \
  share/doc/lexmira/copyright share/lexmira/pipeline/import/lexicon_build.py \
  share/lexmira/pipeline/lexicon/attributes.tsv; do
  [[ -f $root/$file ]] || fail "$file is not installed"
done
[[ ! -e $root/bin/DATA && ! -e $root/bin/Filter ]] || fail "DATA/ or Filter/ installed beside the executables"
data=$(find "$stage" -type d -name DATA -path '*/lib/lexmira/DATA')
[[ -n $data && -f $data/ATTRS.DAT && -f $data/COPYING ]] || fail "no data set with its COPYING below var/lib/lexmira"

# Each icon is a PNG of its folder's size (the width and height of its IHDR chunk).
for size in 16 22 24 32 48 64 128 256; do
  icon=$root/share/icons/hicolor/${size}x${size}/apps/lexmira.png
  dims=$(od -An -tu1 -j16 -N8 "$icon" 2>/dev/null | tr -s ' ' | sed 's/^ //')
  [[ $dims == "0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))" ]] ||
    fail "$icon is not ${size}x${size} ($dims)"
done

# The installed translator finds the installed data set and plug-ins.
out=$(echo "The house is big." | "${clean[@]}" "$cli" translate) || fail "translate exited with $?"
cyrillic "$out" || fail "translate printed no Bulgarian: '$out'"
out=$(printf '1\n00:00:01,000 --> 00:00:02,000\nThe house.\n' >"$stage/in.srt"
  "${clean[@]}" "$cli" translate "$stage/in.srt") || fail "translate of a .srt exited with $?"
[[ $out == *"00:00:01,000 --> 00:00:02,000"* ]] && cyrillic "$out" ||
  fail "the subtitle filter was not found: '$out'"
filters=$("${clean[@]}" "$cli" filters) || fail "filters exited with $?"
for name in libsrtfilter.so libsubfilter.so libtxtfilter.so; do
  [[ $filters == *"$name"* ]] || fail "filters does not list $name: '$filters'"
done

# GNU conventions: --help and --version on standard output with status 0, a usage error 2.
"${clean[@]}" "$cli" --version >"$stage/version" 2>"$stage/err" || fail "--version exited with $?"
[[ $(head -1 "$stage/version") =~ ^lexmira-cli\ \(Lexmira\)\ [0-9]+\.[0-9]+ ]] ||
  fail "--version's first line: $(head -1 "$stage/version")"
grep -q 'GPLv3+' "$stage/version" || fail "--version names no licence"
"${clean[@]}" "$cli" --help >"$stage/help" 2>"$stage/err" || fail "--help exited with $?"
for word in translate lookup serve filters glossary --version; do
  grep -q -- "$word" "$stage/help" || fail "--help does not mention $word"
done
[[ ! -s $stage/err ]] || fail "--help or --version wrote to standard error"
"${clean[@]}" "$cli" translate --help >"$stage/help" || fail "translate --help exited with $?"
grep -q -- '--encoding' "$stage/help" || fail "translate --help lacks its options"
status=0
"${clean[@]}" "$cli" frobnicate 2>"$stage/err" || status=$?
[[ $status == 2 ]] && grep -q "Try 'lexmira-cli --help'" "$stage/err" || fail "an unknown command: status $status"

# Without its data set the installed translator says which file it misses, and fails.
mv "$data" "$data.away"
status=0
echo "house" | "${clean[@]}" "$cli" translate >/dev/null 2>"$stage/err" || status=$?
[[ $status == 1 ]] && grep -q 'DATA' "$stage/err" || fail "no data set: status $status, '$(cat "$stage/err")'"
mv "$data.away" "$data"

# The validators of the desktop's own formats.
desktop-file-validate "$root/share/applications/lexmira.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/share/metainfo/org.norvane.lexmira.metainfo.xml" >"$stage/as" ||
  { cat "$stage/as" >&2; fail "appstreamcli validate"; }
for page in lexmira lexmira-cli; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/share/man/man1/$page.1.gz" \
    >/dev/null 2>"$stage/man" || fail "man $page exited with $?"
  [[ ! -s $stage/man ]] || { cat "$stage/man" >&2; fail "man --warnings for $page"; }
done
# The completion, as bash-completion runs it: the words typed so far, the last one being completed.
completion=$root/share/bash-completion/completions/lexmira-cli
complete_words() {
  bash -c 'source /usr/share/bash-completion/bash_completion && source "$0" &&
    COMP_WORDS=("$@") && COMP_CWORD=$(($# - 1)) && COMP_LINE="$*" && COMP_POINT=${#COMP_LINE} &&
    _lexmira_cli lexmira-cli "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}" && echo "${COMPREPLY[*]}"' \
    "$completion" "$@"
}
while IFS='|' read -r typed expected; do
  read -ra words <<<"$typed"
  [[ $typed == *' ' ]] && words+=("")
  got=$(complete_words "${words[@]}") || true
  [[ $got == "$expected" ]] || fail "completing '$typed' gives '$got', not '$expected'"
done <<'CASES'
lexmira-cli tr|translate
lexmira-cli --v|--version
lexmira-cli translate --to |bg en
lexmira-cli translate --enc|--encoding
lexmira-cli translate --filter |srt sub txt
lexmira-cli lookup --ui |en bg
lexmira-cli glossary |list add remove --file
lexmira-cli glossary add bat бухалка |noun verb adj adv name
CASES
# The subtitle types, compiled as the desktop compiles them: each extension names its type.
update-mime-database "$root/share/mime" 2>"$stage/mime" || { cat "$stage/mime" >&2; fail "update-mime-database"; }
for glob in 'application/x-subrip:\*.srt' 'text/x-microdvd:\*.sub'; do
  grep -q "^$glob$" "$root/share/mime/globs" || fail "no $glob in the compiled types"
done
grep -q '^MimeType=.*application/x-subrip;.*text/x-microdvd;' "$root/share/applications/lexmira.desktop" ||
  fail "the desktop entry does not open the subtitle types"

exit $((failures > 0))
