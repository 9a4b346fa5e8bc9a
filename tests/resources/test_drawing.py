#!/usr/bin/env python3
"""Checks the generated drawing document and translations overlay against the
drawing-data schema: key order, element shape, styles, path data, which
parameters and values have drawings, that labels stay inside the areas that
show them, and that text has enough contrast in both themes.

usage: test_drawing.py <resources folder>
"""

import gzip
import hashlib
import json
import math
import os
import sys
import unittest

import cairo

RES = None

TOP_KEYS = ['bg', 'bg-adv', 'clump-labels', 'clump-labels-adv', 'param-labels', 'param-bgs',
            'param-string-translations', 'hud-controls', 'flags', 'md5']
LANGUAGE_CODES = ['en', 'ko', 'ja', 'pt', 'fr', 'it', 'es', 'ar', 'zh-Hans', 'zh-Hant', 'zxx', 'he', 'none']
# points taken by each Skia path verb: move, line, quad, conic, cubic, close
VERB_POINTS = {0: 1, 1: 1, 2: 2, 3: 2, 4: 3, 5: 0}
FULL = [0, 0, 622, 346]

# Control rectangles (x, y, w, h) of the 18 parameters, absolute.
CONTROL_BOUNDS = {
    0: (445, 161, 52, 52), 1: (0, 0, 250, 36), 2: (0, 36, 190, 68), 3: (0, 104, 190, 68),
    4: (0, 172, 190, 68), 5: (190, 36, 60, 204), 6: (250, 0, 126, 36), 7: (250, 92, 63, 148),
    8: (313, 92, 63, 148), 9: (376, 36, 64, 204), 10: (0, 240, 440, 54), 11: (502, 0, 120, 102),
    12: (502, 108, 120, 100), 13: (506, 324, 30, 22), 14: (502, 216, 120, 102), 15: (534, 324, 26, 22),
    16: (284, 324, 42, 21), 17: (326, 324, 42, 21),
}
# The rectangles in which a value's drawing is centred: a toggle's state rectangles
# (absolute) and an indexed control's body (relative to its bounds).
STATE_RECTS = {
    1: [(24, 7, 41.5, 22), (71.5, 7, 41.5, 22), (119, 7, 41.5, 22), (184.5, 7, 41.5, 22)],
    12: [(520, 135, 39, 22), (565, 135, 39, 22)],
}
BODY_RECTS = {0: (3, 3, 46, 46), 13: (0, 2, 30, 18), 15: (0, 2, 26, 18)}
VALUE_COUNTS = {'0': 2, '1': 4, '12': 2, '13': 2, '15': 2}
# Where the main layer's group labels may stand: the free headers above the
# limiter and output sections, and the master row left of its track.
GROUP_LABEL_AREAS = [(250, 0, 107, 36), (376, 0, 64, 36), (0, 240, 66, 54)]
# Where each of the main layer's label drawings may stand: the group labels; the gain-reduction
# display's caption inside the display; the trims' words on the bottom bar, left of the input
# field and between the output field and the zoom-out button.
CLUMP_AREAS = [GROUP_LABEL_AREAS, [(250, 36, 126, 56)], [(208, 324, 79, 22), (365, 324, 31, 22)]]


def load(name):
    with open(os.path.join(RES, name), 'rb') as f:
        raw = f.read()
    return raw, json.loads(gzip.decompress(raw).decode('utf-8'))


def elements_of(doc):
    """Every drawing element with where it lives: (section, key path, element)."""
    out = []
    for k in ('bg', 'bg-adv'):
        out += [(k, (), e) for e in doc[k]]
    for k in ('clump-labels', 'clump-labels-adv'):
        for lang, arr in doc[k].items():
            out += [(k, (lang,), e) for e in arr]
    for p, langs in doc['param-labels'].items():
        for lang, arr in langs.items():
            out += [('param-labels', (p, lang), e) for e in arr]
    for p, arr in doc['param-bgs'].items():
        out += [('param-bgs', (p,), e) for e in arr]
    for p, values in doc['param-string-translations'].items():
        for v, langs in values.items():
            for lang, arr in langs.items():
                out += [('param-string-translations', (p, v, lang), e) for e in arr]
    return out


