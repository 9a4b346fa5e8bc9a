# Audacity 3.2.4's part of scripts/check-lv2-hosts.sh (sourced; uses its result/check/shot/wait_for,
# WORK, HOME, PY, NAME and PIDS).
#
# What Audacity 3.2.4 does that shapes these steps (measured with Debian's build):
# - It appends a relative "lv2" to LV2_PATH, and lilv crashes (SIGSEGV in lilv_world_load_bundle)
#   when the current folder holds a folder of that name: it is started in a folder without one.
# - It keeps an LV2 effect's settings as control-port values only, keyed by each port's name with
#   spaces made "_" ("Filter_Freq"), in pluginsettings.cfg: CurrentSettings (what the dialog had
#   at its last Apply) and UserPresets/NAME. A scripted effect command runs at CurrentSettings;
#   values given on the command line ("Fenwa: Filter_Freq=5000") are ignored for LV2 effects.
# - Effect menu: plug-ins sit in one submenu per vendor, sorted by name without regard to case.
# - Its scripting pipe has a fixed name per user (/tmp/audacity_script_pipe.{to,from}.UID).

AUDACITY_PIPE="python3 $HERE/audacity_pipe.py"
AUDACITY_PIPE_TO="/tmp/audacity_script_pipe.to.$(id -u)"
AUDACITY_PIPE_FROM="/tmp/audacity_script_pipe.from.$(id -u)"

audacity_config() { # writes audacity.cfg before the first start: scripting on (a module whose date
    # Audacity has not recorded counts as new and stays off), no splash, a temp folder of its own
    local cfg="$HOME/.config/audacity"
    mkdir -p "$cfg" "$WORK/audacity/tmp" "$WORK/audacity/cwd"
    cat >"$cfg/audacity.cfg" <<EOF
PrefsVersion=1.1.1r1
[GUI]
ShowSplashScreen=0
[Directories]
TempDir=$WORK/audacity/tmp
[Module]
mod-script-pipe=1
[ModulePath]
mod-script-pipe=/usr/lib/audacity/modules/mod-script-pipe.so
[ModuleDateTime]
mod-script-pipe=$(date -r /usr/lib/audacity/modules/mod-script-pipe.so +%Y-%m-%dT%H:%M:%S)
EOF
}

