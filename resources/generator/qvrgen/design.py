"""The editor's artwork: the drawing document (LMDrawing.json.gz) and, through
i18n, the translations overlay of the other languages (0031_i18n.gz).

A calm two-theme design around the fixed control, meter and graph areas:
light grey panels with hairline dividers, a deep teal sidebar and bottom bar
that carry the white task glyphs and toolbar icons, labels set in Inter as
outlines. Every element has a light ("default") style and, where it differs, a
"dark" one.

Coordinates: the layers' drawings ("bg", "bg-adv", "clump-labels") are in the
editor's space. A control paints its background and label drawings
("param-bgs", "param-labels") on its own canvas, so those are in the control's
coordinates. Value names ("param-string-translations") are centred on the
centre of the drawing area (311, 173): the controls centre the drawing's
bounds on the value's rectangle.
"""

import collections
import gzip
import hashlib
import json

from . import geometry as g
from . import i18n
from . import icons
from . import layout as L
from .textshape import INTER_VAR, TextFont

FULL_BOUNDS = [0, 0, L.WIDTH, L.HEIGHT]
CENTRE = (L.WIDTH / 2.0, L.HEIGHT / 2.0)


def argb(rgb_hex, alpha=1.0):
    v = int(rgb_hex, 16)
    a = max(0, min(255, int(round(alpha * 255))))
    return (a << 24) | v


class Theme:
    def __init__(self, **colours):
        self.__dict__.update(colours)


LIGHT = Theme(
    bg='F7F7F7', header='EEF0F0', divider='D8DDDE', divider_soft='E4E8E8',
    well='E6EAEA', well_edge='CDD4D5', display='EEF1F1', display_edge='D5DBDC',
    text='1D2527', text2='465254', text3='5A6668', track='B9C3C4',
    sidebar='124E54', screen='0C363B', toolbar='EBEEEE', field='DFE4E4',
    banner='124E54', adv='EDF0F0', card='F9FAFA', card_edge='D8DEDF',
    value='263032', rule='FFFFFF',
)
DARK = Theme(
    bg='1B1E1F', header='212526', divider='343A3B', divider_soft='2A2F30',
    well='272C2D', well_edge='3A4243', display='202425', display_edge='343A3B',
    text='E7ECEC', text2='B3BDBE', text3='9AA5A6', track='4A5456',
    sidebar='0E393E', screen='092A2E', toolbar='222627', field='2D3334',
    banner='0E393E', adv='1F2324', card='252A2B', card_edge='363D3E',
    value='DDE4E5', rule='FFFFFF',
)


class Fonts:
    """Inter at the few weights the artwork uses."""

    def __init__(self):
        self._fonts = {}

    def at(self, weight):
        if weight not in self._fonts:
            self._fonts[weight] = TextFont(INTER_VAR, {'wght': weight, 'slnt': 0})
        return self._fonts[weight]


# Text roles: (weight, size, tracking in em, features)
GROUP = (650, 9.0, 0.09, 'kern')
LABEL = (560, 7.6, 0.07, 'kern')
SCALE = (520, 7.2, 0.0, 'kern,tnum')
VALUE = (620, 10.5, 0.04, 'kern')
BRAND = (700, 10.0, 0.16, 'kern')
SMALL = (560, 6.2, 0.08, 'kern')


