# Ardour 7.3's GUI part of scripts/check-lv2-hosts.sh (sourced; uses its result/check/shot/
# wait_for, WORK, HOME, PY, URI, S and PIDS, and ardour_lua).
#
# The editor is driven by XTEST at places measured on this layout (a 1600x1000 screen, openbox,
# Ardour's default window places, the editor at 100 %): the Mix button, the plug-in in the
# track's processor box, and in the editor the Frequency slider's handle and the Output fader's
# handle. Where a window does not come, the check says which and is skipped, not guessed.
#
# What Ardour keeps, and so what is read back after a save: for a control port, the host's value
# as <Port symbol=... value=...> in the session file and the automation as events of
# AutomationList "parameter-<index>"; for JUCE's patch properties no value at all, and the
# automation as AutomationList "property-<URI>:p<n>". The plug-in's own value is in its state.

ARDOUR_GUI_PID=""

ardour_gui_open() { # SESSION_DIR; leaves the plug-in's editor open
    mkdir -p "$HOME/.config/ardour7"
    touch "$HOME/.config/ardour7/.a7"   # Ardour's mark that its first-run wizard was seen
    ardour "$1" >"$WORK/logs/ardour-gui.log" 2>&1 </dev/null &
    ARDOUR_GUI_PID=$!
    PIDS+=("$ARDOUR_GUI_PID")
    wait_for 60 window_of '^Audio/MIDI Setup$' || { GUI_WHY="no Audio/MIDI Setup window"; return 1; }
    local w; w="$(window_of '^Audio/MIDI Setup$')"
    xdotool windowactivate --sync "$w" >/dev/null 2>&1
    # "Audio System": ALSA, JACK, None (Dummy), PulseAudio; Dummy needs no device.
    xdotool mousemove --window "$w" 277 50 click 1; sleep 0.8
    xdotool key Down Down Return; sleep 1.5
    eval "$(xdotool getwindowgeometry --shell "$w")"
    xdotool mousemove --window "$w" $((WIDTH - 58)) $((HEIGHT - 30)) click 1   # "Start"
    wait_for 60 window_of ' - Ardour$' || { GUI_WHY="no session window"; return 1; }
    sleep 3
    local main; main="$(window_of ' - Ardour$')"
    xdotool windowactivate --sync "$main" >/dev/null 2>&1
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove --window "$main" $((WIDTH - 21)) 78 click 1; sleep 2        # "Mix"
    xdotool mousemove --window "$main" 314 228 click --repeat 2 --delay 80 1       # the plug-in
    wait_for 30 window_of ': Fenwa' || { GUI_WHY="the plug-in's editor did not open"; return 1; }
    sleep 3
}
ardour_gui_save_quit() {
    local main; main="$(window_of ' - Ardour$')"
    xdotool windowactivate --sync "$main" >/dev/null 2>&1
    xdotool key ctrl+s; sleep 3
    kill "$ARDOUR_GUI_PID" 2>/dev/null
    local deadline=$((SECONDS + 15))
    while kill -0 "$ARDOUR_GUI_PID" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.3; done
    kill -9 "$ARDOUR_GUI_PID" 2>/dev/null
}
ardour_drag() { # WINDOW X Y DX DY STEPS: a slow drag, as a hand makes it
    local w="$1" x="$2" y="$3" dx="$4" dy="$5" n="$6" i
    xdotool mousemove --window "$w" "$x" "$y"; sleep 0.2
    xdotool mousedown 1
    for ((i = 1; i <= n; i++)); do
        xdotool mousemove --window "$w" $((x + dx * i / n)) $((y + dy * i / n)); sleep 0.05
    done
    sleep 0.3
    xdotool mouseup 1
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

ardour_gui_checks() {
    local G="$S/gui" editor session
    GUI_WHY=""
    ardour_lua "$WORK/logs/ardour-gui-prepare.log" SESSION_DIR="$G" SESSION_NAME=gui MODE=new SAVE=1 AUTO_TOUCH="Output Gain"
    session="$G/gui.ardour"
    if ! ardour_gui_open "$G"; then
        shot ardour-gui-failed >/dev/null
        result SKIP ardour.editor-drag "$GUI_WHY (shots/ardour-gui-failed.png)"
        result SKIP ardour.touch-from-editor "$GUI_WHY"
        ardour_gui_save_quit
        return
    fi
    editor="$(window_of ': Fenwa')"
    shot ardour-editor-open >/dev/null
    # A drag of the Frequency slider (no automation on it).
    ardour_drag "$editor" 116 99 16 0 10
    sleep 1
    # Touch: the transport rolls while the Output fader is dragged up.
    local main; main="$(window_of ' - Ardour$')"
    xdotool windowactivate --sync "$main" >/dev/null 2>&1; xdotool key space; sleep 1
    ardour_drag "$editor" 412 255 0 -60 30
    sleep 1
    shot ardour-after-touch >/dev/null
    xdotool windowactivate --sync "$main" >/dev/null 2>&1; xdotool key space; sleep 1
    ardour_gui_save_quit
    local output_port
    output_port="$(sed -n 's/^CTRL port \([0-9]*\)|Output Gain|.*/\1/p' "$WORK/logs/ardour-gui-prepare.log" | head -1)"
    check ardour.editor-drag ardour_editor_drag_check "$session" "$(latest_state "$G")" filter_freq
    check ardour.touch-from-editor ardour_touch_check "$session" "parameter-${output_port:-none},property-$URI:p9"
    result SKIP ardour.touch-playback "needs a human: with the lane in Play, roll over the recorded stretch and watch the editor's Output fader follow (not scripted)"
}
