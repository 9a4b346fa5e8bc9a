"""Text set as outlines: HarfBuzz (the hb-shape tool) places the glyphs, fontTools
supplies their outlines at a variable-font location. Used for the drawing data's
labels and for the unit glyphs composed into our fonts.
"""

import json
import os
import subprocess

from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import DecomposingRecordingPen

from . import geometry as g

INTER_VAR = '/usr/share/fonts/truetype/inter-vf/Inter.var.ttf'
NOTO_MUSIC = '/usr/share/fonts/truetype/noto/NotoMusic-Regular.ttf'
NOTO_SANS = '/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf'

_HB_ENV = dict(os.environ, LC_ALL='C.UTF-8', LANG='C.UTF-8')


class TextFont:
    """One font file at one variation location, able to shape and outline text.

    script, language and direction are HarfBuzz's buffer properties (ISO 15924 script,
    BCP 47 language, 'ltr' or 'rtl'); face_index picks a face of a font collection.
    Right-to-left text comes back in visual order, so it is placed left to right like any
    other.
    """

    def __init__(self, path, location=None, face_index=0, script='Latn', language='en', direction='ltr'):
        self.path = path
        self.location = dict(location or {})
        self.face_index = face_index
        self.script = script
        self.language = language
        self.direction = direction
        self.font = TTFont(path, fontNumber=face_index) if path.endswith('.ttc') else TTFont(path)
        self.upem = self.font['head'].unitsPerEm
        self.order = self.font.getGlyphOrder()
        if 'fvar' in self.font:
            self.glyphs = self.font.getGlyphSet(location=self.location)
        else:
            self.glyphs = self.font.getGlyphSet()
        self.cap_height = self.font['OS/2'].sCapHeight
        self._cache = {}

    def shape(self, text, features='kern'):
        """Glyph ids with positions in font units: [(gid, x, y)], total advance."""
        key = (text, features)
        if key in self._cache:
            return self._cache[key]
        cmd = ['hb-shape', '--font-file=' + self.path, '--output-format=json', '--no-glyph-names',
               '--features=' + features, '--direction=' + self.direction, '--script=' + self.script,
               '--language=' + self.language]
        if self.face_index:
            cmd.append('--face-index=%d' % self.face_index)
        if self.location:
            cmd.append('--variations=' + ','.join('%s=%g' % kv for kv in sorted(self.location.items())))
        cmd.append(text)
        out = subprocess.run(cmd, check=True, capture_output=True, env=_HB_ENV).stdout
        x = 0
        placed = []
        for rec in json.loads(out):
            if rec['g'] == 0:
                raise ValueError('%s has no glyph for a character of %r' % (os.path.basename(self.path), text))
            placed.append((rec['g'], x + rec['dx'], rec['dy']))
            x += rec['ax']
        self._cache[key] = (placed, x)
        return placed, x

    def glyph_path(self, gid_or_name, m):
        """Outline of one glyph, transformed from font units (y-up) by m."""
        name = self.order[gid_or_name] if isinstance(gid_or_name, int) else gid_or_name
        rec = DecomposingRecordingPen(self.glyphs)
        self.glyphs[name].draw(rec)
        pen = g.PathPen(m)
        rec.replay(pen)
        return pen.path

    def advance(self, name):
        return self.glyphs[name].width

    def set_text(self, text, size, x, y, align='left', tracking=0.0, features='kern'):
        """Outlines of a line of text in y-down drawing space.

        size is the em size in drawing units, (x, y) the baseline anchor, align
        'left', 'center' or 'right' about x; tracking adds that many em between
        glyphs. Returns (path, width).
        """
        placed, adv = self.shape(text, features)
        s = size / float(self.upem)
        track = tracking * self.upem
        width_units = adv + track * max(0, len(placed) - 1)
        width = width_units * s
        if align == 'center':
            x0 = x - width / 2.0
        elif align == 'right':
            x0 = x - width
        else:
            x0 = x
        path = g.Path()
        for i, (gid, gx, gy) in enumerate(placed):
            ox = x0 + (gx + track * i) * s
            m = (s, 0.0, 0.0, -s, ox, y - gy * s)
            path.add(self.glyph_path(gid, m))
        return path, width

    def text_width(self, text, size, tracking=0.0, features='kern'):
        placed, adv = self.shape(text, features)
        return (adv + tracking * self.upem * max(0, len(placed) - 1)) * size / float(self.upem)
