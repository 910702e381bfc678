#!/usr/bin/env python3
"""Writes Orbolib/resources/icons/IconSheet.svg, the look-and-feel's icon sheet.

Every icon is drawn on a 24 x 24 grid from strokes and shapes that are merged into filled
outlines (the sheet holds fill-only paths, read with the non-zero rule). Each path starts with two
bare move-tos at the corners of its cell, so a consumer that scales an icon by its bounds keeps
the grid and icons keep their relative sizes.

Needs Debian's python3-shapely. Run from the repository root:  python3 tools/make_icon_sheet.py
"""

import math
import os

from shapely.geometry import LineString, MultiPolygon, Point, Polygon, box
from shapely.geometry.polygon import orient
from shapely.ops import unary_union
from shapely import affinity

GRID = 24.0
CELL = 32.0
COLUMNS = 12
W = 2.0      # standard stroke
THIN = 1.5   # secondary strokes: axes, small marks
RES = 6      # segments per quarter circle

ROUND, FLAT, SQUARE = 1, 2, 3


# ---------------------------------------------------------------------------------------------
# primitives (y grows downwards, as in SVG)

def stroke(points, w=W, cap=ROUND, join=ROUND):
    if len(points) == 1:
        return Point(points[0]).buffer(w / 2, resolution=RES)
    return LineString(points).buffer(w / 2, resolution=RES, cap_style=cap, join_style=join, mitre_limit=3)


def circle(cx, cy, r):
    return Point(cx, cy).buffer(r, resolution=RES * 2)


def ring(cx, cy, r, w=W):
    return circle(cx, cy, r + w / 2).difference(circle(cx, cy, r - w / 2))


def arc_points(cx, cy, rx, ry, a0, a1, n=None):
    """Points on an ellipse; angles in degrees, 0 = right, 90 = up (drawn counter-clockwise)."""
    if n is None:
        n = max(4, int(abs(a1 - a0) / 8))
    pts = []
    for i in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        pts.append((cx + rx * math.cos(a), cy - ry * math.sin(a)))
    return pts


def arc(cx, cy, r, a0, a1, w=W, cap=ROUND):
    return stroke(arc_points(cx, cy, r, r, a0, a1), w, cap)


def rrect(x, y, w, h, r=0.0):
    if r <= 0:
        return box(x, y, x + w, y + h)
    r = min(r, w / 2, h / 2)
    return box(x + r, y + r, x + w - r, y + h - r).buffer(r, resolution=RES)


def rrect_outline(x, y, w, h, r=2.0, sw=W):
    outer = rrect(x - sw / 2, y - sw / 2, w + sw, h + sw, r + sw / 2)
    inner = rrect(x + sw / 2, y + sw / 2, w - sw, h - sw, max(0.0, r - sw / 2))
    return outer.difference(inner)


def poly(points):
    return Polygon(points)


def outline(points, w=W, join=ROUND):
    return Polygon(points).exterior.buffer(w / 2, resolution=RES, join_style=join, mitre_limit=3)


def bezier(p0, p1, p2, p3, n=16):
    pts = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        pts.append((u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
                    u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]))
    return pts


def path_points(*segments):
    """Joins point lists and bezier tuples into one polyline."""
    pts = []
    for s in segments:
        seg = bezier(*s) if isinstance(s, tuple) else s
        if pts and seg and pts[-1] == seg[0]:
            seg = seg[1:]
        pts.extend(seg)
    return pts


def func_points(f, x0, x1, n=32):
    return [(x0 + (x1 - x0) * i / n, f(x0 + (x1 - x0) * i / n)) for i in range(n + 1)]


def head(tip, angle_deg, size=5.0, width=None):
    """A filled arrow head with its tip at tip, pointing in the direction angle (0 = right, 90 = up)."""
    if width is None:
        width = size
    a = math.radians(angle_deg)
    dx, dy = math.cos(a), -math.sin(a)
    bx, by = tip[0] - dx * size, tip[1] - dy * size
    nx, ny = -dy, dx
    return outline([tip, (bx + nx * width / 2, by + ny * width / 2), (bx - nx * width / 2, by - ny * width / 2)],
                   0.8).union(poly([tip, (bx + nx * width / 2, by + ny * width / 2),
                                    (bx - nx * width / 2, by - ny * width / 2)]))


def arrow(p0, p1, w=W, size=5.0, both=False):
    a = math.degrees(math.atan2(-(p1[1] - p0[1]), p1[0] - p0[0]))
    length = math.hypot(p1[0] - p0[0], p1[1] - p0[1])
    ux, uy = (p1[0] - p0[0]) / length, (p1[1] - p0[1]) / length
    s0 = (p0[0] + ux * size * 0.6, p0[1] + uy * size * 0.6) if both else p0
    s1 = (p1[0] - ux * size * 0.6, p1[1] - uy * size * 0.6)
    shape = stroke([s0, s1], w, cap=FLAT if both else ROUND).union(head(p1, a, size))
    if both:
        shape = shape.union(head(p0, a + 180, size))
    return shape


def union(*shapes):
    return unary_union([s for s in shapes if s is not None and not s.is_empty])


def cut(shape, knife, gap=1.2):
    """The shape with room cleared around the knife, and the knife on top."""
    return union(shape.difference(knife.buffer(gap, resolution=RES)), knife)


def slashed(shape):
    return cut(shape, stroke([(4, 4), (20, 20)], W))


def mirror_x(shape):
    return affinity.scale(shape, -1, 1, origin=(12, 12))


def mirror_y(shape):
    return affinity.scale(shape, 1, -1, origin=(12, 12))


# ---------------------------------------------------------------------------------------------
# a small stroke font: glyphs in a unit box (x right, y down), each a list of polylines