class Builder:
    def __init__(self):
        self.fonts = Fonts()
        self._labels = None

    # -- elements -------------------------------------------------------------
    def element(self, path, light, dark=None, tag=None):
        verbs, pts = path.to_sk()
        el = collections.OrderedDict()
        el['default'] = light
        if dark is not None and dark != light:
            el['dark'] = dark
        el['sk_pts'] = pts
        el['sk_verbs'] = verbs
        el['bounds'] = list(FULL_BOUNDS)
        if tag:
            el['tag'] = tag
        return el

    def fill(self, path, key, alpha=1.0, tag=None, dark_alpha=None):
        return self.element(path, fill_style(getattr(LIGHT, key), alpha),
                            fill_style(getattr(DARK, key), alpha if dark_alpha is None else dark_alpha), tag)

    def text(self, s, role, x, y, align='left'):
        weight, size, tracking, features = role
        path, _ = self.fonts.at(weight).set_text(s, size, x, y, align, tracking, features)
        return path

    def text_width(self, s, role):
        weight, size, tracking, features = role
        return self.fonts.at(weight).text_width(s, size, tracking, features)

    def cap(self, role):
        f = self.fonts.at(role[0])
        return f.cap_height / float(f.upem) * role[1]

    # -- the document ---------------------------------------------------------
    def document(self):
        doc = collections.OrderedDict()
        doc['bg'] = self.background()
        doc['bg-adv'] = self.advanced_background()
        doc['clump-labels'] = {'en': self.group_labels()}
        doc['clump-labels-adv'] = {'en': []}
        doc['param-labels'] = collections.OrderedDict(
            (str(i), {'en': self.param_labels(i)}) for i in range(18))
        doc['param-bgs'] = collections.OrderedDict((str(i), self.param_backgrounds(i)) for i in range(18))
        doc['param-string-translations'] = self.value_names()
        doc['hud-controls'] = {}
        doc['flags'] = {'arm': []}
        doc['md5'] = digest(doc)
        return doc

    # -- main layer -------------------------------------------------------------
    def background(self):
        els = []
        F = self.fill
        els.append(F(g.rect(*L.MAIN), 'bg', tag='main'))
        els.append(F(g.rect(0, 0, 440, 36), 'header', tag='header band'))
        els.append(F(g.rect(0, 240, 440, 54), 'header', tag='master band'))
        els.append(F(g.rect(0, 35.5, 440, 1), 'divider', tag='header edge'))
        els.append(F(g.rect(0, 239.5, 440, 1), 'divider', tag='master edge'))
        for name, key in (('filter | lim/sat', 'divider'), ('lim/sat | output', 'divider'),
                          ('filter rows | mix', 'divider_soft')):
            els.append(F(g.rect(*L.DIVIDERS[name]), key, tag=name))
        els.append(F(g.rect(10, 103.5, 172, 1), 'divider_soft', tag='freq | slope'))
        els.append(F(g.rect(10, 171.5, 172, 1), 'divider_soft', tag='slope | resonance'))
        # gain-reduction display
        gr = L.SKETCHES['gr_history']
        els.append(self.element(g.rect(gr[0] + 0.5, gr[1] + 0.5, gr[2] - 1, gr[3] - 0.5),
                                fill_style(LIGHT.display), fill_style(DARK.display), 'gain reduction display'))
        els.append(F(g.rect(gr[0] + 0.5, gr[1] + gr[3] - 0.5, gr[2] - 1, 1), 'display_edge', tag='display edge'))
        # sidebar with its two shadows and the response screen
        sb = g.rect(*L.SIDEBAR)
        els.append(self.element(sb, shadow_style(5, 0.22, (0, 0, 440, 346)),
                                shadow_style(5, 0.5, (0, 0, 440, 346)), 'sidebar shadow on main'))
        els.append(self.element(sb, shadow_style(4, 0.3, (502, 0, 120, 324)),
                                shadow_style(4, 0.55, (502, 0, 120, 324)), 'sidebar shadow on advanced pane'))
        els.append(F(sb, 'sidebar', tag='sidebar'))
        els.append(self.element(g.rect(440, 0, 1, 346), fill_style('FFFFFF', 0.07), fill_style('FFFFFF', 0.05),
                                'sidebar edge light'))
        scr = L.SKETCHES['response']
        screen = g.rrect(scr[0], scr[1], scr[2], scr[3], 4)
        els.append(F(screen, 'screen', tag='response screen'))
        frame = g.rect(scr[0] - 10, scr[1] - 10, scr[2] + 20, scr[3] + 20).oriented(True) + screen.oriented(False)
        els.append(self.element(frame, shadow_style(3, 0.45, scr), shadow_style(3, 0.6, scr), 'screen inset'))
        els.append(self.element(self._sidebar_rules(), fill_style('FFFFFF', 0.14), None, 'sidebar rules'))
        # toolbar
        els.append(F(g.rect(*L.MAIN_TOOLBAR), 'toolbar', tag='toolbar'))
        els.append(F(g.rect(0, 293.5, 440, 1), 'divider', tag='toolbar edge'))
        els.append(self.element(g.rrect(85.5, 297.5, 265, 23, 4), field_style(LIGHT), field_style(DARK),
                                'preset name field'))
        els.append(self.element(g.rrect(380.5, 297.5, 55, 23, 4), field_style(LIGHT), field_style(DARK),
                                'A/B field'))
        els.append(F(g.rect(57.5, 301, 1, 16), 'divider', tag='undo | presets'))
        # bottom bar
        els.append(F(g.rect(*L.BANNER), 'banner', tag='bottom bar'))
        els.append(self.element(g.rect(0, 324, 440, 1), fill_style('000000', 0.18), fill_style('000000', 0.35),
                                'bottom bar edge'))
        els.append(self.element(self._wordmark(), fill_style('FFFFFF', 0.92), None, 'wordmark'))
        els.append(self.element(g.rect(*L.DIVIDERS['icons | trims']), fill_style('FFFFFF', 0.2), None, 'icons | trims'))
        return els

    def _sidebar_rules(self):
        p = g.Path()
        p.add(g.rect(452, 139.5, 38, 1))
        p.add(g.rect(452, 283.5, 38, 1))
        return p

    def _wordmark(self):
        # the product name, widely spaced, with a small mark before it
        p = g.Path()
        x = 10.0
        p.add(icons.logo().transformed((0.5, 0, 0, 0.5, x, 335 - 6.0)))
        p.add(self.text('FENWA', BRAND, x + 16.5, 338.6))
        return p

    # -- advanced pane ------------------------------------------------------------
    def advanced_background(self):
        F = self.fill
        els = [F(g.rect(*L.ADVANCED), 'adv', tag='advanced pane')]
        for i, tag in ((11, 'auto gain card'), (12, 'stereo link card'), (14, 'glide card')):
            y, h = L.CARDS[i]
            els.append(self.element(g.rrect(L.CARD_X, y + 0.5, L.CARD_WIDTH, h, 6), card_style(LIGHT), card_style(DARK), tag))
        els.append(F(g.rect(502, 324, 120, 22), 'banner', tag='advanced bottom bar'))
        els.append(self.element(g.rect(502, 324, 120, 1), fill_style('000000', 0.18), fill_style('000000', 0.35),
                                'advanced bottom bar edge'))
        els.append(self.element(g.rect(563.5, 329, 1, 12), fill_style('FFFFFF', 0.2), None, 'bottom bar rule'))
        return els

    # -- words: group labels (editor space) and parameter labels (control space) ------------
    def label_layout(self):
        if self._labels is None:
            self._labels = i18n.LabelLayout(self)
        return self._labels

    def english_elements(self, specs):
        """The English drawings of the label layout's elements."""
        layout = self.label_layout()
        out = []
        for tag, keys, light, dark in specs:
            p = g.Path()
            for key in keys:
                line = layout.lines[key]
                p.add(self.text(line.english, line.role, line.x, line.y, line.align))
            out.append(self.element(p, light, dark, tag))
        return out

    def group_labels(self):
        return self.english_elements(self.label_layout().clump_elements())

    def param_labels(self, i):
        return self.english_elements(self.label_layout().param_elements(i))

    # -- control backgrounds (control coordinates) ----------------------------------------
    def param_backgrounds(self, i):
        c = L.control(i)
        tx, ty, tw, th = c.track
        out = []
        E = self.element
        if c.kind == 'slider' and c.horizontal:
            y = ty + th / 2.0
            line = g.stroke([(tx, y), (tx + tw, y)], 2.0, caps='round')
            ticks = g.Path()
            for v, a, b in c.marks:
                x = (a + b) / 2.0
                ticks.add(g.stroke([(x, y - 3.5), (x, y + 3.5)], 1.0, caps='butt'))
            out.append(E(line + ticks, fill_style(LIGHT.track), fill_style(DARK.track), '%s track' % c.name))
            out.append(E(self._scale_labels(c, y), fill_style(LIGHT.text3), fill_style(DARK.text3),
                         '%s scale' % c.name))
        elif c.kind == 'slider':
            x = tx + tw / 2.0
            line = g.stroke([(x, ty), (x, ty + th)], 2.0, caps='round')
            ticks = g.Path()
            for v, a, b in c.marks:
                yy = (a + b) / 2.0
                ticks.add(g.stroke([(x - 7.5, yy), (x - 4.0, yy)], 1.0, caps='butt'))
            out.append(E(line, fill_style(LIGHT.track), fill_style(DARK.track), '%s track' % c.name))
            out.append(E(ticks, fill_style(LIGHT.text3, 0.7), fill_style(DARK.text3, 0.7), '%s ticks' % c.name))
            out.append(E(self._scale_labels(c, x), fill_style(LIGHT.text3), fill_style(DARK.text3),
                         '%s scale' % c.name))
        elif i == 1:
            seg = g.rrect(21, 5, 143, 26, 4) + g.rrect(181.5, 5, 47.5, 26, 4)
            out.append(E(seg, fill_style(LIGHT.well), fill_style(DARK.well), 'filter type well'))
        elif i == 6:
            sx, sy, sw, sh = c.local(L.SWITCH_SLOT)
            out.append(E(g.rrect(sx, sy, sw, sh, 9), fill_style(LIGHT.well), fill_style(DARK.well),
                         'switch slot'))
        elif i == 12:
            out.append(E(g.rrect(15, 24, 90, 28, 4), fill_style(LIGHT.well), fill_style(DARK.well),
                         'stereo link well'))
        elif i in (11, 14):
            bx, by, bw, bh = c.track
            out.append(E(g.rrect(bx, by, bw, bh, c.radius), field_style(LIGHT, True), field_style(DARK, True),
                         '%s field' % c.name))
            out.append(E(self._field_scale(c), fill_style(LIGHT.text3), fill_style(DARK.text3),
                         'auto gain scale' if i == 11 else 'glide scale'))
        elif i in (16, 17):
            bx, by, bw, bh = c.track
            out.append(E(g.rrect(bx, by, bw, bh, 3), fill_style('000000', 0.28), fill_style('000000', 0.32),
                         '%s field' % c.name))
        elif i == 0:
            bx, by, bw, bh = c.track
            out.append(E(g.circle(bx + bw / 2.0, by + bh / 2.0, bw / 2.0), fill_style('000000', 0.16), None,
                         'power well'))
        elif i in (13, 15):
            bx, by, bw, bh = c.track
            out.append(E(g.rrect(bx + 1, by, bw - 2, bh, 4), fill_style('FFFFFF', 0.08), None,
                         '%s well' % c.name))
        return out

    def scale_marks(self, c, along):
        """The numbers of a slider's scale: (text, x, y, align) in the control's space."""
        out = []
        cap = self.cap(SCALE)
        for v, a, b in c.marks:
            mid = (a + b) / 2.0
            text = _mark_text(c.index, v)
            if c.horizontal:
                if c.index == 10:
                    if v in (0, 100):
                        continue   # the ends read DRY and WET
                    out.append((text, mid, along + 8.5 + cap, 'center'))
                else:
                    out.append((text, mid, 63.5, 'center'))
            else:
                # right of the labels lies the handle's whole width: the value never covers them
                out.append((text, along - (c.handle / 2.0 + 1.5), mid + cap / 2.0, 'right'))
        return out

    def _scale_labels(self, c, along):
        p = g.Path()
        for text, x, y, align in self.scale_marks(c, along):
            p.add(self.text(text, SCALE, x, y, align))
        return p

    def scale_label_boxes(self, c):
        """The ink of a horizontal slider's scale numbers: (text, box) in the control's space."""
        tx, ty, tw, th = c.track
        return [(text, self.text(text, SCALE, x, y, align).bounds())
                for text, x, y, align in self.scale_marks(c, ty + th / 2.0)]

    def _field_scale_line(self, c):
        bx, by, bw, bh = c.track
        return bx, bw, by + bh + 9 + self.cap(SCALE)

    def field_scale_numbers(self, c):
        """The numbers under a number field (the words are labels, see field_scale_words):
        (text, x, y, align) in the control's space."""
        bx, bw, y = self._field_scale_line(c)
        return [(u'0 dB' if c.index == 11 else '2.5 s', bx + bw, y, 'right')]

    def field_scale_words(self, c):
        """The words under a number field, which every language has in its own: (key, English
        text, x, y, align) in the control's space."""
        bx, bw, y = self._field_scale_line(c)
        if c.index == 11:
            return [('param/11/off', 'OFF', bx, y, 'left')]
        return [('param/14/min', 'MIN', bx, y, 'left'), ('param/14/tap', 'TAP', bx + bw / 2.0, y, 'center')]

    def field_scale_number_boxes(self, c):
        return [(text, self.text(text, SCALE, x, y, align).bounds()) for text, x, y, align in self.field_scale_numbers(c)]

    def _field_scale(self, c):
        p = g.Path()
        for text, x, y, align in self.field_scale_numbers(c):
            p.add(self.text(text, SCALE, x, y, align))
        return p

    # -- value names (centred on the drawing area's centre) ----------------------------
    def value_names(self):
        out = collections.OrderedDict()
        for i in sorted(L.VALUE_NAMES, key=int):
            names = L.VALUE_NAMES[i]
            per = collections.OrderedDict()
            for v, name in enumerate(names):
                per[str(v)] = {'en': [self.value_name(i, v, name)]}
            out[str(i)] = per
        return out

    def value_name(self, i, v, name):
        cx, cy = CENTRE
        if i in (1, 12):
            p = self.text(name, VALUE, cx, cy + self.cap(VALUE) / 2.0, 'center')
            return self.element(p, VALUE_STYLE[0], VALUE_STYLE[1], '%s %s' % (L.control(i).name, name))
        if i == 0:
            s = 0.98
            sym = icons.power_symbol(12, 12, 7.0, icons.STROKE).transformed(
                g.concat(g.translate(cx - 12 * s, cy - 12 * s), g.scale(s)))
            if v == 0:
                return self.element(sym + g.ring(cx, cy, 19.5, 1.4), fill_style('FFFFFF', 0.5), None, 'power off')
            disc = g.circle(cx, cy, 20.5).oriented(True)
            return self.element(disc + sym.reversed(), fill_style('FFFFFF', 0.96), None, 'power on')
        if i == 13:
            p = self.text('HQ', VALUE, cx, cy + self.cap(VALUE) / 2.0, 'center')
            if v == 0:
                return self.element(p, fill_style('FFFFFF', 0.5), None, 'HQ off')
            pill = g.rrect(cx - 13, cy - 7.5, 26, 15, 4).oriented(True)
            return self.element(pill + p.reversed(), fill_style('FFFFFF', 0.95), None, 'HQ on')
        if i == 15:
            s = 0.62
            sym = icons.reset().transformed(g.concat(g.translate(cx - 12 * s, cy - 12 * s), g.scale(s)))
            if v == 0:
                return self.element(sym, fill_style('FFFFFF', 0.72), None, 'reset')
            pill = g.rrect(cx - 10.5, cy - 8, 21, 16, 4).oriented(True)
            return self.element(pill + sym.reversed(), fill_style('FFFFFF', 0.95), None, 'reset pressed')
        raise ValueError(i)


