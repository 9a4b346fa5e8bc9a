# Audacity 3.2.4's part of scripts/check-lv2-hosts.sh (sourced; uses its result/check/shot/wait_for,
# WORK, HOME, PY, NAME and PIDS).
#
# What Audacity 3.2.4 does that shapes these steps (measured with Debian's build):
# - It appends a relative "lv2" to LV2_PATH, and lilv crashes (SIGSEGV in lilv_world_load_bundle)
#   when the current folder holds a folder of that name: it is started in a folder without one.
# - It keeps an LV2 effect's settings as control-port values only, keyed by each port's name with
#   every character but letters and digits made "_" ("Filter_Freq"), in pluginsettings.cfg:
#   CurrentSettings (what the dialog had at its last Apply) and UserPresets/NAME. Its scripting
#   offers no parameters of an LV2 effect ("Help: Command=Fenwa" lists none; values given on the
#   command line are ignored), and it writes CurrentSettings anew the first time it loads the
#   effect, so the settings are made in the effect dialog, as a user makes them.
# - It lists the bundle's presets under "Factory Presets", after its own "Defaults".
# - Effect menu: plug-ins sit in one submenu per vendor (a vendor of one plug-in gets none),
#   sorted by name without regard to case. Its generic controls list the value names of
#   "Filter Type" in an order that changes from start to start, and a preset chosen in the
#   dialog leaves the choice showing its old name, though Apply renders at the preset's value.
# - It sets SUIL_MODULE_DIR at start-up to the folder it was configured with, which is empty in
#   Debian's build, so suil looks for /libsuil_x11_in_gtk3.so and no X11 UI is embedded (the
#   dialog shows the generic controls: DISTRHO's X11 UIs alike). Its effect code takes the first
#   of a plug-in's UIs, in lilv's order, that suil calls supported in a GTK 3 container, and suil
#   calls an X11 UI supported there whether or not its module is found: the bundle's GTK 3 UI,
#   which comes first, is embedded without any module.
# - Its effect dialog has no Cancel button: the window's close (the window manager's, Alt+F4
#   under openbox) closes it without applying. Escape does too, also with the editor's keyboard
#   focus, unless the editor's menu or a view of its own is open (then Escape closes that).
# - Its scripting pipe has a fixed name per user (/tmp/audacity_script_pipe.{to,from}.UID).
#   mod-script-pipe's server thread unlinks and makes both FIFOs anew each time it waits for a
#   client, and every Audacity process that loads the module runs one. A start that finds new
#   plug-ins checks them in a child process, "audacity --host N", which loads the module too: its
#   server replaces the FIFOs in /tmp and dies with the child, and the main process's server is
#   left waiting on FIFOs no longer in /tmp, so a client's first command never gets an answer.
#   So the first start, which scans, runs without the module; scripting is turned on for the
#   starts after it, which find no new plug-ins and start no such child.
# - The scan's child ends in SIGSEGV after checking the plug-ins, with or without this bundle
#   in LV2_PATH (Audacity's own, not the plug-in's); the plug-ins it checked stay valid.

AUDACITY_PIPE="python3 $HERE/audacity_pipe.py"
AUDACITY_PIPE_TO="/tmp/audacity_script_pipe.to.$(id -u)"
AUDACITY_PIPE_FROM="/tmp/audacity_script_pipe.from.$(id -u)"

audacity_config() { # writes audacity.cfg before the first start: no splash, a temp folder of
    # its own, and no scripting module (Audacity records it as new and leaves it off)
    local cfg="$HOME/.config/audacity"
    mkdir -p "$cfg" "$WORK/audacity/tmp" "$WORK/audacity/cwd"
    cat >"$cfg/audacity.cfg" <<EOF
PrefsVersion=1.1.1r1
[GUI]
ShowSplashScreen=0
[Directories]
TempDir=$WORK/audacity/tmp
EOF
}
audacity_enable_scripting() { # mod-script-pipe on for the next start (a module whose date
    # Audacity has not recorded counts as new and stays off)
    local module=/usr/lib/audacity/modules/mod-script-pipe.so
    $PY ini-set "$HOME/.config/audacity/audacity.cfg" \
        Module mod-script-pipe=1 ModulePath "mod-script-pipe=$module" \
        ModuleDateTime "mod-script-pipe=$(date -r "$module" +%Y-%m-%dT%H:%M:%S)" >/dev/null
}