def ink_bounds(el):
    """Bounds of the path's points (control points included: a safe over-estimate)."""
    pts = el['sk_pts']
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return min(xs), min(ys), max(xs), max(ys)


def contours(el):
    """Point lists of each contour (for per-glyph containment checks)."""
    out, cur, i = [], None, 0
    for v in el['sk_verbs']:
        n = VERB_POINTS[v]
        if v == 0:
            cur = []
            out.append(cur)
        cur.extend(el['sk_pts'][i:i + n])
        i += n
    return out


def inside(b, rect, tol=0.0):
    x, y, w, h = rect
    return b[0] >= x - tol and b[1] >= y - tol and b[2] <= x + w + tol and b[3] <= y + h + tol


def style(el, theme):
    return el['dark'] if theme == 'dark' and 'dark' in el else el['default']


def is_argb(v):
    return isinstance(v, int) and not isinstance(v, bool) and 0 <= v <= 0xFFFFFFFF


class DocumentShape(unittest.TestCase):
    def setUp(self):
        self.raw, self.doc = load('LMDrawing.json.gz')

    def test_is_gzip_without_name_or_time(self):
        self.assertEqual(self.raw[:2], b'\x1f\x8b')
        flags, mtime = self.raw[3], self.raw[4:8]
        self.assertEqual(flags & 0x08, 0, 'no file name in the gzip header')
        self.assertEqual(mtime, b'\0\0\0\0', 'no time stamp in the gzip header')

    def test_top_level_keys_in_order(self):
        self.assertEqual(list(self.doc.keys()), TOP_KEYS)

    def test_md5_is_digest_of_document_without_it(self):
        body = {k: v for k, v in self.doc.items() if k != 'md5'}
        text = json.dumps(body, separators=(',', ':'), ensure_ascii=False)
        self.assertRegex(self.doc['md5'], r'^[0-9a-f]{32}$')
        self.assertEqual(self.doc['md5'], hashlib.md5(text.encode('utf-8')).hexdigest())

    def test_element_counts(self):
        d = self.doc
        cases = [
            # the words of the display's caption, the trims and the advanced pane's scales are
            # label drawings, which every language has in its own
            ('bg', len(d['bg']), 28),
            ('bg-adv', len(d['bg-adv']), 7),
            ('clump-labels en', len(d['clump-labels']['en']), 3),
            ('clump-labels-adv en', len(d['clump-labels-adv']['en']), 0),
            ('param-labels', sum(len(v.get('en', [])) for v in d['param-labels'].values()), 14),
            ('param-bgs', sum(len(v) for v in d['param-bgs'].values()), 32),
            ('param-string-translations',
             sum(len(l) for v in d['param-string-translations'].values() for x in v.values() for l in x.values()),
             12),
            ('all', len(elements_of(d)), 96),
        ]
        for name, got, want in cases:
            with self.subTest(name):
                self.assertEqual(got, want)

    def test_languages_are_english_only(self):
        d = self.doc
        self.assertEqual(list(d['clump-labels'].keys()), ['en'])
        self.assertEqual(list(d['clump-labels-adv'].keys()), ['en'])
        for p, langs in d['param-labels'].items():
            self.assertEqual(list(langs.keys()), ['en'], p)
        for p, values in d['param-string-translations'].items():
            for v, langs in values.items():
                self.assertEqual(list(langs.keys()), ['en'], (p, v))

    def test_parameter_and_value_keys(self):
        d = self.doc
        every = [str(i) for i in range(18)]
        self.assertEqual(sorted(d['param-labels'].keys(), key=int), every)
        self.assertEqual(sorted(d['param-bgs'].keys(), key=int), every)
        pst = d['param-string-translations']
        self.assertEqual(set(pst.keys()), set(VALUE_COUNTS))
        for p, n in VALUE_COUNTS.items():
            self.assertEqual(sorted(pst[p].keys(), key=int), [str(v) for v in range(n)], p)
            for v in pst[p].values():
                self.assertEqual(len(v['en']), 1)
        for p, arr in d['param-labels'].items():
            self.assertLessEqual(len(arr['en']), 2, p)
        for p, arr in d['param-bgs'].items():
            self.assertLessEqual(len(arr), 4, p)
        self.assertEqual(d['hud-controls'], {})
        self.assertEqual(d['flags'], {'arm': []})


