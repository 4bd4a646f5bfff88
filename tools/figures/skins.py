"""The skins of the army: every piece of equipment a skin puts on the humanoid figure, level by level,
and the skin files themselves (assets/Skins/*.json, assets/SkinData.json).

Written by make_figures.py together with the figures, so the pictures a skin names are always the ones
the figure has. The shapes follow the default gear of make_figures.py (same sizes, the same bones and
hand positions, the same ink outline), recoloured and trimmed per family:

    gold    gilded metal and rubies
    frost   pale ice-blue crystal with jagged edges
    flame   red-orange iron with flame tongues
    shadow  dark violet steel with a violet glow, horns and crescents
    royal   crimson cloth trimmed with gold, crowns

A family is worn as a set: all five kinds in one family dress the statue in the family's sash (the
sash colours in Units/Statue.json match the palettes here). Each level adds what reads at phone size:
a longer blade, a bigger sack, then a gem, then a glowing edge and the family's emblem.

Names: "<family><Item><n>" ("frostSword3"), n counting like the default gear's ("sword1" is level 0,
"helm0" is level 0).
"""

import json
import math
import os

from make_figures import (GOLD, INK, LEATHER, METAL, METAL_DARK, WOOD, arc_points, disc, ellipse, group, inked,
                          outline, poly, r, stroke)

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.normpath(os.path.join(HERE, "..", "..", "assets"))

# ---------------------------------------------------------------------------------------------------
# palettes

FAMILIES = {
    "gold": {"metal": [1.0, 0.8, 0.2], "dark": [0.7, 0.48, 0.08], "accent": [0.86, 0.1, 0.16],
             "cloth": [0.94, 0.75, 0.16], "cloth_dark": [0.61, 0.42, 0.05], "glow": [1.0, 0.95, 0.6],
             "wood": [0.55, 0.32, 0.1]},
    "frost": {"metal": [0.78, 0.93, 1.0], "dark": [0.3, 0.58, 0.8], "accent": [1.0, 1.0, 1.0],
              "cloth": [0.56, 0.85, 1.0], "cloth_dark": [0.17, 0.5, 0.69], "glow": [0.7, 0.95, 1.0],
              "wood": [0.45, 0.55, 0.65]},
    "flame": {"metal": [1.0, 0.48, 0.1], "dark": [0.62, 0.14, 0.04], "accent": [1.0, 0.86, 0.22],
              "cloth": [1.0, 0.48, 0.1], "cloth_dark": [0.66, 0.16, 0.05], "glow": [1.0, 0.72, 0.2],
              "wood": [0.3, 0.15, 0.1]},
    "shadow": {"metal": [0.4, 0.33, 0.55], "dark": [0.13, 0.1, 0.2], "accent": [0.78, 0.45, 1.0],
               "cloth": [0.35, 0.29, 0.47], "cloth_dark": [0.13, 0.1, 0.2], "glow": [0.8, 0.5, 1.0],
               "wood": [0.18, 0.14, 0.22]},
    "royal": {"metal": [0.94, 0.75, 0.16], "dark": [0.55, 0.38, 0.05], "accent": [0.69, 0.19, 0.42],
              "cloth": [0.69, 0.19, 0.42], "cloth_dark": [0.42, 0.09, 0.24], "glow": [1.0, 0.88, 0.5],
              "wood": [0.42, 0.09, 0.24]},
}

FAMILY_ORDER = ["gold", "frost", "flame", "shadow", "royal"]
INK_W = 0.03


def cap(name):
    return name[0].upper() + name[1:]


# ---------------------------------------------------------------------------------------------------
# emblems: each family's mark, drawn on bags, quivers, shields and helmets once the gear has grown


