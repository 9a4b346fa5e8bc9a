"""Pictures of the resources, drawn with Cairo, so that a person can judge the
design: the whole editor in both themes, and a sheet of every icon and unit
glyph of both fonts.

The editor picture is layered as the editor composites its frame: the layout
layers (backgrounds and group labels), the meters and graphs, then the
controls. The drawing-data parts (the layout layers and every control's
background and label drawings) are painted by the editor's own code
(tools/qvr_render_layers) and read here as PNG files; what the code of the
controls, meters, graphs and toolbars will draw over them is drawn here as
stand-ins.

draw_list draws drawing elements with Cairo the way the toolkit does (style by
theme key with "default" as fallback, solid fills, strokes, blurred shadows
clipped to their rectangle, non-zero winding); the stand-ins use it for the
value-name drawings that the toggles and choices place themselves.
"""

import math

import cairo
import numpy as np

from . import geometry as g
from . import layout as L
from .textshape import TextFont, INTER_VAR


def _rgba(argb):
    return ((argb >> 16) & 255) / 255.0, ((argb >> 8) & 255) / 255.0, (argb & 255) / 255.0, ((argb >> 24) & 255) / 255.0


def _sigma_for_radius(radius):
    # Skia's conversion of a blur radius to a Gaussian sigma
    return 0.57735 * radius + 0.5 if radius > 0 else 0.0


def sk_path(ctx, el):
    pts = el.get('sk_pts', [])
    verbs = el.get('sk_verbs', [])
    i = 0
    cur = (0.0, 0.0)
    for v in verbs:
        if v == 0:
            cur = pts[i]
            ctx.move_to(*cur)
            i += 1
        elif v == 1:
            cur = pts[i]
            ctx.line_to(*cur)
            i += 1
        elif v == 2:
            q, p = pts[i], pts[i + 1]
            c1 = (cur[0] + 2.0 / 3.0 * (q[0] - cur[0]), cur[1] + 2.0 / 3.0 * (q[1] - cur[1]))
            c2 = (p[0] + 2.0 / 3.0 * (q[0] - p[0]), p[1] + 2.0 / 3.0 * (q[1] - p[1]))
            ctx.curve_to(c1[0], c1[1], c2[0], c2[1], p[0], p[1])
            cur = p
            i += 2
        elif v == 4:
            ctx.curve_to(*pts[i], *pts[i + 1], *pts[i + 2])
            cur = pts[i + 2]
            i += 3
        elif v == 5:
            ctx.close_path()
        else:
            raise ValueError('verb %d' % v)


def _blurred_mask(ctx, draw_fn, sigma_units):
    """An alpha mask of what draw_fn fills, blurred in device pixels."""
    target = ctx.get_target()
    w, h = target.get_width(), target.get_height()
    m = ctx.get_matrix()
    surf = cairo.ImageSurface(cairo.FORMAT_A8, w, h)
    c2 = cairo.Context(surf)
    c2.set_matrix(m)
    c2.set_fill_rule(cairo.FILL_RULE_WINDING)
    draw_fn(c2)
    c2.set_source_rgba(0, 0, 0, 1)
    c2.fill()
    surf.flush()
    stride = surf.get_stride()
    a = np.frombuffer(surf.get_data(), dtype=np.uint8).reshape(h, stride)[:, :w].astype(np.float32)
    sigma = sigma_units * m.xx
    if sigma > 0.1:
        r = int(math.ceil(sigma * 3))
        x = np.arange(-r, r + 1, dtype=np.float32)
        k = np.exp(-x * x / (2 * sigma * sigma))
        k /= k.sum()
        a = np.apply_along_axis(lambda row: np.convolve(row, k, mode='same'), 1, a)
        a = np.apply_along_axis(lambda col: np.convolve(col, k, mode='same'), 0, a)
    out = cairo.ImageSurface(cairo.FORMAT_A8, w, h)
    ostride = out.get_stride()
    buf = np.zeros((h, ostride), dtype=np.uint8)
    buf[:, :w] = np.clip(a + 0.5, 0, 255).astype(np.uint8)
    out.get_data()[:] = buf.tobytes()
    out.mark_dirty()
    return out


