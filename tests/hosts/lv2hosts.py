#!/usr/bin/env python3
"""Helpers of scripts/check-lv2-hosts.sh: the parameter table, the checks of what a host shows,
the plug-in's saved state and the audio a host rendered.

Subcommands (each prints one line of figures and exits 0 when the check holds, 1 when not):
  params FIELD                 the table's column (symbol, name, min, max, default, away, normal-away)
                               joined by '|' (names) or ' ' (numbers)
  controls CTRL_FILE WHAT      the host controls printed by ardour_session.lua against the table:
                               WHAT is "default" or "away" (the values expected)
  state-values STATE_TTL       the 18 values in the plug-in's saved state (plain units)
  states-equal TTL_A TTL_B     the two saved states hold the same 18 values
  state-is TTL WHAT            the saved state holds the table's "default" or "away" values, or
                               SYMBOL=VALUE,... given as WHAT
  tone-cut IN_WAV OUT_WAV DB   the output's RMS is at least DB below the input's (middle second)
  same-audio IN_WAV OUT_WAV DB the output holds the input's samples: the difference's RMS at least DB
                               below the input's (a host's export may dither), the same length
  exports-equal DIR [COUNT]    the WAV files of DIR/1, DIR/2, ... (one each: a host's exports of one
                               session) hold the same samples, and sound (not silent); COUNT of them
  audacity-registry CFG NAME   Audacity's plug-in registry marks the LV2 plug-in NAME valid and enabled
  playback LOG STATE_TTL SYMBOL
                               an automation lane played back (ardour_session.lua's PLAY and HELD
                               lines): the host's control follows the lane while rolling, and
                               where the transport stopped the plug-in's saved value is the host's
  ports-are TTL WHAT            the port values a host saved with a state (lv2:port ... pset:value,
                               the host's own values: jalv's) against WHAT, as state-is takes it
  qtractor-state QTR OUT_TTL    the plug-in's state in a Qtractor session (the LV2 state Qtractor
                               keeps, compressed, in the plug-in's config) written out as Turtle
  qtractor-params QTR WHAT      the plug-in's parameters Qtractor keeps in the session (plain
                               values) against the table's "default" or "away" values, or against
                               SYMBOL=VALUE,... given as WHAT
  ini-set CFG SECTION KEY=VALUE [SECTION KEY=VALUE]...
                               sets keys of a wxWidgets config file (Audacity's audacity.cfg) in
                               place: a key of the section replaced, a missing key or section added
"""
import array
import base64
import math
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "fenwa-parameters.tsv")


def load_table():
    rows = []
    with open(TABLE) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            symbol, name, lo, hi, default, log, away = line.rstrip("\n").split("\t")
            rows.append(dict(symbol=symbol, name=name, min=float(lo), max=float(hi),
                             default=float(default), log=log == "1", away=float(away)))
    return rows


def to_normal(row, plain):
    if row["log"]:
        return math.log(plain / row["min"]) / math.log(row["max"] / row["min"])
    return (plain - row["min"]) / (row["max"] - row["min"])


def to_plain(row, normal):
    if row["log"]:
        return row["min"] * math.exp(normal * math.log(row["max"] / row["min"]))
    return row["min"] + normal * (row["max"] - row["min"])


def tolerance(row):
    # Half of the smallest step the product shows (0.1 dB, 1 Hz, 1 %, 1 ms) or a millionth of
    # the range, whichever is larger: a host keeps floats, not the product's rounding.
    return max(0.05, (row["max"] - row["min"]) * 1e-6)


def cmd_params(field):
    rows = load_table()
    if field == "name":
        print("|".join(r["name"] for r in rows))
    elif field == "normal-away":
        print(" ".join("%.9g" % to_normal(r, r["away"]) for r in rows))
    else:
        print(" ".join(r[field] if isinstance(r[field], str) else "%.9g" % r[field] for r in rows))
    return 0