def emblem(family, cx, cy, size):
    p = FAMILIES[family]
    s = size
    if family == "frost":  # a snowflake of three crossing strokes with tips
        shapes = []
        for a in (90, 30, -30):
            dx, dy = s * math.cos(math.radians(a)), s * math.sin(math.radians(a))
            shapes.append(stroke([cx - dx, cy - dy], [cx + dx, cy + dy], s * 0.34, INK))
        for a in (90, 30, -30):
            dx, dy = s * math.cos(math.radians(a)), s * math.sin(math.radians(a))
            shapes.append(stroke([cx - dx, cy - dy], [cx + dx, cy + dy], s * 0.18, p["accent"]))
        return group(shapes)
    if family == "flame":  # a flame: an outer tongue and a bright heart
        outer = [[cx, cy + s * 1.1], [cx + s * 0.55, cy + s * 0.1], [cx + s * 0.45, cy - s * 0.6],
                 [cx, cy - s * 0.85], [cx - s * 0.45, cy - s * 0.6], [cx - s * 0.55, cy + s * 0.1],
                 [cx - s * 0.1, cy + s * 0.35]]
        inner = [[cx + s * 0.05, cy + s * 0.45], [cx + s * 0.28, cy - s * 0.2], [cx, cy - s * 0.55],
                 [cx - s * 0.28, cy - s * 0.2]]
        return group(inked(outer, p["metal"], s * 0.14), poly(inner, p["accent"]))
    if family == "shadow":  # a crescent moon with a violet glow
        return group(disc([cx, cy], s * 0.95, p["glow"] + [0.25]), disc([cx, cy], s * 0.72, INK),
                     disc([cx, cy], s * 0.6, p["accent"]), disc([cx + s * 0.3, cy + s * 0.18], s * 0.56, INK),
                     disc([cx + s * 0.3, cy + s * 0.18], s * 0.46, p["cloth_dark"]))
    if family == "gold":  # a cut ruby
        gem = [[cx, cy + s * 0.8], [cx + s * 0.7, cy + s * 0.2], [cx, cy - s * 0.85], [cx - s * 0.7, cy + s * 0.2]]
        return group(inked(gem, p["accent"], s * 0.14), poly([[cx, cy + s * 0.55], [cx + s * 0.3, cy + s * 0.2],
                                                             [cx, cy + s * 0.05], [cx - s * 0.3, cy + s * 0.2]],
                                                            [1, 0.6, 0.65]))
    # royal: a small crown
    crown = [[cx - s * 0.8, cy - s * 0.5], [cx + s * 0.8, cy - s * 0.5], [cx + s * 0.85, cy + s * 0.5],
             [cx + s * 0.42, cy + s * 0.05], [cx, cy + s * 0.7], [cx - s * 0.42, cy + s * 0.05],
             [cx - s * 0.85, cy + s * 0.5]]
    return group(inked(crown, p["metal"], s * 0.14), disc([cx, cy - s * 0.15], s * 0.16, FAMILIES["royal"]["accent"]))


# ---------------------------------------------------------------------------------------------------
# the default gear's top levels (the default skins' last pictures): make_figures draws levels up to
# the ones the templates used; these finish every list to the upgrade maxima


