#!/usr/bin/env bash
# Measures what an open, idle editor costs: starts the Standalone (or, with "vst3", the tests'
# plug-in host playing a sine through the VST3, at a steady level; with "vst3-swell", at a level
# that rises and falls, so the meters keep moving) on a virtual display of its own with fresh home
# folders, waits until the editor's window shows, lets it settle, then reports over 20 seconds
# the process's own CPU time (user + system from /proc/<pid>/stat, which other load on the
# machine disturbs less than wall-clock rates) and the updates its window received (the frames
# drawn, counted by tools/qvr_frame_watch), with the load average beside them.
#
# With no editor, against a plain plug-in (DPF's 3BandEQ) in the same host over the same seconds:
# CPU time (% of a core) and voluntary context switches (wakeups) a second, of the whole process
# and of each of its threads (/proc/<pid>/task/*/stat and status).
#   lv2-jalv     jalv's console host (no UI) on a dummy JACK server of its own (48 kHz, 256
#                frames; JACK_NAME names it), one with the LV2 build and one with 3BandEQ.
#   lv2-ardour   Ardour 7.3 headless (ardour7-lua, Dummy backend, 48 kHz, 256 frames, transport
#                stopped): COUNT tracks holding one instance each of the LV2 build, of 3BandEQ,
#                or nothing, the three sessions at once; for each COUNT given (default 1 and 16).
#   vst3-ardour  the same with the VST3 build (VST3_BUNDLE names another) against the plain VST3
#                of tools/ (PlainPeer.vst3: pass-through, no threads, no runtime library), both in
#                the private home's ~/.vst3 and indexed by Ardour's own scanner. Each process also
#                gets a line for the threads that started with its plug-ins (Ardour adds them only
#                once the session runs), which for the build are JUCE's and the plug-in's own.
#                The hosts get a virtual display of their own (QVR_DISPLAY=<number> picks it):
#                JUCE's wrapper opens one even with no editor, ":0.0" when DISPLAY is unset.
#
# Usage: scripts/measure-idle.sh [standalone|vst3|vst3-swell] [seconds]   (build first: scripts/build.sh)
#        scripts/measure-idle.sh lv2-jalv [seconds]
#        scripts/measure-idle.sh lv2-ardour [seconds [COUNT ...]]
#        scripts/measure-idle.sh vst3-ardour [seconds [COUNT ...]]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QVR_BUILD_DIR:-$root/build}"
mode="${1:-standalone}"
seconds="${2:-20}"
settle=5

# --- No editor: LV2 (lv2-jalv, lv2-ardour) ------------------------------------------------------
lv2_bundle="$build/plugin/Fenwa_artefacts/Release/LV2/Fenwa.lv2"
lv2_uri="https://www.example.com/plugins/fenwa"
lv2_peer_uri="http://distrho.sf.net/plugins/3BandEQ"
lv2_peer_bundle="/usr/lib/lv2/3BandEQ.lv2"

