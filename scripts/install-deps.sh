#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with (clang, its sanitizer and
# libFuzzer runtimes and llvm-symbolizer are for the fuzz preset).
# Runs apt-get update first when something is missing; asks for root through sudo only
# when not root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev sqlite3 nlohmann-json3-dev libtweeny-dev libglm-dev
  libsdl2-dev libsdl2-ttf-dev libpng-dev libepoxy-dev
  libfontconfig-dev fonts-noto-cjk
  xvfb xauth
  clang libclang-rt-14-dev llvm
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "All build dependencies are installed."
  exit 0
fi

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
"${as_root[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
