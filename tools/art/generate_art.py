#!/usr/bin/env python3
"""Writes the battlefield fixtures (statues, wall, mine, barricade, the falling statue) and the battle's
pooled effects as templates.

    python3 tools/art/generate_art.py [assets folder]   (default: assets/ of this checkout)

Deterministic: no random draws at all, so running it twice writes the same bytes. Edit shapes, colours
and timings here and commit the tool together with its output. docs/art.md lists what is written, the
child names game code switches, the sizes and the layers.

Conventions (all world units at scale 1, y up):
- A fixture's origin is its foot point: where it stands on the ground at its own depth. It faces +x
  (toward the enemy for the friendly side); the enemy's copy is mirrored with a negative x scale.
- A unit figure is about 2 tall. The depth band runs from y = -2.2807 (back) to y = -4.773 (front);
  fixtures that span the band (wall, barricade) sit at its middle and draw their back rows and front
  rows as separate children with their own order, so a unit standing behind a stake is hidden by it.
- Figures use order round(-y * 100) on "Stage" (228 to 477 in the band). Fixtures take the order of
  the depth they stand at; effects that burst over figures use EFFECT_ORDER, marks on the ground
  under figures use GROUND_MARK_ORDER.
"""

import json
import math
import os
import sys

BATTLEFIELD_TOP = -2.2807
BATTLEFIELD_BOTTOM = -4.773
BAND_MIDDLE = 0.5 * (BATTLEFIELD_TOP + BATTLEFIELD_BOTTOM)
BAND_DEPTH = BATTLEFIELD_TOP - BATTLEFIELD_BOTTOM  # 2.4923
TOP_SCALE = 0.76
BOTTOM_SCALE = 1.14
BOTTOM_X_OFFSET = 1.0  # the formation slant: the back edge sits this far forward of the front edge

EFFECT_ORDER = 600       # over every figure in the band
GROUND_MARK_ORDER = 200  # under every figure in the band, over the ground (-1000) and its details (-990)

FRIENDLY = "#2f6fd6"
FRIENDLY_DARK = "#1d4a99"
ENEMY = "#d63a2f"
ENEMY_DARK = "#8f2119"


# ---- small helpers -------------------------------------------------------------------------------

def r3(v):
    return round(v + 0.0, 3)


def layer_order(y):
    return int(math.floor(-y * 100.0 + 0.5))


def depth_scale(y):
    return TOP_SCALE + (BOTTOM_SCALE - TOP_SCALE) * (BATTLEFIELD_TOP - y) / BAND_DEPTH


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
    return {"kind": "roundedRect", "min": [r3(x0), r3(y0)], "max": [r3(x1), r3(y1)], "cornerRadius": r3(radius),
            "color": color}


def disc(x, y, radius, color):
    return {"kind": "disc", "center": [r3(x), r3(y)], "radius": r3(radius), "color": color}


def ring(x, y, radius, width, color):
    return {"kind": "ring", "center": [r3(x), r3(y)], "radius": r3(radius), "width": r3(width), "color": color}


def stroke(x0, y0, x1, y1, width, color):
    return {"kind": "stroke", "from": [r3(x0), r3(y0)], "to": [r3(x1), r3(y1)], "width": r3(width), "color": color}


def polyline(points, width, color, closed=False):
    s = {"kind": "polyline", "points": flat(points), "width": r3(width), "color": color}
    if closed:
        s["isClosed"] = True
    return s


def vgrad(x0, y0, x1, y1, top, bottom):
    return {"kind": "verticalGradient", "min": [r3(x0), r3(y0)], "max": [r3(x1), r3(y1)], "top": top,
            "bottom": bottom}


def shapes_renderer(shapes, order, layer="Stage"):
    return {"type": "ShapeRenderer", "sortingLayer": layer, "orderInLayer": order, "shapes": shapes}


