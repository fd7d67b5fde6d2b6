#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs the tests and the level check.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
ctest --preset default -j2
if [ -x scripts/levelcheck.sh ]; then
  scripts/levelcheck.sh
fi