def default_top_levels(f):
    m, md = GOLD, METAL_DARK[3]
    # sword5: the gold sword with a ruby and a bright edge, for the fifth "ruriduzuze_sword" level
    length, w = 0.5 + 0.07 * 5, 0.055 + 0.01 * 5
    blade = [[0.1, -w / 2], [0.1 + length, -w / 2], [0.1 + length + 0.1, 0], [0.1 + length, w / 2], [0.1, w / 2]]
    f.att("weapon", "sword5", group(
        inked(blade, m, INK_W), stroke([0.16, 0.012], [0.06 + length, 0.012], 0.012, [1, 1, 0.85]),
        stroke([0.14, -0.005], [0.06 + length, -0.005], 0.015, md),
        stroke([0.1, -0.15], [0.1, 0.15], 0.055, INK), stroke([0.1, -0.14], [0.1, 0.14], 0.036, GOLD),
        disc([0.1, 0], 0.04, INK), disc([0.1, 0], 0.028, [0.86, 0.1, 0.16]),
        stroke([-0.06, 0], [0.08, 0], 0.05, [0.42, 0.09, 0.24]), disc([-0.08, 0], 0.04, GOLD)))
    # pickaxe4: gold-headed
    head = arc_points(0.3, 0, 0.34, -52, 52, 8)
    f.att("weapon", "pickaxe4", group(
        stroke([-0.12, 0], [0.66, 0], 0.075, INK), stroke([-0.12, 0], [0.66, 0], 0.052, WOOD),
        [stroke(head[i], head[i + 1], 0.12, INK) for i in range(len(head) - 1)],
        [stroke(head[i], head[i + 1], 0.095, GOLD) for i in range(len(head) - 1)],
        disc([0.64, 0], 0.045, INK), disc([0.64, 0], 0.03, [0.86, 0.1, 0.16])))
    # bag4: the biggest sack, overflowing
    s = 0.14 + 0.035 * 4
    sack = ellipse(-0.28, 0.2, s * 0.8, s)
    f.att("bag", "bag4", group(inked(sack, [0.72, 0.6, 0.4], INK_W), stroke([-0.08, 0.44], [0.1, -0.1], 0.045, LEATHER),
                               [disc([-0.36 + 0.07 * i, 0.2 + s * 0.8 + 0.02 * (i % 2)], 0.045, GOLD)
                                for i in range(5)],
                               stroke([-0.42, 0.1], [-0.14, 0.1], 0.03, LEATHER)))
    # quiver4: banded in gold, five arrows
    tube = [[-0.3, 0.1], [-0.18, 0.05], [-0.02, 0.56], [-0.14, 0.6]]
    f.att("Quiver1", "quiver4", group(
        [stroke([-0.12 + 0.03 * i, 0.5], [-0.04 + 0.04 * i, 0.74], 0.04, [1.0, 0.8, 0.2]) for i in range(5)],
        inked(tube, [0.25, 0.25, 0.3], INK_W), stroke([-0.27, 0.16], [-0.16, 0.12], 0.03, GOLD),
        stroke([-0.1, 0.5], [0.0, 0.46], 0.03, GOLD)))
    # spear4: a long gold leaf blade
    tip = [[1.05, -0.08], [1.4, 0], [1.05, 0.08]]
    f.att("weapon", "spear4", group(
        stroke([-0.5, 0], [1.08, 0], 0.07, INK), stroke([-0.5, 0], [1.08, 0], 0.046, WOOD),
        inked(tip, GOLD, INK_W), stroke([1.0, 0], [1.07, 0], 0.08, md), stroke([0.96, -0.02], [0.9, -0.14], 0.03,
                                                                              [0.86, 0.1, 0.16])))
    # staff4: the brightest gem, with two prongs
    f.att("weapon", "staff4", group(
        stroke([-0.45, 0], [0.8, 0], 0.075, INK), stroke([-0.45, 0], [0.8, 0], 0.05, WOOD),
        stroke([0.78, -0.04], [0.92, -0.16], 0.04, GOLD), stroke([0.78, 0.04], [0.92, 0.16], 0.04, GOLD),
        disc([0.88, 0], 0.16, INK), disc([0.88, 0], 0.145, [1.0, 0.95, 0.5]), disc([0.85, 0.04], 0.04, [1, 1, 1, 0.85])))
    # shield4: gold-rimmed with a gold boss
    sz = 0.3 + 0.03 * 4
    face = [[0.04, -sz], [0.1, -sz * 0.9], [0.12, sz * 0.9], [0.06, sz], [-0.04, sz * 0.95], [-0.06, -sz * 0.95]]
    f.att("Arrow1", "shield4", group(inked(face, [0.8, 0.8, 0.8], 0.04, tinted=True), outline(face, 0.025, GOLD),
                                     disc([0.04, 0], 0.11, INK), disc([0.04, 0], 0.095, GOLD),
                                     disc([0.04, 0], 0.04, [0.86, 0.1, 0.16])))


# ---------------------------------------------------------------------------------------------------
# family gear


def blade_points(family, length, w):
    """The blade's outline from the guard (x = 0.1) to the tip, along +x (frost: `frost_blade`)."""
    x0 = 0.1
    tip = x0 + length + 0.09
    if family == "flame":  # a flamberge: the edges wave
        top, bottom = [], []
        n = 9
        for i in range(n + 1):
            t = i / n
            wave = 0.018 * math.sin(t * math.pi * 4)
            top.append([x0 + length * t, w / 2 + wave])
            bottom.append([x0 + length * t, -w / 2 + wave])
        return bottom + [[tip, 0]] + top[::-1]
    if family == "shadow":  # a curved blade whose tip rises
        top, bottom = [], []
        n = 8
        for i in range(n + 1):
            t = i / n
            lift = 0.09 * t * t
            top.append([x0 + length * t, w / 2 + lift])
            bottom.append([x0 + length * t, -w / 2 + lift * 1.25])
        return bottom + [[tip, 0.14]] + top[::-1]
    return [[x0, -w / 2], [x0 + length, -w / 2], [tip, 0], [x0 + length, w / 2], [x0, w / 2]]


def frost_blade(length, w):
    """A crystal blade: both edges jagged."""
    x0 = 0.1
    tip = x0 + length + 0.1
    pts = []
    steps_ = 5
    for i in range(steps_ + 1):  # lower edge, guard to tip
        t = i / steps_
        pts.append([x0 + length * t, -w / 2 - (0.022 if i % 2 else 0)])
    pts.append([tip, 0])
    for i in range(steps_, -1, -1):  # upper edge, tip to guard
        t = i / steps_
        pts.append([x0 + length * t, w / 2 + (0.026 if i % 2 == 0 and 0 < i < steps_ else 0)])
    return pts


