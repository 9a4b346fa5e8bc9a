# jalv's part of scripts/check-lv2-hosts.sh (sourced; uses its result/check/shot/wait_for,
# editor_place and EDITOR_*, WORK, PY, URI and PIDS). jalv runs as a JACK client of the script's
# own dummy server. (jalv.gtk3's -n is --no-menu; its JACK name is --jack-name.)

# Controls as jalv's console prints them ("symbol = value"): the first of each symbol is the value
# at start, the last one the value after the commands on its input.
jalv_console() { # OUT, then commands
    local out="$1"; shift
    { printf '%s\n' "$@"; sleep 3; } | timeout 30 jalv -n fenwa-check "$URI" >"$out" 2>&1
}

jalv_editor_window() { # jalv.gtk3's window that holds the editor
    local w
    for w in $(xdotool search --onlyvisible --name '^Fenwa$' 2>/dev/null); do
        editor_place "$w" >/dev/null && { echo "$w"; return 0; }
    done
    return 1
}

jalv_checks() {
    local log="$WORK/logs/jalv-console.txt"
    jalv_console "$log" controls "filter_freq = 5000" "filter_type = 1" controls
    check jalv.controls-from-start python3 - "$log" "$HERE/fenwa-parameters.tsv" <<'PYEOF'
import re, sys
first = {}
for m in re.finditer(r"^(?:> )?([a-z0-9_]+) = (-?[0-9.]+)$", open(sys.argv[1], errors="replace").read(), re.M):
    first.setdefault(m.group(1), float(m.group(2)))
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[2]) if l.strip() and not l.startswith("#")]
found = [r for r in rows if r[0] in first]
right = [r for r in found if abs(first[r[0]] - float(r[4])) <= max(0.05, (float(r[3]) - float(r[2])) * 1e-6)]
others = sorted(k for k in first if k not in {r[0] for r in rows})
print("%d/%d symbols in jalv's controls, %d at the plain default%s" % (len(found), len(rows), len(right),
      ("; jalv shows instead: " + ", ".join("%s = %g" % (k, first[k]) for k in others[:4])) if others else ""))
sys.exit(0 if len(right) == len(rows) else 1)
PYEOF
    check jalv.controls-set python3 - "$log" <<'PYEOF'
import re, sys
last = {}
for m in re.finditer(r"^(?:> )?([a-z0-9_]+) = (-?[0-9.]+)$", open(sys.argv[1], errors="replace").read(), re.M):
    last[m.group(1)] = float(m.group(2))
