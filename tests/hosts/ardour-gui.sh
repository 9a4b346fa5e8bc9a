# Ardour 7.3's GUI part of scripts/check-lv2-hosts.sh (sourced; uses its result/check/shot/
# wait_for/window_of/editor_place and EDITOR_*, WORK, HOME, PY, URI, S and PIDS, and ardour_lua).
#
# Ardour's own places are measured on this layout (a 1600x1000 screen, openbox, Ardour's default
# window places): the Mix button, and the plug-in first in the track's processor box of the
# mixer. The plug-in's windows are moved where they cover neither; in the editor, places are
# taken from the editor's own window (EDITOR_*). Where a window does not come, the check says
# which and is skipped, not guessed.
#
# What Ardour keeps, and so what is read back after a save: for a control port, the host's value
# as <Port symbol=... value=...> in the session file and the automation as events of
# AutomationList "parameter-<index>"; for JUCE's patch properties no value at all, and the
# automation as AutomationList "property-<URI>:p<n>". The plug-in's own value is in its state.
# Ardour plays a lane in Touch mode back whenever no touch is held. A plug-in has one window in
# Ardour, showing either its editor or Ardour's generic controls: opening one closes the other.

ARDOUR_GUI_PID=""
ARDOUR_PLUGIN_AT="314 228"     # the plug-in in the processor box, in the main window
ARDOUR_EDITOR_AT="620 120"     # where the plug-in's editor window is put
ARDOUR_GENERIC_AT="1150 120"   # where its generic controls are put

