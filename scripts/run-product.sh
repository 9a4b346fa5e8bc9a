#!/usr/bin/env bash
# Sets up the machine, builds the product and runs it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" --target qvr_describe
build="${QVR_BUILD_DIR:-$root/build}"
"$build/tools/qvr_describe"
