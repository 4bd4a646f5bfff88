#!/usr/bin/env python3
"""Writes the battlefield scenery templates: five themes in three layers, plus the sun and moon.

    python3 tools/scenery/generate_scenery.py [assets folder]   (default: assets/ of this checkout)

Deterministic: every theme draws from its own seeded random source, so running it twice writes the
same bytes. Edit the colours and layout here and commit the tool together with its output. See
docs/scenery.md for the shape format, the battle camera and the layer sizes these numbers assume.
"""

import json
import math
import os
import random
import sys

# The battle camera: orthographic size 5 (the view is 10 units high), centred at y = 0, so the view
# runs from y = -5 to y = 5 and from 4:3 (13.3 units wide) to 21:9 (23.3 units wide).
VIEW_TOP = 5.0
VIEW_BOTTOM = -5.0

# The depth band units walk in, and the scale figures have at its edges.
BATTLEFIELD_TOP = -2.2807
BATTLEFIELD_BOTTOM = -4.773
TOP_SCALE = 0.76
BOTTOM_SCALE = 1.14

# Layer sizes (world units).
BACKGROUND_HALF_WIDTH = 16.0  # covers views up to an aspect of 3.2
BACKGROUND_BOTTOM = -6.0
BACKGROUND_TOP = 6.0
MIDDLEGROUND_HALF_WIDTH = 18.0  # about 1.5 views at 21:9
MIDDLEGROUND_BOTTOM = -2.6      # tucked under the foreground's far edge
PLAYABLE_HALF_WIDTH = 35.0      # the foreground's bounds: the playable width is 70
BEYOND_HALF_WIDTH = 45.0        # ground past the ends, left out of the bounds
FAR_EDGE_Y = -1.25              # where the foreground's ground meets the middle ground
GROUND_BOTTOM = -7.0            # below any view of the battle camera

# Orders within a sorting layer. The level puts the middle ground and foreground renderers on "Stage",
# where figures use round(-y * 100) (228 to 477 inside the band); these stay below that, and keep
# middle ground < foreground, whichever layer they end up on.
ORDER_SKY = 0
ORDER_GLOW = 5
ORDER_CLOUDS = 10
ORDER_FAR_RANGE = 20
ORDER_NEAR_RANGE = 30
ORDER_MIDDLEGROUND_BACK = -2100
ORDER_MIDDLEGROUND_FRONT = -2000
ORDER_GROUND = -1000
ORDER_GROUND_DETAILS = -990
ORDER_SUN = -3000   # on "Stage" behind the middle ground, so a setting sun goes down behind the hills
ORDER_MOON = 3      # on "Background", over the sky, under the clouds and ranges


def r3(v):
    return round(v + 0.0, 3)


def battlefield_scale(y):
    return TOP_SCALE + (BOTTOM_SCALE - TOP_SCALE) * (BATTLEFIELD_TOP - y) / (BATTLEFIELD_TOP - BATTLEFIELD_BOTTOM)


def hexc(rgb, alpha=None):
    s = "#%02x%02x%02x" % tuple(max(0, min(255, int(round(c)))) for c in rgb)
    if alpha is not None:
        s += "%02x" % max(0, min(255, int(round(alpha * 255))))
    return s


def parse(hex_text):
    return tuple(int(hex_text[i:i + 2], 16) for i in (1, 3, 5))


def mix(a, b, t):
    a, b = parse(a), parse(b)
    return hexc(tuple(a[i] + (b[i] - a[i]) * t for i in range(3)))


# ---- shape builders --------------------------------------------------------------------------------

def flat(points):
    out = []
    for x, y in points:
        out += [r3(x), r3(y)]
    return out


def polygon(points, color):
    return {"kind": "polygon", "points": flat(points), "color": color}


def rect(x0, y0, x1, y1, color):
    return {"kind": "rect", "min": [r3(x0), r3(y0)], "max": [r3(x1), r3(y1)], "color": color}


def rounded(x0, y0, x1, y1, radius, color):
    return {"kind": "roundedRect", "min": [r3(x0), r3(y0)], "max": [r3(x1), r3(y1)],
            "cornerRadius": r3(radius), "color": color}


def disc(x, y, radius, color):
    return {"kind": "disc", "center": [r3(x), r3(y)], "radius": r3(radius), "color": color}


def ring(x, y, radius, width, color):
    return {"kind": "ring", "center": [r3(x), r3(y)], "radius": r3(radius), "width": r3(width), "color": color}


def stroke(x0, y0, x1, y1, width, color):
    return {"kind": "stroke", "from": [r3(x0), r3(y0)], "to": [r3(x1), r3(y1)], "width": r3(width), "color": color}


def polyline(points, width, color):
    return {"kind": "polyline", "points": flat(points), "width": r3(width), "color": color}


def vgrad(x0, y0, x1, y1, top, bottom):
    return {"kind": "verticalGradient", "min": [r3(x0), r3(y0)], "max": [r3(x1), r3(y1)], "top": top,
            "bottom": bottom}


def hgrad(x0, y0, x1, y1, left, right):
    return {"kind": "horizontalGradient", "min": [r3(x0), r3(y0)], "max": [r3(x1), r3(y1)], "left": left,
            "right": right}


def renderer(layer, order, shapes):
    return {"type": "ShapeRenderer", "sortingLayer": layer, "orderInLayer": order, "shapes": shapes}


def child(name, layer, order, shapes, tag=None):
    c = {"name": name}
    if tag:
        c["tag"] = tag
    c["behaviours"] = [renderer(layer, order, shapes)]
    return c


# ---- terrain helpers -------------------------------------------------------------------------------

class Ridge:
    """A height profile made of a few seeded sine waves: smooth hills or, with `sharpness`, peaks."""

    def __init__(self, rng, base, amplitude, wavelengths, sharpness=0.0):
        self.base = base
        self.amplitude = amplitude
        self.waves = [(2 * math.pi / w, rng.uniform(0, 2 * math.pi), rng.uniform(0.6, 1.0)) for w in wavelengths]
        self.sharpness = sharpness
        self.norm = sum(a for _, _, a in self.waves)

    def height(self, x):
        v = 0.0
        for k, phase, a in self.waves:
            s = math.sin(k * x + phase)
            if self.sharpness > 0:
                # 1 - |cos| gives pointed crests; blend between round and pointed
                s = (1 - self.sharpness) * s + self.sharpness * (1 - 2 * abs(math.cos((k * x + phase) * 0.5)))
            v += a * s
        return self.base + self.amplitude * v / self.norm


