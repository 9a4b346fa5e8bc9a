"""The three embedded fonts, derived from Debian's Inter and Noto fonts.

QvrNumbersCompressed.ttf  Inter (static instance, horizontally compressed) with
                          digits, number text and Latin letters, its 'tnum',
                          'pnum', 'zero', 'case' and 'kern' features, narrow
                          tabular digits under 'ss01', our
                          icons at their private-use code points, our unit
                          glyph sets, a tick and the sharp and flat signs.
PluginSymbols.otf         a small CFF font: Noto Music's sharp and flat, our
                          task-button marks on "A" and "D", the unit glyph sets.
CustomEmbedFont.ttf       Inter's Basic Latin as a variable font on its weight
                          axis.

Every family is renamed; the original copyright and licence names stay.
Output is byte-for-byte reproducible: fixed timestamps, sorted inputs.
"""

import io

from fontTools import subset
from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampFromString
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otBase, otTables
from fontTools.varLib import instancer

from . import geometry as g
from . import icons
from .textshape import INTER_VAR, NOTO_MUSIC, TextFont

FIXED_TIMESTAMP = timestampFromString('Mon Jan  1 00:00:00 2024')
VERSION = 1.0
MAKER = 'Quaverly'

NUMBERS_FAMILY = 'Qvr Numbers Compressed'
SYMBOLS_FAMILY = 'Qvr Plugin Symbols'
EMBED_FAMILY = 'Qvr Custom Embed'

NUMBERS_WEIGHT = 560      # wght of the numbers instance
NARROW_DIGITS_XSCALE = 0.84  # 'ss01' digits against the tabular ones (font id 5, LMXNumbersNarrow)
UNIT_WEIGHT = 640         # unit letters are small, so a little heavier
NUMBERS_XSCALE = 0.84     # horizontal compression of the derived Inter glyphs
UNIT_XSCALE = 0.80        # units are compressed a little more: they must fit beside the number
ICON_EM = 0.852           # the 24-unit icon grid covers this fraction of the em

# Units of the value texts: (unit text, general set, set 1, set 2).
UNIT_GLYPHS = [
    ('dB/Oct', 0xE800, 0xEB00, 0xEC00),
    ('kHz', 0xE801, 0xEB01, 0xEC01),
    ('Hz', 0xE802, 0xEB02, 0xEC02),
    ('dB', 0xE803, 0xEB03, 0xEC03),
    ('%', 0xE804, 0xEB04, 0xEC04),
    ('s', 0xE805, 0xEB05, 0xEC05),
    ('ms', 0xE806, 0xEB06, 0xEC06),
    ('BPM', 0xE808, None, None),
    ('x', 0xE809, None, None),
]
SHARP, FLAT = 0x266F, 0x266D

# What the numbers face keeps of Inter: Basic Latin (number text, special-value
# words, typed note names, "A" and "B") and a few typographic signs.
NUMBERS_TEXT = list(range(0x20, 0x7F)) + [0xA0, 0xB1, 0xD7, 0x2009, 0x2013, 0x2026, 0x2212, 0x2713]
NUMBERS_FEATURES = ['kern', 'tnum', 'pnum', 'ss01', 'zero', 'case']


# -- shared helpers ----------------------------------------------------------
def icon_transform(upem, cap_height, advance):
    """Grid (24 x 24, y down) to font units (y up): centred in the advance,
    vertically centred on the cap-height box (how the editor centres text)."""
    s = upem * ICON_EM / 24.0
    return (s, 0.0, 0.0, -s, (advance - 24.0 * s) / 2.0, cap_height / 2.0 + 12.0 * s)