AUDACITY_PID=""
AUDACITY_WHY=""
# Starts Audacity and waits until it is ready: the main window shows, the registry names the
# plug-in (the first start's scan is over), no dialog has come up for 3 s (the "New Plugins"
# dialog comes a moment after the main window) and, when scripting is on, the pipe is there. The
# "New Plugins" dialog (which names the plug-ins that failed to load: "Incompatible plugin(s)
# found") is photographed and closed, and so is the welcome window.
audacity_start() { # "scan" (the first start, no scripting) or "scripted"
    local mode="$1"
    # Audacity makes the pipes when it starts; ones left by an earlier run would look ready.
    rm -f "$AUDACITY_PIPE_TO" "$AUDACITY_PIPE_FROM"
    (cd "$WORK/audacity/cwd" && exec setsid audacity >>"$WORK/logs/audacity.log" 2>&1 </dev/null) &
    AUDACITY_PID=$!
    PIDS+=("$AUDACITY_PID")
    local deadline=$((SECONDS + 90)) w quiet=0 scanned=0
    while [ $SECONDS -lt $deadline ]; do
        # A scan's child would leave this start's pipe server waiting on FIFOs no longer in /tmp.
        pgrep -P "$AUDACITY_PID" -f -- '--host' >/dev/null 2>&1 && scanned=1
        if w="$(window_of '^New Plugins$')" && [ -n "$w" ]; then
            sleep 1
            shot audacity-new-plugins >/dev/null
            xdotool windowactivate --sync "$w" >/dev/null 2>&1
            eval "$(xdotool getwindowgeometry --shell "$w")"
            xdotool mousemove --window "$w" $((WIDTH - 61)) $((HEIGHT - 33)) click 1   # "Continue"
            sleep 1
        fi
        if w="$(window_of '^Welcome to Audacity')" && [ -n "$w" ]; then
            xdotool windowactivate --sync "$w" key Escape >/dev/null 2>&1
        fi
        if [ -z "$(window_of '^New Plugins$')" ] && { [ "$mode" = scan ] || [ -p "$AUDACITY_PIPE_TO" ]; } &&
            grep -q "^Name=$NAME\$" "$HOME/.config/audacity/pluginregistry.cfg" 2>/dev/null &&
            [ -n "$(xdotool search --onlyvisible --class audacity 2>/dev/null | head -1)" ]; then
            quiet=$((quiet + 1))
            if [ $quiet -ge 6 ]; then
                if [ "$mode" = scripted ] && [ $scanned -eq 1 ]; then
                    AUDACITY_WHY="this start scanned plug-ins (audacity --host), so its scripting pipe is gone from /tmp"
                    return 1
                fi
                return 0
            fi
        else
            quiet=0
        fi
        sleep 0.5
    done
    AUDACITY_WHY="not ready within 90 s (logs/audacity.log)"
    return 1
}
audacity_stop() {
    [ -n "$AUDACITY_PID" ] || return 0
    kill "$AUDACITY_PID" 2>/dev/null
    local deadline=$((SECONDS + 10))
    while kill -0 "$AUDACITY_PID" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
    kill -9 "$AUDACITY_PID" 2>/dev/null
    AUDACITY_PID=""
    # A killed Audacity leaves its unsaved project, which would bring the recovery dialog up.
    rm -rf "$WORK/audacity/tmp"/*
}

audacity_tone() { # the tone as the only track, selected
    $AUDACITY_PIPE 'RemoveTracks:' "Import2: Filename=$WORK/tone-440.wav" 'SelectAll:' >>"$WORK/logs/audacity-pipe.log" 2>&1
}
audacity_export() { # OUT_WAV
    $AUDACITY_PIPE "Export2: Filename=$1 NumChannels=2" >>"$WORK/logs/audacity-pipe.log" 2>&1
}
# The settings Audacity keeps for the effect (its CurrentSettings, or a user preset), as
# "Filter_Type=1 Filter_Freq=4980".
audacity_kept() { # SECTION_SUFFIX (CurrentSettings, UserPresets/NAME)
    python3 - "$HOME/.config/audacity/pluginsettings.cfg" "$1" <<'EOF'
import base64, re, sys
text = open(sys.argv[1]).read()
for m in re.finditer(r"^\[pluginsettings/base64\\:([^/\]]*)/private/(.*)\]\nParameters=(.*)$", text, re.M):
    name = base64.b64decode(m.group(1).replace("\\=", "=")).decode()
    if name.startswith("Effect_LV2_") and name.endswith("_Fenwa") and m.group(2) == sys.argv[2]:
        values = dict(re.findall(r'(\w+)="([^"]*)"', m.group(3)))
        print("Filter_Type=%s Filter_Freq=%s" % (values.get("Filter_Type"), values.get("Filter_Freq")))
        sys.exit(0)
print("none")
EOF
}

# Whether a user preset of the effect is saved.
audacity_has_user_presets() {
    python3 - "$HOME/.config/audacity/pluginsettings.cfg" <<'EOF'
import base64, re, sys
try:
    text = open(sys.argv[1]).read()
except OSError:
    sys.exit(1)
for m in re.finditer(r"^\[pluginsettings/base64\\:([^/\]]*)/private/UserPresets/[^\]]+\]\nParameters=", text, re.M):
    name = base64.b64decode(m.group(1).replace("\\=", "=")).decode()
    if name.startswith("Effect_LV2_") and name.endswith("_Fenwa"):
        sys.exit(0)
sys.exit(1)
EOF
}

# Opens the plug-in's effect dialog through the Effect menu, by keyboard as a user would: Alt+C,
# the plug-in's item counted from the menu's end, or its vendor's submenu and the item in it
# (Audacity makes a vendor's submenu only for a vendor with more than one plug-in).
audacity_open_dialog() { # VENDOR; prints the dialog's window id
    local vendor="$1" menus="$WORK/logs/audacity-menus.txt" up down main
    $AUDACITY_PIPE 'GetInfo: Type=Menus Format=Brief' >"$menus" 2>&1
    # Items of the Effect menu at depth 1 after the plug-in's (or its vendor's), and the
    # plug-in's place in the vendor's submenu (-1: no submenu).
    read -r up down < <(python3 - "$menus" "$vendor" "$NAME" <<'EOF'
import re, sys
lines = open(sys.argv[1]).read().splitlines()
rows = [m.groups() for m in (re.match(r'\s*(\d+) (\d+) "(.*?)"', l) for l in lines) if m]
start = next(i for i, r in enumerate(rows) if r[0] == "0" and r[2] == "Effect")
end = next((i for i in range(start + 1, len(rows)) if rows[i][0] == "0"), len(rows))
effect = rows[start + 1:end]
top = [r[2] for r in effect if r[0] == "1" and r[2] != "----"]
item = sys.argv[3] + "..."
if item in top:
    print(len(top) - 1 - top.index(item), -1)
    sys.exit(0)
at = next(i for i, r in enumerate(effect) if r[0] == "1" and r[2] == sys.argv[2])
sub = []
for r in effect[at + 1:]:
    if r[0] == "1":
        break
    if r[0] == "2" and r[2] != "----":
        sub.append(r[2])
print(len(top) - 1 - top.index(sys.argv[2]), sub.index(item))
EOF
    ) || return 1
    main="$(xdotool search --onlyvisible --class audacity 2>/dev/null | head -1)"
    xdotool windowactivate --sync "$main" >/dev/null 2>&1
    xdotool key alt+c; sleep 0.5
    xdotool key End; local i
    for ((i = 0; i < up; i++)); do xdotool key Up; done
    if [ "$down" -ge 0 ]; then
        xdotool key Right; sleep 0.3
        for ((i = 0; i < down; i++)); do xdotool key Down; done
    fi
    xdotool key Return
    wait_for 20 window_of "^$NAME\$" || return 1
    window_of "^$NAME\$"
}

# The dialog holds the editor when an X window of at least the editor's smallest size is embedded
# in it (Audacity's own GTK widgets make no X windows of their own; its generic controls are not
# an embedded window).
audacity_dialog_has_editor() { # WINDOW
    local best
    best="$(xwininfo -tree -id "$1" 2>/dev/null | grep -oE '[0-9]+x[0-9]+\+' | tr -d + | tr x ' ' | sort -n -k1 | tail -1)"
    echo "largest embedded window ${best:-none} (w h)"
    [ -n "$best" ] && [ "${best% *}" -ge 500 ] && [ "${best#* }" -ge 300 ]
}

# In the editor: "HI", then the Frequency handle (at 2 kHz) dragged to about 5 kHz; then Apply.
audacity_editor_hi_5k() { # DIALOG_WINDOW
    local ex ey x y i
    read -r ex ey < <(editor_place "$1") || return 1
    set -- $EDITOR_HI
    xdotool mousemove $((ex + $1)) $((ey + $2)); sleep 0.5
    xdotool click 1; sleep 0.5
    set -- $EDITOR_FREQUENCY
    x=$((ex + $1)); y=$((ey + $2))
    xdotool mousemove "$x" "$y"; sleep 0.2; xdotool mousedown 1
    for ((i = 1; i <= 10; i++)); do xdotool mousemove $((x + 19 * i / 10)) "$y"; sleep 0.05; done
    sleep 0.3; xdotool mouseup 1; sleep 0.5
}
audacity_dialog_menu() { # DIALOG_WINDOW, then keys: "Presets & settings" opened and the keys typed
    local dialog="$1"; shift
    xdotool windowactivate --sync "$dialog" >/dev/null 2>&1
    xdotool mousemove --window "$dialog" 70 22 click 1; sleep 0.8
    local key
    for key in "$@"; do xdotool key "$key"; sleep 0.3; done
    # Off the button, between it and "Preview": its tooltip would cover the editor's filter type.
    xdotool mousemove --window "$dialog" 225 22
    sleep 0.7
}
# "Factory Presets" > "Defaults". The menu's keys pass over the items it has greyed out: "User
# Presets" and "Delete Preset" take keys only once a user preset is saved (without one, the keys
# that count them reach "About" > "Type: LV2", and nothing is chosen).
audacity_choose_defaults() { # DIALOG_WINDOW
    local keys=(Down Down)
    audacity_has_user_presets && keys=(Down Down Down Down)
    audacity_dialog_menu "$1" "${keys[@]}" Right Return
}
audacity_apply() { # DIALOG_WINDOW: "Apply", and the dialog closes
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove --window "$1" $((WIDTH - 40)) 22 click 1
    wait_for 30 bash -c "! xdotool search --onlyvisible --name '^$NAME\$' >/dev/null"
}
audacity_close_dialog() { # DIALOG_WINDOW
    xdotool windowactivate --sync "$1" key Escape >/dev/null 2>&1
    wait_for 10 bash -c "! xdotool search --onlyvisible --name '^$NAME\$' >/dev/null"
}

# In Audacity's generic controls (what its dialog shows without the editor): "Filter Freq" 5000
# and "Filter Type" HI, then Apply. Audacity lists the value names in an order that changes from
# one start to the next (lilv keeps a port's scale points sorted by their addresses in memory,
# and Audacity shows them as lilv gives them), so the choice's items are tried in turn, as a
# user would read them, until Audacity keeps Filter_Type=1. Places in the dialog's window, as
# Audacity lays the controls out for this plug-in.
audacity_generic_hi_5k() { # DIALOG_WINDOW OUT_WAV; leaves OUT_WAV rendered
    local dialog="$1" item i
    for ((item = 0; item < 4; item++)); do
        xdotool windowactivate --sync "$dialog" >/dev/null 2>&1
        xdotool mousemove --window "$dialog" 244 154 click --repeat 3 --delay 80 1; sleep 0.3   # "Filter Freq"
        xdotool type --delay 30 5000; xdotool key Tab; sleep 0.3
        xdotool mousemove --window "$dialog" 224 115 click 1; sleep 1   # "Filter Type": its list
        xdotool key Escape Home; sleep 0.2                                # the list's first item
        for ((i = 0; i < item; i++)); do xdotool key Down; done
        sleep 0.5
        shot "audacity-as-shipped-hi-5k" >/dev/null
        audacity_apply "$dialog"
        audacity_export "$2"
        [[ "$(audacity_kept CurrentSettings)" == "Filter_Type=1 "* ]] && return 0
        $AUDACITY_PIPE 'Undo:' >>"$WORK/logs/audacity-pipe.log" 2>&1
        dialog="$(audacity_open_dialog "$3")" || return 1
        sleep 1
    done
    return 1
}
# What Audacity kept (each section named) and the cut of the tone it rendered.
audacity_measure() { # OUT_WAV KEPT_SECTION...: HI in each, and the same settings in all
    local wav="$1" section kept first="" all=1 out status text=""
    shift
    for section in "$@"; do
        kept="$(audacity_kept "$section")"
        text="$text$section: $kept; "
        [[ "$kept" == "Filter_Type=1 "* ]] || all=0
        [ -z "$first" ] && first="$kept"
        [ "$kept" = "$first" ] || all=0
    done
    out="$($PY tone-cut "$WORK/tone-440.wav" "$wav" 30)"; status=$?
    echo "$text$out"
    [ $status -eq 0 ] && [ $all -eq 1 ]
}
# The tone through the dialog's settings: "Apply", the export, the cut and what Audacity kept.
audacity_apply_and_measure() { # DIALOG_WINDOW OUT_WAV KEPT_SECTION...
    local dialog="$1" wav="$2"
    shift 2
    audacity_apply "$dialog"
    audacity_export "$wav"
    audacity_measure "$wav" "$@"
}
# After "Defaults" the drag of audacity_editor_hi_5k starts from the Frequency handle at 2 kHz
# and ends at about 5 kHz, as in the first dialog; from the last Apply's 5 kHz (Defaults not
# reaching the editor, or the plug-in left at the old value under the handle the editor shows at
# 2 kHz) the same drag ends at about 13 kHz.
audacity_defaults_measure() { # DIALOG_WINDOW OUT_WAV
    local out status freq
    out="$(audacity_apply_and_measure "$1" "$2" CurrentSettings)"; status=$?
    freq="$(audacity_kept CurrentSettings | sed -n 's/.*Filter_Freq=\([0-9.]*\).*/\1/p')"
    if [ $status -eq 0 ] && ! awk -v f="${freq:-0}" 'BEGIN { exit !(f >= 4000 && f <= 6500) }'; then
        out="$out; the drag from Defaults' 2 kHz ended at ${freq:-no value} Hz, not about 5 kHz"
        status=1
    fi
    echo "$out"
    return $status
}
# A user preset saved at the dialog's settings, the dialog set back to Audacity's "Defaults",
# the preset chosen: the shots show each step. Once a user preset is saved, "User Presets" and
# "Delete Preset" take keys in the menu too, and the presets are listed by name.
audacity_preset_round() { # DIALOG_WINDOW SHOT_PREFIX PRESET_NAME (hosts-check, then hosts-editor)
    local keys=(Down) pick=(Down Right)
    [ "$(audacity_kept UserPresets/hosts-check)" = none ] || keys=(Down Down)
    [ "$3" = hosts-editor ] && pick=(Down Right Down)
    audacity_dialog_menu "$1" "${keys[@]}" Return                   # "Save Preset..."
    if wait_for 10 window_of '^Save Preset$'; then
        xdotool type --delay 20 "$3"; xdotool key Return; sleep 1
    fi
    audacity_choose_defaults "$1"
    shot "$2-defaults" >/dev/null
    audacity_dialog_menu "$1" "${pick[@]}" Return                   # "User Presets" > the preset
    shot "$2-preset" >/dev/null
}