def ridge_polygon(ridge, x0, x1, bottom, step, taper=0.0):
    """The ridge's outline from x0 to x1 closed down to `bottom`. With `taper` (world units), the hills
    sink smoothly to `bottom` over that distance at both ends, so the layer never ends in a cliff where
    its end comes into view."""
    n = max(2, int(math.ceil((x1 - x0) / step)))
    top = []
    for i in range(n + 1):
        x = x0 + (x1 - x0) * i / n
        y = ridge.height(x)
        if taper > 0:
            t = min(1.0, (x - x0) / taper, (x1 - x) / taper)
            t = t * t * (3 - 2 * t)  # smoothstep: level where it meets the ground
            y = bottom + (y - bottom) * t
        top.append((x, y))
    return top + [(x1, bottom), (x0, bottom)]


# The middle ground's hills sink to the field's far edge over this distance at each end of the layer.
MIDDLEGROUND_TAPER = 3.0


def glow(x, y, radius, color, steps, alpha):
    """Soft light: concentric translucent discs, largest first. Thin steps of little alpha each, so
    the rings do not show as bands."""
    steps *= 2
    alpha *= 0.5
    return [disc(x, y, radius * (1 - i / (steps + 1)) ** 1.3, hexc(parse(color), alpha)) for i in range(steps)]


def cloud(rng, x, y, width, color, shade):
    shapes = []
    h = width * 0.22
    shapes.append(rounded(x - width / 2, y - h * 0.15, x + width / 2, y + h * 0.55, h * 0.35, shade))
    puffs = rng.randint(3, 5)
    for i in range(puffs):
        px = x - width * 0.35 + width * 0.7 * (i + rng.uniform(0.2, 0.8)) / puffs
        pr = h * rng.uniform(0.55, 0.95) * (1.15 - abs(px - x) / width)
        shapes.append(disc(px, y + h * 0.45 + pr * 0.35, pr, color))
    shapes.append(rounded(x - width * 0.45, y, x + width * 0.45, y + h * 0.6, h * 0.3, color))
    return shapes


def peaks(rng, x0, x1, base, height_range, width_range, color, cap_color=None, cap_fraction=0.0, jag=0.12):
    """Individual mountains, left to right, each with an optional snow cap."""
    shapes = []
    x = x0 - rng.uniform(0, 2)
    while x < x1 + 2:
        half = rng.uniform(*width_range) / 2
        h = rng.uniform(*height_range)
        px = x + rng.uniform(-0.3, 0.3) * half
        left = [(x - half, base)]
        right = [(x + half, base)]
        for i in range(1, 4):
            t = i / 4
            left.append((Lerp(x - half, px, t) + rng.uniform(-jag, jag) * half, Lerp(base, base + h, t) + rng.uniform(-jag, jag) * h * 0.3))
            right.append((Lerp(x + half, px, t) + rng.uniform(-jag, jag) * half, Lerp(base, base + h, t) + rng.uniform(-jag, jag) * h * 0.3))
        top = (px, base + h)
        outline = left + [top] + list(reversed(right))
        shapes.append(polygon(outline + [(x + half, BACKGROUND_BOTTOM), (x - half, BACKGROUND_BOTTOM)], color))
        if cap_color and cap_fraction > 0:
            line_y = base + h * (1 - cap_fraction)
            cap_left = edge_crossing(left + [top], line_y)
            cap_right = edge_crossing(right + [top], line_y)
            if cap_left and cap_right:
                lx, li = cap_left
                rx, ri = cap_right
                cap = [(lx, line_y)] + [p for p in (left + [top])[li + 1:]] + list(reversed((right + [top])[ri + 1:-1])) + [(rx, line_y)]
                # a zigzag lower edge, right to left
                zig = []
                steps = 4
                for i in range(1, steps):
                    zx = Lerp(rx, lx, i / steps)
                    zig.append((zx, line_y - (0.18 if i % 2 else -0.02) * h * cap_fraction * rng.uniform(0.6, 1.2)))
                shapes.append(polygon(cap + zig, cap_color))
        x += half * rng.uniform(0.9, 1.5)
    return shapes


def edge_crossing(edge, y):
    """First point along `edge` (base to top) where it rises through `y`: (x, index before the crossing)."""
    for i in range(len(edge) - 1):
        (xa, ya), (xb, yb) = edge[i], edge[i + 1]
        if ya <= y < yb or yb <= y < ya:
            t = (y - ya) / (yb - ya)
            return (Lerp(xa, xb, t), i)
    return None


def Lerp(a, b, t):
    return a + (b - a) * t


# ---- ground details ----------------------------------------------------------------------------------

def tuft(x, y, s, color):
    return polygon([(x - 0.14 * s, y), (x - 0.1 * s, y + 0.13 * s), (x - 0.05 * s, y + 0.03 * s), (x - 0.01 * s, y + 0.21 * s),
                    (x + 0.03 * s, y + 0.03 * s), (x + 0.09 * s, y + 0.16 * s), (x + 0.14 * s, y)], color)


def stone(rng, x, y, s, color, light):
    w = 0.16 * s * rng.uniform(0.8, 1.3)
    h = 0.09 * s * rng.uniform(0.8, 1.2)
    pts = []
    for i in range(7):
        a = math.pi * i / 6
        pts.append((x + math.cos(a) * w * rng.uniform(0.85, 1.0), y + math.sin(a) * h * rng.uniform(0.8, 1.1)))
    top = [(x - w * 0.5, y + h * 0.45), (x - w * 0.1, y + h * 0.9), (x + w * 0.35, y + h * 0.6), (x, y + h * 0.4)]
    return [polygon(pts, color), polygon(top, light)]


def drift(x, y, s, color, shade):
    w = 0.5 * s
    h = 0.12 * s
    top = [(x - w + 2 * w * i / 10, y + h * math.sin(math.pi * i / 10) ** 0.7) for i in range(11)]
    return [polygon(top, color), polygon([(x - w * 0.7, y), (x + w * 0.8, y), (x + w * 0.6, y - h * 0.25), (x - w * 0.5, y - h * 0.2)], shade)]


def flower(x, y, s, color):
    return disc(x, y + 0.05 * s, 0.025 * s, color)


