#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# move-base.sh [REPO]: moves the text utilities from engine/base/ to a top-level base/, below the
# database and the engine that both use them: `git mv`, then every #include "engine/base/..."
# and every CMake reference to the folder rewritten, and the README's layout table line. Runs only
# on a clean working tree, so the move can be committed on its own; on a tree where base/ is
# already in place it changes nothing. Build and commit afterwards.
set -euo pipefail
repo=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$repo"

if [[ ! -d engine/base && -d base ]]; then
  echo "move-base: base/ is in place already; nothing to do"
  exit 0
fi
[[ -d engine/base ]] || { echo "move-base: no engine/base/ in $repo" >&2; exit 1; }
[[ ! -e base ]] || { echo "move-base: base/ exists beside engine/base/; move by hand" >&2; exit 1; }
if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
  echo "move-base: the working tree has changes; commit or stash them first" >&2
  exit 1
fi

git mv engine/base base

# Sources: the include paths. Every tracked file that names them, whatever its language.
git grep -lz -e '"engine/base/' -- ':!scripts/move-base.sh' ':!tests/install/*' | while IFS= read -r -d '' file; do
  sed -i 's|"engine/base/|"base/|g' -- "$file"
done
# CMake: the folder in the list of subsystems and the paths of the sources other targets compile.
git ls-files -z -- 'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake' | while IFS= read -r -d '' file; do
  sed -i -E 's#(^|[[:space:](/"])engine/base([/[:space:])"]|$)#\1base\2#g' -- "$file"
done
# The README's layout table.
if [[ -f README.md ]]; then
  sed -i 's#^| `engine/base/` | \(.*\) |$#| `base/` | \1, below the database and the engine |#' README.md
fi

left=$(git grep -n 'engine/base' -- ':!scripts/move-base.sh' ':!tests/install/*' || true)
if [[ -n $left ]]; then
  echo "move-base: still naming engine/base (look at these by hand):" >&2
  echo "$left" >&2
fi
git add -u
echo "move-base: engine/base/ is now base/; build, then commit"
