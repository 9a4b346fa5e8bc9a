#!/usr/bin/env python3
"""Checks the generated fonts: every code point the editor draws is mapped to a
real outline, the numbers face's 'tnum' and 'ss01' change its digits ('ss01'
to narrow tabular ones)
(shaped by HarfBuzz, independently of the generator), icons sit where the
editor centres text, families are renamed, and the text fonts have the axes
the editor asks for.

usage: test_fonts.py <resources folder>
"""

import json
import os
import subprocess
import sys
import unittest

from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont

RES = None

ICONS = [0xE104, 0xE110, 0xE111, 0xE113, 0xE114, 0xE118, 0xE11B, 0xE11C, 0xE11D, 0xE11E, 0xE11F,
         0xE120, 0xE207, 0xE208, 0xE238, 0xE23A, 0xE23B, 0xE80A, 0xE80B, 0xE80C, 0xE80D, 0xE906, 0xE907]
TICK = 0x2714
UNITS_GENERAL = [0xE800, 0xE801, 0xE802, 0xE803, 0xE804, 0xE805, 0xE806, 0xE808, 0xE809]
UNITS_SET1 = list(range(0xEB00, 0xEB07))
UNITS_SET2 = list(range(0xEC00, 0xEC07))
SHARP, FLAT = 0x266F, 0x266D
UNITS = UNITS_GENERAL + UNITS_SET1 + UNITS_SET2 + [SHARP, FLAT]
# number text: digits, signs, decimal point, the special-value words "Off" and
# "Min", typed note names (upper-cased), and the A/B buttons' letters
NUMBER_TEXT = [ord(c) for c in '0123456789+-.,% OffMinABCDEFG#']


def path(name):
    return os.path.join(RES, name)


def shape(font_file, text, features=''):
    out = subprocess.run(['hb-shape', '--font-file=' + font_file, '--output-format=json', '--no-glyph-names',
                          '--features=' + features, text],
                         check=True, capture_output=True, env=dict(os.environ, LC_ALL='C.UTF-8')).stdout
    return [(r['g'], r['ax']) for r in json.loads(out)]


def ink(font, cp):
    gs = font.getGlyphSet()
    name = font.getBestCmap()[cp]
    bp = BoundsPen(gs)
    gs[name].draw(bp)
    return bp.bounds, gs[name].width


class Coverage(unittest.TestCase):
    def test_every_code_point_has_an_outline(self):
        cases = [
            ('QvrNumbersCompressed.ttf', ICONS + [TICK] + UNITS + NUMBER_TEXT),
            ('PluginSymbols.otf', [ord('A'), ord('D')] + UNITS),
        ]
        for name, cps in cases:
            font = TTFont(path(name))
            cmap = font.getBestCmap()
            for cp in cps:
                with self.subTest(font=name, code_point='U+%04X' % cp):
                    self.assertIn(cp, cmap)
                    if cp != 0x20:
                        bounds, width = ink(font, cp)
                        self.assertIsNotNone(bounds, 'empty glyph')
                        self.assertGreater(width, 0)

    def test_unit_sets_are_distinct_glyphs(self):
        for name in ('QvrNumbersCompressed.ttf', 'PluginSymbols.otf'):
            cmap = TTFont(path(name)).getBestCmap()
            glyphs = [cmap[cp] for cp in UNITS]
            with self.subTest(font=name):
                self.assertEqual(len(set(glyphs)), len(glyphs))

    def test_outline_formats(self):
        self.assertIn('glyf', TTFont(path('QvrNumbersCompressed.ttf')))
        self.assertIn('CFF ', TTFont(path('PluginSymbols.otf')))
        embed = TTFont(path('CustomEmbedFont.ttf'))
        self.assertEqual([a.axisTag for a in embed['fvar'].axes], ['wght'])
        for cp in range(0x20, 0x7F):
            self.assertIn(cp, embed.getBestCmap())

    def test_every_table_decompiles(self):
        for name in ('QvrNumbersCompressed.ttf', 'PluginSymbols.otf', 'CustomEmbedFont.ttf'):
            with self.subTest(font=name):
                TTFont(path(name)).ensureDecompiled()


