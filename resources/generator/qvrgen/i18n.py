"""The translations overlay (0031_i18n.gz): the editor's label drawings in every
language of the language menu but English, drawn from the text table
translations.tsv.

Every translated label stands where its English drawing stands, in the same
text role (size, weight, tracking) and colours, anchored the same way (left,
centred or right about the same point). What differs per script:

- Latin (es, pt, fr, it): Inter at the English weights, on the English baseline.
- Arabic: Noto Sans Arabic (Bold for the heavier roles), shaped right to left
  with no tracking (letter spacing would break the joins), a little larger so its
  letters read as large as the Latin capitals.
- Korean, Japanese, Chinese: WenQuanYi Micro Hei, a little larger, with
  slight tracking.

Scripts other than Latin are centred vertically on the English capitals' band,
since their letters do not stand on a Latin baseline. A text wider than its label's
room is squeezed horizontally about its anchor (no Debian font has a width axis);
more than MAX_SQUEEZE off means the translation must be shortened, and the
generator stops.

The value names that are symbols (power, HQ, reset) are the same in every
language and are carried over from the English drawings, so that the overlay
holds every entry the drawing data has.
"""

import collections
import copy
import math
import os

from . import geometry as g
from . import layout as L
from .textshape import INTER_VAR, TextFont

TABLE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'translations.tsv')

NOTO_ARABIC = '/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf'
NOTO_ARABIC_BOLD = '/usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf'
WQY_MICROHEI = '/usr/share/fonts/truetype/wqy/wqy-microhei.ttc'

# The overlay's languages in the order of the language menu after English.
LANGUAGES = ['es', 'pt', 'fr', 'it', 'ar', 'ko', 'ja', 'zh-Hans', 'zh-Hant']

# A translation may be squeezed to this fraction of its natural width, no further.
MAX_SQUEEZE = 0.66


class Script:
    """How one language's text is set: font per weight, HarfBuzz properties, size."""

    def __init__(self, script, language, direction='ltr', size=1.0, tracking=None, latin=False):
        self.script = script
        self.language = language
        self.direction = direction
        self.size = size            # em size against the English role's
        self.tracking = tracking    # None: the role's own
        self.latin = latin          # on the English baseline