def depth_rows(y_top, y_bottom, count):
    """Row heights of the band, closer together at the back as a slanted strip looks."""
    return [y_top + (y_bottom - y_top) * ((i / count) ** 1.45) for i in range(1, count)]


def ground_layer(theme, rng):
    """The foreground: the field behind the band, the band, the ground in front, details, and the
    ground past both ends (tagged "NotInBounds")."""
    c = theme["ground"]
    w = PLAYABLE_HALF_WIDTH
    far = Ridge(rng, FAR_EDGE_Y, 0.12, [7.0, 3.1])  # one far edge, continuous past the ends

    def body(x0, x1):
        s = []
        # the field behind the band, with a soft undulating far edge against the middle ground
        n = int((x1 - x0) / 0.7)
        edge = [(x0 + (x1 - x0) * i / n, far.height(x0 + (x1 - x0) * i / n)) for i in range(n + 1)]
        s.append(polygon(edge + [(x1, FAR_EDGE_Y - 0.4), (x0, FAR_EDGE_Y - 0.4)], c["farField"]))
        s.append(vgrad(x0, BATTLEFIELD_TOP, x1, FAR_EDGE_Y - 0.35, c["farField"], c["backField"]))
        # the band: light at its far edge, darker toward the viewer
        s.append(vgrad(x0, BATTLEFIELD_BOTTOM, x1, BATTLEFIELD_TOP, c["bandTop"], c["bandBottom"]))
        s.append(rect(x0, BATTLEFIELD_TOP - 0.06, x1, BATTLEFIELD_TOP, c["farEdge"]))
        for i, y in enumerate(depth_rows(BATTLEFIELD_TOP, BATTLEFIELD_BOTTOM, 7)):
            s.append(rect(x0, y - 0.012 - 0.01 * i, x1, y, c["row"]))
        # the near lip and the ground below the band, to below the screen's bottom
        s.append(vgrad(x0, GROUND_BOTTOM, x1, BATTLEFIELD_BOTTOM, c["nearTop"], c["nearBottom"]))
        s.append(rect(x0, BATTLEFIELD_BOTTOM - 0.09, x1, BATTLEFIELD_BOTTOM, c["nearEdge"]))
        return s

    def details(x0, x1, density):
        s = []
        d = theme["details"]
        # the field behind the band: small and sparse, shrinking with distance like the figures do
        for _ in range(int((x1 - x0) * 0.6 * density)):
            y = rng.uniform(BATTLEFIELD_TOP + 0.15, FAR_EDGE_Y - 0.25)
            s.extend(d(rng, rng.uniform(x0 + 0.3, x1 - 0.3), y, battlefield_scale(y) * 0.8, "edge"))
        # along the far edge: a dense fringe
        x = x0 + 0.2
        while x < x1 - 0.2:
            y = BATTLEFIELD_TOP + rng.uniform(-0.02, 0.06)
            sc = battlefield_scale(y) * rng.uniform(0.8, 1.2)
            s.extend(d(rng, x, y, sc, "edge"))
            x += rng.uniform(0.5, 1.3) / density
        # sparse, faint, inside the band so figures stay the clearest thing on it
        for _ in range(int((x1 - x0) * 0.9 * density)):
            y = rng.uniform(BATTLEFIELD_BOTTOM + 0.15, BATTLEFIELD_TOP - 0.15)
            x = rng.uniform(x0 + 0.4, x1 - 0.4)
            s.extend(d(rng, x, y, battlefield_scale(y) * rng.uniform(0.7, 1.0), "band"))
        # the near edge and the ground in front
        x = x0 + 0.3
        while x < x1 - 0.3:
            y = BATTLEFIELD_BOTTOM - rng.uniform(0.12, 0.45)
            s.extend(d(rng, x, y, battlefield_scale(y) * rng.uniform(0.9, 1.3), "near"))
            x += rng.uniform(0.8, 1.8) / density
        return s

    beyond = body(-BEYOND_HALF_WIDTH, -w) + body(w, BEYOND_HALF_WIDTH)
    beyond += theme["endpieces"](rng, -w) + theme["endpieces"](rng, w)
    return {
        "name": "Foreground",
        "children": [
            child("Ground", "Stage", ORDER_GROUND, body(-w, w)),
            # kept clear of the ends, so no detail widens the playable width
            child("Details", "Stage", ORDER_GROUND_DETAILS, details(-w + 0.9, w - 0.9, theme["detailDensity"])),
            child("BeyondTheEnds", "Stage", ORDER_GROUND, beyond, tag="NotInBounds"),
        ],
    }


# ---- themes ----------------------------------------------------------------------------------------------

def sky_child(theme, rng):
    c = theme["sky"]
    hw = BACKGROUND_HALF_WIDTH
    shapes = [vgrad(-hw, c["split"], hw, BACKGROUND_TOP, c["top"], c["middle"]),
              vgrad(-hw, BACKGROUND_BOTTOM, hw, c["split"], c["middle"], c["horizon"])]
    return child("Sky", "Background", ORDER_SKY, shapes)


def background_layer(theme, rng):
    hw = BACKGROUND_HALF_WIDTH
    children = [sky_child(theme, rng)]
    children.append(child("Glow", "Background", ORDER_GLOW, theme["glow"](rng)))
    clouds = []
    cc = theme["clouds"]
    for i in range(cc["count"]):
        x = -hw + 2 * hw * (i + rng.uniform(0.15, 0.85)) / cc["count"]
        y = rng.uniform(*cc["heights"])
        clouds += cloud(rng, x, y, rng.uniform(*cc["widths"]), cc["color"], cc["shade"])
    children.append(child("Clouds", "Background", ORDER_CLOUDS, clouds))
    children.append(child("FarRange", "Background", ORDER_FAR_RANGE, theme["farRange"](rng, hw)))
    children.append(child("NearRange", "Background", ORDER_NEAR_RANGE, theme["nearRange"](rng, hw)))
    return {"name": "Background", "children": children}


def middleground_layer(theme, rng):
    hw = MIDDLEGROUND_HALF_WIDTH
    back, front = theme["middle"](rng, hw)
    return {
        "name": "Middleground",
        "children": [
            child("Hills", "Middleground", ORDER_MIDDLEGROUND_BACK, back),
            child("Landmarks", "Middleground", ORDER_MIDDLEGROUND_FRONT, front),
        ],
    }


