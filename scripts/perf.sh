#!/usr/bin/env bash
# Measures the game against the floor (an empty GL window) in a virtual X display (Mesa's
# software GL): frames with a ball in flight on a 15-container level, the player at rest on three
# screens, time to the first frame (also on an empty driver shader cache) and peak memory; then
# times the level check. Builds nothing: it needs build/tools/renderbench/renderbench and
# build/tools/levelcheck/levelcheck (BALLSORT_BUILD names another build folder). Extra arguments
# go to renderbench (--frames N, --starts N, --rest-starts N, --cold-starts N).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BALLSORT_BUILD:-build}
bench=$build/tools/renderbench/renderbench
levelcheck=$build/tools/levelcheck/levelcheck
for tool in "$bench" "$levelcheck"; do
  if [ ! -x "$tool" ]; then
    echo "perf: $tool is missing; build first" >&2
    exit 2
  fi
done
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1400x24" "$bench" "$@"
echo
echo "Level check (200 levels and 3,000 random boards, on $(nproc) cores):"
"$levelcheck" --quiet | tail -n 2
