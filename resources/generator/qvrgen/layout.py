"""The editor's fixed geometry that the artwork is built around.

All rectangles are (x, y, width, height) in the editor's unscaled space of
622 x 346 units. Control bounds are absolute; a control's track is relative to
its bounds, and so is every drawing that the control paints (its background and
label drawings are painted on a canvas whose origin is the control's top-left).
"""

WIDTH, HEIGHT = 622, 346
MAIN = (0, 0, 440, 294)
MAIN_TOOLBAR = (0, 294, 440, 30)
BANNER = (0, 324, 440, 22)
SIDEBAR = (440, 0, 62, 346)
ADVANCED = (502, 0, 120, 346)


class Control:
    def __init__(self, index, name, bounds, track, kind, light, dark, radius,
                 value_rects=(), marks=(), horizontal=False, handle=0):
        self.index = index
        self.name = name
        self.bounds = bounds
        self.track = track          # relative to bounds
        self.kind = kind            # 'slider', 'toggle', 'switch', 'indexed', 'number'
        self.light = light
        self.dark = dark
        self.radius = radius
        self.value_rects = value_rects  # absolute
        self.marks = marks          # (value, start, end) along the drag axis, relative
        self.horizontal = horizontal
        self.handle = handle        # slider handle width

    def local(self, rect):
        """An absolute rectangle in this control's coordinates."""
        return (rect[0] - self.bounds[0], rect[1] - self.bounds[1], rect[2], rect[3])


TEAL = (0, 136, 150)
TEAL_DARK = (7, 130, 142)
TEAL_LIGHT = (114, 201, 214)
WHITE = (255, 255, 255)

CONTROLS = [
    Control(0, 'Master On/Off', (445, 161, 52, 52), (3, 3, 46, 46), 'indexed', WHITE, WHITE, 23,
            value_rects=((448, 164, 46, 46), (448, 164, 46, 46))),
    Control(1, 'Filter Type', (0, 0, 250, 36), (20, 4, 210, 28), 'toggle', TEAL, TEAL_LIGHT, 2,
            value_rects=((24, 7, 41.5, 22), (71.5, 7, 41.5, 22), (119, 7, 41.5, 22), (184.5, 7, 41.5, 22))),
    Control(2, 'Filter Freq', (0, 36, 190, 68), (25, 0, 140, 58), 'slider', TEAL, TEAL_DARK, 4,
            marks=((20, 17, 33), (20000, 157, 173)), horizontal=True, handle=43),
    Control(3, 'Filter Slope', (0, 104, 190, 68), (25, 0, 140, 58), 'slider', TEAL, TEAL_DARK, 4,
            marks=((6, 17, 33), (96, 157, 173)), horizontal=True, handle=39),
    Control(4, 'Filter Resonance', (0, 172, 190, 68), (25, 0, 140, 58), 'slider', TEAL, TEAL_DARK, 4,
            marks=((0, 17, 33), (18, 157, 173)), horizontal=True, handle=39),
    Control(5, 'Filter Mix', (190, 36, 60, 204), (8, 18, 50, 153), 'slider', TEAL, TEAL_DARK, 4,
            marks=((0, 163, 179), (100, 10, 26), (50, 86.5, 102.5), (25, 124.75, 140.75), (75, 48.25, 64.25)),
            handle=33),
    Control(6, 'Lim/Sat On/Off', (250, 0, 126, 36), (107, 1, 17, 34), 'switch', TEAL, TEAL_DARK, 6,
            value_rects=((357, 16.5, 17, 17), (357, 3.5, 17, 17))),
    Control(7, 'Lim/Sat Threshold', (250, 92, 63, 148), (14, 18, 49, 97), 'slider', TEAL, TEAL_DARK, 4,
            marks=((-36, 107, 123), (0, 10, 26), (-24, 74.666664, 90.666664), (-12, 42.333332, 58.333332)),
            handle=44),
    Control(8, 'Lim/Sat Color', (313, 92, 63, 148), (2, 18, 61, 97), 'slider', TEAL, TEAL_DARK, 4,
            marks=((0, 107, 123), (200, 10, 26), (100, 58.5, 74.5), (50, 82.75, 98.75), (150, 34.25, 50.25)),
            handle=33),
    Control(9, 'Output Gain', (376, 36, 64, 204), (13, 18, 51, 168), 'slider', (46, 78, 78), TEAL, 4,
            marks=((-24, 178, 194), (12, 10, 26), (0, 66, 82), (-12, 122, 138)), handle=44),
    Control(10, 'Master Mix', (0, 240, 440, 54), (100, 0, 260, 54), 'slider', TEAL, TEAL_DARK, 4,
            marks=((0, 92, 108), (100, 352, 368), (50, 222, 238), (25, 157, 173), (75, 287, 303)),
            horizontal=True, handle=33),
    Control(11, 'Lim/Sat Auto Gain', (502, 0, 120, 102), (12, 26, 96, 26), 'number', TEAL, TEAL_LIGHT, 4,
            horizontal=True),
    Control(12, 'Lim/Sat Stereo Link', (502, 108, 120, 100), (14, 24, 92, 28), 'toggle', TEAL, TEAL_LIGHT, 2,
            value_rects=((520, 135, 39, 22), (565, 135, 39, 22))),
    Control(13, 'HQ Mode', (506, 324, 30, 22), (0, 2, 30, 18), 'indexed', WHITE, WHITE, 1,
            value_rects=((506, 326, 30, 18), (506, 326, 30, 18))),
    Control(14, 'Filter Glide Time', (502, 216, 120, 102), (12, 26, 96, 26), 'number', TEAL, TEAL_LIGHT, 4,
            horizontal=True),
    Control(15, 'Reset Meters', (534, 324, 26, 22), (0, 2, 26, 18), 'indexed', WHITE, WHITE, 1,
            value_rects=((534, 326, 26, 18), (534, 326, 26, 18))),
    Control(16, 'Preprocess Input Gain', (284, 324, 42, 21), (3, 3, 36, 15), 'number', WHITE, WHITE, 0),
    Control(17, 'Postprocess Output Gain', (326, 324, 42, 21), (3, 3, 36, 15), 'number', WHITE, WHITE, 0),
]