def _mark_text(index, v):
    if index == 2:
        return '20' if v == 20 else '20k'
    t = '%g' % v
    return t.replace('-', u'\u2212')


def fill_style(rgb, alpha=1.0):
    return {'fill': ['f', argb(rgb, alpha)]}


# The value names' colours in the light and dark theme.
VALUE_STYLE = (fill_style(LIGHT.value), fill_style(DARK.value))


def field_style(theme, control=False):
    return {'fill': ['f', argb(theme.card if control else theme.field)],
            'stroke': [argb(theme.well_edge if control else theme.divider), 1]}


def card_style(theme):
    return {'fill': ['f', argb(theme.card)], 'stroke': [argb(theme.card_edge), 1]}


def shadow_style(radius, alpha, clip, colour='000000'):
    return {'shadow': [radius, alpha, [float(v) for v in clip], argb(colour)]}


def canonical_json(doc):
    return json.dumps(doc, separators=(',', ':'), ensure_ascii=False)


def digest(doc):
    """MD5 of the document without its "md5" key, in the file's own serialisation."""
    body = collections.OrderedDict((k, v) for k, v in doc.items() if k != 'md5')
    return hashlib.md5(canonical_json(body).encode('utf-8')).hexdigest()


def gzip_bytes(text):
    # no file name and a zero time stamp in the header: the same bytes every build
    return gzip.compress(text.encode('utf-8'), compresslevel=9, mtime=0)


def write(path_json_gz, path_overlay_gz):
    b = Builder()
    doc = b.document()
    with open(path_json_gz, 'wb') as f:
        f.write(gzip_bytes(canonical_json(doc)))
    with open(path_overlay_gz, 'wb') as f:
        f.write(gzip_bytes(canonical_json(i18n.OverlayBuilder(b).overlay(doc))))
    return doc