SCRIPTS = {
    'es': Script('Latn', 'es', latin=True),
    'pt': Script('Latn', 'pt', latin=True),
    'fr': Script('Latn', 'fr', latin=True),
    'it': Script('Latn', 'it', latin=True),
    'ar': Script('Arab', 'ar', 'rtl', size=1.3, tracking=0.0),
    'ko': Script('Hang', 'ko', size=1.1, tracking=0.02),
    'ja': Script('Kana', 'ja', size=1.1, tracking=0.02),
    'zh-Hans': Script('Hani', 'zh-Hans', size=1.1, tracking=0.04),
    'zh-Hant': Script('Hani', 'zh-Hant', size=1.1, tracking=0.04),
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


class Label:
    """One line of label text: where it stands and how much room it has."""

    def __init__(self, key, role, x, y, align, room):
        self.key = key
        self.role = role
        self.x = x
        self.y = y          # the English baseline
        self.align = align
        self.room = room    # the widest the line may be


class OverlayBuilder:
    """Draws the overlay from the table with the English design's builder (colours,
    roles, elements) so the two cannot drift apart."""

    def __init__(self, design_builder, table=None):
        self.b = design_builder
        self.table = table if table is not None else load_table()
        self._fonts = {}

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

    def text(self, lang, label):
        """The label's line in a language as a path, fitted into its room."""
        s = self.table[label.key][lang]
        weight, size, tracking, features = label.role
        sc = SCRIPTS[lang]
        size = size * sc.size
        if sc.tracking is not None:
            tracking = sc.tracking
        font = self.font(lang, weight)
        placed, adv = font.shape(s, features)
        upem = float(font.upem)
        track = tracking * upem
        width = (adv + track * max(0, len(placed) - 1)) * size / upem
        squeeze = min(1.0, label.room / width) if width > 0 else 1.0
        if squeeze < MAX_SQUEEZE:
            raise ValueError('%s in %s is %.1f wide and has room for %.1f: shorten it' % (label.key, lang, width, label.room))
        shown = width * squeeze
        x0 = {'left': label.x, 'center': label.x - shown / 2.0, 'right': label.x - shown}[label.align]
        k = size / upem
        path = g.Path()
        for i, (gid, gx, gy) in enumerate(placed):
            ox = x0 + (gx + track * i) * k * squeeze
            path.add(font.glyph_path(gid, (k * squeeze, 0.0, 0.0, -k, ox, label.y - gy * k)))
        if not sc.latin:
            # centre the letters on the band of the English capitals
            _, top, _, bottom = path.bounds()
            middle = label.y - self.b.cap(label.role) / 2.0
            path = path.transformed(g.translate(0.0, middle - (top + bottom) / 2.0))
        return path

    # -- the labels of the English design, with their rooms --------------------------------
    def group_labels(self):
        from .design import GROUP
        base = 18 + self.b.cap(GROUP) / 2.0
        # LIM/SAT shares its header with the switch's ON and OFF, right-aligned at 352
        return [Label('group/lim-sat', GROUP, 262, base, 'left', 50),
                Label('group/output', GROUP, 408, base, 'center', 58),
                Label('group/master', GROUP, 12, 264.5, 'left', 40),
                Label('group/mix', GROUP, 12, 276.5, 'left', 40)]

    def param_labels(self, i):
        from .design import LABEL
        c = L.control(i)
        w = c.bounds[2]
        # rooms: between the scale's end labels (2-4), the control's width (5, 7, 8), the card
        # (11, 12, 14), and left of the switch beside LIM/SAT (6)
        labels = {
            2: [Label('param/2/label', LABEL, 95, 63.5, 'center', 100)],
            3: [Label('param/3/label', LABEL, 95, 63.5, 'center', 100)],
            4: [Label('param/4/label', LABEL, 95, 63.5, 'center', 100)],
            5: [Label('param/5/label', LABEL, w / 2.0, 196, 'center', w - 6)],
            6: [Label('param/6/on', LABEL, 102, 12 + 2.8, 'right', 36),
                Label('param/6/off', LABEL, 102, 25 + 2.8, 'right', 36)],
            7: [Label('param/7/label', LABEL, w / 2.0, 140, 'center', w - 6)],
            8: [Label('param/8/label', LABEL, w / 2.0, 140, 'center', w - 6)],
            11: [Label('param/11/label', LABEL, w / 2.0, 18, 'center', 100)],
            12: [Label('param/12/label', LABEL, w / 2.0, 18, 'center', 100)],
            14: [Label('param/14/label', LABEL, w / 2.0, 18, 'center', 100)],
        }
        return labels.get(i, [])

    def master_mix_ends(self):
        """DRY and WET beside the master mix track's ends (control 10's coordinates)."""
        from .design import LABEL
        c = L.control(10)
        tx, ty, tw, th = c.track
        lean = math.radians(44.0)
        reach = c.handle / 2.0 * math.cos(lean) + 10.0 * math.sin(lean) + 3.5
        y = ty + th / 2.0 + self.b.cap(LABEL) / 2.0
        # DRY between the group labels' room (to x = 52) and the track; WET up to the edge
        left = tx - reach
        return [Label('param/10/dry', LABEL, left, y, 'right', left - 55),
                Label('param/10/wet', LABEL, tx + tw + reach, y, 'left', c.bounds[2] - 4 - (tx + tw + reach))]

    # -- the overlay -------------------------------------------------------------------
    def overlay(self, english):
        """The overlay document; english is the drawing document, whose symbol value names
        are carried over."""
        from .design import LIGHT, DARK, fill_style
        b = self.b
        en_texts = {'group/lim-sat': 'LIM/SAT', 'group/output': 'OUTPUT', 'group/master': 'MASTER', 'group/mix': 'MIX',
                    'param/2/label': 'FREQUENCY', 'param/3/label': 'SLOPE', 'param/4/label': 'RESONANCE',
                    'param/5/label': 'MIX', 'param/6/on': 'ON', 'param/6/off': 'OFF', 'param/7/label': 'THRESHOLD',
                    'param/8/label': 'COLOR', 'param/10/dry': 'DRY', 'param/10/wet': 'WET',
                    'param/11/label': 'AUTO GAIN', 'param/12/label': 'STEREO LINK', 'param/14/label': 'GLIDE TIME'}
        for i, names in L.VALUE_NAMES.items():
            if i in (1, 12):
                for v, name in enumerate(names):
                    en_texts['value/%d/%d' % (i, v)] = name
        missing = set(en_texts) ^ set(self.table)
        if missing:
            raise ValueError('the table and the English drawings disagree on the labels: %s' % ', '.join(sorted(missing)))
        for key, text in en_texts.items():
            if self.table[key]['en'] != text:
                raise ValueError('%s: the table says %r, the English drawing %r' % (key, self.table[key]['en'], text))

        doc = collections.OrderedDict()
        doc['clump-labels'] = collections.OrderedDict()
        for lang in LANGUAGES:
            p = g.Path()
            for label in self.group_labels():
                p.add(self.text(lang, label))
            doc['clump-labels'][lang] = [b.element(p, fill_style(LIGHT.text), fill_style(DARK.text),
                                                   'group labels %s' % lang)]

        params = collections.OrderedDict()
        for i in range(18):
            per = collections.OrderedDict()
            for lang in LANGUAGES:
                els = []
                labels = self.param_labels(i)
                if labels:
                    p = g.Path()
                    for label in labels:
                        p.add(self.text(lang, label))
                    els.append(b.element(p, fill_style(LIGHT.text2), fill_style(DARK.text2),
                                         '%s label %s' % (L.control(i).name, lang)))
                if i == 10:
                    for label in self.master_mix_ends():
                        els.append(b.element(self.text(lang, label), fill_style(LIGHT.text2), fill_style(DARK.text2),
                                             '%s %s %s' % (L.control(i).name, label.key.rsplit('/', 1)[1], lang)))
                if els:
                    per[lang] = els
            if per:
                params[str(i)] = per
        doc['param-labels'] = params

        values = collections.OrderedDict()
        for i in sorted(L.VALUE_NAMES):
            per_value = collections.OrderedDict()
            for v in range(len(L.VALUE_NAMES[i])):
                per_lang = collections.OrderedDict()
                for lang in LANGUAGES:
                    if i in (1, 12):
                        per_lang[lang] = [self.value_name(lang, i, v)]
                    else:
                        symbol = copy.deepcopy(english['param-string-translations'][str(i)][str(v)]['en'])
                        per_lang[lang] = symbol
                per_value[str(v)] = per_lang
            values[str(i)] = per_value
        doc['param-string-translations'] = values
        return doc

    def value_name(self, lang, i, v):
        """A value's name centred on the drawing area's centre, fitted into its state's
        rectangle (less a little air on either side)."""
        from .design import VALUE, LIGHT, DARK, CENTRE, fill_style
        cx, cy = CENTRE
        room = L.control(i).value_rects[v][2] - 5
        label = Label('value/%d/%d' % (i, v), VALUE, cx, cy + self.b.cap(VALUE) / 2.0, 'center', room)
        return self.b.element(self.text(lang, label), fill_style(LIGHT.value), fill_style(DARK.value),
                              '%s %s %s' % (L.control(i).name, L.VALUE_NAMES[i][v], lang))