def obj(name, behaviours=None, children=None, position=None, scale=None, active=None, tag=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = [r3(v) for v in position]
    if scale is not None:
        o["scale"] = [r3(v) for v in scale]
    if behaviours:
        o["behaviours"] = behaviours
    if children:
        o["children"] = children
    return o


def picture(name, shapes, order, position=None, scale=None, active=None, extra=None):
    behaviours = [shapes_renderer(shapes, order)]
    if extra:
        behaviours += extra
    return obj(name, behaviours, position=position, scale=scale, active=active)


def rgba(hex_text, alpha=1.0):
    """Particle colours are [r, g, b, a] in [0, 1]."""
    h = hex_text.lstrip("#")
    return [r3(int(h[i:i + 2], 16) / 255.0) for i in (0, 2, 4)] + [r3(alpha)]


def keys(*pairs):
    return [{"lifeFraction": r3(t), "color": c} for t, c in pairs]


def emitter(order=EFFECT_ORDER, **fields):
    e = {"type": "ParticleEmitter", "sortingLayer": "Stage", "orderInLayer": order}
    e.update(fields)
    return e


# The battle takes an effect from its pool (which plays it) and only then moves it into place, so a
# burst at 0 would be born where the copy was put away. The first burst waits one hundredth of a second,
# less than a frame, by which time the effect stands where the code put it.
FIRST_BURST_SECONDS = 0.01


def burst(count, at=0.0):
    return {"timeSeconds": r3(max(at, FIRST_BURST_SECONDS)), "count": count}


def animator(states, uses_real_time=False):
    return {"type": "UiAnimator", "usesRealTime": uses_real_time, "states": states}


def track(prop, points, ease="LINEAR"):
    return {"property": prop, "ease": ease,
            "keys": [{"timeSeconds": r3(t), "value": [r3(v) for v in value]} for t, value in points]}


def returns_after(seconds):
    return {"type": "SetInActiveAfterTime", "secondsToWait": r3(seconds)}


def star_points(cx, cy, outer, inner, count=5, start_degrees=90.0):
    pts = []
    for i in range(count * 2):
        radius = outer if i % 2 == 0 else inner
        a = math.radians(start_degrees + 180.0 * i / count)
        pts.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
    return pts


def ellipse_points(cx, cy, rx, ry, count=16, start=0.0, end=360.0):
    return [(cx + rx * math.cos(math.radians(start + (end - start) * i / (count - 1))),
             cy + ry * math.sin(math.radians(start + (end - start) * i / (count - 1)))) for i in range(count)]


# ---- statues -------------------------------------------------------------------------------------

STONE = "#aaa497"
STONE_LIGHT = "#cbc5b7"
STONE_SHADE = "#857f74"
STONE_DARK = "#4b4740"
GOLD = "#f2c230"
GOLD_LIGHT = "#fff0a0"
GOLD_DARK = "#a8740f"

HEAD_TOP = 3.93  # top of the statue's head; crowns sit on it


def plinth():
    return [
        rounded(-1.2, -0.08, 1.2, 0.3, 0.06, STONE_DARK),
        rounded(-1.12, 0.0, 1.12, 0.26, 0.05, STONE_SHADE),
        rounded(-0.98, 0.22, 0.98, 0.78, 0.05, STONE_DARK),
        rounded(-0.92, 0.26, 0.92, 0.74, 0.04, STONE),
        rect(-0.92, 0.26, 0.92, 0.36, STONE_SHADE),
        stroke(-0.55, 0.5, 0.55, 0.5, 0.05, STONE_SHADE),
        rounded(-1.1, 0.74, 1.1, 0.96, 0.05, STONE_DARK),
        rounded(-1.05, 0.78, 1.05, 0.93, 0.04, STONE_LIGHT),
    ]


def warrior_figure(holds_spear):
    """A stone warrior in a long tunic on the plinth, facing +x; 0.96 (plinth top) up to HEAD_TOP."""
    s = []
    # far arm (behind the body) resting on the weapon
    s += [stroke(-0.15, 2.75, 0.45, 2.05, 0.3, STONE_DARK), stroke(-0.15, 2.75, 0.45, 2.05, 0.22, STONE_SHADE)]
    # legs and feet under the tunic
    s += [rounded(-0.42, 0.96, -0.06, 1.7, 0.08, STONE_DARK), rounded(0.06, 0.96, 0.42, 1.7, 0.08, STONE_DARK),
          rounded(-0.38, 0.96, -0.1, 1.66, 0.06, STONE_SHADE), rounded(0.1, 0.96, 0.38, 1.66, 0.06, STONE),
          rounded(-0.46, 0.96, -0.02, 1.1, 0.05, STONE_DARK), rounded(0.06, 0.96, 0.56, 1.1, 0.05, STONE_DARK)]
    # tunic (a flared trapezoid) and chest
    s += [polygon([(-0.62, 1.5), (0.62, 1.5), (0.46, 3.05), (-0.46, 3.05)], STONE_DARK),
          polygon([(-0.56, 1.56), (0.56, 1.56), (0.41, 2.99), (-0.41, 2.99)], STONE),
          polygon([(-0.56, 1.56), (-0.2, 1.56), (-0.18, 2.99), (-0.41, 2.99)], STONE_SHADE),
          stroke(-0.5, 1.9, 0.5, 1.9, 0.07, STONE_DARK),
          stroke(-0.46, 2.15, 0.46, 2.15, 0.05, STONE_SHADE)]
    # shoulders and neck
    s += [disc(-0.38, 2.9, 0.2, STONE_DARK), disc(0.38, 2.9, 0.2, STONE_DARK),
          disc(-0.38, 2.9, 0.15, STONE_SHADE), disc(0.38, 2.9, 0.15, STONE),
          rect(-0.12, 3.0, 0.12, 3.25, STONE_SHADE)]
    # head with a helmet brim and a face on the +x side
    s += [disc(0.03, 3.5, 0.4, STONE_DARK), disc(0.03, 3.5, 0.34, STONE),
          polygon([(0.3, 3.56), (0.42, 3.43), (0.32, 3.4)], STONE_SHADE),  # nose
          stroke(0.14, 3.6, 0.26, 3.6, 0.05, STONE_DARK),                 # brow
          polygon([(-0.38, 3.62), (0.43, 3.62), (0.4, 3.74), (-0.36, 3.8)], STONE_SHADE),
          stroke(-0.22, 3.2, 0.2, 3.2, 0.05, STONE_SHADE)]
    # the weapon held upright in front, and the near arm holding it
    if holds_spear:
        s += [stroke(0.72, 1.0, 0.72, 4.35, 0.11, STONE_DARK), stroke(0.72, 1.0, 0.72, 4.35, 0.06, STONE_LIGHT),
              polygon([(0.72, 4.75), (0.86, 4.35), (0.72, 4.3), (0.58, 4.35)], STONE_DARK),
              polygon([(0.72, 4.67), (0.81, 4.38), (0.63, 4.38)], STONE_LIGHT)]
    else:
        s += [polygon([(0.66, 1.05), (0.78, 1.05), (0.8, 2.55), (0.72, 2.7), (0.64, 2.55)], STONE_DARK),
              polygon([(0.69, 1.12), (0.75, 1.12), (0.76, 2.52), (0.72, 2.6), (0.68, 2.52)], STONE_LIGHT),
              rounded(0.5, 2.52, 0.94, 2.62, 0.04, STONE_DARK),      # cross guard
              rounded(0.67, 2.6, 0.77, 2.92, 0.03, STONE_DARK),      # grip
              disc(0.72, 2.97, 0.07, STONE_DARK)]
    s += [stroke(0.38, 2.88, 0.62, 2.35, 0.26, STONE_DARK), stroke(0.38, 2.88, 0.62, 2.35, 0.18, STONE),
          stroke(0.62, 2.35, 0.72, 2.7 if not holds_spear else 2.4, 0.22, STONE_DARK),
          disc(0.72, 2.72 if not holds_spear else 2.42, 0.12, STONE_SHADE)]
    # lit edge on the +x side
    s += [stroke(0.5, 1.62, 0.38, 2.9, 0.04, STONE_LIGHT)]
    return s


def banner(color, dark):
    """A pole on the home side (-x) with a pennant streaming back; the team's colour."""
    s = [stroke(-1.02, 0.9, -1.02, 4.55, 0.1, STONE_DARK), stroke(-1.02, 0.9, -1.02, 4.55, 0.05, "#6b4a2a"),
         disc(-1.02, 4.62, 0.09, GOLD_DARK), disc(-1.02, 4.62, 0.06, GOLD)]
    flag = [(-1.0, 4.45), (-1.85, 4.3), (-1.6, 3.95), (-1.88, 3.6), (-1.0, 3.5)]
    s += [polygon(flag, dark),
          polygon([(-1.0, 4.4), (-1.76, 4.27), (-1.54, 3.95), (-1.78, 3.64), (-1.0, 3.56)], color),
          stroke(-1.06, 4.3, -1.6, 4.2, 0.04, "#ffffff55")]
    return s


def crown(level):
    """Crown `level` (1 to 3) on the statue's head: a circlet, a pointed crown, a tall jewelled crown."""
    y = HEAD_TOP - 0.12
    if level == 1:
        return [rounded(-0.34, y - 0.02, 0.4, y + 0.14, 0.05, GOLD_DARK),
                rounded(-0.31, y + 0.01, 0.37, y + 0.11, 0.04, GOLD),
                disc(0.03, y + 0.06, 0.05, ENEMY)]
    if level == 2:
        top = [(-0.36, y), (0.42, y), (0.42, y + 0.3), (0.26, y + 0.16), (0.03, y + 0.36), (-0.2, y + 0.16),
               (-0.36, y + 0.3)]
        inner = [(-0.31, y + 0.04), (0.37, y + 0.04), (0.37, y + 0.22), (0.26, y + 0.11), (0.03, y + 0.28),
                 (-0.2, y + 0.11), (-0.31, y + 0.22)]
        return [polygon(top, GOLD_DARK), polygon(inner, GOLD), disc(0.03, y + 0.1, 0.05, FRIENDLY),
                stroke(-0.3, y + 0.05, 0.36, y + 0.05, 0.03, GOLD_LIGHT)]
    points = [(-0.4, y)]
    for i in range(5):
        x0 = -0.4 + 0.172 * i
        points += [(x0 + 0.086, y + 0.5 if i % 2 == 0 else y + 0.4), (x0 + 0.172, y + 0.2)]
    points[-1] = (0.46, y + 0.5)
    points += [(0.46, y)]
    inner = [(x * 0.87 + 0.008, y + (py - y) * 0.82 + 0.04) for x, py in points]
    s = [polygon(points, GOLD_DARK), polygon(inner, GOLD),
         rounded(-0.42, y - 0.04, 0.48, y + 0.12, 0.04, GOLD_DARK), rounded(-0.39, y - 0.01, 0.45, y + 0.09, 0.03, GOLD)]
    for i, c in enumerate([ENEMY, FRIENDLY, "#3fbf5f", FRIENDLY, ENEMY]):
        s.append(disc(-0.31 + 0.172 * i + 0.0, y + 0.04, 0.035, c))
    for i in range(0, 5, 2):
        s.append(disc(-0.314 + 0.172 * i, y + 0.52, 0.045, GOLD_LIGHT))
    return s


SASHES = [
    # child name, skin family it shows, main colour, trim colour
    ("SashGold", "gold", "#f0c02a", "#9c6a0c"),
    ("SashFrost", "frost", "#8fd8ff", "#2c7fb0"),
    ("SashFlame", "flame", "#ff7a1a", "#a8280c"),
    ("SashShadow", "shadow", "#5a4a78", "#221a33"),
    ("SashRoyal", "royal", "#b0306a", "#f0c02a"),
]


def sash(color, trim):
    """A sash from the far shoulder across the chest to the near hip, with a knot and hanging ends."""
    band = [(-0.44, 2.98), (-0.2, 3.04), (0.5, 1.82), (0.28, 1.72)]
    edge = [(-0.48, 3.02), (-0.16, 3.09), (0.55, 1.8), (0.25, 1.66)]
    return [polygon(edge, trim), polygon(band, color),
            stroke(-0.3, 2.96, 0.36, 1.82, 0.03, "#ffffff66"),
            disc(0.4, 1.78, 0.11, trim), disc(0.4, 1.78, 0.075, color),
            polygon([(0.36, 1.74), (0.28, 1.32), (0.38, 1.36), (0.44, 1.72)], color),
            polygon([(0.42, 1.74), (0.56, 1.36), (0.62, 1.42), (0.48, 1.74)], trim)]


def statue_children(holds_spear):
    order = layer_order(BAND_MIDDLE)
    # Children are listed back to front and step forward in z, so they keep their order when the code
    # gives every renderer of the statue the same sorting order.
    return [
        picture("FriendlyBanner", banner(FRIENDLY, FRIENDLY_DARK), order, position=[0, 0, 0.02]),
        picture("EnemyBanner", banner(ENEMY, ENEMY_DARK), order, position=[0, 0, 0.02], active=False),
        picture("Body", plinth() + warrior_figure(holds_spear), order),
    ]


def statue_template():
    return obj("Statue", children=statue_children(holds_spear=True))


def main_statue_template():
    order = layer_order(BAND_MIDDLE)
    children = statue_children(holds_spear=False)
    for name, _family, color, trim in SASHES:
        children.append(picture(name, sash(color, trim), order, position=[0, 0, -0.05], active=False))
    for level in (1, 2, 3):
        children.append(picture("Crown%d" % level, crown(level), order, position=[0, 0, -0.1], active=False))
    return obj("MainStatue", children=children)


# ---- the battle's unit templates for the statue and the barricade ------------------------------
# The battle takes statues and barricades from assets/Units (keyed by "prefabType"); they carry the
# fixture's drawing, with the picture the unit shows and sizes itself by ("Body", "Intact") first.
# Their boxes are in category 3 as well as the units' own, so arrows that look for units hit them.


def statue_unit_template():
    fixture = main_statue_template()
    children = sorted(fixture["children"], key=lambda c: c["name"] != "Body")
    children.append(statue_tower())
    return {
        "name": "Statue",
        "prefabType": "STATUE",
        "tag": "Unit",
        "behaviours": [
            {"type": "Rigidbody2D", "bodyType": "KINEMATIC", "gravityScale": 0, "massKg": 1000,
             "hasContactResponse": False},
            {"type": "BoxCollider2D", "size": [2.4, 5.6], "offset": [0, 2.8], "categoryBits": 3},
            # Once struck, a statue's bar stays up: the siege is the battle.
            {"type": "MainStatue", "unitType": "STATUE", "maxHealth": 2000, "healthBarShowTimeAfterChange": 3600,
             "passiveIncomePerSecond": 1, "passiveIncomeUpgradePerLevel": 1, "passiveIncomeAwardPeriod": 5,
             "statueHealthUpgradePercentagePerLevel": 0.1,
             "crowns": ["Crown1", "Crown2", "Crown3"], "scaleIncreasePerLevel": 0.1,
             "sashSkins": [{"name": family, "sprite": name} for name, family, _c, _t in SASHES],
             "passiveSashIncomeAwardPeriod": 10, "sashHealPeriod": 5},
        ],
        "children": children,
    }


def barricade_unit_template():
    return {
        "name": "Barricade",
        "prefabType": "BARRICADE",
        "tag": "Unit",
        "behaviours": [
            {"type": "Rigidbody2D", "bodyType": "KINEMATIC", "gravityScale": 0, "massKg": 1000,
             "hasContactResponse": False},
            {"type": "BoxCollider2D", "size": [1.2, 2.6], "offset": [0, 1.3], "categoryBits": 3},
            {"type": "Barricade", "unitType": "BARRICADE", "maxHealth": 1500, "damagedHealthFraction": 0.5},
        ],
        "children": barricade_template()["children"],
    }


# ---- wall ----------------------------------------------------------------------------------------

WOOD = "#8c5a31"
WOOD_LIGHT = "#b07a45"
WOOD_DARK = "#55361c"
ROPE = "#c9ae78"


def slant_x(dy):
    """x of the wall's line at depth offset dy from the middle of the band (back is +dy): the same slant
    as the formation, so the castle archers' posts follow it."""
    return dy * BOTTOM_X_OFFSET / BAND_DEPTH


def wall_stake(x, dy, height, width):
    y = dy
    s = [polygon([(x - width / 2, y), (x + width / 2, y), (x + width / 2, y + height),
                  (x, y + height + width * 0.9), (x - width / 2, y + height)], WOOD_DARK),
         polygon([(x - width / 2 + 0.03, y + 0.02), (x + width / 2 - 0.03, y + 0.02), (x + width / 2 - 0.03, y + height),
                  (x, y + height + width * 0.75), (x - width / 2 + 0.03, y + height)], WOOD),
         stroke(x + width * 0.18, y + 0.1, x + width * 0.18, y + height - 0.05, width * 0.16, WOOD_LIGHT),
         stroke(x - width * 0.2, y + height * 0.35, x - width * 0.2, y + height * 0.55, width * 0.08, WOOD_DARK)]
    return s


def palisade_row(dys):
    s = []
    for dy in dys:
        k = depth_scale(BAND_MIDDLE + dy)
        s += wall_stake(slant_x(dy), dy, 1.5 * k, 0.36 * k)
    # binding rails along the row at two heights
    if len(dys) > 1:
        for h in (0.4, 1.15):
            pts = [(slant_x(dy), dy + h * depth_scale(BAND_MIDDLE + dy)) for dy in dys]
            s += [polyline(pts, 0.09, WOOD_DARK), polyline(pts, 0.05, ROPE)]
    return s


def gold_chest(x, y, k):
    w, h = 0.5 * k, 0.32 * k
    return [
        polygon(ellipse_points(x, y + 0.01, 0.4 * k, 0.08 * k, 16), "#00000030"),
        rounded(x - w / 2, y, x + w / 2, y + h, 0.04 * k, WOOD_DARK),
        rounded(x - w / 2 + 0.03, y + 0.03, x + w / 2 - 0.03, y + h - 0.03, 0.03 * k, WOOD),
        rect(x - w / 2, y + h * 0.45, x + w / 2, y + h * 0.6, GOLD_DARK),
        # coins heaped over the rim
        disc(x - 0.12 * k, y + h + 0.02, 0.09 * k, GOLD_DARK), disc(x + 0.1 * k, y + h + 0.03, 0.1 * k, GOLD_DARK),
        disc(x - 0.01 * k, y + h + 0.08, 0.1 * k, GOLD_DARK),
        disc(x - 0.12 * k, y + h + 0.02, 0.07 * k, GOLD), disc(x + 0.1 * k, y + h + 0.03, 0.08 * k, GOLD),
        disc(x - 0.01 * k, y + h + 0.08, 0.08 * k, GOLD), disc(x + 0.02 * k, y + h + 0.12, 0.03 * k, GOLD_LIGHT),
        # lid leaning back
        polygon([(x - w / 2, y + h), (x - w / 2 - 0.1 * k, y + h + 0.25 * k), (x + w / 2 - 0.1 * k, y + h + 0.27 * k),
                 (x + w / 2, y + h)], WOOD_DARK),
    ]


def wall_template():
    # stakes every 0.2 of depth, close enough to overlap into a solid fence
    back = [1.2, 1.0, 0.8, 0.6, 0.4]
    middle = [0.2, 0.0, -0.2, -0.4]
    front = [-0.6, -0.8, -1.0, -1.2]
    children = []
    for name, dys in (("PalisadeBack", back), ("PalisadeMiddle", middle), ("PalisadeFront", front)):
        # the row's order is one above the figures at its frontmost stake, so a castle archer standing
        # just behind it is covered by it
        order = layer_order(BAND_MIDDLE + dys[-1]) + 1
        children.append(picture(name, palisade_row(dys), order))
    drop_dy = -0.8
    children.append(picture("GoldDropOff", gold_chest(slant_x(drop_dy) - 1.0, drop_dy, depth_scale(BAND_MIDDLE + drop_dy)),
                            GROUND_MARK_ORDER))
    return obj("Wall", children=children)


# ---- mine ----------------------------------------------------------------------------------------

ROCK = "#7b7670"
ROCK_LIGHT = "#a29c93"
ROCK_DARK = "#3f3b37"
MINE_ORDER = layer_order(BATTLEFIELD_TOP)  # under every figure in the band: miners stand at its sides


def mine_rocks():
    s = [polygon(ellipse_points(0.05, 0.0, 1.3, 0.22, 20), "#00000026")]
    boulders = [(-0.55, 0.45, 0.55), (0.45, 0.5, 0.6), (0.0, 0.95, 0.62), (-0.2, 0.35, 0.5), (0.75, 0.28, 0.38)]
    for x, y, r in boulders:
        s.append(disc(x, y, r + 0.05, ROCK_DARK))
    for x, y, r in boulders:
        s += [disc(x, y, r, ROCK), disc(x - r * 0.25, y + r * 0.3, r * 0.45, ROCK_LIGHT), disc(x + r * 0.2, y - r * 0.2, r * 0.5, ROCK)]
    # ground line, cracks and a gold vein
    s += [polyline([(-0.35, 1.35), (-0.1, 1.05), (-0.25, 0.75)], 0.05, ROCK_DARK),
          polyline([(0.55, 0.95), (0.35, 0.7), (0.5, 0.45)], 0.05, ROCK_DARK),
          polyline([(-0.6, 0.85), (-0.3, 0.6), (0.05, 0.72), (0.3, 0.5), (0.6, 0.62)], 0.09, GOLD_DARK),
          polyline([(-0.6, 0.85), (-0.3, 0.6), (0.05, 0.72), (0.3, 0.5), (0.6, 0.62)], 0.045, GOLD),
          disc(0.05, 0.72, 0.05, GOLD_LIGHT), disc(-0.3, 0.6, 0.04, GOLD_LIGHT)]
    return s


def gold_heap(fraction):
    """The gold heap at the foot of the rock, scaled to `fraction` of a full heap."""
    w = 0.95 * (0.35 + 0.65 * fraction)
    h = 0.62 * (0.3 + 0.7 * fraction)
    mound = ellipse_points(0.0, 0.0, w, h, 18, 0.0, 180.0)
    s = [polygon(mound, GOLD_DARK), polygon([(x * 0.92, y * 0.9) for x, y in mound], GOLD)]
    # nuggets: a fixed pattern thinned out with the heap
    nuggets = [(-0.6, 0.12), (-0.35, 0.32), (-0.05, 0.5), (0.3, 0.36), (0.6, 0.14), (-0.2, 0.15), (0.15, 0.18),
               (0.45, 0.05), (-0.45, 0.05), (0.0, 0.3)]
    count = max(3, int(round(len(nuggets) * fraction)))
    for i, (nx, ny) in enumerate(nuggets[:count]):
        x, y = nx * w, ny * h / 0.62 * 0.9
        r = 0.07 + 0.02 * (i % 3)
        s += [disc(x, y, r + 0.025, GOLD_DARK), disc(x, y, r, GOLD), disc(x - r * 0.3, y + r * 0.35, r * 0.35, GOLD_LIGHT)]
    s.append(stroke(-w * 0.5, h * 0.55, -w * 0.15, h * 0.8, 0.04, "#fff8d070"))
    return s


def mine_template():
    heaps = []
    for i, fraction in enumerate([1.0, 0.7, 0.42, 0.18]):
        heaps.append(picture("Heap%d" % (i + 1), gold_heap(fraction), MINE_ORDER + 1, active=(i == 0)))
    # Sized against the figures: a rock about as tall as a standing soldier's chest.
    return obj("Mine", scale=[0.7, 0.7, 1.0], children=[
        picture("Rocks", mine_rocks(), MINE_ORDER),
        # "Gold" is the heap code scales as gold is taken; its pivot is the heap's foot, in front of the rock.
        obj("Gold", position=[0.0, -0.05, -0.01], children=heaps),
    ])


# ---- barricade -----------------------------------------------------------------------------------

def cross_stakes(dy, k, broken=False):
    """Two crossed sharpened stakes lashed to a log, seen from the side, at depth offset dy."""
    x = slant_x(dy)
    y = dy
    L = 1.25 * k
    w = 0.16 * k
    s = []
    for sign in (-1, 1):
        tip_x = x + sign * 0.75 * k
        tip_y = y + (0.95 if not (broken and sign > 0) else 0.55) * k
        foot_x = x - sign * 0.4 * k
        s += [stroke(foot_x, y + 0.02, tip_x, tip_y, w + 0.05, WOOD_DARK), stroke(foot_x, y + 0.02, tip_x, tip_y, w, WOOD)]
        if not (broken and sign > 0):
            dx, dyy = tip_x - foot_x, tip_y - y
            n = math.hypot(dx, dyy)
            s.append(polygon([(tip_x - dyy / n * w * 0.6, tip_y + dx / n * w * 0.6), (tip_x + dx / n * 0.22 * k, tip_y + dyy / n * 0.22 * k),
                              (tip_x + dyy / n * w * 0.6, tip_y - dx / n * w * 0.6)], "#d9b98a"))
        else:
            # splintered end
            s.append(polygon([(tip_x - 0.08 * k, tip_y - 0.02), (tip_x + 0.02, tip_y + 0.14 * k), (tip_x + 0.06 * k, tip_y + 0.02),
                              (tip_x + 0.12 * k, tip_y + 0.1 * k), (tip_x + 0.1 * k, tip_y - 0.06 * k)], "#d9b98a"))
    s += [disc(x, y + 0.33 * k, 0.13 * k, WOOD_DARK), disc(x, y + 0.33 * k, 0.09 * k, ROPE)]
    del L
    return s


def barricade_rows(dys, broken):
    s = []
    pts = [(slant_x(dy), dy + 0.33 * depth_scale(BAND_MIDDLE + dy)) for dy in dys]
    for i, dy in enumerate(dys):
        s += cross_stakes(dy, depth_scale(BAND_MIDDLE + dy), broken and i % 2 == 1)
    if not broken:
        s += [polyline(pts, 0.2, WOOD_DARK), polyline(pts, 0.13, WOOD_LIGHT)]
    else:
        # the log snapped half-way: one end still lashed, the other dropped to the ground
        mid = ((pts[0][0] + pts[-1][0]) / 2, (pts[0][1] + pts[-1][1]) / 2)
        s += [polyline([pts[0], mid], 0.2, WOOD_DARK), polyline([pts[0], mid], 0.13, WOOD_LIGHT),
              stroke(mid[0] + 0.05, mid[1] - 0.25, pts[-1][0], pts[-1][1] - 0.28, 0.18, WOOD_DARK),
              stroke(mid[0] + 0.05, mid[1] - 0.25, pts[-1][0], pts[-1][1] - 0.28, 0.11, WOOD_LIGHT)]
        # loose planks on the ground
        fx, fy = slant_x(dys[-1]), dys[-1]
        s += [stroke(fx - 0.6, fy + 0.02, fx + 0.5, fy - 0.06, 0.12, WOOD_DARK), stroke(fx - 0.55, fy + 0.02, fx + 0.45, fy - 0.05, 0.07, WOOD)]
    return s


def barricade_variant(name, broken, active):
    back = [1.1, 0.55, 0.0]
    front = [-0.55, -1.1]
    return obj(name, active=active, children=[
        picture("Back", barricade_rows(back, broken), layer_order(BAND_MIDDLE + back[-1]) + 1),
        picture("Front", barricade_rows(front, broken), layer_order(BAND_MIDDLE + front[-1]) + 1),
    ])


def barricade_template():
    return obj("Barricade", children=[barricade_variant("Intact", False, True),
                                      barricade_variant("Damaged", True, False)])


# ---- the falling statue --------------------------------------------------------------------------

DUST = "#b9a88f"
DUST_DARK = "#8a7b66"
STONE_CHIP = "#9a948a"


def statue_death_template():
    order = layer_order(BAND_MIDDLE) + 2
    return obj("StatueDeath", tag="Effect", children=[
        # Code hangs the losing statue here and turns it about this point (the statue's foot) to topple it.
        obj("statueParent"),
        obj("Dust", behaviours=[emitter(
            order, capacity=96, durationSeconds=1.3, bursts=[burst(14, 0.0), burst(48, 1.0)],
            lifetimeMinSeconds=0.9, lifetimeMaxSeconds=1.6, speedMin=0.6, speedMax=2.6, directionDegrees=90,
            coneDegrees=170, spawnRadius=1.0, gravity=[0, 0.4], drag=2.2, startSize=0.25, endSize=0.7,
            colors=keys((0, rgba(DUST, 0.85)), (0.6, rgba(DUST_DARK, 0.5)), (1, rgba(DUST_DARK, 0.0))))]),
        obj("Rubble", behaviours=[emitter(
            order + 1, capacity=48, durationSeconds=1.3, bursts=[burst(8, 0.0), burst(26, 1.0)],
            lifetimeMinSeconds=0.5, lifetimeMaxSeconds=0.9, speedMin=2.0, speedMax=4.5, directionDegrees=90,
            coneDegrees=120, spawnRadius=0.6, gravity=[0, -14], drag=0.3, startSize=0.1, endSize=0.07,
            colors=keys((0, rgba(STONE_LIGHT)), (0.7, rgba(STONE_CHIP)), (1, rgba(STONE_SHADE, 0.0))))]),
    ])


# ---- effects -------------------------------------------------------------------------------------

def blood():
    return obj("Blood", tag="Effect", behaviours=[returns_after(0.7)], children=[
        # a blow lands at about chest height of a figure standing at the effect's position
        obj("Spray", position=[0, 1.0, 0], behaviours=[emitter(
            capacity=24, durationSeconds=0.1, bursts=[burst(16)], lifetimeMinSeconds=0.25, lifetimeMaxSeconds=0.5,
            speedMin=2.5, speedMax=5.0, directionDegrees=90, coneDegrees=170, spawnRadius=0.1, gravity=[0, -14],
            drag=1.0, startSize=0.09, endSize=0.04, shape="STREAK", streakSeconds=0.04,
            colors=keys((0, rgba("#d01818")), (0.6, rgba("#8a0808")), (1, rgba("#5a0000", 0.0))))]),
        obj("Drops", position=[0, 1.0, 0], behaviours=[emitter(
            capacity=12, durationSeconds=0.1, bursts=[burst(7)], lifetimeMinSeconds=0.35, lifetimeMaxSeconds=0.6,
            speedMin=1.0, speedMax=3.0, directionDegrees=90, coneDegrees=140, gravity=[0, -12],
            startSize=0.07, endSize=0.05, colors=keys((0, rgba("#b81010")), (1, rgba("#600000", 0.0))))]),
    ])


def pulse_ring(name, radius, width, color, squash, times, peak=1.15, order=EFFECT_ORDER):
    """A ring that springs open, rests, then shrinks away (the animator scales it; squash flattens it
    onto the ground)."""
    grow, rest, gone = times
    settle = grow + 0.08
    rest = max(rest, settle)
    gone = max(gone, rest + 0.05)
    return obj(name, scale=[1, squash, 1], behaviours=[
        shapes_renderer([ring(0, 0, radius, width, color)], order),
        animator([{"name": "Pulse", "shouldHoldAtEnd": True, "tracks": [
            track("SCALE", [(0, [0.25, 0.25]), (grow, [peak, peak]), (settle, [1, 1]), (rest, [1, 1]),
                            (gone, [0, 0])], "OUT_QUAD")]}]),
    ])


# The "Resist" text itself is the battle's floating number (HealthTick) on the root.
RESIST_TEXT = {
    "type": "HealthTick",
    "text": {"fontSize": 28, "color": [1, 1, 1, 1]},
    "shadowTexts": [{"fontSize": 28, "color": [0, 0, 0, 0.6], "offset": [0.03, -0.03]}],
    "initialUpSpeed": 0, "lifeTime": 0.9,
}


def block_tick():
    return obj("BlockTick", tag="Effect", behaviours=[RESIST_TEXT, returns_after(0.9)], children=[
        pulse_ring("Ring", 0.32, 0.07, "#dff0ffe0", 1.0, (0.1, 0.2, 0.32), peak=1.25),
        obj("Flash", behaviours=[emitter(
            capacity=2, durationSeconds=0.05, bursts=[burst(1)], lifetimeMinSeconds=0.16, lifetimeMaxSeconds=0.16,
            speedMin=0, speedMax=0, gravity=[0, 0], startSize=0.34, endSize=0.06,
            colors=keys((0, rgba("#ffffff", 0.95)), (1, rgba("#9fd0ff", 0.0))))]),
        obj("Sparks", behaviours=[emitter(
            capacity=16, durationSeconds=0.05, bursts=[burst(10)], lifetimeMinSeconds=0.15, lifetimeMaxSeconds=0.3,
            speedMin=3.0, speedMax=5.5, directionDegrees=90, coneDegrees=360, gravity=[0, -6], drag=2.0,
            startSize=0.05, endSize=0.02, shape="STREAK", streakSeconds=0.03,
            colors=keys((0, rgba("#ffffff")), (0.5, rgba("#fff2a0")), (1, rgba("#ffc040", 0.0))))]),
    ])


def snowflake_shape(radius, color, outline):
    s = []
    for i in range(3):
        a = math.radians(90 + 60 * i)
        dx, dy = math.cos(a) * radius, math.sin(a) * radius
        s.append(stroke(-dx, -dy, dx, dy, 0.09, outline))
    for i in range(3):
        a = math.radians(90 + 60 * i)
        dx, dy = math.cos(a) * radius, math.sin(a) * radius
        s.append(stroke(-dx, -dy, dx, dy, 0.05, color))
        for sign in (-1, 1):
            bx, by = dx * 0.6 * sign, dy * 0.6 * sign
            for turn in (-45, 45):
                b = a + math.radians(turn) + (math.pi if sign < 0 else 0.0)
                s.append(stroke(bx, by, bx + math.cos(b) * radius * 0.35, by + math.sin(b) * radius * 0.35, 0.04, color))
    s.append(disc(0, 0, 0.05, color))
    return s


def snow_flake():
    return obj("SnowFlake", tag="Effect", behaviours=[returns_after(1.0)], children=[
        obj("Flake", position=[0, 0.55, 0], behaviours=[
            shapes_renderer(snowflake_shape(0.2, "#e8f8ff", "#2f7fb8"), EFFECT_ORDER),
            animator([{"name": "Show", "shouldHoldAtEnd": True, "tracks": [
                track("SCALE", [(0, [0, 0]), (0.15, [1.2, 1.2]), (0.25, [1, 1]), (0.7, [1, 1]), (0.9, [0, 0])], "OUT_QUAD"),
                track("POSITION", [(0, [0, 0]), (0.9, [0, 0.25])], "OUT_QUAD")]}]),
        ]),
        obj("Puff", behaviours=[emitter(
            capacity=24, durationSeconds=0.1, bursts=[burst(14)], lifetimeMinSeconds=0.5, lifetimeMaxSeconds=0.85,
            speedMin=0.3, speedMax=1.0, directionDegrees=90, coneDegrees=360, spawnRadius=0.35, gravity=[0, -0.8],
            drag=1.5, startSize=0.07, endSize=0.02,
            colors=keys((0, rgba("#ffffff", 0.95)), (0.5, rgba("#bfe8ff", 0.8)), (1, rgba("#8fd0ff", 0.0))))]),
    ])


def coin_shape(face, rim, shine):
    return [disc(0.015, -0.02, 0.2, "#00000040"), disc(0, 0, 0.2, rim), disc(0, 0, 0.155, face),
            ring(0, 0, 0.11, 0.025, rim), stroke(-0.07, 0.08, -0.02, 0.12, 0.035, shine)]


# The "+N" of a gold award: the battle's floating text (HealthTick) over the coin, rising with it. Code
# writes the amount; the text keeps its authored gold and its dark outline on every life.
def gold_amount_text(colour):
    return obj("Amount", position=[0, 0.34, 0], behaviours=[
        {"type": "HealthTick", "text": {"fontSize": 26, "color": rgba(colour), "isBold": True},
         "initialUpSpeed": 0, "lifeTime": 1.0, "outlineSize": 2.5},
        animator([{"name": "Rise", "shouldHoldAtEnd": True, "tracks": [
            track("POSITION", [(0, [0, 0]), (0.95, [0, 0.55])], "OUT_QUAD")]}]),
    ])


def gold_income(name, rim, glint, extra_ribbon=None):
    coin = coin_shape(GOLD, rim, GOLD_LIGHT)
    if extra_ribbon:
        coin = [polygon([(-0.12, -0.1), (-0.2, -0.34), (-0.1, -0.28), (-0.03, -0.36), (0.0, -0.12)], extra_ribbon),
                polygon([(0.12, -0.1), (0.2, -0.34), (0.1, -0.28), (0.03, -0.36), (0.0, -0.12)], extra_ribbon)] + coin
    return obj(name, tag="Effect", behaviours=[returns_after(1.0)], children=[
        obj("Coin", behaviours=[
            shapes_renderer(coin, EFFECT_ORDER),
            animator([{"name": "Rise", "shouldHoldAtEnd": True, "tracks": [
                track("SCALE", [(0, [0, 0]), (0.12, [1.3, 1.3]), (0.22, [1, 1]), (0.3, [0.35, 1]), (0.38, [1, 1]),
                                (0.8, [1, 1]), (0.95, [0, 0])], "OUT_QUAD"),
                track("POSITION", [(0, [0, 0]), (0.95, [0, 0.55])], "OUT_QUAD")]}]),
        ]),
        obj("Glint", behaviours=[emitter(
            capacity=16, durationSeconds=0.4, bursts=[burst(5), burst(4, 0.3)], lifetimeMinSeconds=0.25,
            lifetimeMaxSeconds=0.45, speedMin=0.3, speedMax=0.9, directionDegrees=90, coneDegrees=360,
            spawnRadius=0.22, gravity=[0, 0.6], startSize=0.06, endSize=0.0,
            colors=keys((0, rgba("#ffffff")), (0.5, rgba(glint)), (1, rgba(glint, 0.0))))]),
        gold_amount_text(GOLD if not extra_ribbon else glint),
    ])


def unit_select(name, radius, width):
    return obj(name, tag="Effect", behaviours=[returns_after(0.8)], children=[
        pulse_ring("Ring", radius, width, "#ffe27a", 0.32, (0.14, 0.45, 0.75), order=GROUND_MARK_ORDER),
        pulse_ring("Echo", radius * 1.25, width * 0.6, "#ffffffa0", 0.32, (0.24, 0.3, 0.5), peak=1.3,
                   order=GROUND_MARK_ORDER),
        obj("Motes", behaviours=[emitter(
            capacity=16, durationSeconds=0.1, bursts=[burst(8 if radius < 1 else 12)], lifetimeMinSeconds=0.4,
            lifetimeMaxSeconds=0.7, speedMin=0.6, speedMax=1.6, directionDegrees=90, coneDegrees=40,
            spawnRadius=radius * 0.7, gravity=[0, 0.5], drag=1.5, startSize=0.05, endSize=0.0,
            colors=keys((0, rgba("#fff6c0")), (1, rgba("#ffd040", 0.0))))]),
    ])


def ground_slam():
    dust = dict(capacity=32, durationSeconds=0.1, bursts=[burst(18)], lifetimeMinSeconds=0.45,
                lifetimeMaxSeconds=0.8, speedMin=2.5, speedMax=5.5, coneDegrees=25, spawnRadius=0.2,
                gravity=[0, 0.6], drag=4.0, startSize=0.16, endSize=0.45,
                colors=keys((0, rgba(DUST, 0.9)), (0.5, rgba(DUST_DARK, 0.6)), (1, rgba(DUST_DARK, 0.0))))
    return obj("GroundSlam", tag="Effect", behaviours=[returns_after(0.9)], children=[
        pulse_ring("Shockwave", 0.9, 0.12, "#f4e6c8c0", 0.3, (0.16, 0.2, 0.35), peak=1.6, order=GROUND_MARK_ORDER),
        obj("DustForward", behaviours=[emitter(directionDegrees=8, **dust)]),
        obj("DustBack", behaviours=[emitter(directionDegrees=172, **dust)]),
        obj("Debris", behaviours=[emitter(
            capacity=20, durationSeconds=0.1, bursts=[burst(12)], lifetimeMinSeconds=0.4, lifetimeMaxSeconds=0.7,
            speedMin=3.0, speedMax=6.0, directionDegrees=90, coneDegrees=80, spawnRadius=0.3, gravity=[0, -16],
            startSize=0.08, endSize=0.06, colors=keys((0, rgba("#6b5a44")), (0.8, rgba("#4f4232")), (1, rgba("#4f4232", 0.0))))]),
    ])


def mine_spark():
    # the pick strikes the rock a little above the ground the miner stands on
    return obj("Mine Spark", tag="Effect", behaviours=[returns_after(0.5)], children=[
        obj("Sparks", position=[0, 0.35, 0], behaviours=[emitter(
            capacity=20, durationSeconds=0.05, bursts=[burst(12)], lifetimeMinSeconds=0.18, lifetimeMaxSeconds=0.38,
            speedMin=2.5, speedMax=5.5, directionDegrees=90, coneDegrees=150, gravity=[0, -12], drag=1.0,
            startSize=0.05, endSize=0.02, shape="STREAK", streakSeconds=0.035,
            colors=keys((0, rgba("#ffffff")), (0.3, rgba("#ffe070")), (1, rgba("#ff8020", 0.0))))]),
        obj("Chips", position=[0, 0.35, 0], behaviours=[emitter(
            capacity=8, durationSeconds=0.05, bursts=[burst(4)], lifetimeMinSeconds=0.3, lifetimeMaxSeconds=0.45,
            speedMin=1.5, speedMax=3.0, directionDegrees=90, coneDegrees=120, gravity=[0, -14],
            startSize=0.06, endSize=0.05, colors=keys((0, rgba(ROCK_LIGHT)), (1, rgba(ROCK, 0.0))))]),
    ])


def gold_drop_off():
    return obj("Gold Drop Off", tag="Effect", behaviours=[returns_after(1.1)], children=[
        obj("Coins", behaviours=[emitter(
            capacity=20, durationSeconds=0.3, bursts=[burst(6), burst(4, 0.12), burst(3, 0.24)],
            lifetimeMinSeconds=0.55, lifetimeMaxSeconds=0.8, speedMin=2.5, speedMax=4.2, directionDegrees=90,
            coneDegrees=70, gravity=[0, -12], startSize=0.1, endSize=0.08,
            colors=keys((0, rgba(GOLD_LIGHT)), (0.3, rgba(GOLD)), (0.85, rgba(GOLD_DARK)), (1, rgba(GOLD_DARK, 0.0))))]),
        obj("Twinkles", behaviours=[emitter(
            capacity=16, durationSeconds=0.4, ratePerSecond=25, lifetimeMinSeconds=0.2, lifetimeMaxSeconds=0.35,
            speedMin=0.2, speedMax=0.8, directionDegrees=90, coneDegrees=360, spawnRadius=0.35, gravity=[0, 0.5],
            startSize=0.05, endSize=0.0, colors=keys((0, rgba("#ffffff")), (1, rgba(GOLD_LIGHT, 0.0))))]),
    ])


def arrow_flame():
    return obj("ArrowFlame", tag="Effect", behaviours=[
        # The code switches the emission on when the flame is put on an arrow and off when the arrow
        # lands, then starts this timer so the last flames burn out before the flame goes back.
        {"type": "SetInActiveAfterTimeOnDemand", "secondsToWait": 0.6},
        emitter(capacity=48, isLooping=True, durationSeconds=0.5, ratePerSecond=60, lifetimeMinSeconds=0.15,
                lifetimeMaxSeconds=0.3, speedMin=0.2, speedMax=0.6, directionDegrees=90, coneDegrees=60,
                spawnRadius=0.05, gravity=[0, 2.0], drag=2.0, startSize=0.1, endSize=0.02,
                colors=keys((0, rgba("#fff6c0")), (0.3, rgba("#ffb020")), (0.7, rgba("#e84010", 0.8)), (1, rgba("#802000", 0.0)))),
    ], children=[
        obj("Smoke", behaviours=[emitter(
            EFFECT_ORDER - 1, capacity=32, isLooping=True, durationSeconds=0.5, ratePerSecond=24,
            lifetimeMinSeconds=0.35, lifetimeMaxSeconds=0.55, speedMin=0.2, speedMax=0.5, directionDegrees=90,
            coneDegrees=40, gravity=[0, 1.0], drag=1.0, startSize=0.06, endSize=0.16,
            colors=keys((0, rgba("#5a5550", 0.5)), (1, rgba("#8a8580", 0.0))))]),
    ])


def arrow_impact():
    return obj("ArrowImpact", tag="Effect", behaviours=[returns_after(0.6)], children=[
        obj("Splinters", behaviours=[emitter(
            capacity=16, durationSeconds=0.05, bursts=[burst(9)], lifetimeMinSeconds=0.25, lifetimeMaxSeconds=0.45,
            speedMin=2.0, speedMax=4.0, directionDegrees=90, coneDegrees=160, gravity=[0, -12],
            startSize=0.05, endSize=0.04, shape="STREAK", streakSeconds=0.03,
            colors=keys((0, rgba("#e0c08a")), (0.6, rgba(WOOD)), (1, rgba(WOOD_DARK, 0.0))))]),
        obj("Dust", behaviours=[emitter(
            capacity=10, durationSeconds=0.05, bursts=[burst(6)], lifetimeMinSeconds=0.3, lifetimeMaxSeconds=0.5,
            speedMin=0.4, speedMax=1.2, directionDegrees=90, coneDegrees=140, gravity=[0, 0.3], drag=2.5,
            startSize=0.08, endSize=0.2, colors=keys((0, rgba(DUST, 0.7)), (1, rgba(DUST_DARK, 0.0))))]),
    ])


def stone_chips():
    # One shared emitter: code moves it to each blow on a statue or barricade and calls Emit (1 or 2
    # particles, 50 bursts when a barricade falls), so the particles stay where they were born.
    return obj("StoneChips", tag="Effect", behaviours=[emitter(
        capacity=160, shouldPlayOnEnable=False, durationSeconds=1.0, lifetimeMinSeconds=0.4, lifetimeMaxSeconds=0.8,
        speedMin=2.0, speedMax=4.5, directionDegrees=90, coneDegrees=130, gravity=[0, -14], drag=0.2,
        startSize=0.08, endSize=0.06, isWorldSpace=True,
        colors=keys((0, rgba(STONE_LIGHT)), (0.6, rgba(STONE_CHIP)), (1, rgba(STONE_SHADE, 0.0))))])


def selection_star(name, face, light, dark):
    star = star_points(0, 0, 0.3, 0.13)
    shadow = [(x + 0.04, y - 0.05) for x, y in star]
    shine = star_points(-0.02, 0.03, 0.15, 0.065)
    shapes = [polygon(shadow, "#00000055"), polygon(star, dark),
              polygon(star_points(0, 0, 0.25, 0.105), face), polygon(shine, light)]
    # Code moves the star object; the bob and the breathing live on its child so they never fight it.
    return obj(name, children=[
        obj("Bob", behaviours=[
            shapes_renderer(shapes, EFFECT_ORDER),
            animator([{"name": "Bob", "isLooping": True, "tracks": [
                track("POSITION", [(0, [0, 0]), (0.45, [0, 0.14]), (0.9, [0, 0])], "IN_OUT_SINE"),
                track("SCALE", [(0, [1, 1]), (0.45, [1.1, 1.1]), (0.9, [1, 1])], "IN_OUT_SINE")]}]),
        ]),
    ])


# ---- the battle items ------------------------------------------------------------------------------
# The Statue Turret's tower: a crystal that floats over the statue's head while the item runs (hidden
# otherwise). Its beams start at the tower's position; "Fire" makes the crystal flare at each beam.

BEAM = "#7fe8ff"
BEAM_CORE = "#f4ffff"
BEAM_DARK = "#1a6f9a"


def statue_tower():
    crystal = [(0, 0.42), (0.2, 0.05), (0, -0.42), (-0.2, 0.05)]
    facet = [(0, 0.42), (0.2, 0.05), (0, -0.1), (-0.05, 0.1)]
    halo = [ring(0, 0, 0.46, 0.05, BEAM + "aa"), disc(0, 0, 0.38, BEAM + "30")]
    return obj("Tower", position=[0, 5.15, -0.12], active=False, children=[
        picture("Halo", halo, EFFECT_ORDER, extra=[animator([{"name": "Glow", "isLooping": True, "tracks": [
            track("SCALE", [(0, [1, 1]), (0.6, [1.12, 1.12]), (1.2, [1, 1])], "IN_OUT_SINE")]}])]),
        obj("Crystal", behaviours=[
            shapes_renderer([polygon(crystal, BEAM_DARK), polygon([(x * 0.8, y * 0.85) for x, y in crystal], BEAM),
                             polygon(facet, BEAM_CORE + "c0")], EFFECT_ORDER),
            {"type": "UiAnimator", "usesRealTime": False, "defaultState": "Idle",
             "states": [{"name": "Idle", "tracks": [track("SCALE", [(0, [1, 1])])]},
                        {"name": "Fire", "tracks": [
                            track("SCALE", [(0, [1, 1]), (0.08, [1.45, 1.45]), (0.35, [1, 1])], "OUT_QUAD")]}],
             "transitions": [{"trigger": "Fire", "to": "Fire"}]},
        ]),
        obj("Sparkles", behaviours=[emitter(
            capacity=24, isLooping=True, durationSeconds=1.0, ratePerSecond=14, lifetimeMinSeconds=0.4,
            lifetimeMaxSeconds=0.8, speedMin=0.2, speedMax=0.6, directionDegrees=90, coneDegrees=360, spawnRadius=0.3,
            gravity=[0, 0.3], startSize=0.07, endSize=0.0, colors=keys((0, rgba(BEAM_CORE)), (1, rgba(BEAM, 0.0))))]),
    ])


def lazer_beam():
    # Code places the object where the beam touches and gives both lines their two points each frame.
    line = lambda name, width, start, end: obj(name, behaviours=[{
        "type": "LineRenderer", "sortingLayer": "Stage", "orderInLayer": EFFECT_ORDER + 2, "startWidth": width,
        "endWidth": width * 0.7, "startColor": start, "endColor": end}])
    return obj("LazerBeam", tag="Effect", behaviours=[
        {"type": "LazerBeam", "lazerLifeTime": 1.5, "damageFrequency": 0.1},
    ], children=[
        line("Beam", 0.16, rgba(BEAM, 0.85), rgba(BEAM, 0.95)),
        line("Beam2", 0.06, rgba(BEAM_CORE), rgba(BEAM_CORE)),
        obj("GroundSmoke", behaviours=[emitter(
            EFFECT_ORDER + 1, capacity=48, isLooping=True, durationSeconds=1.0, ratePerSecond=40,
            lifetimeMinSeconds=0.25, lifetimeMaxSeconds=0.5, speedMin=0.8, speedMax=2.2, directionDegrees=90,
            coneDegrees=120, spawnRadius=0.08, gravity=[0, -4], drag=1.5, startSize=0.09, endSize=0.02,
            isWorldSpace=True,
            colors=keys((0, rgba(BEAM_CORE)), (0.3, rgba(BEAM)), (1, rgba("#5a5550", 0.0))))]),
    ])


def arrow_picture():
    # An arrow along +x, 0.76 long: a pale shaft on a dark edge, so it reads against sky, grass and snow
    # alike (about 6 pixels thick on a 720-pixel-high phone), a steel head and two feathers, one red.
    tail, head, tip = -0.38, 0.22, 0.38
    return [stroke(tail, 0, head, 0, 0.085, "#2a1c10"), stroke(tail + 0.01, 0, head, 0, 0.05, "#c89058"),
            polygon([(head - 0.02, 0.08), (tip, 0), (head - 0.02, -0.08)], "#23232a"),
            polygon([(head, 0.05), (tip - 0.035, 0), (head, -0.05)], "#cdd2da"),
            polygon([(tail, 0), (tail + 0.09, 0.1), (tail + 0.2, 0.1), (tail + 0.11, 0)], "#f4eee2"),
            polygon([(tail, 0), (tail + 0.09, -0.1), (tail + 0.2, -0.1), (tail + 0.11, 0)], "#d8483a")]


def arrow():
    # The archers' arrow (the Dudidari's and the castle archers').
    return obj("Arrow", tag="Arrow", behaviours=[
        {"type": "Rigidbody2D", "gravityScale": 1, "massKg": 0.05, "hasContactResponse": False},
        {"type": "BoxCollider2D", "isTrigger": True, "size": [0.5, 0.06], "categoryBits": 4, "maskBits": 2},
        {"type": "Arrow", "projectileSpeed": 15, "doesStickIn": True, "causesHeadShotAnimation": True,
         "poisonAmount": 0, "hasReducedDamageToStatue": False},
    ], children=[picture("Shaft", arrow_picture(), EFFECT_ORDER - 10)])


def volley_arrow():
    # The Dudidari Rain's arrow: the archers' arrow, falling from above the screen.
    shaft = arrow_picture()
    return obj("VolleyArrow", tag="Arrow", behaviours=[
        {"type": "Rigidbody2D", "gravityScale": 1, "massKg": 0.05},
        {"type": "BoxCollider2D", "isTrigger": True, "size": [0.5, 0.06], "categoryBits": 4, "maskBits": 2},
        {"type": "Arrow", "projectileSpeed": 16, "doesStickIn": True, "causesHeadShotAnimation": False,
         "poisonAmount": 0, "hasReducedDamageToStatue": False},
    ], children=[picture("Shaft", shaft, EFFECT_ORDER - 10)])


def summon_flash():
    # Where a battle item brings a unit: a column of light and a ring on the ground.
    return obj("SummonFlash", tag="Effect", behaviours=[returns_after(0.9)], children=[
        pulse_ring("Ring", 0.7, 0.08, GOLD_LIGHT + "e0", 0.35, (0.12, 0.35, 0.7), peak=1.3,
                   order=GROUND_MARK_ORDER),
        obj("Light", position=[0, 1.0, 0], behaviours=[emitter(
            capacity=40, durationSeconds=0.3, bursts=[burst(24), burst(10, 0.15)], lifetimeMinSeconds=0.35,
            lifetimeMaxSeconds=0.7, speedMin=1.0, speedMax=3.0, directionDegrees=90, coneDegrees=40, spawnRadius=0.35,
            gravity=[0, 1.5], drag=1.0, startSize=0.12, endSize=0.0,
            colors=keys((0, rgba("#ffffff")), (0.4, rgba(GOLD_LIGHT)), (1, rgba(GOLD, 0.0))))]),
    ])


# ---- the battle items' pictures ---------------------------------------------------------------------
# The item cards of the shop and of the battle's item bar draw these: one UiImage picture per item, in
# the unit square of the card's picture ((0, 0) top-left, y down). Polygons are convex.

def pic_rect(x0, y0, x1, y1, color):
    return {"kind": "RECT", "min": [r3(x0), r3(y0)], "max": [r3(x1), r3(y1)], "color": color}


def pic_disc(x, y, radius, color):
    return {"kind": "DISC", "center": [r3(x), r3(y)], "radius": r3(radius), "color": color}


def pic_poly(points, color):
    return {"kind": "POLYGON", "points": [[r3(x), r3(y)] for x, y in points], "color": color}


def pic_bar(x0, y0, x1, y1, width, color):
    """A straight bar of `width` from one point to the other (a rotated rectangle)."""
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)
    nx, ny = -dy / length * width / 2, dx / length * width / 2
    return pic_poly([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], color)