def sword(family, n):
    p = FAMILIES[family]
    length = 0.5 + 0.07 * n
    w = 0.06 + 0.011 * n
    pts = frost_blade(length, w) if family == "frost" else blade_points(family, length, w)
    shapes = []
    if n >= 4:  # a glow around the blade
        shapes.append(poly([[x, y * 1.6] for x, y in pts], p["glow"] + [0.3]))
    blade_col = [0.9, 0.92, 0.97] if family == "royal" else p["metal"]  # royal: bright steel, gold trim
    shapes.append(inked(pts, blade_col, INK_W))
    lift = 0.04 if family == "shadow" else 0
    shapes.append(stroke([0.15, 0], [0.05 + length * 0.85, lift], 0.016, GOLD if family == "royal" else p["dark"]))
    if n >= 3:
        shapes.append(stroke([0.18, 0.012], [0.04 + length * 0.8, 0.012 + lift], 0.01, [1, 1, 1, 0.7]))
    if family == "flame" and n >= 3:  # flame tongues licking up the blade
        for i in range(n - 1):
            x = 0.25 + 0.16 * i
            shapes.append(poly([[x, 0.03], [x + 0.07, 0.03], [x + 0.02, 0.11 + 0.02 * (i % 2)]], p["accent"]))
    guard = 0.09 + 0.012 * n
    guard_col = p["accent"] if family in ("gold",) else (p["dark"] if family != "royal" else GOLD)
    if family == "frost":
        guard_col = p["dark"]
    shapes += [stroke([0.1, -guard], [0.1, guard], 0.055, INK), stroke([0.1, -guard + 0.01], [0.1, guard - 0.01], 0.036,
                                                                        guard_col)]
    if family == "shadow":  # the guard's wings curl back
        shapes += [stroke([0.1, guard], [0.04, guard + 0.05], 0.03, INK), stroke([0.1, -guard], [0.04, -guard - 0.05],
                                                                                0.03, INK)]
    if n >= 2:
        shapes += [disc([0.1, 0], 0.038, INK), disc([0.1, 0], 0.026, p["accent"] if family != "gold" else [1, 0.4, 0.4])]
    grip = p["cloth_dark"] if family in ("royal", "shadow") else LEATHER
    shapes += [stroke([-0.06, 0], [0.08, 0], 0.05, grip), disc([-0.08, 0], 0.036 + 0.004 * n, INK),
               disc([-0.08, 0], 0.026 + 0.004 * n, p["metal"] if family != "royal" else GOLD)]
    return group(shapes)


def helm(family, n):
    """A helmet over the head bone (the head's disc is at (0.02, 0.15), radius 0.155)."""
    p = FAMILIES[family]
    capp = arc_points(0.02, 0.15, 0.185, -10, 190, 10)
    shapes = [inked(capp, p["metal"] if n else p["cloth"], INK_W)]
    shapes.append(stroke([-0.16, 0.13], [0.2, 0.13], 0.04, p["dark"]))  # the brow band
    if n >= 1:
        shapes.append(stroke([0.17, 0.16], [0.19, 0.02], 0.045, p["dark"]))  # nose guard
    if n >= 2:
        if family == "frost":  # ice spikes
            for i, (x, h) in enumerate([(-0.1, 0.14), (0.0, 0.2), (0.1, 0.14)]):
                shapes.append(inked([[x - 0.04, 0.3], [x + 0.04, 0.3], [x, 0.3 + h + 0.03 * (n - 2)]], p["glow"], 0.02))
        elif family == "flame":  # a crest of flame
            crest = [[-0.14, 0.28], [-0.12, 0.45], [-0.04, 0.36], [0.0, 0.52 + 0.04 * (n - 2)], [0.05, 0.36],
                     [0.12, 0.44], [0.13, 0.28]]
            shapes += [inked(crest, p["metal"], 0.02), poly([[-0.06, 0.3], [0.0, 0.44], [0.06, 0.3]], p["accent"])]
        elif family == "shadow":  # two horns
            for side in (-1, 1):
                x0 = 0.02 + side * 0.12
                horn = [[x0 - 0.04, 0.26], [x0 + 0.04, 0.28], [x0 + side * 0.12, 0.46 + 0.05 * (n - 2)]]
                shapes.append(inked(horn, [0.85, 0.8, 0.72], 0.02))
        elif family == "gold":  # white wings at the sides
            wing = [[-0.08, 0.2], [-0.3, 0.36 + 0.04 * (n - 2)], [-0.24, 0.28], [-0.32, 0.3], [-0.22, 0.2],
                    [-0.28, 0.18]]
            shapes.append(inked(wing, [0.97, 0.96, 0.92], 0.02))
        else:  # royal: a crown band with points
            crown = [[-0.15, 0.27], [0.19, 0.27], [0.2, 0.42], [0.1, 0.34], [0.02, 0.46], [-0.06, 0.34],
                     [-0.16, 0.42]]
            shapes.append(inked(crown, GOLD, 0.02))
    if n >= 3:
        shapes.append(disc([0.1, 0.24], 0.034, INK))
        shapes.append(disc([0.1, 0.24], 0.024, p["accent"] if family != "frost" else p["dark"]))
    return group(shapes)