class Elements(unittest.TestCase):
    def setUp(self):
        _, self.doc = load('LMDrawing.json.gz')
        self.all = elements_of(self.doc)

    def test_every_element_has_full_bounds_and_a_light_style(self):
        for where, key, el in self.all:
            with self.subTest(where=where, key=key, tag=el.get('tag')):
                self.assertEqual(el['bounds'], FULL)
                self.assertIn('default', el)
                allowed = {'default', 'dark', 'sk_pts', 'sk_verbs', 'bounds', 'shake', 'blur',
                           'hideIfParametersVisible', 'tag'}
                self.assertLessEqual(set(el.keys()), allowed)

    def test_points_and_verbs_agree(self):
        for where, key, el in self.all:
            with self.subTest(where=where, key=key, tag=el.get('tag')):
                verbs, pts = el['sk_verbs'], el['sk_pts']
                self.assertTrue(verbs, 'empty path')
                self.assertEqual(verbs[0], 0, 'a path starts with a move')
                self.assertTrue(all(v in (0, 1, 2, 4, 5) for v in verbs), set(verbs))
                self.assertEqual(sum(VERB_POINTS[v] for v in verbs), len(pts))
                for p in pts:
                    self.assertEqual(len(p), 2)
                    self.assertTrue(all(isinstance(c, (int, float)) and math.isfinite(c) for c in p))
                # every contour is closed before the next move and at the end
                for i, v in enumerate(verbs):
                    if v == 0 and i > 0:
                        self.assertEqual(verbs[i - 1], 5)
                self.assertEqual(verbs[-1], 5)

    def test_styles_are_well_formed(self):
        shadows = 0
        for where, key, el in self.all:
            for theme in ('default', 'dark'):
                if theme not in el:
                    continue
                st = el[theme]
                with self.subTest(where=where, key=key, tag=el.get('tag'), theme=theme):
                    self.assertTrue(set(st) <= {'fill', 'stroke', 'dash', 'shadow'}, st.keys())
                    self.assertTrue('fill' in st or 'stroke' in st or 'shadow' in st, 'draws nothing')
                    if 'fill' in st:
                        self.assertEqual(st['fill'][0], 'f')
                        self.assertTrue(is_argb(st['fill'][1]))
                        self.assertNotEqual(st['fill'][1] >> 24, 0, 'invisible fill')
                    if 'stroke' in st:
                        self.assertTrue(is_argb(st['stroke'][0]))
                        self.assertGreater(st['stroke'][1], 0)
                    if 'shadow' in st:
                        radius, alpha, clip, colour = st['shadow']
                        self.assertGreater(radius, 0)
                        self.assertTrue(0 < alpha <= 1)
                        self.assertEqual(len(clip), 4)
                        self.assertTrue(is_argb(colour))
                        self.assertNotIn('fill', st, 'a shadowed element never gets a solid fill')
            if 'shadow' in el['default']:
                shadows += 1
        self.assertEqual(shadows, 3, 'the two sidebar shadows and the response screen inset')

    def test_sidebar_shadow_falls_on_the_advanced_pane(self):
        clips = [tuple(el['default']['shadow'][2]) for el in self.doc['bg'] if 'shadow' in el['default']]
        self.assertIn((502.0, 0.0, 120.0, 324.0), clips)