audacity_dialog_gone() { ! xdotool search --onlyvisible --name "^$NAME\$" >/dev/null 2>&1; }
# The window manager's close of the dialog: no Apply.
audacity_close_by_window() { # DIALOG_WINDOW
    xdotool windowactivate --sync "$1" >/dev/null 2>&1
    xdotool key alt+F4
    wait_for 10 audacity_dialog_gone
}
# The windows on the screen (the root's children that are viewable).
viewable_windows() {
    local id n=0
    for id in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && n=$((n + 1))
    done
    echo "$n"
}
# Whether a window on the screen has a corner at a place (within 3 pixels): the editor's menus
# open with a corner at the click, on whichever side of it they fit.
window_at() { # X Y
    local id geometry
    for id in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
        geometry="$(xwininfo -id "$id" 2>/dev/null)"
        grep -q 'Map State: IsViewable' <<<"$geometry" || continue
        awk -v x="$1" -v y="$2" '/Absolute upper-left X:/ {ax = $4} /Absolute upper-left Y:/ {ay = $4}
            /^ *Width:/ {w = $2} /^ *Height:/ {h = $2}
            function near(a, b) { return (a - b) * (a - b) <= 9 }
            END { exit !((near(ax, x) || near(ax + w, x)) && (near(ay, y) || near(ay + h, y))) }' <<<"$geometry" && return 0
    done
    return 1
}
# The window manager's frame around a window as it is on the screen: "X Y WIDTH HEIGHT TOP", TOP
# the height of the frame's part above the window (the title bar and its border). The frame is
# openbox's window that holds the dialog's, the root's child: xdotool's geometry of the dialog is
# neither the frame's nor the dialog's own (1 px right of the frame and 22 px below its top on
# this layout), and a place reckoned from it lands in the dialog.
wm_frame() { # WINDOW
    local root id="$1" parent frame inner
    root="$(xwininfo -root | awk '/Window id:/ {print $4; exit}')"
    while parent="$(xwininfo -children -id "$id" 2>/dev/null | awk '/Parent window id:/ {print $4; exit}')" &&
        [ -n "$parent" ] && [ $((parent)) -ne $((root)) ]; do
        id="$parent"
    done
    [ -n "$parent" ] || return 1
    frame="$(screen_geometry "$id")" && inner="$(screen_geometry "$1")" || return 1
    set -- $frame $inner
    echo "$1 $2 $3 $4 $(($6 - $2))"
}
screen_geometry() { # WINDOW: "X Y WIDTH HEIGHT" on the screen
    xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
        /^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END { if (w == "") exit 1; print x, y, w, h }'
}
# A click on the close button of the dialog's title bar, as a user closes it while the editor's
# menu is open: the menu, a window of its own, holds the keyboard. openbox's close button is the
# title bar's last (its titleLayout NLIMC), a square as tall as the bar less its padding: its
# middle lies half the bar's height in from the frame's right and top edges. The click must land
# above the dialog, in the title bar: in the dialog it meets "Apply".
audacity_close_by_button() { # DIALOG_WINDOW
    local fx fy fw fh top x y
    read -r fx fy fw fh top < <(wm_frame "$1") || { echo "no window manager's frame around the dialog"; return 1; }
    [ "$top" -ge 12 ] || { echo "the dialog's frame has no title bar (${top} px above the dialog)"; return 1; }
    x=$((fx + fw - top / 2)); y=$((fy + top / 2))
    xdotool mousemove "$x" "$y" click 1
    wait_for 10 audacity_dialog_gone || { echo "the dialog did not close at a click on ($x, $y), its title bar's close button"; return 1; }
}