def pickaxe(family, n):
    p = FAMILIES[family]
    head = arc_points(0.3, 0, 0.34, -40 - 4 * n, 40 + 4 * n, 8)
    shapes = [stroke([-0.12, 0], [0.66, 0], 0.07, INK), stroke([-0.12, 0], [0.66, 0], 0.048, p["wood"])]
    if n >= 4:
        shapes += [stroke(head[i], head[i + 1], 0.16, p["glow"] + [0.3]) for i in range(len(head) - 1)]
    shapes += [stroke(head[i], head[i + 1], 0.075 + 0.012 * n, INK) for i in range(len(head) - 1)]
    shapes += [stroke(head[i], head[i + 1], 0.05 + 0.012 * n, p["metal"]) for i in range(len(head) - 1)]
    if family == "frost" and n >= 2:  # ice points at both ends
        for end in (head[0], head[-1]):
            shapes.append(disc(end, 0.04, p["accent"]))
    if family == "flame" and n >= 2:
        shapes.append(poly([[0.55, 0.06], [0.7, 0.1], [0.62, 0.24]], p["accent"]))
    if n >= 3:
        shapes += [disc([0.64, 0], 0.045, INK), disc([0.64, 0], 0.032, p["accent"])]
    return group(shapes)


def bag(family, n):
    p = FAMILIES[family]
    s = 0.14 + 0.035 * n
    cx = -0.2 - 0.02 * n
    sack = ellipse(cx, 0.2, s * 0.8, s)
    shapes = [inked(sack, p["cloth"], INK_W), stroke([cx - s * 0.6, 0.2 + s * 0.55], [cx + s * 0.6, 0.2 + s * 0.55],
                                                    0.035, p["cloth_dark"])]
    shapes.append(stroke([-0.08, 0.44], [0.1, -0.1], 0.04, p["cloth_dark"] if family != "gold" else LEATHER))
    shapes += [disc([cx - 0.07 + 0.07 * i, 0.2 + s * 0.8], 0.04, GOLD) for i in range(n)]
    if n >= 2:
        shapes.append(emblem(family, cx, 0.16, 0.05 + 0.012 * n))
    return group(shapes)


def quiver(family, n):
    """Slung farther back than the default quiver, so the family's colours show behind the archer's back
    and its fletchings over the shoulder."""
    p = FAMILIES[family]
    tube = [[-0.46, 0.02], [-0.3, -0.04], [-0.06, 0.62], [-0.22, 0.68]]
    shapes = []
    for i in range(n + 1):
        base = [-0.2 + 0.035 * i, 0.6]
        top = [-0.12 + 0.05 * i, 0.86 + 0.015 * n]
        shapes += [stroke(base, top, 0.03, INK)]
        feather = [[top[0] - 0.035, top[1] - 0.1], [top[0] + 0.035, top[1] - 0.08], [top[0] + 0.01, top[1] + 0.02]]
        shapes.append(inked(feather, p["accent"] if i % 2 else p["metal"], 0.015))
    shapes.append(inked(tube, p["cloth"], INK_W))
    shapes += [stroke([-0.43, 0.09], [-0.29, 0.04], 0.035, p["dark"]), stroke([-0.2, 0.55], [-0.08, 0.52], 0.035,
                                                                               p["dark"])]
    if n >= 2:
        shapes.append(emblem(family, -0.27, 0.3, 0.055 + 0.012 * n))
    if n >= 4:
        shapes += outline(tube, 0.018, p["metal"] if family != "royal" else GOLD)
    return group(shapes)


