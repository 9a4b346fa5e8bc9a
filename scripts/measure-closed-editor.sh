#!/usr/bin/env bash
# Measures what the plug-in's editor leaves behind once it is closed, in the hosts a user closes it
# in, against DPF's 3BandEQ in the same run (side by side, each host on a virtual display of its
# own with openbox, private home folders, the build's bundles alone on the plug-in paths):
#
#   muse     MusE 4.1 on a dummy JACK server, COUNT instances in the master output's effect rack,
#            their windows opened through the rack's "Show Native GUI" and closed through the
#            window manager's close (MusE cleans the UI up and keeps the instance), CYCLES times:
#            the process's resident memory (VmRSS, and the part of it no file's, RssAnon) and its
#            threads (by name: the plug-in's OpenGL, JUCE's timer) before the first open, with
#            the windows open and after each close, once the threads the windows started ended
#            (or 20 s passed). MusE locks all its memory (mlockall), so every page a thread
#            touched, its stack among them, is resident until unmapped.
#   ardour   Ardour 7.3's GUI on its Dummy backend, COUNT tracks each with an instance of the
#            plug-in as LV2 and as VST3 (the bundle indexed by Ardour's own scanner) and of
#            3BandEQ (LV2; it has no VST3): CPU (% of a core) and voluntary context switches
#            (wakeups) a second of Ardour's GUI thread, of JUCE's timer thread, of the threads
#            the editors' OpenGL runs on and of the whole process, over SECONDS, with the editors
#            never opened, open (opened by a double click on each in the mixer), and opened and
#            closed (by the window manager's close; Ardour hides a VST3 editor's window and keeps
#            the view, and lets an LV2 UI go).
#
# Usage: scripts/measure-closed-editor.sh muse [COUNT [CYCLES]]        (default 1 and 3)
#        scripts/measure-closed-editor.sh ardour [SECONDS [COUNT ...]] (default 10, and 1 and 4)
# QVR_DISPLAY=<number>: the first of the display numbers the hosts take (default 163; muse
# takes two, ardour three). QVR_JACK_SERVER names the JACK server (default editor-cost-<pid>).
# Needs (Debian 12): muse ardour jackd2 xvfb openbox xdotool dpf-plugins-lv2; build first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QVR_BUILD_DIR:-$root/build}"
mode="${1:-muse}"
[ $# -gt 0 ] && shift
fenwa_uri="https://www.example.com/plugins/fenwa"
eq_uri="http://distrho.sf.net/plugins/3BandEQ"
lv2_bundle="$build/plugin/Fenwa_artefacts/Release/LV2/Fenwa.lv2"
vst3_bundle="$build/plugin/Fenwa_artefacts/Release/VST3/Fenwa.vst3"
display_base="${QVR_DISPLAY:-163}"

work="$(mktemp -d)"
pids=()
# Screenshots of every phase, kept for a person to look at.
shots="${QVR_SHOTS:-/tmp/measure-closed-editor-shots}"
mkdir -p "$shots"
shot() { DISPLAY="$1" import -window root "$shots/$2.png" 2>/dev/null || true; }
# The last started first, each waited for: hosts leave while their server and display answer.
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    timeout 15 tail --pid="${pids[i]}" -f /dev/null 2>/dev/null || kill -9 "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

wait_for() { # SECONDS COMMAND...: until the command succeeds
  local end=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}

# A virtual display of its own with openbox (dialogs and the window manager's close need one).
start_display() { # NUMBER WIDTHxHEIGHT
  Xvfb ":$1" -screen 0 "$2x24" -nolisten tcp >"$work/xvfb-$1.log" 2>&1 &
  pids+=($!)
  DISPLAY=":$1" wait_for 20 xdpyinfo || { echo "Xvfb did not start on :$1 (another's?)" >&2; exit 1; }
  DISPLAY=":$1" openbox >"$work/openbox-$1.log" 2>&1 &
  pids+=($!)
  sleep 1
}

# The window manager closes a window as its title bar's button does (WM_DELETE_WINDOW).
wm_close() { # DISPLAY WINDOW
  DISPLAY="$1" xdotool windowactivate --sync "$2" key alt+F4 >/dev/null 2>&1 || true
}

# "rss <kB> anon <kB> threads <n> gl <n> timer <n>" of a process: the threads of the plug-ins'
# OpenGL are named "OpenGL Renderer" (JUCE's render thread, and the threads Mesa starts from it)
# or "llvmpipe-<n>", or end in ":disk$<n>" (Mesa's shader cache).
memory_of() { # PID
  python3 - "$1" <<'PYEOF'
import os, sys
pid = sys.argv[1]
status = dict(l.split(":", 1) for l in open("/proc/%s/status" % pid) if ":" in l)
names = []
for tid in os.listdir("/proc/%s/task" % pid):
    try:
        names.append(open("/proc/%s/task/%s/comm" % (pid, tid)).read().strip())
    except OSError:
        pass
gl = sum(1 for n in names if n == "OpenGL Renderer" or n.startswith("llvmpipe-") or ":disk$" in n)
timer = sum(1 for n in names if n == "JUCE Timer")
print("rss %d anon %d threads %d gl %d timer %d" % (int(status["VmRSS"].split()[0]), int(status["RssAnon"].split()[0]), len(names), gl, timer))
PYEOF
}

gl_threads_of() { memory_of "$1" | awk '{ print $8 }'; }

# --- MusE ----------------------------------------------------------------------------------------
# A song of MusE's audio template at the server's rate with COUNT instances of the plug-in in the
# master output's rack, their windows closed.
muse_song() { # FILE URI LABEL COUNT
  python3 - "$@" <<'PYEOF'
import re, sys
path, uri, label, count = sys.argv[1:]
song = open('/usr/share/muse/templates/audio.med').read().replace('<sampleRate>44100<', '<sampleRate>48000<')
plugin = f'      <plugin uri="{uri}" label="{label}" channel="2">\n        <nativegui>0</nativegui>\n        </plugin>\n'
song = re.sub(r'(<AudioOutput>.*?)(      </AudioOutput>)', lambda m: m.group(1) + plugin * int(count) + m.group(2), song, count=1, flags=re.S)
open(path, 'w').write(song)
PYEOF
}

# MusE's window on a 1280 x 1024 screen with openbox: the master output's strip at the left, its
# effect rack's slots 15 pixels apart from the first at 91, 253; a slot's context menu holds "Show
# Native GUI" 159 pixels below where it opened. MusE places a plug-in's window at 0, 0, over the
# rack: each is moved aside once it shows.
muse_open_windows() { # DISPLAY COUNT
  local i y
  for ((i = 0; i < $2; i++)); do
    y=$((253 + 15 * i))
    DISPLAY="$1" xdotool mousemove 91 "$y" click 3; sleep 1.5
    DISPLAY="$1" xdotool mousemove 169 $((y + 159)) click 1
    DISPLAY="$1" wait_for 30 bash -c "[ \$(xdotool search --onlyvisible --name '^Out 1: ' 2>/dev/null | wc -l) -gt $i ]" \
      || { shot "$1" "muse-window-did-not-open"; echo "a plug-in window of MusE's on $1 did not open ($shots)" >&2; return 1; }
    sleep 1
    for w in $(DISPLAY="$1" xdotool search --onlyvisible --name '^Out 1: ' 2>/dev/null); do
      DISPLAY="$1" xdotool windowmove "$w" 640 $((60 * i)) >/dev/null 2>&1 || true
    done
    sleep 1
  done
}

muse_close_windows() { # DISPLAY
  local w
  for w in $(DISPLAY="$1" xdotool search --onlyvisible --name '^Out 1: ' 2>/dev/null); do
    wm_close "$1" "$w"
    sleep 1
  done
  DISPLAY="$1" wait_for 30 bash -c "[ -z \"\$(xdotool search --onlyvisible --name '^Out 1: ' 2>/dev/null)\" ]"
}

measure_muse() { # COUNT CYCLES
  local count="${1:-1}" cycles="${2:-3}" kind cycle
  local -A pid display
  for f in "$lv2_bundle/manifest.ttl" /usr/lib/lv2/3BandEQ.lv2/manifest.ttl; do
    [ -e "$f" ] || { echo "missing $f (build first; apt-get install dpf-plugins-lv2)" >&2; exit 1; }
  done
  export JACK_DEFAULT_SERVER="${QVR_JACK_SERVER:-editor-cost-$$}" JACK_NO_AUDIO_RESERVATION=1
  jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
  pids+=($!)
  wait_for 20 jack_lsp || { echo "jackd did not start" >&2; exit 1; }
  mkdir -p "$work/lv2"
  cp -r "$lv2_bundle" "$work/lv2/"
  display[fenwa]=$display_base
  display[peer]=$((display_base + 1))
  for kind in fenwa peer; do
    start_display "${display[$kind]}" 1280x1024
    mkdir -p "$work/home-$kind/.config"
    if [ "$kind" = fenwa ]; then muse_song "$work/song-$kind.med" "$fenwa_uri" Fenwa "$count"
    else muse_song "$work/song-$kind.med" "$eq_uri" 3BandEQ "$count"; fi
    HOME="$work/home-$kind" XDG_CONFIG_HOME="$work/home-$kind/.config" DISPLAY=":${display[$kind]}" \
      LV2_PATH="$work/lv2:/usr/lib/lv2" muse "$work/song-$kind.med" >"$work/muse-$kind.log" 2>&1 &
    pid[$kind]=$!
    pids+=($!)
  done
  for kind in fenwa peer; do
    DISPLAY=":${display[$kind]}" wait_for 120 xdotool search --onlyvisible --name 'MusE Project' \
      || { echo "MusE did not come up on :${display[$kind]}" >&2; exit 1; }
  done
  sleep 8
  for kind in fenwa peer; do
    DISPLAY=":${display[$kind]}" xdotool search --name "Did you know" windowclose >/dev/null 2>&1 || true
  done
  sleep 5

  echo "muse: MusE 4.1, dummy JACK at 48 kHz / 256 frames, $count instance(s) in the master's rack, windows opened and closed $cycles times"
  echo "  (memory in MB: resident, of it no file's; threads in all, of the plug-ins' OpenGL, JUCE's timer)"
  report() { # PHASE
    local kind m
    for kind in fenwa peer; do
      m="$(memory_of "${pid[$kind]}")"
      awk -v k="$kind" -v p="$1" '{ printf "  %-8s %-10s rss %7.1f  anon %7.1f  threads %3d  gl %3d  timer %d\n", (k == "fenwa" ? "Fenwa" : "3BandEQ"), p, $2 / 1024, $4 / 1024, $6, $8, $10 }' <<<"$m"
    done
  }
  report before
  for ((cycle = 1; cycle <= cycles; cycle++)); do
    for kind in fenwa peer; do muse_open_windows ":${display[$kind]}" "$count"; done
    sleep 4
    report "open $cycle"
    for kind in fenwa peer; do muse_close_windows ":${display[$kind]}"; done
    for kind in fenwa peer; do
      local end=$((SECONDS + 20))
      while [ "$(gl_threads_of "${pid[$kind]}")" -gt 0 ] && [ $SECONDS -lt $end ]; do sleep 0.2; done
    done
    sleep 4
    report "closed $cycle"
  done
}

# --- Ardour --------------------------------------------------------------------------------------
# CPU (% of a core) and wakeups a second over SECONDS of each process named: its GUI thread (the
# main one), JUCE's timer thread, the threads of the plug-ins' OpenGL, and all of them.
ardour_costs() { # SECONDS PHASE LABEL PID [LABEL PID ...]
  python3 - "$@" <<'PYEOF'
import os, re, sys, time
seconds, phase = float(sys.argv[1]), sys.argv[2]
procs = list(zip(sys.argv[3::2], (int(p) for p in sys.argv[4::2])))
hz = os.sysconf("SC_CLK_TCK")
def sample(pid):
    threads = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        base = "/proc/%d/task/%s/" % (pid, tid)
        try:
            f = open(base + "stat").read()
            f = f[f.rindex(")") + 2:].split()
            switches = int(re.search(r"^voluntary_ctxt_switches:\s*(\d+)", open(base + "status").read(), re.M).group(1))
            name = open(base + "comm").read().strip()
        except (OSError, AttributeError):
            continue
        threads[int(tid)] = (name, int(f[11]) + int(f[12]), switches)
    return threads
def gl(name): return name == "OpenGL Renderer" or name.startswith("llvmpipe-") or ":disk$" in name
before = {pid: sample(pid) for _, pid in procs}
start = time.monotonic(); time.sleep(seconds); wall = time.monotonic() - start
after = {pid: sample(pid) for _, pid in procs}
for label, pid in procs:
    rows = {}
    for tid, (name, ticks, switches) in after[pid].items():
        _, t0, s0 = before[pid].get(tid, (name, 0, 0))
        rows[tid] = (name, 100.0 * (ticks - t0) / hz / wall, (switches - s0) / wall)
    def total(test):
        chosen = [r for tid, r in rows.items() if test(tid, r[0])]
        return sum(r[1] for r in chosen), sum(r[2] for r in chosen), len(chosen)
    g, t, o, a = total(lambda tid, n: tid == pid), total(lambda tid, n: n == "JUCE Timer"), total(lambda tid, n: gl(n)), total(lambda tid, n: True)
    print("  %-16s %-12s GUI %5.2f %% %6.1f/s | JUCE timer %5.2f %% %6.1f/s | OpenGL (%2d) %5.2f %% %6.1f/s | all (%2d) %5.2f %% %7.1f/s"
          % (label, phase, g[0], g[1], t[0], t[1], o[2], o[0], o[1], a[2], a[0], a[1]))
print("  (over %.1f s; load average %s)" % (wall, " ".join(open("/proc/loadavg").read().split()[:3])))
PYEOF
}

# Ardour's main window on a 1600 x 1000 screen with openbox, in its mixer: the first processor
# (the plug-in) of track n's strip at 455 + 110 n, 369 on the screen. An editor's window opens over
# the strips and is moved aside once it shows.
# Ardour names the tracks "T" (one) or "T 1", "T 2" ... and an editor's window "<track>: <plug-in> ...".
ardour_plugin_windows() { DISPLAY="$1" xdotool search --onlyvisible --name '^T( [0-9]+)?: ' 2>/dev/null || true; }

ardour_open_editors() { # DISPLAY COUNT
  local i w
  for ((i = 0; i < $2; i++)); do
    DISPLAY="$1" xdotool mousemove $((455 + 110 * i)) 369 click --repeat 2 --delay 80 1
    DISPLAY="$1" wait_for 30 bash -c "[ \$(xdotool search --onlyvisible --name '^T( [0-9]+)?: ' 2>/dev/null | wc -l) -gt $i ]" \
      || { shot "$1" "ardour-editor-did-not-open"; echo "an editor in Ardour on $1 did not open ($shots)" >&2; return 1; }
    sleep 1
    local n=0
    for w in $(ardour_plugin_windows "$1"); do
      DISPLAY="$1" xdotool windowmove "$w" 900 $((40 + 60 * n)) >/dev/null 2>&1
      n=$((n + 1))
    done
    sleep 1
  done
}

ardour_close_editors() { # DISPLAY
  local w
  for w in $(ardour_plugin_windows "$1"); do
    wm_close "$1" "$w"
    sleep 1
  done
  DISPLAY="$1" wait_for 30 bash -c "[ -z \"\$(xdotool search --onlyvisible --name '^T( [0-9]+)?: ' 2>/dev/null)\" ]"
}

# Ardour's GUI on the session: the Dummy backend chosen where it asks, the mixer shown.
ardour_gui_start() { # DISPLAY HOME SESSION_FILE LOG
  local w main
  HOME="$2" XDG_CONFIG_HOME="$2/.config" DISPLAY="$1" ardour "$3" >"$4" 2>&1 </dev/null &
  pids+=($!)
  ARDOUR_STARTED=$!
  # A session made headless first asks about its I/O device, in a dialog of one button.
  local end=$((SECONDS + 90))
  until DISPLAY="$1" xdotool search --onlyvisible --name '^Audio/MIDI Setup$| - Ardour$' 2>/dev/null | grep -q .; do
    [ $SECONDS -lt $end ] || return 1
    for w in $(DISPLAY="$1" xdotool search --onlyvisible --classname ardour 2>/dev/null); do
      [ -z "$(DISPLAY="$1" xdotool getwindowname "$w" 2>/dev/null)" ] && DISPLAY="$1" xdotool windowactivate --sync "$w" key Return >/dev/null 2>&1
    done
    sleep 1
  done
  sleep 2
  if w="$(DISPLAY="$1" xdotool search --onlyvisible --name '^Audio/MIDI Setup$' 2>/dev/null | head -1)" && [ -n "$w" ]; then
    DISPLAY="$1" xdotool windowactivate --sync "$w" >/dev/null 2>&1
    DISPLAY="$1" xdotool mousemove --window "$w" 277 50 click 1; sleep 0.8
    DISPLAY="$1" xdotool key Down Down Return; sleep 1.5
    eval "$(DISPLAY="$1" xdotool getwindowgeometry --shell "$w")"
    DISPLAY="$1" xdotool mousemove --window "$w" $((WIDTH - 58)) $((HEIGHT - 30)) click 1
  fi
  DISPLAY="$1" wait_for 90 bash -c "xdotool search --onlyvisible --name ' - Ardour\$' | grep -q ." || return 1
  sleep 6
  main="$(DISPLAY="$1" xdotool search --onlyvisible --name ' - Ardour$' | head -1)"
  DISPLAY="$1" xdotool windowactivate --sync "$main" >/dev/null 2>&1
  eval "$(DISPLAY="$1" xdotool getwindowgeometry --shell "$main")"
  DISPLAY="$1" xdotool mousemove --window "$main" $((WIDTH - 21)) 78 click 1; sleep 3
}

measure_ardour() { # SECONDS COUNT...
  local seconds="${1:-10}" count kind i
  [ $# -gt 0 ] && shift
  [ $# -gt 0 ] || set -- 1 4
  local -A display pid
  for f in "$lv2_bundle/manifest.ttl" "$vst3_bundle/Contents/x86_64-linux" /usr/lib/lv2/3BandEQ.lv2/manifest.ttl; do
    [ -e "$f" ] || { echo "missing $f (build first; apt-get install dpf-plugins-lv2)" >&2; exit 1; }
  done
  mkdir -p "$work/lv2"
  cp -r "$lv2_bundle" "$work/lv2/"
  export LV2_PATH="$work/lv2:/usr/lib/lv2" ARDOUR_FPU_FLAGS=95
  i=0
  for kind in lv2 vst3 peer; do
    display[$kind]=$((display_base + i))
    i=$((i + 1))
    start_display "${display[$kind]}" 1600x1000
    local h="$work/home-$kind"
    mkdir -p "$h/.config/ardour7"
    touch "$h/.config/ardour7/.a7"
    cat >"$h/.config/ardour7/config" <<'XMLEOF'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
</Ardour>
XMLEOF
  done
  # The VST3 bundle in its home's ~/.vst3, indexed by Ardour's own scanner (which takes an index
  # written in the same second as the module for an older one).
  mkdir -p "$work/home-vst3/.vst3"
  cp -r "$vst3_bundle" "$work/home-vst3/.vst3/"
  find "$work/home-vst3/.vst3" -exec touch -d '1 minute ago' {} +
  HOME="$work/home-vst3" XDG_CONFIG_HOME="$work/home-vst3/.config" LD_LIBRARY_PATH=/usr/lib/ardour7 \
    /usr/lib/ardour7/ardour-vst3-scanner -q -f "$work/home-vst3/.vst3/Fenwa.vst3" >"$work/scan.log" 2>&1 \
    || { echo "Ardour's scanner refused the VST3 ($work/scan.log)" >&2; exit 1; }

  for count in "$@"; do
    for kind in lv2 vst3 peer; do
      local uri="$fenwa_uri" type=LV2
      [ "$kind" = vst3 ] && { uri=Fenwa; type=VST3; }
      [ "$kind" = peer ] && uri="$eq_uri"
      # On the host's display: JUCE's wrapper connects to ":0.0" when DISPLAY is not set, which
      # may be anyone's server, and Xlib ends the process when that one goes.
      DISPLAY=":${display[$kind]}" HOME="$work/home-$kind" XDG_CONFIG_HOME="$work/home-$kind/.config" PLUGIN_URI="$uri" PLUGIN_TYPE="$type" COUNT="$count" \
        SESSION_DIR="$work/session-$kind-$count" SESSION_NAME=s timeout 180 ardour7-lua "$root/tests/hosts/ardour_gui_session.lua" \
        >"$work/session-$kind-$count.log" 2>&1 </dev/null || true
      grep -q '^SAVED' "$work/session-$kind-$count.log" || { echo "no session with $kind:" >&2; tail -n 3 "$work/session-$kind-$count.log" >&2; exit 1; }
    done
    for kind in lv2 vst3 peer; do
      ardour_gui_start ":${display[$kind]}" "$work/home-$kind" "$work/session-$kind-$count/s.ardour" "$work/ardour-$kind-$count.log" \
        || { echo "Ardour's GUI did not come up with $kind" >&2; exit 1; }
      pid[$kind]=$ARDOUR_STARTED
    done
    sleep 5
    local labels=("Fenwa LV2" "${pid[lv2]}" "Fenwa VST3" "${pid[vst3]}" "3BandEQ LV2" "${pid[peer]}")
    echo "ardour: Ardour 7.3's GUI, Dummy backend, $count track(s) each with the plug-in, transport stopped"
    ardour_costs "$seconds" "never opened" "${labels[@]}"
    for kind in lv2 vst3 peer; do shot ":${display[$kind]}" "ardour-$kind-$count-never-opened"; done
    for kind in lv2 vst3 peer; do ardour_open_editors ":${display[$kind]}" "$count"; done
    sleep 5
    for kind in lv2 vst3 peer; do shot ":${display[$kind]}" "ardour-$kind-$count-open"; done
    ardour_costs "$seconds" "open" "${labels[@]}"
    for kind in lv2 vst3 peer; do ardour_close_editors ":${display[$kind]}"; done
    sleep 5
    for kind in lv2 vst3 peer; do shot ":${display[$kind]}" "ardour-$kind-$count-closed"; done
    ardour_costs "$seconds" "closed" "${labels[@]}"
    for kind in lv2 vst3 peer; do
      kill "${pid[$kind]}" 2>/dev/null || true
      timeout 30 tail --pid="${pid[$kind]}" -f /dev/null || kill -9 "${pid[$kind]}" 2>/dev/null || true
    done
  done
}

case "$mode" in
  muse) measure_muse "$@" ;;
  ardour) measure_ardour "$@" ;;
  *) echo "usage: $0 muse [COUNT [CYCLES]] | ardour [SECONDS [COUNT ...]]" >&2; exit 1 ;;
esac