# Audacity's history as its Edit menu names it: "Undo <the last action>|Redo <the one undone>"
# (no name where there is none). A dialog closed without Apply leaves it as it was; an Apply adds
# the effect ("Undo Fenwa"), and Undo takes it back ("Redo Fenwa").
audacity_history() {
    $AUDACITY_PIPE 'GetInfo: Type=Menus Format=Brief' 2>>"$WORK/logs/audacity-pipe.log" |
        awk -F'"' '$6 == "Undo" {undo = $2} $6 == "Redo" {redo = $2} END { if (undo == "") exit 1; print undo "|" redo }'
}
# Nothing was applied since the history read before: the history as it was and the track's
# audio as imported, within the dither of Audacity's 16-bit export of its float track (shaped:
# 75 dB below the tone, 9 LSB at most; an effect applied to it is tens of dB nearer).
audacity_nothing_applied() { # HISTORY_BEFORE TAG
    local now audio status=0
    now="$(audacity_history)" || { echo "no history from Audacity's Edit menu"; return 1; }
    audacity_export "$WORK/audacity-$2.wav"
    audio="$($PY same-audio "$WORK/tone-440.wav" "$WORK/audacity-$2.wav" 60)" || status=1
    [ "$now" = "$1" ] || status=1
    if [ "$now" = "$1" ]; then echo "history as before (\"${now%%|*}\"), the track's audio against the tone imported: $audio"
    else echo "history \"${1//|/\", \"}\" before, \"${now//|/\", \"}\" after; the track's audio against the tone imported: $audio"; fi
    return $status
}

