#!/usr/bin/env bash
# Checks that a click on the LV2 editor in jalv is handled when it is made, and not left waiting
# in the process's X event queue until the pointer next moves.
#
# Each run starts the host on a virtual display of its own, with a dummy JACK server of its own
# and fresh home folders, waits until the editor's window shows, waits 6 s, clicks the
# "OUTPUT" heading at (408, 18), which is no control, waits 0.5 s and clicks the zoom "+" button
# at (424, 335) (editor pixels at 100 %), all through XTEST, and then leaves the pointer still.
# It watches the editor's window grow from 502 x 346 to 602 x 414 by asking the X server for its
# size, which is no input to the process: grown within 1 s is a pass; grown later is "late" (on
# a machine that is not overloaded, a waiting click that some other event on the connection let
# through); not grown after 8 s is "waiting", and then the pointer moves by one pixel to show
# whether the click was waiting (the window grows at once) or lost. With --target pane the second click opens the advanced
# pane instead, and the window is expected to grow to 622 x 346. With --scale S the host gives the
# editor ui:scaleFactor S (jalv gives none: a preload adds it, tests/hosts/lv2-ui-scale.c), and the
# sizes and the points clicked are those times S.
#
# Usage: scripts/check-host-clicks.sh [[--runs] N] [--load N] [--host jalv.gtk3|jalv.qt5]
#                                     [--target zoom|pane] [--scale S] [--bundle DIR] [--keep DIR]
#                                     [--display N] [--jack NAME]
#   --runs N     runs in the batch (default 40)
#   --load N     N busy loops running beside the batch, as a light job on the machine would
#   --host H     the LV2 host (default jalv.gtk3)
#   --target T   what the second click hits: the zoom "+" button (default) or the pane toggle
#   --scale S    the host's scale factor for the editor (default: none given, as jalv gives)
#   --display N  every run's X server on display N, which must be free (default: a free number
#                the server picks)
#   --jack NAME  every run's JACK server named NAME-<run> (default clicks-<pid>-<run>)
#   --bundle DIR the LV2 bundle (default: the build's, under QVR_BUILD_DIR or <repo>/build);
#                it is copied first, so a rebuild during the batch does not disturb it
#   --keep DIR   keep screenshots of runs that did not pass (click points marked in red)
# Prints a line a run and a summary; exits 0 when every run passed, 1 otherwise. Runs that went
# wrong in another way (the host did not start, no editor window) are counted apart, never as
# passes; with --keep their logs are kept too.
# Needs Xvfb, jackd (jackd2), jack_lsp, the host, xdotool, xwininfo, for --keep ImageMagick and for
# --scale gcc.
# jalv.qt5 shows the editor only when suil's X11-in-Qt5 module can load (libqt5x11extras5).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QVR_BUILD_DIR:-$root/build}"
uri="https://www.example.com/plugins/fenwa"

runs=40
load=0
host=jalv.gtk3
target=zoom
bundle="$build/plugin/Fenwa_artefacts/Release/LV2/Fenwa.lv2"
keep=""
scale=""
fixed_display=""
jack_prefix="clicks-$$"
usage() { sed -n '/^# Usage:/,/^# Needs/p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2; exit "${1:-2}"; }
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --load) load="$2"; shift 2 ;;
    --host) host="$2"; shift 2 ;;
    --target) target="$2"; shift 2 ;;
    --bundle) bundle="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    --scale) scale="$2"; shift 2 ;;
    --display) fixed_display="$2"; shift 2 ;;
    --jack) jack_prefix="$2"; shift 2 ;;
    -h|--help) usage 0 ;;
    [0-9]*) runs="$1"; shift ;;
    *) echo "unknown option: $1" >&2; usage ;;
  esac
done
[[ "$runs" =~ ^[0-9]+$ && "$load" =~ ^[0-9]+$ ]] || usage
[ -z "$scale" ] || [[ "$scale" =~ ^[0-9]+(\.[0-9]+)?$ ]] || usage
[ -z "$fixed_display" ] || [[ "$fixed_display" =~ ^[0-9]+$ ]] || usage
case "$host" in jalv.gtk3|jalv.qt5) ;; *) usage ;; esac

