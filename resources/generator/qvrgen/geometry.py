"""Small vector-geometry kit for the generator: contours of line, quadratic and
cubic segments, the primitives our icons and drawings are built from (rounded
rectangles, circles, stroked lines and arcs), affine transforms, and output to
font pens, to Skia verb/point lists and to Cairo.

Shapes that overlap are emitted as separate contours of the same orientation:
every consumer (TrueType, CFF, Skia and Cairo) fills with the non-zero winding
rule, so overlaps render as a union without a boolean step. A contour of the
opposite orientation placed inside a single-covered area cuts a hole.

Coordinates are y-down (drawing space) unless a caller flips them.
"""

import math

KAPPA = 0.5522847498307936  # cubic control distance for a quarter circle


class Contour:
    """One closed contour: a start point and a list of segments.

    Segments are ('L', p), ('Q', c, p) or ('C', c1, c2, p) with p the end point.
    """

    def __init__(self, start):
        self.start = (float(start[0]), float(start[1]))
        self.segs = []

    def line_to(self, p):
        self.segs.append(('L', _pt(p)))
        return self

    def quad_to(self, c, p):
        self.segs.append(('Q', _pt(c), _pt(p)))
        return self

    def cubic_to(self, c1, c2, p):
        self.segs.append(('C', _pt(c1), _pt(c2), _pt(p)))
        return self

    def end(self):
        return self.segs[-1][-1] if self.segs else self.start

    def points(self):
        """Every on- and off-curve point, in order (start included)."""
        out = [self.start]
        for s in self.segs:
            out.extend(s[1:])
        return out

    def transformed(self, m):
        c = Contour(apply(m, self.start))
        for s in self.segs:
            c.segs.append((s[0],) + tuple(apply(m, p) for p in s[1:]))
        return c

    def flatten(self, steps=8):
        """Polyline approximation (for areas, bounds of curves, hit tests)."""
        pts = [self.start]
        cur = self.start
        for s in self.segs:
            if s[0] == 'L':
                pts.append(s[1])
            elif s[0] == 'Q':
                c, p = s[1], s[2]
                for i in range(1, steps + 1):
                    t = i / steps
                    a = (1 - t) ** 2
                    b = 2 * (1 - t) * t
                    d = t * t
                    pts.append((a * cur[0] + b * c[0] + d * p[0], a * cur[1] + b * c[1] + d * p[1]))
            else:
                c1, c2, p = s[1], s[2], s[3]
                for i in range(1, steps + 1):
                    t = i / steps
                    a = (1 - t) ** 3
                    b = 3 * (1 - t) ** 2 * t
                    c = 3 * (1 - t) * t * t
                    d = t ** 3
                    pts.append((a * cur[0] + b * c1[0] + c * c2[0] + d * p[0],
                                a * cur[1] + b * c1[1] + c * c2[1] + d * p[1]))
            cur = s[-1]
        return pts

    def area(self):
        """Signed area; positive when the contour turns clockwise in y-down space."""
        pts = self.flatten()
        a = 0.0
        for i in range(len(pts)):
            x0, y0 = pts[i]
            x1, y1 = pts[(i + 1) % len(pts)]
            a += x0 * y1 - x1 * y0
        return a / 2.0

    def reversed(self):
        pts_end = [self.start] + [s[-1] for s in self.segs]
        c = Contour(pts_end[-1])
        for i in range(len(self.segs) - 1, -1, -1):
            s = self.segs[i]
            target = pts_end[i]
            if s[0] == 'L':
                c.segs.append(('L', target))
            elif s[0] == 'Q':
                c.segs.append(('Q', s[1], target))
            else:
                c.segs.append(('C', s[2], s[1], target))
        # drop a closing line back onto the start point, if the reversal made one
        if c.segs and c.segs[-1][0] == 'L' and _near(c.segs[-1][1], c.start):
            c.segs.pop()
        return c

    def oriented(self, clockwise=True):
        a = self.area()
        if (a >= 0) == clockwise:
            return self
        return self.reversed()