# The dialog closed in the middle of something in the editor: a drag of the Frequency handle with
# the button held (closed from the keyboard, Alt+F4), or its context menu open (closed by the
# title bar's button). Audacity runs on, every window of the editor's goes, and the dialog opens
# again with the editor, which takes the menu's click (after a drag JUCE once took the button
# for held in the next editor).
audacity_close_during() { # VENDOR drag|menu
    local vendor="$1" mode="$2" dialog ex ey x y i windows_idle windows_before history applied
    history="$(audacity_history)" || { echo "no history from Audacity's Edit menu"; return 1; }
    windows_idle="$(viewable_windows)"
    dialog="$(audacity_open_dialog "$vendor")" || { echo "the dialog did not open"; return 1; }
    wait_for 20 editor_place "$dialog" || { echo "no editor in the dialog"; return 1; }
    sleep 1
    read -r ex ey < <(editor_place "$dialog")
    windows_before="$(viewable_windows)"
    set -- $EDITOR_FREQUENCY
    x=$((ex + $1)); y=$((ey + $2))
    case "$mode" in
        drag)
            xdotool mousemove "$x" "$y"; sleep 0.2; xdotool mousedown 1
            for ((i = 1; i <= 5; i++)); do xdotool mousemove $((x + 4 * i)) "$y"; sleep 0.05; done
            shot "audacity-close-during-drag" >/dev/null ;;
        menu)
            xdotool mousemove "$x" "$y"; sleep 0.2; xdotool click 3
            wait_for 5 window_at "$x" "$y"
            local menu=$?
            shot "audacity-close-during-menu" >/dev/null
            [ $menu -eq 0 ] || { echo "no menu window came at the click ($x, $y)"; return 1; } ;;
    esac
    local why=""
    if [ "$mode" = drag ]; then
        xdotool key alt+F4
        wait_for 10 audacity_dialog_gone || why="the dialog did not close on Alt+F4"
        xdotool mouseup 1
    else
        why="$(audacity_close_by_button "$dialog")"
    fi
    sleep 1
    kill -0 "$AUDACITY_PID" 2>/dev/null || { echo "Audacity ended"; return 1; }
    [ -z "$why" ] || { echo "$why"; return 1; }
    local windows_after
    windows_after="$(viewable_windows)"
    applied="$(audacity_nothing_applied "$history" "after-close-during-$mode")" ||
        { echo "closed without Apply, yet applied: $applied"; return 1; }
    # The dialog's frame goes, and every window of the editor's (its menu, its tooltip).
    [ "$windows_after" -le "$windows_idle" ] ||
        { echo "windows on the screen: $windows_idle before the dialog, $windows_before with it, $windows_after after it closed"; return 1; }
    dialog="$(audacity_open_dialog "$vendor")" || { echo "the dialog did not open again"; return 1; }
    wait_for 20 editor_place "$dialog" || { echo "no editor in the dialog opened again"; return 1; }
    sleep 1
    shot "audacity-after-close-during-$mode" >/dev/null
    audacity_close_by_window "$dialog" || { echo "the dialog opened again did not close on Alt+F4"; return 1; }
    audacity_nothing_applied "$history" "after-close-again-$mode" >/dev/null ||
        { echo "the dialog opened again and closed without Apply, yet applied: $(audacity_nothing_applied "$history" "after-close-again-$mode")"; return 1; }
    echo "Audacity runs on; windows on the screen: $windows_idle before the dialog, $windows_before with it, $windows_after after it closed; nothing applied: $applied; the dialog opened again with the editor, and closed again applied nothing"
}

