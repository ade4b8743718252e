#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's picture of the main window: the desktop program on a virtual X server, a
# sentence typed into its source box and translated into Bulgarian with the plain-text filter.
#
#   scripts/screenshot.sh [BUILD_DIR [OUTPUT.png]]
#
# The program runs from a program directory of its own (a copy of the executable and its filters,
# the data set compiled from data/ or from $DATA_SOURCE) with settings of its own, so the picture
# shows a fresh start in the default, Bulgarian, interface; with SWITCH=1 the language button at
# the right end of the menu bar is clicked first, for the English interface. Needs xvfb, xdotool,
# x11-apps (xwd) and netpbm, all in scripts/packages.txt.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
out=${2:-$root/docs/main-window.png}
source_dir=${DATA_SOURCE:-$root/data}
text=${TEXT:-"The weather is fine today. We are going to the sea."}
width=760
height=440
# The menu bar's height in the default style at the default font size.
MENU_HEIGHT=${MENU_HEIGHT:-24}

stage=$(mktemp -d)
xvfb=
app=
cleanup() {
  [[ -n $app ]] && kill "$app" 2>/dev/null
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$stage"
}
trap cleanup EXIT

cp "$build/bin/lexmira" "$stage/"
cp -r "$build/bin/Filter" "$stage/"
"$build/bin/lexmira-datac" "$source_dir" "$stage"
export XDG_CONFIG_HOME=$stage/config XDG_RUNTIME_DIR=$stage/run
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# A display number nobody uses.
number=90
while [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]]; do number=$((number + 1)); done
export DISPLAY=:$number
Xvfb "$DISPLAY" -screen 0 1024x640x24 -nolisten tcp >"$stage/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

"$stage/lexmira" >"$stage/lexmira.log" 2>&1 &
app=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Norvane Lexmira' | head -n 1)
xdotool windowmove "$window" 0 0 windowsize "$window" "$width" "$height"
sleep 1
if [[ ${SWITCH:-0} == 1 ]]; then
  xdotool mousemove --window "$window" $((width - 30)) $((MENU_HEIGHT / 2)) click 1
  sleep 1
fi

# The source box lies right below the menu bar, the tool panel below it; the translate button is
# the last one on the panel, 3 pixels from the right edge.
xdotool mousemove --window "$window" 200 60 click 1
xdotool type --delay 15 "$text"
panel_y=$((MENU_HEIGHT + 89 + 3 + 29 / 2))
xdotool mousemove --window "$window" $((width - 3 - 12)) "$panel_y" click 1
sleep "${WAIT:-4}"

mkdir -p "$(dirname "$out")"
xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng >"$out"
echo "wrote $out"