class UnitComposer:
    """Unit glyphs set from Inter's letters.

    General set: inline, no leading space (a space run comes before it).
    Set 1: inline with its own leading space (used where no space run is added).
    Set 2: raised and smaller, like a superscript, with its own leading space.
    "dB/Oct" is stacked as "dB" over "Oct" with a fraction rule in every set.
    """

    def __init__(self, upem, cap_height, xscale):
        self.text = TextFont(INTER_VAR, {'wght': UNIT_WEIGHT, 'slnt': 0})
        self.upem = upem
        self.cap = cap_height
        self.xs = xscale
        self.cap_ratio = self.text.cap_height / float(self.text.upem)

    def _line(self, s, size, x, baseline, align='left'):
        """Text in font units (y up): size in font units, baseline y."""
        path, width = self.text.set_text(s, size, 0.0, 0.0, tracking=0.01)
        if align == 'center':
            x -= width * self.xs / 2.0
        m = (self.xs, 0.0, 0.0, -1.0, x, baseline)  # set_text is y-down: flip back
        return path.transformed(m), width * self.xs

    def glyph(self, unit, variant):
        """The unit's outline in font units (y up) and its advance."""
        em = float(self.upem)
        if variant == 'general':
            size, base, gap = 0.60 * em, 0.0, 0.0
        elif variant == 'set1':
            size, base, gap = 0.64 * em, 0.0, 0.14 * em
        else:
            size, base, gap = 0.52 * em, self.cap - 0.52 * em * self.cap_ratio, 0.08 * em
        side = 0.03 * em
        if unit == 'dB/Oct':
            k = (0.42 if variant != 'set2' else 0.30) * em
            row = k * self.cap_ratio
            top_base = self.cap - row
            bottom_base = 0.0 if variant != 'set2' else top_base - row - 0.09 * em
            w = max(self.text.text_width('dB', k, 0.01), self.text.text_width('Oct', k, 0.01)) * self.xs
            cx = gap + side + w / 2.0
            top, _ = self._line('dB', k, cx, top_base, 'center')
            bottom, _ = self._line('Oct', k, cx, bottom_base, 'center')
            mid = (top_base + bottom_base + row) / 2.0
            thick = 0.044 * em
            # drawn y-down and flipped, like the letters, so it winds the same way
            rule = g.rect(gap + side, -(mid + thick / 2.0), w, thick).transformed((1, 0, 0, -1, 0, 0))
            return top + bottom + rule, gap + 2 * side + w
        text = u'\u00d7' if unit == 'x' else unit
        path, w = self._line(text, size, gap + side, base)
        return path, gap + 2 * side + w


def _copyright(font):
    return font['name'].getDebugName(0) or ''


def _set_names(font, family, ps_name, note, replace_copyright=False):
    name = font['name']
    old = {}
    for rec in name.names:
        if rec.nameID in (0, 13, 14) and (rec.platformID, rec.platEncID, rec.langID) == (3, 1, 0x409):
            old[rec.nameID] = rec.toUnicode()
    name.names = [r for r in name.names if r.nameID >= 256]
    copyright_text = note if replace_copyright else (old.get(0, '') + ' ' + note).strip()
    values = {
        0: copyright_text,
        1: family,
        2: 'Regular',
        3: '%.3f;%s;%s' % (VERSION, MAKER.upper(), ps_name),
        4: family,
        5: 'Version %.3f' % VERSION,
        6: ps_name,
        8: MAKER,
    }
    for k in (13, 14):
        if k in old:
            values[k] = old[k]
    for nid, text in sorted(values.items()):
        name.setName(text, nid, 3, 1, 0x409)
    if 'fvar' in font:
        name.setName(ps_name.split('-')[0], 25, 3, 1, 0x409)


def _fix_head(font):
    font['head'].created = FIXED_TIMESTAMP
    font['head'].modified = FIXED_TIMESTAMP
    font['head'].fontRevision = VERSION
    font.recalcTimestamp = False


def _scale_layout_x(table, xs):
    """Scales every horizontal placement, advance and anchor of a GPOS table."""
    seen = set()

    def visit(obj):
        if id(obj) in seen:
            return
        seen.add(id(obj))
        if isinstance(obj, otBase.ValueRecord):
            for attr in ('XPlacement', 'XAdvance'):
                if hasattr(obj, attr):
                    setattr(obj, attr, int(round(getattr(obj, attr) * xs)))
            return
        if isinstance(obj, otTables.Anchor):
            obj.XCoordinate = int(round(obj.XCoordinate * xs))
            return
        if isinstance(obj, list):
            for v in obj:
                visit(v)
            return
        if isinstance(obj, otBase.BaseTable):
            for v in list(vars(obj).values()):
                if isinstance(v, (list, otBase.BaseTable, otBase.ValueRecord)):
                    visit(v)

    visit(table.table)