# Ardour on the session, on the Dummy backend, its mixer shown.
ardour_gui_start() { # SESSION_FILE (a session's folder is taken only where it has the folder's name)
    mkdir -p "$HOME/.config/ardour7"
    touch "$HOME/.config/ardour7/.a7"   # Ardour's mark that its first-run wizard was seen
    ardour "$1" >>"$WORK/logs/ardour-gui.log" 2>&1 </dev/null &
    ARDOUR_GUI_PID=$!
    PIDS+=("$ARDOUR_GUI_PID")
    # The first start asks for the audio system; later ones take the one it kept.
    wait_for 60 window_of '^Audio/MIDI Setup$| - Ardour$' || { GUI_WHY="neither Audio/MIDI Setup nor a session window"; return 1; }
    sleep 1
    local w
    if w="$(window_of '^Audio/MIDI Setup$')"; then
        xdotool windowactivate --sync "$w" >/dev/null 2>&1
        # "Audio System": ALSA, JACK, None (Dummy), PulseAudio; Dummy needs no device.
        xdotool mousemove --window "$w" 277 50 click 1; sleep 0.8
        xdotool key Down Down Return; sleep 1.5
        eval "$(xdotool getwindowgeometry --shell "$w")"
        xdotool mousemove --window "$w" $((WIDTH - 58)) $((HEIGHT - 30)) click 1   # "Start"
    fi
    wait_for 60 window_of ' - Ardour$' || { GUI_WHY="no session window"; return 1; }
    sleep 3
    local main; main="$(window_of ' - Ardour$')"
    xdotool windowactivate --sync "$main" >/dev/null 2>&1
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove --window "$main" $((WIDTH - 21)) 78 click 1; sleep 2        # "Mix"
}
# The plug-in's window of a kind: "custom" (the editor embedded) or "generic" (Ardour's controls).
ardour_plugin_window() { # KIND
    local w
    for w in $(xdotool search --onlyvisible --name ': Fenwa' 2>/dev/null); do
        if editor_place "$w" >/dev/null; then
            [ "$1" = custom ] && { echo "$w"; return 0; }
        else
            [ "$1" = generic ] && { echo "$w"; return 0; }
        fi
    done
    return 1
}
ardour_open_editor() { # a double-click on the plug-in
    local main; main="$(window_of ' - Ardour$')"
    if ! ardour_plugin_window custom >/dev/null; then
        xdotool windowactivate --sync "$main" >/dev/null 2>&1
        set -- $ARDOUR_PLUGIN_AT
        xdotool mousemove --window "$main" "$1" "$2" click --repeat 2 --delay 80 1
        wait_for 30 ardour_plugin_window custom || { GUI_WHY="the plug-in's editor did not open"; return 1; }
    fi
    xdotool windowmove "$(ardour_plugin_window custom)" $ARDOUR_EDITOR_AT
    sleep 3
}
ardour_open_generic() { # the plug-in's context menu, "Edit with generic controls..."
    local main; main="$(window_of ' - Ardour$')"
    if ! ardour_plugin_window generic >/dev/null; then
        xdotool windowactivate --sync "$main" >/dev/null 2>&1
        set -- $ARDOUR_PLUGIN_AT
        xdotool mousemove --window "$main" "$1" "$2" click 3; sleep 1.5
        xdotool mousemove_relative 80 50 click 1   # the menu's third item, under "Presets" and "Edit..."
        wait_for 30 ardour_plugin_window generic || { GUI_WHY="the generic controls did not open"; return 1; }
    fi
    xdotool windowmove "$(ardour_plugin_window generic)" $ARDOUR_GENERIC_AT
    sleep 2
}
ardour_gui_save() {
    local main; main="$(window_of ' - Ardour$')"
    xdotool windowactivate --sync "$main" >/dev/null 2>&1
    xdotool key ctrl+s; sleep 3
}
ardour_gui_save_quit() {
    ardour_gui_save
    kill "$ARDOUR_GUI_PID" 2>/dev/null
    local deadline=$((SECONDS + 15))
    while kill -0 "$ARDOUR_GUI_PID" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.3; done
    kill -9 "$ARDOUR_GUI_PID" 2>/dev/null
}
ardour_transport() { # KEY: a key to the main window (space rolls and stops, Home goes to the start)
    local main; main="$(window_of ' - Ardour$')"
    xdotool windowactivate --sync "$main" >/dev/null 2>&1
    xdotool key "$1"
}
ardour_drag() { # X Y DX DY STEPS: a slow drag on the screen, as a hand makes it
    local x="$1" y="$2" dx="$3" dy="$4" n="$5" i
    xdotool mousemove "$x" "$y"; sleep 0.3
    xdotool mousedown 1
    for ((i = 1; i <= n; i++)); do
        xdotool mousemove $((x + dx * i / n)) $((y + dy * i / n)); sleep 0.05
    done
    sleep 0.3
    xdotool mouseup 1
}
ardour_editor_click() { # PLACE: a click on a place in the editor
    local ex ey w
    w="$(ardour_plugin_window custom)" || return 1
    xdotool windowactivate --sync "$w" >/dev/null 2>&1
    read -r ex ey < <(editor_place "$w") || return 1
    set -- $1
    xdotool mousemove $((ex + $1)) $((ey + $2)); sleep 0.5; xdotool click 1
}
ardour_editor_drag() { # PLACE DX DY STEPS: a drag from a place in the editor
    local ex ey
    read -r ex ey < <(editor_place "$(ardour_plugin_window custom)") || return 1
    set -- $1 "$2" "$3" "$4"
    ardour_drag $((ex + $1)) $((ey + $2)) "$3" "$4" "$5"
}

# The host's value of a port and the plug-in's own, after an editor drag.
ardour_editor_drag_check() { # SESSION_FILE STATE_TTL SYMBOL
    python3 - "$@" "$HERE/lv2hosts.py" <<'EOF'
import re, sys, importlib.util
session, state, symbol, helper = sys.argv[1:5]
spec = importlib.util.spec_from_file_location("lv2hosts", helper)
h = importlib.util.module_from_spec(spec); spec.loader.exec_module(h)
rows = h.load_table()
i = next(k for k, r in enumerate(rows) if r["symbol"] == symbol)
plugin = h.to_plain(rows[i], h.state_values(state)[i])
m = re.search(r'<Port symbol="%s" value="([^"]*)"' % symbol, open(session).read())
host = float(m.group(1)) if m else None
print("after the drag: the plug-in's %s %.6g, the host's control %s" % (symbol, plugin, "none" if host is None else "%.6g" % host))
moved = abs(plugin - rows[i]["default"]) > h.tolerance(rows[i])
sys.exit(0 if moved and host is not None and abs(host - plugin) <= h.tolerance(rows[i]) else 1)
EOF
}

