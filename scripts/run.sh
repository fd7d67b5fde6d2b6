#!/usr/bin/env bash
# Installs the dependencies, builds the player and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default
cmake --build --preset default --target ballsort
exec build/ballsort "$@"