# A temporary folder with fresh home folders, the two bundles alone on LV2_PATH (beside LV2's own
# bundles, which lilv reads) and no display, as a headless host runs. Every process the
# measurement starts is put in lv2_pids and ended on exit.
lv2_setup() {
  local f
  for f in "$lv2_bundle/libFenwa.so" "$lv2_peer_bundle/manifest.ttl"; do
    [ -e "$f" ] || { echo "missing $f (build first; DPF's plug-ins: apt-get install dpf-plugins-lv2)" >&2; exit 1; }
  done
  lv2_work="$(mktemp -d)"
  lv2_pids=()
  trap lv2_cleanup EXIT
  mkdir -p "$lv2_work/home" "$lv2_work/config" "$lv2_work/data" "$lv2_work/cache" "$lv2_work/runtime"
  chmod 700 "$lv2_work/runtime"
  export HOME="$lv2_work/home" XDG_CONFIG_HOME="$lv2_work/config" XDG_DATA_HOME="$lv2_work/data" \
         XDG_CACHE_HOME="$lv2_work/cache" XDG_RUNTIME_DIR="$lv2_work/runtime"
  LV2_PATH="$(dirname "$lv2_bundle"):/usr/lib/lv2"
  export LV2_PATH LANG=C.UTF-8 LC_ALL=C.UTF-8
  unset DISPLAY WAYLAND_DISPLAY
}
lv2_cleanup() {
  # The last started first, each ended before the next: a JACK server ended while its clients
  # are still connected (and ending) stays in JACK's registry of servers, which holds eight on
  # a machine, and no later server of another name can start once it is full.
  local i
  for ((i = ${#lv2_pids[@]} - 1; i >= 0; i--)); do
    kill "${lv2_pids[i]}" 2>/dev/null || true
    wait "${lv2_pids[i]}" 2>/dev/null || true
  done
  rm -rf "$lv2_work"
}
lv2_wait_for() { # SECONDS COMMAND...: until the command succeeds
  local end=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}

# CPU % of a core and voluntary context switches (wakeups) a second of each process named, and of
# each of its threads, over the same seconds; then what the first costs over each of the others.
# A thread that ends within the seconds is not counted; one that starts is counted from its start.
# With THREADS_BEFORE set to a folder, a file there named after a process id lists the threads
# that process had before its plug-ins came: the others are summed on a line of their own.
thread_costs() { # SECONDS LABEL PID [LABEL PID ...]
  python3 - "$@" <<'PYEOF'
import os, re, sys, time
seconds = float(sys.argv[1])
procs = list(zip(sys.argv[2::2], (int(p) for p in sys.argv[3::2])))
hz = os.sysconf("SC_CLK_TCK")

def fields(path):
    text = open(path).read()
    return text[text.rindex(")") + 2:].split()   # after the name, which may hold spaces

def sample(pid):
    threads = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        base = "/proc/%d/task/%s/" % (pid, tid)
        try:
            f = fields(base + "stat")
            switches = int(re.search(r"^voluntary_ctxt_switches:\s*(\d+)", open(base + "status").read(), re.M).group(1))
            name = open(base + "comm").read().strip()
        except (OSError, AttributeError):
            continue
        threads[tid] = (name, int(f[11]) + int(f[12]), switches)
    f = fields("/proc/%d/stat" % pid)
    return threads, int(f[11]) + int(f[12])

load_before = open("/proc/loadavg").read().split()[:3]
before = {pid: sample(pid) for _, pid in procs}
start = time.monotonic()
time.sleep(seconds)
after = {pid: sample(pid) for _, pid in procs}
wall = time.monotonic() - start
load_after = open("/proc/loadavg").read().split()[:3]

totals = []
for label, pid in procs:
    (t0, c0), (t1, c1) = before[pid], after[pid]
    rows = []
    for tid, (name, ticks, switches) in t1.items():
        _, ticks0, switches0 = t0.get(tid, (name, 0, 0))
        rows.append((name, tid, 100.0 * (ticks - ticks0) / hz / wall, (switches - switches0) / wall))
    cpu = 100.0 * (c1 - c0) / hz / wall
    wakeups = sum(r[3] for r in rows)
    totals.append((label, cpu, wakeups))
    print("%-36s CPU %6.2f %% of a core %8.1f wakeups/s (%d threads)" % (label, cpu, wakeups, len(rows)))
    for name, tid, c, w in sorted(rows, key=lambda r: (-r[3], -r[2])):
        if c >= 0.05 or w >= 0.5:
            print("    %-16s %8s %6.2f %% %8.1f /s" % (name, tid, c, w))
    baseline = os.path.join(os.environ.get("THREADS_BEFORE", ""), str(pid))
    if os.environ.get("THREADS_BEFORE") and os.path.exists(baseline):
        old = set(open(baseline).read().split())
        new = [r for r in rows if r[1] not in old]
        print("    threads started with the plug-ins: %d, CPU %.2f %% of a core, %.1f wakeups/s" %
              (len(new), sum(r[2] for r in new), sum(r[3] for r in new)))
# The same per thread name (numbers as N: a host's process threads, a driver's workers), side by
# side: what differs between the processes, and in which of their threads.
groups = {}
for column, (label, pid) in enumerate(procs):
    (t0, _), (t1, _) = before[pid], after[pid]
    for tid, (name, ticks, switches) in t1.items():
        _, ticks0, switches0 = t0.get(tid, (name, 0, 0))
        cell = groups.setdefault(re.sub(r"\d+", "N", name), [[0, 0.0, 0.0] for _ in procs])[column]
        cell[0] += 1
        cell[1] += 100.0 * (ticks - ticks0) / hz / wall
        cell[2] += (switches - switches0) / wall
print("by thread name, threads: CPU %% of a core, wakeups/s, for %s" % ", ".join(l.split(" (")[0] for l, _ in procs))
for name, cells in sorted(groups.items(), key=lambda g: -max(c[2] for c in g[1])):
    if any(c[1] >= 0.05 or c[2] >= 0.5 for c in cells):
        print("    %-16s" % name + "".join("  %3d: %6.2f %% %7.1f /s" % tuple(c) for c in cells))
label, cpu, wakeups = totals[0]
for other, other_cpu, other_wakeups in totals[1:]:
    print("%s over %s: %+.2f %% of a core, %+.1f wakeups/s" % (label.split(" (")[0], other.split(" (")[0], cpu - other_cpu, wakeups - other_wakeups))
print("over %.1f s; load average %s before, %s after" % (wall, " ".join(load_before), " ".join(load_after)))
PYEOF
}

# jalv's console host (no UI) on a dummy JACK server, with the plug-in and with the plain peer at once.
measure_lv2_jalv() {
  lv2_setup
  local f
  for f in jackd jalv jack_lsp; do
    command -v "$f" >/dev/null || { echo "missing $f (apt-get install jackd2 jalv)" >&2; exit 1; }
  done
  export JACK_DEFAULT_SERVER="${JACK_NAME:-measure-idle-$$}" JACK_NO_AUDIO_RESERVATION=1
  jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 256 >"$lv2_work/jackd.log" 2>&1 &
  lv2_pids+=($!)
  lv2_wait_for 20 jack_lsp || { echo "jackd did not start:" >&2; grep -v -i "copyright\|warranty\|free software\|conditions" "$lv2_work/jackd.log" >&2; exit 1; }
  # jalv's console reads commands until its input ends: the script holds a pipe to each open.
  mkfifo "$lv2_work/fenwa-in" "$lv2_work/peer-in"
  exec {fenwa_in}<>"$lv2_work/fenwa-in" {peer_in}<>"$lv2_work/peer-in"
  jalv -n measure-fenwa "$lv2_uri" <"$lv2_work/fenwa-in" >"$lv2_work/fenwa.log" 2>&1 &
  local fenwa_pid=$!
  jalv -n measure-peer "$lv2_peer_uri" <"$lv2_work/peer-in" >"$lv2_work/peer.log" 2>&1 &
  local peer_pid=$!
  lv2_pids+=("$fenwa_pid" "$peer_pid")
  lv2_wait_for 30 bash -c 'jack_lsp | grep -q "^measure-fenwa:" && jack_lsp | grep -q "^measure-peer:"' \
    || { echo "jalv did not run both plug-ins:" >&2; tail -n 3 "$lv2_work/fenwa.log" "$lv2_work/peer.log" >&2; exit 1; }
  sleep "$settle"
  echo "lv2-jalv: jalv's console, dummy JACK at 48 kHz / 256 frames, no UI"
  thread_costs "$seconds" "Fenwa (jalv $fenwa_pid)" "$fenwa_pid" "3BandEQ (jalv $peer_pid)" "$peer_pid"
}

# Ardour's settings in the private home: Debian hides its Dummy backend.
ardour_dummy_config() {
  mkdir -p "$XDG_CONFIG_HOME/ardour7"
  cat >"$XDG_CONFIG_HOME/ardour7/config" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
</Ardour>
EOF
}

# Until each Ardour of COUNT (fenwa, peer, none) says READY; ends the script when one fails.
ardour_wait_ready() { # COUNT WHAT
  local count="$1" what="$2" kind
  for kind in fenwa peer none; do
    lv2_wait_for 180 grep -q '^READY\|^ERROR' "$lv2_work/ardour-$kind-$count.log"
    grep -q '^READY' "$lv2_work/ardour-$kind-$count.log" || {
      echo "Ardour with $kind $what:" >&2
      grep -m 3 'ERROR' "$lv2_work/ardour-$kind-$count.log" >&2 || tail -n 3 "$lv2_work/ardour-$kind-$count.log" >&2
      exit 1
    }
  done
}

# Closes the sessions of COUNT and waits for each Ardour (PID of fenwa, peer, none) to end.
ardour_end() { # COUNT PID PID PID
  local count="$1" kind status=0; shift
  touch "$lv2_work/stop-$count"
  for kind in fenwa peer none; do
    timeout 60 tail --pid="$1" -f /dev/null || kill "$1" 2>/dev/null || true
    status=0
    wait "$1" 2>/dev/null || status=$?
    [ "$status" -eq 0 ] || echo "Ardour with $kind ended with status $status when its session closed"
    shift
  done
}

# Ardour headless with COUNT tracks of the plug-in, of the peer and of nothing, the three at once.
measure_lv2_ardour() { # COUNT...
  lv2_setup
  command -v ardour7-lua >/dev/null || { echo "missing ardour7-lua (apt-get install ardour)" >&2; exit 1; }
  local script="$root/tests/hosts/ardour_idle.lua" count kind uri
  local -A pid
  ardour_dummy_config
  for count in "$@"; do
    for kind in fenwa peer none; do
      case "$kind" in fenwa) uri="$lv2_uri" ;; peer) uri="$lv2_peer_uri" ;; none) uri="" ;; esac
      env PLUGIN_URI="$uri" COUNT="$count" SESSION_DIR="$lv2_work/session-$kind-$count" STOP_FILE="$lv2_work/stop-$count" \
        ardour7-lua "$script" >"$lv2_work/ardour-$kind-$count.log" 2>&1 </dev/null &
      pid[$kind]=$!
      lv2_pids+=("$!")
    done
    ardour_wait_ready "$count" "did not come up"
    sleep "$settle"
    echo "lv2-ardour: ardour7-lua, Dummy backend at 48 kHz / 256 frames, $count tracks, transport stopped, no plug-in window"
    thread_costs "$seconds" "$count x Fenwa (Ardour ${pid[fenwa]})" "${pid[fenwa]}" \
                 "$count x 3BandEQ (Ardour ${pid[peer]})" "${pid[peer]}" "no plug-in (Ardour ${pid[none]})" "${pid[none]}"
    ardour_end "$count" "${pid[fenwa]}" "${pid[peer]}" "${pid[none]}"
  done
}