class Placement(unittest.TestCase):
    def setUp(self):
        _, self.doc = load('LMDrawing.json.gz')

    def test_control_drawings_stay_inside_their_control(self):
        """Background and label drawings are in the control's own coordinates and
        are clipped to it, so their ink must lie within (0, 0, w, h)."""
        for section in ('param-bgs', 'param-labels'):
            for p, val in self.doc[section].items():
                arr = val if section == 'param-bgs' else val['en']
                w, h = CONTROL_BOUNDS[int(p)][2:]
                for el in arr:
                    with self.subTest(section=section, param=p, tag=el.get('tag')):
                        self.assertTrue(inside(ink_bounds(el), (0, 0, w, h), tol=0.01), ink_bounds(el))

    def test_group_labels_inside_their_group_areas(self):
        for el, areas in zip(self.doc['clump-labels']['en'], CLUMP_AREAS):
            for pts in contours(el):
                b = (min(p[0] for p in pts), min(p[1] for p in pts), max(p[0] for p in pts), max(p[1] for p in pts))
                with self.subTest(tag=el.get('tag'), contour=b):
                    self.assertTrue(any(inside(b, r) for r in areas), b)

    def test_value_drawings_fit_their_rectangles_when_centred(self):
        """The controls centre a value drawing's full-area bounds on the value's
        rectangle, so the ink must fit around the drawing area's centre."""
        cx, cy = FULL[2] / 2.0, FULL[3] / 2.0
        for p, values in self.doc['param-string-translations'].items():
            i = int(p)
            for v, langs in values.items():
                el = langs['en'][0]
                if i in STATE_RECTS:
                    r = STATE_RECTS[i][int(v)]
                    w, h = round(r[2]), round(r[3])
                else:
                    w, h = BODY_RECTS[i][2], BODY_RECTS[i][3]
                with self.subTest(param=p, value=v):
                    b = ink_bounds(el)
                    self.assertTrue(inside(b, (cx - w / 2.0, cy - h / 2.0, w, h)), (b, w, h))
                    # and it is visibly centred
                    self.assertAlmostEqual((b[0] + b[2]) / 2.0, cx, delta=2.0)
                    self.assertAlmostEqual((b[1] + b[3]) / 2.0, cy, delta=2.0)


def _paint_path(ctx, el):
    pts, i = el['sk_pts'], 0
    cur = (0, 0)
    for v in el['sk_verbs']:
        if v in (0, 1):
            (ctx.move_to if v == 0 else ctx.line_to)(*pts[i])
            cur = pts[i]
        elif v == 2:
            q, p = pts[i], pts[i + 1]
            ctx.curve_to(cur[0] + 2 / 3 * (q[0] - cur[0]), cur[1] + 2 / 3 * (q[1] - cur[1]),
                         p[0] + 2 / 3 * (q[0] - p[0]), p[1] + 2 / 3 * (q[1] - p[1]), p[0], p[1])
            cur = p
        elif v == 4:
            ctx.curve_to(*pts[i], *pts[i + 1], *pts[i + 2])
            cur = pts[i + 2]
        elif v == 5:
            ctx.close_path()
        i += VERB_POINTS[v]


def _fills(ctx, elements, theme):
    for el in elements:
        st = style(el, theme)
        if 'fill' in st and 'shadow' not in st:
            c = st['fill'][1]
            ctx.set_source_rgba(((c >> 16) & 255) / 255, ((c >> 8) & 255) / 255, (c & 255) / 255, (c >> 24) / 255)
            ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
            _paint_path(ctx, el)
            ctx.fill()


def _luminance(rgb):
    def lin(c):
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def _contrast(a, b):
    la, lb = _luminance(a), _luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


