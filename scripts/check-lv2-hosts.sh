#!/usr/bin/env bash
# Checks the LV2 plug-in in the real hosts Linux users run, as a user would use them, and prints
# one "PASS|FAIL|HOST|SKIP <host>.<check>: <figures>" line per check (HOST: it fails through a
# fault of the host's, which the line names) and a closing line of the counts. It is not part of
# the test command or of CI (the hosts are large and need a display).
#
# Usage: scripts/check-lv2-hosts.sh [--hosts "ardour audacity jalv qtractor"] [--work DIR]
#                                  [--display N] [--jack NAME] [--keep] [BUNDLE]
#   BUNDLE    the .lv2 folder to check; default build/plugin/Fenwa_artefacts/Release/LV2/Fenwa.lv2.
#             It is copied into a private LV2_PATH (WORK/plugins, before WORK/home/.lv2, where
#             hosts keep user presets, and /usr/lib/lv2), so no user's ~/.lv2 is read or written.
#   --hosts   which hosts to try (default: all four).
#   --work    where sessions, settings, renders and screenshots go (default: a new folder under
#             /tmp, named at the end). Every host runs with HOME=WORK/home.
#   --display the number of the X display to start (default: the first free one from 140); the
#             check ends when that display is another's.
#   --jack    the name of the dummy JACK server it starts (default: fenwa-hosts-PID).
#   --keep    leave WORK in place even when every check passed.
#
# What it checks (each on the bundle given):
#   Audacity 3.2.4 as Debian ships it (no variable, no preload): the plug-in is valid and enabled
#     in its registry and is in the Effect menu; its effect dialog takes the GTK 3 UI and shows
#     the editor whole (a screenshot, and the size of the window it holds); Audacity's "Defaults"
#     reach the editor and "HI" at 5 kHz made in it, applied to a 440 Hz tone, cuts it by at least
#     30 dB; a user preset saved in the dialog brings those settings back; 20 dialogs opened and
#     closed (without applying and with Apply in turn) grow its resident memory by at most 1 MB a
#     dialog after the fifth; every close without Apply leaves Audacity's history (its Edit
#     menu's Undo and Redo) and the track's audio as they were; the dialog closed during a drag
#     in the editor and with its menu open (by the title bar's close button, found from the
#     window manager's frame) leaves Audacity running, applies nothing, and opens again.
#   Ardour 7.3 (headless through ardour7-lua, and its GUI for the editor): the host controls show
#     the plain defaults, ranges and value names from the start; they follow a drag in the editor;
#     Touch automation from the editor records and plays back (the host's control and the
#     plug-in follow the lane); a session saved and reopened holds every value (host controls
#     and the plug-in's own state), and so does the session in tests/hosts/fixtures/
#     ardour-jucewrapper that the build with JUCE's LV2 wrapper saved: the plug-in at once, the
#     host's controls once the editor has opened; its GUI takes the X11 UI and never loads GTK 3.
#     A user preset saved from the reopened session is listed and loaded in a new session at a
#     later start, with every value.
#     A session with "Filter Freq" automated in steps exported ten times (Ardour free-wheels),
#     the transport played from several points, stopped and located inside a step and "HQ Mode"
#     switched on and off between the exports: the exports are the same sample for sample.
#   jalv 1.6.6: the console's "controls" shows plain defaults and a value set by symbol reads back;
#     jalv.gtk3 --generic-ui shows the controls (a screenshot); jalv.gtk3 takes the GTK 3 UI, and
#     with the editor in it a value from jalv's command line reaches the plug-in and the editor's
#     "HI" reaches the host; its window destroyed by another client brings the plug-in's X
#     connection no error; jalv.qt5 takes the X11 UI.
#   Qtractor 0.9.31: a session with the plug-in saves plain defaults; a value typed into its
#     generic controls reaches the plug-in and a click in the editor reaches the host's
#     controls; the session reopened holds both; it takes the X11 UI.
#
# Needs (Debian 12; installed by hand, not by setup.sh): xvfb openbox xdotool x11-utils imagemagick
# jackd2 jalv libqt5x11extras5 lilv-utils sox python3 gcc libasound2-dev audacity ardour qtractor. The hosts run
# under a private Xvfb with openbox (dialogs need a window manager), JACK's dummy backend under a
# private server name, and Audacity's scripting pipe (mod-script-pipe, /tmp/audacity_script_pipe.*.UID: one Audacity
# at a time per user; the script holds /tmp/audacity.lock while Audacity runs, or the lock it was
# started under: `flock /tmp/audacity.lock scripts/check-lv2-hosts.sh` waits for no one else).
set -u -o pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
HERE="$ROOT/tests/hosts"
HOSTS="ardour audacity jalv qtractor"
WORK=""
KEEP=0
BUNDLE=""
DISPLAY_NUMBER=""
JACK_NAME=""
while [ $# -gt 0 ]; do
    case "$1" in
        --hosts) HOSTS="$2"; shift 2 ;;
        --work) WORK="$2"; shift 2 ;;
        --display) DISPLAY_NUMBER="$2"; shift 2 ;;
        --jack) JACK_NAME="$2"; shift 2 ;;
        --keep) KEEP=1; shift ;;
        -h|--help) sed -n '2,/^set /p' "$0" | sed '$d'; exit 0 ;;
        *) BUNDLE="$1"; shift ;;
    esac
