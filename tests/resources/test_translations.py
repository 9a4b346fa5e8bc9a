#!/usr/bin/env python3
"""Checks the translations table and the rules the generator holds every translated line to:
every line of the English design has a row, a cell reads as English only where that is the
word of the language, and a line that would stand too small, be narrowed (Korean, Japanese,
Chinese) or crowd its neighbours stops the generator with the line's name.

usage: test_translations.py <resources/generator folder>
"""

import copy
import sys
import unittest

GENERATOR = None

# The cells that read as the English ones, each the word of its language: LIM/SAT is the same
# abbreviation in the Latin languages, COLOR is Spanish, MIN French and Italian; Traditional
# Chinese keeps ON and OFF where 開 and 關 would stand too small to be told apart.
SAME_AS_ENGLISH = {
    ('group/lim-sat', 'es'), ('group/lim-sat', 'pt'), ('group/lim-sat', 'fr'), ('group/lim-sat', 'it'),
    ('param/8/label', 'es'),
    ('param/14/min', 'fr'), ('param/14/min', 'it'),
    ('param/6/on', 'zh-Hant'), ('param/6/off', 'zh-Hant'), ('param/11/off', 'zh-Hant'),
}


def generator():
    from qvrgen import design, i18n
    return design, i18n


class Table(unittest.TestCase):
    def setUp(self):
        self.design, self.i18n = generator()
        self.builder = self.design.Builder()
        self.overlay = self.i18n.OverlayBuilder(self.builder)

    def test_every_line_of_the_design_has_a_row(self):
        self.overlay.check_table()
        for key in ('group/gain-reduction', 'group/trim-in', 'group/trim-out', 'param/11/off',
                    'param/14/min', 'param/14/tap'):
            self.assertIn(key, self.overlay.table)

    def test_a_cell_reads_as_english_only_where_that_is_the_languages_word(self):
        same = {(key, lang) for key, row in self.overlay.table.items() for lang in self.i18n.LANGUAGES
                if row[lang].casefold() == row['en'].casefold()}
        self.assertEqual(same, SAME_AS_ENGLISH)

    def test_a_changed_english_label_stops_the_generator(self):
        table = copy.deepcopy(self.overlay.table)
        table['group/trim-in']['en'] = 'INPUT TRIM'
        with self.assertRaisesRegex(ValueError, 'group/trim-in'):
            self.i18n.OverlayBuilder(self.builder, table).check_table()


class Rules(unittest.TestCase):
    """One language drawn from the real table with one cell or one script's size changed."""

    def setUp(self):
        self.design, self.i18n = generator()
        self.builder = self.design.Builder()
        self.layout = self.i18n.LabelLayout(self.builder)
        self.table = self.i18n.load_table()
        self.scripts = dict(self.i18n.SCRIPTS)

    def tearDown(self):
        self.i18n.SCRIPTS.clear()
        self.i18n.SCRIPTS.update(self.scripts)

    def place(self, lang, cells=(), size=None, role_sizes=None):
        table = copy.deepcopy(self.table)
        for key, text in cells:
            table[key][lang] = text
        if size is not None or role_sizes is not None:
            script = copy.copy(self.i18n.SCRIPTS[lang])
            if size is not None:
                script.size = size
            script.role_sizes = dict(role_sizes or {})
            self.i18n.SCRIPTS[lang] = script
        return self.i18n.OverlayBuilder(self.builder, table, self.layout).place(lang)

    def test_a_line_that_breaks_a_rule_stops_the_generator_naming_it(self):
        cases = [
            # (what, language, changed cells, script size, sizes by role, the message)
            ('a Japanese word wider than its room', 'ja', [('param/7/label', u'スレッショルド')], None, None,
             r'param/7/label in ja .* never narrowed, choose a shorter word'),
            ('a Chinese value name wider than its frame leaves room', 'zh-Hans', [('value/1/2', u'带通滤波')], None, None,
             r'value/1/2 in zh-Hans .* never narrowed'),
            ('a Latin word that needs more than a third off', 'es', [('param/10/dry', 'SECOSECOSECO')], None, None,
             r'param/10/dry in es .* shorten it'),
            ('Korean letters shorter than the capitals', 'ko', [], 0.7, None,
             r'in ko .* less than the English capitals'),
            ('an Arabic alef shorter than the capitals', 'ar', [], 0.9, {'GROUP': 0.9, 'VALUE': 0.9},
             r'in ar .* less than the English capitals'),
            ('two stacked Arabic lines that touch', 'ar', [], 1.25, {'GROUP': 1.3, 'VALUE': 1.05},
             r'group/(master|mix) in ar .* stands .* from (MIX|MASTER)'),
            # a side bearing is no reason for lines above one another to come nearer
            ('two stacked Arabic lines about a unit apart', 'ar', [], 1.25, {'GROUP': 1.08, 'VALUE': 1.05},
             r'group/(master|mix) in ar .* stands 1\.\d\d from (MIX|MASTER), less than the 1\.50'),
        ]
        for what, lang, cells, size, role_sizes, message in cases:
            with self.subTest(what):
                with self.assertRaisesRegex(ValueError, message):
                    self.place(lang, cells, size, role_sizes)
                self.tearDown()

    def test_a_long_latin_word_is_squeezed_and_keeps_its_air(self):
        # placed at all, so it keeps its air: the generator stops on a line that does not
        placed = self.place('es', [('param/7/label', u'UMBRAL LÍMITE')])
        self.assertLess(placed['param/7/label'].squeeze, 1.0)
        # SALIDA would need more than a third off beside the zoom-out button
        with self.assertRaisesRegex(ValueError, 'group/trim-out in es'):
            self.place('es', [('group/trim-out', 'SALIDA')])

    def test_a_neighbour_placed_first_gives_the_next_line_its_room(self):
        """DRY is placed before MASTER MIX: a wider DRY leaves the group label less room."""
        short = self.place('es', [('param/10/dry', 'SE')])['group/master']
        wide = self.place('es', [('param/10/dry', 'SECO')])['group/master']
        self.assertLess(wide.squeeze, short.squeeze)
        self.assertEqual(short.squeeze, 1.0)

    def test_every_language_of_the_table_keeps_every_rule(self):
        overlay = self.i18n.OverlayBuilder(self.builder, self.table, self.layout)
        for lang in self.i18n.LANGUAGES:
            with self.subTest(lang):
                overlay.place(lang)


if __name__ == '__main__':
    GENERATOR = sys.argv.pop(1)
    sys.path.insert(0, GENERATOR)
    unittest.main(verbosity=2)