AUDACITY_PID=""
# Starts Audacity and waits for its scripting pipe. The pipe answers only once no modal dialog is
# up: the first start's "New Plugins" dialog (which names a plug-in that failed to load:
# "Incompatible plugin(s) found") is photographed and closed, and so is the welcome window.
audacity_start() { # SHOT_NAME for the "New Plugins" dialog
    # Audacity makes the pipes when they are missing; one left by an earlier run would look ready.
    rm -f "$AUDACITY_PIPE_TO" "$AUDACITY_PIPE_FROM"
    (cd "$WORK/audacity/cwd" && exec setsid audacity >>"$WORK/logs/audacity.log" 2>&1 </dev/null) &
    AUDACITY_PID=$!
    PIDS+=("$AUDACITY_PID")
    local deadline=$((SECONDS + 90)) w quiet=0
    while [ $SECONDS -lt $deadline ]; do
        if w="$(window_of '^New Plugins$')" && [ -n "$w" ]; then
            sleep 1
            shot "${1:-audacity-new-plugins}" >/dev/null
            xdotool windowactivate --sync "$w" >/dev/null 2>&1
            eval "$(xdotool getwindowgeometry --shell "$w")"
            xdotool mousemove --window "$w" $((WIDTH - 61)) $((HEIGHT - 33)) click 1   # "Continue"
            sleep 1
        fi
        if w="$(window_of '^Welcome to Audacity')" && [ -n "$w" ]; then
            xdotool windowactivate --sync "$w" key Escape >/dev/null 2>&1
        fi
        # Ready once the pipe is there, the main window shows and no dialog has come up for 3 s
        # (the "New Plugins" dialog comes a moment after the main window).
        # The first start's scan is over once the registry names the plug-in.
        if [ -z "$(window_of '^New Plugins$')" ] && [ -p "$AUDACITY_PIPE_TO" ] &&
            grep -q "^Name=$NAME\$" "$HOME/.config/audacity/pluginregistry.cfg" 2>/dev/null &&
            [ -n "$(xdotool search --onlyvisible --class audacity 2>/dev/null | head -1)" ]; then
            quiet=$((quiet + 1))
            [ $quiet -lt 6 ] || return 0
        else
            quiet=0
        fi
        sleep 0.5
    done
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

# The settings the effect gets: every parameter at its default, then KEY=VALUE overrides.
audacity_seed() { # VENDOR, then KEY=VALUE...
    local vendor="$1"; shift
    local args=() key value
    while IFS=$'\t' read -r key value; do args+=("$key=$value"); done < <(
        python3 - "$HERE/fenwa-parameters.tsv" <<'EOF'
import sys
for line in open(sys.argv[1]):
    if line.startswith("#") or not line.strip():
        continue
    f = line.rstrip("\n").split("\t")
    print("%s\t%s" % (f[1].replace(" ", "_"), f[4]))
EOF
    )
    $PY audacity-seed "$HOME/.config/audacity/pluginsettings.cfg" "$vendor" "$NAME" "${args[@]}" "$@" >/dev/null
}

audacity_render() { # OUT_WAV: the tone through the effect as a scripted run applies it
    $AUDACITY_PIPE 'RemoveTracks:' "Import2: Filename=$WORK/tone-440.wav" 'SelectAll:' \
        "$NAME: Filter_Type=1 Filter_Freq=5000" "Export2: Filename=$1 NumChannels=2" >>"$WORK/logs/audacity-pipe.log" 2>&1
}

# Opens the plug-in's effect dialog through the Effect menu, by keyboard as a user would:
# Alt+C, the vendor's submenu counted from the menu's end, the plug-in's item in it.
audacity_open_dialog() { # VENDOR; prints the dialog's window id
    local vendor="$1" menus="$WORK/logs/audacity-menus.txt" up down main
    $AUDACITY_PIPE 'GetInfo: Type=Menus Format=Brief' >"$menus" 2>&1
    # Items of the Effect menu at depth 1 after the vendor's submenu, and the plug-in's place in it.
    read -r up down < <(python3 - "$menus" "$vendor" "$NAME" <<'EOF'
import re, sys
lines = open(sys.argv[1]).read().splitlines()
rows = [m.groups() for m in (re.match(r'\s*(\d+) (\d+) "(.*?)"', l) for l in lines) if m]
start = next(i for i, r in enumerate(rows) if r[0] == "0" and r[2] == "Effect")
end = next((i for i in range(start + 1, len(rows)) if rows[i][0] == "0"), len(rows))
effect = rows[start + 1:end]
top = [r for r in effect if r[0] == "1" and r[2] != "----"]
vendor = next(i for i, r in enumerate(top) if r[2] == sys.argv[2])
at = next(i for i, r in enumerate(effect) if r[0] == "1" and r[2] == sys.argv[2])
sub = []
for r in effect[at + 1:]:
    if r[0] == "1":
        break
    if r[0] == "2" and r[2] != "----":
        sub.append(r[2])
print(len(top) - 1 - vendor, sub.index(sys.argv[3] + "..."))
EOF
    ) || return 1
    main="$(xdotool search --onlyvisible --class audacity 2>/dev/null | head -1)"
    xdotool windowactivate --sync "$main" >/dev/null 2>&1
    xdotool key alt+c; sleep 0.5
    xdotool key End; local i
    for ((i = 0; i < up; i++)); do xdotool key Up; done
    xdotool key Right; sleep 0.3
    for ((i = 0; i < down; i++)); do xdotool key Down; done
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

audacity_checks() {
    exec 8>/tmp/audacity_script_pipe.lock
    if ! flock -w 600 8; then
        result SKIP audacity "another Audacity holds the scripting pipe"
        return
    fi
    local cfg="$HOME/.config/audacity" vendor dialog
    audacity_config
    # The first start scans the plug-ins.
    if ! audacity_start audacity-new-plugins; then
        result FAIL audacity.start "no scripting pipe within 90 s (see logs/audacity.log)"
        return
    fi
    check audacity.plugin-valid $PY audacity-registry "$cfg/pluginregistry.cfg" "$NAME"
    $AUDACITY_PIPE 'GetInfo: Type=Menus Format=Brief' >"$WORK/logs/audacity-menus.txt" 2>&1
    if grep -q "\"$NAME...\"" "$WORK/logs/audacity-menus.txt"; then
        result PASS audacity.effect-menu "\"$NAME...\" is in the Effect menu"
    else
        result FAIL audacity.effect-menu "no \"$NAME...\" in the Effect menu (logs/audacity-menus.txt)"
        audacity_stop
        result SKIP audacity.dialog-editor "the plug-in is not in the Effect menu"
        result SKIP audacity.hi-5k-cut "the plug-in is not in the Effect menu"
        result SKIP audacity.preset-restores "the plug-in is not in the Effect menu"
        return
    fi
    vendor="$(awk -v name="$NAME" '/^\[pluginregistry\/Effect/{v=""} /^Vendor=/{v=substr($0,8)} /^Name=/{n=substr($0,6)} /^EffectFamily=LV2/ && n==name {print v; exit}' "$cfg/pluginregistry.cfg")"

    # HI at 5 kHz, as the dialog would have left it, applied to the tone.
    audacity_stop
    audacity_seed "$vendor" Filter_Type=1 Filter_Freq=5000
    audacity_start || { result FAIL audacity.start "no scripting pipe after a restart"; return; }
    audacity_render "$WORK/audacity-hi-5k.wav"
    check audacity.hi-5k-cut $PY tone-cut "$WORK/tone-440.wav" "$WORK/audacity-hi-5k.wav" 30

    # The dialog at those settings: the editor in it, and a user preset saved from it.
    if dialog="$(audacity_open_dialog "$vendor")"; then
        sleep 2
        shot audacity-dialog >/dev/null
        check audacity.dialog-editor audacity_dialog_has_editor "$dialog"
        xdotool windowactivate --sync "$dialog" >/dev/null 2>&1
        xdotool mousemove --window "$dialog" 70 22 click 1; sleep 0.8   # "Presets & settings"
        xdotool key Down Return; sleep 1                                 # "Save Preset..."
        if wait_for 10 window_of '^Save Preset$'; then
            xdotool type --delay 20 hosts-check; xdotool key Return; sleep 1
        fi
        xdotool windowactivate --sync "$dialog" key Escape >/dev/null 2>&1
    else
        result FAIL audacity.dialog-editor "the effect dialog did not open from the Effect menu"
    fi
    grep -A1 'UserPresets/hosts-check\]' "$cfg/pluginsettings.cfg" >"$WORK/logs/audacity-preset.txt" 2>/dev/null

    # The preset brings the settings back: from the defaults, the preset chosen in the dialog, Apply.
    audacity_stop
    audacity_seed "$vendor"
    audacity_start || { result FAIL audacity.start "no scripting pipe after a restart"; return; }
    $AUDACITY_PIPE 'RemoveTracks:' "Import2: Filename=$WORK/tone-440.wav" 'SelectAll:' >>"$WORK/logs/audacity-pipe.log" 2>&1
    if grep -q 'Filter_Type="1".*Filter_Freq="5000"\|Filter_Freq="5000".*Filter_Type="1"' "$WORK/logs/audacity-preset.txt" &&
        dialog="$(audacity_open_dialog "$vendor")"; then
        sleep 1
        xdotool windowactivate --sync "$dialog" >/dev/null 2>&1
        xdotool mousemove --window "$dialog" 70 22 click 1; sleep 0.8   # "Presets & settings"
        xdotool key Down Right; sleep 0.5                                # "User Presets" > first
        xdotool key Return; sleep 1
        shot audacity-preset-loaded >/dev/null
        eval "$(xdotool getwindowgeometry --shell "$dialog")"
        xdotool mousemove --window "$dialog" $((WIDTH - 40)) 22 click 1   # "Apply"
        wait_for 20 bash -c "! xdotool search --onlyvisible --name '^$NAME\$' >/dev/null"
        $AUDACITY_PIPE "Export2: Filename=$WORK/audacity-preset.wav NumChannels=2" >>"$WORK/logs/audacity-pipe.log" 2>&1
        check audacity.preset-restores $PY tone-cut "$WORK/tone-440.wav" "$WORK/audacity-preset.wav" 30
    else
        result FAIL audacity.preset-restores "the preset saved in the dialog holds: $(tail -1 "$WORK/logs/audacity-preset.txt" 2>/dev/null || echo nothing)"
    fi
    audacity_stop
}
