#!/usr/bin/env bash
# The translator's main job: the desktop program when there is a display, otherwise the command
# line on the example text.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# With a display to show it on, the desktop program, on the data set compiled from data/ into its
# program directory (again whenever a source file is newer than the compiled interface texts).
if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} && -x $build/bin/lexmira ]]; then
  texts=$build/bin/DATA/interface.dat
  if [[ ! -f $texts || -n $(find "$root/data" -type f -newer "$texts" -print -quit) ]]; then
    "$build/bin/lexmira-datac" "$root/data" "$build/bin"
  fi
  exec "$build/bin/lexmira"
fi
"$build/bin/lexmira-cli" --help
