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
            ('bg', len(d['bg']), 31),
            ('bg-adv', len(d['bg-adv']), 7),
            ('clump-labels en', len(d['clump-labels']['en']), 1),
            ('clump-labels-adv en', len(d['clump-labels-adv']['en']), 0),
            ('param-labels', sum(len(v.get('en', [])) for v in d['param-labels'].values()), 12),
            ('param-bgs', sum(len(v) for v in d['param-bgs'].values()), 32),
            ('param-string-translations',
             sum(len(l) for v in d['param-string-translations'].values() for x in v.values() for l in x.values()),
             12),
            ('all', len(elements_of(d)), 95),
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
        (el,) = self.doc['clump-labels']['en']
        for pts in contours(el):
            b = (min(p[0] for p in pts), min(p[1] for p in pts), max(p[0] for p in pts), max(p[1] for p in pts))
            with self.subTest(contour=b):
                self.assertTrue(any(inside(b, r) for r in GROUP_LABEL_AREAS), b)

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
                    elif table == 'clump-labels' or lang in ('ar', 'ko', 'ja', 'zh-Hans', 'zh-Hant'):
                        # OUTPUT has a word of its own in every language, and no letter of
                        # these scripts is a Latin one
                        self.assertNotEqual(arr[0]['sk_pts'], english[0]['sk_pts'])

    def test_labels_stay_inside_their_controls_and_group_areas(self):
        for p, per in self.overlay['param-labels'].items():
            w, h = CONTROL_BOUNDS[int(p)][2:]
            for lang, arr in per.items():
                for el in arr:
                    with self.subTest(param=p, lang=lang, tag=el.get('tag')):
                        self.assertTrue(inside(ink_bounds(el), (0, 0, w, h), tol=0.01), ink_bounds(el))
        for lang, (el,) in self.overlay['clump-labels'].items():
            for b in contour_boxes(el):
                with self.subTest(lang=lang, contour=b):
                    self.assertTrue(any(inside(b, r) for r in GROUP_LABEL_AREAS), b)

    def test_labels_that_share_a_place_do_not_touch(self):
        """LIM/SAT beside the switch's ON and OFF; MASTER MIX beside DRY."""
        for lang in OFFERED:
            (group,) = self.overlay['clump-labels'][lang]
            groups = contour_boxes(group)
            neighbours = contour_boxes(self.overlay['param-labels']['6'][lang][0], CONTROL_BOUNDS[6][:2])
            neighbours += contour_boxes(self.overlay['param-labels']['10'][lang][0], CONTROL_BOUNDS[10][:2])
            for a in groups:
                for b in neighbours:
                    with self.subTest(lang=lang, group=a, label=b):
                        self.assertFalse(overlaps(a, b))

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
                with self.subTest(lang=lang, theme=theme, what='group labels'):
                    contrast.check(self.overlay['clump-labels'][lang][0], theme, surf)
                for p, langs in self.overlay['param-labels'].items():
                    psurf = contrast.background(theme, int(p))
                    for el in langs[lang]:
                        with self.subTest(lang=lang, theme=theme, param=p, tag=el.get('tag')):
                            contrast.check(el, theme, psurf, CONTROL_BOUNDS[int(p)][:2])


if __name__ == '__main__':
    RES = sys.argv.pop(1)
    unittest.main(verbosity=2)