class Path:
    """A list of contours, filled with the non-zero winding rule."""

    def __init__(self, contours=None):
        self.contours = list(contours or [])

    def add(self, other):
        if isinstance(other, Contour):
            self.contours.append(other)
        else:
            self.contours.extend(other.contours)
        return self

    def __add__(self, other):
        return Path(self.contours).add(other)

    def transformed(self, m):
        return Path([c.transformed(m) for c in self.contours])

    def oriented(self, clockwise=True):
        return Path([c.oriented(clockwise) for c in self.contours])

    def reversed(self):
        return Path([c.reversed() for c in self.contours])

    def bounds(self):
        xs, ys = [], []
        for c in self.contours:
            for p in c.flatten():
                xs.append(p[0])
                ys.append(p[1])
        if not xs:
            return (0.0, 0.0, 0.0, 0.0)
        return (min(xs), min(ys), max(xs), max(ys))

    def empty(self):
        return not self.contours

    # -- output --------------------------------------------------------------
    def draw(self, pen):
        """Draws into a fontTools pen (moveTo/lineTo/qCurveTo/curveTo/closePath)."""
        for c in self.contours:
            pen.moveTo(c.start)
            for s in c.segs:
                if s[0] == 'L':
                    pen.lineTo(s[1])
                elif s[0] == 'Q':
                    pen.qCurveTo(s[1], s[2])
                else:
                    pen.curveTo(s[1], s[2], s[3])
            pen.closePath()

    def to_sk(self, ndigits=2):
        """Skia verbs (0 move, 1 line, 2 quad, 4 cubic, 5 close) and points."""
        verbs, pts = [], []

        def r(p):
            return [_num(p[0], ndigits), _num(p[1], ndigits)]

        for c in self.contours:
            verbs.append(0)
            pts.append(r(c.start))
            for s in c.segs:
                verbs.append({'L': 1, 'Q': 2, 'C': 4}[s[0]])
                pts.extend(r(p) for p in s[1:])
            verbs.append(5)
        return verbs, pts

    def to_cairo(self, ctx):
        for c in self.contours:
            ctx.move_to(*c.start)
            cur = c.start
            for s in c.segs:
                if s[0] == 'L':
                    ctx.line_to(*s[1])
                elif s[0] == 'Q':
                    q, p = s[1], s[2]
                    c1 = (cur[0] + 2.0 / 3.0 * (q[0] - cur[0]), cur[1] + 2.0 / 3.0 * (q[1] - cur[1]))
                    c2 = (p[0] + 2.0 / 3.0 * (q[0] - p[0]), p[1] + 2.0 / 3.0 * (q[1] - p[1]))
                    ctx.curve_to(c1[0], c1[1], c2[0], c2[1], p[0], p[1])
                else:
                    ctx.curve_to(*s[1], *s[2], *s[3])
                cur = s[-1]
            ctx.close_path()


class PathPen:
    """A fontTools-style pen that records into a Path (glyph outlines to drawings)."""

    def __init__(self, transform=None):
        self.path = Path()
        self.m = transform or IDENTITY
        self._cur = None

    def _t(self, p):
        return apply(self.m, p)

    def moveTo(self, p):
        self._cur = Contour(self._t(p))
        self._start = p

    def lineTo(self, p):
        self._cur.line_to(self._t(p))

    def qCurveTo(self, *pts):
        # TrueType implied on-curve points between consecutive off-curve points
        if pts[-1] is None:
            raise ValueError('closed quadratic contours without on-curve points are not supported')
        offs, on = pts[:-1], pts[-1]
        if not offs:
            self.lineTo(on)
            return
        for i, c in enumerate(offs):
            if i + 1 < len(offs):
                n = offs[i + 1]
                mid = ((c[0] + n[0]) / 2.0, (c[1] + n[1]) / 2.0)
                self._cur.quad_to(self._t(c), self._t(mid))
            else:
                self._cur.quad_to(self._t(c), self._t(on))

    def curveTo(self, *pts):
        if len(pts) != 3:
            raise ValueError('poly-cubic curves are not supported')
        self._cur.cubic_to(self._t(pts[0]), self._t(pts[1]), self._t(pts[2]))

    def closePath(self):
        if self._cur is not None:
            if self._cur.segs and self._cur.segs[-1][0] == 'L' and _near(self._cur.segs[-1][1], self._cur.start):
                self._cur.segs.pop()
            if self._cur.segs:
                self.path.add(self._cur)
        self._cur = None

    endPath = closePath

    def addComponent(self, glyphName, transformation):
        raise NotImplementedError('decompose components before drawing into a PathPen')


