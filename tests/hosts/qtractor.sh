# Qtractor 0.9.31's part of scripts/check-lv2-hosts.sh (sourced; uses its result/check/shot/
# wait_for/editor_place and EDITOR_*, WORK, HOME, PY, HERE and PIDS).
#
# Qtractor has no scripting: the steps are a user's, by XTEST, on this layout (a 1600x1000
# screen, openbox, Qtractor's default window places); the plug-in's windows are moved where
# they cover nothing else. Where a window does not come, the check says which.
# - Qtractor opens no session at all without the ALSA sequencer (/dev/snd/seq), which its
#   audio engine (JACK) and plug-ins do not need: on a machine without it, a preload library
#   (alsa-seq-stand-in.c) stands in for the sequencer.
# - Adding the plug-in opens its editor at once; the generic controls are the plug-in's
#   "Properties...". Both stay open together.
# - A session file holds the plug-in's parameters as the host's plain values
#   (<param name=...>) and its state (the LV2 state, compressed, with the port values).

QTRACTOR_PID=""
QTRACTOR_EDITOR_AT="900 300"       # where the plug-in's editor window is put
QTRACTOR_GENERIC_AT="250 560"      # where its generic controls are put
QTRACTOR_GENERIC_FREQ="166 171"    # "Filter Freq"'s spin box in the generic controls
QTRACTOR_TRACK_PLUGIN="187 182"    # the plug-in in the first track's list, in the main window

qtractor_main() { xdotool search --onlyvisible --class qtractor 2>/dev/null | while read -r w; do
    case "$(xdotool getwindowname "$w" 2>/dev/null)" in *"— Qtractor") ;; *) continue ;; esac
    case "$(xdotool getwindowname "$w")" in Track*|Plugins*|Session*|Save*|Warning*|Fenwa*) continue ;; esac
    echo "$w"; break; done; }
qtractor_window() { # NAME_REGEX: a Qtractor window of that name
    local w; w="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)"; [ -n "$w" ] && echo "$w"
}
# The plug-in's windows: the editor (the one holding it) and the generic controls.
qtractor_plugin_window() { # custom or generic
    local w
    for w in $(xdotool search --onlyvisible --name '^Fenwa - ' 2>/dev/null); do
        if editor_place "$w" >/dev/null; then [ "$1" = custom ] && { echo "$w"; return 0; }
        else [ "$1" = generic ] && { echo "$w"; return 0; }; fi
    done
    return 1
}

qtractor_start() { # SESSION_FILE or nothing
    local preload=""
    if [ ! -e /dev/snd/seq ]; then
        preload="$WORK/alsa-seq-stand-in.so"
        gcc -shared -fPIC -O2 -o "$preload" "$HERE/alsa-seq-stand-in.c" 2>>"$WORK/logs/preload-build.log" ||
            { QTRACTOR_WHY="the sequencer's stand-in did not build (logs/preload-build.log)"; return 1; }
    fi
    mkdir -p "$WORK/qtractor"
    # Sessions are made in the check's folder (Qtractor keeps the last one used in its settings).
    $PY ini-set "$HOME/.config/rncbc.org/Qtractor.conf" Default "SessionDir=$WORK/qtractor" >/dev/null
    (cd "$WORK/qtractor" && exec env ${preload:+LD_PRELOAD="$preload"} qtractor "$@" >>"$WORK/logs/qtractor.log" 2>&1 </dev/null) &
    QTRACTOR_PID=$!
    PIDS+=("$QTRACTOR_PID")
    wait_for 60 qtractor_main || { QTRACTOR_WHY="no Qtractor window within 60 s (logs/qtractor.log)"; return 1; }
    sleep 3
}
qtractor_stop() {
    kill "$QTRACTOR_PID" 2>/dev/null
    local deadline=$((SECONDS + 10))
    while kill -0 "$QTRACTOR_PID" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.3; done
    kill -9 "$QTRACTOR_PID" 2>/dev/null
}

# Track > Add Track: an audio track, and in its Plugins tab the plug-in, found by name among
# the LV2 plug-ins. Leaves the editor (which Qtractor opens) and the generic controls open.
qtractor_add_plugin() {
    local main track plugins
    main="$(qtractor_main)"
    xdotool windowactivate --sync "$main" >/dev/null 2>&1
    xdotool key alt+t; sleep 0.8; xdotool key Return                     # "Add Track..."
    wait_for 20 qtractor_window '^Track' || { QTRACTOR_WHY="no Track dialog"; return 1; }
    track="$(qtractor_window '^Track')"
    xdotool key alt+a; sleep 0.3                                         # "Audio"
    xdotool mousemove --window "$track" 95 22 click 1; sleep 0.8         # the "Plugins" tab
    xdotool key alt+a                                                    # "Add..."
    wait_for 20 qtractor_window '^Plugins' || { QTRACTOR_WHY="no Plugins dialog"; return 1; }
    plugins="$(qtractor_window '^Plugins')"
    sleep 2
    # The type list right of the search field: its last entry is LV2.
    xdotool key Tab End; sleep 2
    xdotool key shift+Tab ctrl+a; xdotool type --delay 40 Fenwa; sleep 1.5
    xdotool mousemove --window "$plugins" 60 63 click --repeat 2 --delay 100 1   # the one plug-in found
    wait_for 30 qtractor_plugin_window custom || { QTRACTOR_WHY="the plug-in's editor did not open"; return 1; }
    xdotool windowmove "$(qtractor_plugin_window custom)" $QTRACTOR_EDITOR_AT
    sleep 2
    # The plug-in's context menu in the track's list: "Properties...", fourth from the end.
    xdotool windowactivate --sync "$track" >/dev/null 2>&1
    xdotool mousemove --window "$track" 60 53 click 3; sleep 1
    xdotool key Up Up Up Up Return
    wait_for 20 qtractor_plugin_window generic || { QTRACTOR_WHY="the plug-in's Properties did not open"; return 1; }
    xdotool windowmove "$(qtractor_plugin_window generic)" $QTRACTOR_GENERIC_AT
    xdotool windowactivate --sync "$track" >/dev/null 2>&1; xdotool key Return   # the Track dialog's OK
    sleep 2
}
qtractor_save() { # NAME: the session saved in WORK/qtractor/NAME/NAME.qtr (asked for a name the first time)
    xdotool windowactivate --sync "$(qtractor_main)" >/dev/null 2>&1
    xdotool key ctrl+s; sleep 2
    if qtractor_window '^Session' >/dev/null; then
        xdotool type --delay 30 "$1"; xdotool key Return; sleep 1.5
        qtractor_window '^Warning' >/dev/null && { xdotool key Return; sleep 1.5; }   # the folder made
        wait_for 10 qtractor_window '^Save Session' && { xdotool key Return; sleep 2; }
    fi
    wait_for 10 test -f "$WORK/qtractor/$1/$1.qtr"
}
qtractor_save_as() { # FILE: File > Save As..., as Qtractor saves an unchanged session only so
    xdotool windowactivate --sync "$(qtractor_main)" >/dev/null 2>&1
    xdotool key alt+f; sleep 0.8; xdotool key a
    wait_for 10 qtractor_window '^Save Session' || return 1
    xdotool key ctrl+a; xdotool type --delay 20 "$1"; xdotool key Return
    wait_for 10 test -f "$1"
}