def spear(family, n):
    p = FAMILIES[family]
    length = 1.25 + 0.03 * n
    tip = [[1.05, -0.05 - 0.01 * n], [length, 0], [1.05, 0.05 + 0.01 * n]]
    if family == "shadow":  # a barbed tip
        tip = [[1.0, -0.09], [1.06, -0.03], [length, 0], [1.06, 0.03], [1.0, 0.09], [1.05, 0]]
    if family == "frost":
        tip = [[1.05, -0.06 - 0.01 * n], [1.12, -0.02], [length, 0], [1.12, 0.03], [1.05, 0.07 + 0.01 * n]]
    shapes = [stroke([-0.5, 0], [1.08, 0], 0.065, INK), stroke([-0.5, 0], [1.08, 0], 0.042, p["wood"])]
    if n >= 4:
        shapes.append(poly([[x, y * 1.8] for x, y in tip], p["glow"] + [0.35]))
    shapes += [inked(tip, p["metal"], INK_W), stroke([1.0, 0], [1.07, 0], 0.075, p["dark"])]
    if n >= 2:  # a tassel or ribbon under the head
        shapes += [stroke([0.98, -0.02], [0.92, -0.16], 0.035, INK), stroke([0.98, -0.02], [0.92, -0.16], 0.022,
                                                                              p["accent"])]
    if family == "flame" and n >= 3:
        shapes.append(poly([[1.1, 0.03], [1.2, 0.05], [1.14, 0.14]], p["accent"]))
    return group(shapes)


def spearhelm(family, n):
    p = FAMILIES[family]
    capp = arc_points(0.02, 0.15, 0.19, -15, 195, 10)
    crest = [[-0.12, 0.3], [-0.02, 0.42 + 0.03 * n], [0.12, 0.36]]
    shapes = [inked(capp, p["metal"], INK_W), inked(crest, p["cloth"], 0.025),
              stroke([-0.16, 0.1], [-0.18, -0.04], 0.05, p["dark"])]
    if n >= 2:
        shapes.append(emblem(family, 0.04, 0.22, 0.045))
    if n >= 3 and family == "shadow":
        for side in (-1, 1):
            x0 = 0.02 + side * 0.13
            shapes.append(inked([[x0 - 0.03, 0.27], [x0 + 0.03, 0.28], [x0 + side * 0.1, 0.44]], [0.85, 0.8, 0.72],
                                0.02))
    return group(shapes)


def shield(family, n):
    p = FAMILIES[family]
    s = 0.3 + 0.03 * n
    face = [[0.04, -s], [0.1, -s * 0.9], [0.12, s * 0.9], [0.06, s], [-0.04, s * 0.95], [-0.06, -s * 0.95]]
    shapes = [inked(face, p["cloth"], 0.04), stroke([0.03, -s * 0.85], [0.05, s * 0.85], 0.03, p["cloth_dark"])]
    if n >= 2:
        shapes += outline(face, 0.022, p["metal"] if family != "royal" else GOLD)
    if n >= 3:
        shapes.append(emblem(family, 0.04, 0.0, 0.07 + 0.01 * n))
    else:
        shapes += [disc([0.04, 0], 0.06 + 0.01 * n, INK), disc([0.04, 0], 0.045 + 0.01 * n, p["metal"])]
    return group(shapes)


def magehat(family, n):
    p = FAMILIES[family]
    hat = [[-0.2, 0.22], [0.24, 0.22], [0.04 - 0.02 * n, 0.62 + 0.05 * n]]
    shapes = [inked(hat, p["cloth"], INK_W), stroke([-0.22, 0.22], [0.26, 0.22], 0.06, p["cloth_dark"])]
    shapes += [disc([0.04, 0.36 + 0.08 * i], 0.026, p["accent"] if family != "royal" else GOLD) for i in range(n)]
    top = [0.04 - 0.02 * n, 0.62 + 0.05 * n]
    if n >= 2:
        shapes.append(emblem(family, top[0], top[1], 0.05 + 0.01 * n))
    return group(shapes)


def staff(family, n):
    p = FAMILIES[family]
    shapes = [stroke([-0.45, 0], [0.8, 0], 0.07, INK), stroke([-0.45, 0], [0.8, 0], 0.048, p["wood"])]
    if n >= 2:  # prongs holding the orb
        shapes += [stroke([0.76, -0.04], [0.9, -0.15], 0.045, INK), stroke([0.76, 0.04], [0.9, 0.15], 0.045, INK),
                   stroke([0.76, -0.04], [0.9, -0.15], 0.028, p["metal"]),
                   stroke([0.76, 0.04], [0.9, 0.15], 0.028, p["metal"])]
    rad = 0.085 + 0.018 * n
    if n >= 3:
        shapes.append(disc([0.88, 0], rad + 0.06, p["glow"] + [0.3]))
    shapes += [disc([0.88, 0], rad + 0.015, INK), disc([0.88, 0], rad, p["glow"]), disc([0.86, 0.03], rad * 0.3,
                                                                                           [1, 1, 1, 0.8])]
    if n >= 4:
        shapes.append(emblem(family, 0.88, 0, rad * 0.55))
    return group(shapes)