# The editor at 100 %, the two clicks (editor pixels) and the size the second one leads to.
editor_size="502x346"
# The first click gives the editor the pointer's focus and must act on nothing: the "OUTPUT"
# heading lies outside every control's bounds in the product's tables (the Lim/Sat switch's row
# ends at 376, the sidebar's logo starts at 440, the output fader 36 down). The place is the
# editor's own, times the zoom the editor has when it is clicked (its size is checked first):
# no place of the editor at 100 % is free of controls at 120 % too. The filter-type row's right
# end (240, 25) took the click for that control (its focus ring came), and at 120 % the same
# pixels are its "Off" button.
first_click=(408 18)
case "$target" in
  zoom) second_click=(424 335); grown_size="602x414" ;;   # zoom "+", to 120 %
  pane) second_click=(471 244); grown_size="622x346" ;;   # the advanced-pane toggle
  *) usage ;;
esac
# At the host's scale factor: the editor's sizes and places times the factor, rounded.
scaled() { awk -v s="${scale:-1}" '{ for (i = 1; i <= NF; i++) $i = int($i * s + 0.5); print }' <<<"$*"; }
scaled_size() { local w h; read -r w h < <(scaled "${1%x*} ${1#*x}"); echo "${w}x${h}"; }
editor_size=$(scaled_size "$editor_size")
grown_size=$(scaled_size "$grown_size")
read -r -a first_click < <(scaled "${first_click[@]}")
read -r -a second_click < <(scaled "${second_click[@]}")
settle=6            # after the editor shows
between=0.5         # between the two clicks
at_once=1           # a click handled within this many seconds passes
patience=8          # how long the pointer stays still
after_motion=2      # how long a one-pixel move has to release a waiting click
startup_deadline=30 # for Xvfb, JACK and the editor's window

for tool in Xvfb jackd jack_lsp "$host" xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done
if [ -n "$keep" ]; then
  command -v import >/dev/null || { echo "missing import (ImageMagick) for --keep" >&2; exit 2; }
  mkdir -p "$keep"
  keep="$(cd "$keep" && pwd)"
fi
[ -f "$bundle/manifest.ttl" ] || { echo "no LV2 bundle at $bundle: build it first" >&2; exit 2; }

work="$(mktemp -d)"
mkdir "$work/lv2"
cp -r "$bundle" "$work/lv2/"
preload=""
if [ -n "$scale" ]; then
  command -v gcc >/dev/null || { echo "missing gcc for --scale" >&2; exit 2; }
  gcc -shared -fPIC -O2 -o "$work/lv2-ui-scale.so" "$root/tests/hosts/lv2-ui-scale.c" -ldl \
    || { echo "could not build tests/hosts/lv2-ui-scale.c" >&2; exit 2; }
  preload="$work/lv2-ui-scale.so"
fi
scale_env=()
[ -z "$preload" ] || scale_env=("LD_PRELOAD=$preload" "LV2_UI_SCALE=$scale")

load_pids=()
xvfb_pid=""; jack_pid=""; host_pid=""; display=""; jack_name=""; ended=""; host_ended=""

# Ends a process this script started: politely, then, after a few seconds, for good. Sets
# $ended to how it ended when that was not on the polite request: "killed" when it had to be,
# else its exit status or the signal that ended it (empty for status 0 or SIGTERM).
stop() {
  local pid="$1" status=0
  ended=""
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  local deadline=$((SECONDS + 5))
  while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
  if kill -KILL "$pid" 2>/dev/null; then ended=killed; fi
  wait "$pid" 2>/dev/null || status=$?
  if [ -z "$ended" ] && [ "$status" -ne 0 ] && [ "$status" -ne 143 ]; then
    if [ "$status" -gt 128 ]; then ended="SIG$(kill -l $((status - 128)))"; else ended="exit status $status"; fi
  fi
}