done
BUNDLE="${BUNDLE:-$ROOT/build/plugin/Fenwa_artefacts/Release/LV2/Fenwa.lv2}"
if [ ! -f "$BUNDLE/manifest.ttl" ]; then
    echo "check-lv2-hosts: no LV2 bundle at $BUNDLE (build it, or name one)" >&2
    exit 2
fi
BUNDLE="$(cd "$BUNDLE" && pwd)"
URI="https://www.example.com/plugins/fenwa"
NAME="Fenwa"

missing=""
for tool in Xvfb openbox xdotool xwininfo /usr/bin/import jackd jalv jalv.gtk3 jalv.qt5 sox python3 gcc audacity ardour7-lua ardour qtractor; do
    command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
if [ -n "$missing" ]; then
    echo "check-lv2-hosts: missing:$missing" >&2
    echo "  apt-get install xvfb openbox xdotool x11-utils imagemagick jackd2 jalv libqt5x11extras5 lilv-utils sox audacity ardour qtractor" >&2
    exit 2
fi

[ -n "$WORK" ] || WORK="$(mktemp -d /tmp/fenwa-lv2-hosts.XXXXXX)"
mkdir -p "$WORK"
WORK="$(cd "$WORK" && pwd)"
rm -rf "$WORK/plugins" "$WORK/home"
mkdir -p "$WORK/plugins" "$WORK/home" "$WORK/shots" "$WORK/logs"
cp -r "$BUNDLE" "$WORK/plugins/$NAME.lv2"
export HOME="$WORK/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The private HOME's .lv2 as well: hosts save user presets there (Ardour) and find them there
# at the next start, as with the default path.
export LV2_PATH="$WORK/plugins:$HOME/.lv2:/usr/lib/lv2"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
# Hosts run as installed: suil finds its modules where Debian put them. (Debian's Audacity points
# suil at an empty folder; audacity.sh tries it with a preload that keeps suil's folder too.)
unset SUIL_MODULE_DIR
export JACK_DEFAULT_SERVER="${JACK_NAME:-fenwa-hosts-$$}"
export JACK_NO_AUDIO_RESERVATION=1
PY="python3 $HERE/lv2hosts.py"

PIDS=()
# Newest first: the hosts leave their JACK server and display while both still answer, and jackd
# takes its entry out of JACK's registry (a killed one leaves it there for every later server of
# that name). Each gets a few seconds to end before it is killed.
cleanup() {
    local i pid killer
    for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
        pid="${PIDS[i]}"
        kill "$pid" 2>/dev/null || continue
        (sleep 5; kill -9 "$pid" 2>/dev/null) &
        killer=$!
        wait "$pid" 2>/dev/null
        kill "$killer" 2>/dev/null
    done
}
trap cleanup EXIT