def pic_star(cx, cy, outer, inner, color, points=5):
    """A star as triangles around a middle polygon (each piece convex)."""
    corners = star_points(cx, -cy, outer, inner, points)
    corners = [(x, -y) for x, y in corners]
    parts = [pic_poly([corners[i] for i in range(1, 2 * points, 2)], color)]
    for i in range(0, 2 * points, 2):
        parts.append(pic_poly([corners[i - 1], corners[i], corners[(i + 1) % (2 * points)]], color))
    return parts


def pic_sparkle(x, y, size, color):
    return pic_poly([(x, y - size), (x + size * 0.3, y), (x, y + size), (x - size * 0.3, y)], color) , \
        pic_poly([(x - size, y), (x, y - size * 0.3), (x + size, y), (x, y + size * 0.3)], color)


def pic_arrow(x, y, dx, dy, length):
    d = math.hypot(dx, dy)
    ux, uy = dx / d, dy / d
    ex, ey = x + ux * length, y + uy * length
    nx, ny = -uy, ux
    return [
        pic_bar(x, y, ex, ey, 0.035, WOOD),
        pic_poly([(ex + ux * 0.11, ey + uy * 0.11), (ex + nx * 0.05, ey + ny * 0.05), (ex - nx * 0.05, ey - ny * 0.05)],
                 "#5d5f66"),
        pic_poly([(x, y), (x + nx * 0.06 - ux * 0.05, y + ny * 0.06 - uy * 0.05), (x + ux * 0.08, y + uy * 0.08)], "#e8e0d0"),
        pic_poly([(x, y), (x - nx * 0.06 - ux * 0.05, y - ny * 0.06 - uy * 0.05), (x + ux * 0.08, y + uy * 0.08)], "#c9c0ae"),
    ]