def _compress_x(font, xs):
    glyf, hmtx = font['glyf'], font['hmtx']
    for name in font.getGlyphOrder():
        gl = glyf[name]
        if gl.isComposite():
            for comp in gl.components:
                comp.x = int(round(comp.x * xs))
        elif gl.numberOfContours > 0:
            coords = gl.coordinates
            for i in range(len(coords)):
                x, y = coords[i]
                coords[i] = (int(round(x * xs)), y)
            gl.recalcBounds(glyf)
        adv, lsb = hmtx[name]
        hmtx[name] = (int(round(adv * xs)), int(round(lsb * xs)))
    for name in font.getGlyphOrder():
        gl = glyf[name]
        if gl.isComposite() or gl.numberOfContours > 0:
            gl.recalcBounds(glyf)
            hmtx[name] = (hmtx[name][0], gl.xMin)
    if 'GPOS' in font:
        _scale_layout_x(font['GPOS'], xs)


def _single_lookups(gsub, tags):
    for rec in gsub.FeatureList.FeatureRecord:
        if rec.FeatureTag not in tags:
            continue
        for li in rec.Feature.LookupListIndex:
            for st in gsub.LookupList.Lookup[li].SubTable:
                st = getattr(st, 'ExtSubTable', st)
                if hasattr(st, 'mapping'):
                    yield st


def _tabular_digits_only(font):
    """Inter's 'tnum' also widens the period, comma and colon to the digit width,
    which opens gaps in short values such as "-6.0". Our numbers face keeps
    tabular digits (and their alternates) and leaves punctuation proportional."""
    gsub = font['GSUB'].table
    cmap = font.getBestCmap()
    digits = {cmap[cp] for cp in range(0x30, 0x3A)}
    grown = True
    while grown:
        grown = False
        for st in _single_lookups(gsub, ('ss01', 'zero', 'case', 'pnum')):
            for a, b in st.mapping.items():
                if a in digits and b not in digits:
                    digits.add(b)
                    grown = True
    for st in _single_lookups(gsub, ('tnum',)):
        st.mapping = {a: b for a, b in st.mapping.items() if a in digits}


def _equalise_tabular(font):
    """Tabular figures must share one advance; instancing and scaling round each
    glyph on its own and can leave them a unit apart. Every glyph that 'tnum'
    substitutes in gets the most common advance, its outline re-centred."""
    gsub = font['GSUB'].table
    targets = set()
    for rec in gsub.FeatureList.FeatureRecord:
        if rec.FeatureTag != 'tnum':
            continue
        for li in rec.Feature.LookupListIndex:
            for st in gsub.LookupList.Lookup[li].SubTable:
                st = getattr(st, 'ExtSubTable', st)
                targets.update(getattr(st, 'mapping', {}).values())
    if not targets:
        return
    hmtx, glyf = font['hmtx'], font['glyf']
    advances = sorted(hmtx[n][0] for n in targets)
    common = max(set(advances), key=lambda a: (advances.count(a), a))
    for n in sorted(targets):
        adv, lsb = hmtx[n]
        if adv == common:
            continue
        shift = (common - adv) // 2
        gl = glyf[n]
        if gl.numberOfContours > 0:
            gl.coordinates.translate((shift, 0))
            gl.recalcBounds(glyf)
            lsb = gl.xMin
        hmtx[n] = (common, lsb)


class _ScaledGlyph:
    """A glyph's outline (components decomposed) scaled horizontally about x = 0,
    drawable into any pen."""

    def __init__(self, glyphset, name, xs):
        self.recording = DecomposingRecordingPen(glyphset)
        glyphset[name].draw(self.recording)
        self.xs = xs

    def draw(self, pen):
        self.recording.replay(TransformPen(pen, (self.xs, 0, 0, 1, 0, 0)))