# The effect dialog opened and closed again and again, as a user tries settings: closed without
# applying (the window's close: Escape goes to the editor when it has the keyboard) and Apply
# (then Undo) in turn. Audacity makes the plug-in's instance and its editor with every
# dialog and frees both at close; its resident memory, read after every close, grows by at most
# 1 MB a dialog once the first five have come and gone. The history, read after every close
# once the memory is read, goes to WORK/audacity-dialogs-history.txt for audacity_views_history.
audacity_views_memory() { # VENDOR VIEWS
    local vendor="$1" views="$2" view dialog rss=() has=1 before after kind log="$WORK/audacity-dialogs-history.txt"
    : >"$log"
    before="$(audacity_history)" || { echo "no history from Audacity's Edit menu"; return 1; }
    rss+=("$(awk '/^VmRSS:/{print $2}' "/proc/$AUDACITY_PID/status")")
    for ((view = 1; view <= views; view++)); do
        dialog="$(audacity_open_dialog "$vendor")" || { echo "the dialog did not open the ${view}th time"; return 1; }
        sleep 1
        audacity_dialog_has_editor "$dialog" >/dev/null || has=0
        [ $view -eq "$views" ] && shot audacity-views-last >/dev/null
        if [ $((view % 2)) -eq 0 ]; then
            audacity_apply "$dialog"
            $AUDACITY_PIPE 'Undo:' >>"$WORK/logs/audacity-pipe.log" 2>&1
            kind=apply
        else
            audacity_close_by_window "$dialog"
            kind=close
        fi
        rss+=("$(awk '/^VmRSS:/{print $2}' "/proc/$AUDACITY_PID/status")")
        after="$(audacity_history)"
        printf '%s\t%s\t%s\n' "$kind" "$before" "$after" >>"$log"
        before="$after"
    done
    python3 - "$has" "${rss[@]}" <<'EOF2'
import sys
has, rss = sys.argv[1] == "1", [int(v) / 1024 for v in sys.argv[2:]]
first, rss = rss[0], rss[1:]
per_view = (rss[-1] - rss[4]) / (len(rss) - 5)
print("resident %.0f MB before the 1st dialog, %.0f after it, %.0f after the 5th, %.0f after the %dth: %.2f MB a dialog after the 5th%s"
      % (first, rss[0], rss[4], rss[-1], len(rss), per_view, "" if has else "; a dialog showed no editor"))
sys.exit(0 if has and per_view <= 1.0 else 1)
EOF2
}

