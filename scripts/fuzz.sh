#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer harnesses of fuzz/ with clang into the given build directory and runs each
# for the given number of seconds on its seed corpus (fuzz/corpus/NAME, plus the files of a small
# compiled data set for the data-file and store harnesses). A crash, a leak, a time-out or memory
# past the limit fails the run; the input that caused it is kept in BUILD/fuzz/artifacts/.
#   scripts/fuzz.sh BUILD SECONDS
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build-fuzz}
seconds=${2:-60}
jobs=${JOBS:-$(nproc)}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DLEXMIRA_FUZZ=ON -DLEXMIRA_BUILD_DATA=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs" --target lexmira_fuzzers lexmira-datac

work=$build/fuzz/work
artifacts=$build/fuzz/artifacts
rm -rf "$work"
mkdir -p "$work" "$artifacts"

# Seeds for the data harnesses: every file of a small data set, the store harness's with the
# byte that picks the file in front.
data=$work/program
"$build/bin/lexmira-datac" "$root/tests/translation/data" "$data/" >/dev/null
mkdir -p "$work/data_file_fuzzer" "$work/store_fuzzer"
index=0
while read -r name; do
  [[ -f $data/DATA/$name ]] || { index=$((index + 1)); continue; }
  cp "$data/DATA/$name" "$work/data_file_fuzzer/$name"
  { printf "\\$(printf '%03o' "$index")"; cat "$data/DATA/$name"; } >"$work/store_fuzzer/$name"
  index=$((index + 1))
done < <(sed -n 's/^ *{"\([^"]*\)".*/\1/p' "$root/database/file_set.h" | sed 's/.*[\\/]//')

failed=()
for fuzzer in "$build"/fuzz/*_fuzzer; do
  name=$(basename "$fuzzer")
  corpus=$work/$name
  mkdir -p "$corpus"
  [[ -d $root/fuzz/corpus/$name ]] && cp "$root/fuzz/corpus/$name"/* "$corpus/"
  log=$work/$name.log
  if "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 -print_final_stats=1 \
       -artifact_prefix="$artifacts/$name-" "$corpus" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$name: ${runs:-0} runs in ${seconds} s, nothing found"
  else
    echo "$name: FAILED, see $log"
    grep -E 'ERROR|SUMMARY' "$log" | head -3
    failed+=("$name")
  fi
done
((${#failed[@]} == 0)) || { echo "fuzzing found faults in: ${failed[*]}"; exit 1; }
