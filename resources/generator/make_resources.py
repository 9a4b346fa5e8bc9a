#!/usr/bin/env python3
"""Builds the editor's resources into a folder.

    make_resources.py resources OUT   fonts, drawing data, translations overlay (from
                                      translations.tsv), text fonts, licences
    make_resources.py pictures OUT LAYERS
                                      PNG pictures of the design (reads OUT's resources and
                                      the layers the editor's code painted into LAYERS:
                                      layout-light.png, controls-light.png, and the same
                                      for dark, at scale 2)

Everything comes from this folder's sources and Debian's font packages, and the
same inputs give the same bytes.
"""

import argparse
import gzip
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from qvrgen import design, fonts, render  # noqa: E402
from qvrgen.textshape import INTER_VAR, NOTO_SANS  # noqa: E402

# The embedded resources, in the order of the plug-in's resource table.
EMBEDDED = ['LMDrawing.json.gz', 'QvrNumbersCompressed.ttf', 'PluginSymbols.otf', 'CustomEmbedFont.ttf']
OVERLAY = '0031_i18n.gz'
TEXT_FONT = 'TextVariable.ttf'
TEXT2_FONT = 'TextSecondary.ttf'
LICENSES = 'FontLicenses.txt'
PICTURES = ['editor-light.png', 'editor-dark.png', 'glyphs.png']

LICENSE_SOURCES = [
    ('Inter (text font; numbers font and custom embedded font derived from it)',
     '/usr/share/doc/fonts-inter-variable/copyright'),
    ('Noto Sans (second text font), Noto Music (sharp and flat signs) and Noto Sans Arabic\n'
     '(the Arabic labels of the translations overlay)',
     '/usr/share/doc/fonts-noto-core/copyright'),
    ('WenQuanYi Micro Hei (the Korean, Japanese and Chinese labels of the translations overlay)',
     '/usr/share/doc/fonts-wqy-microhei/copyright'),
]


def build_resources(out):
    os.makedirs(out, exist_ok=True)
    design.write(os.path.join(out, EMBEDDED[0]), os.path.join(out, OVERLAY))
    fonts.build_numbers(os.path.join(out, EMBEDDED[1]))
    fonts.build_symbols(os.path.join(out, EMBEDDED[2]))
    fonts.build_embed(os.path.join(out, EMBEDDED[3]))
    shutil.copyfile(INTER_VAR, os.path.join(out, TEXT_FONT))
    shutil.copyfile(NOTO_SANS, os.path.join(out, TEXT2_FONT))
    with open(os.path.join(out, LICENSES), 'w', encoding='utf-8') as f:
        f.write('Fonts shipped with Fenwa and their licences\n')
        f.write('===========================================\n\n')
        f.write('QvrNumbersCompressed.ttf, PluginSymbols.otf and CustomEmbedFont.ttf are modified\n'
                'versions of the fonts below, renamed as the SIL Open Font License asks; their icons\n'
                'and unit glyphs were drawn by Quaverly. TextVariable.ttf and TextSecondary.ttf are\n'
                'the unmodified Inter variable font and Noto Sans Regular.\n\n')
        for title, path in LICENSE_SOURCES:
            f.write('-' * 78 + '\n%s\n' % title + '-' * 78 + '\n')
            with open(path, encoding='utf-8') as src:
                f.write(src.read())
            f.write('\n')


def build_pictures(out, layers):
    with open(os.path.join(out, EMBEDDED[0]), 'rb') as f:
        doc = json.loads(gzip.decompress(f.read()))
    pic = render.EditorPicture(doc, os.path.join(out, EMBEDDED[1]), os.path.join(out, EMBEDDED[2]))
    for theme, picture in (('light', PICTURES[0]), ('dark', PICTURES[1])):
        pic.render(theme, os.path.join(out, picture), os.path.join(layers, 'layout-%s.png' % theme),
                   os.path.join(layers, 'controls-%s.png' % theme))
    render.glyph_sheet(os.path.join(out, EMBEDDED[1]), os.path.join(out, EMBEDDED[2]),
                       os.path.join(out, PICTURES[2]))


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('what', choices=['resources', 'pictures'])
    ap.add_argument('out')
    ap.add_argument('layers', nargs='?', help='for pictures: the painted layers')
    args = ap.parse_args(argv)
    if args.what == 'resources':
        build_resources(args.out)
    elif args.layers is None:
        ap.error('pictures needs the folder of painted layers')
    else:
        build_pictures(args.out, args.layers)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