# What the dialogs of audacity_views_memory did to Audacity's history: every close without
# Apply left it as it was; every Apply added the effect, which Undo took back (the history as
# before, and the effect to redo); and the track's audio after them all is the tone as imported.
audacity_views_history() {
    local log="$WORK/audacity-dialogs-history.txt" out status=0 audio
    [ -s "$log" ] || { echo "no history was read (the dialogs' memory check ended early)"; return 1; }
    out="$(python3 - "$log" "$NAME" <<'EOF'
import sys
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1]) if l.strip()]
redo_effect = "Redo " + sys.argv[2]
undo = lambda history: history.split("|")[0]
redo = lambda history: history.split("|")[1]
closes = [(n, r) for n, r in enumerate(rows, 1) if r[0] == "close"]
applies = [(n, r) for n, r in enumerate(rows, 1) if r[0] == "apply"]
bad = ["dialog %d, closed without Apply: %s, then %s" % (n, r[1], r[2]) for n, r in closes if r[2] != r[1]]
bad_applies = ["dialog %d, Apply and Undo: %s, then %s" % (n, r[1], r[2]) for n, r in applies
               if undo(r[2]) != undo(r[1]) or redo(r[2]) != redo_effect]
print("%d/%d closes without Apply left the history as it was (\"%s\"); after %d/%d Applies and their Undo, the history as before with \"%s\"%s"
      % (len(closes) - len(bad), len(closes), rows[0][1].replace("|", "\", \""), len(applies) - len(bad_applies),
         len(applies), redo_effect, ("; " + "; ".join((bad + bad_applies)[:2])) if bad or bad_applies else ""))
sys.exit(1 if bad or bad_applies else 0)
EOF
)" || status=1
    audacity_export "$WORK/audacity-after-dialogs.wav"
    audio="$($PY same-audio "$WORK/tone-440.wav" "$WORK/audacity-after-dialogs.wav" 60)" || status=1
    echo "$out; the track's audio after them against the tone imported: $audio"
    return $status
}

# One Audacity at a time for the user: every run of it on the machine holds /tmp/audacity.lock
# (`flock /tmp/audacity.lock COMMAND`), and copies of this check before that took a lock of the
# pipe's own, which it takes too, after. A check started under `flock /tmp/audacity.lock` holds the
# lock through the descriptor it inherited: locked again through that one, which holds it, and not
# through a descriptor of its own, which would wait for its own parent.
# The descriptors are the shell's, and every process it starts holds them too: they go once the
# Audacity checks are over, so that no host started after them holds the lock for the rest of the
# run (one the check was started under stays with its starter).
AUDACITY_OWN_LOCK=0
audacity_lock() {
    local fd lock_fd=""
    for fd in /proc/$$/fd/*; do
        [ "$(readlink "$fd" 2>/dev/null)" = /tmp/audacity.lock ] && { lock_fd="${fd##*/}"; break; }
    done
    if [ -z "$lock_fd" ]; then
        exec 7>>/tmp/audacity.lock
        lock_fd=7
        AUDACITY_OWN_LOCK=1
    fi
    flock -w 600 "$lock_fd" || return 1
    exec 8>>/tmp/audacity_script_pipe.lock
    flock -w 600 8
}
audacity_unlock() {
    exec 8>&-
    if [ "$AUDACITY_OWN_LOCK" -eq 1 ]; then
        exec 7>&-
        AUDACITY_OWN_LOCK=0
    fi
}

