#!/usr/bin/env python3
"""Draws the pictures of the picture questions (assets/questions.xml names
them as "pictures/<name>") into a folder, the build's assets/pictures:
flat shapes and solids, clock faces, dots to count, tally marks, shaded
fractions, angles, a grid for an area, number lines, a thermometer, a bar
chart, paint blobs, moon phases, a compass, notes and a rest on a staff.
Every picture is a 160 x 160 opaque PNG, dark lines on a light card, edges
anti-aliased from the distance to each shape; nothing is drawn within
MARGIN pixels of the card's edge but the card (or the night sky) itself.

Names with numbers are read from the name itself (clock_<h>_<mm>,
dots_<n>, tally_<n>, fraction_<a>_<b>, angle_<degrees>, grid_<r>x<c>,
numberline_<from>_<to>_<mark>, thermometer_<degrees F>), so the pictures
drawn are the fixed ones and every one the question file names.

    make-question-pictures.py FOLDER     writes FOLDER/<name>.png
    make-question-pictures.py --list     prints the names, one a line
    --questions FILE                     the question file (default: the
                                         game's assets/questions.xml)

Deterministic: the same bytes on every run.
"""
import math
import os
import re
import sys
import xml.etree.ElementTree as ET

from pngwrite import png_bytes

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True
from assetgen import font5x7  # noqa: E402

SIZE = 160
# The card's border that stays clear, so no line or label meets the frame
# the picture is shown in.
MARGIN = 8
# The least distance between a number line's ticks, so that they can be
# counted once the picture is shown at about half its size.
TICK_SPACING = 6
CARD = (246, 242, 228)
INK = (40, 40, 48)
SHADE = (70, 130, 200)
LIGHT = (255, 255, 255)
RED = (212, 56, 48)
BLUE = (48, 96, 200)
GREEN = (60, 160, 80)
YELLOW = (236, 196, 40)
NIGHT = (28, 36, 72)
MOON_DARK = (70, 74, 92)
MOON_LIT = (250, 240, 190)


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


# Each shape is (distance function, bounding box, colour); a pixel takes the
# colour in proportion to how much of it the shape covers.

def disc(cx, cy, r, colour):
    return (lambda x, y: math.hypot(x - cx, y - cy) - r, (cx - r, cy - r, cx + r, cy + r), colour)


def ring(cx, cy, r, width, colour):
    return (lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2.0,
            (cx - r - width, cy - r - width, cx + r + width, cy + r + width), colour)


def segment(ax, ay, bx, by, width, colour):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy or 1.0

    def dist(x, y):
        t = clamp(((x - ax) * dx + (y - ay) * dy) / length2)
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - width / 2.0
    pad = width
    return (dist, (min(ax, bx) - pad, min(ay, by) - pad, max(ax, bx) + pad, max(ay, by) + pad), colour)