def _narrow_tabular_digits(font):
    """'ss01' gives narrow tabular digits: the tabular figures compressed by
    NARROW_DIGITS_XSCALE, all on one advance. The value texts of font id 5 shape
    with 'ss01' alone (no 'tnum'), so every form a digit can take before 'ss01'
    runs (plain, tabular, Inter's open forms) maps to the narrow digit of its
    value. Inter's own 'ss01' (open 3, 4, 6 and 9 at about the same width) is
    replaced for digits; it maps nothing else."""
    gsub = font['GSUB'].table
    cmap = font.getBestCmap()
    tnum = {}
    for st in _single_lookups(gsub, ('tnum',)):
        tnum.update(st.mapping)
    ss01 = list(_single_lookups(gsub, ('ss01',)))
    if not ss01:
        raise RuntimeError('the numbers font has no ss01 lookup to hold the narrow digits')
    opened = {}
    for st in ss01:
        opened.update(st.mapping)
    glyphset = font.getGlyphSet()
    hmtx = font['hmtx']
    value_of = {}
    for d in range(10):
        plain = cmap[0x30 + d]
        tabular = tnum[plain]
        name = 'digit.narrow.%d' % d
        _add_tt_glyph(font, name, _ScaledGlyph(glyphset, tabular, NARROW_DIGITS_XSCALE),
                      hmtx[tabular][0] * NARROW_DIGITS_XSCALE, [])
        for form in (plain, tabular, opened.get(plain), opened.get(tabular)):
            if form is not None:
                value_of[form] = name
    for st in ss01:
        st.mapping = {a: b for a, b in st.mapping.items() if a not in value_of}
    ss01[0].mapping.update(value_of)


def _add_tt_glyph(font, name, path_yup_cw, advance, codepoints):
    """Adds an outline glyph (already in font units, y up) and maps it."""
    glyf, hmtx = font['glyf'], font['hmtx']
    pen = TTGlyphPen(None)
    # Drawn clockwise on screen (y down), our outlines wind clockwise in y up too
    # once flipped: TrueType's direction.
    path_yup_cw.draw(Cu2QuPen(_RoundingPen(pen), max_err=1.0, reverse_direction=False))
    glyph = pen.glyph()
    order = font.getGlyphOrder() + [name]
    font.setGlyphOrder(order)
    glyf.glyphOrder = order
    glyf[name] = glyph
    glyph.recalcBounds(glyf)
    hmtx[name] = (int(round(advance)), glyph.xMin if glyph.numberOfContours else 0)
    for table in font['cmap'].tables:
        if table.isUnicode():
            for cp in codepoints:
                if cp <= 0xFFFF or table.format in (12, 13):
                    table.cmap[cp] = name


class _RoundingPen:
    """Rounds coordinates to integers on their way into a TrueType glyph."""

    def __init__(self, pen):
        self.pen = pen

    def _r(self, pts):
        return [None if p is None else (int(round(p[0])), int(round(p[1]))) for p in pts]

    def moveTo(self, p):
        self.pen.moveTo(*self._r([p]))

    def lineTo(self, p):
        self.pen.lineTo(*self._r([p]))

    def qCurveTo(self, *pts):
        self.pen.qCurveTo(*self._r(pts))

    def curveTo(self, *pts):
        self.pen.curveTo(*self._r(pts))

    def closePath(self):
        self.pen.closePath()

    def endPath(self):
        self.pen.endPath()


def _music_glyph(cp, upem, cap_height, lo, hi):
    """Noto Music's sign for cp, fitted between lo and hi (fractions of the cap height)."""
    music = TTFont(NOTO_MUSIC)
    name = music.getBestCmap()[cp]
    gs = music.getGlyphSet()
    bp = BoundsPen(gs)
    gs[name].draw(bp)
    x0, y0, x1, y1 = bp.bounds
    s = (hi - lo) * cap_height / float(y1 - y0)
    side = 0.06 * upem
    m = (s, 0.0, 0.0, s, side - x0 * s, lo * cap_height - y0 * s)
    pen = g.PathPen(m)
    gs[name].draw(pen)
    return pen.path, (x1 - x0) * s + 2 * side


