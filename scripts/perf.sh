#!/usr/bin/env bash
# Measures the drawn frame in a virtual X display (Mesa's software GL): the game on a
# 15-container level with a ball in flight against an empty GL window. Builds nothing: it needs
# build/tools/renderbench/renderbench (BALLSORT_BUILD names another build folder). Extra
# arguments go to renderbench (--frames N).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BALLSORT_BUILD:-build}
bench=$build/tools/renderbench/renderbench
if [ ! -x "$bench" ]; then
  echo "perf: $bench is missing; build first" >&2
  exit 2
fi
SDL_AUDIODRIVER=dummy exec xvfb-run -a -s "-screen 0 1280x1400x24" "$bench" "$@"