# ---------------------------------------------------------------------------------------------------
# the skins: which pictures each kind wears by level, and what each grants


GEAR = {
    # kind: [(list field, slot, picture maker, first number, count)]
    "ruriduzuze": [("weaponAttachments", "weapon", "Sword", sword, 1, 5),
                   ("helmetAttachments", "helm", "Helm", helm, 0, 4)],
    "miner": [("weaponAttachments", "weapon", "Pickaxe", pickaxe, 1, 4),
              ("bagAttachments", "bag", "Bag", bag, 1, 4)],
    "archer": [("quiverAttachments", "Quiver1", "Quiver", quiver, 1, 4)],
    "zovuvazi": [("weaponAttachments", "weapon", "Spear", spear, 1, 4),
                 ("helmetAttachments", "helm", "Spearhelm", spearhelm, 0, 4),
                 ("arrowAttachments", "Arrow1", "Shield", shield, 1, 4)],
    "zavazezo": [("helmetAttachments", "helm", "Magehat", magehat, 0, 4),
                 ("weaponAttachments", "weapon", "Staff", staff, 1, 4)],
}

DEFAULT_GEAR = {
    "ruriduzuze": {"weaponAttachments": ["sword1", "sword2", "sword3", "sword4", "sword5"],
                   "helmetAttachments": ["helm0", "helm1", "helm2", "helm3"]},
    "miner": {"weaponAttachments": ["pickaxe1", "pickaxe2", "pickaxe3", "pickaxe4"],
              "bagAttachments": ["bag1", "bag2", "bag3", "bag4"]},
    "archer": {"quiverAttachments": ["quiver1", "quiver2", "quiver3", "quiver4"]},
    "zovuvazi": {"weaponAttachments": ["spear1", "spear2", "spear3", "spear4"],
                 "helmetAttachments": ["spearhelm0", "spearhelm1", "spearhelm2", "spearhelm3"],
                 "arrowAttachments": ["shield1", "shield2", "shield3", "shield4"]},
    "zavazezo": {"helmetAttachments": ["magehat0", "magehat1", "magehat2", "magehat3"],
                 "weaponAttachments": ["staff1", "staff2", "staff3", "staff4"]},
}

UNIT = {"ruriduzuze": "RURIDUZUZE", "miner": "MINER", "archer": "ARCHER", "zovuvazi": "ZOVUVAZI",
        "zavazezo": "ZAVAZEZO"}
KIND_TITLE = {"ruriduzuze": "Ruriduzuze", "miner": "Miner", "archer": "Dudidari", "zovuvazi": "Zovuvazi",
              "zavazezo": "Zavazezo"}
FAMILY_TITLE = {"gold": "Gilded", "frost": "Frost", "flame": "Flame", "shadow": "Shadow", "royal": "Royal"}

