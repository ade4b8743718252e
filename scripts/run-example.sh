#!/usr/bin/env bash
# The translator's main job from the command line, on the example text.
set -euo pipefail
build=${1:-build}
"$build/bin/lexmira-cli" --help