def read_controls(path):
    controls = {}
    scales = {}
    with open(path, errors="replace") as f:
        for line in f:
            if line.startswith("CTRL "):
                kind_id, rest = line[5:].rstrip("\n").split("|", 1)
                label, value, lower, upper, toggled, enum = rest.split("|")
                controls[label] = dict(kind=kind_id.split()[0], value=float(value), lower=float(lower),
                                       upper=float(upper), toggled=toggled == "true", enum=enum == "true")
            elif line.startswith("SCALE "):
                label, points = line[6:].rstrip("\n").split("|", 1)
                scales[label] = points
    return controls, scales


def cmd_controls(path, what):
    rows = load_table()
    controls, scales = read_controls(path)
    missing, wrong_range, wrong_value = [], [], []
    for r in rows:
        c = controls.get(r["name"])
        if c is None:
            missing.append(r["name"])
            continue
        expected = r[what]
        if abs(c["lower"] - r["min"]) > 1e-4 or abs(c["upper"] - r["max"]) > 1e-4:
            wrong_range.append("%s %g..%g (plain %g..%g)" % (r["name"], c["lower"], c["upper"], r["min"], r["max"]))
        if abs(c["value"] - expected) > tolerance(r):
            wrong_value.append("%s reads %g, expected %g" % (r["name"], c["value"], expected))
    filter_type = scales.get("Filter Type", "")
    names_ok = all(("%s=%d" % (label, value)) in filter_type.replace(".0", "")
                   for label, value in (("LO", 0), ("HI", 1), ("BP", 2), ("Off", 3)))
    ok = not missing and not wrong_range and not wrong_value and names_ok
    at_expected = len(rows) - len(missing) - len(wrong_value)
    detail = "%d/%d controls found, %d with the plain range, %d at the %s value; Filter Type value names: %s" % (
        len(rows) - len(missing), len(rows), len(rows) - len(missing) - len(wrong_range), at_expected, what,
        filter_type or "none")
    for group in (wrong_range, wrong_value, missing):
        if group:
            detail += "; e.g. " + group[0]
    print(detail)
    return 0 if ok else 1


JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def decode_juce_base64(text):
    size_text, data = text.split(".", 1)
    size = int(size_text)
    out = bytearray(size)
    bit = 0
    for ch in data:
        value = JUCE_BASE64.index(ch)
        for b in range(6):
            if bit >= size * 8:
                break
            if value & (1 << b):
                out[bit >> 3] |= 1 << (bit & 7)
            bit += 1
    return bytes(out)


def state_values(path):
    """The 18 parameter values (0..1) in the state an LV2 host saved (state.ttl of Ardour or jalv)."""
    text = open(path, errors="replace").read()
    m = re.search(r':StateString>\s+"([0-9]+\.[^"]*)"', text)
    if not m:
        raise ValueError("no plug-in state string in " + path)
    blob = decode_juce_base64(m.group(1))
    xml = blob[blob.index(b"<?xml"):].decode("utf-8", "replace")
    settings = re.search(r"<MYPLUGINSETTINGS([^>]*)>", xml).group(1)
    values = dict(re.findall(r'_(\d+)="([^"]*)"', settings))
    return [float(values[str(i)]) for i in range(len(load_table()))]


def cmd_state_values(path):
    rows = load_table()
    values = state_values(path)
    print(" ".join("%s=%.6g" % (r["symbol"], to_plain(r, v)) for r, v in zip(rows, values)))
    return 0


def cmd_states_equal(a, b):
    rows = load_table()
    va, vb = state_values(a), state_values(b)
    diff = ["%s %.6g -> %.6g" % (r["symbol"], to_plain(r, x), to_plain(r, y))
            for r, x, y in zip(rows, va, vb) if x != y]
    print("%d/%d values equal%s" % (len(rows) - len(diff), len(rows), ("; " + ", ".join(diff[:3])) if diff else ""))
    return 0 if not diff else 1