# -- the numbers face ---------------------------------------------------------
def build_numbers(out_path):
    font = TTFont(INTER_VAR, recalcTimestamp=False)
    # Inter maps alternates to private-use code points, some of them ours: unmap
    # them all first. Substitutions refer to glyphs, so features keep working.
    for table in font['cmap'].tables:
        table.cmap = {cp: n for cp, n in table.cmap.items() if not (0xE000 <= cp <= 0xF8FF)}

    opts = subset.Options()
    opts.layout_features = NUMBERS_FEATURES
    opts.name_IDs = ['*']
    opts.name_languages = [0x409]
    opts.notdef_outline = True
    opts.glyph_names = True
    opts.hinting = False
    opts.drop_tables += ['DSIG', 'STAT']
    sub = subset.Subsetter(opts)
    sub.populate(unicodes=NUMBERS_TEXT)
    sub.subset(font)

    font = instancer.instantiateVariableFont(font, {'wght': NUMBERS_WEIGHT, 'slnt': 0})
    _compress_x(font, NUMBERS_XSCALE)
    _tabular_digits_only(font)
    _equalise_tabular(font)
    _narrow_tabular_digits(font)

    upem = font['head'].unitsPerEm
    cap = font['OS/2'].sCapHeight

    for cp, (label, make) in sorted(icons.SYMBOL_ICONS.items()):
        m = icon_transform(upem, cap, upem)
        _add_tt_glyph(font, 'qvr.' + label, make().transformed(m), upem, [cp])

    units = UnitComposer(upem, cap, UNIT_XSCALE)
    for unit, general, set1, set2 in UNIT_GLYPHS:
        for variant, cp in (('general', general), ('set1', set1), ('set2', set2)):
            if cp is None:
                continue
            path, adv = units.glyph(unit, variant)
            _add_tt_glyph(font, 'unit.%s.%04X' % (variant, cp), path, adv, [cp])

    for cp, lo, hi in ((SHARP, -0.1, 1.1), (FLAT, 0.0, 1.12)):
        path, adv = _music_glyph(cp, upem, cap, lo, hi)
        _add_tt_glyph(font, 'music.%04X' % cp, path, adv, [cp])

    _set_names(font, NUMBERS_FAMILY, 'QvrNumbersCompressed-Regular',
               '%s Sharp and flat signs: %s Derived by %s: subset, instanced, compressed, '
               'with added icons and unit glyphs.' % (_copyright(font), TTFont(NOTO_MUSIC)['name'].getDebugName(0), MAKER),
               replace_copyright=True)
    font['OS/2'].achVendID = 'QVRL'
    font['OS/2'].usWeightClass = 500
    font['post'].formatType = 2.0
    _fix_head(font)
    font = _move_private_names(font)
    font.save(out_path, reorderTables=True)


def _move_private_names(font):
    """Returns the font with every glyph named after a private-use code point
    renamed ('uniE06B' becomes 'alt.E06B'): Inter's alternates that survive the
    subset through its features must not claim a code point by name. Names live
    only in 'post'; the other tables refer to glyphs by index, so a round trip
    through bytes with a new glyph order renames them everywhere."""
    buf = io.BytesIO()
    font.save(buf, reorderTables=True)
    buf.seek(0)
    out = TTFont(buf, recalcTimestamp=False)
    order = out.getGlyphOrder()
    renamed = []
    for n in order:
        cp = int(n[3:], 16) if n.startswith('uni') and len(n) == 7 and _is_hex(n[3:]) else None
        renamed.append('alt.%04X' % cp if cp is not None and 0xE000 <= cp <= 0xF8FF else n)
    out['post'].glyphOrder = renamed
    out.setGlyphOrder(renamed)
    return out


def _is_hex(t):
    return all(c in '0123456789ABCDEF' for c in t)


