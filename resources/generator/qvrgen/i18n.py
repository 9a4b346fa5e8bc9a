"""The editor's words in every language of the language menu: where each label line
stands (LabelLayout, shared with the English design), and the translations overlay
(0031_i18n.gz) drawn from the text table translations.tsv.

Every translated line stands where its English line stands, in the same text role
(size, weight, tracking) and colours, anchored the same way (left, centred or right
about the same point). What differs per script:

- Latin (es, pt, fr, it): Inter at the English weights, on the English baseline.
- Arabic: Noto Sans Arabic (Bold for the heavier roles), shaped right to left with no
  tracking (letter spacing would break the joins), a little larger so its letters read
  as large as the Latin capitals.
- Korean, Japanese, Chinese: WenQuanYi Micro Hei, a little larger, with slight
  tracking.

Scripts other than Latin are centred vertically on the English capitals' band, since
their letters do not stand on a Latin baseline.

The generator checks every line it draws and stops, naming the line, when one breaks
a rule; the remedy is a shorter word in translations.tsv:

- Room: a line may take the room its neighbours leave it (dividers, frames, the scale
  labels and icons beside it, other labels), keeping from each the air the English
  line keeps, up to AIR. A Latin or Arabic line wider than that is squeezed
  horizontally about its anchor (no Debian font has a width axis), by no more than
  MAX_SQUEEZE; Korean, Japanese and Chinese are never narrowed.
- Height: a Korean, Japanese, Chinese or Arabic line is no shorter than the English
  role's capitals (for Arabic, its alef, the letter that stands as tall as a capital).
- Lines stacked above one another (MASTER over MIX, ON over OFF) and a value name in
  its selection frame keep at least AIR_STACKED apart, or the English distance where
  that is less, all of it: a side bearing (below) moves ink sideways, never up or down.

The value names that are symbols (power, HQ, reset) are the same in every language
and are carried over from the English drawings, so that the overlay holds every entry
the drawing data has.
"""

import collections
import copy
import math
import os

from . import geometry as g
from . import icons
from . import layout as L
from .textshape import INTER_VAR, TextFont

TABLE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'translations.tsv')

NOTO_ARABIC = '/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf'
NOTO_ARABIC_BOLD = '/usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf'
WQY_MICROHEI = '/usr/share/fonts/truetype/wqy/wqy-microhei.ttc'

# The overlay's languages in the order of the language menu after English.
LANGUAGES = ['es', 'pt', 'fr', 'it', 'ar', 'ko', 'ja', 'zh-Hans', 'zh-Hant']

# A Latin or Arabic line may be squeezed to this fraction of its natural width, no further.
MAX_SQUEEZE = 0.66

# The most air (editor units) a translated line must keep from what stands beside it: the
# English THRESHOLD label stands this far from the divider beside it, the closest the English
# design sets a label to a neighbour that it is not aligned to. Where the English line keeps
# less (it is anchored against the neighbour), the translation keeps that.
AIR = 6.0

# The least air between lines stacked above one another, and between a value name and the top
# and bottom of its selection frame: the taller glyphs of Korean, Japanese, Chinese and Arabic
# fill more of the English line pitch, but never so much that two lines touch.
AIR_STACKED = 1.5

# Rounding of outline coordinates (two decimals) and of the fitting.
_EPSILON = 0.02

# A line anchored against a neighbour beside it (ON right-aligned beside the switch) keeps the
# English line's air at its advance; its ink may stand this much nearer that neighbour, as the
# first or last glyph's side bearing differs from the English one's. Only beside: stacked lines
# and a value name's frame above and below it keep AIR_STACKED whole.
_SIDE_BEARING = 0.75


class Script:
    """How one language's text is set: font per weight, HarfBuzz properties, size."""

    def __init__(self, script, language, direction='ltr', size=1.0, tracking=None, latin=False,
                 narrowing=True, role_sizes=None):
        self.script = script
        self.language = language
        self.direction = direction
        self.size = size            # em size against the English role's
        self.tracking = tracking    # None: the role's own
        self.latin = latin          # on the English baseline
        self.narrowing = narrowing  # may be squeezed to fit its room
        self.role_sizes = dict(role_sizes or {})    # design role name -> size, where it differs

    def size_for(self, role):
        from . import design
        for name, size in self.role_sizes.items():
            if getattr(design, name) == role:
                return size
        return self.size