def item_pictures():
    sparkles = list(pic_sparkle(0.8, 0.28, 0.08, GOLD_LIGHT)) + list(pic_sparkle(0.86, 0.56, 0.05, "#ffffff"))
    gold_rush = [
        pic_disc(0.36, 0.8, 0.17, GOLD_DARK), pic_disc(0.62, 0.82, 0.15, GOLD_DARK), pic_disc(0.49, 0.72, 0.17, GOLD_DARK),
        pic_disc(0.35, 0.78, 0.13, GOLD), pic_disc(0.62, 0.8, 0.11, GOLD), pic_disc(0.49, 0.7, 0.13, GOLD),
        pic_disc(0.45, 0.65, 0.04, GOLD_LIGHT),
        pic_bar(0.3, 0.2, 0.74, 0.62, 0.07, WOOD_DARK), pic_bar(0.31, 0.21, 0.73, 0.61, 0.04, WOOD),
        pic_poly([(0.08, 0.38), (0.18, 0.18), (0.33, 0.22)], "#7d838c"),
        pic_poly([(0.33, 0.22), (0.24, 0.13), (0.5, 0.05)], "#9aa0a8"),
    ] + sparkles
    rage = [
        pic_poly([(0.5, 0.04), (0.8, 0.42), (0.76, 0.86), (0.24, 0.86), (0.2, 0.42)], "#c8300c"),
        pic_poly([(0.5, 0.22), (0.68, 0.5), (0.64, 0.84), (0.36, 0.84), (0.32, 0.5)], "#ffb020"),
        pic_poly([(0.47, 0.14), (0.53, 0.14), (0.55, 0.64), (0.45, 0.64)], "#eef2f6"),
        pic_poly([(0.47, 0.14), (0.53, 0.14), (0.5, 0.05)], "#eef2f6"),
        pic_rect(0.33, 0.64, 0.67, 0.71, GOLD_DARK), pic_rect(0.46, 0.71, 0.54, 0.88, WOOD_DARK),
        pic_disc(0.5, 0.91, 0.05, GOLD),
    ]
    rain = [pic_disc(0.3, 0.2, 0.16, "#b8c4d2"), pic_disc(0.52, 0.16, 0.19, "#c8d2de"), pic_disc(0.72, 0.22, 0.14, "#b8c4d2"),
            pic_rect(0.18, 0.2, 0.84, 0.3, "#c8d2de")]
    for x, y in [(0.18, 0.36), (0.42, 0.34), (0.64, 0.38)]:
        rain += pic_arrow(x, y, 0.45, 0.9, 0.42)
    madness = [pic_disc(0.5, 0.5, 0.42, "#d63a2f55")] + pic_star(0.5, 0.5, 0.4, 0.2, "#e8342a") + \
        pic_star(0.5, 0.5, 0.26, 0.13, "#ff9a50") + [
        pic_bar(0.16, 0.86, 0.8, 0.2, 0.06, WOOD_DARK),
        pic_poly([(0.74, 0.2), (0.9, 0.1), (0.8, 0.26)], "#dfe4ea"),
        pic_poly([(0.74, 0.2), (0.8, 0.26), (0.72, 0.3)], "#aab2bc"),
    ]
    turret = [
        pic_poly([(0.5, 0.44), (0.98, 0.86), (0.9, 0.96)], "#7fe8ff90"),
        pic_rect(0.26, 0.8, 0.74, 0.95, STONE_DARK), pic_rect(0.3, 0.78, 0.7, 0.92, STONE_SHADE),
        pic_rect(0.38, 0.46, 0.62, 0.8, STONE), pic_rect(0.42, 0.5, 0.58, 0.78, STONE_LIGHT),
        pic_disc(0.5, 0.3, 0.2, "#7fe8ff40"),
        pic_poly([(0.5, 0.08), (0.62, 0.3), (0.5, 0.5), (0.38, 0.3)], "#1a6f9a"),
        pic_poly([(0.5, 0.13), (0.58, 0.3), (0.5, 0.44), (0.42, 0.3)], "#7fe8ff"),
        pic_poly([(0.5, 0.13), (0.58, 0.3), (0.5, 0.27)], "#f4ffff"),
    ]
    zezaz = [
        pic_disc(0.5, 0.5, 0.4, "#1f6e3a"), pic_disc(0.5, 0.5, 0.34, "#3aa65a"), pic_disc(0.42, 0.4, 0.1, "#7fdc8f"),
        pic_rect(0.42, 0.26, 0.58, 0.74, "#ffffff"), pic_rect(0.26, 0.42, 0.74, 0.58, "#ffffff"),
    ] + list(pic_sparkle(0.82, 0.2, 0.07, "#d8ffd8"))
    golden = [
        pic_bar(0.12, 0.9, 0.86, 0.12, 0.05, WOOD_DARK),
        pic_poly([(0.86, 0.12), (0.95, 0.04), (0.9, 0.17)], "#fff0a0"),
        pic_poly([(0.2, 0.18), (0.8, 0.18), (0.8, 0.56), (0.5, 0.92), (0.2, 0.56)], GOLD_DARK),
        pic_poly([(0.25, 0.23), (0.75, 0.23), (0.75, 0.54), (0.5, 0.85), (0.25, 0.54)], GOLD),
        pic_poly([(0.25, 0.23), (0.5, 0.23), (0.5, 0.85), (0.25, 0.54)], "#ffe27a"),
    ] + pic_star(0.5, 0.5, 0.14, 0.065, "#fff6c0")
    elite = [pic_disc(0.5, 0.5, 0.44, "#3b1d6e"), pic_disc(0.5, 0.5, 0.39, "#6a3bb8"),
             pic_bar(0.18, 0.82, 0.82, 0.18, 0.05, WOOD_DARK), pic_bar(0.18, 0.18, 0.82, 0.82, 0.05, WOOD_DARK)] + \
        pic_star(0.5, 0.48, 0.28, 0.12, GOLD_DARK) + pic_star(0.5, 0.48, 0.23, 0.1, GOLD)
    giant = [
        pic_poly([(0.42, 0.94), (0.5, 0.94), (0.58, 0.38), (0.46, 0.36)], WOOD_DARK),
        pic_poly([(0.4, 0.4), (0.62, 0.42), (0.7, 0.2), (0.5, 0.1), (0.32, 0.22)], WOOD),
        pic_disc(0.46, 0.2, 0.03, WOOD_LIGHT), pic_disc(0.58, 0.3, 0.025, WOOD_LIGHT),
        pic_poly([(0.16, 0.1), (0.2, 0.0), (0.26, 0.08)], GOLD), pic_poly([(0.26, 0.08), (0.32, -0.02), (0.38, 0.08)], GOLD),
        pic_rect(0.14, 0.08, 0.4, 0.16, GOLD_DARK),
    ]
    chest = [
        pic_rect(0.14, 0.44, 0.86, 0.88, WOOD_DARK), pic_rect(0.18, 0.48, 0.82, 0.84, WOOD),
        pic_poly([(0.14, 0.44), (0.2, 0.22), (0.8, 0.22), (0.86, 0.44)], WOOD_DARK),
        pic_poly([(0.18, 0.42), (0.23, 0.26), (0.77, 0.26), (0.82, 0.42)], WOOD_LIGHT),
        pic_rect(0.28, 0.22, 0.36, 0.88, GOLD_DARK), pic_rect(0.64, 0.22, 0.72, 0.88, GOLD_DARK),
        pic_rect(0.42, 0.4, 0.58, 0.58, GOLD), pic_rect(0.47, 0.46, 0.53, 0.54, "#3a2a10"),
    ] + list(pic_sparkle(0.84, 0.16, 0.07, GOLD_LIGHT))
    # gems, as a chest's reward: a cut gem on two smaller ones
    def gem(cx, cy, size):
        return [pic_poly([(cx, cy - size), (cx + size * 0.9, cy - size * 0.25), (cx, cy + size * 1.1),
                          (cx - size * 0.9, cy - size * 0.25)], "#2c8ad8"),
                pic_poly([(cx, cy - size), (cx + size * 0.4, cy - size * 0.25), (cx - size * 0.4, cy - size * 0.25)], "#b8f0ff"),
                pic_poly([(cx, cy - size * 0.85), (cx + size * 0.8, cy - size * 0.25), (cx + size * 0.4, cy - size * 0.25)],
                         "#55d0f0")]
    gems = gem(0.3, 0.64, 0.17) + gem(0.7, 0.64, 0.17) + gem(0.5, 0.42, 0.28) + list(pic_sparkle(0.82, 0.2, 0.07, "#ffffff"))
    return {"Gems": gems, "MinerGoldRush": gold_rush, "RuriduzuzeRage": rage, "DudidariRain": rain, "ZovuvaziMadness": madness,
            "StatueTurret": turret, "SpawnZezaz": zezaz, "GoldenZovuvazi": golden, "TheElite": elite,
            "TheAncientGiant": giant, "BasicLootBox": chest}