# -- affine transforms (a, b, c, d, e, f): x' = a x + c y + e, y' = b x + d y + f --
IDENTITY = (1.0, 0.0, 0.0, 1.0, 0.0, 0.0)


def apply(m, p):
    a, b, c, d, e, f = m
    return (a * p[0] + c * p[1] + e, b * p[0] + d * p[1] + f)


def concat(m1, m2):
    """The transform that applies m2 first, then m1."""
    a1, b1, c1, d1, e1, f1 = m1
    a2, b2, c2, d2, e2, f2 = m2
    return (a1 * a2 + c1 * b2, b1 * a2 + d1 * b2,
            a1 * c2 + c1 * d2, b1 * c2 + d1 * d2,
            a1 * e2 + c1 * f2 + e1, b1 * e2 + d1 * f2 + f1)


def translate(dx, dy):
    return (1.0, 0.0, 0.0, 1.0, float(dx), float(dy))


def scale(sx, sy=None):
    return (float(sx), 0.0, 0.0, float(sy if sy is not None else sx), 0.0, 0.0)


def rotate(deg, cx=0.0, cy=0.0):
    r = math.radians(deg)
    co, si = math.cos(r), math.sin(r)
    return concat(translate(cx, cy), concat((co, si, -si, co, 0.0, 0.0), translate(-cx, -cy)))


# -- primitives ------------------------------------------------------------
def rect(x, y, w, h):
    c = Contour((x, y))
    c.line_to((x + w, y)).line_to((x + w, y + h)).line_to((x, y + h))
    return Path([c])


def rrect(x, y, w, h, r):
    r = max(0.0, min(r, w / 2.0, h / 2.0))
    if r <= 0:
        return rect(x, y, w, h)
    k = r * KAPPA
    c = Contour((x + r, y))
    c.line_to((x + w - r, y))
    c.cubic_to((x + w - r + k, y), (x + w, y + r - k), (x + w, y + r))
    c.line_to((x + w, y + h - r))
    c.cubic_to((x + w, y + h - r + k), (x + w - r + k, y + h), (x + w - r, y + h))
    c.line_to((x + r, y + h))
    c.cubic_to((x + r - k, y + h), (x, y + h - r + k), (x, y + h - r))
    c.line_to((x, y + r))
    c.cubic_to((x, y + r - k), (x + r - k, y), (x + r, y))
    _drop_degenerate(c)
    return Path([c])


def circle(cx, cy, r):
    k = r * KAPPA
    c = Contour((cx, cy - r))
    c.cubic_to((cx + k, cy - r), (cx + r, cy - k), (cx + r, cy))
    c.cubic_to((cx + r, cy + k), (cx + k, cy + r), (cx, cy + r))
    c.cubic_to((cx - k, cy + r), (cx - r, cy + k), (cx - r, cy))
    c.cubic_to((cx - r, cy - k), (cx - k, cy - r), (cx, cy - r))
    return Path([c])


def ring(cx, cy, r, w):
    """A circle stroked with width w (outer ink, inner hole)."""
    outer = circle(cx, cy, r + w / 2.0).oriented(True)
    inner = circle(cx, cy, r - w / 2.0).oriented(False)
    return outer + inner


def rrect_frame(x, y, w, h, r, sw):
    """A rounded rectangle stroked with width sw, centred on its edge."""
    h2 = sw / 2.0
    outer = rrect(x - h2, y - h2, w + sw, h + sw, r + h2).oriented(True)
    inner = rrect(x + h2, y + h2, w - sw, h - sw, max(0.0, r - h2)).oriented(False)
    return outer + inner