def convex(points, colour):
    """A convex polygon given clockwise on screen (y down)."""
    edges = []
    n = len(points)
    for i in range(n):
        (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
        length = math.hypot(bx - ax, by - ay)
        # outward normal of a clockwise polygon with y pointing down
        edges.append((ax, ay, (by - ay) / length, -(bx - ax) / length))

    def dist(x, y):
        return max((x - ax) * nx + (y - ay) * ny for ax, ay, nx, ny in edges)
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return (dist, (min(xs), min(ys), max(xs), max(ys)), colour)


def outline(points, width, colour):
    n = len(points)
    return [segment(*points[i], *points[(i + 1) % n], width, colour) for i in range(n)]


def wedge(cx, cy, r, start, end, colour):
    """A slice of a disc between two clock angles (radians from 12 o'clock,
    clockwise), at most half a turn wide."""
    def edge(a):
        return (math.sin(a), -math.cos(a))
    sx, sy = edge(start)
    ex, ey = edge(end)

    def dist(x, y):
        px, py = x - cx, y - cy
        d_circle = math.hypot(px, py) - r
        # inside: clockwise of the start ray and anticlockwise of the end ray
        d_start = px * sy - py * sx
        d_end = py * ex - px * ey
        return max(d_circle, d_start, d_end)
    return (dist, (cx - r, cy - r, cx + r, cy + r), colour)


def regular(n, cx, cy, r, rotation=0.0):
    return [(cx + r * math.sin(rotation + 2 * math.pi * i / n), cy - r * math.cos(rotation + 2 * math.pi * i / n))
            for i in range(n)]


def pixel(shapes, px, py):
    """The colour of the pixel at column px, row py."""
    x, y = px + 0.5, py + 0.5
    colour = CARD
    for dist, (x0, y0, x1, y1), paint in shapes:
        if x < x0 - 1 or x > x1 + 1 or y < y0 - 1 or y > y1 + 1:
            continue
        cover = clamp(0.5 - dist(x, y))
        if cover > 0:
            colour = tuple(c + (p - c) * cover for c, p in zip(colour, paint))
    return tuple(int(round(c)) for c in colour)


def render(shapes):
    return [[pixel(shapes, px, py) for px in range(SIZE)] for py in range(SIZE)]


# ---------------------------------------------------------------- pictures

def polygon_picture(n, rotation=0.0, colour=SHADE):
    points = regular(n, 80, 84 if n == 3 else 80, 62, rotation)
    return [convex(points, colour)] + outline(points, 4, INK)


def circle_picture():
    return [disc(80, 80, 62, SHADE), ring(80, 80, 62, 4, INK)]


def clock(hours, minutes):
    shapes = [disc(80, 80, 68, LIGHT), ring(80, 80, 68, 5, INK)]
    for tick in range(12):
        a = tick * math.pi / 6
        inner = 52 if tick % 3 == 0 else 58
        shapes.append(segment(80 + inner * math.sin(a), 80 - inner * math.cos(a),
                              80 + 62 * math.sin(a), 80 - 62 * math.cos(a), 4 if tick % 3 == 0 else 2, INK))
    minute = minutes * math.pi / 30
    hour = ((hours % 12) + minutes / 60.0) * math.pi / 6
    shapes.append(segment(80, 80, 80 + 36 * math.sin(hour), 80 - 36 * math.cos(hour), 7, INK))
    shapes.append(segment(80, 80, 80 + 56 * math.sin(minute), 80 - 56 * math.cos(minute), 4, INK))
    shapes.append(disc(80, 80, 6, RED))
    return shapes


def dots(count):
    """Up to five dots a row, rows centred."""
    shapes = []
    rows = [min(5, count - i) for i in range(0, count, 5)]
    if len(rows) == 2 and rows[1] < rows[0] - 1:
        rows = [(count + 1) // 2, count // 2]
    top = 80 - (len(rows) - 1) * 18
    for r, n in enumerate(rows):
        left = 80 - (n - 1) * 14
        for i in range(n):
            shapes.append(disc(left + i * 28, top + r * 36, 11, RED))
    return shapes


def pie(parts, shaded):
    step = 2 * math.pi / parts
    shapes = [disc(80, 80, 64, LIGHT)]
    for i in range(shaded):
        shapes.append(wedge(80, 80, 64, i * step, (i + 1) * step, SHADE))
    for i in range(parts):
        a = i * step
        shapes.append(segment(80, 80, 80 + 64 * math.sin(a), 80 - 64 * math.cos(a), 3, INK))
    shapes.append(ring(80, 80, 64, 4, INK))
    return shapes


def bar_fraction(parts, shaded):
    left, right, top, bottom = 20, 140, 50, 110
    width = (right - left) / parts
    shapes = []
    for i in range(parts):
        x0, x1 = left + i * width, left + (i + 1) * width
        shapes.append(convex([(x0, top), (x1, top), (x1, bottom), (x0, bottom)], SHADE if i < shaded else LIGHT))
    shapes += outline([(left, top), (right, top), (right, bottom), (left, bottom)], 4, INK)
    for i in range(1, parts):
        x = left + i * width
        shapes.append(segment(x, top, x, bottom, 3, INK))
    return shapes


def angle(degrees):
    """Two arms from a vertex, the figure centred across the card: an obtuse
    angle's arms are shorter, so that both stay inside the margin."""
    a = math.radians(degrees)
    length = 100 if degrees <= 90 else min(80.0, (SIZE - 2 * MARGIN - 8) / (1 - math.cos(a)))
    vx, vy = SIZE / 2 - (length + min(0.0, length * math.cos(a))) / 2, 120
    shapes = [segment(vx, vy, vx + length, vy, 5, INK),
              segment(vx, vy, vx + length * math.cos(a), vy - length * math.sin(a), 5, INK)]
    if degrees == 90:
        shapes += [segment(vx + 18, vy, vx + 18, vy - 18, 3, RED), segment(vx, vy - 18, vx + 18, vy - 18, 3, RED)]
    else:
        steps = 24
        for i in range(steps):
            a0, a1 = a * i / steps, a * (i + 1) / steps
            shapes.append(segment(vx + 24 * math.cos(a0), vy - 24 * math.sin(a0),
                                  vx + 24 * math.cos(a1), vy - 24 * math.sin(a1), 3, RED))
    return shapes


def grid(rows, columns):
    cell = 28
    left = 80 - columns * cell / 2
    top = 80 - rows * cell / 2
    shapes = [convex([(left, top), (left + columns * cell, top), (left + columns * cell, top + rows * cell),
                      (left, top + rows * cell)], (180, 210, 240))]
    for c in range(columns + 1):
        shapes.append(segment(left + c * cell, top, left + c * cell, top + rows * cell, 3, INK))
    for r in range(rows + 1):
        shapes.append(segment(left, top + r * cell, left + columns * cell, top + r * cell, 3, INK))
    return shapes


def bars():
    shapes = []
    base = 134
    for i, (colour, height) in enumerate([(RED, 60), (BLUE, 110), (GREEN, 80), (YELLOW, 40)]):
        x0 = 30 + i * 30
        shapes.append(convex([(x0, base - height), (x0 + 22, base - height), (x0 + 22, base), (x0, base)], colour))
    shapes += [segment(22, 16, 22, base, 3, INK), segment(22, base, 150, base, 3, INK)]
    return shapes


def paints():
    """Red and blue blobs, and an empty place for the third."""
    return [disc(34, 80, 21, RED), disc(80, 80, 21, BLUE), ring(126, 80, 20, 3, INK)]


def ellipse(cx, cy, rx, ry, tilt, colour, hollow=False):
    c, s = math.cos(tilt), math.sin(tilt)

    def dist(x, y):
        u = ((x - cx) * c + (y - cy) * s) / rx
        v = (-(x - cx) * s + (y - cy) * c) / ry
        d = (math.hypot(u, v) - 1.0) * min(rx, ry)
        if hollow:
            inner = (math.hypot(u / 0.55, v / 0.8) - 1.0) * min(rx, ry) * 0.6
            d = max(d, -inner)
        return d
    return (dist, (cx - rx, cy - rx, cx + rx, cy + rx), colour)


def note(kind, dotted=False):
    shapes = [segment(12, 48 + 16 * i, 148, 48 + 16 * i, 2, INK) for i in range(5)]
    cx, cy = 80, 80
    if kind == 'whole':
        shapes.append(ellipse(cx, cy, 15, 10, -0.35, INK, hollow=True))
    else:
        shapes.append(ellipse(cx, cy, 12, 8.5, -0.45, INK, hollow=(kind == 'half')))
        shapes.append(segment(cx + 11, cy - 3, cx + 11, cy - 56, 3, INK))
    if dotted:
        # in the space above the head's line, as a dot on a line is written
        shapes.append(disc(cx + 24, cy - 8, 4, INK))
    return shapes


def polyline(points, width, colour):
    return [segment(*points[i], *points[i + 1], width, colour) for i in range(len(points) - 1)]


def ellipse_arc(cx, cy, rx, ry, start, end, width, colour, steps=32):
    """Part of an ellipse's outline between two angles (radians, 0 to the
    right, counter-clockwise as seen)."""
    points = [(cx + rx * math.cos(start + (end - start) * i / steps),
               cy - ry * math.sin(start + (end - start) * i / steps)) for i in range(steps + 1)]
    return polyline(points, width, colour)


def dashed(ax, ay, bx, by, width, colour, dashes=5):
    shapes = []
    for i in range(dashes):
        t0, t1 = i / dashes, (i + 0.55) / dashes
        shapes.append(segment(ax + (bx - ax) * t0, ay + (by - ay) * t0, ax + (bx - ax) * t1, ay + (by - ay) * t1,
                              width, colour))
    return shapes


def text(label, x, y, pitch=2.2, colour=INK):
    """Capitals and digits of the built-in letter grid, top-left at (x, y)."""
    shapes = []

    class Mask:
        def add(self, dist, box):
            shapes.append((dist, box, colour))
    font5x7.strokes(label, x, y, pitch, pitch * 0.45, Mask())
    return shapes


def text_width(label, pitch=2.2):
    return font5x7.width(label) * pitch


def arrow(ax, ay, bx, by, width, head, colour):
    """A shaft from a to b with its head at b."""
    length = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / length, (by - ay) / length
    base_x, base_y = bx - ux * head, by - uy * head
    # clockwise on screen: tip, then the side to the right of the direction
    points = [(bx, by), (base_x - uy * head * 0.55, base_y + ux * head * 0.55),
              (base_x + uy * head * 0.55, base_y - ux * head * 0.55)]
    if (points[1][0] - points[0][0]) * (points[2][1] - points[0][1]) - \
            (points[1][1] - points[0][1]) * (points[2][0] - points[0][0]) < 0:
        points = [points[0], points[2], points[1]]
    return [segment(ax, ay, base_x, base_y, width, colour), convex(points, colour)]


def flat_picture(points, colour=SHADE):
    return [convex(points, colour)] + outline(points, 4, INK)


def star_picture():
    outer = regular(5, 80, 86, 68)
    inner = regular(5, 80, 86, 27, math.pi / 5)
    # a pentagon through the inner corners under the points, so no seam shows
    middle = regular(5, 80, 86, 27 / math.cos(math.pi / 5))
    pieces = [convex(middle, SHADE)[0]] + [convex([outer[i], inner[i], inner[i - 1]], SHADE)[0] for i in range(5)]
    shapes = [(lambda x, y: min(piece(x, y) for piece in pieces), (12, 12, 148, 156), SHADE)]
    points = [p for i in range(5) for p in (outer[i], inner[i])]
    return shapes + outline(points, 4, INK)


def cube_picture():
    front = [(28, 56), (104, 56), (104, 132), (28, 132)]
    back = [(x + 28, y - 28) for x, y in front]
    shapes = [convex([front[0], back[0], back[1], front[1]], (150, 190, 230)),
              convex([front[1], back[1], back[2], front[2]], (110, 160, 215)),
              convex(front, SHADE)]
    shapes += dashed(*back[3], *back[0], 2, INK) + dashed(*back[3], *back[2], 2, INK)
    shapes += dashed(*back[3], *front[3], 2, INK)
    shapes += outline(front, 4, INK)
    shapes += polyline([front[0], back[0], back[1], back[2], front[2]], 4, INK)
    shapes.append(segment(*front[1], *back[1], 4, INK))
    return shapes


def cylinder_picture():
    shapes = [convex([(36, 40), (124, 40), (124, 124), (36, 124)], SHADE),
              ellipse(80, 124, 44, 14, 0.0, SHADE), ellipse(80, 40, 44, 14, 0.0, (150, 190, 230))]
    shapes += ellipse_arc(80, 40, 44, 14, 0, 2 * math.pi, 4, INK, 48)
    shapes += ellipse_arc(80, 124, 44, 14, math.pi, 2 * math.pi, 4, INK)
    shapes += ellipse_arc(80, 124, 44, 14, 0, math.pi, 2, INK, 16)[::2]
    shapes += [segment(36, 40, 36, 124, 4, INK), segment(124, 40, 124, 124, 4, INK)]
    return shapes


def cone_picture():
    shapes = [convex([(80, 20), (126, 124), (34, 124)], SHADE), ellipse(80, 124, 46, 14, 0.0, SHADE)]
    shapes += ellipse_arc(80, 124, 46, 14, math.pi, 2 * math.pi, 4, INK)
    shapes += ellipse_arc(80, 124, 46, 14, 0, math.pi, 2, INK, 16)[::2]
    shapes += [segment(80, 20, 34, 124, 4, INK), segment(80, 20, 126, 124, 4, INK)]
    return shapes


def sphere_picture():
    shapes = [disc(80, 80, 62, SHADE), disc(60, 60, 16, (150, 190, 230)), ring(80, 80, 62, 4, INK)]
    shapes += ellipse_arc(80, 80, 62, 16, math.pi, 2 * math.pi, 3, INK)
    shapes += ellipse_arc(80, 80, 62, 16, 0, math.pi, 2, INK, 16)[::2]
    return shapes


def pyramid_picture():
    apex = (80, 18)
    base = [(26, 120), (100, 136), (134, 108), (60, 94)]
    shapes = [convex([apex, base[1], base[0]], SHADE), convex([apex, base[2], base[1]], (110, 160, 215))]
    shapes += dashed(*base[3], *base[0], 2, INK) + dashed(*base[3], *base[2], 2, INK)
    shapes += dashed(*apex, *base[3], 2, INK)
    shapes += polyline([base[0], base[1], base[2]], 4, INK)
    shapes += [segment(*apex, *p, 4, INK) for p in base[:3]]
    return shapes


def moon(phase):
    """The moon as seen from the northern half of the Earth: waxing lit on
    the right."""
    cx, cy, r = 80, 80, 56
    shapes = [convex([(0, 0), (SIZE, 0), (SIZE, SIZE), (0, SIZE)], NIGHT), disc(cx, cy, r, MOON_DARK)]
    if phase == 'new':
        return shapes + [ring(cx, cy, r, 2, (120, 124, 140))]
    if phase == 'full':
        return shapes + [disc(cx, cy, r, MOON_LIT)]
    waxing = phase.startswith('waxing') or phase == 'first_quarter'
    side = 1 if waxing else -1

    def in_disc(x, y):
        return math.hypot(x - cx, y - cy) - r

    def lit_half(x, y):
        return max(in_disc(x, y), -side * (x - cx))

    def terminator(x, y):
        # the curve between light and dark, an ellipse as wide as k * r
        return (math.hypot((x - cx) / (0.55 * r), (y - cy) / r) - 1.0) * 0.55 * r

    if phase.endswith('quarter'):
        dist = lit_half
    elif phase.endswith('crescent'):
        def dist(x, y):
            return max(lit_half(x, y), -terminator(x, y))
    else:
        def dist(x, y):
            return min(lit_half(x, y), max(terminator(x, y), in_disc(x, y)))
    return shapes + [(dist, (cx - r, cy - r, cx + r, cy + r), MOON_LIT)]


COMPASS_POINTS = ['n', 'ne', 'e', 'se', 's', 'sw', 'w', 'nw']


def compass(direction):
    """A compass rose with only north lettered, and an arrow pointing one of
    the eight ways."""
    cx, cy = 80, 86
    shapes = [disc(cx, cy, 56, LIGHT), ring(cx, cy, 56, 4, INK)]
    for i in range(8):
        a = i * math.pi / 4
        inner = 42 if i % 2 == 0 else 48
        shapes.append(segment(cx + inner * math.sin(a), cy - inner * math.cos(a),
                              cx + 56 * math.sin(a), cy - 56 * math.cos(a), 4 if i % 2 == 0 else 2, INK))
    shapes += text('N', cx - text_width('N') / 2, MARGIN + 1, 2.0)
    a = COMPASS_POINTS.index(direction) * math.pi / 4
    shapes += arrow(cx - 20 * math.sin(a), cy + 20 * math.cos(a), cx + 40 * math.sin(a), cy - 40 * math.cos(a),
                    6, 16, RED)
    shapes.append(disc(cx, cy, 5, INK))
    return shapes


def staff():
    return [segment(12, 48 + 16 * i, 148, 48 + 16 * i, 2, INK) for i in range(5)]


def eighth_note():
    cx, cy = 74, 96
    shapes = staff() + [ellipse(cx, cy, 12, 8.5, -0.45, INK), segment(cx + 11, cy - 3, cx + 11, cy - 60, 3, INK)]
    flag = [(cx + 11, cy - 60), (cx + 19, cy - 50), (cx + 28, cy - 42), (cx + 31, cy - 32), (cx + 28, cy - 22)]
    return shapes + polyline(flag, 4, INK)


def quarter_rest():
    strokes = [((74, 40), (88, 58), 4), ((88, 58), (76, 74), 7), ((76, 74), (90, 92), 4),
               ((90, 92), (80, 96), 4), ((80, 96), (76, 104), 4), ((76, 104), (84, 114), 4)]
    return staff() + [segment(*a, *b, w, INK) for a, b, w in strokes]


def tally(count):
    """Groups of five: four strokes and one across them."""
    shapes = []
    groups = [min(5, count - i) for i in range(0, count, 5)]
    per_row = 3
    rows = [groups[i:i + per_row] for i in range(0, len(groups), per_row)]
    top = 80 - len(rows) * 26 + 6
    for r, row in enumerate(rows):
        width = len(row) * 40 + (len(row) - 1) * 8
        left = 80 - width / 2
        y0, y1 = top + r * 52, top + r * 52 + 40
        for g, n in enumerate(row):
            x = left + g * 48 + 4
            for i in range(min(n, 4)):
                shapes.append(segment(x + i * 10, y0, x + i * 10, y1, 4, INK))
            if n == 5:
                shapes.append(segment(x - 5, y1 - 6, x + 35, y0 + 6, 4, RED))
    return shapes


def numberline(start, end, mark):
    """A line from start to end with a tick at every step, every fifth tick
    taller, the ends and the middle numbered, and a dot on the mark. The end
    numbers stand centred under their ticks inside the margin; the step is
    the smallest that leaves the ticks far enough apart to count, and the dot
    leaves its neighbours' ticks clear."""
    y, dot = 88, 7.0
    # Room at each end for half its number, or for a dot on the end tick.
    left = MARGIN + max(text_width(str(start)) / 2, dot + 1)
    right = SIZE - MARGIN - max(text_width(str(end)) / 2, dot + 1)
    span = end - start
    step = 1
    while span / step > 20 or (right - left) * step / span < TICK_SPACING:
        step *= 5 if str(step)[0] == '2' else 2
    spacing = (right - left) * step / span

    def at(value):
        return left + (right - left) * (value - start) / span
    shapes = [segment(left - 4, y, right + 4, y, 3, INK)]
    ticks = range(start, end + 1, step)
    for value in ticks:
        big = value in (start, end) or (value - start) % (step * 5) == 0
        shapes.append(segment(at(value), y - (9 if big else 6), at(value), y + (9 if big else 6), 3 if big else 2, INK))
    labels = [start, end]
    if span % 2 == 0 and (span // 2) % step == 0:
        labels.append(start + span // 2)
    placed = []
    for value in labels:
        label = str(value)
        x0 = min(max(at(value) - text_width(label) / 2, MARGIN), SIZE - MARGIN - text_width(label))
        if all(x0 + text_width(label) + 10 <= a or b + 10 <= x0 for a, b in placed):
            placed.append((x0, x0 + text_width(label)))
            shapes += text(label, x0, y + 16)
    shapes.append(disc(at(mark), y, min(dot, 0.6 * spacing), RED))
    return shapes


def thermometer(degrees):
    """A thermometer from 0 to 120 degrees F, a tick every 10, every 20
    numbered, filled to the reading."""
    x, top, bottom = 76, 18, 122
    def at(value):
        return bottom - (bottom - top) * value / 120.0
    shapes = [segment(x, top, x, bottom, 16, INK), segment(x, top, x, bottom, 10, LIGHT),
              disc(x, bottom + 12, 15, INK), disc(x, bottom + 12, 11, RED), segment(x, at(degrees), x, bottom + 4, 8, RED)]
    for value in range(0, 121, 10):
        y = at(value)
        major = value % 20 == 0
        shapes.append(segment(x + 10, y, x + (22 if major else 17), y, 2, INK))
        if major:
            shapes += text(str(value), x + 26, y - 7, 2.0)
    shapes += text('F', x - 32, 14, 2.2)
    return shapes


FIXED = {
    'shape_triangle': lambda: polygon_picture(3),
    'shape_square': lambda: polygon_picture(4, math.pi / 4),
    'shape_pentagon': lambda: polygon_picture(5),
    'shape_hexagon': lambda: polygon_picture(6, math.pi / 6),
    'shape_octagon': lambda: polygon_picture(8, math.pi / 8),
    'shape_circle': circle_picture,
    'shape_rectangle': lambda: flat_picture([(16, 46), (144, 46), (144, 114), (16, 114)]),
    'shape_rhombus': lambda: flat_picture([(80, 14), (130, 80), (80, 146), (30, 80)]),
    'shape_trapezoid': lambda: flat_picture([(48, 44), (112, 44), (146, 116), (14, 116)]),
    'shape_oval': lambda: [ellipse(80, 80, 70, 44, 0.0, SHADE)] + ellipse_arc(80, 80, 70, 44, 0, 2 * math.pi, 4, INK, 64),
    'shape_star': star_picture,
    'shape_cube': cube_picture,
    'shape_cylinder': cylinder_picture,
    'shape_cone': cone_picture,
    'shape_sphere': sphere_picture,
    'shape_pyramid': pyramid_picture,
    'fraction_2_3': lambda: bar_fraction(3, 2),
    'angle_acute': lambda: angle(45),
    'angle_right': lambda: angle(90),
    'angle_obtuse': lambda: angle(130),
    'bars_chart': bars,
    'primary_colors': paints,
    'note_whole': lambda: note('whole'),
    'note_half': lambda: note('half'),
    'note_dotted_half': lambda: note('half', dotted=True),
    'note_quarter': lambda: note('quarter'),
    'note_eighth': eighth_note,
    'rest_quarter': quarter_rest,
}
for _phase in ('full', 'new', 'first_quarter', 'last_quarter', 'waxing_crescent', 'waning_crescent',
               'waxing_gibbous', 'waning_gibbous'):
    FIXED['moon_' + _phase] = (lambda p: lambda: moon(p))(_phase)
for _point in COMPASS_POINTS:
    FIXED['compass_' + _point] = (lambda p: lambda: compass(p))(_point)

# The pictures whose numbers are in their names: (pattern, drawing, whether
# the numbers make a picture).
NUMBER = r'(-?[0-9]+)'
PATTERNS = [
    (r'clock_([0-9]+)_([0-9]{2})', lambda h, m: clock(h, m), lambda h, m: 1 <= h <= 12 and 0 <= m < 60),
    (r'dots_([0-9]+)', dots, lambda n: 1 <= n <= 20),
    (r'tally_([0-9]+)', tally, lambda n: 1 <= n <= 30),
    (r'fraction_([0-9]+)_([0-9]+)', lambda a, b: pie(b, a), lambda a, b: 1 <= b <= 12 and 0 <= a <= b),
    (r'fractionbar_([0-9]+)_([0-9]+)', lambda a, b: bar_fraction(b, a), lambda a, b: 1 <= b <= 12 and 0 <= a <= b),
    (r'angle_([0-9]+)', angle, lambda d: 1 <= d <= 180),
    (r'grid_([0-9]+)x([0-9]+)', grid, lambda r, c: 1 <= r <= 5 and 1 <= c <= 5),
    (r'numberline_%s_%s_%s' % (NUMBER, NUMBER, NUMBER), numberline,
     lambda a, b, m: a < b and a <= m <= b and b - a <= 1000),
    (r'thermometer_([0-9]+)', thermometer, lambda d: 0 <= d <= 120),
]


def drawing(name):
    """The shapes of the named picture, or None for a name it does not draw."""
    if name in FIXED:
        return FIXED[name]()
    for pattern, draw, fits in PATTERNS:
        match = re.fullmatch(pattern, name)
        if match:
            numbers = [int(n) for n in match.groups()]
            return draw(*numbers) if fits(*numbers) else None
    return None


def named_pictures(questions_path):
    """Every picture the question file names, without "pictures/"."""
    root = ET.parse(questions_path).getroot()
    names = set()
    for question in root.iter('question'):
        field = (question.findtext('dataField') or '').strip()
        if field.startswith('pictures/'):
            names.add(field[len('pictures/'):])
    return names


def main(argv):
    args = argv[1:]
    questions = os.path.join(HERE, '..', '..', 'assets', 'questions.xml')
    if len(args) == 3 and args[0] == '--questions':
        questions = args[1]
        args = args[2:]
    if len(args) != 1:
        sys.stderr.write(__doc__)
        return 2
    try:
        names = sorted(set(FIXED) | named_pictures(questions))
    except (OSError, ET.ParseError) as e:
        sys.stderr.write('make-question-pictures: %s\n' % e)
        return 1
    pictures = {name: drawing(name) for name in names}
    unknown = [name for name in names if pictures[name] is None]
    if unknown:
        sys.stderr.write('make-question-pictures: no drawing for %s\n' % ', '.join(unknown))
        return 1
    if args[0] == '--list':
        for name in names:
            print(name)
        return 0
    folder = args[0]
    os.makedirs(folder, exist_ok=True)
    for name in names:
        data = png_bytes(render(pictures[name]))
        with open(os.path.join(folder, name + '.png'), 'wb') as out:
            out.write(data)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