# Hairlines the labels keep their distance from (x, y, width, height).
DIVIDERS = {
    'filter | lim/sat': (249.5, 0, 1, 240),
    'lim/sat | output': (375.5, 0, 1, 240),
    'filter rows | mix': (189.5, 44, 1, 188),
    'icons | trims': (207.5, 329, 1, 12),
}

# The Lim/Sat switch's slot (its background drawing), beside its ON and OFF.
SWITCH_SLOT = (356.5, 2.5, 18, 31)

# The advanced pane's cards (top, height): rounded frames 109 wide at x = 507.5.
CARDS = {11: (5, 93), 12: (112, 92), 14: (220, 94)}
CARD_X, CARD_WIDTH = 507.5, 109

# Value names of the switch and choice parameters, in value order.
VALUE_NAMES = {
    0: ('Off', 'On'),
    1: ('LO', 'HI', 'BP', 'Off'),
    12: ('Off', 'On'),
    13: ('Off', 'On'),
    15: ('Off', 'On'),
}

# Meter and graph areas drawn by the sketches over the background.
SKETCHES = {
    'mix': (190, 36, 60, 204),
    'gr_history': (250, 36, 126, 56),
    'sidechain': (250, 92, 63, 148),
    'output': (376, 36, 64, 204),
    'response': (444, 54, 54, 64),
}
# Each bar runs along its slider's track line, under the handle.
METER_BARS = {
    'mix': (219, 54, 8, 153),
    'sidechain': (284.5, 110, 8, 97),
    'input': (406.5, 54, 8, 168),
    'output': (414.5, 54, 8, 168),
}

# Toolbar and task-button elements: id -> (x, y, w, h, glyph size, kind).
ELEMENTS = {
    3: (440, 0, 62, 62, 62, 0), 2: (444, 306, 54, 38, 46, 0), 0: (451, 224, 40, 40, 26, 0),
    4: (5, 294, 25, 30, 13, 1), 5: (30, 294, 25, 30, 13, 1), 6: (60, 294, 25, 30, 15, 1),
    7: (85, 294, 266, 30, 13, 1), 8: (351, 294, 25, 30, 15, 1), 9: (380, 297, 21, 24, 15, 1),
    10: (401, 297, 14, 24, 15, 1), 11: (415, 297, 21, 24, 15, 1),
    12: (86, 324, 19, 22, 14, 2), 13: (105, 324, 19, 22, 14, 2), 14: (124, 324, 19, 22, 14, 2),
    16: (143, 324, 19, 22, 14, 2), 15: (162, 324, 19, 22, 14, 2), 19: (181, 324, 19, 22, 14, 2),
    18: (388, 324, 24, 22, 14, 2), 17: (412, 324, 24, 22, 14, 2),
}


def control(index):
    return CONTROLS[index]