_CJK_ROLE_SIZES = {'LABEL': 1.2, 'SMALL': 1.4, 'SCALE': 1.25}

SCRIPTS = {
    'en': Script('Latn', 'en', latin=True),
    'es': Script('Latn', 'es', latin=True),
    'pt': Script('Latn', 'pt', latin=True),
    'fr': Script('Latn', 'fr', latin=True),
    'it': Script('Latn', 'it', latin=True),
    # Arabic letters stand mostly below the alef's height, so they are set larger than the Latin
    # capitals, the display's tiny caption larger still; but the two stacked lines of MASTER MIX
    # leave room only for alefs as tall as the capitals, and the value names' frames little more.
    'ar': Script('Arab', 'ar', 'rtl', size=1.25, tracking=0.0,
                 role_sizes={'GROUP': 1.03, 'VALUE': 1.05, 'SMALL': 1.5}),
    # Korean, Japanese and Chinese glyphs need more pixels than Latin capitals to be told apart:
    # the small roles (labels, the display's caption, the scale words) are set larger still, as
    # far as their rooms allow.
    'ko': Script('Hang', 'ko', size=1.1, tracking=0.02, narrowing=False, role_sizes=_CJK_ROLE_SIZES),
    'ja': Script('Kana', 'ja', size=1.1, tracking=0.02, narrowing=False, role_sizes=_CJK_ROLE_SIZES),
    'zh-Hans': Script('Hani', 'zh-Hans', size=1.1, tracking=0.04, narrowing=False, role_sizes=_CJK_ROLE_SIZES),
    'zh-Hant': Script('Hani', 'zh-Hant', size=1.1, tracking=0.04, narrowing=False, role_sizes=_CJK_ROLE_SIZES),
}


def load_table(path=TABLE):
    """key -> {language code: text}, in the table's order."""
    rows = collections.OrderedDict()
    header = None
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line.strip() or line.startswith('#'):
                continue
            cells = line.split('\t')
            if header is None:
                header = cells
                if header[0] != 'key' or header[1] != 'en' or sorted(header[2:]) != sorted(LANGUAGES):
                    raise ValueError('%s:%d: the columns are key, en and %s' % (path, number, ', '.join(LANGUAGES)))
                continue
            if len(cells) != len(header):
                raise ValueError('%s:%d: %d cells for %d columns' % (path, number, len(cells), len(header)))
            if cells[0] in rows:
                raise ValueError('%s:%d: %s appears twice' % (path, number, cells[0]))
            texts = dict(zip(header[1:], cells[1:]))
            for code, text in texts.items():
                if not text.strip() or text != text.strip():
                    raise ValueError('%s:%d: %s of %s is empty or has spaces around it' % (path, number, code, cells[0]))
            rows[cells[0]] = texts
    return rows


# -- boxes ----------------------------------------------------------------------------
def box_gap(a, b):
    """The distance between two boxes (x0, y0, x1, y1): across the gap where they stand side
    by side or one above the other, corner to corner where they stand diagonally; the depth of
    the overlap, negative, where they overlap."""
    dx = max(b[0] - a[2], a[0] - b[2])
    dy = max(b[1] - a[3], a[1] - b[3])
    if dx > 0 and dy > 0:
        return math.hypot(dx, dy)
    if dx <= 0 and dy <= 0:
        return max(dx, dy)
    return max(dx, dy)


def offset_box(box, origin):
    return (box[0] + origin[0], box[1] + origin[1], box[2] + origin[0], box[3] + origin[1])


def rect_box(x, y, w, h):
    return (x, y, x + w, y + h)


class Neighbour:
    """Something drawn beside a label that the label keeps its distance from: a fixed box in
    the editor's space, or another label line (by key)."""

    def __init__(self, name, box=None, key=None):
        self.name = name
        self.box = box
        self.key = key