GLYPHS = {
    'A': [[(0, 1), (0.5, 0), (1, 1)], [(0.22, 0.64), (0.78, 0.64)]],
    'B': [[(0, 0.5)] + [(0, 0), (0.55, 0)] + arc_points(0.55, 0.25, 0.4, 0.25, 90, -90) + [(0, 0.5)],
          [(0, 0.5), (0.55, 0.5)] + arc_points(0.55, 0.75, 0.45, 0.25, 90, -90) + [(0, 1), (0, 0.5)]],
    'C': [arc_points(0.5, 0.5, 0.5, 0.5, 45, 315)],
    'F': [[(1, 0), (0, 0), (0, 1)], [(0, 0.48), (0.75, 0.48)]],
    'G': [arc_points(0.5, 0.5, 0.5, 0.5, 45, 360) + [(0.55, 0.5)]],
    'I': [[(0.5, 0), (0.5, 1)], [(0.15, 0), (0.85, 0)], [(0.15, 1), (0.85, 1)]],
    'L': [[(0, 0), (0, 1), (1, 1)]],
    'M': [[(0, 1), (0, 0), (0.5, 0.62), (1, 0), (1, 1)]],
    'O': [arc_points(0.5, 0.5, 0.5, 0.5, 0, 360)],
    'Q': [arc_points(0.5, 0.5, 0.5, 0.5, 0, 360), [(0.62, 0.68), (1.0, 1.06)]],
    'R': [[(0, 1), (0, 0), (0.55, 0)] + arc_points(0.55, 0.26, 0.42, 0.26, 90, -90) + [(0, 0.52)],
          [(0.5, 0.52), (1, 1)]],
    'S': [arc_points(0.5, 0.25, 0.48, 0.25, 25, 270) + arc_points(0.5, 0.75, 0.5, 0.25, 90, -155)],
    'V': [[(0, 0), (0.5, 1), (1, 0)]],
    'W': [[(0, 0), (0.22, 1), (0.5, 0.3), (0.78, 1), (1, 0)]],
    'X': [[(0, 0), (1, 1)], [(1, 0), (0, 1)]],
    'Y': [[(0, 0), (0.5, 0.5), (1, 0)], [(0.5, 0.5), (0.5, 1)]],
    '2': [arc_points(0.5, 0.28, 0.48, 0.28, 165, -25) + [(0, 1), (1, 1)]],
    'x': [[(0, 0.35), (1, 1)], [(1, 0.35), (0, 1)]],
}


def text(s, x, y, h, w=1.6, advance=None, glyph_width=None):
    """Draws text with the stroke font; (x, y) is the top left, h the cap height."""
    gw = glyph_width if glyph_width is not None else h * 0.7
    adv = advance if advance is not None else gw + w * 1.2
    parts = []
    for i, ch in enumerate(s):
        lines = GLYPHS[ch]
        gx = x + i * adv
        cw = gw * (0.55 if ch == 'I' else 1.0)
        if ch == 'I':
            gx += (gw - cw) / 2
        for line in lines:
            parts.append(stroke([(gx + px * cw, y + py * h) for px, py in line], w))
    return union(*parts)


def text_width(s, h, w=1.6, advance=None, glyph_width=None):
    gw = glyph_width if glyph_width is not None else h * 0.7
    adv = advance if advance is not None else gw + w * 1.2
    return (len(s) - 1) * adv + gw


def centred_text(s, cy, h, w=1.6, cx=12.0, **kw):
    tw = text_width(s, h, w, **kw)
    return text(s, cx - tw / 2, cy - h / 2, h, w, **kw)


# ---------------------------------------------------------------------------------------------
# shared motifs

def speaker(x=3.0):
    return outline([(x, 9), (x + 4, 9), (x + 9, 4.5), (x + 9, 19.5), (x + 4, 15), (x, 15)], W)


def document(label=None):
    page = outline([(5, 2), (14, 2), (19, 7), (19, 22), (5, 22)], W)
    fold = stroke([(14, 2), (14, 7), (19, 7)], W * 0.8)
    shape = union(page, fold)
    if label is None:
        return shape
    band = rrect(1, 11, 22, 9, 2)
    letters = centred_text(label, 15.5, 5.0, 1.3, glyph_width=3.4, advance=4.7)
    return union(shape.difference(rrect(1, 11, 22, 9, 2)), band.difference(letters))


def din(cx=12.0, cy=12.0, r=9.0, pins=True):
    shape = ring(cx, cy, r, W)
    shape = shape.difference(box(cx - 1.5, cy + r - 2.5, cx + 1.5, cy + r + 2))
    shape = union(shape, stroke([(cx - 1.5, cy + r - 1.5), (cx + 1.5, cy + r - 1.5)], 1.2))
    if pins:
        for a in (180, 135, 90, 45, 0):
            px, py = cx + r * 0.6 * math.cos(math.radians(a)), cy - r * 0.6 * math.sin(math.radians(a))
            shape = union(shape, circle(px, py, 1.15))
    return shape


def axes():
    return stroke([(3, 3), (3, 21), (21, 21)], THIN, join=2)


def bell_points(x0=3.0, x1=21.0, base=19.0, top=6.0, n=40):
    mid = (x0 + x1) / 2
    width = (x1 - x0) / 5.5
    return func_points(lambda x: base - (base - top) * math.exp(-((x - mid) / width) ** 2), x0, x1, n)


def bell(x0=3.0, x1=21.0, base=19.0, top=6.0, w=W):
    return stroke(bell_points(x0, x1, base, top), w)


def sine(x0, x1, cy, amp, periods=1.0, phase=0.0, w=W, n=48, envelope=None):
    def f(x):
        t = (x - x0) / (x1 - x0)
        a = amp * (envelope(t) if envelope else 1.0)
        return cy - a * math.sin(2 * math.pi * periods * t + phase)
    return stroke(func_points(f, x0, x1, n), w)


def transfer(knee_x, knee_y, end_y, w=W, soft=0.0):
    """A compressor's transfer line: unity up to the knee, then flatter up to x = 21."""
    if soft <= 0:
        return stroke([(3, 21), (knee_x, knee_y), (21, end_y)], w)
    a = (knee_x - soft, knee_y + soft)
    slope = (end_y - knee_y) / (21 - knee_x)
    b = (knee_x + soft, knee_y + slope * soft)
    return stroke(path_points([(3, 21), a], (a, (knee_x, knee_y), (knee_x, knee_y), b), [b, (21, end_y)]), w)


def eye(cx=12.0, cy=12.0, s=1.0):
    upper = bezier((cx - 10 * s, cy), (cx - 5 * s, cy - 7 * s), (cx + 5 * s, cy - 7 * s), (cx + 10 * s, cy))
    lower = bezier((cx + 10 * s, cy), (cx + 5 * s, cy + 7 * s), (cx - 5 * s, cy + 7 * s), (cx - 10 * s, cy))
    lid = outline(upper + lower[1:-1], W * min(s, 1.0))
    return union(lid, circle(cx, cy, 3.2 * s))


def strip_frame():
    return rrect_outline(6, 2, 12, 20, 2.5, W)