audacity_checks() {
    if audacity_lock; then
        audacity_checks_locked
    else
        result SKIP audacity "another Audacity holds /tmp/audacity.lock or the scripting pipe's lock"
    fi
    audacity_unlock
}

audacity_checks_locked() {
    local cfg="$HOME/.config/audacity" vendor dialog
    audacity_config
    # The first start scans the plug-ins, without scripting.
    if ! audacity_start scan; then
        shot audacity-start-failed >/dev/null
        result FAIL audacity.start "the first start: $AUDACITY_WHY"
        return
    fi
    check audacity.plugin-valid $PY audacity-registry "$cfg/pluginregistry.cfg" "$NAME"
    vendor="$(awk -v name="$NAME" '/^\[pluginregistry\/Effect/{v=""} /^Vendor=/{v=substr($0,8)} /^Name=/{n=substr($0,6)} /^EffectFamily=LV2/ && n==name {print v; exit}' "$cfg/pluginregistry.cfg")"
    audacity_stop

    # Audacity as Debian ships it: no variable, no preload.
    audacity_enable_scripting
    if ! audacity_start scripted; then
        result FAIL audacity.start "a start with scripting: $AUDACITY_WHY"
        return
    fi
    $AUDACITY_PIPE 'GetInfo: Type=Menus Format=Brief' >"$WORK/logs/audacity-menus.txt" 2>&1
    if grep -q "\"$NAME...\"" "$WORK/logs/audacity-menus.txt"; then
        result PASS audacity.effect-menu "\"$NAME...\" is in the Effect menu"
    else
        result FAIL audacity.effect-menu "no \"$NAME...\" in the Effect menu (logs/audacity-menus.txt)"
        audacity_stop
        return
    fi
    audacity_tone
    if ! dialog="$(audacity_open_dialog "$vendor")"; then
        result FAIL audacity.dialog-editor "the effect dialog did not open from the Effect menu"
        audacity_stop
        return
    fi
    sleep 2
    shot audacity-dialog >/dev/null
    check audacity.ui-taken expect_ui "$AUDACITY_PID" "GTK 3 UI"
    if audacity_dialog_has_editor "$dialog" >/dev/null; then
        result PASS audacity.dialog-editor "$(audacity_dialog_has_editor "$dialog")"
        audacity_editor_hi_5k "$dialog"
        shot audacity-editor-hi-5k >/dev/null
        audacity_apply "$dialog"
        audacity_export "$WORK/audacity-hi-5k.wav"
    else
        result FAIL audacity.dialog-editor "the generic controls, no editor (shots/audacity-dialog.png)"
        audacity_generic_hi_5k "$dialog" "$WORK/audacity-hi-5k.wav" "$vendor"
    fi
    check audacity.hi-5k-cut audacity_measure "$WORK/audacity-hi-5k.wav" CurrentSettings

    # The dialog opens at the settings of the last Apply (HI, 5 kHz), and the editor shows them;
    # Audacity's "Defaults" puts the editor's Frequency handle back at 2 kHz, where the drag of
    # audacity_editor_hi_5k takes it from, to 5 kHz again.
    audacity_tone
    if dialog="$(audacity_open_dialog "$vendor")"; then
        sleep 2
        shot audacity-editor-last-settings >/dev/null
        audacity_choose_defaults "$dialog"
        shot audacity-editor-defaults >/dev/null
        audacity_editor_hi_5k "$dialog"
        check audacity.defaults-reach-editor audacity_defaults_measure "$dialog" "$WORK/audacity-editor-hi-5k.wav"
    else
        result FAIL audacity.defaults-reach-editor "the effect dialog did not open again"
    fi
    # A user preset saved from the editor's settings, Defaults, then the preset: the shots show
    # the editor at each.
    audacity_tone
    if dialog="$(audacity_open_dialog "$vendor")"; then
        sleep 1
        audacity_preset_round "$dialog" audacity-user-preset hosts-check
        check audacity.preset-restores audacity_apply_and_measure "$dialog" "$WORK/audacity-preset.wav" UserPresets/hosts-check CurrentSettings
    else
        result FAIL audacity.preset-restores "the effect dialog did not open again"
    fi

    audacity_tone
    check audacity.dialogs-memory audacity_views_memory "$vendor" 20
    check audacity.dialogs-history audacity_views_history
    check audacity.close-during-drag audacity_close_during "$vendor" drag
    check audacity.close-with-menu-open audacity_close_during "$vendor" menu
    check audacity.still-running bash -c "kill -0 $AUDACITY_PID && echo 'Audacity is running'"
    audacity_stop
}