def item_picture_template(name, shape):
    return {"name": name, "behaviours": [{"type": "UiRect"}, {"type": "UiImage", "isRaycastTarget": False, "shape": shape}]}


# ---- output --------------------------------------------------------------------------------------

def dumps(value, indent=0):
    """JSON with small objects and number lists kept on one line, so the files stay readable and diffs short."""
    one_line = json.dumps(value, separators=(", ", ": "))
    if len(one_line) <= 110 or (isinstance(value, list) and all(isinstance(v, (int, float)) for v in value)):
        return one_line
    pad = "  " * (indent + 1)
    if isinstance(value, dict):
        items = [pad + json.dumps(k) + ": " + dumps(v, indent + 1) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + "  " * indent + "}"
    if isinstance(value, list):
        return "[\n" + ",\n".join(pad + dumps(v, indent + 1) for v in value) + "\n" + "  " * indent + "]"
    return one_line


def write(folder, file_name, template):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, file_name + ".json"), "w", encoding="utf-8") as f:
        f.write(dumps(template) + "\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets")
    fixtures = os.path.join(assets, "Fixtures")
    effects = os.path.join(assets, "Effects")
    write(fixtures, "Statue", statue_template())
    write(fixtures, "MainStatue", main_statue_template())
    write(fixtures, "Wall", wall_template())
    write(fixtures, "Mine", mine_template())
    write(fixtures, "Barricade", barricade_template())
    write(fixtures, "StatueDeath", statue_death_template())
    units = os.path.join(assets, "Units")
    write(units, "Statue", statue_unit_template())
    write(units, "Barricade", barricade_unit_template())
    pictures = os.path.join(assets, "ItemPictures")
    for name, shape in item_pictures().items():
        write(pictures, name, item_picture_template(name, shape))
    for file_name, template in [
        ("Blood", blood()), ("BlockTick", block_tick()), ("SnowFlake", snow_flake()),
        ("GoldIncome", gold_income("GoldIncome", GOLD_DARK, GOLD_LIGHT)),
        ("GoldIncomeSash", gold_income("GoldIncomeSash", "#7a2a8a", "#f0a0ff", extra_ribbon="#b0306a")),
        ("UnitSelect", unit_select("UnitSelect", 0.55, 0.07)),
        ("UnitSelectLarge", unit_select("UnitSelectLarge", 1.15, 0.11)),
        ("GroundSlam", ground_slam()), ("MineSpark", mine_spark()), ("GoldDropOff", gold_drop_off()),
        ("ArrowFlame", arrow_flame()), ("ArrowImpact", arrow_impact()), ("StoneChips", stone_chips()),
        ("Star", selection_star("Star", "#ffd23a", "#fff3a8", "#8a5a00")),
        ("EnemyStar", selection_star("EnemyStar", "#e8342a", "#ff9f90", "#6a0a06")),
        ("LazerBeam", lazer_beam()), ("VolleyArrow", volley_arrow()), ("SummonFlash", summon_flash()),
        ("Arrow", arrow()),
    ]:
        write(effects, file_name, template)
    import achievements_art  # the achievements' badges
    achievements_art.write_all(write, os.path.join(assets, "Achievements"))
    import deads_art  # the nights of Zaruduz Urizu
    deads_art.write_all(write, effects, os.path.join(assets, "LevelBackgrounds", "Graveyard"))


if __name__ == "__main__":
    main()
