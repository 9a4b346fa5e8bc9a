#!/usr/bin/env bash
# Sets up the machine, builds everything and runs all tests (under a virtual X display), then
# runs each fuzz target briefly.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build="${QVR_BUILD_DIR:-$root/build}"
jobs="$(nproc)"
cd "$build"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs" --timeout 1500

# The fuzz targets for 30 s each, in a clang build of their own (skipped without clang).
"$root/scripts/fuzz.sh" --seconds 30