class Contrast(unittest.TestCase):
    """Text meets WCAG AA (4.5:1) against what is painted under it, in both themes."""

    def setUp(self):
        _, self.doc = load('LMDrawing.json.gz')

    def background(self, theme, control=None):
        surf = cairo.ImageSurface(cairo.FORMAT_RGB24, 622, 346)
        ctx = cairo.Context(surf)
        _fills(ctx, self.doc['bg-adv'], theme)
        _fills(ctx, self.doc['bg'], theme)
        if control is not None:
            x, y = CONTROL_BOUNDS[control][:2]
            ctx.translate(x, y)
            _fills(ctx, self.doc['param-bgs'][str(control)], theme)
        surf.flush()
        return surf

    def sample(self, surf, x, y):
        data = surf.get_data()
        o = int(y) * surf.get_stride() + int(x) * 4
        b, g, r = data[o], data[o + 1], data[o + 2]
        return r / 255, g / 255, b / 255

    def check(self, el, theme, surf, offset=(0, 0)):
        """The label's colour over what lies under each of its glyph contours
        (the labels themselves are not painted, so every sample is background)."""
        c = style(el, theme)['fill'][1]
        a = (c >> 24) / 255
        rgb = (((c >> 16) & 255) / 255, ((c >> 8) & 255) / 255, (c & 255) / 255)
        worst = None
        for pts in contours(el):
            x = (min(p[0] for p in pts) + max(p[0] for p in pts)) / 2 + offset[0]
            y = (min(p[1] for p in pts) + max(p[1] for p in pts)) / 2 + offset[1]
            under = self.sample(surf, x, y)
            ink = tuple(a * ch + (1 - a) * u for ch, u in zip(rgb, under))
            ratio = _contrast(ink, under)
            worst = ratio if worst is None else min(worst, ratio)
        self.assertGreaterEqual(worst, 4.5, 'contrast %.2f' % worst)

    def test_labels(self):
        for theme in ('default', 'dark'):
            surf = self.background(theme)
            for el in self.doc['clump-labels']['en']:
                with self.subTest(theme=theme, what='group labels'):
                    self.check(el, theme, surf)
            for p, langs in self.doc['param-labels'].items():
                psurf = self.background(theme, int(p))
                for el in langs['en']:
                    with self.subTest(theme=theme, param=p, tag=el.get('tag')):
                        self.check(el, theme, psurf, CONTROL_BOUNDS[int(p)][:2])

    def test_state_names(self):
        cx, cy = FULL[2] / 2.0, FULL[3] / 2.0
        for theme in ('default', 'dark'):
            for p, rects in STATE_RECTS.items():
                surf = self.background(theme, p)
                for v, r in enumerate(rects):
                    el = self.doc['param-string-translations'][str(p)][str(v)]['en'][0]
                    with self.subTest(theme=theme, param=p, value=v):
                        self.check(el, theme, surf, (r[0] + r[2] / 2 - cx, r[1] + r[3] / 2 - cy))


OFFERED = ['ko', 'ja', 'pt', 'fr', 'it', 'es', 'ar', 'zh-Hans', 'zh-Hant']  # the menu's, English aside


def contour_boxes(el, offset=(0, 0)):
    out = []
    for pts in contours(el):
        xs = [p[0] + offset[0] for p in pts]
        ys = [p[1] + offset[1] for p in pts]
        out.append((min(xs), min(ys), max(xs), max(ys)))
    return out


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def lines_of(el, offset=(0, 0), english=None):
    """The element's lines of text in the editor's space. English lines: the boxes of the
    capitals joined where they stand level and a few units apart. Another language's: each
    glyph contour goes to the English line whose place it takes (the nearest in height of those
    within reach across), since a CJK glyph is several contours at different heights and Arabic
    has its dots. The point boxes include control points, so a line reads a little larger than
    its ink; sorted top to bottom, left to right."""
    boxes = contour_boxes(el, offset)
    if english is not None:
        lines = [None] * len(english)
        for b in boxes:
            near = [i for i, e in enumerate(english) if e[0] - 60 < b[2] and b[0] < e[2] + 60]
            i = min(near, key=lambda i: abs((b[1] + b[3]) - (english[i][1] + english[i][3])))
            lines[i] = b if lines[i] is None else (min(lines[i][0], b[0]), min(lines[i][1], b[1]),
                                                   max(lines[i][2], b[2]), max(lines[i][3], b[3]))
        return lines
    letters = [list(b) for b in boxes]
    joined = True
    while joined:
        joined = False
        for i in range(len(letters)):
            for j in range(i + 1, len(letters)):
                a, b = letters[i], letters[j]
                beside = a[0] - 5.0 < b[2] and b[0] - 5.0 < a[2]
                level = min(a[3], b[3]) - max(a[1], b[1]) > 0
                if beside and level:
                    letters[i] = [min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3])]
                    del letters[j]
                    joined = True
                    break
            if joined:
                break
    return sorted((tuple(b) for b in letters), key=lambda b: (round(b[1]), b[0]))


def gap(a, b):
    """The distance between two boxes: across the gap side by side or one above the other,
    corner to corner diagonally, negative where they overlap."""
    dx = max(b[0] - a[2], a[0] - b[2])
    dy = max(b[1] - a[3], a[1] - b[3])
    if dx > 0 and dy > 0:
        return math.hypot(dx, dy)
    return max(dx, dy)