# Host first (a client gone before its server leaves nothing behind), then JACK, then the display.
# Sets $host_ended as stop sets $ended.
end_run() {
  stop "$host_pid"; host_ended="$ended"; host_pid=""
  stop "$jack_pid"; jack_pid=""
  if [ -n "$jack_name" ]; then
    rm -f /dev/shm/jack_sem.*_"${jack_name}"_* 2>/dev/null || true
    jack_name=""
  fi
  local server="$xvfb_pid"
  stop "$xvfb_pid"; xvfb_pid=""
  # A server killed for good leaves its lock and socket; another display may have the number
  # by now, so only a lock that still names the server this script ran goes.
  if [ -n "$display" ]; then
    if [ "$ended" = killed ] && [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$display-lock")" = "$server" ]; then
      rm -f "/tmp/.X$display-lock" "/tmp/.X11-unix/X$display"
    fi
    display=""
  fi
}

cleanup() {
  end_run
  local pid
  for pid in "${load_pids[@]}"; do stop "$pid"; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

for ((i = 0; i < load; i++)); do
  sh -c 'while :; do :; done' &
  load_pids+=($!)
done

now() { echo "$EPOCHREALTIME"; }
since() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }'; }
# Whether at least $2 seconds have passed since $1.
passed() { awk -v a="$1" -v b="$EPOCHREALTIME" -v s="$2" 'BEGIN { exit !(b - a >= s) }'; }

# The editor's window: the outermost window of the editor's size that the host's X connection did
# not make (the plug-in's windows are JUCE's, made on a connection of its own). A window's client
# is the top bits of its id: Xvfb gives each client 2^21 ids.
find_editor() {
  local line id size host_client=""
  local pattern='^(0x[0-9a-f]+) .* ([0-9]+x[0-9]+)\+-?[0-9]+\+-?[0-9]+ +\+-?[0-9]+\+-?[0-9]+$'
  while read -r line; do
    [[ "$line" =~ $pattern ]] || continue
    id=${BASH_REMATCH[1]}; size=${BASH_REMATCH[2]}
    if [ -z "$host_client" ]; then
      [[ "$line" == *"(\"$host\" "* ]] && host_client=$((id >> 21))
    elif [ "$size" = "$editor_size" ] && [ $((id >> 21)) -ne "$host_client" ]; then
      echo "$id"; return
    fi
  done < <(xwininfo -root -tree 2>/dev/null)
  return 0
}

# "WIDTHxHEIGHT X Y VIEWABLE" of a window, from the server; fails when the window is gone.
window_state() {
  xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X:/ { x = $4 }
    /Absolute upper-left Y:/ { y = $4 }
    /^ *Width:/ { w = $2 }
    /^ *Height:/ { h = $2 }
    /Map State:/ { m = $3 }
    END { if (w == "") exit 1; print w "x" h, x, y, m }'
}

window_size() {
  local size _
  read -r size _ < <(window_state "$1") || return 1
  echo "$size"
}