class Line:
    """One line of label text.

    x, y are the anchor and the English baseline in the line's own space, whose origin lies
    at `origin` in the editor's space (a control's top-left for the labels a control paints,
    the offset from the drawing's centre to the value's rectangle for value names). `beside`
    are the neighbours left and right of it on its line, `stacked` those above and below it;
    `room`, when given, is the most it may take even where the neighbours leave more."""

    def __init__(self, key, english, role, x, y, align, origin=(0.0, 0.0), beside=(), stacked=(), room=None):
        self.key = key
        self.english = english
        self.role = role
        self.x = x
        self.y = y
        self.align = align
        self.origin = origin
        self.beside = list(beside)
        self.stacked = list(stacked)
        self.room = room


class Placed:
    """A line as drawn in one language."""

    def __init__(self, line, path, squeeze, size):
        self.line = line
        self.path = path            # in the line's own space
        self.squeeze = squeeze
        self.size = size            # em size in drawing units
        self.box = offset_box(path.bounds(), line.origin)


class LabelLayout:
    """Every label line that a language replaces, where it stands and what stands beside it,
    and how the lines group into the drawing data's elements. The English design draws its
    labels from here; the overlay draws every other language from here."""

    def __init__(self, design_builder):
        from .design import GROUP, LABEL, SCALE, SMALL, VALUE, CENTRE
        self.b = b = design_builder
        self.lines = collections.OrderedDict()
        fixed = self._fixed_neighbours()

        def add(*args, **kwargs):
            line = Line(*args, **kwargs)
            self.lines[line.key] = line

        # Control 6's ON and OFF, right-aligned beside the switch, before LIM/SAT, which shares
        # the header with them and takes the room they leave.
        c6 = L.control(6)
        o6 = c6.bounds[:2]
        limsat = Neighbour('LIM/SAT', key='group/lim-sat')
        add('param/6/on', 'ON', LABEL, 102, 12 + 2.8, 'right', o6, [fixed['switch slot'], limsat],
            [Neighbour('OFF', key='param/6/off')], room=36)
        add('param/6/off', 'OFF', LABEL, 102, 25 + 2.8, 'right', o6, [fixed['switch slot'], limsat],
            [Neighbour('ON', key='param/6/on')], room=36)

        # The group labels of the main layer; MASTER over MIX left of DRY, which is placed first.
        base = 18 + b.cap(GROUP) / 2.0
        add('group/lim-sat', 'LIM/SAT', GROUP, 262, base, 'left', beside=[
            fixed['filter | lim/sat'], Neighbour('ON', key='param/6/on'), Neighbour('OFF', key='param/6/off')])
        add('group/output', 'OUTPUT', GROUP, 408, base, 'center', beside=[
            fixed['lim/sat | output'], fixed['sidebar']])

        c10 = L.control(10)
        o10 = c10.bounds[:2]
        tx, ty, tw, th = c10.track
        # DRY and WET stand beside the track's ends on its line, just out of reach of the
        # leaning handle standing at either end.
        lean = math.radians(44.0)
        reach = c10.handle / 2.0 * math.cos(lean) + 10.0 * math.sin(lean) + 3.5
        y10 = ty + th / 2.0 + b.cap(LABEL) / 2.0
        master = Neighbour('MASTER', key='group/master')
        mix = Neighbour('MIX', key='group/mix')
        # DRY's room ends where the English group label's does (x = 55 and left of it belongs to
        # MASTER MIX); the group label then takes what DRY leaves.
        add('param/10/dry', 'DRY', LABEL, tx - reach, y10, 'right', o10, [master, mix],
            room=tx - reach - 55)
        add('param/10/wet', 'WET', LABEL, tx + tw + reach, y10, 'left', o10, [fixed['sidebar']])
        dry = Neighbour('DRY', key='param/10/dry')
        add('group/master', 'MASTER', GROUP, 12, 264.5, 'left', beside=[dry], stacked=[mix])
        add('group/mix', 'MIX', GROUP, 12, 276.5, 'left', beside=[dry], stacked=[master])

        # The gain-reduction display's caption, in its lower left corner.
        gx, gy, gw, gh = L.SKETCHES['gr_history']
        add('group/gain-reduction', 'GAIN REDUCTION', SMALL, gx + 5, gy + gh - 5, 'left', beside=[
            fixed['filter | lim/sat'], fixed['lim/sat | output']])

        # The bottom bar's trims: TRIM IN before the input field, OUT after the output field.
        add('group/trim-in', 'TRIM IN', LABEL, 280, 338.2, 'right', beside=[fixed['icons | trims'], fixed['trim in field']])
        add('group/trim-out', 'OUT', LABEL, 372, 338.2, 'left', beside=[fixed['trim out field'], fixed['zoom out']])

        # The filter rows' names, between the ends of their scales.
        for i, english in ((2, 'FREQUENCY'), (3, 'SLOPE'), (4, 'RESONANCE')):
            c = L.control(i)
            ends = [Neighbour('scale %s' % text, offset_box(box, c.bounds[:2])) for text, box in b.scale_label_boxes(c)]
            add('param/%d/label' % i, english, LABEL, 95, 63.5, 'center', c.bounds[:2], ends)

        c5 = L.control(5)
        add('param/5/label', 'MIX', LABEL, c5.bounds[2] / 2.0, 196, 'center', c5.bounds[:2], [
            fixed['filter rows | mix'], fixed['filter | lim/sat']])
        c7, c8 = L.control(7), L.control(8)
        add('param/7/label', 'THRESHOLD', LABEL, c7.bounds[2] / 2.0, 140, 'center', c7.bounds[:2], [
            fixed['filter | lim/sat'], Neighbour('COLOR', key='param/8/label')])
        add('param/8/label', 'COLOR', LABEL, c8.bounds[2] / 2.0, 140, 'center', c8.bounds[:2], [
            Neighbour('THRESHOLD', key='param/7/label'), fixed['lim/sat | output']])

        # The advanced pane: each card's name, and the words of the scales under the fields.
        for i, english in ((11, 'AUTO GAIN'), (12, 'STEREO LINK'), (14, 'GLIDE TIME')):
            c = L.control(i)
            add('param/%d/label' % i, english, LABEL, c.bounds[2] / 2.0, 18, 'center', c.bounds[:2],
                [fixed['card %d left' % i], fixed['card %d right' % i]])
        c11, c14 = L.control(11), L.control(14)
        numbers11 = [Neighbour('scale %s' % t, offset_box(bx, c11.bounds[:2])) for t, bx in b.field_scale_number_boxes(c11)]
        numbers14 = [Neighbour('scale %s' % t, offset_box(bx, c14.bounds[:2])) for t, bx in b.field_scale_number_boxes(c14)]
        words11 = b.field_scale_words(c11)
        words14 = b.field_scale_words(c14)
        for key, english, x, y, align in words11:
            add(key, english, SCALE, x, y, align, c11.bounds[:2], numbers11)
        # TAP before MIN: MIN takes the room TAP leaves it
        (kmin, emin, xmin, ymin, amin), (ktap, etap, xtap, ytap, atap) = words14
        add(ktap, etap, SCALE, xtap, ytap, atap, c14.bounds[:2], numbers14 + [Neighbour(emin, key=kmin)])
        add(kmin, emin, SCALE, xmin, ymin, amin, c14.bounds[:2], [Neighbour(etap, key=ktap)])

        # The choices' value names, centred on the drawing's centre, each in its selection frame.
        cx, cy = CENTRE
        for i in (1, 12):
            c = L.control(i)
            for v, name in enumerate(L.VALUE_NAMES[i]):
                rx, ry, rw, rh = c.value_rects[v]
                origin = (rx + rw / 2.0 - cx, ry + rh / 2.0 - cy)
                # the frame is a 2-unit stroke on the rectangle's edge
                sides = [Neighbour('frame left', (rx - 1, ry - 1, rx + 1, ry + rh + 1)),
                         Neighbour('frame right', (rx + rw - 1, ry - 1, rx + rw + 1, ry + rh + 1))]
                ends = [Neighbour('frame top', (rx - 1, ry - 1, rx + rw + 1, ry + 1)),
                        Neighbour('frame bottom', (rx - 1, ry + rh - 1, rx + rw + 1, ry + rh + 1))]
                add('value/%d/%d' % (i, v), name, VALUE, cx, cy + b.cap(VALUE) / 2.0, 'center', origin, sides, ends)

    def _fixed_neighbours(self):
        from .fonts import ICON_EM
        out = {}
        for name, r in L.DIVIDERS.items():
            out[name] = Neighbour('the %s divider' % name, rect_box(*r))
        out['sidebar'] = Neighbour('the sidebar', rect_box(*L.SIDEBAR))
        out['switch slot'] = Neighbour('the switch', rect_box(*L.SWITCH_SLOT))
        for i, name in ((16, 'trim in field'), (17, 'trim out field')):
            c = L.control(i)
            tx, ty, tw, th = c.track
            out[name] = Neighbour('the %s' % name, rect_box(c.bounds[0] + tx, c.bounds[1] + ty, tw, th))
        # The zoom-out button's minus sign: the toolbar centres its 14-unit glyph in the button,
        # and the icon's 24-unit grid covers ICON_EM of the glyph's em.
        bx, by, bw, bh, size, _ = L.ELEMENTS[18]
        unit = size * ICON_EM / 24.0
        left = bx + (bw - size) / 2.0 + (size - 24.0 * unit) / 2.0
        x0, y0, x1, y1 = icons.minus().bounds()
        out['zoom out'] = Neighbour('the zoom-out button', (left + x0 * unit, by + (bh - size) / 2.0 + y0 * unit,
                                                           left + x1 * unit, by + (bh - size) / 2.0 + y1 * unit))
        for i, (top, height) in L.CARDS.items():
            # the card's frame is a 1-unit stroke on its edge
            out['card %d left' % i] = Neighbour('the card', (L.CARD_X - 0.5, top, L.CARD_X + 0.5, top + height))
            right = L.CARD_X + L.CARD_WIDTH
            out['card %d right' % i] = Neighbour('the card', (right - 0.5, top, right + 0.5, top + height))
        return out

    # -- grouping into elements --------------------------------------------------------------
    def clump_elements(self):
        """The main layer's label elements: (tag, keys, light style, dark style)."""
        from .design import LIGHT, DARK, fill_style
        return [('group labels', ['group/lim-sat', 'group/output', 'group/master', 'group/mix'],
                 fill_style(LIGHT.text), fill_style(DARK.text)),
                ('display caption', ['group/gain-reduction'], fill_style(LIGHT.text3), fill_style(DARK.text3)),
                ('trim labels', ['group/trim-in', 'group/trim-out'], fill_style('FFFFFF', 0.72), None)]

    def param_elements(self, i):
        """A control's label elements, in its own space: (tag, keys, light style, dark style)."""
        from .design import LIGHT, DARK, fill_style
        name = L.control(i).name
        label = fill_style(LIGHT.text2), fill_style(DARK.text2)
        scale = fill_style(LIGHT.text3), fill_style(DARK.text3)
        own = [k for k in self.lines if k.startswith('param/%d/' % i)]
        if i == 10:
            return [('%s dry' % name, ['param/10/dry']) + label, ('%s wet' % name, ['param/10/wet']) + label]
        if i in (11, 14):
            words = [k for k in own if not k.endswith('/label')]
            return [('%s label' % name, ['param/%d/label' % i]) + label, ('%s scale words' % name, words) + scale]
        return [('%s label' % name, own) + label] if own else []