def draw_element(ctx, el, theme_key):
    style = el.get(theme_key) if theme_key in el else el.get('default', {})
    ctx.save()
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    fill = style.get('fill')
    shadow = style.get('shadow')
    if shadow:
        radius, alpha, clip, colour = shadow
        ctx.save()
        ctx.rectangle(int(clip[0]), int(clip[1]), int(clip[2]), int(clip[3]))
        ctx.clip()
        mask = _blurred_mask(ctx, lambda c: sk_path(c, el), _sigma_for_radius(int(radius) * 0.5))
        r, gg, b, _ = _rgba(colour)
        ctx.set_source_rgba(r, gg, b, max(0.0, min(1.0, alpha)))
        ctx.save()
        ctx.identity_matrix()
        ctx.mask_surface(mask, 0, 0)
        ctx.restore()
        ctx.restore()
    elif fill and fill[0] == 'f' and fill[1] != 0:
        sk_path(ctx, el)
        ctx.set_source_rgba(*_rgba(fill[1]))
        ctx.fill()
    if 'stroke' in style:
        colour, width = style['stroke']
        sk_path(ctx, el)
        ctx.set_source_rgba(*_rgba(colour))
        ctx.set_line_width(width)
        ctx.stroke()
    ctx.restore()


def draw_list(ctx, elements, theme_key, opacity=1.0):
    if opacity != 1.0:
        ctx.push_group()
    for el in elements or []:
        draw_element(ctx, el, theme_key)
    if opacity != 1.0:
        ctx.pop_group_to_source()
        ctx.paint_with_alpha(opacity)


def union_size(elements):
    w = h = 0.0
    x0 = y0 = x1 = y1 = None
    for el in elements:
        b = el.get('bounds', [0, 0, 0, 0])
        if b[2] > 0 and b[3] > 0:
            x0 = b[0] if x0 is None else min(x0, b[0])
            y0 = b[1] if y0 is None else min(y0, b[1])
            x1 = b[0] + b[2] if x1 is None else max(x1, b[0] + b[2])
            y1 = b[1] + b[3] if y1 is None else max(y1, b[1] + b[3])
    if x0 is not None:
        w, h = x1 - x0, y1 - y0
    return w, h


# -- text from our fonts ------------------------------------------------------------
class Glyphs:
    """Draws text from a font file (ours or Debian's) as filled outlines."""

    def __init__(self, path, location=None):
        self.tf = TextFont(path, location)
        self.cmap = self.tf.font.getBestCmap()

    def cap(self, size):
        return self.tf.cap_height / float(self.tf.upem) * size

    def run(self, text, size, features='kern,tnum'):
        path, width = self.tf.set_text(text, size, 0.0, 0.0, 'left', 0.0, features)
        return path, width


def draw_line_in_box(ctx, runs, box, align='center', colour=(0, 0, 0, 1)):
    """runs: [(path at baseline 0, width, cap, rgba)]; centred like the editor
    centres a text line: horizontally by advance, vertically on the cap box."""
    total = sum(r[1] for r in runs)
    cap = max(r[2] for r in runs) if runs else 0
    x, y, w, h = box
    if align == 'center':
        x0 = x + (w - total) / 2.0
    elif align == 'right':
        x0 = x + w - total
    else:
        x0 = x
    base = y + h / 2.0 + cap / 2.0
    for path, width, _, rgba in runs:
        ctx.save()
        ctx.translate(x0, base)
        path.to_cairo(ctx)
        ctx.set_source_rgba(*rgba)
        ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
        ctx.fill()
        ctx.restore()
        x0 += width


# -- the editor mock-up ------------------------------------------------------------
MOCK_VALUES = {  # normalised values and texts of the stand-in controls
    2: (0.667, '2.00', 'kHz'), 3: (0.133, '18.0', 'dB/Oct'), 4: (0.333, '6.0', 'dB'),
    5: (1.0, '100', '%'), 7: (0.833, u'\u22126.0', 'dB'), 8: (0.5, '100', '%'),
    9: (0.667, '0.0', 'dB'), 10: (0.8, '80', '%'),
}
UNIT_CP = {'dB/Oct': 0xE800, 'kHz': 0xE801, 'Hz': 0xE802, 'dB': 0xE803, '%': 0xE804, 's': 0xE805,
           'ms': 0xE806}