# Keeps a screenshot of the display, with the points clicked (x y x y ...) marked.
shoot() {
  [ -n "$keep" ] && [ -n "$display" ] || return 0
  local file="$keep/run$1-$2.png"
  shift 2
  import -window root "$file" 2>/dev/null || return 0
  local marks=()
  while [ $# -ge 2 ]; do
    marks+=(-draw "circle $1,$2 $(($1 + 5)),$2")
    shift 2
  done
  if [ ${#marks[@]} -gt 0 ] && command -v convert >/dev/null; then
    convert "$file" -fill none -stroke red "${marks[@]}" "$file" 2>/dev/null || true
  fi
}

# One run: sets $outcome to pass, late, waiting (released by the one-pixel move), other_wake
# (grown after the 8 s but before the move), lost or error, and $detail to what was seen.
run_once() {
  local n="$1" home="$work/run$n"
  outcome=error
  mkdir -p "$home/home" "$home/config" "$home/data" "$home/cache"

  local start
  if [ -n "$fixed_display" ]; then
    # The display asked for: a server of another's on that number would answer too, while this
    # one ends ("server already active"), so the server must be this one, named in the lock.
    Xvfb ":$fixed_display" -screen 0 1920x1080x24 -nolisten tcp >"$home/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$fixed_display"
    start=$(now)
    until [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$fixed_display-lock")" = "$xvfb_pid" ] && xwininfo -root >/dev/null 2>&1; do
      kill -0 "$xvfb_pid" 2>/dev/null || { xvfb_pid=""; detail="Xvfb did not start on $DISPLAY: $(tail -1 "$home/xvfb.log")"; return; }
      passed "$start" "$startup_deadline" && { detail="display $DISPLAY does not answer"; return; }
      sleep 0.1
    done
    display="$fixed_display"
  else
    # A display nobody else uses: the server picks a free number and writes it down.
    local displayfd
    exec {displayfd}<> <(:)
    Xvfb -displayfd "$displayfd" -screen 0 1920x1080x24 -nolisten tcp >"$home/xvfb.log" 2>&1 &
    xvfb_pid=$!
    if ! read -r -t "$startup_deadline" display <&"$displayfd"; then
      exec {displayfd}<&-
      detail="Xvfb did not start"; return
    fi
    exec {displayfd}<&-
    export DISPLAY=":$display"
    start=$(now)
    until xwininfo -root >/dev/null 2>&1; do
      passed "$start" "$startup_deadline" && { detail="display $DISPLAY does not answer"; return; }
      sleep 0.1
    done
  fi

  jack_name="$jack_prefix-$n"
  export JACK_DEFAULT_SERVER="$jack_name" JACK_NO_START_SERVER=1
  jackd -n "$jack_name" --no-realtime -d dummy -r 48000 -p 256 >"$home/jack.log" 2>&1 &
  jack_pid=$!
  start=$(now)
  until jack_lsp >/dev/null 2>&1; do
    kill -0 "$jack_pid" 2>/dev/null || { detail="jackd exited"; return; }
    passed "$start" "$startup_deadline" && { detail="JACK server not up after ${startup_deadline} s"; return; }
    sleep 0.1
  done

  echo "DISPLAY=$DISPLAY JACK_DEFAULT_SERVER=$JACK_DEFAULT_SERVER" >"$home/host.log"
  HOME="$home/home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_CACHE_HOME="$home/cache" LV2_PATH="$work/lv2" \
    env "${scale_env[@]}" "$host" "$uri" </dev/null >>"$home/host.log" 2>&1 &
  host_pid=$!

  # The editor shows: its window exists and is viewable.
  local win="" size x y map
  start=$(now)
  while :; do
    kill -0 "$host_pid" 2>/dev/null || { detail="host exited before the editor showed"; return; }
    [ -n "$win" ] || win=$(find_editor)
    if [ -n "$win" ] && read -r size x y map < <(window_state "$win") && [ "$map" = IsViewable ]; then
      break
    fi
    passed "$start" "$startup_deadline" && { detail="editor window not found within ${startup_deadline} s"; return; }
    sleep 0.1
  done

  sleep "$settle"
  if ! read -r size x y map < <(window_state "$win"); then detail="editor window gone before the clicks"; return; fi
  if [ "$size" != "$editor_size" ]; then detail="editor is $size before the clicks"; return; fi
  local x1=$((x + first_click[0])) y1=$((y + first_click[1]))
  local x2=$((x + second_click[0])) y2=$((y + second_click[1]))

  xdotool mousemove "$x1" "$y1" click 1 || { detail="xdotool failed"; return; }
  sleep "$between"
  xdotool mousemove "$x2" "$y2" click 1 || { detail="xdotool failed"; return; }
  local clicked
  clicked=$(now)

  # The pointer stays still; only the server is asked how big the window is.
  local grew=""
  while :; do
    kill -0 "$host_pid" 2>/dev/null || { detail="host exited after the clicks"; return; }
    size=$(window_size "$win") || { detail="editor window gone after the clicks"; return; }
    if [ "$size" != "$editor_size" ]; then grew=$(since "$clicked"); break; fi
    passed "$clicked" "$patience" && break
    sleep 0.05
  done

  if [ -n "$grew" ]; then
    if [ "$size" != "$grown_size" ]; then
      detail="grew to $size (expected $grown_size) after $grew s"
      shoot "$n" grown "$x1" "$y1" "$x2" "$y2"; return
    fi
    if awk -v t="$grew" -v s="$at_once" 'BEGIN { exit !(t <= s) }'; then
      outcome=pass; detail="handled at once ($grew s)"
    else
      outcome=late; detail="handled late ($grew s)"
      shoot "$n" late "$x1" "$y1" "$x2" "$y2"
    fi
    return
  fi

  shoot "$n" waiting "$x1" "$y1" "$x2" "$y2"
  size=$(window_size "$win") || { detail="editor window gone after the clicks"; return; }
  if [ "$size" != "$editor_size" ]; then
    outcome=other_wake
    detail="WAITING: not grown after ${patience} s; grew before the pointer moved ($(since "$clicked") s after the clicks)"
    return
  fi

  # One pixel of motion: a click waiting in the queue comes through with it.
  xdotool mousemove_relative 1 0 || { detail="xdotool failed"; return; }
  local moved released=""
  moved=$(now)
  while :; do
    size=$(window_size "$win") || break
    if [ "$size" != "$editor_size" ]; then released=$(since "$moved"); break; fi
    passed "$moved" "$after_motion" && break
    sleep 0.05
  done
  if [ -n "$released" ]; then
    outcome=waiting
    detail="WAITING: not grown after ${patience} s still; a one-pixel move released it ($released s, to $size)"
    shoot "$n" released "$x1" "$y1" "$x2" "$y2"
  else
    outcome=lost
    detail="LOST: not grown after ${patience} s still, nor ${after_motion} s after a one-pixel move"
  fi
}

declare -A count=([pass]=0 [late]=0 [waiting]=0 [other_wake]=0 [lost]=0 [error]=0)
closing=0
echo "$runs runs of $host, second click on $target, ${scale:+host scale $scale, }$load busy loop(s) beside; bundle $bundle"
# Which build the batch tried, should the bundle be rebuilt during or after it.
for so in "$work"/lv2/*/*.so; do
  echo "  $(basename "$so"): $(stat -c %y "$so" | cut -d. -f1), md5 $(md5sum <"$so" | cut -c1-12)"
done
for ((n = 1; n <= runs; n++)); do
  run_once "$n"
  [ "$outcome" != error ] || shoot "$n" error
  end_run
  count[$outcome]=$((count[$outcome] + 1))
  # How the host ended: of itself in a run gone wrong, or, told to quit, not cleanly.
  if [ -n "$host_ended" ]; then
    if [ "$outcome" = error ]; then
      detail="$detail (host: $host_ended)"
    else
      detail="$detail; the host, told to quit, ended: $host_ended"
      closing=$((closing + 1))
    fi
  fi
  if { [ "$outcome" = error ] || [ -n "$host_ended" ]; } && [ -n "$keep" ]; then
    cp -r "$work/run$n" "$keep/run$n-logs" 2>/dev/null || true
  fi
  printf 'run %d/%d: %s  [load %s]\n' "$n" "$runs" "$detail" "$(cut -d' ' -f1 /proc/loadavg)"
  rm -rf "$work/run$n"
done

echo "summary: $runs runs of $host ($target), $load busy loop(s) beside"
line() { printf '  %-42s %d\n' "$1" "$2"; }
line "handled at once (within ${at_once} s):" "${count[pass]}"
line "handled late (within ${patience} s):" "${count[late]}"
line "waiting (not grown after ${patience} s):" $((count[waiting] + count[other_wake] + count[lost]))
line "  then released by a one-pixel move:" "${count[waiting]}"
line "  then grown before the move:" "${count[other_wake]}"
line "  not released by the move either (lost):" "${count[lost]}"
line "something else went wrong:" "${count[error]}"
line "host did not quit cleanly (runs above):" "$closing"
[ "${count[pass]}" -eq "$runs" ]