def expected_values(rows, what):
    """{symbol: plain value} for WHAT: "default", "away", or "symbol=value,..."."""
    if what in ("default", "away"):
        return {r["symbol"]: r[what] for r in rows}
    return {k: float(v) for k, v in (a.split("=") for a in what.split(","))}


def cmd_state_is(path, what):
    rows = load_table()
    values = dict(zip((r["symbol"] for r in rows), state_values(path)))
    wanted = expected_values(rows, what)
    diff = ["%s %.6g (expected %g)" % (r["symbol"], to_plain(r, values[r["symbol"]]), wanted[r["symbol"]])
            for r in rows if r["symbol"] in wanted
            and abs(to_plain(r, values[r["symbol"]]) - wanted[r["symbol"]]) > tolerance(r)]
    print("%d/%d saved values at the %s value%s" % (len(wanted) - len(diff), len(wanted),
                                                   what if what in ("default", "away") else "expected",
                                                   ("; " + ", ".join(diff[:3])) if diff else ""))
    return 0 if not diff else 1


def rms_db(path):
    out = subprocess.run(["sox", path, "-n", "trim", "0.5", "1", "stats"], capture_output=True, text=True).stderr
    m = re.search(r"RMS lev dB\s+(-?[0-9.]+|-inf)", out)
    if not m:
        raise ValueError("sox could not measure " + path)
    return -math.inf if m.group(1) == "-inf" else float(m.group(1))


def cmd_tone_cut(inp, outp, wanted):
    cut = rms_db(inp) - rms_db(outp)
    print("440 Hz tone %.1f dB down (input %.1f dB RMS, output %.1f dB RMS)" % (cut, rms_db(inp), rms_db(outp)))
    return 0 if cut >= float(wanted) else 1


