#!/usr/bin/env bash
# Measures what an open, idle editor costs: starts the Standalone (or, with "vst3", the tests'
# plug-in host playing a sine through the VST3, at a steady level; with "vst3-swell", at a level
# that rises and falls, so the meters keep moving) on a virtual display of its own with fresh home
# folders, waits until the editor's window shows, lets it settle, then reports over 20 seconds
# the process's own CPU time (user + system from /proc/<pid>/stat, which other load on the
# machine disturbs less than wall-clock rates) and the updates its window received (the frames
# drawn, counted by tools/qvr_frame_watch), with the load average beside them.
#
# Usage: scripts/measure-idle.sh [standalone|vst3|vst3-swell] [seconds]   (build first: scripts/build.sh)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QVR_BUILD_DIR:-$root/build}"
mode="${1:-standalone}"
seconds="${2:-20}"
settle=5

watch="$build/tools/qvr_frame_watch"
case "$mode" in
  standalone)
    program=("$build/plugin/Fenwa_artefacts/Release/Standalone/Fenwa")
    window="Fenwa" ;;
  vst3)
    program=("$build/tests/editor/qvr_editor_host" vst3 "$build/plugin/Fenwa_artefacts/Release/VST3/Fenwa.vst3")
    window="Fenwa host" ;;
  vst3-swell)
    program=("$build/tests/editor/qvr_editor_host" --swell vst3 "$build/plugin/Fenwa_artefacts/Release/VST3/Fenwa.vst3")
    window="Fenwa host" ;;
  *) echo "usage: $0 [standalone|vst3|vst3-swell] [seconds]" >&2; exit 1 ;;
esac
for f in "$watch" "${program[0]}"; do
  [ -x "$f" ] || { echo "missing $f: build it first" >&2; exit 1; }
done

work="$(mktemp -d)"
xvfb_pid=""; app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display nobody else uses: the server picks a free number and writes it down.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 number <&"$displayfd" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"

mkdir -p "$work/home" "$work/config" "$work/data" "$work/cache"
# The plug-in host quits when its input ends: this script holds a pipe to it open until it exits.
mkfifo "$work/input"
exec {input}<>"$work/input"
HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
  "${program[@]}" <"$work/input" >"$work/app.log" 2>&1 &
app_pid=$!

# The window shows, then the editor settles (its first frames, the meters and graph easing in).
"$watch" "$window" 0 30 >/dev/null || { echo "no \"$window\" window appeared" >&2; exit 1; }
sleep "$settle"

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
before=$(cpu_ticks)
start=$(date +%s.%N)
updates=$("$watch" "$window" "$seconds" 5 | awk '{ print $4 }')
after=$(cpu_ticks)
end=$(date +%s.%N)

awk -v mode="$mode" -v b="$before" -v a="$after" -v s="$start" -v e="$end" -v hz="$ticks_per_second" \
    -v u="$updates" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" 'BEGIN {
  wall = e - s
  printf "%s: CPU %.1f %% of one core over %.1f s, %d window updates (%.1f a second); load average %s\n",
         mode, 100 * (a - b) / hz / wall, wall, u, u / wall, load
}'