# Touch automation: events the host recorded for the parameter during the drag.
ardour_touch_check() { # SESSION_FILE PORT_INDEX_OR_PROPERTY
    python3 - "$@" <<'EOF'
import re, sys
text = open(sys.argv[1]).read()
lists = re.findall(r'<AutomationList automation-id="([^"]*)"[^>]*state="([^"]*)"[^>]*>\s*<events>([^<]*)</events>', text)
wanted = [l for l in lists if l[0] in sys.argv[2].split(",")]
if not wanted:
    print("no automation recorded for %s" % sys.argv[2]); sys.exit(1)
name, state, events = wanted[0]
values = [float(line.split()[1]) for line in events.strip().splitlines() if line.strip()]
distinct = sorted(set(values))
print("%s (%s): %d events, %d distinct values (%s..%s)" % (name, state, len(values), len(distinct),
      "%g" % distinct[0] if distinct else "-", "%g" % distinct[-1] if distinct else "-"))
sys.exit(0 if len(distinct) >= 3 else 1)
EOF
}

# The host's port values in a session file against the plug-in's own in its saved state.
ardour_ports_match_state() { # SESSION_FILE STATE_TTL SYMBOL_LEFT_OUT
    python3 - "$@" "$HERE/lv2hosts.py" <<'EOF'
import re, sys, importlib.util
session, state, left_out, helper = sys.argv[1:5]
spec = importlib.util.spec_from_file_location("lv2hosts", helper)
h = importlib.util.module_from_spec(spec); spec.loader.exec_module(h)
ports = dict(re.findall(r'<Port symbol="([^"]*)" value="([^"]*)"', open(session).read()))
rows = h.load_table()
plugin = dict(zip((r["symbol"] for r in rows), h.state_values(state)))
compared = [r for r in rows if r["symbol"] != left_out]
wrong = ["%s: host %s, plug-in %.6g" % (r["symbol"], ports.get(r["symbol"], "none"), h.to_plain(r, plugin[r["symbol"]]))
         for r in compared if r["symbol"] not in ports
         or abs(float(ports[r["symbol"]]) - h.to_plain(r, plugin[r["symbol"]])) > h.tolerance(r)]
away = sum(1 for r in compared if abs(h.to_plain(r, plugin[r["symbol"]]) - r["default"]) > h.tolerance(r))
print("%d/%d host controls at the plug-in's values (%d away from the defaults)%s" % (
    len(compared) - len(wrong), len(compared), away, ("; e.g. " + ", ".join(wrong[:3])) if wrong else ""))
sys.exit(0 if not wrong and away > 0 else 1)
EOF
}

# The host's port values in a session file against the table's.
ardour_ports_check() { # SESSION_FILE WHAT (default or away)
    python3 - "$@" "$HERE/lv2hosts.py" <<'EOF'
import re, sys, importlib.util
session, what, helper = sys.argv[1:4]
spec = importlib.util.spec_from_file_location("lv2hosts", helper)
h = importlib.util.module_from_spec(spec); spec.loader.exec_module(h)
ports = dict(re.findall(r'<Port symbol="([^"]*)" value="([^"]*)"', open(session).read()))
rows = h.load_table()
wrong = ["%s %s (expected %g)" % (r["symbol"], ports.get(r["symbol"], "none"), r[what]) for r in rows
         if r["symbol"] not in ports or abs(float(ports[r["symbol"]]) - r[what]) > h.tolerance(r)]
print("the session's host values: %d/%d at the %s value%s" % (len(rows) - len(wrong), len(rows), what,
      ("; e.g. " + ", ".join(wrong[:3])) if wrong else ""))
sys.exit(0 if not wrong else 1)
EOF
}