ff, ft = last.get("filter_freq"), last.get("filter_type")
print("after \"filter_freq = 5000\", \"filter_type = 1\": filter_freq %s, filter_type %s" % (ff, ft))
sys.exit(0 if ff == 5000 and ft == 1 else 1)
PYEOF

    # The GTK host's generic controls, with two values set from its command line.
    jalv.gtk3 --generic-ui --jack-name fenwa-check-gtk -c filter_freq=5000 -c filter_type=1 "$URI" >"$WORK/logs/jalv-gtk3.txt" 2>&1 &
    PIDS+=($!)
    local pid=$!
    if wait_for 30 window_of '^Fenwa$'; then
        sleep 2
        result SKIP jalv.gtk3-generic-ui "needs a look: $(shot jalv-gtk3-generic-ui) should show Filter Freq 5000 Hz, Filter Type HI and the other controls at plain defaults"
    else
        result FAIL jalv.gtk3-generic-ui "no jalv.gtk3 window within 30 s (logs/jalv-gtk3.txt)"
    fi
    kill "$pid" 2>/dev/null
    wait_for 10 bash -c "! kill -0 $pid 2>/dev/null"

    # The editor in jalv.gtk3: the host's value from its command line (Filter Freq 5000) shows in
    # the editor, the editor's "HI" reaches the host; jalv's File > Save keeps the host's port
    # values beside the plug-in's state.
    local state="$WORK/jalv-editor-state" w ex ey
    jalv.gtk3 --jack-name fenwa-check-editor -c filter_freq=5000 "$URI" >"$WORK/logs/jalv-gtk3-editor.txt" 2>&1 &
    pid=$!
    PIDS+=("$pid")
    if ! wait_for 40 jalv_editor_window; then
        result FAIL jalv.gtk3-editor-values "no editor in jalv.gtk3 within 40 s (logs/jalv-gtk3-editor.txt)"
        kill "$pid" 2>/dev/null
        return
    fi
    w="$(jalv_editor_window)"
    sleep 2
    shot jalv-gtk3-editor-host-value >/dev/null   # the editor's Frequency at 5.00 kHz
    check jalv.gtk3-ui-taken bash -c "$(declare -f expect_ui); NAME=$NAME expect_ui $pid 'GTK 3 UI' && grep '^UI:' '$WORK/logs/jalv-gtk3-editor.txt'"
    read -r ex ey < <(editor_place "$w")
    set -- $EDITOR_HI
    xdotool mousemove $((ex + $1)) $((ey + $2)); sleep 0.5; xdotool click 1; sleep 1
    shot jalv-gtk3-editor-hi >/dev/null
    xdotool windowactivate --sync "$w" >/dev/null 2>&1; xdotool key ctrl+s   # File > Save
    if wait_for 10 window_of '^Save State$'; then
        xdotool type --delay 20 "$state"; sleep 0.5
        # The first Return may only take the name's completion.
        xdotool key Return; sleep 1
        window_of '^Save State$' >/dev/null && xdotool key Return
        wait_for 10 test -f "$state/state.ttl"
    fi
    check jalv.gtk3-editor-to-host $PY ports-are "$state/state.ttl" filter_type=1,filter_freq=5000
    check jalv.gtk3-host-to-plugin $PY state-is "$state/state.ttl" filter_type=1,filter_freq=5000
    kill "$pid" 2>/dev/null
    wait_for 10 bash -c "! kill -0 $pid 2>/dev/null"

    # jalv.gtk3's window destroyed by another client, as a session manager or a crashed window
    # manager may: the X errors reaching jalv's handler (x-errors-by-connection.c logs each with
    # the library that opened its connection) are GTK's own about its window, none is of the
    # plug-in's connection. (The same comes of the X11 UI, embedded by suil.)
    if gcc -shared -fPIC -O2 -o "$WORK/x-errors-by-connection.so" "$HERE/x-errors-by-connection.c" -ldl -lX11 -lpthread \
        2>>"$WORK/logs/preload-build.log"; then
        LD_PRELOAD="$WORK/x-errors-by-connection.so" jalv.gtk3 --jack-name fenwa-check-destroy "$URI" >"$WORK/logs/jalv-gtk3-destroyed.txt" 2>&1 &
        pid=$!
        PIDS+=("$pid")
        if wait_for 40 jalv_editor_window; then
            w="$(jalv_editor_window)"
            sleep 2
            xdotool windowclose "$w"
            wait_for 10 bash -c "! kill -0 $pid 2>/dev/null"
            check jalv.gtk3-window-destroyed python3 - "$WORK/logs/jalv-gtk3-destroyed.txt" <<'PYEOF'
import re, sys
errors = re.findall(r"^XERR code=(\d+) request=(\S+) resource=(\S+) connection=(\S+)$", open(sys.argv[1], errors="replace").read(), re.M)
# JUCE opens the plug-in's connection through a libX11 of its own loading, which the preload
# does not see open: every connection but GDK's is the plug-in's.
ours = [e for e in errors if not e[3].startswith("libgdk")]
print("%d X errors reached jalv's handler (%s), %d of them on the plug-in's connection" % (
    len(errors), ", ".join(sorted({e[3] for e in errors})) or "none", len(ours)))
sys.exit(1 if ours else 0)
PYEOF
        else
            result FAIL jalv.gtk3-window-destroyed "no editor in jalv.gtk3 within 40 s (logs/jalv-gtk3-destroyed.txt)"
        fi
        kill "$pid" 2>/dev/null
    else
        result SKIP jalv.gtk3-window-destroyed "x-errors-by-connection.c did not build (logs/preload-build.log)"
    fi

    # jalv.qt5 takes the X11 UI, which suil embeds with its X11-in-Qt5 module (libqt5x11extras5).
    jalv.qt5 --jack-name fenwa-check-qt "$URI" >"$WORK/logs/jalv-qt5.txt" 2>&1 &
    pid=$!
    PIDS+=("$pid")
    if wait_for 40 jalv_editor_window; then
        sleep 2
        shot jalv-qt5-editor >/dev/null
        check jalv.qt5-ui-taken bash -c "$(declare -f expect_ui); NAME=$NAME expect_ui $pid 'X11 UI' && grep '^UI:' '$WORK/logs/jalv-qt5.txt'"
    else
        result FAIL jalv.qt5-ui-taken "no editor in jalv.qt5 within 40 s (logs/jalv-qt5.txt; suil's X11-in-Qt5 module needs libqt5x11extras5)"
    fi
    kill "$pid" 2>/dev/null
}
