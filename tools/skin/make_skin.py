#!/usr/bin/python3
"""Draws every skin image of the Orvalia launcher.

    make_skin.py              redraw res/skin/* and res/defaults/uninstall.ico
    make_skin.py --check      verify the committed files, exit 1 on any mismatch
    make_skin.py --sheet F    also write a preview sheet (the skin as it is used)

Everything is drawn from code so the artwork can be changed and rebuilt
without an image editor; the output is committed so the build needs no PIL.
Each image is drawn natively at 1x, 1.5x and 2x (96, 144, 192 DPI) from the
same code; figures are 96-DPI pixels and the helpers scale them.
"""

import argparse
import contextlib
import math
import os
import random
import struct
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
SKIN_DIR = os.path.join(ROOT, 'res', 'skin')
UNINSTALL_ICO = os.path.join(ROOT, 'res', 'defaults', 'uninstall.ico')

CJK_FONT = '/usr/share/fonts/truetype/wqy/wqy-microhei.ttc'
SERIF_FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf'

try:
    LANCZOS = Image.Resampling.LANCZOS
    BILINEAR = Image.Resampling.BILINEAR
    NEAREST = Image.Resampling.NEAREST
except AttributeError:  # Pillow < 9.1
    LANCZOS, BILINEAR, NEAREST = Image.LANCZOS, Image.BILINEAR, Image.NEAREST

# Palette. The four text colours are the ones the program paints with, so
# the artwork is tuned around them.
GOLD_HI = (255, 243, 205)     # server name in the title strip
GOLD_TXT = (218, 194, 157)    # message box caption and text
GOLD = (203, 174, 91)         # login version text
GOLD_PALE = (255, 245, 211)   # overlay text
GOLD_DEEP = (150, 112, 46)
BRONZE = (66, 46, 18)
EDGE_DARK = (16, 12, 6)

GOLD_RIM = [(0.0, (255, 240, 192)), (0.35, (226, 190, 108)),
            (0.7, (172, 132, 60)), (1.0, (118, 86, 34))]

# Frame title strip, one column top to bottom; 203 and 206 are built on it so
# the tiled 172 joins them without a seam.
STRIP_H = 30

# Popup (bitmap 318) geometry: the colour key cuts rounded corners.
POPUP_W, POPUP_H, POPUP_R = 690, 513, 12
POPUP_TITLE_H = 61
KEY = (0, 255, 0)

# Login picture (PNG 319) and where the popup sits on it.
LOGIN_W, LOGIN_H = 1210, 746
POPUP_AT = (372, 86)

# Every image is drawn at these scales (96, 144 and 192 DPI); the image of
# resource N at scale k is N + step.
SCALES = ((1, 0), (1.5, 1000), (2, 2000))
ICON_SIZES = (16, 20, 24, 32, 40, 48, 64)


# ---------------------------------------------------------------- scale

# Device pixels per 96-DPI pixel while drawing. All figures in the drawing
# code are 96-DPI pixels; px(), grid() and the helpers below (SS, vgrad,
# radial, paint, font, the text painters) carry them to the device grid.
K = 1


@contextlib.contextmanager
def scale(k):
    global K
    old, K = K, k
    try:
        yield
    finally:
        K = old


def px(v):
    """A 96-DPI pixel figure in device pixels, rounded as MulDiv(v, dpi, 96)."""
    return int(math.floor(v * K + 0.5))


def grid(v):
    """v moved to the nearest device pixel edge, still in 96-DPI units: edges
    drawn there stay sharp at 1.5x. Far edges are written w - grid(d) with w
    itself a grid() figure, so a frame is as thick on the right as on the left."""
    return px(v) / K


def rows(y):
    """The device rows of 96-DPI row y."""
    return range(px(y), px(y + 1))


def hline(draw, x0, x1, y, value):
    """A one-pixel rule along row y from x0 to x1, value(x) giving the ink at
    96-DPI position x; drawn per device column so it stays one crisp row."""
    for X in range(px(x0), px(x1)):
        v = value(X / K)
        for Y in rows(y):
            draw.point((X, Y), v)


def vline(draw, x, y0, y1, value):
    """hline standing up: column x from y0 to y1."""
    for Y in range(px(y0), px(y1)):
        v = value(Y / K)
        for X in rows(x):
            draw.point((X, Y), v)


# ---------------------------------------------------------------- helpers

def lerp(c0, c1, t):
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c0, c1))


def ramp(stops, t):
    t = min(max(t, 0.0), 1.0)
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return lerp(c0, c1, 0.0 if p1 == p0 else (t - p0) / (p1 - p0))
    return stops[-1][1]


def dsize(size):
    return (px(size[0]), px(size[1]))


def vgrad_px(w, h, stops, y0=0.0, y1=None, alpha=255):
    """vgrad in device pixels."""
    y1 = h if y1 is None else y1
    col = Image.new('RGBA', (1, h))
    col.putdata([ramp(stops, (y + 0.5 - y0) / max(y1 - y0, 1e-6)) + (alpha,)
                 for y in range(h)])
    return col.resize((w, h), NEAREST)


def vgrad(w, h, stops, y0=0.0, y1=None, alpha=255):
    """RGBA image whose colour follows stops from row y0 to row y1."""
    w, h = dsize((w, h))
    return vgrad_px(w, h, stops, y0 * K, h if y1 is None else y1 * K, alpha)


def radial(w, h, cx, cy, rx, ry, stops, alpha_stops=None, step=4):
    """Elliptical gradient, computed coarse and smoothed up (fast enough);
    step is in device pixels."""
    w, h = dsize((w, h))
    cx, cy, rx, ry = cx * K, cy * K, rx * K, ry * K
    gw, gh = w // step + 2, h // step + 2
    g = Image.new('RGBA', (gw, gh))
    pix = []
    for j in range(gh):
        for i in range(gw):
            dx = (i * step - cx) / rx
            dy = (j * step - cy) / ry
            t = math.sqrt(dx * dx + dy * dy)
            a = int(round(ramp(alpha_stops, t)[0])) if alpha_stops else 255
            pix.append(ramp(stops, t) + (a,))
    g.putdata(pix)
    return g.resize((gw * step, gh * step), BILINEAR).crop((0, 0, w, h))


def solid(size, rgb, a=255):
    return Image.new('RGBA', dsize(size), tuple(rgb[:3]) + (a,))


def paint(base, src, mask, opacity=1.0, at=(0, 0)):
    """Composites src (an RGB tuple or an RGBA image) onto base through mask;
    at is in 96-DPI pixels, mask and src in device pixels."""
    at = dsize(at)
    if isinstance(src, tuple):
        src = Image.new('RGBA', mask.size, tuple(src[:3]) + (src[3] if len(src) > 3 else 255,))
    elif src.size != mask.size:
        src = src.crop((at[0], at[1], at[0] + mask.size[0], at[1] + mask.size[1]))
    a = ImageChops.multiply(src.getchannel('A'), mask)
    if opacity < 1.0:
        a = a.point(lambda v: int(v * opacity + 0.5))
    s = src.copy()
    s.putalpha(a)
    base.alpha_composite(s, at)


def scale_mask(mask, k):
    return mask.point(lambda v: int(v * k + 0.5))


def font(path, size):
    """The face at size points times the scale (whole pixels: this PIL takes no
    fractional sizes)."""
    try:
        return ImageFont.truetype(path, px(size))
    except OSError:
        return ImageFont.truetype(CJK_FONT, px(size))


class SS:
    """Supersampled mask canvas: draw in 96-DPI pixel units, get an
    anti-aliased L mask of the device size.

    A box (x0, y0, x1, y1) covers the pixels x0 <= x < x1, like a rectangle
    in the program's coordinates, so shapes line up with the pixel grid.
    The canvas covers w x h from origin; s samples per device pixel.
    """

    def __init__(self, w, h, s=4, origin=(0, 0)):
        self.s = s
        self.ox, self.oy = dsize(origin)
        self.im = Image.new('L', (px(w) * s, px(h) * s), 0)
        self.d = ImageDraw.Draw(self.im)

    def _p(self, x, y):
        return ((x * K - self.ox) * self.s, (y * K - self.oy) * self.s)

    def _box(self, x0, y0, x1, y1):
        a, b = self._p(x0, y0)
        c, d = self._p(x1, y1)
        return [a, b, c - 1, d - 1]

    def rrect(self, x0, y0, x1, y1, r, fill=255):
        if x1 - x0 < 0.2 or y1 - y0 < 0.2:
            return
        r = max(0.0, min(r, (x1 - x0) / 2, (y1 - y0) / 2))
        self.d.rounded_rectangle(self._box(x0, y0, x1, y1), radius=r * K * self.s, fill=fill)

    def circle(self, cx, cy, r, fill=255):
        if r > 0:
            self.d.ellipse(self._box(cx - r, cy - r, cx + r, cy + r), fill=fill)

    def ellipse(self, x0, y0, x1, y1, fill=255):
        if x1 > x0 and y1 > y0:
            self.d.ellipse(self._box(x0, y0, x1, y1), fill=fill)

    def poly(self, pts, fill=255):
        if len(pts) >= 3:
            self.d.polygon([self._p(x, y) for x, y in pts], fill=fill)

    def line(self, pts, width, fill=255, caps=True):
        w = max(1, int(round(width * K * self.s)))
        self.d.line([self._p(x, y) for x, y in pts], fill=fill, width=w, joint='curve')
        if caps:
            for x, y in (pts[0], pts[-1]):
                self.circle(x, y, width / 2, fill)

    def arc(self, cx, cy, r, start, end, width, fill=255):
        self.d.arc(self._box(cx - r, cy - r, cx + r, cy + r), start, end,
                   fill=fill, width=max(1, int(round(width * K * self.s))))

    def mask(self):
        return self.im.reduce(self.s) if self.s > 1 else self.im