def round_tree(rng, x, y, s, trunk, dark, light):
    shapes = [stroke(x, y - 0.1 * s, x, y + 0.5 * s, 0.09 * s, trunk)]
    shapes.append(disc(x, y + 0.75 * s, 0.38 * s, dark))
    shapes.append(disc(x - 0.22 * s, y + 0.6 * s, 0.26 * s, dark))
    shapes.append(disc(x + 0.24 * s, y + 0.62 * s, 0.27 * s, dark))
    shapes.append(disc(x - 0.08 * s, y + 0.86 * s, 0.2 * s, light))
    return shapes


def pine(x, y, s, color, snow=None, trunk=None):
    shapes = []
    if trunk:
        shapes.append(rect(x - 0.05 * s, y - 0.1 * s, x + 0.05 * s, y + 0.3 * s, trunk))
    for i in range(3):
        base = y + 0.2 * s + i * 0.45 * s
        half = (0.55 - i * 0.13) * s
        shapes.append(polygon([(x - half, base), (x + half, base), (x, base + 0.75 * s)], color))
        if snow:
            shapes.append(polygon([(x - half * 0.55, base + 0.32 * s), (x, base + 0.75 * s), (x + half * 0.5, base + 0.34 * s),
                                   (x + half * 0.1, base + 0.4 * s), (x - half * 0.2, base + 0.36 * s)], snow))
    return shapes


def treeline(rng, x0, x1, base, height, color, spacing):
    """A saw-toothed silhouette of conifer crowns."""
    pts = [(x0, base - 1.5)]
    x = x0
    while x < x1:
        h = height * rng.uniform(0.65, 1.15)
        w = spacing * rng.uniform(0.7, 1.3)
        pts.append((x, base + h * 0.35))
        pts.append((x + w * 0.5, base + h))
        x += w
    pts.append((x, base + height * 0.35))
    pts.append((x, base - 1.5))
    return polygon(pts, color)


def ruin(x, y, s, wall, dark):
    shapes = [polygon([(x - 0.5 * s, y), (x - 0.45 * s, y + 1.6 * s), (x - 0.55 * s, y + 1.6 * s), (x - 0.55 * s, y + 1.85 * s),
                       (x - 0.35 * s, y + 1.85 * s), (x - 0.35 * s, y + 1.7 * s), (x - 0.15 * s, y + 1.7 * s),
                       (x - 0.15 * s, y + 1.85 * s), (x + 0.05 * s, y + 1.85 * s), (x + 0.1 * s, y + 1.45 * s),
                       (x + 0.3 * s, y + 1.2 * s), (x + 0.45 * s, y + 1.25 * s), (x + 0.5 * s, y)], wall),
              rounded(x - 0.15 * s, y + 0.9 * s, x - 0.02 * s, y + 1.25 * s, 0.06 * s, dark),
              polygon([(x + 0.6 * s, y), (x + 0.65 * s, y + 0.45 * s), (x + 0.9 * s, y + 0.55 * s), (x + 1.1 * s, y)], wall)]
    return shapes


# Grassland: open grassland by day -----------------------------------------------------------------

def grassland():
    def glow_shapes(rng):
        return glow(7.5, 3.4, 3.2, "#fbf1cf", 6, 0.07) + [disc(7.5, 3.4, 0.75, "#f6ecc6"), disc(7.5, 3.4, 0.6, "#fbf3d6")]

    def far(rng, hw):
        return [polygon(ridge_polygon(Ridge(rng, -0.2, 0.9, [9, 5.3, 2.9]), -hw, hw, BACKGROUND_BOTTOM, 0.4), "#a5b9c4")]

    def near(rng, hw):
        return [polygon(ridge_polygon(Ridge(rng, -0.75, 0.6, [7, 3.7]), -hw, hw, BACKGROUND_BOTTOM, 0.4), "#97ae9e")]

    def middle(rng, hw):
        back_ridge = Ridge(rng, -0.55, 0.45, [11, 6.1])
        front_ridge = Ridge(rng, -1.0, 0.3, [8, 4.3])
        back = [polygon(ridge_polygon(back_ridge, -hw, hw, MIDDLEGROUND_BOTTOM, 0.5, MIDDLEGROUND_TAPER), "#8aa36c"),
                polygon(ridge_polygon(front_ridge, -hw, hw, MIDDLEGROUND_BOTTOM, 0.5, MIDDLEGROUND_TAPER), "#7b955e")]
        front = []
        x = -hw + 1
        while x < hw - 1:
            if rng.random() < 0.55:
                y = back_ridge.height(x) - 0.1
                front += round_tree(rng, x, y, rng.uniform(0.55, 0.8), "#5d5240", "#5c7a4a", "#6f8d57")
            x += rng.uniform(1.5, 3.5)
        for _ in range(6):
            x = rng.uniform(-hw + 1, hw - 1)
            y = front_ridge.height(x) - 0.08
            front.append(rounded(x - 0.6, y - 0.05, x + 0.6, y + 0.22, 0.12, "#6a8752"))  # hedges
        return back, front

    def details(rng, x, y, s, where):
        if where == "band":
            if rng.random() < 0.7:
                return [tuft(x, y, s * 0.8, "#97a761")]
            return [flower(x, y, s, "#e8dfa8")]
        r = rng.random()
        if r < 0.65:
            out = [tuft(x, y, s, "#6f8544" if where == "near" else "#7f9450")]
            if rng.random() < 0.3:
                out.append(flower(x + 0.05 * s, y + 0.1 * s, s, "#eadca0" if rng.random() < 0.5 else "#d9b7c8"))
            return out
        return stone(rng, x, y, s, "#8f907f", "#adae9c")

    def ends(rng, x_end):
        side = 1 if x_end > 0 else -1
        out = []
        for i in range(3):
            x = x_end + side * (0.8 + 2.2 * i)
            out += round_tree(rng, x, BATTLEFIELD_TOP + 0.05, 1.3, "#5a4d3b", "#55714a", "#668552")
        return out

    return {
        "name": "Grassland",
        "seed": 101,
        "sky": {"top": "#7ea6c8", "middle": "#a9c4d6", "horizon": "#d3e0e2", "split": 1.5},
        "glow": glow_shapes,
        "clouds": {"count": 6, "heights": (2.0, 4.3), "widths": (2.2, 4.2), "color": "#eef1ee", "shade": "#d9e1e2"},
        "farRange": far,
        "nearRange": near,
        "middle": middle,
        "ground": {"farField": "#93a865", "backField": "#8ea35f", "bandTop": "#b1b975", "bandBottom": "#86944f",
                   "farEdge": "#c2c78a", "row": "#7d8c4a30", "nearTop": "#6f7f40", "nearBottom": "#4f5c2d",
                   "nearEdge": "#5f6e36"},
        "details": details,
        "detailDensity": 1.0,
        "endpieces": ends,
    }


