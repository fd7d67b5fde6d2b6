#!/usr/bin/env bash
# Proves the packaged level tables and the random-level generator: every level must follow the
# level rules and have a solution. Exits non-zero when one does not. Extra arguments go to the
# tool (see build/tools/levelcheck/levelcheck --help).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/CMakeCache.txt ]; then
  cmake --preset default
fi
cmake --build build --target levelcheck
build/tools/levelcheck/levelcheck --quiet "$@"