def offset_convex(pts, d):
    """Moves every edge of a convex polygon inward by d (either orientation)."""
    n = len(pts)
    area = sum(pts[i][0] * pts[(i + 1) % n][1] - pts[(i + 1) % n][0] * pts[i][1]
               for i in range(n))
    sign = 1.0 if area > 0 else -1.0
    lines = []
    for i in range(n):
        (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % n]
        ex, ey = x1 - x0, y1 - y0
        ln = math.hypot(ex, ey) or 1e-9
        nx, ny = -ey / ln * sign, ex / ln * sign
        lines.append(((x0 + nx * d, y0 + ny * d), (ex, ey)))
    out = []
    for i in range(n):
        (p, r), (q, s) = lines[i - 1], lines[i]
        den = r[0] * s[1] - r[1] * s[0]
        if abs(den) < 1e-9:
            out.append(q)
            continue
        t = ((q[0] - p[0]) * s[1] - (q[1] - p[1]) * s[0]) / den
        out.append((p[0] + r[0] * t, p[1] + r[1] * t))
    return out


# Shape primitives that can be drawn shrunk by an inset, used for rims.

class RRect:
    def __init__(self, x0, y0, x1, y1, r):
        self.b, self.r = (x0, y0, x1, y1), r

    def draw(self, ss, d=0.0, fill=255):
        x0, y0, x1, y1 = self.b
        ss.rrect(x0 + d, y0 + d, x1 - d, y1 - d, self.r - d, fill)

    def bbox(self):
        return self.b


class Circle:
    def __init__(self, cx, cy, r):
        self.c, self.r = (cx, cy), r

    def draw(self, ss, d=0.0, fill=255):
        ss.circle(self.c[0], self.c[1], self.r - d, fill)

    def bbox(self):
        (cx, cy), r = self.c, self.r
        return (cx - r, cy - r, cx + r, cy + r)


class Convex:
    def __init__(self, pts):
        self.pts = pts

    def draw(self, ss, d=0.0, fill=255):
        ss.poly(offset_convex(self.pts, d) if d else self.pts, fill)

    def bbox(self):
        xs = [p[0] for p in self.pts]
        ys = [p[1] for p in self.pts]
        return (min(xs), min(ys), max(xs), max(ys))


def leaf_points(base, tip, width, n=40):
    """A feather: pointed at the tip, fuller near the base."""
    (bx, by), (tx, ty) = base, tip
    L = math.hypot(tx - bx, ty - by)
    ux, uy = (tx - bx) / L, (ty - by) / L
    vx, vy = -uy, ux
    side1, side2 = [], []
    for i in range(n + 1):
        t = i / n
        hw = width / 2 * math.sin(math.pi * (t ** 0.75)) ** 0.8
        px, py = bx + ux * L * t, by + uy * L * t
        side1.append((px + vx * hw, py + vy * hw))
        side2.append((px - vx * hw, py - vy * hw))
    return side1 + side2[::-1][1:-1]


def union_mask(prims, w, h, d=0.0, s=3, origin=(0, 0)):
    ss = SS(w, h, s, origin)
    for p in prims:
        p.draw(ss, d)
    return ss.mask()


def rim(base, prims, origin, size, widths=(1.0, 3.2, 4.4), fill=None, gold=None,
        s=3):
    """Paints shapes with a bevelled gold rim: bronze edge, gold band, dark
    line, then the fill (an RGBA image of `size` or an RGB tuple)."""
    w, h = size
    m = [union_mask(prims, w, h, d, s, origin) for d in (0.0,) + tuple(widths)]
    g = gold or vgrad(w, h, GOLD_RIM)
    paint(base, BRONZE, m[0], at=origin)
    paint(base, g, m[1], at=origin)
    paint(base, EDGE_DARK, m[2], at=origin)
    if fill is not None:
        paint(base, fill, m[3], at=origin)
    return m


def text_size(fnt, text):
    """Ink width, height and box in device pixels."""
    b = fnt.getbbox(text)
    return b[2] - b[0], b[3] - b[1], b


def text_width(fnt, text):
    """Ink width in 96-DPI pixels."""
    return text_size(fnt, text)[0] / K