# The air a translated label keeps from what stands beside it: the English label's, or this
# much where the English one keeps more (in editor units); between lines stacked above one
# another and inside a value's frame, top and bottom, the least; and how much nearer a first or
# last glyph's side bearing may bring the ink of a label anchored against its neighbour beside
# it (a side bearing is no allowance above or below).
AIR_BESIDE, AIR_STACKED, SIDE_BEARING = 6.0, 1.5, 0.75
DIVIDERS = {'filter rows | mix': (189.5, 44, 190.5, 232), 'filter | lim/sat': (249.5, 0, 250.5, 240),
            'lim/sat | output': (375.5, 0, 376.5, 240)}


class Overlay(unittest.TestCase):
    """The overlay carries, for every language the menu offers, a drawing for every
    entry the English drawing data has, placed and coloured as the English one."""

    def setUp(self):
        self.raw, self.overlay = load('0031_i18n.gz')
        _, self.doc = load('LMDrawing.json.gz')

    def entries(self):
        """(table, key path, English list, {language: list}) of every entry that English has."""
        d, o = self.doc, self.overlay
        out = [('clump-labels', (), d['clump-labels']['en'], o.get('clump-labels', {}))]
        for p, langs in d['param-labels'].items():
            if langs['en']:
                out.append(('param-labels', (p,), langs['en'], o.get('param-labels', {}).get(p, {})))
        for p, values in d['param-string-translations'].items():
            for v, langs in values.items():
                out.append(('param-string-translations', (p, v), langs['en'],
                            o.get('param-string-translations', {}).get(p, {}).get(v, {})))
        return out

    def test_overlay_adds_another_language_and_keeps_english(self):
        raw, overlay, doc = self.raw, self.overlay, json.loads(json.dumps(self.doc))
        self.assertEqual(raw[4:8], b'\0\0\0\0')
        self.assertTrue(set(overlay) <= set(TOP_KEYS) - {'md5'})
        langs = set()
        for p, per in overlay.get('param-labels', {}).items():
            self.assertIn(p, doc['param-labels'])
            for lang, arr in per.items():
                self.assertIn(lang, LANGUAGE_CODES)
                self.assertNotEqual(lang, 'en')
                langs.add(lang)
                for el in arr:
                    self.assertEqual(el['bounds'], FULL)
                    self.assertEqual(sum(VERB_POINTS[v] for v in el['sk_verbs']), len(el['sk_pts']))
                    w, h = CONTROL_BOUNDS[int(p)][2:]
                    self.assertTrue(inside(ink_bounds(el), (0, 0, w, h), 0.01))
        self.assertTrue(langs)

        def merge(a, b):  # object-merging update, as the reader merges the overlay
            for k, v in b.items():
                if isinstance(v, dict) and isinstance(a.get(k), dict):
                    merge(a[k], v)
                else:
                    a[k] = v
        merge(doc, overlay)
        for p, per in overlay['param-labels'].items():
            self.assertIn('en', doc['param-labels'][p])
            self.assertTrue(set(per) <= set(doc['param-labels'][p]))

    def test_every_offered_language_has_every_entry(self):
        for table, key, english, per in self.entries():
            for lang in OFFERED:
                with self.subTest(table=table, key=key, lang=lang):
                    self.assertIn(lang, per)
                    self.assertEqual(len(per[lang]), len(english))
            with self.subTest(table=table, key=key):
                self.assertLessEqual(set(per), set(OFFERED), 'only languages the menu offers, never English')

    def test_elements_are_well_formed_in_both_themes(self):
        for table, key, english, per in self.entries():
            for lang, arr in per.items():
                for el, en in zip(arr, english):
                    with self.subTest(table=table, key=key, lang=lang):
                        self.assertEqual(el['bounds'], FULL)
                        verbs, pts = el['sk_verbs'], el['sk_pts']
                        self.assertEqual(verbs[0], 0)
                        self.assertEqual(verbs[-1], 5)
                        self.assertTrue(all(v in (0, 1, 2, 4, 5) for v in verbs))
                        self.assertEqual(sum(VERB_POINTS[v] for v in verbs), len(pts))
                        self.assertTrue(all(math.isfinite(c) for p in pts for c in p))
                        # the English drawing's colours in each theme
                        for theme in ('default', 'dark'):
                            self.assertEqual(style(el, theme), style(en, theme), theme)

    def test_text_is_translated_and_symbols_are_kept(self):
        symbols = {'0', '13', '15'}
        for table, key, english, per in self.entries():
            for lang, arr in per.items():
                with self.subTest(table=table, key=key, lang=lang):
                    if table == 'param-string-translations' and key[0] in symbols:
                        self.assertEqual(arr, english)
                    elif table == 'clump-labels':
                        # OUTPUT, GAIN REDUCTION and the trims have words of their own in every
                        # language
                        for el, en in zip(arr, english):
                            self.assertNotEqual(el['sk_pts'], en['sk_pts'], el.get('tag'))
                    elif lang in ('ar', 'ko', 'ja', 'zh-Hans', 'zh-Hant') and key != ('6',):
                        # no letter of these scripts is a Latin one (Traditional Chinese keeps
                        # the switch's ON and OFF, see translations.tsv)
                        self.assertNotEqual(arr[0]['sk_pts'], english[0]['sk_pts'])

    def test_labels_stay_inside_their_controls_and_group_areas(self):
        for p, per in self.overlay['param-labels'].items():
            w, h = CONTROL_BOUNDS[int(p)][2:]
            for lang, arr in per.items():
                for el in arr:
                    with self.subTest(param=p, lang=lang, tag=el.get('tag')):
                        self.assertTrue(inside(ink_bounds(el), (0, 0, w, h), tol=0.01), ink_bounds(el))
        for lang, elements in self.overlay['clump-labels'].items():
            for el, areas in zip(elements, CLUMP_AREAS):
                for b in contour_boxes(el):
                    with self.subTest(lang=lang, tag=el.get('tag'), contour=b):
                        self.assertTrue(any(inside(b, r) for r in areas), b)

    def test_labels_that_share_a_place_do_not_touch(self):
        """LIM/SAT beside the switch's ON and OFF; MASTER MIX beside DRY."""
        for lang in OFFERED:
            groups = contour_boxes(self.overlay['clump-labels'][lang][0])
            neighbours = contour_boxes(self.overlay['param-labels']['6'][lang][0], CONTROL_BOUNDS[6][:2])
            neighbours += contour_boxes(self.overlay['param-labels']['10'][lang][0], CONTROL_BOUNDS[10][:2])
            for a in groups:
                for b in neighbours:
                    with self.subTest(lang=lang, group=a, label=b):
                        self.assertFalse(overlaps(a, b))

    def label_lines(self, lang, table, key, element=0):
        """The lines of a label drawing in the editor's space, in the English lines' order."""
        def drawing(lang):
            source = self.doc if lang == 'en' else self.overlay
            if table == 'clump-labels':
                return source['clump-labels'][lang][element], (0, 0)
            return source['param-labels'][key][lang][element], CONTROL_BOUNDS[int(key)][:2]
        english = lines_of(*drawing('en'))
        return english if lang == 'en' else lines_of(*drawing(lang), english=english)

    def assert_air(self, what, lang, box, neighbour, english_box, english_neighbour, stacked=False):
        english = gap(english_box, english_neighbour)
        need = min(english, AIR_STACKED) if stacked else min(english, AIR_BESIDE) - SIDE_BEARING
        with self.subTest(what=what, lang=lang):
            self.assertGreaterEqual(gap(box, neighbour), need,
                                    '%s stands %.2f from its neighbour, English %.2f' % (what, gap(box, neighbour), english))

    def test_labels_keep_their_air_from_dividers_and_each_other(self):
        """A translated label may take more room than its English one, never the air between it
        and the divider, the frame or the label beside it."""
        for lang in OFFERED:
            for key, dividers in (('5', ['filter rows | mix', 'filter | lim/sat']),
                                  ('7', ['filter | lim/sat']), ('8', ['lim/sat | output'])):
                (line,) = self.label_lines(lang, 'param-labels', key)
                (english,) = self.label_lines('en', 'param-labels', key)
                for name in dividers:
                    self.assert_air('label of %s beside %s' % (key, name), lang, line, DIVIDERS[name],
                                    english, DIVIDERS[name])
            (threshold,), (colour,) = self.label_lines(lang, 'param-labels', '7'), self.label_lines(lang, 'param-labels', '8')
            (en_threshold,), (en_colour,) = self.label_lines('en', 'param-labels', '7'), self.label_lines('en', 'param-labels', '8')
            self.assert_air('THRESHOLD beside COLOR', lang, threshold, colour, en_threshold, en_colour)

            # MASTER over MIX, left of DRY; the switch's ON over OFF
            master, mix = [b for b in self.label_lines(lang, 'clump-labels', None) if b[1] > 240]
            en_master, en_mix = [b for b in self.label_lines('en', 'clump-labels', None) if b[1] > 240]
            (dry,), (en_dry,) = self.label_lines(lang, 'param-labels', '10'), self.label_lines('en', 'param-labels', '10')
            self.assert_air('MASTER beside DRY', lang, master, dry, en_master, en_dry)
            self.assert_air('MIX beside DRY', lang, mix, dry, en_mix, en_dry)
            self.assert_air('MASTER over MIX', lang, master, mix, en_master, en_mix, stacked=True)
            on, off = self.label_lines(lang, 'param-labels', '6')
            en_on, en_off = self.label_lines('en', 'param-labels', '6')
            self.assert_air('ON over OFF', lang, on, off, en_on, en_off, stacked=True)

    def test_value_names_keep_their_air_in_the_selection_frame(self):
        """The frame around the chosen value is a 2-unit stroke on its rectangle."""
        cx, cy = FULL[2] / 2.0, FULL[3] / 2.0
        for p, rects in STATE_RECTS.items():
            for v, (x, y, w, h) in enumerate(rects):
                offset = (x + w / 2.0 - cx, y + h / 2.0 - cy)
                sides = [(x - 1, y - 1, x + 1, y + h + 1), (x + w - 1, y - 1, x + w + 1, y + h + 1)]
                ends = [(x - 1, y - 1, x + w + 1, y + 1), (x - 1, y + h - 1, x + w + 1, y + h + 1)]
                english = ink_bounds(self.doc['param-string-translations'][str(p)][str(v)]['en'][0])
                english = (english[0] + offset[0], english[1] + offset[1], english[2] + offset[0], english[3] + offset[1])
                for lang in OFFERED:
                    b = ink_bounds(self.overlay['param-string-translations'][str(p)][str(v)][lang][0])
                    b = (b[0] + offset[0], b[1] + offset[1], b[2] + offset[0], b[3] + offset[1])
                    for side in sides:
                        self.assert_air('value %s of %s beside its frame' % (v, p), lang, b, side, english, side)
                    for end in ends:
                        self.assert_air('value %s of %s in its frame' % (v, p), lang, b, end, english, end, stacked=True)

    def test_value_names_fit_their_rectangles_when_centred(self):
        cx, cy = FULL[2] / 2.0, FULL[3] / 2.0
        for p, values in self.overlay['param-string-translations'].items():
            i = int(p)
            for v, langs in values.items():
                if i in STATE_RECTS:
                    r = STATE_RECTS[i][int(v)]
                    w, h = round(r[2]), round(r[3])
                else:
                    w, h = BODY_RECTS[i][2], BODY_RECTS[i][3]
                for lang, (el,) in langs.items():
                    with self.subTest(param=p, value=v, lang=lang):
                        b = ink_bounds(el)
                        self.assertTrue(inside(b, (cx - w / 2.0, cy - h / 2.0, w, h)), (b, w, h))
                        self.assertAlmostEqual((b[0] + b[2]) / 2.0, cx, delta=2.0)
                        self.assertAlmostEqual((b[1] + b[3]) / 2.0, cy, delta=2.0)

    def test_contrast_in_both_themes(self):
        contrast = Contrast()
        contrast.doc = self.doc
        for lang in OFFERED:
            for theme in ('default', 'dark'):
                surf = contrast.background(theme)
                for el in self.overlay['clump-labels'][lang]:
                    with self.subTest(lang=lang, theme=theme, tag=el.get('tag')):
                        contrast.check(el, theme, surf)
                for p, langs in self.overlay['param-labels'].items():
                    psurf = contrast.background(theme, int(p))
                    for el in langs[lang]:
                        with self.subTest(lang=lang, theme=theme, param=p, tag=el.get('tag')):
                            contrast.check(el, theme, psurf, CONTROL_BOUNDS[int(p)][:2])


if __name__ == '__main__':
    RES = sys.argv.pop(1)
    unittest.main(verbosity=2)