PASSED=0; FAILED=0; HOSTS_FAULT=0; SKIPPED=0
# STATUS: PASS, FAIL, HOST (it fails through a fault of the host's, named in the detail; not
# counted as failed) or SKIP.
result() { # STATUS CHECK DETAIL
    printf '%s %s: %s\n' "$1" "$2" "$3" | tee -a "$WORK/results.txt"
    case "$1" in
        PASS) PASSED=$((PASSED + 1)) ;;
        FAIL) FAILED=$((FAILED + 1)) ;;
        HOST) HOSTS_FAULT=$((HOSTS_FAULT + 1)) ;;
        *) SKIPPED=$((SKIPPED + 1)) ;;
    esac
}
# check NAME DETAIL_FILE COMMAND...: runs a helper that prints one line of figures.
check() {
    local name="$1"; shift
    local out
    if out="$("$@" 2>&1)"; then result PASS "$name" "$(tail -1 <<<"$out")"
    else result FAIL "$name" "$(tail -1 <<<"$out")"; fi
}
wait_for() { # SECONDS COMMAND...: polls until the command succeeds
    local deadline=$((SECONDS + $1)); shift
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.2
    done
}
shot() { import -window root "$WORK/shots/$1.png" 2>/dev/null; echo "$WORK/shots/$1.png"; }
# The plug-in's editor embedded in a host's window (an X window of at least the editor's
# smallest size, 500 x 300 at 100 %): "X Y" of its top left corner on the screen. Clicks on the
# editor go to places measured on the editor at 100 %, from there.
editor_place() { # HOST_WINDOW
    xwininfo -tree -id "$1" 2>/dev/null | awk '{
        for (i = 1; i < NF; i++)
            if ($i ~ /^[0-9]+x[0-9]+\+/ && $(i + 1) ~ /^\+-?[0-9]+\+-?[0-9]+$/) {
                split($i, size, /[x+]/); split($(i + 1), at, "+")
                if (size[1] >= 500 && size[2] >= 300) place = at[2] " " at[3]
            }
    } END { if (place == "") exit 1; print place }'
}
# Places in the editor at 100 %, from its top left corner.
EDITOR_HI="92 16"            # "HI" of Filter Type
EDITOR_FREQUENCY="121 71"    # the Frequency handle at 2 kHz
EDITOR_OUTPUT="410 109"      # the Output fader's handle at 0 dB
EDITOR_NEXT_PRESET="362 309" # ">" of the preset bar: the next preset
EDITOR_ZOOM_IN="424 335"     # "+" of the bottom strip: the next zoom step
# Which of the bundle's two UIs a host process took: the GTK 3 UI where its binary is mapped in
# the process (it stays loaded once loaded), the X11 UI otherwise; and whether GTK 3 is in the
# process at all, which it must never be in a GTK 2 host.
expect_ui() { # PID EXPECTED ("GTK 3 UI" or "X11 UI") [no-gtk3]
    local maps="/proc/$1/maps" taken="X11 UI" gtk=no
    [ -r "$maps" ] || { echo "no process $1"; return 1; }
    grep -q "/lib${NAME}_gtk3.so" "$maps" && taken="GTK 3 UI"
    grep -q "/libgtk-3.so" "$maps" && gtk=yes
    echo "took the $taken (GTK 3 in the process: $gtk)"
    [ "$taken" = "$2" ] && { [ "${3:-}" != no-gtk3 ] || [ "$gtk" = no ]; }
}
# The first visible window whose name matches; fails when there is none (wait_for relies on it).
window_of() { local w; w="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)"; [ -n "$w" ] && echo "$w"; }

# --- display, window manager, JACK ------------------------------------------------------------
if [ -z "$DISPLAY_NUMBER" ]; then
    for n in $(seq 140 199); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { DISPLAY_NUMBER=$n; break; }
    done
fi
export DISPLAY=":$DISPLAY_NUMBER"
Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp >"$WORK/logs/xvfb.log" 2>&1 &
XVFB_PID=$!
PIDS+=($XVFB_PID)
# The display answers once the server has it; a server of another's on that number answers too,
# and this one then ends ("server already active"): the hosts would run on another's screen.
xvfb_ours() { kill -0 "$XVFB_PID" 2>/dev/null && [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$DISPLAY_NUMBER-lock")" = "$XVFB_PID" ] && xdpyinfo; }
wait_for 10 xvfb_ours || { echo "check-lv2-hosts: Xvfb did not start on $DISPLAY (logs/xvfb.log: $(tail -1 "$WORK/logs/xvfb.log"))" >&2; exit 2; }
openbox >"$WORK/logs/openbox.log" 2>&1 &
PIDS+=($!)
jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 256 >"$WORK/logs/jackd.log" 2>&1 &
PIDS+=($!)
wait_for 10 jack_lsp || { echo "check-lv2-hosts: jackd did not start" >&2; exit 2; }
sox -n -r 48000 -c 2 -b 16 "$WORK/tone-440.wav" synth 2 sine 440 vol 0.5
echo "checking $BUNDLE in $WORK (DISPLAY $DISPLAY, JACK server $JACK_DEFAULT_SERVER)"

