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
  state-is TTL WHAT            the saved state holds the table's "default" or "away" values
  tone-cut IN_WAV OUT_WAV DB   the output's RMS is at least DB below the input's (middle second)
  audacity-registry CFG NAME   Audacity's plug-in registry marks the LV2 plug-in NAME valid and enabled
  audacity-seed CFG VENDOR NAME KEY=VALUE...
                               writes the effect's current settings (what Audacity's effect
                               dialog keeps after Apply) into pluginsettings.cfg
"""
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
                label, value, lower, upper, toggled, enum, text = rest.split("|")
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


def cmd_state_is(path, what):
    rows = load_table()
    values = state_values(path)
    diff = ["%s %.6g (expected %g)" % (r["symbol"], to_plain(r, v), r[what])
            for r, v in zip(rows, values) if abs(to_plain(r, v) - r[what]) > tolerance(r)]
    print("%d/%d saved values at the %s value%s" % (len(rows) - len(diff), len(rows), what,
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


def cmd_audacity_seed(path, vendor, name, assignments):
    """Writes Effect_LV2_<vendor>_<name>/private/CurrentSettings Parameters=..., keyed as Audacity
    3.2 keys LV2 settings: each control port's name with spaces made '_'."""
    key = base64.b64encode(("Effect_LV2_%s_%s" % (vendor, name)).encode()).decode().replace("=", "\\=")
    section = "[pluginsettings/base64\\:%s/private/CurrentSettings]" % key
    params = " ".join('%s="%s"' % tuple(a.split("=", 1)) for a in assignments)
    text = open(path).read() if os.path.exists(path) else ""
    pattern = re.compile(re.escape(section) + r"\nParameters=[^\n]*\n")
    entry = section + "\nParameters=" + params + "\n"
    text = pattern.sub(entry.replace("\\", "\\\\"), text) if pattern.search(text) else text + entry
    with open(path, "w") as f:
        f.write(text)
    print("seeded " + params)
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
        if cmd == "audacity-registry":
            return cmd_audacity_registry(*args)
        if cmd == "audacity-seed":
            return cmd_audacity_seed(args[0], args[1], args[2], args[3:])
    except (OSError, ValueError, KeyError, AttributeError) as e:
        print("error: %s" % e)
        return 1
    print("unknown subcommand " + cmd)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