# filter shapes in a unit box (x 0..1 left to right, y 0..1 top to bottom), as bezier chains
FILTERS = {
    'hp': [[(1.0, 0.2), (0.62, 0.2)], ((0.62, 0.2), (0.4, 0.2), (0.3, 0.4), (0.14, 1.0))],
    'lp': [[(0.0, 0.2), (0.38, 0.2)], ((0.38, 0.2), (0.6, 0.2), (0.7, 0.4), (0.86, 1.0))],
    'bp': [((0.04, 1.0), (0.22, 0.5), (0.32, 0.05), (0.5, 0.05)),
           ((0.5, 0.05), (0.68, 0.05), (0.78, 0.5), (0.96, 1.0))],
    'pk': [[(0.0, 0.78), (0.22, 0.78)], ((0.22, 0.78), (0.38, 0.78), (0.4, 0.0), (0.5, 0.0)),
           ((0.5, 0.0), (0.6, 0.0), (0.62, 0.78), (0.78, 0.78)), [(0.78, 0.78), (1.0, 0.78)]],
    'nt': [[(0.0, 0.12), (0.25, 0.12)], ((0.25, 0.12), (0.42, 0.12), (0.45, 1.0), (0.5, 1.0)),
           ((0.5, 1.0), (0.55, 1.0), (0.58, 0.12), (0.75, 0.12)), [(0.75, 0.12), (1.0, 0.12)]],
    'ls': [[(0.0, 0.15), (0.25, 0.15)], ((0.25, 0.15), (0.5, 0.15), (0.5, 0.85), (0.75, 0.85)),
           [(0.75, 0.85), (1.0, 0.85)]],
    'hs': [[(0.0, 0.85), (0.25, 0.85)], ((0.25, 0.85), (0.5, 0.85), (0.5, 0.15), (0.75, 0.15)),
           [(0.75, 0.15), (1.0, 0.15)]],
}
# where a filter's frequency sits (x in the unit box)
FILTER_FREQ = {'hp': 0.45, 'lp': 0.55, 'bp': 0.5, 'pk': 0.5, 'nt': 0.5, 'ls': 0.5, 'hs': 0.5}


def filter_curve(kind, x0, y0, x1, y1, w=W):
    def mapped(p):
        return (x0 + p[0] * (x1 - x0), y0 + p[1] * (y1 - y0))
    segs = []
    for s in FILTERS[kind]:
        if isinstance(s, tuple):
            segs.append(tuple(mapped(p) for p in s))
        else:
            segs.append([mapped(p) for p in s])
    return stroke(path_points(*segs), w)


def filter_icon(kind, mark=None):
    if mark is None:
        return filter_curve(kind, 2, 5, 22, 19)
    if mark == 'freq':
        curve = filter_curve(kind, 2, 2.5, 22, 14.5)
        fx = 2 + FILTER_FREQ[kind] * 20
        return union(curve, arrow((fx - 6, 20), (fx + 6, 20), THIN, 3.5, both=True),
                     stroke([(fx, 17.5), (fx, 22.5)], THIN))
    curve = filter_curve(kind, 2, 3, 16.5, 21)
    return union(curve, arrow((20.5, 3), (20.5, 21), THIN, 3.5, both=True))


# ---------------------------------------------------------------------------------------------
# the icons

def gear():
    teeth = []
    for i in range(8):
        a = i * 45.0
        tooth = rrect(10.3, 1.2, 3.4, 5, 0.8)
        teeth.append(affinity.rotate(tooth, a, origin=(12, 12)))
    body = union(circle(12, 12, 7.6), *teeth)
    return body.difference(circle(12, 12, 3.2))


def star_shape(cx=12.0, cy=12.5, r_out=10.5, r_in=4.4):
    pts = []
    for i in range(10):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(90 + i * 36)
        pts.append((cx + r * math.cos(a), cy - r * math.sin(a)))
    return poly(pts).buffer(0.6, resolution=RES, join_style=ROUND)


def padlock():
    shackle = stroke(path_points([(7.5, 11), (7.5, 7.5)], arc_points(12, 7.5, 4.5, 4.5, 180, 0), [(16.5, 7.5), (16.5, 11)]),
                     W * 1.1, cap=FLAT)
    body = rrect(4, 10.5, 16, 11.5, 2.2)
    hole = union(circle(12, 15, 1.8), box(11.2, 15, 12.8, 19))
    return union(shackle, body.difference(hole))


def power():
    return union(stroke(arc_points(12, 13, 8, 8, 60, -240), W), stroke([(12, 2.5), (12, 11)], W))


def headphones():
    band = stroke(arc_points(12, 13, 8.5, 8.5, 180, 0), W)
    left = rrect(2.5, 13, 5, 8, 1.5)
    right = rrect(16.5, 13, 5, 8, 1.5)
    return union(band, left, right)


def undo_arrow():
    pts = arc_points(13, 13, 7, 7, 110, -120)
    tail = stroke(pts, W)
    tip = pts[0]
    return union(tail, head((tip[0] - 3.5, tip[1] + 1.3), 200, 6.5, 7))


def chevron(direction):
    c = stroke([(15, 4), (8, 12), (15, 20)], W * 1.3, join=ROUND)
    return c if direction == 'left' else mirror_x(c)


def folder():
    return outline([(2.5, 5), (9, 5), (11, 7.5), (21.5, 7.5), (21.5, 19.5), (2.5, 19.5)], W)


def floppy():
    body = outline([(3, 3), (17.5, 3), (21, 6.5), (21, 21), (3, 21)], W)
    shutter = rrect_outline(7.5, 3, 8.5, 5.5, 0.5, THIN)
    label = rrect(7, 13, 10, 8, 1)
    return union(body, shutter, label)


def trash():
    lid = stroke([(3.5, 5.5), (20.5, 5.5)], W)
    handle = stroke([(9, 5.5), (9.5, 2.8), (14.5, 2.8), (15, 5.5)], THIN)
    can = outline([(5.5, 8), (18.5, 8), (17.2, 21.5), (6.8, 21.5)], W)
    ribs = union(*[stroke([(x, 11), (x + (x - 12) * 0.05, 18.5)], THIN) for x in (9.5, 12, 14.5)])
    return union(lid, handle, can, ribs)


def camera():
    body = rrect_outline(2.5, 7, 19, 13, 2.5, W)
    hump = outline([(8, 7), (9.5, 4), (14.5, 4), (16, 7)], W)
    lens = ring(12, 13.5, 3.6, W)
    return union(body, hump, lens, circle(18.3, 10, 1.0))


def dice():
    shape = rrect(3, 3, 18, 18, 3.5)
    for px, py in [(7.5, 7.5), (16.5, 7.5), (12, 12), (7.5, 16.5), (16.5, 16.5)]:
        shape = shape.difference(circle(px, py, 1.9))
    return shape


def drop(filled):
    pts = path_points(((12, 2.5), (12, 2.5), (5, 11), (5, 15)), arc_points(12, 15, 7, 7, 180, 360)[1:-1],
                      ((19, 15), (19, 11), (12, 2.5), (12, 2.5)))
    if filled:
        return poly(pts).buffer(W / 2, resolution=RES)
    return outline(pts, W)


def person():
    headc = circle(12, 7.5, 4.5)
    shoulders = poly(path_points(arc_points(12, 21.5, 8.5, 8.0, 180, 0))).buffer(0.6, resolution=RES)
    return union(headc, shoulders.intersection(box(0, 12.5, 24, 21.5)))


