#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz and runs them on their seed corpora (tests/fuzz/corpus/<name>).
#
#   scripts/fuzz.sh                              every target for 30 s (the test command runs this)
#   scripts/fuzz.sh --seconds 3600               every target for an hour
#   scripts/fuzz.sh --runs 1000000               every target for a million inputs
#   scripts/fuzz.sh --runs 1000000 host_state    one target (host_state, preset_documents,
#                                                midi_map, lock_states, preferences, drawing_overlay)
#
# An input that crashes, hangs (10 s), leaks or trips a sanitizer is written to
# build-fuzz/fuzz/findings/<name>/; replay it with build-fuzz/tests/fuzz/fuzz_<name> <file>.
# Without clang it says so and does nothing. QVR_JOBS limits the parallel jobs of the build and
# of the timed runs (each fuzzer is one process; by default one per core).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QVR_FUZZ_BUILD_DIR:-$root/build-fuzz}"

seconds=30
runs=""
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    -h|--help) sed -n '2,15p' "${BASH_SOURCE[0]}"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done

if ! command -v clang++ > /dev/null || ! command -v clang > /dev/null; then
  echo "clang is not installed: the fuzz targets are not built or run."
  exit 0
fi

export CCACHE_BASEDIR="$root"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQVR_FUZZ=ON -DQVR_BUILD_BENCHMARKS=OFF -DQVR_FUZZ_SECONDS="$seconds" > /dev/null
jobs="${QVR_JOBS:-$(nproc)}"
cmake --build "$build" --target qvr_fuzzers -j "$jobs"

# Leaks are reported; UBSan stops at the first report with a stack.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

if [ -z "$runs" ]; then
  filter=()
  if [ ${#targets[@]} -gt 0 ]; then
    filter=(-R "^fuzz_($(IFS='|'; echo "${targets[*]}"))\$")
  fi
  cd "$build"
  exec ctest -L fuzz --output-on-failure -j "$jobs" "${filter[@]}"
fi

if [ ${#targets[@]} -eq 0 ]; then
  for fuzzer in "$build"/tests/fuzz/fuzz_*; do
    targets+=("$(basename "$fuzzer" | sed 's/^fuzz_//')")
  done
fi
for name in "${targets[@]}"; do
  work="$build/fuzz/corpus/$name"
  findings="$build/fuzz/findings/$name/"
  mkdir -p "$work" "$findings"
  echo "== fuzz_$name: $runs inputs"
  "$build/tests/fuzz/fuzz_$name" -runs="$runs" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$findings" "$work" "$root/tests/fuzz/corpus/$name"
done