class OverlayBuilder:
    """Draws the overlay from the table with the English design's builder (colours, roles,
    elements) and its label layout, so that the two cannot drift apart."""

    def __init__(self, design_builder, table=None, layout=None):
        self.b = design_builder
        self.table = table if table is not None else load_table()
        self.layout = layout if layout is not None else LabelLayout(design_builder)
        self._fonts = {}
        self._english = {}

    # -- fonts and text --------------------------------------------------------------
    def font(self, lang, weight):
        sc = SCRIPTS[lang]
        if sc.latin:
            key = ('latin', lang, weight)
            if key not in self._fonts:
                self._fonts[key] = TextFont(INTER_VAR, {'wght': weight, 'slnt': 0}, script=sc.script,
                                            language=sc.language)
        elif sc.script == 'Arab':
            path = NOTO_ARABIC_BOLD if weight >= 600 else NOTO_ARABIC
            key = ('arabic', path)
            if key not in self._fonts:
                self._fonts[key] = TextFont(path, script='Arab', language='ar', direction='rtl')
        else:
            key = ('cjk', lang)
            if key not in self._fonts:
                self._fonts[key] = TextFont(WQY_MICROHEI, face_index=0, script=sc.script, language=sc.language)
        return self._fonts[key]

    def english_box(self, key):
        """The English line's ink in the editor's space."""
        if key not in self._english:
            line = self.layout.lines[key]
            path = self.b.text(line.english, line.role, line.x, line.y, line.align)
            self._english[key] = offset_box(path.bounds(), line.origin)
        return self._english[key]

    def _neighbour_box(self, neighbour, placed, english):
        if neighbour.key is None:
            return neighbour.box
        if english:
            return self.english_box(neighbour.key)
        return placed[neighbour.key].box if neighbour.key in placed else None

    def _air(self, line, neighbour, stacked=False):
        """The air a translation of the line keeps from a neighbour: the English line's, up to
        AIR (AIR_STACKED above and below)."""
        english = box_gap(self.english_box(line.key), self._neighbour_box(neighbour, None, True))
        return max(0.0, min(english, AIR_STACKED if stacked else AIR))

    def room(self, line, placed):
        """The widest the line may be in the editor's space: the span its neighbours beside it
        leave about its anchor, less the air it keeps from each, within `line.room`. A neighbour
        that is placed after this line is left out: it takes the room this one leaves it, and
        the check of both lines sees that they keep their air."""
        ox = line.origin[0]
        anchor = line.x + ox
        left, right = -1e9, 1e9
        for n in line.beside:
            box = self._neighbour_box(n, placed, False)
            if box is None:
                continue
            air = self._air(line, n)
            if (box[0] + box[2]) / 2.0 < anchor:
                left = max(left, box[2] + air)
            else:
                right = min(right, box[0] - air)
        if line.align == 'left':
            room = right - anchor
        elif line.align == 'right':
            room = anchor - left
        else:
            room = 2.0 * min(anchor - left, right - anchor)
        if line.room is not None:
            room = min(room, line.room)
        return room

    def text(self, lang, line, room):
        """The line in a language as a path in its own space, fitted into its room. A language
        that keeps the English word (see translations.tsv) draws the English line."""
        s = self.table[line.key][lang]
        if s == line.english:
            lang = 'en'
        weight, size, tracking, features = line.role
        sc = SCRIPTS[lang]
        size = size * sc.size_for(line.role)
        if sc.tracking is not None:
            tracking = sc.tracking
        font = self.font(lang, weight)
        placed, adv = font.shape(s, features)
        upem = float(font.upem)
        track = tracking * upem
        width = (adv + track * max(0, len(placed) - 1)) * size / upem
        squeeze = min(1.0, room / width) if width > 0 else 1.0
        if squeeze < 1.0 and not sc.narrowing:
            if width - room > _EPSILON:
                raise ValueError('%s in %s is %.1f wide and has room for %.1f: %s text is never narrowed, '
                                 'choose a shorter word' % (line.key, lang, width, room, sc.script))
            squeeze = 1.0
        if squeeze < MAX_SQUEEZE:
            raise ValueError('%s in %s is %.1f wide and has room for %.1f: shorten it' % (line.key, lang, width, room))
        shown = width * squeeze
        x0 = {'left': line.x, 'center': line.x - shown / 2.0, 'right': line.x - shown}[line.align]
        k = size / upem
        path = g.Path()
        for i, (gid, gx, gy) in enumerate(placed):
            ox = x0 + (gx + track * i) * k * squeeze
            path.add(font.glyph_path(gid, (k * squeeze, 0.0, 0.0, -k, ox, line.y - gy * k)))
        if not sc.latin:
            # centre the letters on the band of the English capitals
            _, top, _, bottom = path.bounds()
            middle = line.y - self.b.cap(line.role) / 2.0
            path = path.transformed(g.translate(0.0, middle - (top + bottom) / 2.0))
        return Placed(line, path, squeeze, size)

    def place(self, lang):
        """Every line in a language, placed in the layout's order and checked."""
        placed = collections.OrderedDict()
        for key, line in self.layout.lines.items():
            placed[key] = self.text(lang, line, self.room(line, placed))
        for p in placed.values():
            self.check(lang, p, placed)
        return placed

    def reference_height(self, lang, placed):
        """How tall the line's letters stand: the ink of a Korean, Japanese or Chinese line; the
        alef at the line's size for Arabic."""
        sc = SCRIPTS[lang]
        if sc.script == 'Arab':
            font = self.font(lang, placed.line.role[0])
            alef = font.font.getBestCmap()[ord(u'\u0627')]
            x0, y0, x1, y1 = font.glyph_path(alef, (1, 0, 0, -1, 0, 0)).bounds()
            return (y1 - y0) / float(font.upem) * placed.size
        return placed.box[3] - placed.box[1]

    def check(self, lang, p, placed):
        """Stops with the line's name when it breaks one of the rules of the module's docstring."""
        line = p.line
        where = '%s in %s (%r)' % (line.key, lang, self.table[line.key][lang])
        if self.table[line.key][lang] == line.english:
            lang = 'en'     # drawn as the English line
        sc = SCRIPTS[lang]
        if not sc.latin:
            cap = self.b.cap(line.role)
            height = self.reference_height(lang, p)
            if height < cap - _EPSILON:
                raise ValueError('%s stands %.2f tall, less than the English capitals\' %.2f' % (where, height, cap))
        if not sc.narrowing and p.squeeze != 1.0:
            raise ValueError('%s is narrowed' % where)
        for neighbours, stacked in ((line.beside, False), (line.stacked, True)):
            for n in neighbours:
                box = self._neighbour_box(n, placed, False)
                air = self._air(line, n, stacked)
                have = box_gap(p.box, box)
                if have < air - (0.0 if stacked else _SIDE_BEARING):
                    raise ValueError('%s stands %.2f from %s, less than the %.2f it must keep'
                                     % (where, have, n.name, air))

    # -- the overlay -------------------------------------------------------------------
    def check_table(self):
        """The table holds a row for every line, and its English column says what the English
        drawings show."""
        lines = self.layout.lines
        missing = set(lines) ^ set(self.table)
        if missing:
            raise ValueError('the table and the English drawings disagree on the labels: %s' % ', '.join(sorted(missing)))
        for key, line in lines.items():
            if self.table[key]['en'] != line.english:
                raise ValueError('%s: the table says %r, the English drawing %r' % (key, self.table[key]['en'], line.english))

    def overlay(self, english):
        """The overlay document; english is the drawing document, whose symbol value names
        are carried over."""
        b = self.b
        self.check_table()
        placed = {lang: self.place(lang) for lang in LANGUAGES}

        def elements(lang, specs, tag_suffix):
            els = []
            for tag, keys, light, dark in specs:
                p = g.Path()
                for key in keys:
                    p.add(placed[lang][key].path)
                els.append(b.element(p, light, dark, '%s %s' % (tag, tag_suffix)))
            return els

        doc = collections.OrderedDict()
        doc['clump-labels'] = collections.OrderedDict(
            (lang, elements(lang, self.layout.clump_elements(), lang)) for lang in LANGUAGES)

        params = collections.OrderedDict()
        for i in range(18):
            specs = self.layout.param_elements(i)
            if specs:
                params[str(i)] = collections.OrderedDict((lang, elements(lang, specs, lang)) for lang in LANGUAGES)
        doc['param-labels'] = params

        from .design import VALUE_STYLE
        values = collections.OrderedDict()
        for i in sorted(L.VALUE_NAMES):
            per_value = collections.OrderedDict()
            for v in range(len(L.VALUE_NAMES[i])):
                per_lang = collections.OrderedDict()
                for lang in LANGUAGES:
                    key = 'value/%d/%d' % (i, v)
                    if key in self.layout.lines:
                        light, dark = VALUE_STYLE
                        per_lang[lang] = [b.element(placed[lang][key].path, light, dark,
                                                    '%s %s %s' % (L.control(i).name, L.VALUE_NAMES[i][v], lang))]
                    else:
                        per_lang[lang] = copy.deepcopy(english['param-string-translations'][str(i)][str(v)]['en'])
                per_value[str(v)] = per_lang
            values[str(i)] = per_value
        doc['param-string-translations'] = values
        return doc
