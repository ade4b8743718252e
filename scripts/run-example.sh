#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The translator's main job: the desktop program when there is a display, otherwise the command
# line on the example text.
set -euo pipefail
build=${1:-build}

# With a display to show it on, the desktop program, on the data set the build compiled into its
# program directory.
if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} && -x $build/bin/lexmira ]]; then
  exec "$build/bin/lexmira"
fi

# Without one, the command line: an example sentence in each direction, Bulgarian (the default
# target) first.
translate() {
  local target=$1 sentence=$2
  printf '%s\n  -> %s\n' "$sentence" "$(printf '%s\n' "$sentence" | "$build/bin/lexmira-cli" translate --to "$target")"
}
translate bg "The young teacher reads a new book in the big room."
translate en "Моята сестра живее в малко село близо до морето."