def snowflake():
    parts = []
    for i in range(3):
        a = 90 + i * 60
        dx, dy = 10 * math.cos(math.radians(a)), -10 * math.sin(math.radians(a))
        parts.append(stroke([(12 - dx, 12 - dy), (12 + dx, 12 + dy)], W))
    for i in range(6):
        a = math.radians(90 + i * 60)
        ux, uy = math.cos(a), -math.sin(a)
        bx, by = 12 + 6.5 * ux, 12 + 6.5 * uy
        for side in (-1, 1):
            b = a + side * math.radians(40)
            parts.append(stroke([(bx, by), (bx + 3.2 * math.cos(b), by - 3.2 * math.sin(b))], THIN))
    return union(*parts)


def note():
    stem = stroke([(15, 18), (15, 3)], W, cap=FLAT)
    flag = stroke(path_points(((15, 3.5), (16, 7), (20, 7), (20, 12))), W)
    headc = affinity.rotate(affinity.scale(circle(11.7, 18, 3.6), 1.0, 0.78), -25, origin=(11.7, 18))
    return union(stem, flag, headc)


def globe():
    shape = ring(12, 12, 9.5, W)
    meridian = affinity.scale(ring(12, 12, 9.5, THIN), 0.45, 1.0, origin=(12, 12))
    lines = union(stroke([(2.5, 12), (21.5, 12)], THIN), stroke([(12, 2.5), (12, 21.5)], THIN),
                  stroke([(4.2, 7), (19.8, 7)], THIN), stroke([(4.2, 17), (19.8, 17)], THIN))
    return union(shape, meridian, lines.intersection(circle(12, 12, 9.5)))


def keyboard():
    frame = rrect_outline(2, 4, 20, 16, 1.5, THIN)
    whites = union(*[stroke([(x, 12), (x, 20)], THIN) for x in (7, 12, 17)])
    blacks = union(*[box(x - 1.5, 4, x + 1.5, 13) for x in (4.8, 9.4, 14.6, 19.2)])
    return union(frame, whites, blacks)


def link():
    a = rrect_outline(2.5, 8.5, 11.5, 7, 3.5, W)
    b = rrect_outline(10, 8.5, 11.5, 7, 3.5, W)
    chain = union(a, b)
    return affinity.rotate(chain, 40, origin=(12, 12))


def scissors():
    ring1 = ring(6.5, 17, 3.2, W)
    ring2 = ring(17.5, 17, 3.2, W)
    blade1 = stroke([(8.5, 14.5), (17.5, 3)], W)
    blade2 = stroke([(15.5, 14.5), (6.5, 3)], W)
    return union(ring1, ring2, blade1, blade2, circle(12, 9.3, 1.2))


def tag():
    shape = outline([(3, 3), (12, 3), (21, 12), (12, 21), (3, 12)], W)
    return union(shape, ring(8, 8, 1.6, THIN))


def metronome():
    body = outline([(8, 3), (16, 3), (20, 21), (4, 21)], W)
    base = stroke([(5.5, 16), (18.5, 16)], THIN)
    arm = stroke([(12, 16), (17.5, 6)], W)
    return union(body, base, arm, circle(16, 8.8, 1.8))


def vinyl():
    disc = circle(12, 12, 10.5)
    grooves = union(ring(12, 12, 7.8, 0.7), ring(12, 12, 5.8, 0.7))
    return disc.difference(grooves).difference(circle(12, 12, 1.4)).difference(ring(12, 12, 3.2, 0.8))


def salt_shaker():
    holes = union(circle(9.5, 5.3, 0.9), circle(12, 4.3, 0.9), circle(14.5, 5.3, 0.9))
    cap = poly(path_points(arc_points(12, 8.5, 6.5, 6.0, 180, 0))).buffer(1.0, resolution=RES).difference(holes)
    body = outline([(5.5, 10.5), (18.5, 10.5), (17, 21.5), (7, 21.5)], W)
    grains = union(circle(10, 15, 0.9), circle(13.5, 17.5, 0.9), circle(11, 19, 0.7))
    return union(cap, body, grains)


def clock():
    return union(ring(12, 12, 9.5, W), stroke([(12, 6), (12, 12), (16, 14.5)], W))


def gauge():
    dial = stroke(arc_points(12, 15, 9, 9, 200, -20), W)
    ticks = union(*[stroke([(12 + 6 * math.cos(math.radians(a)), 15 - 6 * math.sin(math.radians(a))),
                            (12 + 7.6 * math.cos(math.radians(a)), 15 - 7.6 * math.sin(math.radians(a)))], THIN)
                    for a in (180, 135, 90, 45, 0)])
    needle = stroke([(12, 15), (17, 8.5)], W)
    return union(dial, ticks, needle, circle(12, 15, 2.2))


def help_icon():
    q = stroke(path_points(arc_points(12, 9.5, 3.5, 3.5, 160, -60), [(13.5, 12.8), (12, 14.2), (12, 15)]), W)
    return union(ring(12, 12, 9.5, W), q, circle(12, 17.8, 1.3))


def refresh():
    pts = arc_points(12, 12, 8, 8, 60, -230)
    tail = stroke(pts, W)
    return union(tail, head((pts[-1][0] + 1.2, pts[-1][1] - 3.5), 60, 6, 6.5))


def loop():
    top = stroke([(5, 11), (5, 7), (19, 7)], W, cap=FLAT)
    bottom = stroke([(19, 13), (19, 17), (5, 17)], W, cap=FLAT)
    return union(top, bottom, head((22, 7), 0, 5.5, 6), head((2, 17), 180, 5.5, 6))


def layers():
    top = poly([(12, 2), (22, 7), (12, 12), (2, 7)]).buffer(0.9, resolution=RES)
    middle = stroke([(2, 12), (12, 17), (22, 12)], W * 0.9)
    bottom = stroke([(2, 17), (12, 22), (22, 17)], W * 0.9)
    return union(top, middle, bottom)


def filmstrip():
    frame = rrect(3, 2, 18, 20, 1.5)
    holes = union(*[rrect(4.3, y, 2.2, 2.2, 0.4) for y in (3.5, 7.5, 11.5, 15.5, 19.0)],
                  *[rrect(17.5, y, 2.2, 2.2, 0.4) for y in (3.5, 7.5, 11.5, 15.5, 19.0)])
    windows = union(rrect(8, 3.5, 8, 7.5, 0.8), rrect(8, 13, 8, 7.5, 0.8))
    return frame.difference(holes).difference(windows)


