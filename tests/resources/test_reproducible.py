#!/usr/bin/env python3
"""Generating the resources twice, in different folders, time zones and
locales, gives the same bytes, and the same bytes as the build produced.

usage: test_reproducible.py <generator script> <resources folder of the build>
"""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = None
BUILT = None
FILES = ['LMDrawing.json.gz', 'QvrNumbersCompressed.ttf', 'PluginSymbols.otf', 'CustomEmbedFont.ttf',
         '0031_i18n.gz', 'TextVariable.ttf', 'TextSecondary.ttf', 'FontLicenses.txt']


def generate(out, tz, lang):
    env = dict(os.environ, TZ=tz, LANG=lang, LC_ALL=lang, PYTHONHASHSEED='random',
               PYTHONDONTWRITEBYTECODE='1')
    subprocess.run([sys.executable, SCRIPT, 'resources', out], check=True, env=env)


def read(folder, name):
    with open(os.path.join(folder, name), 'rb') as f:
        return f.read()


class Reproducible(unittest.TestCase):
    def test_same_bytes_every_time(self):
        with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
            generate(a, 'UTC', 'C.UTF-8')
            generate(os.path.join(b, 'deeper folder'), 'Pacific/Auckland', 'C.UTF-8')
            for name in FILES:
                with self.subTest(file=name):
                    first = read(a, name)
                    self.assertTrue(first)
                    self.assertEqual(first, read(os.path.join(b, 'deeper folder'), name))
                    self.assertEqual(first, read(BUILT, name), 'differs from the build output')


if __name__ == '__main__':
    SCRIPT, BUILT = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    unittest.main(verbosity=2)
