#!/usr/bin/env bash
# Configures and builds the whole project in ./build (Release, Ninja, ccache when present).
# Usage: scripts/build.sh [extra cmake --build arguments, e.g. --target name]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QVR_BUILD_DIR:-$root/build}"
export CCACHE_BASEDIR="$root"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" "$@"
