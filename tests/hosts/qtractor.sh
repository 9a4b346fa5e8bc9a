# Qtractor 0.9.31's part of scripts/check-lv2-hosts.sh (sourced; uses its result/shot/wait_for,
# WORK and PIDS). Qtractor has no scripting; here it is started (it runs without the ALSA
# sequencer, /dev/snd/seq, and says so in its Messages pane, and takes JACK's dummy server) and
# photographed. Adding the plug-in and reading its values are steps for a human:
#   Track > Add Track (audio), then the track's Plugins list > Add Plugin > Fenwa (LV2), then
#   Properties (the generic editor): Filter Freq should read 2000 Hz (not 0.67), Output Gain
#   0.0 dB, Filter Type a menu of LO/HI/BP/Off; set Filter Freq to 5000 and open the plug-in's own
#   editor: its Frequency shows 5.00 kHz.
qtractor_checks() {
    qtractor >"$WORK/logs/qtractor.log" 2>&1 </dev/null &
    local pid=$!
    PIDS+=("$pid")
    if wait_for 60 window_of 'Qtractor'; then
        sleep 3
        result SKIP qtractor.plain-values "needs a human (steps in tests/hosts/qtractor.sh); Qtractor is up: $(shot qtractor-started)"
    else
        result FAIL qtractor.start "no Qtractor window within 60 s (logs/qtractor.log)"
    fi
    kill "$pid" 2>/dev/null
}