# Dusk: hills at dusk ---------------------------------------------------------------------------------

def dusk():
    def glow_shapes(rng):
        # a wide warm glow where the sun has gone (a sunset level's "Sun" picture sits in it)
        return glow(-3.5, 0.2, 6.5, "#f0b27a", 8, 0.06) + glow(-3.5, 0.0, 2.6, "#f6c98f", 4, 0.08)

    def far(rng, hw):
        return [polygon(ridge_polygon(Ridge(rng, 0.0, 1.0, [10, 6.2, 3.1]), -hw, hw, BACKGROUND_BOTTOM, 0.4), "#8a6f86")]

    def near(rng, hw):
        return [polygon(ridge_polygon(Ridge(rng, -0.6, 0.8, [8, 4.1]), -hw, hw, BACKGROUND_BOTTOM, 0.4), "#6f5a72")]

    def middle(rng, hw):
        back_ridge = Ridge(rng, -0.35, 0.7, [12, 5.5])
        front_ridge = Ridge(rng, -0.95, 0.35, [7.5, 3.9])
        back = [polygon(ridge_polygon(back_ridge, -hw, hw, MIDDLEGROUND_BOTTOM, 0.5, MIDDLEGROUND_TAPER), "#5c4c62"),
                polygon(ridge_polygon(front_ridge, -hw, hw, MIDDLEGROUND_BOTTOM, 0.5, MIDDLEGROUND_TAPER), "#514559")]
        front = []
        # The ruins stand where they are seen over the open field, never behind a statue: the layer
        # slides with the view, and at either end of the field its part at local x -11 or +11 is what
        # shows behind the statue of that end.
        ruins = (-5.0, 5.5)
        for x in ruins:
            front += ruin(x, back_ridge.height(x) - 0.15, 0.8, "#463b4d", "#2f2836")
        x = -hw + 1.5
        while x < hw - 1:
            if rng.random() < 0.35 and all(abs(x - r) > 1.5 for r in ruins):
                front += round_tree(rng, x, front_ridge.height(x) - 0.1, rng.uniform(0.5, 0.7), "#3b3140", "#40364a", "#4a3f52")
            x += rng.uniform(1.8, 4.0)
        return back, front

    def details(rng, x, y, s, where):
        if where == "band":
            return [tuft(x, y, s * 0.8, "#857f5c")] if rng.random() < 0.75 else stone(rng, x, y, s * 0.7, "#777063", "#8c8676")
        if rng.random() < 0.6:
            return [tuft(x, y, s, "#6b6649" if where == "near" else "#797452")]
        return stone(rng, x, y, s, "#716a5f", "#8d8677")

    def ends(rng, x_end):
        side = 1 if x_end > 0 else -1
        out = []
        for i in range(2):
            out += ruin(x_end + side * (1.2 + 3 * i), BATTLEFIELD_TOP + 0.02, 1.0, "#5a4c58", "#3a3140")
        return out

    return {
        "name": "Dusk",
        "seed": 202,
        "sky": {"top": "#3e4871", "middle": "#93698a", "horizon": "#dca37a", "split": 2.0},
        "glow": glow_shapes,
        "clouds": {"count": 5, "heights": (1.6, 4.0), "widths": (2.5, 5.0), "color": "#b67f8acc", "shade": "#8c6481aa"},
        "farRange": far,
        "nearRange": near,
        "middle": middle,
        "ground": {"farField": "#6e6a4f", "backField": "#777255", "bandTop": "#9a9268", "bandBottom": "#6a6448",
                   "farEdge": "#aaa277", "row": "#5a543c33", "nearTop": "#57523b", "nearBottom": "#3b3829",
                   "nearEdge": "#4a4633"},
        "details": details,
        "detailDensity": 0.9,
        "endpieces": ends,
    }


# Forest: a dark forest -----------------------------------------------------------------------------------