# What each family grants each kind, and its price in gems. One perk a skin, two for the dearest, and
# every perk readable in a line; the prices keep a skin a few battles' worth of gems, dearer where the
# perk wins fights.
PERKS = {
    ("ruriduzuze", "gold"): (250, ["hasLifeSteal"], "Steals a tenth of the damage it deals\nwhile wounded"),
    ("ruriduzuze", "frost"): (300, ["hasUserControlledFreeze"], "Freezes what it hits\nwhile you control it"),
    ("ruriduzuze", "flame"): (300, ["hasUserControlledBurn"], "Sets what it hits on fire\nwhile you control it"),
    ("ruriduzuze", "shadow"): (350, ["hasDamageReflect"], "Burns attackers with a fifth\nof every blow it takes"),
    ("ruriduzuze", "royal"): (450, ["hasUserControlledSpeedAndAttackSpeed", "hasStunReduction"],
                              "Runs and swings faster while you control it\nStuns last a fifth as long"),
    ("miner", "gold"): (200, ["hasBuildCostDecrease"], "Costs 10% less gold"),
    ("miner", "frost"): (150, ["hasStunReduction"], "Stuns last a fifth as long"),
    ("miner", "flame"): (250, ["hasIncreasedBuildSpeed"], "Trains in half the time"),
    ("miner", "shadow"): (150, ["isResistantToPoison"], "Poison does not take"),
    ("miner", "royal"): (350, ["hasIncreasedBuildSpeed", "hasUserControlledExtraSpeed"],
                         "Trains in half the time\nRuns faster while you control it"),
    ("archer", "gold"): (250, ["hasBuildCostDecrease"], "Costs 10% less gold"),
    ("archer", "frost"): (350, ["hasSlowWhenDamageEnemy"], "Every arrow slows its target"),
    ("archer", "flame"): (300, ["hasUserControlledBurn"], "Sets what it hits on fire\nwhile you control it"),
    ("archer", "shadow"): (250, ["hasBonusToZombie"], "Hits the dead 30% harder"),
    ("archer", "royal"): (450, ["hasUserControlledSpeedAndAttackSpeed", "hasIncreasedBuildSpeed"],
                          "Draws faster while you control it\nTrains in half the time"),
    ("zovuvazi", "gold"): (300, ["hasLifeSteal"], "Steals a tenth of the damage it deals\nwhile wounded"),
    ("zovuvazi", "frost"): (250, ["hasStunReduction"], "Stuns last a fifth as long"),
    ("zovuvazi", "flame"): (350, ["hasDamageReflect"], "Burns attackers with a fifth\nof every blow it takes"),
    ("zovuvazi", "shadow"): (200, ["isResistantToPoison"], "Poison does not take"),
    ("zovuvazi", "royal"): (500, ["hasUserControlledSplash", "hasBuildCostDecrease"],
                            "Each blow also hits those around its target\nwhile you control it\nCosts 10% less gold"),
    ("zavazezo", "gold"): (300, ["hasIncreasedBuildSpeed"], "Trains in half the time"),
    ("zavazezo", "frost"): (350, ["hasUserControlledFreeze"], "Freezes what it hits\nwhile you control it"),
    ("zavazezo", "flame"): (350, ["hasUserControlledBurn"], "Sets what it hits on fire\nwhile you control it"),
    ("zavazezo", "shadow"): (300, ["hasBonusToZombie"], "Hits the dead 30% harder"),
    ("zavazezo", "royal"): (450, ["hasBuildCostDecrease", "hasStunReduction"],
                            "Costs 10% less gold\nStuns last a fifth as long"),
}


def picture_name(family, item, n):
    return f"{family}{item}{n}"


def add_skin_gear(f):
    """Adds every family's pictures to the humanoid figure's default skin."""
    default_top_levels(f)
    for family in FAMILY_ORDER:
        for kind, gear in GEAR.items():
            for _, slot, item, maker, first, count in gear:
                for n in range(first, first + count):
                    f.att(slot, picture_name(family, item, n), maker(family, n))


def skin_documents():
    """(file name, document) of every skin: the default look and each family, for every kind."""
    docs = []
    for kind in GEAR:
        base = {"unit": UNIT[kind], "cost": 0, "title": f"{KIND_TITLE[kind]}",
                "description": "The look every recruit is issued\nNo perk"}
        base.update(DEFAULT_GEAR[kind])
        docs.append((f"{kind}Default", base))
        for family in FAMILY_ORDER:
            cost, perks, text = PERKS[(kind, family)]
            doc = {"unit": UNIT[kind], "cost": cost, "title": f"{FAMILY_TITLE[family]} {KIND_TITLE[kind]}",
                   "description": text}
            for field, _, item, _, first, count in GEAR[kind]:
                doc[field] = [picture_name(family, item, n) for n in range(first, first + count)]
            for perk in perks:
                doc[perk] = True
            docs.append((f"{kind}{cap(family)}", doc))
    return docs


def skin_files():
    """(path, text) of every file this module writes into the data folder."""
    out = [(os.path.join(ASSETS, "SkinData.json"),
            json.dumps({"skeletonData": "Humanoid", "skins": []}, indent=2) + "\n")]
    for name, doc in skin_documents():
        out.append((os.path.join(ASSETS, "Skins", name + ".json"), json.dumps(doc, indent=2) + "\n"))
    return out


ATTACHMENT_PURPOSE = {}
for _family in FAMILY_ORDER:
    for _kind, _gear in GEAR.items():
        for _, _slot, _item, _, _, _ in _gear:
            ATTACHMENT_PURPOSE[f"{_family}{_item}"] = (f"the {_family} skins' {_item.lower()}s by level "
                                                       f"({KIND_TITLE[_kind]})")