class EditorPicture:
    def __init__(self, doc, numbers_ttf, symbols_otf):
        self.doc = doc
        self.num = Glyphs(numbers_ttf)
        self.sym = Glyphs(symbols_otf)
        self.text = Glyphs(INTER_VAR, {'wght': 600, 'slnt': 0})

    def render(self, theme, out_png, layout_png, controls_png, scale=2.0):
        """layout_png and controls_png: the layers the editor's code painted at this scale."""
        dark = theme == 'dark'
        key = 'dark' if dark else 'default'
        surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(L.WIDTH * scale), int(L.HEIGHT * scale))
        ctx = cairo.Context(surf)
        ctx.set_source_rgb(0.2, 0.2, 0.2)
        ctx.paint()
        for layer in (layout_png, None, controls_png):
            if layer is None:
                ctx.save()
                ctx.scale(scale, scale)
                self.sketches(ctx, dark)
                ctx.restore()
                continue
            painted = cairo.ImageSurface.create_from_png(layer)
            if (painted.get_width(), painted.get_height()) != (surf.get_width(), surf.get_height()):
                raise ValueError('%s is not %dx%d' % (layer, surf.get_width(), surf.get_height()))
            ctx.set_source_surface(painted, 0, 0)
            ctx.paint()
        ctx.scale(scale, scale)
        for c in L.CONTROLS:
            ctx.save()
            ctx.translate(c.bounds[0], c.bounds[1])
            self.control(ctx, c, dark, key)
            ctx.restore()
        self.toolbars(ctx, dark)
        surf.write_to_png(out_png)

    # -- stand-ins for what the code draws -----------------------------------------
    def sketches(self, ctx, dark):
        def bar(rect, level, rgba):
            x, y, w, h = rect
            ctx.rectangle(x, y + h * (1 - level), w, h * level)
            ctx.set_source_rgba(*rgba)
            ctx.fill()
        meter = (0, 0.7733, 0.8529, 0.5) if dark else (0, 0.32, 0.3529, 0.5)
        ink = (1, 1, 1, 0.5) if dark else (0, 0, 0, 0.5)
        bar(L.METER_BARS['mix'], 1.0, meter)
        bar(L.METER_BARS['sidechain'], 0.62, meter)
        bar(L.METER_BARS['input'], 0.6, (ink[0], ink[1], ink[2], ink[3] * 0.5))
        bar(L.METER_BARS['output'], 0.52, ink)
        # gain-reduction history: a filled trace hanging from 0 dB
        x, y, w, h = L.SKETCHES['gr_history']
        ctx.save()
        ctx.rectangle(x, y, w, h)
        ctx.clip()
        for db in (-10, -20):
            yy = y + h * (-db / 24.0)
            ctx.rectangle(x, yy - 0.25, w, 0.5)
        ctx.set_source_rgba(0, 136 / 255.0, 150 / 255.0, 0.35)
        ctx.fill()
        ctx.move_to(x, y)
        for i in range(0, int(w) + 1):
            t = i / w
            grv = 4.5 + 3.5 * math.sin(t * 9.0) * math.sin(t * 3.1 + 1) + 2.0 * math.sin(t * 23)
            ctx.line_to(x + i, y + h * max(0.0, grv) / 24.0)
        ctx.line_to(x + w, y)
        ctx.close_path()
        ctx.set_source_rgba(0, 136 / 255.0, 150 / 255.0, 0.35)
        ctx.fill_preserve()
        ctx.set_source_rgba(0, 136 / 255.0, 150 / 255.0, 1)
        ctx.set_line_width(1)
        ctx.stroke()
        ctx.restore()
        # level indicator pointing at the sidechain meter's bar from the left
        bx = L.METER_BARS['sidechain'][0]
        ly = 110 + 97 * (1 - 0.62)
        ctx.move_to(bx - 9, ly - 4.5)
        ctx.line_to(bx, ly)
        ctx.line_to(bx - 9, ly + 4.5)
        ctx.close_path()
        ctx.set_source_rgba(*(meter[:3] + (0.9,)))
        ctx.fill()
        # frequency response in the sidebar
        x, y, w, h = L.SKETCHES['response']
        zero = y + h * (18.0 / 30.0)
        ctx.set_dash([2, 2])
        ctx.move_to(x, zero)
        ctx.line_to(x + w, zero)
        ctx.set_source_rgba(1, 1, 1, 0.5)
        ctx.set_line_width(1)
        ctx.stroke()
        ctx.set_dash([])
        fc = 2000.0
        for i in range(0, int(w * 2) + 1):
            f = 10 * (2400.0 ** (i / (w * 2)))
            r = f / fc
            db = -10 * math.log10(1 + r ** 6) + 6 * math.exp(-(math.log2(r) ** 2) * 6)
            yy = zero - db / 30.0 * h
            yy = min(max(yy, y + 1), y + h - 1)
            (ctx.move_to if i == 0 else ctx.line_to)(x + i / 2.0, yy)
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.set_line_width(2)
        ctx.stroke()

    def value_runs(self, c, dark, text, unit, size, colour, font='num'):
        f = self.num
        runs = []
        p, wdt = f.run(text, size, 'kern,tnum' if font == 'num' else 'ss01')
        runs.append((p, wdt, f.cap(size), colour))
        if unit:
            runs.append((g.Path(), f.run(' ', size * 0.25)[1], 0, colour))
            p, wdt = f.run(chr(UNIT_CP[unit]), size)
            runs.append((p, wdt, f.cap(size), colour[:3] + (colour[3] * 0.6,)))
        return runs

    def control(self, ctx, c, dark, key):
        col = tuple(v / 255.0 for v in (c.dark if dark else c.light))
        if c.kind == 'slider':
            v, text, unit = MOCK_VALUES[c.index]
            tx, ty, tw, th = c.track
            hw, hh = c.handle, 20.0
            ctx.save()
            if c.horizontal:
                cx, cy = v * tw + tx, ty + th / 2.0
                ctx.translate(cx, cy)
                ctx.rotate(math.radians(-44))
            else:
                cx, cy = tx + tw / 2.0, (1 - v) * th + ty
                ctx.translate(cx, cy)
            body = g.rrect(-hw / 2.0, -hh / 2.0, hw, hh, c.radius)

            def shape(cc):
                body.to_cairo(cc)
            mask = _blurred_mask(ctx, shape, _sigma_for_radius(6))
            ctx.save()
            ctx.identity_matrix()
            ctx.set_source_rgba(0, 0, 0, 0x26 / 255.0)
            ctx.mask_surface(mask, 0, 0)
            ctx.restore()
            body.to_cairo(ctx)
            ctx.set_source_rgba(*col, 1)
            ctx.fill()
            ctx.save()
            body.to_cairo(ctx)
            ctx.clip()
            size = 13.0   # the parameter records' value text size of every slider
            draw_line_in_box(ctx, self.value_runs(c, dark, text, unit, size, (1, 1, 1, 1)),
                             (-hw / 2.0, -hh / 2.0, hw, hh))
            ctx.restore()
            ctx.restore()
        elif c.kind == 'toggle':
            sel = 0 if c.index == 1 else 1
            names = self.doc['param-string-translations'][str(c.index)]
            for i, r in enumerate(c.value_rects):
                rl = c.local(r)
                els = names[str(i)]['en']
                w, h = union_size(els)
                ctx.save()
                ctx.translate(round(rl[0]) + (round(rl[2]) - w) * 0.5, round(rl[1]) + (round(rl[3]) - h) * 0.5)
                draw_list(ctx, els, key)
                ctx.restore()
            rl = c.local(c.value_rects[sel])
            g.rrect(*rl, c.radius).to_cairo(ctx)
            ctx.set_source_rgba(*col, 0xbf / 255.0)
            ctx.set_line_width(2)
            ctx.stroke()
        elif c.kind == 'switch':
            on = c.local(c.value_rects[1])
            off = c.local(c.value_rects[0])
            r0 = (off[2] - 8.5) / 2.0
            ctx.arc(off[0] + off[2] / 2.0, off[1] + off[3] / 2.0, r0, 0, 2 * math.pi)
            ctx.set_source_rgba(*col, 0.5)
            ctx.set_line_width(0.75)
            ctx.stroke()
            hl = (on[0] + 2.25, on[1] + 2.25, on[2] - 4.5, on[3] - 4.5)
            ctx.arc(hl[0] + hl[2] / 2.0, hl[1] + hl[3] / 2.0, hl[2] / 2.0, 0, 2 * math.pi)
            ctx.set_source_rgba(*col, 1)
            ctx.fill()
            x1, y1, w1, h1 = on[0] + 4.25, on[1] + 4.25, on[2] - 8.5, on[3] - 8.5
            ctx.rectangle(x1 + (w1 - 1) * 0.5, y1 + 0.25, 1, h1 - 0.5)
            ctx.set_source_rgba(1, 1, 1, 0xd9 / 255.0)
            ctx.fill()
        elif c.kind == 'indexed':
            value = {0: 1, 13: 1, 15: 0}[c.index]
            els = self.doc['param-string-translations'][str(c.index)][str(value)]['en']
            bx, by, bw, bh = c.track
            w, h = union_size(els)
            ctx.save()
            ctx.translate(bx + (bw - w) / 2.0, by + (bh - h) / 2.0)
            draw_list(ctx, els, key)
            ctx.restore()
        elif c.kind == 'number':
            bx, by, bw, bh = c.track
            if c.index in (16, 17):
                runs = self.value_runs(c, dark, '0.0' if c.index == 16 else '+1.5', None, 18.0, (1, 1, 1, 1), 'narrow')
                draw_line_in_box(ctx, runs, (bx + 2, by, bw - 4, bh), 'right')
                return
            lvl, text, unit = (0.0, 'Off', None) if c.index == 11 else (0.096, '250', 'ms')
            ctx.save()
            g.rrect(bx, by, bw, bh, c.radius).to_cairo(ctx)
            ctx.clip()
            e = bx + lvl * bw
            ctx.rectangle(bx, by, e - bx, bh)
            ctx.set_source_rgba(*col, 0x26 / 255.0)
            ctx.fill()
            runs = self.value_runs(c, dark, text, unit, 18.0, col + (1,))
            total = sum(r[1] for r in runs)
            tb = (bx + (bw - total) / 2.0 - 4, by + bh / 2.0 - self.num.cap(18) / 2.0 - 2, total + 8,
                  self.num.cap(18) + 4)
            ctx.save()
            ctx.rectangle(bx, by, bw, bh)
            g.rrect(*tb, 2).reversed().to_cairo(ctx)
            ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
            ctx.clip()
            ctx.rectangle(e - 0.5, by, 1, bh)
            ctx.arc(e, by + bh / 2.0, 2 + 2 * math.sqrt(abs(1 - 2 * lvl)), 0, 2 * math.pi)
            ctx.set_source_rgba(*col, 0xcc / 255.0)
            ctx.fill()
            ctx.restore()
            draw_line_in_box(ctx, runs, (bx, by, bw, bh))
            ctx.restore()

    def toolbars(self, ctx, dark):
        c = (1, 1, 1, 0xD9 / 255.0) if dark else (0, 0, 0, 0xD9 / 255.0)
        white = (1, 1, 1, 0xF2 / 255.0)

        def glyph(font, cp_or_text, rect, size, rgba):
            f = self.num if font == 'num' else self.sym
            text = chr(cp_or_text) if isinstance(cp_or_text, int) else cp_or_text
            p, w = f.run(text, size)
            draw_line_in_box(ctx, [(p, w, f.cap(size), rgba)], rect)

        E = L.ELEMENTS
        rect = lambda i: E[i][:4]
        glyph('num', 0xE110, rect(4), 14, c[:3] + (1.0,))
        glyph('num', 0xE111, rect(5), 14, c[:3] + (0x59 / 255.0,))
        glyph('num', 0xE80A, rect(6), 18, c)
        glyph('num', 0xE80B, rect(8), 18, c)
        name, w = self.text.run('Default Setting', 14, 'kern')
        draw_line_in_box(ctx, [(name, w, self.text.cap(14), c)], rect(7))
        glyph('num', 'A', rect(9), 15, c)
        g.rrect(*rect(9), 4).to_cairo(ctx)
        ctx.set_source_rgba(*c[:3], 0x80 / 255.0)
        ctx.set_line_width(1)
        ctx.stroke()
        glyph('num', 0xE207, rect(10), 17, c)
        glyph('num', 'B', rect(11), 15, c[:3] + (0x59 / 255.0,))
        for i, cp in ((12, 0xE104), (13, 0xE11E), (14, 0xE11B), (16, 0xE11D), (15, 0xE11C), (19, 0xE120)):
            glyph('num', cp, rect(i), 14, white)
        glyph('num', 0xE23A, rect(18), 14, white)
        glyph('num', 0xE23B, rect(17), 14, white)
        glyph('sym', 'A', rect(3), 62, (1, 1, 1, 1))
        glyph('sym', 'D', rect(2), 46, (1, 1, 1, 1))
        glyph('num', 0xE118, rect(0), 26, (1, 1, 1, 1))