def float_samples(path):
    raw = subprocess.run(["sox", path, "-t", "f32", "-"], capture_output=True).stdout
    samples = array.array("f")
    samples.frombytes(raw[: len(raw) // 4 * 4])
    return samples


def cmd_same_audio(inp, outp, wanted):
    a, b = float_samples(inp), float_samples(outp)
    signal = sum(x * x for x in a)
    if len(a) != len(b) or signal == 0:
        print("%d samples, the input %d%s" % (len(b), len(a), "" if signal else ", silent"))
        return 1
    noise = sum((x - y) * (x - y) for x, y in zip(a, b))
    apart = -math.inf if noise == 0 else 10 * math.log10(noise / signal)
    largest = max(abs(x - y) for x, y in zip(a, b))
    print("%d samples, differing from the input's by %s dB of its level (at most %.1f LSB of 16 bits)"
          % (len(b), "-inf" if apart == -math.inf else "%.1f" % apart, largest * 32768))
    return 0 if apart <= -float(wanted) else 1


def cmd_exports_equal(folder, expected=None):
    renders = sorted((d for d in os.listdir(folder) if d.isdigit()), key=int) if os.path.isdir(folder) else []
    if expected is not None and len(renders) < int(expected):
        # The host stopped before its last export (a crash); what it made is not enough.
        print("%d exports of %s (the host ended early)" % (len(renders), expected))
        return 1
    files = []
    for d in renders:
        wavs = [f for f in os.listdir(os.path.join(folder, d)) if f.endswith(".wav")]
        if len(wavs) != 1:
            print("export %s: %d WAV files" % (d, len(wavs)))
            return 1
        files.append(os.path.join(folder, d, wavs[0]))
    if len(files) < 2:
        print("%d exports; two at least are needed" % len(files))
        return 1
    first = float_samples(files[0])
    longest = run = 0
    for i in range(0, len(first), 2):
        run = run + 1 if first[i] == 0.0 else 0
        longest = max(longest, run)
    differing = []
    for f in files[1:]:
        other = float_samples(f)
        if len(other) != len(first):
            print("%s: %d samples, the first export %d" % (f, len(other), len(first)))
            return 1
        diff = [abs(a - b) for a, b in zip(first, other) if a != b]
        differing.append((len(diff), max(diff) if diff else 0.0))
    peak = max((abs(x) for x in first), default=0.0)
    figures = "%d exports of %d frames, peak %.3f; samples differing from the first: %s; longest silence %d frames" % (
        len(files), len(first) // 2, peak, ", ".join("%d (at most %.4f)" % d for d in differing), longest)
    print(figures)
    return 0 if peak > 0.01 and all(n == 0 for n, _ in differing) else 1


def audacity_sections(text):
    """Audacity's config keeps section names base64-encoded: yields (decoded name, start, end)."""
    matches = list(re.finditer(r"^\[(pluginsettings|pluginregistry/Effect)/base64\\:(.*)\]$", text, re.M))
    for i, m in enumerate(matches):
        key, _, rest = m.group(2).partition("/private")
        try:
            name = base64.b64decode(key.replace("\\=", "=")).decode()
        except Exception:
            name = key
        rest = "/private" + rest if rest or m.group(2).endswith("/private") else ""
        end = matches[i + 1].start() if i + 1 < len(matches) else len(text)
        yield name + rest, m.end(), end


def cmd_audacity_registry(path, name):
    text = open(path, errors="replace").read()
    for section, start, end in audacity_sections(text):
        body = text[start:end]
        if section.startswith("Effect_LV2_") and re.search(r"^Name=%s$" % re.escape(name), body, re.M):
            valid = re.search(r"^Valid=(\d)", body, re.M)
            enabled = re.search(r"^Enabled=(\d)", body, re.M)
            v, e = (valid.group(1) if valid else "?"), (enabled.group(1) if enabled else "?")
            print("registry: Valid=%s Enabled=%s" % (v, e))
            return 0 if (v, e) == ("1", "1") else 1
    print("registry: no LV2 entry named %s" % name)
    return 1


def cmd_playback(log, state, symbol):
    rows = load_table()
    i = next(k for k, r in enumerate(rows) if r["symbol"] == symbol)
    played, held = [], None
    for line in open(log, errors="replace"):
        f = line.split()
        if len(f) == 5 and f[0] == "PLAY":
            played.append((int(f[1]), float(f[2]), float(f[3]), float(f[4])))
        elif len(f) == 5 and f[0] == "HELD":
            held = (int(f[1]), float(f[2]), float(f[3]), float(f[4]))
    if not played or held is None:
        print("no playback in " + log)
        return 1

    # While rolling, the value read is the lane's at the position read with it or a process
    # cycle before; in between, the lane's ramp (recorded on the plug-in's grid) may be half a
    # dB apart.
    def apart(host, now, before):
        return 0.0 if min(now, before) <= host <= max(now, before) else min(abs(host - now), abs(host - before))
    worst = max(apart(host, now, before) for _, host, now, before in played)
    distinct = len(set(round(host, 3) for _, host, _, _ in played))
    plugin = to_plain(rows[i], state_values(state)[i])
    # The plug-in holds the host's value on its own grid (half a step: 0.25 dB at most).
    held_apart = apart(held[1], held[2], held[3])
    ok = distinct >= 3 and worst <= 0.5 and held_apart <= 0.05 and abs(plugin - held[1]) <= 0.26
    print("rolling: %d samples, %d distinct host values, at most %.2f from the lane; stopped at %d: "
          "lane %.6g..%.6g, host %.6g, plug-in %.6g" % (len(played), distinct, worst, held[0], held[2], held[3],
                                                          held[1], plugin))
    return 0 if ok else 1


def cmd_ports_are(path, what):
    rows = load_table()
    ports = {k: float(v) for k, v in re.findall(r'lv2:symbol "([a-z0-9_]+)" ;\s*pset:value (-?[0-9.eE+-]+)',
                                                open(path, errors="replace").read())}
    wanted = expected_values(rows, what)
    wrong = ["%s %s (expected %g)" % (r["symbol"], ports.get(r["symbol"], "none"), wanted[r["symbol"]]) for r in rows
             if r["symbol"] in wanted and (r["symbol"] not in ports or abs(ports[r["symbol"]] - wanted[r["symbol"]]) > tolerance(r))]
    print("the host's port values: %d/%d as expected%s" % (len(wanted) - len(wrong), len(wanted),
                                                           ("; e.g. " + ", ".join(wrong[:3])) if wrong else ""))
    return 0 if not wrong else 1


def cmd_qtractor_state(qtr, out):
    import zlib
    text = open(qtr, errors="replace").read()
    m = re.search(r'<config [^>]*key="urn:qtractor:state#key"[^>]*>([^<]*)</config>', text)
    if not m:
        print("no plug-in state in " + qtr)
        return 1
    packed = base64.b64decode("".join(m.group(1).split()))
    # Qt's qCompress: the length, four bytes big-endian, then zlib.
    turtle = zlib.decompress(packed[4:]).decode("utf-8", "replace")
    with open(out, "w") as f:
        f.write(turtle)
    print("%d bytes of state" % len(turtle))
    return 0


def cmd_qtractor_params(qtr, what):
    rows = load_table()
    kept = {name: float(value) for name, value in
            # Qt writes an element's attributes in an order of its own, which changes from run to run.
            re.findall(r'<param [^>]*name="([^"]*)"[^>]*>([^<]*)</param>', open(qtr, errors="replace").read())}
    wanted = expected_values(rows, what)
    wrong = ["%s %s (expected %g)" % (r["name"], kept.get(r["name"], "none"), wanted[r["symbol"]]) for r in rows
             if r["symbol"] in wanted and (r["name"] not in kept or abs(kept[r["name"]] - wanted[r["symbol"]]) > tolerance(r))]
    print("the session's parameters: %d/%d as expected%s" % (len(wanted) - len(wrong), len(wanted),
                                                             ("; e.g. " + ", ".join(wrong[:3])) if wrong else ""))
    return 0 if not wrong else 1


def cmd_ini_set(path, pairs):
    lines = open(path).read().splitlines() if os.path.exists(path) else []
    for section, assignment in zip(pairs[0::2], pairs[1::2]):
        key = assignment.split("=", 1)[0]
        header = "[%s]" % section
        if header not in lines:
            lines += [header, assignment]
            continue
        start = lines.index(header) + 1
        end = next((i for i in range(start, len(lines)) if lines[i].startswith("[")), len(lines))
        at = next((i for i in range(start, end) if lines[i].split("=", 1)[0] == key), None)
        if at is None:
            lines.insert(end, assignment)
        else:
            lines[at] = assignment
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("set " + " ".join(pairs[1::2]))
    return 0


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    cmd, args = argv[1], argv[2:]
    try:
        if cmd == "params":
            return cmd_params(*args)
        if cmd == "controls":
            return cmd_controls(*args)
        if cmd == "state-values":
            return cmd_state_values(*args)
        if cmd == "states-equal":
            return cmd_states_equal(*args)
        if cmd == "state-is":
            return cmd_state_is(*args)
        if cmd == "tone-cut":
            return cmd_tone_cut(*args)
        if cmd == "same-audio":
            return cmd_same_audio(*args)
        if cmd == "exports-equal":
            return cmd_exports_equal(*args)
        if cmd == "audacity-registry":
            return cmd_audacity_registry(*args)
        if cmd == "playback":
            return cmd_playback(*args)
        if cmd == "ports-are":
            return cmd_ports_are(*args)
        if cmd == "qtractor-state":
            return cmd_qtractor_state(*args)
        if cmd == "qtractor-params":
            return cmd_qtractor_params(*args)
        if cmd == "ini-set":
            return cmd_ini_set(args[0], args[1:])
    except (OSError, ValueError, KeyError, AttributeError) as e:
        print("error: %s" % e)
        return 1
    print("unknown subcommand " + cmd)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