def jack():
    cable = stroke([(1.5, 12), (6, 12)], W * 1.2, cap=FLAT)
    body = rrect(6, 8, 7, 8, 1.2)
    collar = box(13, 9.5, 14.5, 14.5)
    shaft = box(14.5, 10.6, 19.5, 13.4)
    ring_gap = box(17, 10, 17.8, 14)
    tip = poly(path_points([(19.5, 10.6)], arc_points(20.3, 12, 1.8, 1.6, 90, -90), [(19.5, 13.4)]))
    return union(cable, body, collar, shaft.difference(ring_gap), tip)


def pads(n=3):
    size = 20.0 / n
    gap = 1.6
    cells = []
    for i in range(n):
        for j in range(n):
            cells.append(rrect(2 + i * size + gap / 2, 2 + j * size + gap / 2, size - gap, size - gap, 1.2))
    return union(*cells)


def faders():
    parts = []
    for x, y in ((6, 15), (12, 7), (18, 12)):
        parts.append(stroke([(x, 3), (x, 21)], THIN))
        parts.append(rrect(x - 3, y - 2, 6, 4, 0.8))
    return union(*parts)


def strip_knobs():
    frame = strip_frame()
    knobs = union(ring(12, 6.5, 1.9, THIN), ring(12, 11.3, 1.9, THIN))
    fader = union(stroke([(12, 14.5), (12, 19.5)], THIN), rrect(9.8, 15.6, 4.4, 2.4, 0.6))
    return union(frame, knobs, fader)


def venn(fill):
    left = circle(8.5, 12, 6.5)
    right = circle(15.5, 12, 6.5)
    edge = union(ring(8.5, 12, 6.5, THIN), ring(15.5, 12, 6.5, THIN))
    regions = {
        'all': union(left, right),
        'left': left,
        'right': right,
        'mid': left.intersection(right),
        'side': union(left, right).difference(left.intersection(right)),
    }
    return union(edge, regions[fill])


def tanh_curve(x0=3.0, x1=21.0, y0=3.0, y1=21.0, w=W):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    half = (y1 - y0) / 2
    return stroke(func_points(lambda x: cy - half * math.tanh(2.6 * (x - cx) / (x1 - x0)) / math.tanh(1.3),
                              x0, x1, 36), w)


def saturation():
    return union(stroke([(2.5, 12), (21.5, 12)], THIN * 0.8), stroke([(12, 2.5), (12, 21.5)], THIN * 0.8),
                 tanh_curve(3, 21, 4, 20))


def logo():
    orbit = ring(12, 12, 8.5, W * 1.2)
    orb = circle(12, 12, 4.5)
    moon = circle(18.1, 6.0, 2.6)
    return union(orbit.difference(circle(18.1, 6.0, 4.0)), orb, moon)


def logo3():
    outer = ring(12, 12, 9.5, W)
    middle = affinity.rotate(affinity.scale(ring(12, 12, 9.5, THIN), 1.0, 0.38, origin=(12, 12)), 35, origin=(12, 12))
    inner = affinity.rotate(affinity.scale(ring(12, 12, 9.5, THIN), 1.0, 0.38, origin=(12, 12)), -35, origin=(12, 12))
    core = circle(12, 12, 3.3)
    return union(outer, middle.difference(circle(12, 12, 4.3)), inner.difference(circle(12, 12, 4.3)), core)


def window_frame():
    return union(rrect_outline(3, 4, 18, 16, 2, W), box(3, 4, 21, 8))


ICONS = {}