def glyph_sheet(numbers_ttf, symbols_otf, out_png, scale=2.0):
    """Every icon and unit glyph of both fonts, large and at toolbar size, on
    a light and a dark swatch, plus the digits with and without 'tnum'/'ss01'."""
    from . import fonts as F
    from . import icons
    num, sym = Glyphs(numbers_ttf), Glyphs(symbols_otf)
    label = Glyphs(INTER_VAR, {'wght': 500, 'slnt': 0})
    entries = [('num', cp, name) for cp, (name, _) in sorted(icons.SYMBOL_ICONS.items())]
    for unit, *cps in F.UNIT_GLYPHS:
        for variant, cp in zip(('', ' 1', ' 2'), cps):
            if cp is not None:
                entries.append(('num', cp, unit + variant))
    entries += [('num', F.SHARP, 'sharp'), ('num', F.FLAT, 'flat')]
    entries += [('sym', ord('A'), 'A mark'), ('sym', ord('D'), 'D options'),
                ('sym', F.SHARP, 'sharp'), ('sym', F.FLAT, 'flat')]
    for unit, *cps in F.UNIT_GLYPHS:
        for variant, cp in zip(('', ' 1', ' 2'), cps):
            if cp is not None:
                entries.append(('sym', cp, unit + variant))
    cols, cw, ch = 10, 62, 78
    rows = (len(entries) + cols - 1) // cols
    W, H = cols * cw, rows * ch + 120
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(W * scale), int(H * scale))
    ctx = cairo.Context(surf)
    ctx.scale(scale, scale)
    ctx.set_source_rgb(1, 1, 1)
    ctx.paint()
    for k, (font, cp, name) in enumerate(entries):
        x, y = (k % cols) * cw, (k // cols) * ch
        f = num if font == 'num' else sym
        for j, (bg, fg) in enumerate((((0.97, 0.97, 0.97), (0.11, 0.15, 0.16, 1)),
                                      ((0.07, 0.30, 0.33), (1, 1, 1, 1)))):
            ctx.rectangle(x + 2, y + 2 + j * 30, cw - 4, 30)
            ctx.set_source_rgb(*bg)
            ctx.fill()
            p, w = f.run(chr(cp), 26 if j == 0 else 14)
            draw_line_in_box(ctx, [(p, w, f.cap(26 if j == 0 else 14), fg)], (x + 2, y + 2 + j * 30, cw - 4, 30))
        p, w = label.run('%s %04X' % ('N' if font == 'num' else 'S', cp), 6.5, 'kern')
        draw_line_in_box(ctx, [(p, w, label.cap(6.5), (0.3, 0.3, 0.3, 1))], (x, y + 62, cw, 8))
        p, w = label.run(name, 6.5, 'kern')
        draw_line_in_box(ctx, [(p, w, label.cap(6.5), (0.3, 0.3, 0.3, 1))], (x, y + 70, cw, 8))
    y = rows * ch + 10
    for j, feat in enumerate(('kern', 'kern,tnum', 'ss01', 'kern,tnum,zero')):
        p, w = num.run('+0123456789 \u22121.5 Off Min C\u266f4', 22, feat)
        draw_line_in_box(ctx, [(p, w, num.cap(22), (0.11, 0.15, 0.16, 1))], (8, y + j * 26, W - 120, 26), 'left')
        p, w = label.run(feat, 8, 'kern')
        draw_line_in_box(ctx, [(p, w, label.cap(8), (0.4, 0.4, 0.4, 1))], (W - 110, y + j * 26, 100, 26), 'left')
    surf.write_to_png(out_png)