qtractor_checks() {
    local session="$WORK/qtractor/hosts/hosts.qtr" ex ey
    QTRACTOR_WHY=""
    if ! qtractor_start || ! qtractor_add_plugin; then
        shot qtractor-failed >/dev/null
        result FAIL qtractor.plain-values "$QTRACTOR_WHY (shots/qtractor-failed.png)"
        qtractor_stop
        return
    fi
    xdotool windowactivate --sync "$(qtractor_plugin_window custom)" >/dev/null 2>&1
    xdotool windowactivate --sync "$(qtractor_plugin_window generic)" >/dev/null 2>&1; sleep 1
    shot qtractor-from-start >/dev/null
    check qtractor.ui-taken expect_ui "$QTRACTOR_PID" "X11 UI"
    qtractor_save hosts || { result FAIL qtractor.plain-values "the session was not saved"; qtractor_stop; return; }
    check qtractor.plain-values $PY qtractor-params "$session" default

    # The host's value to the plug-in and its editor: 5000 typed into "Filter Freq".
    local generic; generic="$(qtractor_plugin_window generic)"
    xdotool windowactivate --sync "$generic" >/dev/null 2>&1
    set -- $QTRACTOR_GENERIC_FREQ
    xdotool mousemove --window "$generic" "$1" "$2" click --repeat 3 --delay 80 1; sleep 0.3
    xdotool type --delay 40 5000; xdotool key Return; sleep 2
    # The editor's value to the host: "HI" clicked in the editor.
    xdotool windowactivate --sync "$(qtractor_plugin_window custom)" >/dev/null 2>&1
    read -r ex ey < <(editor_place "$(qtractor_plugin_window custom)")
    set -- $EDITOR_HI
    xdotool mousemove $((ex + $1)) $((ey + $2)); sleep 0.5; xdotool click 1; sleep 2
    xdotool windowactivate --sync "$generic" >/dev/null 2>&1; sleep 1
    shot qtractor-host-and-editor-values >/dev/null
    qtractor_save hosts
    $PY qtractor-state "$session" "$WORK/qtractor-state.ttl" >/dev/null
    # The plug-in's own values: the host's Filter Freq and the editor's Filter Type.
    check qtractor.host-to-plugin $PY state-is "$WORK/qtractor-state.ttl" filter_freq=5000,filter_type=1
    # The host's: both too.
    check qtractor.editor-to-host $PY qtractor-params "$session" filter_type=1,filter_freq=5000
    qtractor_stop

    # The session opened again, the editor opened (a double-click on the plug-in in the track),
    # and saved again: the host's values and the plug-in's are those saved.
    QTRACTOR_WHY=""
    if qtractor_start "$session"; then
        xdotool windowactivate --sync "$(qtractor_main)" >/dev/null 2>&1
        set -- $QTRACTOR_TRACK_PLUGIN
        xdotool mousemove --window "$(qtractor_main)" "$1" "$2" click --repeat 2 --delay 100 1
        if wait_for 20 qtractor_plugin_window custom; then
            xdotool windowmove "$(qtractor_plugin_window custom)" $QTRACTOR_EDITOR_AT
            xdotool windowactivate --sync "$(qtractor_plugin_window custom)" >/dev/null 2>&1
            sleep 2
            shot qtractor-reopened >/dev/null
            local again="$WORK/qtractor/reopened.qtr"
            qtractor_save_as "$again"
            $PY qtractor-state "$again" "$WORK/qtractor-state-reopened.ttl" >/dev/null
            check qtractor.reopen-plugin-state $PY state-is "$WORK/qtractor-state-reopened.ttl" filter_freq=5000,filter_type=1
            check qtractor.reopen-host-values $PY qtractor-params "$again" filter_type=1,filter_freq=5000
        else
            shot qtractor-failed >/dev/null
            result FAIL qtractor.reopen-plugin-state "the editor did not open from the track (shots/qtractor-failed.png)"
        fi
    else
        result FAIL qtractor.reopen-plugin-state "$QTRACTOR_WHY"
    fi
    qtractor_stop
}
