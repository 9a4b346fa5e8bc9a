"""Our icon set, drawn as geometric outlines on a 24 x 24 grid (y down).

One stroke weight (STROKE) and one optical size for the whole set, round caps and
joins, so that the toolbar, menu and panel icons read as one family. The fonts
map the grid onto their em (see fonts.py); the drawing data reuses some icons.
"""

import math

from . import geometry as g

STROKE = 2.1      # grid units; about 1 px at the 14 px toolbar size
BOLD = 2.5        # for the tiny glyphs (menu arrow, step arrows, tick)


def _s(points, w=STROKE, caps='round', join='round', closed=False):
    return g.stroke(points, w, caps=caps, join=join, closed=closed)


def gear():
    """Preferences, and the preset menu: a gear of eight rounded teeth."""
    pts = []
    teeth = 8
    r_out, r_in = 9.0, 6.9
    for i in range(teeth):
        a = i * 360.0 / teeth - 90.0
        for da, r in ((-13.5, r_in), (-8.0, r_out), (8.0, r_out), (13.5, r_in)):
            t = math.radians(a + da)
            pts.append((12 + r * math.cos(t), 12 + r * math.sin(t)))
    outline = g.stroke(pts + [pts[0]], STROKE * 0.9, join='round', closed=True)
    return outline + g.ring(12, 12, 2.6, STROKE * 0.9)


def undo(mirror=False):
    """Undo: a hook arrow turning back to the left (redo is its mirror)."""
    p = g.Path()
    p.add(_s([(8.5, 18.5), (13.0, 18.5)]))
    p.add(g.arc_stroke(13.0, 13.0, 5.5, -90, 90, STROKE))
    p.add(_s([(13.0, 7.5), (5.0, 7.5)]))
    p.add(_s([(8.5, 4.0), (5.0, 7.5), (8.5, 11.0)]))
    if mirror:
        p = _mirror(p)
    return p


def chevron(direction, size=5.0, w=STROKE, cx=12.0, cy=12.0):
    """An open arrowhead pointing 'left', 'right', 'up' or 'down'."""
    d = size
    if direction == 'right':
        pts = [(cx - d / 2, cy - d), (cx + d / 2, cy), (cx - d / 2, cy + d)]
    elif direction == 'left':
        pts = [(cx + d / 2, cy - d), (cx - d / 2, cy), (cx + d / 2, cy + d)]
    elif direction == 'down':
        pts = [(cx - d, cy - d / 2), (cx, cy + d / 2), (cx + d, cy - d / 2)]
    else:
        pts = [(cx - d, cy + d / 2), (cx, cy - d / 2), (cx + d, cy + d / 2)]
    return _s(pts, w)


def tune():
    """Advanced controls: three slider rails with their knobs."""
    p = g.Path()
    r = 2.2
    for y, kx in ((6.5, 15.5), (12.0, 8.5), (17.5, 13.5)):
        left, right = kx - r - STROKE / 2, kx + r + STROKE / 2
        if left > 3.5:
            p.add(_s([(3.5, y), (left + 0.2, y)], caps='round'))
        if right < 20.5:
            p.add(_s([(right - 0.2, y), (20.5, y)], caps='round'))
        p.add(g.ring(kx, y, r + 0.05, STROKE))
    return p


def book():
    """Manual: an open book."""
    left = _s([(12, 7.0), (8.5, 5.2), (3.5, 5.2), (3.5, 17.2), (8.5, 17.2), (12, 19.0)], join='round')
    right = _mirror(left)
    return left + right + _s([(12, 7.0), (12, 19.0)])


def globe():
    """Language: a globe with one meridian and the equator."""
    p = g.ring(12, 12, 8.5, STROKE)
    w = STROKE
    outer = g.circle(0, 0, 1).transformed((3.6 + w / 2, 0, 0, 8.5 + w / 2, 12, 12)).oriented(True)
    inner = g.circle(0, 0, 1).transformed((3.6 - w / 2, 0, 0, 8.5 - w / 2, 12, 12)).oriented(False)
    p.add(outer).add(inner)
    p.add(_s([(3.6, 12), (20.4, 12)], caps='butt'))
    return p


def link():
    """Settings link: two interlocked chain links."""
    a = g.rrect_frame(-6.2, -3.1, 12.4, 6.2, 3.1, STROKE)
    p = g.Path()
    p.add(a.transformed(g.concat(g.translate(9.0, 15.0), g.rotate(-45))))
    p.add(a.transformed(g.concat(g.translate(15.0, 9.0), g.rotate(-45))))
    return p


def pulse():
    """Diagnostics: a pulse trace."""
    return _s([(2.8, 12.5), (7.0, 12.5), (9.6, 6.0), (14.2, 18.5), (16.8, 12.5), (21.2, 12.5)], join='round')