# -- the plug-in symbols face -------------------------------------------------
def build_symbols(out_path):
    upem = 1000
    cap = 700
    ascent, descent = 900, -250
    order = ['.notdef', 'space']
    cmap = {0x20: 'space'}
    outlines = {'.notdef': (g.Path(), 500), 'space': (g.Path(), 250)}

    for cp, (label, make) in sorted(icons.TASK_LETTERS.items()):
        name = 'task.' + label
        adv = upem
        outlines[name] = (make().transformed(icon_transform(upem, cap, adv)), adv)
        order.append(name)
        cmap[cp] = name

    for cp, lo, hi in ((SHARP, -0.1, 1.1), (FLAT, 0.0, 1.12)):
        path, adv = _music_glyph(cp, upem, cap, lo, hi)
        name = 'music.%04X' % cp
        outlines[name] = (path, adv)
        order.append(name)
        cmap[cp] = name

    units = UnitComposer(upem, cap, UNIT_XSCALE)
    for unit, general, set1, set2 in UNIT_GLYPHS:
        for variant, cp in (('general', general), ('set1', set1), ('set2', set2)):
            if cp is None:
                continue
            name = 'unit.%s.%04X' % (variant, cp)
            outlines[name] = units.glyph(unit, variant)
            order.append(name)
            cmap[cp] = name

    fb = FontBuilder(upem, isTTF=False)
    fb.setupHead(unitsPerEm=upem, created=FIXED_TIMESTAMP, modified=FIXED_TIMESTAMP, fontRevision=VERSION)
    fb.font.recalcTimestamp = False
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    charstrings, metrics = {}, {}
    for name in order:
        path, adv = outlines[name]
        pen = T2CharStringPen(int(round(adv)), None)
        if name == '.notdef':
            path = g.rrect_frame(60, 0, 380, cap, 0, 50).reversed()
        # our outlines wind clockwise in y up (TrueType's way); CFF's is the other
        path.reversed().draw(pen)
        charstrings[name] = pen.getCharString()
        bp = BoundsPen(None)
        path.draw(bp)
        lsb = int(round(bp.bounds[0])) if bp.bounds else 0
        metrics[name] = (int(round(adv)), lsb)
    ps_name = 'QvrPluginSymbols-Regular'
    fb.setupCFF(ps_name, {'FullName': SYMBOLS_FAMILY, 'FamilyName': SYMBOLS_FAMILY, 'Weight': 'Regular'},
                charstrings, {})
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ascent, descent=descent)
    music_names = TTFont(NOTO_MUSIC)['name']
    fb.setupNameTable({
        'copyright': '%s Task marks and unit glyphs drawn by %s.' % (music_names.getDebugName(0), MAKER),
        'familyName': SYMBOLS_FAMILY,
        'styleName': 'Regular',
        'uniqueFontIdentifier': '%.3f;%s;%s' % (VERSION, MAKER.upper(), ps_name),
        'fullName': SYMBOLS_FAMILY,
        'version': 'Version %.3f' % VERSION,
        'psName': ps_name,
        'manufacturer': MAKER,
        'licenseDescription': music_names.getDebugName(13),
        'licenseInfoURL': music_names.getDebugName(14),
    })
    fb.setupOS2(sTypoAscender=ascent, sTypoDescender=descent, sTypoLineGap=0,
                usWinAscent=ascent, usWinDescent=-descent, sxHeight=500, sCapHeight=cap,
                achVendID='QVRL', usWeightClass=400, fsType=0)
    fb.setupPost()
    fb.save(out_path)


# -- the custom embedded face -------------------------------------------------
def build_embed(out_path):
    font = TTFont(INTER_VAR, recalcTimestamp=False)
    for table in font['cmap'].tables:
        table.cmap = {cp: n for cp, n in table.cmap.items() if not (0xE000 <= cp <= 0xF8FF)}
    opts = subset.Options()
    opts.layout_features = ['kern']
    opts.name_IDs = ['*']
    opts.name_languages = [0x409]
    opts.notdef_outline = True
    opts.glyph_names = False
    opts.hinting = False
    opts.drop_tables += ['DSIG']
    sub = subset.Subsetter(opts)
    sub.populate(unicodes=range(0x20, 0x7F))
    sub.subset(font)
    font = instancer.instantiateVariableFont(font, {'slnt': 0})
    _set_names(font, EMBED_FAMILY, 'QvrCustomEmbed-Regular',
               'Derived from Inter by %s: Basic Latin on the weight axis.' % MAKER)
    font['OS/2'].achVendID = 'QVRL'
    _fix_head(font)
    font.save(out_path, reorderTables=True)