def forest():
    def glow_shapes(rng):
        # pale light through mist, and a few shafts falling between the trees
        out = glow(2.0, 2.5, 6.0, "#c8d4bf", 6, 0.05)
        for x in (-9.0, -2.5, 5.5, 11.0):
            out.append(polygon([(x - 0.4, 5.5), (x + 0.5, 5.5), (x + 2.2, -1.5), (x + 0.6, -1.5)], "#dfe6cc14"))
        return out

    def far(rng, hw):
        return [treeline(rng, -hw, hw, 0.3, 1.4, "#55695e", 0.6)]

    def near(rng, hw):
        return [treeline(rng, -hw, hw, -0.4, 1.9, "#445850", 0.8)]

    def middle(rng, hw):
        back = [polygon(ridge_polygon(Ridge(rng, -0.9, 0.25, [9, 4.2]), -hw, hw, MIDDLEGROUND_BOTTOM, 0.5, MIDDLEGROUND_TAPER), "#3d4f40")]
        front = []
        x = -hw + 0.8
        while x < hw - 0.5:
            wdt = rng.uniform(0.35, 0.7)
            base = -1.6
            top = 5.6
            front.append(polygon([(x - wdt * 0.5, base), (x - wdt * 0.42, top), (x + wdt * 0.42, top), (x + wdt * 0.5, base),
                                  (x + wdt * 0.85, base - 0.1), (x - wdt * 0.9, base - 0.1)], "#34302a"))
            front.append(rect(x - wdt * 0.42 + 0.04, base, x - wdt * 0.42 + 0.1, top, "#433d34"))  # lit edge
            crowns = []
            for _ in range(4):
                cr = rng.uniform(0.7, 1.3)
                # crowns stay over the hills: the hills are what the layer's width is measured by
                cx = min(max(x + rng.uniform(-1.0, 1.0), -hw + cr), hw - cr)
                crowns.append((cx, rng.uniform(2.6, 5.4), cr))
            for cx, cy, cr in crowns:
                front.append(disc(cx, cy, cr, "#2d3d31"))
            for cx, cy, cr in crowns:  # leaves catching the light from above
                front.append(disc(cx - cr * 0.25, cy + cr * 0.3, cr * 0.45, "#35483a"))
                front.append(disc(cx + cr * 0.35, cy + cr * 0.1, cr * 0.3, "#324436"))
            x += rng.uniform(2.6, 4.6)
        for _ in range(10):
            x = rng.uniform(-hw + 0.5, hw - 0.5)
            front.append(disc(x, -1.45, rng.uniform(0.3, 0.6), "#354637"))  # undergrowth
        return back, front

    def details(rng, x, y, s, where):
        r = rng.random()
        if where == "band":
            if r < 0.5:
                return [tuft(x, y, s * 0.8, "#6c7850")]
            if r < 0.8:
                return stone(rng, x, y, s * 0.7, "#5f6358", "#767a6c")
            return [stroke(x - 0.25 * s, y, x + 0.2 * s, y + 0.03 * s, 0.04 * s, "#4a4234")]  # a root
        if r < 0.5:
            return [tuft(x, y, s * 1.2, "#4e5c3a" if where == "near" else "#5b6a42")]  # ferns
        if r < 0.75:
            return stone(rng, x, y, s, "#5a5e53", "#72766a")
        return [stroke(x, y, x, y + 0.08 * s, 0.03 * s, "#cfc6ad"), disc(x, y + 0.09 * s, 0.05 * s, "#9a5a4a")]  # toadstool

    def ends(rng, x_end):
        side = 1 if x_end > 0 else -1
        out = []
        for i in range(3):
            x = x_end + side * (0.7 + 2.0 * i)
            out.append(polygon([(x - 0.4, BATTLEFIELD_TOP - 0.2), (x - 0.3, 6), (x + 0.3, 6), (x + 0.4, BATTLEFIELD_TOP - 0.2)], "#2e2a24"))
        return out

    return {
        "name": "Forest",
        "seed": 303,
        "sky": {"top": "#2f3d3a", "middle": "#4f6258", "horizon": "#7a8b7c", "split": 1.8},
        "glow": glow_shapes,
        "clouds": {"count": 4, "heights": (0.6, 2.2), "widths": (4.0, 7.0), "color": "#9fb0a233", "shade": "#8ea08f22"},
        "farRange": far,
        "nearRange": near,
        "middle": middle,
        "ground": {"farField": "#4f5c3e", "backField": "#56643f", "bandTop": "#808a5c", "bandBottom": "#59613f",
                   "farEdge": "#8f9868", "row": "#4a523430", "nearTop": "#454d31", "nearBottom": "#2e3322",
                   "nearEdge": "#3a412a"},
        "details": details,
        "detailDensity": 1.1,
        "endpieces": ends,
    }


# Snow: a snowy pass --------------------------------------------------------------------------------------

def snow():
    def glow_shapes(rng):
        return glow(-7.0, 2.6, 3.0, "#f2eee0", 6, 0.07) + [disc(-7.0, 2.6, 0.6, "#eeebe0")]

    def far(rng, hw):
        return peaks(rng, -hw, hw, -0.6, (2.6, 4.0), (4.0, 6.5), "#95a5b5", "#dde4ea", 0.35)

    def near(rng, hw):
        return peaks(rng, -hw, hw, -1.2, (1.6, 2.6), (3.5, 5.5), "#7b8c9d", "#d2dae1", 0.3)

    def middle(rng, hw):
        ridge = Ridge(rng, -0.85, 0.4, [9, 4.6])
        back = [polygon(ridge_polygon(ridge, -hw, hw, MIDDLEGROUND_BOTTOM, 0.5, MIDDLEGROUND_TAPER), "#b9c4cc"),
                polygon(ridge_polygon(Ridge(rng, -1.2, 0.2, [6, 2.8]), -hw, hw, MIDDLEGROUND_BOTTOM, 0.5, MIDDLEGROUND_TAPER), "#aab6bf")]
        front = []
        x = -hw + 0.7
        while x < hw - 0.5:
            if rng.random() < 0.7:
                front += pine(x, ridge.height(x) - 0.2, rng.uniform(0.5, 0.85), "#4a6464", "#d6dee3", "#4b4038")
            x += rng.uniform(0.8, 2.4)
        for _ in range(5):
            x = rng.uniform(-hw + 1, hw - 1)
            y = ridge.height(x) - 0.3
            front += [polygon([(x - 0.5, y), (x - 0.3, y + 0.35), (x + 0.1, y + 0.45), (x + 0.45, y)], "#6f7880"),
                      polygon([(x - 0.3, y + 0.35), (x + 0.1, y + 0.45), (x + 0.2, y + 0.33), (x - 0.1, y + 0.3)], "#d9e0e5")]
        return back, front

    def details(rng, x, y, s, where):
        r = rng.random()
        if where == "band":
            if r < 0.6:
                return [stroke(x - 0.2 * s, y, x + 0.2 * s, y, 0.035 * s, "#a4adb0")]  # trodden ruts
            return stone(rng, x, y, s * 0.6, "#7d8385", "#9aa1a3")
        if r < 0.55:
            return drift(x, y, s * 1.3, "#dbe2e6", "#b4bec5")
        if r < 0.8:
            return stone(rng, x, y, s, "#6f7578", "#c9d1d6")
        return [tuft(x, y, s * 0.9, "#7f8a6e")]

    def ends(rng, x_end):
        side = 1 if x_end > 0 else -1
        out = []
        for i in range(3):
            out += pine(x_end + side * (0.8 + 1.8 * i), BATTLEFIELD_TOP - 0.05, 1.2, "#3f5858", "#d6dee3", "#4b4038")
        return out

    return {
        "name": "Snow",
        "seed": 404,
        "sky": {"top": "#8aa0b6", "middle": "#b4c3d0", "horizon": "#d6dde2", "split": 1.8},
        "glow": glow_shapes,
        "clouds": {"count": 5, "heights": (2.4, 4.4), "widths": (2.5, 4.5), "color": "#e4e9ecdd", "shade": "#cbd4dbcc"},
        "farRange": far,
        "nearRange": near,
        "middle": middle,
        "ground": {"farField": "#c3ccd2", "backField": "#bcc5cb", "bandTop": "#c6cbc8", "bandBottom": "#969e9c",
                   "farEdge": "#d3d8d5", "row": "#7f878630", "nearTop": "#a9b3b8", "nearBottom": "#8a949a",
                   "nearEdge": "#8c9597"},
        "details": details,
        "detailDensity": 1.0,
        "endpieces": ends,
    }


