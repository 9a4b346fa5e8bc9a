#!/usr/bin/env bash
# Measures what an idle plug-in window costs MusE: starts MusE 4.1 on a dummy JACK server and a
# virtual display of its own (with openbox, which its dialogs need), opening a song whose master
# output carries the plug-in with its own window shown, lets it settle, then reports over 20
# seconds MusE's CPU time (user + system from /proc/<pid>/stat) with the threads that took the
# most, and the updates the plug-in's window received (counted by tools/qvr_frame_watch).
#
# Usage: scripts/measure-muse-idle.sh [fenwa|none|dpf-eq] [seconds] [bundle]
#   fenwa    the plug-in's editor (the bundle, default build/plugin/Fenwa_artefacts/Release/LV2/
#            Fenwa.lv2, copied into a private LV2_PATH)
#   none     the same song without a plug-in: what MusE costs by itself
#   dpf-eq   Debian's dpf-plugins-lv2 3 Band EQ with its own window, another X11 UI to compare
# QVR_MUSE_WINDOW=closed loads the plug-in with its window closed (what it costs with no editor).
# QVR_DISPLAY=<number> runs the display at that number instead of a free one the server picks;
# QVR_JACK_SERVER=<name> names the JACK server (default qvr-muse-idle-<pid>).
# Needs (Debian 12): muse jackd2 xvfb openbox xdotool dpf-plugins-lv2 (for dpf-eq); build first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QVR_BUILD_DIR:-$root/build}"
mode="${1:-fenwa}"
seconds="${2:-20}"
bundle="${3:-$build/plugin/Fenwa_artefacts/Release/LV2/Fenwa.lv2}"
settle=10
case "${QVR_MUSE_WINDOW:-open}" in
  open) nativegui=1 ;;
  closed) nativegui=0 ;;
  *) echo "QVR_MUSE_WINDOW is open or closed" >&2; exit 1 ;;
esac

case "$mode" in
  fenwa) uri="https://www.example.com/plugins/fenwa"; label="Fenwa" ;;
  dpf-eq) uri="http://distrho.sf.net/plugins/3BandEQ"; label="3BandEQ" ;;
  none) uri="" ;;
  *) echo "usage: $0 [fenwa|none|dpf-eq] [seconds] [bundle]" >&2; exit 1 ;;
esac
watch="$build/tools/qvr_frame_watch"
[ -x "$watch" ] || { echo "missing $watch: build it first" >&2; exit 1; }
[ "$mode" != fenwa ] || [ -f "$bundle/manifest.ttl" ] || { echo "no LV2 bundle at $bundle" >&2; exit 1; }

work="$(mktemp -d)"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; --i)); do
    kill "${pids[i]}" 2>/dev/null && wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

if [ -n "${QVR_DISPLAY:-}" ]; then
  Xvfb ":$QVR_DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  number="$QVR_DISPLAY"
  sleep 1
else
  exec {displayfd}<> <(:)
  Xvfb -displayfd "$displayfd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  read -r -t 20 number <&"$displayfd" || { echo "Xvfb did not start" >&2; exit 1; }
fi
export DISPLAY=":$number"
mkdir -p "$work/home/.config" "$work/lv2"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)

export JACK_DEFAULT_SERVER="${QVR_JACK_SERVER:-qvr-muse-idle-$$}"
jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
pids+=($!)
sleep 2

[ "$mode" != fenwa ] || cp -r "$bundle" "$work/lv2/"
# MusE's audio template at the server's rate; the plug-in in the master output's rack, its own
# window open ("nativegui"), as MusE saves a song with the window shown.
python3 - "$work/song.med" "$uri" "${label:-}" "$nativegui" <<'EOF'
import re, sys
path, uri, label, nativegui = sys.argv[1:]
song = open('/usr/share/muse/templates/audio.med').read().replace('<sampleRate>44100<', '<sampleRate>48000<')
if uri:
    plugin = f'      <plugin uri="{uri}" label="{label}" channel="2">\n        <nativegui>{nativegui}</nativegui>\n        </plugin>\n'
    song = re.sub(r'(<AudioOutput>.*?)(      </AudioOutput>)', lambda m: m.group(1) + plugin + m.group(2), song, count=1, flags=re.S)
open(path, 'w').write(song)
EOF
LV2_PATH="$work/lv2:/usr/lib/lv2" muse "$work/song.med" >"$work/muse.log" 2>&1 &
app_pid=$!
pids+=($app_pid)

# The start-up tip closes; the plug-in's window is titled "<track>: <plug-in> — MusE".
for _ in $(seq 1 120); do
  xdotool search --name "Did you know" >/dev/null 2>&1 && break
  sleep 0.5
done
xdotool search --name "Did you know" windowclose >/dev/null 2>&1 || true
window=""
if [ -n "$uri" ] && [ "$nativegui" = 1 ]; then
  window="$(timeout 60 xdotool search --sync --name "^Out 1: " getwindowname %@ 2>/dev/null | head -1)"
  [ -n "$window" ] || { echo "the plug-in's window did not show" >&2; exit 1; }
fi
sleep "$settle"

ticks_per_second=$(getconf CLK_TCK)
thread_ticks() {
  for t in /proc/"$app_pid"/task/*; do
    echo "${t##*/} $(tr ' ' '_' <"$t/comm") $(awk '{ print $14 + $15 }' "$t/stat" 2>/dev/null)"
  done
}
before_threads="$(thread_ticks)"
before=$(awk '{ print $14 + $15 }' "/proc/$app_pid/stat")
start=$(date +%s.%N)
if [ -n "$window" ]; then
  updates=$("$watch" "$window" "$seconds" 5 | awk '{ print $4 }')
else
  sleep "$seconds"
  updates=0
fi
after=$(awk '{ print $14 + $15 }' "/proc/$app_pid/stat")
end=$(date +%s.%N)
after_threads="$(thread_ticks)"

awk -v mode="$mode" -v closed="$([ "$nativegui" = 1 ] || [ -z "$uri" ] || echo ' (window closed)')" -v b="$before" -v a="$after" -v s="$start" -v e="$end" -v hz="$ticks_per_second" \
    -v u="$updates" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" 'BEGIN {
  wall = e - s
  printf "muse %s%s: CPU %.1f %% of one core over %.1f s, %d window updates (%.1f a second); load average %s\n",
         mode, closed, 100 * (a - b) / hz / wall, wall, u, u / wall, load
}'
# The threads by name (Mesa's llvmpipe-0, llvmpipe-1, ... together), the busiest first.
awk -v hz="$ticks_per_second" -v secs="$seconds" '
  NR == FNR { start[$1] = $3; next }
  ($1 in start) { name = $2; sub(/-[0-9]+$/, "-*", name); used[name] += $3 - start[$1] }
  END { for (n in used) if (used[n] > 0) printf "  %5.1f %% %s\n", 100 * used[n] / hz / secs, n }' \
  <(echo "$before_threads") <(echo "$after_threads") | sort -rn | head -6