def define_icons():
    d = ICONS
    d['A'] = lambda: centred_text('A', 12, 18, 2.6, glyph_width=15)
    d['B'] = lambda: centred_text('B', 12, 18, 2.6, glyph_width=12)
    d['add'] = lambda: union(stroke([(12, 3.5), (12, 20.5)], W * 1.2), stroke([(3.5, 12), (20.5, 12)], W * 1.2))
    d['aiff'] = lambda: document('AIFF')
    d['wav'] = lambda: document('WAV')
    d['flac'] = lambda: document('FLAC')
    d['ogg'] = lambda: document('OGG')
    d['mac'] = lambda: document('SYS')
    d['attack'] = lambda: union(stroke([(2.5, 20), (10, 4), (21.5, 4)], W), stroke([(2.5, 21.5), (21.5, 21.5)], THIN))
    d['release'] = lambda: union(stroke([(2.5, 4), (14, 4), (21.5, 20)], W), stroke([(2.5, 21.5), (21.5, 21.5)], THIN))
    d['makeup'] = lambda: union(stroke([(3, 21), (21, 21)], W), arrow((12, 18), (12, 3), W, 7))
    d['autoMakeup'] = lambda: union(stroke([(3, 21), (21, 21)], W), arrow((8, 18), (8, 3), W, 6.5),
                                    text('A', 13.5, 7, 10, 1.8, glyph_width=7.5))
    d['automation'] = lambda: union(stroke([(2.5, 17), (8, 8), (14, 14), (21.5, 5)], W),
                                    *[circle(x, y, 2.4) for x, y in ((2.5 + 0.3, 17), (8, 8), (14, 14), (21.5 - 0.3, 5))])
    d['bitcrush'] = lambda: stroke([(2.5, 20), (2.5, 16), (7, 16), (7, 10), (11.5, 10), (11.5, 5), (16, 5), (16, 12),
                                    (20.5, 12), (20.5, 19)], W, join=2)
    d['ratio'] = lambda: union(axes(), transfer(11, 13, 9))
    d['boostRatio'] = lambda: union(axes(), stroke([(3, 21), (11, 13), (17, 3)], W))
    d['knee'] = lambda: union(axes(), transfer(11, 13, 8, soft=4.5), ring(11, 13, 3.3, THIN))
    d['knee2'] = lambda: union(axes(), transfer(11, 13, 8), ring(11, 13, 3.3, THIN))
    d['WendelIcon'] = lambda: union(axes(), stroke([(3, 21), (10, 14)], W), stroke([(10, 14), (21, 3)], THIN),
                                    stroke([(10, 14), (21, 8.5)], W), stroke([(10, 14), (21, 13)], THIN))
    d['tolmaIcon'] = lambda: union(axes(), stroke([(3, 21), (9, 15), (15, 11), (17, 10.2)], W),
                                   stroke([(15, 6.5), (21.5, 6.5)], W), stroke([(17, 10.2), (17, 6.5)], W))
    d['threshold'] = lambda: union(*[stroke([(x, 9), (x + 2.4, 9)], THIN) for x in (2.5, 6.5, 10.5, 14.5, 18.5)],
                                   sine(2.5, 21.5, 13, 8, 1.5, w=W))
    d['top'] = lambda: union(stroke([(3, 3.5), (21, 3.5)], W), arrow((12, 21), (12, 7), W, 7))
    d['bottom'] = lambda: mirror_y(d['top']())
    d['bypassCurve'] = lambda: slashed(union(axes(), stroke(func_points(lambda x: 21 - 18 * ((x - 3) / 18) ** 0.45, 3, 21), W)))
    d['dynamicsBypass'] = lambda: slashed(union(axes(), transfer(11, 13, 9)))
    d['saturationBypass'] = lambda: slashed(saturation())
    for kind in ('hp', 'lp', 'bp', 'pk', 'nt', 'ls', 'hs'):
        d[kind] = (lambda k: lambda: filter_icon(k))(kind)
        d[kind + '-freq'] = (lambda k: lambda: filter_icon(k, 'freq'))(kind)
    for kind in ('ls', 'hs', 'pk'):
        d[kind + '-gain'] = (lambda k: lambda: filter_icon(k, 'gain'))(kind)
    for fill in ('all', 'left', 'right', 'mid', 'side'):
        d['c_' + fill] = (lambda f: lambda: venn(f))(fill)
    d['ceiling'] = lambda: union(stroke([(2.5, 3.5), (21.5, 3.5)], W),
                                 stroke(func_points(lambda x: 14 - max(-7.5, min(6.5, 8 * math.sin((x - 2.5) / 19 * 3 * math.pi))),
                                                    2.5, 21.5, 60), W))
    d['center_h'] = lambda: union(stroke([(12, 2.5), (12, 21.5)], W), arrow((2.5, 12), (9, 12), W, 5),
                                  arrow((21.5, 12), (15, 12), W, 5))
    d['checked'] = lambda: union(rrect_outline(3, 3, 18, 18, 3, W), stroke([(7, 12.5), (10.5, 16), (17, 8)], W * 1.2))
    d['empty'] = lambda: rrect_outline(3, 3, 18, 18, 3, W)
    d['semiChecked'] = lambda: union(rrect_outline(3, 3, 18, 18, 3, W), stroke([(7.5, 12), (16.5, 12)], W * 1.2))
    d['clear'] = lambda: union(affinity.rotate(union(rrect(7, 6, 12, 8, 1.2).difference(rrect(8.5, 7.5, 9, 5, 0.5)),
                                                     rrect(7, 6, 5, 8, 1.2)), -40, origin=(12, 10)),
                               stroke([(4, 21), (20, 21)], THIN))
    d['clear2'] = lambda: union(*[stroke([(3, y), (13, y)], W) for y in (5, 10, 15, 20)],
                                stroke([(15.5, 13), (21, 18.5)], W), stroke([(21, 13), (15.5, 18.5)], W))
    d['clock'] = clock
    d['close'] = lambda: union(stroke([(5, 5), (19, 19)], W * 1.3), stroke([(19, 5), (5, 19)], W * 1.3))
    d['delete'] = trash
    d['dry'] = lambda: drop(False)
    d['wet'] = lambda: drop(True)
    d['duplicate'] = lambda: union(rrect_outline(3, 3, 12, 12, 2, W).difference(rrect(8, 8, 14, 14, 2.5)),
                                   rrect_outline(9, 9, 12, 12, 2, W),
                                   stroke([(15, 12.5), (15, 17.5)], THIN), stroke([(12.5, 15), (17.5, 15)], THIN))
    d['envelope'] = lambda: union(stroke([(2.5, 20), (7, 4), (11, 11), (17, 11), (21.5, 20)], W),
                                  stroke([(2.5, 21.5), (21.5, 21.5)], THIN))
    d['envelopefollower'] = lambda: union(sine(2.5, 21.5, 15, 6.5, 3, w=1.2, n=96, envelope=lambda t: math.exp(-1.2 * t)),
                                          stroke(func_points(lambda x: 15 - 6.5 * math.exp(-1.2 * (x - 2.5) / 19) - 2.2, 2.5, 21.5, 16), W))
    d['eq'] = lambda: union(stroke([(2.5, 21), (21.5, 21)], THIN), bell(2.5, 21.5, 17, 5),
                            circle(6.5, 16, 2.2), circle(12, 5, 2.2), circle(17.5, 16, 2.2))
    d['eqFreq'] = lambda: union(bell(2.5, 21.5, 14.5, 2.5), arrow((5, 20), (19, 20), THIN, 3.5, both=True))
    d['eqGain'] = lambda: union(bell(2, 17, 21, 3), arrow((20.5, 3), (20.5, 21), THIN, 3.5, both=True))
    d['gainQ'] = lambda: union(bell(2.5, 21.5, 20, 3, W), stroke(bell_points(0, 24, 20, 12), THIN),
                               stroke([(2.5, 21.5), (21.5, 21.5)], THIN))
    d['gainRange'] = lambda: union(stroke([(5, 3), (19, 3)], W), stroke([(5, 21), (19, 21)], W),
                                   arrow((12, 6), (12, 18), W, 4.5, both=True))
    d['q'] = lambda: centred_text('Q', 12, 18, 2.6, glyph_width=16)
    d['eqgraph'] = lambda: union(rrect_outline(2.5, 3.5, 19, 17, 2, THIN),
                                 *[stroke([(x, 4), (x, 20)], 0.7) for x in (7, 12, 17)],
                                 stroke(path_points([(2.5, 14)], ((2.5, 14), (7, 14), (8, 7), (11, 7)),
                                                    ((11, 7), (14, 7), (15, 17), (18, 17)), [(18, 17), (21.5, 16)]), W))
    d['eqlist'] = lambda: union(*[union(stroke(bell_points(2, 9, y + 2.5, y - 2.5, 12), THIN),
                                        stroke([(12, y), (21.5, y)], W)) for y in (5, 12, 19)])
    d['eye'] = eye
    d['fps'] = filmstrip
    d['freeze'] = snowflake
    d['fx'] = lambda: centred_text('FX', 12, 15, 2.4, glyph_width=8.5, advance=11.5)
    d['gauge'] = gauge
    d['gear'] = gear
    d['globe'] = globe
    d['graph'] = lambda: union(axes(), stroke([(6, 17), (10, 11), (14, 14), (20, 5)], W),
                               *[circle(x, y, 1.8) for x, y in ((6, 17), (10, 11), (14, 14), (20, 5))])
    d['help'] = help_icon
    d['jack'] = jack
    d['KA-V-E-Licon'] = strip_knobs
    d['Lumofexicon'] = lambda: union(strip_frame(), ring(12, 6.5, 1.9, THIN),
                                     *[box(9, y, 15, y + 1.5) for y in (10.5, 13.2, 15.9)],
                                     head((12, 20.3), 270, 2.6, 3.6))
    d['qlampIcon'] = lambda: union(stroke([(2.5, 5), (21.5, 5)], THIN), stroke([(2.5, 19), (21.5, 19)], THIN),
                                   stroke(func_points(lambda x: 12 - max(-6.2, min(6.2, 10 * math.sin((x - 2.5) / 19 * 2 * math.pi))),
                                                      2.5, 21.5, 60), W))
    d['keyboard'] = keyboard
    d['layer'] = layers
    d['leftComic'] = undo_arrow
    d['rightComic'] = lambda: mirror_x(undo_arrow())
    d['lfo'] = lambda: sine(2.5, 21.5, 12, 8, 1.0, w=W)
    d['link'] = link
    d['linphase'] = lambda: union(stroke([(2.5, 18), (21.5, 18)], THIN),
                                  stroke(func_points(lambda x: 18 - (15 * math.exp(-((x - 12) / 1.6) ** 2) - 2.2 * math.exp(-((abs(x - 12) - 4) / 1.3) ** 2)),
                                                     2.5, 21.5, 60), W))
    d['minphase'] = lambda: union(stroke([(2.5, 18), (21.5, 18)], THIN),
                                  stroke(path_points([(2.5, 18), (4, 18), (5, 3)],
                                                     func_points(lambda x: 18 + 6 * math.exp(-(x - 5) / 4.0) * math.sin((x - 5) / 5.5 * 2 * math.pi + 1.57),
                                                                 5.6, 21.5, 50)), W))
    d['listen'] = headphones
    d['load'] = lambda: union(folder(), arrow((12, 18), (12, 10.5), W, 5))
    d['save'] = floppy
    d['lock'] = padlock
    d['loop'] = loop
    d['lr'] = lambda: centred_text('LR', 12, 15, 2.4, glyph_width=8, advance=11)
    d['ms'] = lambda: centred_text('MS', 12, 15, 2.3, glyph_width=8.5, advance=11.5)
    d['map'] = lambda: union(outline([(2.5, 5), (8.5, 3), (15.5, 5), (21.5, 3), (21.5, 19), (15.5, 21), (8.5, 19), (2.5, 21)], W),
                             stroke([(8.5, 3), (8.5, 19)], THIN), stroke([(15.5, 5), (15.5, 21)], THIN))
    d['midi'] = lambda: din()
    d['midiChannel'] = lambda: union(din(8.5, 8.5, 6.5, True),
                                     stroke([(15.5, 13), (14, 22)], THIN), stroke([(20, 13), (18.5, 22)], THIN),
                                     stroke([(13, 15.5), (21.5, 15.5)], THIN), stroke([(12.5, 19.5), (21, 19.5)], THIN))
    d['midiSelect'] = lambda: union(din(9, 9, 7, True).difference(poly([(12, 11), (12, 24), (24, 24), (24, 18)]).buffer(1.5)),
                                    poly([(13, 12), (13, 22.5), (16, 19.5), (18.5, 23.5), (20.3, 22.5), (18, 18.6), (22, 18.3)]).buffer(0.3))
    d['minimized'] = lambda: union(stroke([(4, 20), (20, 20)], W * 1.3), stroke([(6, 7), (12, 13), (18, 7)], W))
    d['maximize'] = window_frame
    d['mirrorY'] = lambda: union(*[stroke([(12, y), (12, y + 2)], THIN) for y in (2, 6, 10, 14, 18)],
                                 poly([(9.5, 5), (9.5, 19), (2.5, 19)]), outline([(14.5, 5), (14.5, 19), (21.5, 19)], THIN))
    d['mixer'] = faders
    d['mute'] = lambda: union(speaker(2), stroke([(15, 9), (21, 15)], W), stroke([(21, 9), (15, 15)], W))
    d['volume'] = lambda: union(speaker(2), arc(12, 12, 4.5, -45, 45, W), arc(12, 12, 8.5, -50, 50, W))
    d['note'] = note
    d['offset'] = lambda: union(stroke([(16, 3), (16, 21)], W), arrow((2.5, 12), (13, 12), W, 5.5),
                                stroke([(18.5, 12), (21.5, 12)], THIN))
    d['pad'] = lambda: union(rrect_outline(3, 3, 18, 18, 3, W), rrect(7.5, 7.5, 9, 9, 1.8))
    d['pads'] = pads
    d['pan'] = lambda: union(arrow((2.5, 12), (21.5, 12), W, 5, both=True), stroke([(12, 6), (12, 18)], THIN))
    d['percentage'] = lambda: union(ring(7, 7, 3, W), ring(17, 17, 3, W), stroke([(18.5, 4), (5.5, 20)], W))
    d['phase'] = lambda: union(sine(2.5, 21.5, 12, 7, 1.0, w=W), sine(2.5, 21.5, 12, 7, 1.0, phase=math.pi / 2, w=THIN * 0.8))
    d['phaseFlip'] = lambda: union(ring(12, 12, 7, W), stroke([(18, 3), (6, 21)], W))
    d['pingpong'] = lambda: union(stroke([(3, 3), (3, 21)], W), stroke([(21, 3), (21, 21)], W),
                                  stroke([(5.5, 6), (18.5, 12), (5.5, 18)], THIN), circle(12.5, 15.3, 2.2))
    d['play'] = lambda: poly([(6.5, 3.5), (20, 12), (6.5, 20.5)]).buffer(1.0, resolution=RES)
    d['reverse'] = lambda: mirror_x(poly([(8, 3.5), (21.5, 12), (8, 20.5)]).buffer(1.0, resolution=RES))
    d['rev'] = lambda: union(stroke([(2.5, 12), (21.5, 12)], THIN * 0.7),
                             sine(2.5, 21.5, 12, 9, 3.5, w=THIN, n=96, envelope=lambda t: t ** 1.5))
    d['shot'] = lambda: union(poly([(4, 3.5), (16, 12), (4, 20.5)]).buffer(1.0, resolution=RES), stroke([(19.5, 4), (19.5, 20)], W * 1.2))
    d['power'] = power
    d['random'] = dice
    d['range'] = lambda: union(stroke([(3, 5), (3, 19)], W), stroke([(21, 5), (21, 19)], W),
                               arrow((6, 12), (18, 12), W, 4.5, both=True))
    d['references'] = lambda: union(stroke(func_points(lambda x: 9 + 3.5 * math.sin(x / 3.0) - 0.1 * x, 2.5, 21.5, 40), W),
                                    *[circle(x, 16 + 3 * math.sin(x / 2.6 + 1) - 0.1 * x, 1.1) for x in (2.5, 5.6, 8.7, 11.8, 14.9, 18, 21.1)])
    d['refresh'] = refresh
    d['salt'] = salt_shaker
    d['saturation'] = saturation
    d['inputSaturation'] = lambda: union(tanh_curve(10, 22, 4, 20), arrow((1.5, 12), (8.5, 12), W, 4.5))
    d['outputSaturation'] = lambda: union(tanh_curve(2, 14, 4, 20), arrow((15.5, 12), (22.5, 12), W, 4.5))
    d['scissors'] = scissors
    d['sidechain'] = lambda: union(arrow((2.5, 9), (21.5, 9), W, 5), rrect_outline(8, 5, 8, 8, 1.5, THIN),
                                   stroke(path_points([(3, 19)], ((3, 19), (8, 19), (12, 19), (12, 14.3))), W))
    d['smooth'] = lambda: union(stroke([(2.5, 15), (6, 8), (9, 17), (12.5, 7), (15.5, 16), (19, 9), (21.5, 13)], 0.9),
                                stroke(func_points(lambda x: 12 - 3 * math.sin((x - 2.5) / 19 * 2 * math.pi), 2.5, 21.5, 32), W))
    d['snapshot'] = camera
    d['solo'] = lambda: union(ring(12, 12, 9.5, W), centred_text('S', 12, 10, 2.2, glyph_width=7))
    d['sortElle'] = lambda: union(stroke([(2.5, 5), (21.5, 5)], W), stroke([(2.5, 11), (9, 11)], W),
                                  stroke([(2.5, 17), (7, 17)], W), eye(16.5, 15, 0.58))
    d['splitChain'] = lambda: union(stroke([(2, 12), (8, 12)], W),
                                    stroke(path_points(((8, 12), (12, 12), (12, 6), (17, 6))), W),
                                    stroke(path_points(((8, 12), (12, 12), (12, 18), (17, 18))), W),
                                    head((22, 6), 0, 5.5, 6), head((22, 18), 0, 5.5, 6))
    d['subChain'] = lambda: union(rrect_outline(2, 5, 20, 14, 2.5, THIN),
                                  rrect(4.5, 9.5, 4, 5, 0.8), rrect(10, 9.5, 4, 5, 0.8), rrect(15.5, 9.5, 4, 5, 0.8),
                                  stroke([(8.5, 12), (10, 12)], THIN), stroke([(14, 12), (15.5, 12)], THIN))
    d['star'] = star_shape
    d['starFilter'] = lambda: union(star_shape(8, 8.5, 6.8, 2.9),
                                    outline([(11.5, 12), (22, 12), (18.3, 16.5), (18.3, 22), (15.2, 20.5), (15.2, 16.5)], THIN))
    d['stereo'] = lambda: union(circle(12, 12, 2.6), arc(12, 12, 6, -40, 40, W), arc(12, 12, 10, -45, 45, W),
                                arc(12, 12, 6, 140, 220, W), arc(12, 12, 10, 135, 225, W))
    d['svf'] = lambda: union(filter_curve('lp', 2, 5, 17.5, 19, W * 0.85), filter_curve('hp', 6.5, 5, 22, 19, W * 0.85))
    d['tag'] = tag
    d['tempo'] = metronome
    d['transient'] = lambda: union(stroke([(2.5, 20), (21.5, 20)], THIN),
                                   stroke(path_points([(2.5, 20), (6, 20), (7.5, 3)],
                                                      func_points(lambda x: 20 - 17 * math.exp(-(x - 7.5) / 3.0), 7.5, 21.5, 30)), W))
    d['viewCurve'] = lambda: union(stroke(func_points(lambda x: 10 - 6 * math.tanh((x - 12) / 4.0), 2.5, 21.5, 30), W),
                                   eye(16.5, 18.5, 0.5))
    d['vinyl'] = vinyl
    d['x2'] = lambda: union(text('x', 2.5, 6, 14, 2.3, glyph_width=8), text('2', 12.5, 4, 16, 2.3, glyph_width=9))
    d['xfade'] = lambda: union(stroke(func_points(lambda x: 4 + 16 * ((x - 2.5) / 19) ** 1.6, 2.5, 21.5, 24), W),
                               stroke(func_points(lambda x: 4 + 16 * (1 - ((x - 2.5) / 19)) ** 1.6, 2.5, 21.5, 24), W))
    d['zero'] = lambda: union(stroke([(2.5, 12), (21.5, 12)], THIN), sine(2.5, 21.5, 12, 8, 1.0, w=W),
                              ring(12, 12, 2.6, THIN))
    d['logo'] = logo
    d['logo3'] = logo3
    d['user'] = person
    d['left'] = lambda: chevron('left')
    d['right'] = lambda: chevron('right')