# --- No editor: VST3 (vst3-ardour) ---------------------------------------------------------------
vst3_bundle="${VST3_BUNDLE:-$build/plugin/Fenwa_artefacts/Release/VST3/Fenwa.vst3}"
vst3_peer_bundle="$build/tools/PlainPeer.vst3"

# Ardour headless with COUNT tracks of the VST3 build, of the plain VST3 and of nothing, the three
# at once, in the same private home as the LV2 measurements (their search path goes unused).
measure_vst3_ardour() { # COUNT...
  lv2_setup
  local f count kind name
  for f in "$vst3_bundle" "$vst3_peer_bundle"; do
    [ -d "$f/Contents/x86_64-linux" ] || { echo "missing $f (build first)" >&2; exit 1; }
  done
  command -v ardour7-lua >/dev/null || { echo "missing ardour7-lua (apt-get install ardour)" >&2; exit 1; }
  mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME/ardour7" "$lv2_work/threads"
  cp -r "$vst3_bundle" "$HOME/.vst3/Fenwa.vst3"
  cp -r "$vst3_peer_bundle" "$HOME/.vst3/PlainPeer.vst3"
  # Ardour takes an index written in the same second as the module for an older one.
  find "$HOME/.vst3" -exec touch -d '1 minute ago' {} +
  ardour_dummy_config
  # JUCE's message thread connects to the display at its start, to ":0.0" without DISPLAY: the
  # one of whoever runs it (and when that server goes, Xlib ends the host). One of our own.
  if [ -n "${QVR_DISPLAY:-}" ]; then
    Xvfb ":$QVR_DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$lv2_work/xvfb.log" 2>&1 &
    lv2_pids+=($!)
    export DISPLAY=":$QVR_DISPLAY"
  else
    local number displayfd
    exec {displayfd}<> <(:)
    Xvfb -displayfd "$displayfd" -screen 0 1280x1024x24 -nolisten tcp >"$lv2_work/xvfb.log" 2>&1 &
    lv2_pids+=($!)
    read -r -t 20 number <&"$displayfd" || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$number"
  fi
  lv2_wait_for 20 xdpyinfo || { echo "Xvfb did not start on $DISPLAY ($lv2_work/xvfb.log)" >&2; exit 1; }
  # ardour7-lua reads VST3 plug-ins only from the index its scanner writes into the cache folder.
  for f in "$HOME/.vst3/Fenwa.vst3" "$HOME/.vst3/PlainPeer.vst3"; do
    LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q -f "$f" >>"$lv2_work/scan.log" 2>&1 \
      || { echo "Ardour's scanner refused $f ($lv2_work/scan.log)" >&2; exit 1; }
  done
  local -A pid
  for count in "$@"; do
    for kind in fenwa peer none; do
      case "$kind" in fenwa) name="Fenwa" ;; peer) name="Plain Peer" ;; none) name="" ;; esac
      env PLUGIN_URI="$name" PLUGIN_TYPE=VST3 COUNT="$count" SESSION_DIR="$lv2_work/session-$kind-$count" \
        STOP_FILE="$lv2_work/stop-$count" GO_FILE="$lv2_work/go-$count" \
        ardour7-lua "$root/tests/hosts/ardour_idle.lua" >"$lv2_work/ardour-$kind-$count.log" 2>&1 </dev/null &
      pid[$kind]=$!
      lv2_pids+=("$!")
    done
    # The threads each process has before its plug-ins come.
    for kind in fenwa peer none; do
      lv2_wait_for 180 grep -q '^SESSION' "$lv2_work/ardour-$kind-$count.log" || {
        echo "Ardour with $kind did not come up:" >&2; tail -n 3 "$lv2_work/ardour-$kind-$count.log" >&2; exit 1; }
      ls "/proc/${pid[$kind]}/task" >"$lv2_work/threads/${pid[$kind]}"
    done
    touch "$lv2_work/go-$count"
    ardour_wait_ready "$count" "did not load its plug-ins"
    sleep "$settle"
    echo "vst3-ardour: ardour7-lua, Dummy backend at 48 kHz / 256 frames, $count tracks, transport stopped, no plug-in window"
    THREADS_BEFORE="$lv2_work/threads" thread_costs "$seconds" "$count x Fenwa VST3 (Ardour ${pid[fenwa]})" "${pid[fenwa]}" \
      "$count x Plain Peer VST3 (Ardour ${pid[peer]})" "${pid[peer]}" "no plug-in (Ardour ${pid[none]})" "${pid[none]}"
    ardour_end "$count" "${pid[fenwa]}" "${pid[peer]}" "${pid[none]}"
  done
}

case "$mode" in
  lv2-jalv) measure_lv2_jalv; exit 0 ;;
  lv2-ardour)
    shift $(( $# < 2 ? $# : 2 ))
    [ $# -gt 0 ] || set -- 1 16
    measure_lv2_ardour "$@"; exit 0 ;;
  vst3-ardour)
    shift $(( $# < 2 ? $# : 2 ))
    [ $# -gt 0 ] || set -- 1 16
    measure_vst3_ardour "$@"; exit 0 ;;
esac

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