ardour_gui_checks() {
    local G="$S/gui" O="$S/old-gui" session output_port i
    GUI_WHY=""
    ardour_lua "$WORK/logs/ardour-gui-prepare.log" SESSION_DIR="$G" SESSION_NAME=gui MODE=new SAVE=1 AUTO_TOUCH="Output Gain"
    session="$G/gui.ardour"
    if ! ardour_gui_start "$session" || ! ardour_open_generic || ! shot ardour-generic-from-start >/dev/null ||
        ! ardour_open_editor; then
        shot ardour-gui-failed >/dev/null
        result SKIP ardour.editor-drag "$GUI_WHY (shots/ardour-gui-failed.png)"
        result SKIP ardour.touch-from-editor "$GUI_WHY"
        ardour_gui_save_quit
    else
        shot ardour-editor-open >/dev/null
        check ardour.ui-taken expect_ui "$ARDOUR_GUI_PID" "X11 UI" no-gtk3
        # A drag of the Frequency slider (no automation on it); the generic controls show its value.
        ardour_editor_drag "$EDITOR_FREQUENCY" 16 0 10
        sleep 1
        shot ardour-after-drag >/dev/null
        ardour_open_generic && shot ardour-generic-after-drag >/dev/null
        # Saved here: the preset chosen below changes Filter Freq again.
        ardour_gui_save
        cp "$session" "$WORK/ardour-after-drag.ardour"
        cp "$(latest_state "$G")" "$WORK/ardour-after-drag-state.ttl"
        ardour_open_editor
        # Touch: the transport rolls while the Output fader is dragged up from 0 dB, and stops.
        ardour_transport space; sleep 1
        ardour_editor_drag "$EDITOR_OUTPUT" 0 -60 30
        sleep 1
        ardour_transport space; sleep 1
        shot ardour-after-touch >/dev/null
        # The lane played back from the start with the editor open: its Output fader and the
        # generic control follow (the shots, for a person to look at).
        ardour_transport Home; sleep 1
        ardour_transport space
        for i in 1 2 3 4; do sleep 0.7; shot "ardour-touch-playback-$i" >/dev/null; done
        ardour_transport space; sleep 1
        # The next preset chosen in the editor: the host's controls take its values.
        ardour_editor_click "$EDITOR_NEXT_PRESET"; sleep 2
        shot ardour-editor-next-preset >/dev/null
        ardour_gui_save_quit
        output_port="$(sed -n 's/^CTRL port \([0-9]*\)|Output Gain|.*/\1/p' "$WORK/logs/ardour-gui-prepare.log" | head -1)"
        check ardour.editor-drag ardour_editor_drag_check "$WORK/ardour-after-drag.ardour" "$WORK/ardour-after-drag-state.ttl" filter_freq
        check ardour.touch-from-editor ardour_touch_check "$session" "parameter-${output_port:-none},property-$URI:p9"
        # Output Gain follows its Touch lane, which the host plays whenever no touch is held.
        check ardour.editor-preset-host-controls ardour_ports_match_state "$session" "$(latest_state "$G")" output_gain
        # The recorded lane played back headless: the host's control follows it, and the
        # plug-in holds the host's value where the transport stops.
        ardour_lua "$WORK/logs/ardour-touch-playback.log" SESSION_DIR="$G" SESSION_NAME=gui MODE=load PLAY_PARAM="Output Gain" SAVE=1
        check ardour.touch-playback $PY playback "$WORK/logs/ardour-touch-playback.log" "$(latest_state "$G")" output_gain
    fi

    # The session the build with JUCE's LV2 wrapper saved, in the GUI: the host's controls
    # before and after the plug-in's editor opened, then saved.
    rm -rf "$O"
    cp -r "$HERE/fixtures/ardour-jucewrapper" "$O"
    mkdir -p "$O/interchange/old/audiofiles" "$O/peaks" "$O/analysis" "$O/dead" "$O/export"
    GUI_WHY=""
    if ! ardour_gui_start "$O/old.ardour" || ! ardour_open_generic; then
        shot ardour-old-gui-failed >/dev/null
        result SKIP ardour.old-session-editor-host-controls "$GUI_WHY (shots/ardour-old-gui-failed.png)"
        ardour_gui_save_quit
        return
    fi
    shot ardour-old-session-before-editor >/dev/null
    if ! ardour_open_editor; then
        shot ardour-old-gui-failed >/dev/null
        result SKIP ardour.old-session-editor-host-controls "$GUI_WHY (shots/ardour-old-gui-failed.png)"
        ardour_gui_save_quit
        return
    fi
    shot ardour-old-session-editor-open >/dev/null
    ardour_open_generic && shot ardour-old-session-after-editor >/dev/null
    ardour_gui_save_quit
    check ardour.old-session-editor-host-controls ardour_ports_check "$O/old.ardour" away
    check ardour.old-session-editor-plugin-state $PY state-is "$(latest_state "$O")" away
    ardour_lua "$WORK/logs/ardour-old-gui-reopen.log" SESSION_DIR="$O" SESSION_NAME=old MODE=load
    check ardour.old-session-editor-reopen-host-controls $PY controls "$WORK/logs/ardour-old-gui-reopen.log" away
}