define_icons()


# ---------------------------------------------------------------------------------------------
# output

def fmt(v):
    s = '%.2f' % v
    s = s.rstrip('0').rstrip('.')
    return '0' if s in ('-0', '') else s


def ring_data(coords, dx, dy):
    pts = list(coords)[:-1]
    out = []
    for i, (x, y) in enumerate(pts):
        out.append(('M' if i == 0 else 'L') + fmt(x + dx) + ' ' + fmt(y + dy))
    return ''.join(out) + 'Z'


def path_data(shape, dx, dy):
    shape = shape.buffer(0).simplify(0.025, preserve_topology=True)
    polys = list(shape.geoms) if isinstance(shape, MultiPolygon) else [shape]
    d = ['M%s %sM%s %s' % (fmt(dx), fmt(dy), fmt(dx + GRID), fmt(dy + GRID))]
    for p in polys:
        if p.is_empty:
            continue
        p = orient(p, 1.0)
        d.append(ring_data(p.exterior.coords, dx, dy))
        for hole in p.interiors:
            d.append(ring_data(hole.coords, dx, dy))
    return ''.join(d)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = os.path.join(root, 'Orbolib', 'resources', 'icons', 'IconSheet.svg')
    names = sorted(ICONS, key=lambda n: n.lower())
    rows = (len(names) + COLUMNS - 1) // COLUMNS
    width, height = COLUMNS * CELL, rows * (CELL + 8)

    paths, labels = [], []
    for i, name in enumerate(names):
        shape = ICONS[name]()
        dx = (i % COLUMNS) * CELL + (CELL - GRID) / 2
        dy = (i // COLUMNS) * (CELL + 8) + (CELL - GRID) / 2
        paths.append('    <path id="%s" d="%s"/>' % (name, path_data(shape, dx, dy)))
        labels.append('    <text x="%s" y="%s">%s</text>' % (fmt(dx + GRID / 2), fmt(dy + GRID + 7), name))

    svg = '\n'.join([
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % (width, height, width, height),
        '  <defs/>',
        '  <metadata>Orbo icon sheet: each path of the first group is one icon on a 24 x 24 grid, '
        'id = icon name. Generated by tools/make_icon_sheet.py.</metadata>',
        '  <g id="icons" style="fill:#000000;fill-rule:nonzero;stroke:none">',
        *paths,
        '  </g>',
        '  <g id="names" style="font-family:sans-serif;font-size:5px;text-anchor:middle;fill:#555555">',
        *labels,
        '  </g>',
        '</svg>',
        ''])
    with open(target, 'w', encoding='utf-8') as f:
        f.write(svg)
    print('%d icons, %d characters -> %s' % (len(names), len(svg), target))


if __name__ == '__main__':
    main()