def polygon(points):
    c = Contour(points[0])
    for p in points[1:]:
        c.line_to(p)
    return Path([c.oriented(True)])


def _arc_segments(c, cx, cy, r, a0, a1):
    """Appends cubic arcs from angle a0 to a1 (degrees, y-down: clockwise positive)."""
    sweep = a1 - a0
    n = max(1, int(math.ceil(abs(sweep) / 90.0 - 1e-9)))
    step = math.radians(sweep / n)
    k = 4.0 / 3.0 * math.tan(step / 4.0)
    t = math.radians(a0)
    for _ in range(n):
        t2 = t + step
        p0 = (cx + r * math.cos(t), cy + r * math.sin(t))
        p3 = (cx + r * math.cos(t2), cy + r * math.sin(t2))
        c1 = (p0[0] - k * r * math.sin(t), p0[1] + k * r * math.cos(t))
        c2 = (p3[0] + k * r * math.sin(t2), p3[1] - k * r * math.cos(t2))
        c.cubic_to(c1, c2, p3)
        t = t2


def pie(cx, cy, r, a0, a1):
    c = Contour((cx, cy))
    c.line_to((cx + r * math.cos(math.radians(a0)), cy + r * math.sin(math.radians(a0))))
    _arc_segments(c, cx, cy, r, a0, a1)
    return Path([c.oriented(True)])


def arc_stroke(cx, cy, r, a0, a1, w, caps='round'):
    """A circular arc from a0 to a1 degrees (y-down, clockwise positive) stroked with width w."""
    ro, ri = r + w / 2.0, r - w / 2.0

    def at(rad, a):
        return (cx + rad * math.cos(math.radians(a)), cy + rad * math.sin(math.radians(a)))

    c = Contour(at(ro, a0))
    _arc_segments(c, cx, cy, ro, a0, a1)
    if caps == 'round':
        e = at(r, a1)
        _arc_segments(c, e[0], e[1], w / 2.0, a1, a1 + (180 if a1 >= a0 else -180))
    else:
        c.line_to(at(ri, a1))
    _arc_segments(c, cx, cy, ri, a1, a0)
    if caps == 'round':
        s = at(r, a0)
        _arc_segments(c, s[0], s[1], w / 2.0, a0 + (180 if a1 >= a0 else -180), a0 + (360 if a1 >= a0 else -360))
    _drop_degenerate(c)
    return Path([c.oriented(True)])


def stroke(points, w, caps='round', join='round', closed=False):
    """Outline of a polyline stroked with width w.

    Joins are 'round' or 'miter'; caps 'round', 'butt' or 'square'. The outline is
    one contour (plus, for a closed polyline, an inner hole), so it needs no
    boolean union.
    """
    pts = [(float(x), float(y)) for x, y in points]
    if closed:
        if _near(pts[0], pts[-1]):
            pts = pts[:-1]
        left = _offset_side(pts + pts[:2], w / 2.0, join)[1:-1]
        right = _offset_side(list(reversed(pts + pts[:2])), w / 2.0, join)[1:-1]
        outer = polygon_path(left)
        inner = polygon_path(right)
        a, b = outer.contours[0], inner.contours[0]
        if abs(a.area()) < abs(b.area()):
            a, b = b, a
        return Path([a.oriented(True), b.oriented(False)])
    h = w / 2.0
    left = _offset_side(pts, h, join)
    right = _offset_side(list(reversed(pts)), h, join)
    c = Contour(left[0])
    _emit_side(c, left)
    _emit_cap(c, pts[-1], pts[-2], h, caps)
    c.line_to(right[0])
    _emit_side(c, right)
    _emit_cap(c, pts[0], pts[1], h, caps)
    _drop_degenerate(c)
    return Path([c.oriented(True)])


def polygon_path(items):
    c = Contour(items[0] if not isinstance(items[0], list) else items[0][0])
    _emit_side(c, items)
    return Path([c])