# Graveyard: the field of Zaruduz Urizu, an old burial ground under a cold sky -----------------------
# Drawn as it looks in the grey of the morning; the night darkens it with veils of its own
# ("LevelBackgrounds/Graveyard/Night", written by tools/art) that thin as the night wears on.

def gravestone(rng, x, y, s, stone_color, shade):
    kind = rng.random()
    w = 0.22 * s * rng.uniform(0.85, 1.15)
    h = 0.42 * s * rng.uniform(0.8, 1.2)
    lean = rng.uniform(-0.06, 0.06) * s
    if kind < 0.45:  # a round-topped stone
        top = [(x - w + lean + 2 * w * math.cos(math.pi * (1 - i / 8)) * 0.5 + w, y + h + w * 0.6 * math.sin(math.pi * i / 8))
               for i in range(9)]
        pts = [(x - w, y)] + [(px - w + lean * 0.5, py) for px, py in top] + [(x + w, y)]
        return [polygon(pts, stone_color), stroke(x - w * 0.5, y + h * 0.8, x + w * 0.3, y + h * 0.8, 0.03 * s, shade)]
    if kind < 0.8:  # a cross
        return [stroke(x, y, x + lean, y + h * 1.3, 0.09 * s, stone_color),
                stroke(x - w * 0.9 + lean * 0.7, y + h * 0.95, x + w * 0.9 + lean * 0.7, y + h * 0.95, 0.08 * s, stone_color)]
    # a slab sunk at an angle
    return [polygon([(x - w * 1.3, y), (x - w * 1.1 + lean * 3, y + h * 0.7), (x + w * 1.2 + lean * 3, y + h * 0.62),
                     (x + w * 1.3, y)], shade)]


def dead_tree(rng, x, y, s, color):
    shapes = [polygon([(x - 0.09 * s, y - 0.1), (x - 0.04 * s, y + 1.3 * s), (x + 0.05 * s, y + 1.3 * s), (x + 0.1 * s, y - 0.1)], color)]
    for i in range(rng.randint(3, 5)):
        t = rng.uniform(0.45, 0.95)
        side = -1 if i % 2 else 1
        bx, by = x, y + 1.3 * s * t
        ex, ey = bx + side * rng.uniform(0.35, 0.7) * s, by + rng.uniform(0.2, 0.5) * s
        shapes.append(stroke(bx, by, ex, ey, 0.06 * s * (1.2 - t), color))
        shapes.append(stroke(ex, ey, ex + side * 0.18 * s, ey + rng.uniform(0.05, 0.25) * s, 0.035 * s, color))
    return shapes


def chapel(x, y, s, wall, dark):
    return [polygon([(x - 0.9 * s, y), (x - 0.9 * s, y + 1.2 * s), (x - 0.1 * s, y + 1.75 * s), (x + 0.1 * s, y + 1.6 * s),
                     (x + 0.3 * s, y + 1.2 * s), (x + 0.45 * s, y + 1.25 * s), (x + 0.55 * s, y + 0.7 * s), (x + 0.9 * s, y + 0.6 * s),
                     (x + 1.0 * s, y)], wall),
            polygon([(x - 0.35 * s, y + 1.55 * s), (x - 0.35 * s, y + 2.6 * s), (x - 0.2 * s, y + 2.8 * s), (x - 0.05 * s, y + 2.6 * s),
                     (x - 0.05 * s, y + 1.7 * s)], wall),
            stroke(x - 0.2 * s, y + 2.8 * s, x - 0.2 * s, y + 3.15 * s, 0.05 * s, wall),
            stroke(x - 0.3 * s, y + 3.02 * s, x - 0.1 * s, y + 3.02 * s, 0.05 * s, wall),
            rounded(x - 0.55 * s, y + 0.5 * s, x - 0.3 * s, y + 1.0 * s, 0.1 * s, dark),
            rounded(x + 0.05 * s, y, x + 0.3 * s, y + 0.55 * s, 0.1 * s, dark)]