want() { [[ " $HOSTS " == *" $1 "* ]]; }

# --- Ardour -----------------------------------------------------------------------------------
ardour_lua() { # LOG, then VAR=VALUE... for ardour_session.lua
    local log="$1"; shift
    env "$@" PLUGIN_URI="$URI" PARAM_NAMES="$($PY params name)" PLAIN_MAX="$($PY params max)" \
        timeout 180 ardour7-lua "$HERE/ardour_session.lua" >"$log" 2>&1 </dev/null
}
ardour_user_preset_check() { # SAVE_LOG LOAD_LOG
    grep -q '^PRESET saved ' "$1" || { echo "not saved: $(grep -m1 '^ERROR' "$1" || echo "no PRESET line in ${1#$WORK/}")"; return 1; }
    grep -q '^PRESET loaded ' "$2" || { echo "saved in $(find "$HOME/.lv2" -maxdepth 1 -name '*.lv2' -printf '%f ' 2>/dev/null), not loaded: $(grep -m1 '^ERROR' "$2" || echo "no PRESET line in ${2#$WORK/}")"; return 1; }
    $PY controls "$2" away
}
latest_state() { # SESSION_DIR: the plug-in state Ardour wrote last
    find "$1/plugins" -name state.ttl -printf '%T@ %p\n' 2>/dev/null | sort -n | tail -1 | cut -d' ' -f2-
}
ardour_config() {
    mkdir -p "$HOME/.config/ardour7"
    # Debian hides Ardour's Dummy backend, which the headless runs need.
    cat >"$HOME/.config/ardour7/config" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
</Ardour>
EOF
}
# Ardour 7.3's AVX-512F routines (mix, mix with gain, apply gain) write a whole 8-float vector
# when given fewer than 8 samples on 32-byte aligned buffers, up to 28 bytes past the end. Its
# export mixes short spans of its delay lines that way into its own buffer and corrupts the heap
# ("munmap_chunk(): invalid pointer", "corrupted size vs. prev_size"), in an empty session as
# with any plug-in, on a CPU with AVX-512F. Ardour's ARDOUR_FPU_FLAGS takes the place of what it
# detects: this CPU's flags without AVX-512F (flush to zero 0x1, denormals are zero 0x2, SSE 0x4,
# SSE2 0x8, AVX 0x10, FMA 0x40), so it uses its AVX routines.
ardour_fpu_flags() {
    local cpu flags=0
    cpu=" $(grep -m1 '^flags' /proc/cpuinfo | cut -d: -f2) "
    [[ "$cpu" == *" sse "* ]] && flags=$((flags | 0x1 | 0x4))
    [[ "$cpu" == *" sse2 "* ]] && flags=$((flags | 0x2 | 0x8))
    [[ "$cpu" == *" avx "* ]] && flags=$((flags | 0x10))
    [[ "$cpu" == *" fma "* ]] && flags=$((flags | 0x40))
    echo "$flags"
}

if want ardour; then
    ardour_config
    export ARDOUR_FPU_FLAGS="$(ardour_fpu_flags)"
    S="$WORK/ardour"
    rm -rf "$S"; mkdir -p "$S"
    # From the start: a new session, the plug-in added, nothing touched.
    ardour_lua "$WORK/logs/ardour-new.log" SESSION_DIR="$S/fresh" SESSION_NAME=fresh MODE=new SAVE=1
    check ardour.controls-from-start $PY controls "$WORK/logs/ardour-new.log" default
    # Every value set through the host controls, saved, reopened.
    ardour_lua "$WORK/logs/ardour-set.log" SESSION_DIR="$S/roundtrip" SESSION_NAME=roundtrip MODE=new SAVE=1 \
        SET_PLAIN="$($PY params away)" SET_NORMAL="$($PY params normal-away)"
    first_state="$(latest_state "$S/roundtrip")"
    check ardour.host-controls-set $PY controls "$WORK/logs/ardour-set.log" away
    cp "$first_state" "$WORK/ardour-roundtrip-first-state.ttl" 2>/dev/null
    check ardour.host-controls-reach-plugin $PY state-is "$WORK/ardour-roundtrip-first-state.ttl" away
    ardour_lua "$WORK/logs/ardour-reopen.log" SESSION_DIR="$S/roundtrip" SESSION_NAME=roundtrip MODE=load SAVE=1
    check ardour.reopen-host-controls $PY controls "$WORK/logs/ardour-reopen.log" away
    check ardour.reopen-plugin-state $PY states-equal "$WORK/ardour-roundtrip-first-state.ttl" "$(latest_state "$S/roundtrip")"
    # A user preset saved from the reopened session, found and loaded by a new session of a
    # later start: Ardour writes it under $HOME/.lv2, which the later start reads through LV2_PATH.
    ardour_lua "$WORK/logs/ardour-preset-save.log" SESSION_DIR="$S/roundtrip" SESSION_NAME=roundtrip MODE=load PRESET_SAVE=hosts-user
    ardour_lua "$WORK/logs/ardour-preset-load.log" SESSION_DIR="$S/preset" SESSION_NAME=preset MODE=new PRESET_LOAD=hosts-user
    check ardour.user-preset-after-restart ardour_user_preset_check "$WORK/logs/ardour-preset-save.log" "$WORK/logs/ardour-preset-load.log"
    # The session the build with JUCE's LV2 wrapper saved.
    cp -r "$HERE/fixtures/ardour-jucewrapper" "$S/old"
    mkdir -p "$S/old/interchange/old/audiofiles" "$S/old/peaks" "$S/old/analysis" "$S/old/dead" "$S/old/export"
    cp "$(latest_state "$S/old")" "$WORK/ardour-old-fixture-state.ttl"
    ardour_lua "$WORK/logs/ardour-old.log" SESSION_DIR="$S/old" SESSION_NAME=old MODE=load SAVE=1
    check ardour.old-session-plugin-state $PY states-equal "$WORK/ardour-old-fixture-state.ttl" "$(latest_state "$S/old")"
    # That session holds no port values (the old build had no control ports), and without its
    # editor LV2 gives the plug-in no way to set a host's input controls: they show the defaults
    # until the editor opens (the GUI checks below), while the plug-in runs at the session's values.
    check ardour.old-session-host-controls-no-editor $PY controls "$WORK/logs/ardour-old.log" default
    # Exports free-wheel: each switch of "HQ Mode" waits for its engine, so every export of the
    # session is the same however long the plug-in's worker takes.
    mkdir -p "$HOME/.config/ardour7/scripts" "$HOME/.config/ardour7/export"
    cp "$HERE/ardour-transport-tone.lua" "$HOME/.config/ardour7/scripts/"
    cp "$HERE/ardour-float-wav.preset" "$HOME/.config/ardour7/export/"
    rm -rf "$WORK/ardour-exports"
    env PLUGIN_URI="$URI" SESSION_DIR="$S/export" OUT_DIR="$WORK/ardour-exports" RENDERS=10 LANE=filter \
        timeout 300 ardour7-lua "$HERE/ardour_export.lua" >"$WORK/logs/ardour-export.log" 2>&1 </dev/null
    check ardour.exports-repeatable $PY exports-equal "$WORK/ardour-exports" 10
    # The editor in Ardour's GUI: a drag, Touch automation, and the old session's controls.
    . "$HERE/ardour-gui.sh"
    ardour_gui_checks
fi

# --- Audacity ---------------------------------------------------------------------------------
if want audacity; then
    . "$HERE/audacity.sh"
    audacity_checks
fi

# --- jalv -------------------------------------------------------------------------------------
if want jalv; then
    . "$HERE/jalv.sh"
    jalv_checks
fi

# --- Qtractor ---------------------------------------------------------------------------------
if want qtractor; then
    . "$HERE/qtractor.sh"
    qtractor_checks
fi

echo "screenshots: $WORK/shots"
echo "$PASSED passed, $FAILED failed, $HOSTS_FAULT failed through the host, $SKIPPED skipped"
if [ "$FAILED" -eq 0 ] && [ "$KEEP" -eq 0 ]; then
    rm -rf "$WORK"
fi
[ "$FAILED" -eq 0 ]