def reset():
    """Reset meters: an anticlockwise circular arrow."""
    r, a0, a1 = 7.2, -70.0, 205.0
    p = g.arc_stroke(12, 12.5, r, a0, a1, STROKE, caps='round')
    t = math.radians(a0)
    px, py = 12 + r * math.cos(t), 12.5 + r * math.sin(t)
    tx, ty = math.sin(t), -math.cos(t)   # tangent pointing anticlockwise
    nx, ny = math.cos(t), math.sin(t)
    tip = (px + tx * 4.6, py + ty * 4.6)
    b1 = (px + nx * 3.4 - tx * 0.6, py + ny * 3.4 - ty * 0.6)
    b2 = (px - nx * 3.4 - tx * 0.6, py - ny * 3.4 - ty * 0.6)
    p.add(g.polygon([tip, b1, b2]))
    return p


def midi():
    """MIDI learn: a five-pin DIN socket."""
    p = g.ring(12, 12, 8.5, STROKE)
    for a in (180, 225, 270, 315, 0):
        t = math.radians(a)
        p.add(g.circle(12 + 4.6 * math.cos(t), 12.6 + 4.6 * math.sin(t), 1.35).oriented(True))
    p.add(_s([(10.2, 17.6), (13.8, 17.6)]))
    return p


def arrow(direction):
    """Copy between A and B: a short arrow."""
    p = _s([(6.5, 12), (17.5, 12)]) + chevron('right', 4.2, cx=15.4)
    return _mirror(p) if direction == 'left' else p


def minus():
    return _s([(6.5, 12), (17.5, 12)])


def plus():
    return _s([(6.5, 12), (17.5, 12)]) + _s([(12, 6.5), (12, 17.5)])


def cross():
    return _s([(7.5, 7.5), (16.5, 16.5)]) + _s([(16.5, 7.5), (7.5, 16.5)])


def star():
    """The default preset's mark: a filled five-point star with softened tips."""
    pts = []
    for i in range(10):
        r = 8.6 if i % 2 == 0 else 3.9
        a = math.radians(-90 + i * 36)
        pts.append((12 + r * math.cos(a), 12.6 + r * math.sin(a)))
    return g.polygon(pts) + g.stroke(pts + [pts[0]], 1.0, join='round', closed=True)


def triangle(direction):
    """Step arrows of choice controls: a small solid triangle."""
    if direction == 'left':
        pts = [(14.0, 7.5), (14.0, 16.5), (9.5, 12.0)]
    else:
        pts = [(10.0, 7.5), (10.0, 16.5), (14.5, 12.0)]
    return g.polygon(pts) + g.stroke(pts + [pts[0]], 1.2, join='round', closed=True)


def check():
    return _s([(5.0, 12.6), (9.8, 17.2), (19.0, 6.8)], BOLD)


def power_symbol(cx=12.0, cy=12.0, r=7.0, w=STROKE):
    """The power symbol: an open ring with a stem."""
    p = g.arc_stroke(cx, cy, r, -55, 235, w, caps='round')
    p.add(g.stroke([(cx, cy - r - 1.6), (cx, cy - 0.8)], w))
    return p


def logo():
    """The product mark: a disc with a resonant filter curve cut out of it."""
    disc = g.circle(12, 12, 10.0).oriented(True)
    curve = g.stroke([(4.6, 14.2), (10.2, 14.2), (13.2, 7.6), (16.0, 18.6)], 2.2, join='round')
    return disc + curve.oriented(False)


def options():
    """Plug-in options: three dots in a rounded frame."""
    p = g.rrect_frame(2.0, 6.5, 20.0, 11.0, 5.5, 1.9)
    for x in (7.5, 12.0, 16.5):
        p.add(g.circle(x, 12.0, 1.55).oriented(True))
    return p


def _mirror(p):
    """Mirrors about the grid's vertical centre line, keeping the orientation."""
    m = (-1.0, 0.0, 0.0, 1.0, 24.0, 0.0)
    return g.Path([c.transformed(m).reversed() for c in p.contours])


# Private-use code points of the symbols face (font ids 3 to 5) and what they show.
SYMBOL_ICONS = {
    0xE104: ('gear', gear),
    0xE110: ('undo', lambda: undo(False)),
    0xE111: ('redo', lambda: undo(True)),
    0xE113: ('chevron.down', lambda: chevron('down', 4.2)),
    0xE114: ('chevron.right', lambda: chevron('right', 4.2)),
    0xE118: ('tune', tune),
    0xE11B: ('book', book),
    0xE11C: ('globe', globe),
    0xE11D: ('link', link),
    0xE11E: ('pulse', pulse),
    0xE11F: ('reset', reset),
    0xE120: ('midi', midi),
    0xE207: ('copy.right', lambda: arrow('right')),
    0xE208: ('copy.left', lambda: arrow('left')),
    0xE238: ('submenu', lambda: chevron('right', 3.6, w=BOLD)),
    0xE23A: ('minus', minus),
    0xE23B: ('plus', plus),
    0xE80A: ('prev', lambda: chevron('left', 5.2)),
    0xE80B: ('next', lambda: chevron('right', 5.2)),
    0xE80C: ('step.left', lambda: triangle('left')),
    0xE80D: ('step.right', lambda: triangle('right')),
    0xE906: ('dismiss', cross),
    0xE907: ('star', star),
    0x2714: ('check', check),
}

# The task buttons' letters in the plug-in symbols face (font id 6).
TASK_LETTERS = {
    ord('A'): ('mark', logo),
    ord('D'): ('options', options),
}