def gold_text(base, center, text, fnt, stops=None, shadow=160, outline=0,
              outline_col=EDGE_DARK, blur_shadow=0):
    """Text filled with a vertical gold gradient, centred on its ink box;
    returns the ink box in 96-DPI pixels."""
    w, h, b = text_size(fnt, text)
    outline = px(outline)
    pad = px(4) + outline + px(blur_shadow * 2)
    cw, ch = w + 2 * pad, h + 2 * pad
    x = int(round(center[0] * K - w / 2.0)) - pad
    y = int(round(center[1] * K - h / 2.0)) - pad
    pos = (pad - b[0], pad - b[1])
    m = Image.new('L', (cw, ch), 0)
    ImageDraw.Draw(m).text(pos, text, font=fnt, fill=255)
    layer = Image.new('RGBA', (cw, ch), (0, 0, 0, 0))
    if outline:
        mo = Image.new('L', (cw, ch), 0)
        ImageDraw.Draw(mo).text(pos, text, font=fnt, fill=255, stroke_width=outline,
                                stroke_fill=255)
    else:
        mo = m
    if shadow:
        sm = ImageChops.offset(mo, px(1), px(1 + blur_shadow // 2))
        if blur_shadow:
            sm = sm.filter(ImageFilter.GaussianBlur(blur_shadow * K))
        paint(layer, (0, 0, 0), sm, shadow / 255.0)
    if outline:
        paint(layer, outline_col, mo)
    stops = stops or [(0.0, GOLD_HI), (0.55, (232, 204, 140)), (1.0, (176, 138, 64))]
    paint(layer, vgrad_px(cw, ch, stops, pad, pad + h), m)
    base.alpha_composite(layer, (x, y))
    return tuple(v / K for v in (x + pad, y + pad, x + pad + w, y + pad + h))


def flat_text(base, center, text, fnt, color, shadow=150, dy=0.0):
    w, h, b = text_size(fnt, text)
    x = int(round(center[0] * K - w / 2.0 - b[0]))
    y = int(round(center[1] * K - h / 2.0 - b[1] + dy * K))
    m = Image.new('L', base.size, 0)
    ImageDraw.Draw(m).text((x, y), text, font=fnt, fill=255)
    if shadow:
        paint(base, (0, 0, 0), ImageChops.offset(m, 0, px(1)), shadow / 255.0)
    paint(base, color, m)


# ---------------------------------------------------------------- emblem

def shield_points(x, y, size, n=24):
    """Heater shield in a size x size box at (x, y), as a convex polygon."""
    pts = []
    for i in range(n + 1):                      # top, bulging slightly up
        t = i / n
        pts.append((0.14 + 0.72 * t, 0.10 - 0.035 * math.sin(math.pi * t)))
    pts.append((0.86, 0.48))
    for i in range(1, n + 1):                   # right flank down to the point
        t = i / n
        p0, c, p1 = (0.86, 0.48), (0.85, 0.80), (0.5, 0.965)
        pts.append(((1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * c[0] + t * t * p1[0],
                    (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * c[1] + t * t * p1[1]))
    for i in range(1, n + 1):                   # and back up the left flank
        t = i / n
        p0, c, p1 = (0.5, 0.965), (0.15, 0.80), (0.14, 0.48)
        pts.append(((1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * c[0] + t * t * p1[0],
                    (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * c[1] + t * t * p1[1]))
    return [(x + px * size, y + py * size) for px, py in pts]


def star_points(cx, cy, r_out, r_in, n=4, rot=-90.0):
    pts = []
    for i in range(2 * n):
        a = math.radians(rot + i * 180.0 / n)
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def emblem(size):
    """The Orvalia crest: a gold 'O' ring with a star on a navy shield, size
    device pixels square at any scale (small sizes get their own details)."""
    with scale(1):
        return _emblem(size)


def _emblem(size):
    im = Image.new('RGBA', (size, size), (0, 0, 0, 0))
    k = size / 48.0
    small = size <= 20
    s = 8 if size <= 48 else 4
    shield = Convex(shield_points(0, 0, size))
    field = radial(size, size, size * 0.5, size * 0.34, size * 0.55, size * 0.6,
                   [(0.0, (60, 80, 128)), (1.0, (14, 20, 38))], step=1 if size < 64 else 2)
    widths = (0.7 * k, 2.6 * k, 3.5 * k) if not small else (0.6, 1.7, 1.7)
    rim(im, [shield], (0, 0), (size, size), widths, fill=field, s=s)
    cx, cy = size * 0.5, size * 0.47
    ro, ri = size * (0.225 if not small else 0.25), size * (0.13 if not small else 0.12)
    ring_edge = SS(size, size, s)
    ring_edge.circle(cx, cy, ro + 0.5 * k)
    ring_edge.circle(cx, cy, ri - 0.5 * k, 0)
    ring = SS(size, size, s)
    ring.circle(cx, cy, ro)
    ring.circle(cx, cy, ri, 0)
    if not small:
        paint(im, EDGE_DARK, ring_edge.mask())
    ring_gold = vgrad(size, size, [(0.0, GOLD_PALE), (0.5, (228, 194, 112)),
                                   (1.0, (160, 118, 48))], cy - ro, cy + ro)
    paint(im, ring_gold, ring.mask())
    if not small:
        st = SS(size, size, s)
        st.poly(star_points(cx, cy, ri * 0.8, ri * 0.26))
        paint(im, GOLD_PALE, st.mask())
        # A spark above the ring keeps the crest from looking like a coin.
        sp = SS(size, size, s)
        sp.poly(star_points(cx, size * 0.155, size * 0.06, size * 0.02))
        paint(im, GOLD_PALE, sp.mask(), 0.9)
    return im


# ---------------------------------------------------------------- title strip

def strip_column():
    """Device rows of the strip: a light top line, the dark and gold lines at
    the bottom, a gradient between."""
    col = []
    for y in range(px(STRIP_H)):
        if y < px(1):
            c = (64, 74, 100)
        elif y in rows(STRIP_H - 2):
            c = (9, 12, 20)
        elif y in rows(STRIP_H - 1):
            c = (170, 138, 72)
        else:
            c = ramp([(0.0, (40, 51, 77)), (0.35, (30, 39, 61)), (1.0, (17, 22, 37))],
                     (y / K - 1) / (STRIP_H - 3))
        col.append(c + (255,))
    return col


def strip_base(w):
    col = Image.new('RGBA', (1, px(STRIP_H)))
    col.putdata(strip_column())
    return col.resize(dsize((w, STRIP_H)), NEAREST)


def make_title_middle():
    return strip_base(1)


def make_title_left():
    im = strip_base(203)
    im.alpha_composite(emblem(px(24)), (px(6), px(3)))
    fnt = font(SERIF_FONT, 16)
    w = text_width(fnt, 'Orvalia')
    box = gold_text(im, (36 + w / 2.0, 14.5), 'Orvalia', fnt)
    # A tapering rule leads the eye to the server name that follows.
    x0, x1 = box[2] + 10, 192
    ss = SS(203, STRIP_H, 4)
    ss.poly(star_points(x0, 14.5, 3.2, 1.2))
    paint(im, GOLD, ss.mask())
    fade = Image.new('L', im.size, 0)
    hline(ImageDraw.Draw(fade), int(x0) + 4, x1, 14,
          lambda x: int(170 * (1 - (x - x0) / (x1 - x0)) ** 1.4))
    paint(im, GOLD, fade)
    return im


def make_title_right():
    im = strip_base(92)
    # Darker plate behind the window buttons, with a slanted gold edge.
    plate = SS(92, STRIP_H, 4)
    plate.poly([(15, 0), (92, 0), (92, 28), (6, 28)])
    paint(im, vgrad(92, STRIP_H, [(0.0, (22, 28, 46)), (1.0, (8, 11, 19))], 0, 28),
          plate.mask())
    edge = SS(92, STRIP_H, 4)
    edge.line([(15.2, -1), (6.2, 28.5)], 1.1, caps=False)
    paint(im, vgrad(92, STRIP_H, [(0.0, (120, 96, 52)), (1.0, GOLD)]), edge.mask())
    return im


# ---------------------------------------------------------------- buttons

def glyph_mask(kind, w, h, dx=0.0, dy=0.0, s=6):
    """Window-control glyphs, centred on (14, 13) of a 28 x 26 button."""
    ss = SS(w, h, s)
    cx, cy = 14 + dx, 13 + dy
    if kind == 'close':
        ss.line([(cx - 4.6, cy - 4.6), (cx + 4.6, cy + 4.6)], 1.7)
        ss.line([(cx + 4.6, cy - 4.6), (cx - 4.6, cy + 4.6)], 1.7)
    elif kind == 'max':
        ss.rrect(cx - 5.5, cy - 5, cx + 5.5, cy + 5, 1.2)
        ss.rrect(cx - 4.2, cy - 2.2, cx + 4.2, cy + 3.7, 0.4, 0)
    elif kind == 'restore':
        ss.rrect(cx - 3, cy - 6, cx + 6, cy + 3, 1)
        ss.rrect(cx - 1.8, cy - 3.6, cx + 4.8, cy + 1.8, 0.3, 0)
        ss.rrect(cx - 6.6, cy - 2.6, cx + 2.6, cy + 6.4, 1, 0)
        ss.rrect(cx - 5.5, cy - 1.5, cx + 1.5, cy + 5.5, 1)
        ss.rrect(cx - 4.3, cy + 0.8, cx + 0.3, cy + 4.3, 0.3, 0)
    elif kind == 'min':
        ss.rrect(cx - 5.5, cy + 2.2, cx + 5.5, cy + 4.2, 0.9)
    return ss.mask()


def icon_button(kind, state, size=(28, 26)):
    """Frame and popup window-control buttons (transparent where unlit)."""
    w, h = size
    im = Image.new('RGBA', dsize(size), (0, 0, 0, 0))
    back = SS(w, h, 4)
    back.rrect(2, 2, 26, 24, 4)
    back = back.mask()
    inner = SS(w, h, 4)
    inner.rrect(3, 3, 25, 23, 3)
    inner = inner.mask()
    red = kind == 'close'
    if state == 'hover':
        if red:
            paint(im, (236, 120, 96), back, 0.9)
            paint(im, vgrad(w, h, [(0.0, (196, 70, 52)), (1.0, (120, 30, 22))], 2, 24),
                  inner, 0.95)
        else:
            paint(im, GOLD_TXT, back, 0.55)
            paint(im, vgrad(w, h, [(0.0, (78, 92, 128)), (1.0, (34, 44, 70))], 2, 24),
                  inner, 0.9)
    elif state == 'pressed':
        if red:
            paint(im, (150, 70, 50), back, 0.9)
            paint(im, vgrad(w, h, [(0.0, (84, 20, 14)), (1.0, (132, 38, 28))], 2, 24),
                  inner, 0.95)
        else:
            paint(im, GOLD_DEEP, back, 0.6)
            paint(im, vgrad(w, h, [(0.0, (8, 10, 18)), (1.0, (24, 30, 48))], 2, 24),
                  inner, 0.9)
    shift = grid(1) if state == 'pressed' else 0.0  # whole pixels: same glyph, moved
    g = glyph_mask(kind, w, h, shift, shift)
    if state != 'pressed':
        paint(im, (0, 0, 0), ImageChops.offset(g, 0, px(1)), 0.55)
    colour = {'normal': GOLD_TXT, 'hover': (255, 250, 232), 'pressed': GOLD}[state]
    paint(im, colour, g)
    return im


def small_icon(kind, s=6):
    """12 x 12 pictograms that lead the labels of the frame's text buttons."""
    ss = SS(12, 12, s)
    lw = 1.25
    if kind == 'server':            # globe
        ss.circle(6, 6, 5.6)
        ss.circle(6, 6, 5.6 - lw, 0)
        ss.ellipse(3.2, 0.4, 8.8, 11.6)
        ss.ellipse(3.2 + lw, 0.4 + lw, 8.8 - lw, 11.6 - lw, 0)
        ss.line([(0.8, 6), (11.2, 6)], lw, caps=False)
        ss.line([(6, 0.6), (6, 11.4)], lw, caps=False)
    elif kind == 'refresh':         # circular arrow
        ss.arc(6, 6.3, 4.8, 320, 250, lw)
        ss.poly([(5.0, -0.2), (9.6, 1.6), (5.6, 4.5)])
    elif kind == 'cache':           # waste bin
        ss.line([(0.9, 2.6), (11.1, 2.6)], lw)
        ss.rrect(4.2, 0.4, 7.8, 2.4, 0.6)
        ss.rrect(4.9 + 0.3, 1.1, 7.1 - 0.3, 2.4, 0.2, 0)
        ss.poly([(1.9, 3.6), (10.1, 3.6), (9.3, 11.6), (2.7, 11.6)])
        ss.poly([(1.9 + lw, 3.6), (10.1 - lw, 3.6), (9.3 - lw * 0.9, 11.6 - lw),
                 (2.7 + lw * 0.9, 11.6 - lw)], 0)
        ss.line([(4.7, 5.4), (4.9, 9.6)], 0.9)
        ss.line([(7.3, 5.4), (7.1, 9.6)], 0.9)
    elif kind == 'boss':            # key
        ss.circle(3.4, 6, 3.2)
        ss.circle(3.4, 6, 3.2 - lw, 0)
        ss.line([(6.4, 6), (11.4, 6)], lw * 1.1, caps=False)
        ss.line([(9.4, 6), (9.4, 8.8)], lw, caps=False)
        ss.line([(11.2, 6), (11.2, 8.2)], lw, caps=False)
    elif kind == 'full':            # four corners
        for sx, sy in ((0, 0), (1, 0), (0, 1), (1, 1)):
            x = 0.9 if sx == 0 else 11.1
            y = 0.9 if sy == 0 else 11.1
            ddx = 3.6 if sx == 0 else -3.6
            ddy = 3.6 if sy == 0 else -3.6
            ss.line([(x + ddx, y), (x, y), (x, y + ddy)], lw)
    return ss.mask()


def pill_fill(state):
    if state == 'hover':
        return [(0.0, (104, 110, 136)), (0.5, (66, 76, 108)), (1.0, (44, 52, 80))]
    if state == 'pressed':
        return [(0.0, (10, 13, 22)), (1.0, (28, 35, 56))]
    return [(0.0, (52, 64, 94)), (0.5, (34, 44, 68)), (1.0, (20, 26, 43))]


def text_button(w, label, icon, state, pill_w=None, h=24):
    """Frame toolbar buttons: a gold-edged navy pill with pictogram and label."""
    w, h = grid(w), grid(h)
    pw = grid(pill_w) if pill_w else w
    im = Image.new('RGBA', dsize((w, h)), (0, 0, 0, 0))
    outer = SS(w, h, 4)
    outer.rrect(0, 0, pw, h, 5)
    inner = SS(w, h, 4)
    inner.rrect(grid(1), grid(1), pw - grid(1), h - grid(1), 4)
    inner = inner.mask()
    border = {'normal': [(0.0, (236, 208, 146)), (1.0, (150, 114, 52))],
              'hover': [(0.0, (255, 238, 190)), (1.0, (196, 156, 76))],
              'pressed': [(0.0, (120, 92, 42)), (1.0, (176, 140, 70))]}[state]
    paint(im, vgrad(w, h, border), outer.mask())
    paint(im, vgrad(w, h, pill_fill(state), 1, h - 1), inner)
    hl = SS(w, h, 4)
    hl.rrect(grid(4), grid(1), pw - grid(4), grid(2), 0)
    if state == 'pressed':
        paint(im, (0, 0, 0), hl.mask(), 0.45)
    else:
        paint(im, (255, 236, 190), hl.mask(), 0.22 if state == 'normal' else 0.35)

    dshift = px(1) if state == 'pressed' else 0
    shift = dshift / K
    fnt = font(CJK_FONT, 13)
    tw = text_width(fnt, label)
    total = 12 + 4 + tw
    x0 = (pw - total) / 2.0 + shift
    ic = small_icon(icon)
    icon_layer = Image.new('L', im.size, 0)
    icon_layer.paste(ic, (int(round(x0 * K)), px(6) + dshift))
    text_col = {'normal': GOLD_HI, 'hover': (255, 251, 236), 'pressed': GOLD_TXT}[state]
    icon_col = {'normal': GOLD, 'hover': (240, 214, 150), 'pressed': GOLD_DEEP}[state]
    paint(im, (0, 0, 0), ImageChops.offset(icon_layer, 0, px(1)), 0.5)
    paint(im, icon_col, icon_layer)
    flat_text(im, (x0 + 16 + tw / 2.0, 12 + shift), label, fnt, text_col, shadow=170)
    return im


FRAME_ICON_BUTTONS = [  # kind, normal, hover, pressed
    ('close', 207, 208, 227),
    ('max', 220, 213, 228),
    ('restore', 221, 217, 229),
    ('min', 209, 210, 230),
]

# label, icon, ids, width; refresh keeps a narrower pill because the table
# places the clear-cache button 4 px into its 78 px width.
FRAME_TEXT_BUTTONS = [
    ('全屏', 'full', (224, 214, 234), 85, None),
    ('老板键', 'boss', (223, 215, 233), 97, None),
    ('清除缓存', 'cache', (252, 253, 261), 85, None),
    ('刷新', 'refresh', (226, 219, 236), 78, 69),
    ('选服', 'server', (211, 212, 231), 59, None),
]


# ---------------------------------------------------------------- message box

def ring(draw, i, colour):
    """Outlines the image with its i-th one-pixel ring from the border."""
    W, H = draw.im.size
    a, b = px(i), px(i + 1)
    draw.rectangle([a, a, W - 1 - a, H - 1 - a], outline=colour, width=b - a)


def make_msgbox():
    w, h = grid(253), grid(106)
    W, H = dsize((w, h))
    im = vgrad(w, h, [(0.0, (30, 39, 60)), (0.45, (19, 25, 40)), (1.0, (12, 15, 25))])
    im.alpha_composite(radial(w, h, 135, 0, 160, 70, [(0.0, (110, 92, 56)), (1.0, (0, 0, 0))],
                              [(0.0, (46,)), (1.0, (0,))], step=1))
    band = Image.new('L', (W, H), 0)
    ImageDraw.Draw(band).rectangle([0, 0, W - 1, px(31) - 1], fill=255)
    paint(im, vgrad(w, h, [(0.0, (44, 55, 84)), (1.0, (24, 31, 50))], 0, 31), band, 0.7)
    # Separator under the caption: brightest under the caption's centre.
    sep = Image.new('RGBA', (W, H), (0, 0, 0, 0))
    sd = ImageDraw.Draw(sep)

    def sep_alpha(x):
        return int(220 * max(0.0, 1 - abs(x - 135) / 125.0) ** 0.8)
    hline(sd, 10, w - 10, 31, lambda x: GOLD + (sep_alpha(x),))
    hline(sd, 10, w - 10, 32, lambda x: (0, 0, 0, sep_alpha(x) // 2))
    im.alpha_composite(sep)
    d = ImageDraw.Draw(im)
    # Frame: dark edge, gold bevel, dark line, faint inner gold line.
    ring(d, 0, (8, 8, 10, 255))
    ring(d, 1, (206, 172, 98, 255))
    a, b = px(1), px(2)
    d.rectangle([a, a, W - 1 - a, b - 1], fill=(250, 226, 166, 255))
    d.rectangle([a, H - b, W - 1 - a, H - 1 - a], fill=(150, 112, 50, 255))
    ring(d, 2, (12, 10, 8, 255))
    inner = Image.new('RGBA', (W, H), (0, 0, 0, 0))
    ring(ImageDraw.Draw(inner), 4, GOLD + (80,))
    im.alpha_composite(inner)
    # Corner studs.
    for cx, cy in ((4.5, 4.5), (w - 4.5, 4.5), (4.5, h - 4.5), (w - 4.5, h - 4.5)):
        ss = SS(w, h, 4)
        ss.poly(star_points(cx, cy, 3.6, 1.3))
        paint(im, GOLD_HI, ss.mask())
    return im.convert('RGB').convert('RGBA')


def dialog_button(label, primary, lit, w=82, h=34):
    w, h = grid(w), grid(h)
    im = Image.new('RGBA', dsize((w, h)), (0, 0, 0, 0))
    outer = SS(w, h, 4)
    outer.rrect(grid(1), grid(1), w - grid(1), h - grid(1), 6)
    inner = SS(w, h, 4)
    inner.rrect(grid(2), grid(2), w - grid(2), h - grid(2), 5)
    inner = inner.mask()
    if lit:
        glow = SS(w, h, 4)
        glow.rrect(0, 0, w, h, 7)
        paint(im, (255, 220, 140), glow.mask(), 0.35)
    border = [(0.0, (255, 236, 182)), (1.0, (160, 120, 52))] if lit or primary else \
        [(0.0, (226, 196, 132)), (1.0, (130, 98, 44))]
    paint(im, vgrad(w, h, border), outer.mask())
    if primary:
        fill = [(0.0, (196, 146, 66)), (0.48, (150, 104, 38)), (0.52, (128, 86, 28)),
                (1.0, (92, 60, 18))] if lit else \
            [(0.0, (164, 120, 52)), (0.48, (122, 84, 30)), (0.52, (104, 68, 22)),
             (1.0, (72, 46, 14))]
    else:
        fill = [(0.0, (74, 88, 124)), (0.48, (48, 60, 90)), (0.52, (40, 50, 78)),
                (1.0, (26, 33, 54))] if lit else \
            [(0.0, (54, 66, 96)), (0.48, (34, 44, 68)), (0.52, (28, 36, 58)),
             (1.0, (18, 24, 40))]
    paint(im, vgrad(w, h, fill, 2, h - 2), inner)
    hl = SS(w, h, 4)
    hl.rrect(grid(6), grid(2), w - grid(6), grid(3), 0)
    paint(im, (255, 240, 200), hl.mask(), 0.45 if lit else 0.3)
    fnt = font(CJK_FONT, 15)
    colour = (255, 250, 236) if lit else (GOLD_PALE if primary else GOLD_HI)
    flat_text(im, (w / 2.0, h / 2.0), label, fnt, colour, shadow=190)
    return im


def make_close_glyph():
    ss = SS(11, 10, 8)
    ss.line([(1.6, 1.4), (9.4, 8.6)], 1.5)
    ss.line([(9.4, 1.4), (1.6, 8.6)], 1.5)
    im = Image.new('RGBA', dsize((11, 10)), (0, 0, 0, 0))
    paint(im, GOLD_TXT, ss.mask())
    return im


# ---------------------------------------------------------------- overlay

def make_texel():
    return Image.new('RGBA', dsize((1, 1)), (0, 0, 0, 230))


def make_spinner(step):
    """Eight dots; the bright head moves a quarter turn per step, trailing."""
    im = Image.new('RGBA', dsize((23, 23)), (0, 0, 0, 0))
    c = grid(23) / 2.0
    head = (2 * step) % 8
    for i in range(8):
        age = (head - i) % 8
        a = math.radians(-90 + i * 45)
        cx, cy = c + 8.2 * math.cos(a), c + 8.2 * math.sin(a)
        ss = SS(23, 23, 8)
        ss.circle(cx, cy, 2.3 - 0.12 * age)
        alpha = [1.0, 0.78, 0.58, 0.44, 0.34, 0.28, 0.24, 0.22][age]
        paint(im, GOLD_PALE if age < 2 else GOLD_TXT, ss.mask(), alpha)
    return im


# ---------------------------------------------------------------- popup

def popup_inside(x, y, w=POPUP_W, h=POPUP_H, r=POPUP_R):
    """Pixel (x, y) of the w x h popup bitmap with corner radius r belongs to
    the popup (not the colour key)."""
    cx = min(max(x + 0.5, r), w - r)
    cy = min(max(y + 0.5, r), h - r)
    return (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r


def make_popup_bg():
    w, h = grid(POPUP_W), grid(POPUP_H)
    W, H = dsize((w, h))
    R = px(POPUP_R)
    t = POPUP_TITLE_H
    im = vgrad(w, h, [(0.0, (12, 15, 25)), (1.0, (8, 10, 17))])
    title = Image.new('L', (W, H), 0)
    ImageDraw.Draw(title).rectangle([0, 0, W - 1, px(t) - 1], fill=255)
    paint(im, vgrad(w, h, [(0.0, (34, 44, 68)), (0.5, (24, 31, 50)), (1.0, (15, 20, 33))],
                    0, t - 2), title)
    im.alpha_composite(radial(w, t, 120, 30, 300, 60, [(0.0, (120, 96, 56)), (1.0, (0, 0, 0))],
                              [(0.0, (40,)), (1.0, (0,))], step=2), (0, 0))
    d = ImageDraw.Draw(im)
    for y, c in ((t - 2, (7, 9, 15, 255)), (t - 1, (176, 144, 80, 255))):
        for Y in rows(y):
            d.line([(0, Y), (W, Y)], fill=c)
    glint = Image.new('RGBA', (W, H), (0, 0, 0, 0))
    # Brighter under the title, quieter at the sides.
    hline(ImageDraw.Draw(glint), 0, w, t - 1,
          lambda x: (255, 232, 170, int(120 * max(0.0, 1 - abs(x - 200) / 520.0))))
    im.alpha_composite(glint)
    shadow = vgrad(w, h, [(0.0, (0, 0, 0)), (1.0, (0, 0, 0))])
    sm = Image.new('L', (W, H), 0)
    sd = ImageDraw.Draw(sm)
    for Y in range(px(t), px(t + 6)):
        sd.line([(0, Y), (W, Y)], fill=int(90 * (1 - (Y - px(t)) / K / 6.0)))
    paint(im, shadow, sm)

    im.alpha_composite(emblem(px(36)), (px(18), px(12)))
    fnt = font(CJK_FONT, 19)
    tw = text_width(fnt, '用户登录')
    gold_text(im, (64 + tw / 2.0, 30), '用户登录', fnt, shadow=200)
    # Gold edge inside the key-colour cut; the outermost pixel stays dark so
    # the hard colour-key edge does not flicker bright.
    r = grid(POPUP_R)
    edge = SS(w, h, 4)
    edge.rrect(grid(1), grid(1), w - grid(1), h - grid(1), r - grid(1))
    edge.rrect(2.2, 2.2, w - 2.2, h - 2.2, r - 2.2, 0)
    paint(im, vgrad(w, h, [(0.0, (236, 206, 140)), (0.12, GOLD), (1.0, (120, 90, 40))]),
          edge.mask())
    rgb = im.convert('RGB')
    # Nothing drawn may land on the key colour by accident.
    pix = rgb.load()
    for y in range(H):
        for x in range(W):
            if pix[x, y] == KEY:
                pix[x, y] = (0, 254, 0)

    def inside(x, y):
        return popup_inside(x, y, W, H, R)
    for y in list(range(R + 1)) + list(range(H - R - 1, H)):
        for x in list(range(R + 1)) + list(range(W - R - 1, W)):
            if not inside(x, y):
                pix[x, y] = KEY
            elif not inside(x - 1, y) or not inside(x + 1, y) or \
                    not inside(x, y - 1) or not inside(x, y + 1):
                pix[x, y] = (22, 17, 10)
    return rgb


def write_bmp24(path, rgb):
    w, h = rgb.size
    row = (w * 3 + 3) & ~3
    data = bytearray()
    raw = rgb.tobytes()
    for y in range(h - 1, -1, -1):  # bottom-up
        line = raw[y * w * 3:(y + 1) * w * 3]
        bgr = bytearray(line)
        bgr[0::3], bgr[2::3] = line[2::3], line[0::3]
        data += bgr + b'\0' * (row - w * 3)
    hdr = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(hdr + info + bytes(data))


# ---------------------------------------------------------------- login picture

def edge_fade(w, h, n):
    """Mask that falls to zero at the image border (keeps shadows from being cut)."""
    w, h, n = px(w), px(h), px(n)
    m = Image.new('L', (w, h), 255)
    d = ImageDraw.Draw(m)
    for i in range(n):
        d.rectangle([i, i, w - 1 - i, h - 1 - i], outline=int(255 * i / n))
    return m


def landscape(w, h, seed=7):
    """Night vista of the realm: sky, moon, peaks and a lit citadel."""
    rnd = random.Random(seed)
    im = vgrad(w, h, [(0.0, (8, 12, 30)), (0.45, (26, 30, 64)), (0.66, (70, 52, 82)),
                      (0.76, (156, 100, 74)), (0.82, (198, 140, 84)), (1.0, (90, 60, 50))])
    # Stars.
    ss = SS(w, h, 4)
    for _ in range(90):
        x, y = rnd.uniform(2, w - 2), rnd.uniform(2, h * 0.55) ** 1.0
        ss.circle(x, y, rnd.choice([0.45, 0.55, 0.7, 0.9, 1.15]), rnd.randint(90, 255))
    paint(im, (255, 246, 224), ss.mask())
    # Crescent moon with a halo.
    mx, my = w * 0.72, h * 0.2
    im.alpha_composite(radial(w, h, mx, my, 70, 70, [(0.0, (255, 228, 170)), (1.0, (255, 228, 170))],
                              [(0.0, (90,)), (0.35, (40,)), (1.0, (0,))], step=2))
    moon = SS(w, h, 4)
    moon.circle(mx, my, 17)
    moon.circle(mx + 7, my - 4, 14.5, 0)
    paint(im, (255, 244, 214), moon.mask())

    def ridge(base_y, amp, n, col, seed_off, blur=0):
        r = random.Random(seed + seed_off)
        pts = [(-2, h + 2)]
        xs = [i * (w + 4) / n - 2 for i in range(n + 1)]
        for i, x in enumerate(xs):
            y = base_y - (amp * (0.35 + 0.65 * r.random()) if i % 2 else amp * 0.25 * r.random())
            pts.append((x, y))
        pts.append((w + 2, h + 2))
        m = SS(w, h, 4)
        m.poly(pts)
        m = m.mask()
        if blur:
            m = m.filter(ImageFilter.GaussianBlur(blur * K))
        paint(im, col, m)

    ridge(h * 0.72, h * 0.22, 9, (58, 50, 84), 1, blur=0.6)
    mist = radial(w, h, w * 0.5, h * 0.74, w * 0.9, h * 0.05, [(0.0, (220, 170, 150)), (1.0, (0, 0, 0))],
                  [(0.0, (60,)), (1.0, (0,))], step=2)
    im.alpha_composite(mist)
    ridge(h * 0.80, h * 0.18, 7, (34, 32, 58), 2)
    # Near hill with the citadel.
    hill = SS(w, h, 4)
    hill.poly([(-2, h + 2), (-2, h * 0.86), (w * 0.18, h * 0.80), (w * 0.34, h * 0.74),
               (w * 0.5, h * 0.75), (w * 0.7, h * 0.83), (w + 2, h * 0.88), (w + 2, h + 2)])
    castle = SS(w, h, 4)
    base = h * 0.76
    towers = [(0.27, 0.10, 0.040), (0.34, 0.16, 0.050), (0.42, 0.22, 0.060),
              (0.50, 0.14, 0.045), (0.57, 0.09, 0.035)]
    for tx, th_, tw_ in towers:
        x0, x1 = w * (tx - tw_ / 2), w * (tx + tw_ / 2)
        top = base - h * th_
        castle.rrect(x0, top, x1, base + 4, 0)
        castle.poly([(x0 - 2, top + 1), ((x0 + x1) / 2, top - h * 0.07), (x1 + 2, top + 1)])
    castle.rrect(w * 0.28, base - h * 0.06, w * 0.57, base + 4, 0)
    m = ImageChops.lighter(hill.mask(), castle.mask())
    paint(im, (14, 15, 28), m)
    # Lit windows.
    win = SS(w, h, 4)
    for tx, th_, tw_ in towers:
        cx = w * tx
        for k in range(2):
            y = base - h * th_ * (0.35 + 0.35 * k)
            win.rrect(cx - 1, y, cx + 1, y + 2.6, 0.5)
    paint(im, (255, 200, 120), win.mask())
    halo = win.mask().filter(ImageFilter.GaussianBlur(2.5 * K))
    paint(im, (255, 170, 90), scale_mask(halo, 2.5))
    return im


def corner_bracket(base, x, y, sx, sy, length=64):
    """Filigree corner: two rules ending in studs, a scroll at the corner."""
    w, h = base.size
    x0, y0 = min(x, x + sx * length) - 8, min(y, y + sy * length) - 8
    bw, bh = length + 16, length + 16
    ss = SS(bw, bh, 4, (x0, y0))
    ss.line([(x + sx * length, y), (x + sx * 10, y)], 1.2)
    ss.line([(x, y + sy * length), (x, y + sy * 10)], 1.2)
    ss.arc(x + sx * 10, y + sy * 10, 10, 0, 360, 1.2)
    ss.circle(x + sx * 10, y + sy * 10, 3.2)
    ss.poly(star_points(x + sx * length + sx * 4, y, 4, 1.5))
    ss.poly(star_points(x, y + sy * length + sy * 4, 4, 1.5))
    m = ss.mask()
    paint(base, GOLD, m, 0.8, at=(int(x0), int(y0)))


def gem(base, cx, cy, r, colour=(70, 130, 210)):
    """Cut sapphire: a rhombus with a gold setting and a highlight."""
    x0, y0 = int(cx - r - 4), int(cy - r - 4)
    size = (int(2 * r + 8), int(2 * r + 8))
    setting = Convex([(cx, cy - r - 2.2), (cx + r * 0.8 + 2.2, cy), (cx, cy + r + 2.2),
                      (cx - r * 0.8 - 2.2, cy)])
    fill = vgrad(size[0], size[1], [(0.0, lerp(colour, (255, 255, 255), 0.45)),
                                    (0.5, colour), (1.0, lerp(colour, (0, 0, 0), 0.6))])
    rim(base, [setting], (x0, y0), size, (0.8, 2.0, 2.8), fill=fill, s=4)
    hl = SS(size[0], size[1], 4, (x0, y0))
    hl.poly([(cx - r * 0.1, cy - r * 0.7), (cx + r * 0.3, cy - r * 0.2),
             (cx - r * 0.1, cy + r * 0.05), (cx - r * 0.4, cy - r * 0.2)])
    paint(base, (255, 255, 255), hl.mask(), 0.55, at=(x0, y0))


def faded_rule(base, x0, x1, y, cx=None, alpha=210, col=GOLD):
    cx = (x0 + x1) / 2.0 if cx is None else cx
    m = Image.new('L', base.size, 0)
    half = max(cx - x0, x1 - cx)
    hline(ImageDraw.Draw(m), int(x0), int(x1), y,
          lambda x: int(alpha * max(0.0, 1 - abs(x + 0.5 - cx) / half) ** 0.7))
    paint(base, col, m)


def make_login():
    W, H = LOGIN_W, LOGIN_H
    qx, qy = POPUP_AT
    qw, qh = POPUP_W, POPUP_H
    CX = 198                        # centre of the art column left of the popup
    body = RRect(22, 56, 1194, 732, 22)
    crest = Circle(CX, 126, 90)
    finial = Convex([(CX, 2), (CX + 15, 26), (CX, 50), (CX - 15, 26)])
    ridge_tab = Convex([(626, 82), (660, 50), (718, 34), (776, 50), (810, 82)])
    right_wing = [((262, 96), (598, 56), 30), ((258, 88), (530, 36), 32),
                  ((254, 80), (452, 20), 32), ((250, 74), (372, 10), 28),
                  ((244, 70), (306, 12), 22)]
    left_wing = [((CX - (b[0] - CX), b[1]), (CX - (t[0] - CX) * 0.56, t[1] + 14), wd * 0.9)
                 for b, t, wd in right_wing[1:]]
    feathers = [Convex(leaf_points(b, t, wd)) for b, t, wd in left_wing + right_wing]
    silhouette = [body, ridge_tab] + feathers + [crest, finial]

    out = Image.new('RGBA', dsize((W, H)), (0, 0, 0, 0))
    m0 = union_mask(silhouette, W, H, 0.0, 3)
    shadow = ImageChops.offset(m0, 0, px(5)).filter(ImageFilter.GaussianBlur(7 * K))
    shadow = ImageChops.multiply(scale_mask(shadow, 0.72), edge_fade(W, H, 8))
    paint(out, (0, 0, 0), shadow)

    # Panel interior: deep navy, warm behind the crest, a faint lattice.
    interior = vgrad(W, H, [(0.0, (28, 36, 58)), (0.45, (16, 21, 35)), (1.0, (9, 12, 20))], 56, 732)
    interior.alpha_composite(radial(W, H, CX, 250, 300, 380, [(0.0, (150, 112, 60)), (1.0, (0, 0, 0))],
                                    [(0.0, (52,)), (1.0, (0,))]))
    interior.alpha_composite(radial(W, H, 717, 340, 560, 360, [(0.0, (50, 70, 120)), (1.0, (0, 0, 0))],
                                    [(0.0, (40,)), (1.0, (0,))]))
    lat = SS(W, H, 2)
    for k in range(-H, W + H, 28):
        lat.line([(k, 0), (k + H, H)], 0.7, caps=False)
        lat.line([(k, 0), (k - H, H)], 0.7, caps=False)
    paint(interior, GOLD, lat.mask(), 0.05)
    rim(out, [body, ridge_tab], (0, 0), (W, H), (1.2, 4.2, 5.4), fill=interior)
    inner = SS(W, H, 3)
    body.draw(inner, 9.0)
    body.draw(inner, 10.1, 0)
    paint(out, GOLD, inner.mask(), 0.45)

    # Wings: feathers from the outermost inwards, each with its own rim.
    order = list(enumerate(left_wing)) + list(enumerate(right_wing))
    for depth, (b, t, wd) in order:
        f = Convex(leaf_points(b, t, wd))
        x0, y0, x1, y1 = f.bbox()
        o = (int(x0) - 3, int(y0) - 3)
        size = (int(x1 - x0) + 7, int(y1 - y0) + 7)
        # Gold feathers, bright at the root; the ones further back are
        # duskier so each stands apart from the next.
        length = math.hypot(t[0] - b[0], t[1] - b[1])
        dusk = 0.1 * (len(right_wing) - 1 - depth)
        stops = [(0.0, (255, 236, 182)), (0.45, (222, 182, 100)), (1.0, (132, 94, 36))]
        stops = [(p_, lerp(c, (40, 30, 20), dusk)) for p_, c in stops]
        fill = radial(size[0], size[1], b[0] - o[0], b[1] - o[1], length, length, stops, step=2)
        rim(out, [f], o, size, (0.9, 1.6, 1.6), fill=fill,
            gold=solid(size, (92, 64, 24)))
        q = SS(size[0], size[1], 3, o)
        q.line([(b[0] + (t[0] - b[0]) * 0.06, b[1] + (t[1] - b[1]) * 0.06),
                (b[0] + (t[0] - b[0]) * 0.85, b[1] + (t[1] - b[1]) * 0.85)], 1.0)
        paint(out, (92, 62, 22), q.mask(), 0.75, at=o)

    gem(out, 718, 58, 9)

    # Crest medallion.
    cx, cy, r = CX, 126, 90
    o = (cx - r - 2, cy - r - 2)
    size = (2 * r + 4, 2 * r + 4)
    disc = radial(size[0], size[1], r + 2, r * 0.8, r, r, [(0.0, (52, 70, 112)), (1.0, (12, 16, 30))], step=2)
    rim(out, [crest], o, size, (1.2, 7.2, 8.6), fill=disc)
    ticks = SS(size[0], size[1], 3, o)
    ticks.circle(cx, cy, r - 15)
    ticks.circle(cx, cy, r - 16.2, 0)
    for i in range(36):
        a = math.radians(i * 10)
        ticks.circle(cx + (r - 11.5) * math.cos(a), cy + (r - 11.5) * math.sin(a), 1.3 if i % 3 else 2.0)
    paint(out, GOLD, ticks.mask(), 0.85, at=o)
    out.alpha_composite(emblem(px(120)), (px(cx - 60), px(cy - 62)))
    fo = (CX - 18, 0)
    rim(out, [finial], fo, (36, 54), (1.0, 3.0, 4.0),
        fill=vgrad(36, 54, [(0.0, (110, 170, 240)), (0.5, (56, 112, 196)), (1.0, (20, 44, 96))]), s=4)

    # Wordmark and subtitle.
    gold_text(out, (CX, 262), 'Orvalia', font(SERIF_FONT, 50), outline=2, shadow=200, blur_shadow=3,
              stops=[(0.0, (255, 248, 222)), (0.45, (240, 208, 134)), (0.55, (212, 170, 84)),
                     (1.0, (150, 108, 40))])
    faded_rule(out, CX - 120, CX + 120, 296)
    gem(out, CX, 296, 5)
    fnt = font(CJK_FONT, 17)
    flat_text(out, (CX, 318), '登  录  器', fnt, GOLD_TXT, shadow=180)

    # Vista in an arched window.
    ax0, ay0, ax1, ay1 = 60, 350, 336, 672
    arch = [RRect(ax0, ay0 + (ax1 - ax0) // 2, ax1, ay1, 10), Circle((ax0 + ax1) / 2.0, ay0 + (ax1 - ax0) / 2.0,
                                                      (ax1 - ax0) / 2.0)]
    o = (ax0 - 2, ay0 - 2)
    size = (ax1 - ax0 + 4, ay1 - ay0 + 4)
    view = Image.new('RGBA', dsize(size), (0, 0, 0, 0))
    view.alpha_composite(landscape(ax1 - ax0, ay1 - ay0), (px(2), px(2)))
    rim(out, arch, o, size, (1.2, 4.2, 5.4), fill=view)
    vign = union_mask(arch, size[0], size[1], 5.4, 3, o)
    inner_sh = ImageChops.subtract(vign, union_mask(arch, size[0], size[1], 14, 3, o)).filter(
        ImageFilter.GaussianBlur(4 * K))
    paint(out, (0, 0, 0), ImageChops.multiply(inner_sh, vign), 0.7, at=o)
    gem(out, (ax0 + ax1) / 2.0, ay0 + 1, 7)

    # Recessed seat for the popup.
    seat = RRect(qx - 8, qy - 8, qx + qw + 8, qy + qh + 8, 18)
    o = (qx - 10, qy - 10)
    size = (qw + 20, qh + 20)
    recess = vgrad(size[0], size[1], [(0.0, (6, 8, 14)), (1.0, (4, 5, 9))])
    rim(out, [seat], o, size, (1.2, 4.0, 5.2), fill=recess)
    for sx, sy, x, y in ((1, 1, qx - 14, qy - 14), (-1, 1, qx + qw + 14, qy - 14),
                         (1, -1, qx - 14, qy + qh + 14), (-1, -1, qx + qw + 14, qy + qh + 14)):
        st = SS(12, 12, 4, (x - 6, y - 6))
        st.poly(star_points(x, y, 5, 1.8))
        paint(out, GOLD_HI, st.mask(), 0.9, at=(x - 6, y - 6))

    # Right column: a hanging chain of studs.
    rx = (qx + qw + 8 + 1194) // 2
    faded_rule_v(out, rx, 110, 590)
    for y, rr in ((130, 4), (350, 8), (570, 4)):
        gem(out, rx, y, rr)

    # Footer: one divider, then a quiet strip for the version text.
    faded_rule(out, qx + 40, qx + qw - 40, 640, alpha=170)
    gem(out, qx + qw / 2.0, 640, 5)
    corner_bracket(out, 1176, 74, -1, 1)
    corner_bracket(out, 40, 714, 1, -1)
    return out


def faded_rule_v(base, x, y0, y1, alpha=150):
    m = Image.new('L', base.size, 0)
    cy = (y0 + y1) / 2.0
    half = (y1 - y0) / 2.0
    vline(ImageDraw.Draw(m), x, int(y0), int(y1),
          lambda y: int(alpha * max(0.0, 1 - abs(y + 0.5 - cy) / half) ** 0.5))
    paint(base, GOLD, m)


# ---------------------------------------------------------------- icons

def ico_bytes(images):
    """Classic .ico: uncompressed 32-bit DIB entries with an AND mask, so
    every loader (LoadImage included) reads it."""
    n = len(images)
    head = struct.pack('<HHH', 0, 1, n)
    entries, blobs = b'', b''
    offset = 6 + 16 * n
    for im in images:
        w, h = im.size
        pix = im.load()
        xor = bytearray()
        mask_row = ((w + 31) // 32) * 4
        andm = bytearray()
        for y in range(h - 1, -1, -1):
            bits = bytearray(mask_row)
            for x in range(w):
                r, g, b, a = pix[x, y]
                xor += bytes((b, g, r, a))
                if a == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            andm += bits
        bih = struct.pack('<IiiHHIIiiII', 40, w, 2 * h, 1, 32, 0, len(xor) + len(andm), 0, 0, 0, 0)
        blob = bih + bytes(xor) + bytes(andm)
        entries += struct.pack('<BBBBHHII', w % 256, h % 256, 0, 0, 1, 32, len(blob), offset)
        blobs += blob
        offset += len(blob)
    return head + entries + blobs


def clear_transparent(im):
    """Fully transparent pixels carry black, so old blitters show no fringe."""
    out = im.copy()
    pix = out.load()
    for y in range(out.size[1]):
        for x in range(out.size[0]):
            if pix[x, y][3] == 0:
                pix[x, y] = (0, 0, 0, 0)
    return out


def make_uninstall_icon():
    """16 x 16 waste bin with a red cross: removes the program."""
    s = 8
    im = Image.new('RGBA', (16, 16), (0, 0, 0, 0))
    lid = Convex([(1.5, 3.0), (13.5, 3.0), (13.5, 5.0), (1.5, 5.0)])
    body = Convex([(2.6, 5.0), (12.4, 5.0), (11.4, 15.4), (3.6, 15.4)])
    knob = RRect(5.5, 1.0, 9.5, 3.4, 0.8)
    steel = vgrad(16, 16, [(0.0, (222, 226, 236)), (1.0, (128, 136, 156))])
    for shape in (knob, body, lid):
        ss = SS(16, 16, s)
        shape.draw(ss, 0)
        paint(im, (36, 40, 54), ss.mask())
        ss = SS(16, 16, s)
        shape.draw(ss, 0.9)
        paint(im, steel, ss.mask())
    rib = SS(16, 16, s)
    for x0, x1 in ((5.2, 5.6), (7.5, 7.5), (9.8, 9.4)):
        rib.line([(x0, 6.6), (x1, 13.6)], 0.9)
    paint(im, (70, 76, 96), rib.mask())
    badge = SS(16, 16, s)
    badge.circle(11.5, 11.5, 4.4)
    paint(im, (255, 255, 255), badge.mask())
    badge = SS(16, 16, s)
    badge.circle(11.5, 11.5, 3.6)
    paint(im, vgrad(16, 16, [(0.0, (240, 90, 70)), (1.0, (170, 30, 24))], 7, 16), badge.mask())
    x = SS(16, 16, s)
    x.line([(9.9, 9.9), (13.1, 13.1)], 1.1)
    x.line([(13.1, 9.9), (9.9, 13.1)], 1.1)
    paint(im, (255, 255, 255), x.mask())
    return clear_transparent(im)


# ---------------------------------------------------------------- the set

def build_scale(step):
    """{file name: (kind, id, image)} of everything drawn at the current scale;
    ids are the 96-DPI ones plus step."""
    out = {}

    def png(i, im):
        out['png_%d.png' % (i + step)] = ('PNG', i + step, im)

    png(203, make_title_left())
    png(172, make_title_middle())
    png(206, make_title_right())
    for kind, n, h, p in FRAME_ICON_BUTTONS:
        png(n, icon_button(kind, 'normal'))
        png(h, icon_button(kind, 'hover'))
        png(p, icon_button(kind, 'pressed'))
    for label, icon, (n, h, p), w, pill in FRAME_TEXT_BUTTONS:
        png(n, text_button(w, label, icon, 'normal', pill))
        png(h, text_button(w, label, icon, 'hover', pill))
        png(p, text_button(w, label, icon, 'pressed', pill))
    png(304, make_msgbox())
    png(311, dialog_button('取消', False, True))
    png(312, dialog_button('取消', False, False))
    png(313, dialog_button('确定', True, True))
    png(314, dialog_button('确定', True, False))
    png(316, make_close_glyph())
    png(275, make_texel())
    for k in range(4):
        png(276 + k, make_spinner(k))
    png(319, make_login())
    for i, (kind, state) in zip(range(320, 326), [('min', 'normal'), ('min', 'hover'),
                                                  ('min', 'pressed'), ('close', 'normal'),
                                                  ('close', 'hover'), ('close', 'pressed')]):
        png(i, icon_button(kind, state, (29, 30)))
    # The popup's background is a BITMAP at 1x, as it always was; the larger
    # scales are lossless RGB PNGs (a 24-bit BMP at 2x would be 4 MB of the
    # program), which the program turns into a bitmap with the key intact.
    if step == 0:
        out['bmp_318.bmp'] = ('BITMAP', 318, make_popup_bg())
    else:
        out['png_%d.png' % (318 + step)] = ('PNG', 318 + step, make_popup_bg().convert('RGB'))
    return out


def build():
    """Returns {file name: (kind, id, image)} for everything in res/skin."""
    out = {}
    for k, step in SCALES:
        with scale(k):
            out.update(build_scale(step))
    out['icon_273.ico'] = ('ICON', 273, [clear_transparent(emblem(n)) for n in ICON_SIZES])
    return out


# What --check expects: id -> (width, height) at 96 DPI; the larger scales are
# MulDiv of these. Sizes come from how the program lays the images out, not
# from the drawing code.
EXPECTED_PNG = {
    203: (203, 30), 172: (1, 30), 206: (92, 30),
    207: (28, 26), 208: (28, 26), 227: (28, 26),
    220: (28, 26), 213: (28, 26), 228: (28, 26),
    221: (28, 26), 217: (28, 26), 229: (28, 26),
    209: (28, 26), 210: (28, 26), 230: (28, 26),
    224: (85, 24), 214: (85, 24), 234: (85, 24),
    223: (97, 24), 215: (97, 24), 233: (97, 24),
    252: (85, 24), 253: (85, 24), 261: (85, 24),
    226: (78, 24), 219: (78, 24), 236: (78, 24),
    211: (59, 24), 212: (59, 24), 231: (59, 24),
    304: (253, 106),
    311: (82, 34), 312: (82, 34), 313: (82, 34), 314: (82, 34),
    316: (11, 10), 275: (1, 1),
    276: (23, 23), 277: (23, 23), 278: (23, 23), 279: (23, 23),
    319: (1210, 746),
    320: (29, 30), 321: (29, 30), 322: (29, 30),
    323: (29, 30), 324: (29, 30), 325: (29, 30),
}


def rc2_text():
    lines = ['// Skin resources, written by tools/skin/make_skin.py; do not edit.',
             '// Paths are relative to res/.']
    steps = [step for _k, step in SCALES]
    for step in steps:
        for i in sorted(EXPECTED_PNG):
            lines.append('%d PNG "skin/png_%d.png"' % (i + step, i + step))
    lines.append('318 BITMAP "skin/bmp_318.bmp"')
    for step in steps[1:]:
        lines.append('%d PNG "skin/png_%d.png"' % (318 + step, 318 + step))
    lines.append('273 ICON "skin/icon_273.ico"')
    return '\n'.join(lines) + '\n'


def write_all(items):
    os.makedirs(SKIN_DIR, exist_ok=True)
    os.makedirs(os.path.dirname(UNINSTALL_ICO), exist_ok=True)
    for name, (kind, _id, im) in sorted(items.items()):
        path = os.path.join(SKIN_DIR, name)
        if kind == 'PNG':
            im.save(path, 'PNG', optimize=True)
        elif kind == 'BITMAP':
            write_bmp24(path, im)
        else:
            with open(path, 'wb') as f:
                f.write(ico_bytes(im))
    with open(UNINSTALL_ICO, 'wb') as f:
        f.write(ico_bytes([make_uninstall_icon()]))
    with open(os.path.join(SKIN_DIR, 'skin.rc2'), 'w', newline='\n') as f:
        f.write(rc2_text())


# ---------------------------------------------------------------- check

def read_ico(path):
    """Parses a classic .ico; returns [(w, h, bpp, bytes of the entry)]."""
    data = open(path, 'rb').read()
    res, typ, n = struct.unpack_from('<HHH', data, 0)
    if res != 0 or typ != 1:
        raise ValueError('not an icon file')
    out = []
    for i in range(n):
        w, h, colours, _r, planes, bpp, size, off = struct.unpack_from('<BBBBHHII', data, 6 + 16 * i)
        blob = data[off:off + size]
        if len(blob) != size:
            raise ValueError('entry %d runs past the end of the file' % i)
        hs, bw, bh, bplanes, bbpp, comp = struct.unpack_from('<IiiHHI', blob, 0)
        if hs != 40 or comp != 0:
            raise ValueError('entry %d is not an uncompressed DIB' % i)
        if (bw, bh, bbpp) != ((w or 256), 2 * (h or 256), bpp):
            raise ValueError('entry %d header disagrees with its directory' % i)
        expect = 40 + bw * (bh // 2) * 4 + ((bw + 31) // 32) * 4 * (bh // 2)
        if bbpp != 32 or size != expect:
            raise ValueError('entry %d is %d bytes, %d expected' % (i, size, expect))
        out.append((bw, bh // 2, bbpp, blob))
    return out, len(data)


# The program's scales: dpi, and what it adds to a 96-DPI resource id.
CHECK_DPIS = ((96, 0), (144, 1000), (192, 2000))


def muldiv(v, dpi):
    """MulDiv(v, dpi, 96) for v >= 0, as the program scales its layout."""
    return (v * dpi + 48) // 96


def check_bmp(path, w, h, r, fail):
    name = os.path.basename(path)
    try:
        data = open(path, 'rb').read()
        magic, fsize, _a, _b, off = struct.unpack_from('<2sIHHI', data, 0)
        hs, bw, bh, planes, bpp, comp = struct.unpack_from('<IiiHHI', data, 14)
    except (OSError, struct.error) as e:
        fail('%s: %s' % (name, e))
        return
    row = (bw * 3 + 3) & ~3
    if (magic, hs, bw, bh, planes, bpp, comp) != (b'BM', 40, w, h, 1, 24, 0) or \
            off != 54 or fsize != len(data) or len(data) != 54 + row * h:
        fail('%s: must be an uncompressed bottom-up 24-bit %dx%d BMP' % (name, w, h))
        return

    def rgb(x, y):
        at = 54 + (h - 1 - y) * row + 3 * x
        b, g, rr = data[at:at + 3]
        return rr, g, b
    check_popup_key(name, rgb, w, h, r, fail)


def check_popup_png(path, w, h, r, fail):
    name = os.path.basename(path)
    try:
        im = Image.open(path)
        im.load()
    except (OSError, ValueError) as e:
        fail('%s: %s' % (name, e))
        return
    if im.format != 'PNG' or im.mode != 'RGB' or im.size != (w, h):
        fail('%s: must be an RGB %dx%d PNG' % (name, w, h))
        return
    check_popup_key(name, lambda x, y: im.getpixel((x, y)), w, h, r, fail)


def check_popup_key(name, rgb, w, h, r, fail):
    for y in range(h):
        for x in range(w):
            rr, g, b = rgb(x, y)
            inside = popup_inside(x, y, w, h, r)
            if ((rr, g, b) == KEY) == inside:
                fail('%s: pixel (%d, %d) %s' % (
                    name, x, y, 'is key green inside the panel' if inside
                    else 'outside the panel is not key green'))
                return
            # Green-tinted pixels next to the key would read as a fringe.
            if inside and g > max(rr, b) + 8:
                fail('%s: pixel (%d, %d) inside the panel is green-tinted %s' % (
                    name, x, y, (rr, g, b)))
                return


def check_scale(dpi, step, fail):
    def sz(v):
        return muldiv(v, dpi)

    def name(i):
        return 'png_%d.png' % (i + step)

    for i, (w, h) in sorted(EXPECTED_PNG.items()):
        try:
            im = Image.open(os.path.join(SKIN_DIR, name(i)))
            im.load()
        except (OSError, ValueError) as e:
            fail('%s: %s' % (name(i), e))
            continue
        if im.format != 'PNG' or im.size != (sz(w), sz(h)) or im.mode != 'RGBA':
            fail('%s: %s %s %dx%d, PNG RGBA %dx%d expected' % (
                name(i), im.format, im.mode, im.size[0], im.size[1], sz(w), sz(h)))
    # Pixel-level promises other code relies on.
    try:
        texel = Image.open(os.path.join(SKIN_DIR, name(275)))
        if texel.mode != 'RGBA' or texel.getcolors() != [(texel.size[0] * texel.size[1], (0, 0, 0, 230))]:
            fail('%s: must be RGBA (0, 0, 0, 230) throughout' % name(275))
        login = Image.open(os.path.join(SKIN_DIR, name(319)))
        if login.mode != 'RGBA':
            fail('%s: must carry per-pixel alpha' % name(319))
        else:
            a = login.getchannel('A')
            lw, lh = login.size
            corners = [a.getpixel(p) for p in ((0, 0), (lw - 1, 0), (0, lh - 1), (lw - 1, lh - 1))]
            hist = a.histogram()
            if any(corners) or not any(hist[1:255]) or not hist[255]:
                fail('%s: needs transparent corners, opaque panel and soft shadow' % name(319))
        left, mid, right = (Image.open(os.path.join(SKIN_DIR, name(i))).convert('RGBA')
                            for i in (203, 172, 206))
        col = [mid.getpixel((0, y)) for y in range(mid.size[1])]
        if any([mid.getpixel((x, y)) for y in range(mid.size[1])] != col
               for x in range(mid.size[0])):
            fail('%s: columns differ, it would not tile' % name(172))
        if [left.getpixel((left.size[0] - 1, y)) for y in range(left.size[1])] != col or \
                [right.getpixel((0, y)) for y in range(right.size[1])] != col:
            fail('title strip: %s and %s must meet the %s column without a seam' % (
                name(203), name(206), name(172)))
    except (OSError, ValueError) as e:
        fail(str(e))
    if step == 0:
        check_bmp(os.path.join(SKIN_DIR, 'bmp_318.bmp'), sz(POPUP_W), sz(POPUP_H), sz(POPUP_R), fail)
    else:
        check_popup_png(os.path.join(SKIN_DIR, 'png_%d.png' % (318 + step)),
                        sz(POPUP_W), sz(POPUP_H), sz(POPUP_R), fail)


def check():
    errors = []

    def fail(msg):
        errors.append(msg)

    for dpi, step in CHECK_DPIS:
        check_scale(dpi, step, fail)

    for path, sizes, total in ((os.path.join(SKIN_DIR, 'icon_273.ico'), [16, 20, 24, 32, 40, 48, 64], None),
                               (UNINSTALL_ICO, [16], 1150)):
        try:
            entries, n = read_ico(path)
            if sorted(e[0] for e in entries) != sizes or any(e[0] != e[1] for e in entries):
                fail('%s: sizes %s, %s expected' % (path, [e[0] for e in entries], sizes))
            if total is not None and n != total:
                fail('%s: %d bytes, %d expected' % (path, n, total))
        except (OSError, ValueError, struct.error) as e:
            fail('%s: %s' % (path, e))

    try:
        have = open(os.path.join(SKIN_DIR, 'skin.rc2')).read()
        if have != rc2_text():
            fail('skin.rc2: out of date, run make_skin.py')
        listed = set(l.split('"skin/')[1].rstrip('"') for l in have.splitlines() if '"skin/' in l)
        for f in sorted(set(os.listdir(SKIN_DIR)) - listed - {'skin.rc2'}):
            fail('%s: not in skin.rc2, left over?' % f)
    except OSError as e:
        fail('skin.rc2: %s' % e)

    for e in errors:
        print('FAIL ' + e)
    print('skin check: %d problem(s)' % len(errors))
    return 1 if errors else 0


# ---------------------------------------------------------------- preview

FRAME_X = {207: -28, 220: -57, 221: -57, 209: -86, 224: -192, 223: -294,
           252: -384, 226: -458, 211: -522}


def sheet(path):
    """Shows the pieces the way the program puts them together."""
    L = {i: Image.open(os.path.join(SKIN_DIR, 'png_%d.png' % i)).convert('RGBA') for i in EXPECTED_PNG}
    pop = Image.open(os.path.join(SKIN_DIR, 'bmp_318.bmp')).convert('RGB')
    S = Image.new('RGBA', (1700, 1300), (58, 96, 132, 255))
    # Desktop behind the layered login window.
    S.alpha_composite(vgrad(1700, 1300, [(0.0, (70, 110, 150)), (1.0, (150, 170, 150))]))
    login = L[319].copy()
    key = Image.new('L', pop.size, 0)
    kp = key.load()
    pp = pop.load()
    for y in range(pop.size[1]):
        for x in range(pop.size[0]):
            kp[x, y] = 0 if pp[x, y] == KEY else 255
    popup = pop.convert('RGBA')
    popup.putalpha(key)
    pb = popup.copy()
    for i, x, wh in ((320, POPUP_W - 85, (28, 28)), (323, POPUP_W - 57, (28, 26))):
        pb.alpha_composite(L[i].crop((0, 0) + wh), (x, 0))
    login.alpha_composite(pb, POPUP_AT)
    S.alpha_composite(login, (10, 10))

    # Frame strip at 1000 px with every button, restored state.
    y0 = 780
    w = 1000
    strip = Image.new('RGBA', (w, 60), (0, 0, 0, 255))
    strip.alpha_composite(L[203], (0, 0))
    for x in range(203, w - 92):
        strip.alpha_composite(L[172], (x, 0))
    strip.alpha_composite(L[206], (w - 92, 0))
    ImageDraw.Draw(strip).text((208, 4), '[ S1区 铁炉堡 ]', font=font(CJK_FONT, 14), fill=GOLD_HI)
    for i, dx in FRAME_X.items():
        if i == 221:
            continue
        strip.alpha_composite(L[i], (w + dx, 3))
    S.alpha_composite(strip, (10, y0))
    # Hover and pressed faces of the same row.
    for row, idx in ((1, 1), (2, 2)):
        st = Image.new('RGBA', (w, 30), (0, 0, 0, 255))
        for x in range(0, w):
            st.alpha_composite(L[172], (x, 0))
        st.alpha_composite(L[206], (w - 92, 0))
        for kind, n, h, p in FRAME_ICON_BUTTONS:
            if kind == 'restore':
                continue
            st.alpha_composite(L[(n, h, p)[idx]], (w + FRAME_X[n], 3))
        for label, icon, ids, bw, pill in FRAME_TEXT_BUTTONS:
            st.alpha_composite(L[ids[idx]], (w + FRAME_X[ids[0]], 3))
        S.alpha_composite(st, (10, y0 + 34 * row + 6))
    # Restore faces.
    for k, i in enumerate((221, 217, 229)):
        t = Image.new('RGBA', (92, 30))
        t.alpha_composite(L[206])
        t.alpha_composite(L[i], (35, 3))
        S.alpha_composite(t.resize((184, 60), NEAREST), (1030 + k * 190, y0))

    # Message box with its buttons.
    mb = L[304].copy()
    mb.alpha_composite(L[314], (45, 61))
    mb.alpha_composite(L[312], (137, 61))
    mb.alpha_composite(L[316], (228, 10))
    ImageDraw.Draw(mb).text((135, 7), '关闭提示', font=font(CJK_FONT, 15), fill=GOLD_TXT, anchor='ma')
    ImageDraw.Draw(mb).text((138, 33), '是否退出Orvalia登录器？', font=font(CJK_FONT, 11),
                            fill=GOLD_TXT, anchor='ma')
    S.alpha_composite(mb.resize((506, 212), NEAREST), (10, 900))
    mb2 = L[304].copy()
    mb2.alpha_composite(L[313], (45, 61))
    mb2.alpha_composite(L[311], (137, 61))
    S.alpha_composite(mb2, (530, 900))

    # Overlay pieces.
    ov = Image.new('RGBA', (260, 120), (255, 255, 255, 255))
    for x in range(260):
        for y in range(120):
            ov.alpha_composite(L[275], (x, y))
    for k in range(4):
        ov.alpha_composite(L[276 + k], (20 + k * 60, 30))
    d2 = ImageDraw.Draw(ov)
    d2.text((130, 80), '缓存清理中，请稍后……', font=font(CJK_FONT, 14), fill=GOLD_PALE, anchor='mm')
    S.alpha_composite(ov, (800, 900))
    for k in range(4):
        S.alpha_composite(L[276 + k].resize((92, 92), NEAREST), (800 + k * 100, 1030))

    # Icons.
    entries, _n = read_ico(os.path.join(SKIN_DIR, 'icon_273.ico'))
    x = 1090
    for w_, h_, bpp, blob in entries:
        im = Image.frombytes('RGBA', (w_, h_), blob[40:40 + w_ * h_ * 4], 'raw', 'BGRA', 0, -1)
        S.alpha_composite(im, (x, 900))
        S.alpha_composite(im.resize((w_ * 2, h_ * 2), NEAREST), (x, 980))
        x += w_ * 2 + 8
    entries, _n = read_ico(UNINSTALL_ICO)
    w_, h_, bpp, blob = entries[0]
    im = Image.frombytes('RGBA', (w_, h_), blob[40:40 + w_ * h_ * 4], 'raw', 'BGRA', 0, -1)
    S.alpha_composite(im, (1230, 1170))
    S.alpha_composite(im.resize((64, 64), NEAREST), (1260, 1170))
    # Popup buttons magnified on the popup strip.
    for k, i in enumerate(range(320, 326)):
        t = pop.crop((600, 0, 690, 40)).convert('RGBA')
        t.alpha_composite(L[i], (10 if i < 323 else 38, 0))
        S.alpha_composite(t.resize((180, 80), NEAREST), (10 + k * 190, 1130))
    S.convert('RGB').save(path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('--check', action='store_true', help='verify the committed files only')
    ap.add_argument('--sheet', metavar='PNG', help='also write a preview sheet here')
    args = ap.parse_args()
    if args.check:
        return check()
    write_all(build())
    if args.sheet:
        sheet(args.sheet)
    return check()


if __name__ == '__main__':
    sys.exit(main())