def _emit_side(c, items):
    first = True
    for it in items:
        if isinstance(it, list):  # a round join: list of cubic segments
            for seg in it[1:]:
                c.cubic_to(*seg)
            first = False
            continue
        if first:
            first = False
            if _near(it, c.end()):
                continue
        c.line_to(it)


def _emit_cap(c, end, prev, h, caps):
    dx, dy = end[0] - prev[0], end[1] - prev[1]
    ln = math.hypot(dx, dy)
    ux, uy = dx / ln, dy / ln
    nx, ny = uy, -ux  # left normal (y-down) of the direction of travel
    if caps == 'round':
        a = math.degrees(math.atan2(ny, nx))
        _arc_segments(c, end[0], end[1], h, a, a + 180)
    elif caps == 'square':
        c.line_to((end[0] + nx * h + ux * h, end[1] + ny * h + uy * h))
        c.line_to((end[0] - nx * h + ux * h, end[1] - ny * h + uy * h))


def _offset_side(pts, h, join):
    """Offset points on the left side (y-down) of a polyline walked forward."""
    out = []
    n = len(pts)
    for i in range(n):
        p = pts[i]
        if i == 0 or i == n - 1:
            q = pts[1] if i == 0 else pts[n - 2]
            dx, dy = (q[0] - p[0], q[1] - p[1]) if i == 0 else (p[0] - q[0], p[1] - q[1])
            ln = math.hypot(dx, dy)
            nx, ny = dy / ln, -dx / ln
            out.append((p[0] + nx * h, p[1] + ny * h))
            continue
        a, b = pts[i - 1], pts[i + 1]
        d1 = (p[0] - a[0], p[1] - a[1])
        d2 = (b[0] - p[0], b[1] - p[1])
        l1, l2 = math.hypot(*d1), math.hypot(*d2)
        n1 = (d1[1] / l1, -d1[0] / l1)
        n2 = (d2[1] / l2, -d2[0] / l2)
        cross = d1[0] * d2[1] - d1[1] * d2[0]
        outer = cross > 0  # in y-down space a positive cross product turns right: left is outside
        if abs(cross) < 1e-9:
            out.append((p[0] + n1[0] * h, p[1] + n1[1] * h))
            continue
        p1 = (p[0] + n1[0] * h, p[1] + n1[1] * h)
        p2 = (p[0] + n2[0] * h, p[1] + n2[1] * h)
        if not outer:
            out.append(_intersect(p1, d1, p2, d2))
        elif join == 'miter':
            out.append(_intersect(p1, d1, p2, d2))
        else:
            a0 = math.degrees(math.atan2(n1[1], n1[0]))
            a1 = math.degrees(math.atan2(n2[1], n2[0]))
            while a1 > a0 + 180:
                a1 -= 360
            while a1 < a0 - 180:
                a1 += 360
            tmp = Contour(p1)
            _arc_segments(tmp, p[0], p[1], h, a0, a1)
            out.append(p1)
            out.append([p1] + [s[1:] for s in tmp.segs])
    return out


def _intersect(p1, d1, p2, d2):
    den = d1[0] * d2[1] - d1[1] * d2[0]
    t = ((p2[0] - p1[0]) * d2[1] - (p2[1] - p1[1]) * d2[0]) / den
    return (p1[0] + d1[0] * t, p1[1] + d1[1] * t)


def _drop_degenerate(c):
    segs = []
    cur = c.start
    for s in c.segs:
        if s[0] == 'L' and _near(s[1], cur):
            continue
        segs.append(s)
        cur = s[-1]
    if segs and segs[-1][0] == 'L' and _near(segs[-1][1], c.start):
        segs.pop()
    c.segs = segs


def _near(a, b, eps=1e-6):
    return abs(a[0] - b[0]) < eps and abs(a[1] - b[1]) < eps


def _pt(p):
    return (float(p[0]), float(p[1]))


def _num(v, nd):
    r = round(v, nd)
    if r == 0:
        r = 0.0  # no negative zero in the output
    if r == int(r):
        return int(r)
    return r