class Features(unittest.TestCase):
    def setUp(self):
        self.file = path('QvrNumbersCompressed.ttf')

    def test_tnum_makes_digits_tabular(self):
        plain = shape(self.file, '0123456789', 'kern')
        tab = shape(self.file, '0123456789', 'kern,tnum')
        self.assertNotEqual([g for g, _ in plain], [g for g, _ in tab])
        self.assertEqual(len({a for _, a in tab}), 1, 'all tabular digits share one advance')
        self.assertGreater(len({a for _, a in plain}), 1)

    def test_ss01_changes_digits(self):
        plain = shape(self.file, '0123456789', '')
        alt = shape(self.file, '0123456789', 'ss01')
        self.assertNotEqual([g for g, _ in plain], [g for g, _ in alt])

    def test_ss01_gives_narrow_tabular_digits(self):
        """Font id 5 (the narrow numbers) shapes with 'ss01' alone: its digits must
        share one advance, clearly narrower than the tabular digits of id 4, with
        or without 'tnum' in front, and every digit keeps its own glyph."""
        tabular = shape(self.file, '0123456789', 'kern,tnum')
        narrow = shape(self.file, '0123456789', 'ss01')
        self.assertEqual(len({a for _, a in narrow}), 1, 'all narrow digits share one advance')
        self.assertEqual(len({g for g, _ in narrow}), 10)
        ratio = narrow[0][1] / float(tabular[0][1])
        self.assertGreater(ratio, 0.75)
        self.assertLess(ratio, 0.9)
        for feats in ('ss01,tnum', 'ss01,pnum', 'kern,ss01'):
            with self.subTest(features=feats):
                self.assertEqual(shape(self.file, '0123456789', feats), narrow)
        # The ink is narrower too, not only the advance.
        font = TTFont(self.file)
        order = font.getGlyphOrder()
        gs = font.getGlyphSet()
        for (wide_g, _), (narrow_g, _) in zip(tabular, narrow):
            wide_pen, narrow_pen = BoundsPen(gs), BoundsPen(gs)
            gs[order[wide_g]].draw(wide_pen)
            gs[order[narrow_g]].draw(narrow_pen)
            wide_w = wide_pen.bounds[2] - wide_pen.bounds[0]
            narrow_w = narrow_pen.bounds[2] - narrow_pen.bounds[0]
            self.assertAlmostEqual(narrow_w / wide_w, ratio, delta=0.03)
            self.assertEqual(narrow_pen.bounds[1], wide_pen.bounds[1])
            self.assertEqual(narrow_pen.bounds[3], wide_pen.bounds[3])
        # Signs and the decimal point keep their widths.
        self.assertEqual([a for _, a in shape(self.file, '+-.', 'ss01')], [a for _, a in shape(self.file, '+-.', '')])

    def test_no_feature_reaches_an_icon(self):
        """Inter's alternates lived on private-use code points we use: after the
        move, no feature result may be one of our icons or unit glyphs."""
        font = TTFont(self.file)
        cmap = font.getBestCmap()
        ours = {font.getGlyphID(cmap[cp]) for cp in ICONS + UNITS + [TICK]}
        for feats in ('kern', 'kern,tnum', 'ss01', 'zero', 'case', 'pnum'):
            for text in ('0123456789', '+-.,%', 'OffMinAB'):
                with self.subTest(features=feats, text=text):
                    got = {g for g, _ in shape(self.file, text, feats)}
                    self.assertFalse(got & ours)

    def test_icons_map_to_their_own_glyphs(self):
        font = TTFont(self.file)
        cmap = font.getBestCmap()
        for cp in ICONS:
            with self.subTest(code_point='U+%04X' % cp):
                (g, _), = shape(self.file, chr(cp))
                self.assertEqual(font.getGlyphOrder()[g], cmap[cp])


class Metrics(unittest.TestCase):
    def test_icons_centred_on_the_cap_height_box(self):
        """Buttons centre a glyph's advance horizontally and the font's cap-height
        box vertically, so icons must be centred on both."""
        for name, cps in (('QvrNumbersCompressed.ttf', ICONS + [TICK]), ('PluginSymbols.otf', [ord('A'), ord('D')])):
            font = TTFont(path(name))
            em = font['head'].unitsPerEm
            cap = font['OS/2'].sCapHeight
            for cp in cps:
                (x0, y0, x1, y1), adv = ink(font, cp)
                with self.subTest(font=name, code_point='U+%04X' % cp):
                    self.assertAlmostEqual((y0 + y1) / 2.0, cap / 2.0, delta=0.08 * em)
                    self.assertAlmostEqual((x0 + x1) / 2.0, adv / 2.0, delta=0.08 * em)
                    self.assertLessEqual(y1 - y0, 0.9 * em)

    def test_families_renamed_and_licensed(self):
        for name in ('QvrNumbersCompressed.ttf', 'PluginSymbols.otf', 'CustomEmbedFont.ttf'):
            names = TTFont(path(name))['name']
            with self.subTest(font=name):
                family = names.getDebugName(1)
                self.assertTrue(family)
                for original in ('Inter', 'Noto'):
                    self.assertNotIn(original, family)
                    self.assertNotIn(original, names.getDebugName(6))
                self.assertIn('Open Font License', names.getDebugName(13))

    def test_text_fonts(self):
        text = TTFont(path('TextVariable.ttf'))
        axes = {a.axisTag: (a.minValue, a.maxValue) for a in text['fvar'].axes}
        # the text styles ask for weights 500 to 800 and slants -10 to 0
        self.assertLessEqual(axes['wght'][0], 500)
        self.assertGreaterEqual(axes['wght'][1], 800)
        self.assertLessEqual(axes['slnt'][0], -10)
        self.assertGreaterEqual(axes['slnt'][1], 0)
        second = TTFont(path('TextSecondary.ttf'))
        self.assertIn(ord('A'), second.getBestCmap())
        with open(path('FontLicenses.txt'), encoding='utf-8') as f:
            licences = f.read()
        # the full licence text, once for Inter's package and once for Noto's
        self.assertGreaterEqual(licences.count('The goals of the Open Font License (OFL)'), 2)


if __name__ == '__main__':
    RES = sys.argv.pop(1)
    unittest.main(verbosity=2)