def graveyard():
    def glow_shapes(rng):
        # the first grey light in the east, where the sun will come up
        return glow(-6.0, -0.8, 7.0, "#d7c9b6", 7, 0.05) + glow(4.0, 3.2, 2.2, "#dfe4ea", 4, 0.04)

    def far(rng, hw):
        return [polygon(ridge_polygon(Ridge(rng, -0.1, 0.9, [11, 5.7, 3.3]), -hw, hw, BACKGROUND_BOTTOM, 0.4), "#75808f")]

    def near(rng, hw):
        return [polygon(ridge_polygon(Ridge(rng, -0.7, 0.7, [8, 4.4]), -hw, hw, BACKGROUND_BOTTOM, 0.4), "#646f7b")]

    def middle(rng, hw):
        back_ridge = Ridge(rng, -0.45, 0.5, [12, 6.3])
        front_ridge = Ridge(rng, -1.0, 0.28, [7.2, 3.8])
        back = [polygon(ridge_polygon(back_ridge, -hw, hw, MIDDLEGROUND_BOTTOM, 0.5), "#56604f"),
                polygon(ridge_polygon(front_ridge, -hw, hw, MIDDLEGROUND_BOTTOM, 0.5), "#4c5546")]
        front = []
        front += chapel(-8.5, back_ridge.height(-8.5) - 0.12, 0.9, "#4a4d52", "#2e3034")
        for x in (6.5, 13.5):
            front += ruin(x, back_ridge.height(x) - 0.15, 0.7, "#484b50", "#2e3034")
        x = -hw + 1.2
        while x < hw - 1:
            if rng.random() < 0.4 and abs(x + 8.5) > 2.0:
                front += dead_tree(rng, x, back_ridge.height(x) - 0.1, rng.uniform(0.6, 0.9), "#35373a")
            x += rng.uniform(2.0, 4.2)
        # the old graves on the near slope, with a broken iron fence
        x = -hw + 0.8
        while x < hw - 0.8:
            y = front_ridge.height(x) - 0.06
            front += gravestone(rng, x, y, rng.uniform(0.55, 0.8), "#6d716f", "#555a58")
            x += rng.uniform(0.7, 1.9)
        for _ in range(4):
            x0 = rng.uniform(-hw + 2, hw - 5)
            for i in range(8):
                fx = x0 + 0.22 * i
                fy = front_ridge.height(fx) - 0.04
                if rng.random() < 0.8:
                    front.append(stroke(fx, fy, fx + rng.uniform(-0.03, 0.03), fy + 0.42, 0.03, "#2c2e31"))
            front.append(stroke(x0, front_ridge.height(x0) + 0.3, x0 + 1.55, front_ridge.height(x0 + 1.55) + 0.3, 0.025, "#2c2e31"))
        return back, front

    def details(rng, x, y, s, where):
        r = rng.random()
        if where == "band":
            if r < 0.8:
                return [tuft(x, y, s * 0.8, "#7b8058")]
            return stone(rng, x, y, s * 0.7, "#6c6d64", "#83847a")
        if r < 0.55:
            return [tuft(x, y, s, "#5f6446" if where == "near" else "#6d7250")]
        if r < 0.8 and where != "near":
            return gravestone(rng, x, y, s * 0.55, "#727670", "#5a5e59")
        return stone(rng, x, y, s, "#65665d", "#7d7e74")

    def ends(rng, x_end):
        side = 1 if x_end > 0 else -1
        out = []
        for i in range(3):
            x = x_end + side * (1.0 + 2.4 * i)
            out += dead_tree(rng, x, BATTLEFIELD_TOP + 0.02, 1.4, "#3c3e41")
            out += gravestone(rng, x + side * 0.9, BATTLEFIELD_TOP + 0.02, 1.1, "#6d716f", "#555a58")
        return out

    return {
        "name": "Graveyard",
        "seed": 505,
        "sky": {"top": "#56657c", "middle": "#8492a4", "horizon": "#c2b8aa", "split": 1.6},
        "glow": glow_shapes,
        "clouds": {"count": 7, "heights": (1.8, 4.4), "widths": (3.0, 6.0), "color": "#8f98a5cc", "shade": "#717b89aa"},
        "farRange": far,
        "nearRange": near,
        "middle": middle,
        "ground": {"farField": "#5f654b", "backField": "#666c50", "bandTop": "#898d68", "bandBottom": "#5d6145",
                   "farEdge": "#9a9d77", "row": "#4f533a33", "nearTop": "#4e5239", "nearBottom": "#33362a",
                   "nearEdge": "#434631"},
        "details": details,
        "detailDensity": 0.9,
        "endpieces": ends,
    }


# ---- the sun and the moon ------------------------------------------------------------------------------

def sun_template():
    shapes = glow(0, 0, 2.6, "#fbe3a6", 7, 0.07)
    shapes += [disc(0, 0, 0.85, "#f7d98e"), disc(0, 0, 0.72, "#fbe6aa"), disc(-0.15, 0.18, 0.4, "#fdf0c8")]
    return {"name": "Sun", "behaviours": [renderer("Stage", ORDER_SUN, shapes)]}


def moon_template():
    shapes = glow(0, 0, 2.0, "#d7dde6", 5, 0.05)
    shapes += [disc(0, 0, 0.7, "#d9dde2"), disc(0.22, 0.2, 0.14, "#c3c8cf"), disc(-0.25, -0.12, 0.2, "#c6cbd2"),
               disc(0.1, -0.33, 0.09, "#c3c8cf"), ring(0, 0, 0.7, 0.04, "#e6e9ec")]
    return {"name": "Moon", "behaviours": [renderer("Background", ORDER_MOON, shapes)]}


# ---- writing --------------------------------------------------------------------------------------------

def dump(path, template):
    """One shape per line: readable, and a change shows as a small diff."""
    lines = []

    def emit(obj, indent):
        pad = "  " * indent
        if isinstance(obj, dict) and obj.get("type") == "ShapeRenderer":
            head = {k: v for k, v in obj.items() if k != "shapes"}
            text = json.dumps(head, separators=(", ", ": "))[:-1] + ', "shapes": ['
            lines.append(pad + text)
            for i, s in enumerate(obj["shapes"]):
                lines.append(pad + "  " + json.dumps(s, separators=(",", ":")) + ("," if i + 1 < len(obj["shapes"]) else ""))
            lines.append(pad + "]}")
            return
        if isinstance(obj, dict):
            lines.append(pad + "{")
            items = list(obj.items())
            for i, (k, v) in enumerate(items):
                comma = "," if i + 1 < len(items) else ""
                if isinstance(v, (dict, list)) and v:
                    lines.append(pad + "  " + json.dumps(k) + ":")
                    emit(v, indent + 1)
                    lines[-1] += comma
                else:
                    lines.append(pad + "  " + json.dumps(k) + ": " + json.dumps(v) + comma)
            lines.append(pad + "}")
            return
        if isinstance(obj, list):
            lines.append(pad + "[")
            for i, v in enumerate(obj):
                emit(v, indent + 1)
                if i + 1 < len(obj):
                    lines[-1] += ","
            lines.append(pad + "]")
            return
        lines.append(pad + json.dumps(obj))

    emit(template, 0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def as_picture(template):
    """Marks every piece of a layer as art that never changes: the game keeps the layer as a picture
    (a texture drawn once per screen size) instead of drawing each shape every frame."""
    for b in template.get("behaviours", []):
        if b.get("type") == "ShapeRenderer":
            b["isDrawnAsPicture"] = True
    for c in template.get("children", []):
        as_picture(c)
    return template


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets")
    root = os.path.join(assets, "LevelBackgrounds")
    for make in (grassland, dusk, forest, snow, graveyard):
        theme = make()
        folder = os.path.join(root, theme["name"])
        # one source per layer, so changing one layer leaves the others as they were
        dump(os.path.join(folder, "Background.json"),
             as_picture(background_layer(theme, random.Random(theme["seed"] * 10 + 1))))
        dump(os.path.join(folder, "Middleground.json"),
             as_picture(middleground_layer(theme, random.Random(theme["seed"] * 10 + 2))))
        dump(os.path.join(folder, "Foreground.json"),
             as_picture(ground_layer(theme, random.Random(theme["seed"] * 10 + 3))))
    dump(os.path.join(root, "Sun.json"), sun_template())
    dump(os.path.join(root, "Moon.json"), moon_template())


if __name__ == "__main__":
    main()
