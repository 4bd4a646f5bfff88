#!/usr/bin/env python3
"""Writes the unit figures: assets/Skeletons/Humanoid.json, Giant.json and Minion.json (and, through
skins.py, the skins' pictures on the humanoid with the skin files assets/Skins/*.json and SkinData.json).

Every figure is built here from code so that proportions, colours and poses stay consistent and can
be tuned in one place. The output is deterministic (same script, same bytes): run it after a change
and commit the JSON with it.

    python3 tools/figures/make_figures.py            # writes into assets/Skeletons
    python3 tools/figures/make_figures.py --check    # fails when the committed JSON is stale

Conventions of the figures (side view, facing +x, y up, feet on y = 0):
- every bone's set-up rotation is 0 and its shapes are authored in world-aligned coordinates, so a
  limb that hangs down is drawn from (0, 0) to (0, -length) and rotating its bone swings it about
  its joint. Positive angles are counter-clockwise: a leg or arm swings forward, a torso leans back.
- all three figures share bone names (hip, torso, bone3, head, minerarm1/2/4, backarm1/2/3,
  legFront1/2, footFront, legBack1/2, footBack, weapon), so one pose vocabulary drives them all.
- "minerarm4" is the weapon hand (bow, spear, sword, pickaxe); arrows and spears start there.
  "bone3" is the shoulder pivot that carries both arms: the bow aim turns it.
"""

import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT_DIR = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "Skeletons"))

# ---------------------------------------------------------------------------------------------------
# colours

SKIN = [0.93, 0.76, 0.6]
SKIN_DARK = [0.8, 0.6, 0.46]
INK = [0.12, 0.1, 0.1]
BOOT = [0.27, 0.18, 0.11]
TROUSER = [0.36, 0.31, 0.26]
TROUSER_BACK = [0.3, 0.26, 0.22]
LEATHER = [0.55, 0.36, 0.18]
WOOD = [0.5, 0.33, 0.17]
WHITE = [1, 1, 1]
GOLD = [1.0, 0.8, 0.2]
# upgrade levels of metal gear: bronze, iron, steel, gold
METAL = [[0.72, 0.5, 0.26], [0.58, 0.6, 0.64], [0.82, 0.86, 0.92], [1.0, 0.8, 0.22]]
METAL_DARK = [[0.5, 0.33, 0.16], [0.38, 0.4, 0.44], [0.55, 0.6, 0.68], [0.78, 0.55, 0.1]]


def r(v):
    """Rounds for stable, short output."""
    if isinstance(v, (list, tuple)):
        return [r(x) for x in v]
    f = round(float(v), 4)
    if f == int(f):
        return int(f)
    return f


def rgba(c, a=None):
    c = list(c)
    if a is not None:
        c = c[:3] + [a]
    return r(c)


# ---------------------------------------------------------------------------------------------------
# shapes


def stroke(a, b, width, color, tinted=False, round_caps=True):
    s = {"kind": "stroke", "from": r(a), "to": r(b), "width": r(width), "color": rgba(color)}
    if not round_caps:
        s["hasRoundCaps"] = False
    if tinted:
        s["isTeamTinted"] = True
    return s


def disc(centre, radius, color, tinted=False):
    s = {"kind": "disc", "centre": r(centre), "radius": r(radius), "color": rgba(color)}
    if tinted:
        s["isTeamTinted"] = True
    return s


def poly(points, color, tinted=False):
    s = {"kind": "polygon", "points": [r(p) for p in points], "color": rgba(color)}
    if tinted:
        s["isTeamTinted"] = True
    return s


def group(*shapes):
    """Shapes drawn in order; nested lists of shapes are flattened."""
    flat = []

    def add(s):
        if isinstance(s, list):
            for x in s:
                add(x)
        else:
            flat.append(s)

    add(list(shapes))
    return {"kind": "group", "shapes": flat}


def outline(points, width, color=INK):
    """Ink strokes around a closed polygon: the bold edge that keeps a figure readable when small."""
    return [stroke(points[i], points[(i + 1) % len(points)], width, color) for i in range(len(points))]


def inked(points, fill, width, tinted=False):
    return [poly(points, fill, tinted)] + outline(points, width)


def limb(length, width, color, tinted=False, ink=0.03):
    """A limb hanging from its joint: an ink stroke under a coloured one, so limbs read as outlined."""
    return group(stroke([0, 0], [0, -length], width + ink, INK), stroke([0, 0], [0, -length], width, color, tinted))


def arc_points(cx, cy, radius, a0, a1, n):
    return [[cx + radius * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + radius * math.sin(math.radians(a0 + (a1 - a0) * i / n))] for i in range(n + 1)]


def star(cx, cy, outer, inner, color, shadow=None):
    pts = []
    for i in range(10):
        rad = outer if i % 2 == 0 else inner
        a = math.radians(90 + 36 * i)
        pts.append([cx + rad * math.cos(a), cy + rad * math.sin(a)])
    shapes = []
    if shadow is not None:
        shapes.append(poly([[x + 0.03, y - 0.035] for x, y in pts], shadow))
    shapes.append(poly(pts, color))
    shapes += outline(pts, 0.02)
    return group(shapes)


# ---------------------------------------------------------------------------------------------------
# figure builder


class Figure:
    def __init__(self, name):
        self.name = name
        self.bones = []
        self.slots = []
        self.skins = {"default": {}}
        self.events = {"Hit": {}, "Mine": {}, "Sound": {"string": "FootstepGrass", "float": 1}}
        self.animations = {}
        self.bone_names = set()

    def bone(self, name, parent, x=0.0, y=0.0, length=0.0):
        b = {"name": name}
        if parent:
            assert parent in self.bone_names, (name, parent)
            b["parent"] = parent
        if length:
            b["length"] = r(length)
        if x:
            b["x"] = r(x)
        if y:
            b["y"] = r(y)
        self.bones.append(b)
        self.bone_names.add(name)

    def slot(self, name, bone, attachment=None):
        s = {"name": name, "bone": bone}
        if attachment:
            s["attachment"] = attachment
        self.slots.append(s)

    def att(self, slot, name, shape, skin="default"):
        assert any(s["name"] == slot for s in self.slots), slot
        self.skins.setdefault(skin, {}).setdefault(slot, {})[name] = shape

    def anim(self, name, duration, keys, events=(), attachments=(), loop=False, scale=1.0):
        """keys: [(time, pose, curve)], a pose maps bone -> angle, "bone.t" -> (x, y) translation or
        "slot.c" -> colour. A bone missing from a key keeps its previous value (0 before its first).
        With `loop` the first pose is repeated at `duration` so the loop closes. Translations are
        multiplied by `scale` (the same poses drive figures of other sizes)."""
        assert name not in self.animations, name
        keys = sorted(keys, key=lambda k: k[0])
        if loop:
            keys = keys + [(duration, keys[0][1], "linear")]
        channels = []
        for _, pose, _ in keys:
            for ch in pose:
                if ch not in channels:
                    channels.append(ch)
        bones = {}
        slots = {}
        for ch in channels:
            value = None
            out = []
            for t, pose, curve in keys:
                if ch in pose:
                    value = pose[ch]
                if value is None:
                    value = 0 if not ch.endswith(".t") else (0, 0)
                key = {"time": r(t)}
                if ch.endswith(".t"):
                    key["x"] = r(value[0] * scale)
                    key["y"] = r(value[1] * scale)
                elif ch.endswith(".c"):
                    key["color"] = rgba(value)
                else:
                    key["angle"] = r(value)
                c = CURVES[curve]
                if c != "linear":
                    key["curve"] = c
                out.append(key)
            if all({k: v for k, v in o.items() if k not in ("time", "curve")} ==
                   {k: v for k, v in out[0].items() if k not in ("time", "curve")} for o in out):
                out = [{k: v for k, v in out[0].items() if k != "curve"}]  # held all the way: one key
            if ch.endswith(".c"):
                slot = ch[:-2]
                slots.setdefault(slot, {})["color"] = out
                continue
            bone = ch[:-2] if ch.endswith(".t") else ch
            assert bone in self.bone_names, (self.name, name, bone)
            bones.setdefault(bone, {})["translate" if ch.endswith(".t") else "rotate"] = out
        for t, slot, attachment in attachments:
            slots.setdefault(slot, {}).setdefault("attachment", []).append({"time": r(t), "name": attachment})
        a = {"duration": r(duration), "bones": bones}
        if slots:
            for s in slots.values():
                if "attachment" in s:
                    s["attachment"].sort(key=lambda k: k["time"])
            a["slots"] = slots
        if events:
            evs = []
            for e in events:
                t, ename = e[0], e[1]
                ev = {"time": r(t), "name": ename}
                if len(e) > 2:
                    ev["string"] = e[2]
                if len(e) > 3:
                    ev["float"] = r(e[3])
                evs.append(ev)
            a["events"] = evs
        self.animations[name] = a

    def alias(self, name, original):
        """The same motion under another name (the battle code asks for both)."""
        self.animations[name] = json.loads(json.dumps(self.animations[original]))

    def document(self):
        return {"bones": self.bones, "slots": self.slots, "skins": self.skins, "events": self.events,
                "animations": self.animations}


CURVES = {
    "linear": "linear",
    "stepped": "stepped",
    "ease": [0.3, 0, 0.7, 1],       # smooth both ends: holds and breathing
    "in": [0.55, 0, 1, 1],          # slow start, fast end: the strike after a wind-up
    "out": [0, 0, 0.35, 1],         # fast start, slow end: anticipation and follow-through
    "snap": [0.7, 0, 1, 0.6],       # very late and hard: the impact frame
    "soft": [0.2, 0.1, 0.8, 0.9],   # nearly even, no dead stop: strides that flow through their keys
}


def steps(times, sound="FootstepGrass"):
    return [(t, "Sound", sound) for t in times]


# ---------------------------------------------------------------------------------------------------
# humanoid body (shared by the swordsman, archer, spearman, mage, healer and miner)

H = {  # proportions, world units at scale 1
    "hip": 0.8, "thigh": 0.4, "shin": 0.36, "upper": 0.3, "fore": 0.27, "shoulder": 0.42, "neck": 0.5,
    "head": 0.155,
}


def humanoid_bones(f, k=1.0, wide=1.0):
    f.bone("root", None)
    f.bone("hip", "root", 0, H["hip"] * k)
    f.bone("legBack1", "hip", -0.03 * k * wide, 0, H["thigh"] * k)
    f.bone("legBack2", "legBack1", 0, -H["thigh"] * k, H["shin"] * k)
    f.bone("footBack", "legBack2", 0, -H["shin"] * k, 0.12 * k)
    f.bone("legFront1", "hip", 0.03 * k * wide, 0, H["thigh"] * k)
    f.bone("legFront2", "legFront1", 0, -H["thigh"] * k, H["shin"] * k)
    f.bone("footFront", "legFront2", 0, -H["shin"] * k, 0.12 * k)
    f.bone("torso", "hip", 0, 0, H["neck"] * k)
    f.bone("head", "torso", 0.02 * k, H["neck"] * k, 0.3 * k)
    f.bone("bone3", "torso", 0, H["shoulder"] * k)
    f.bone("backarm1", "bone3", -0.04 * k * wide, 0, H["upper"] * k)
    f.bone("backarm2", "backarm1", 0, -H["upper"] * k, H["fore"] * k)
    f.bone("backarm3", "backarm2", 0, -H["fore"] * k, 0.06 * k)
    f.bone("minerarm1", "bone3", 0.03 * k * wide, 0, H["upper"] * k)
    f.bone("minerarm2", "minerarm1", 0, -H["upper"] * k, H["fore"] * k)
    f.bone("minerarm4", "minerarm2", 0, -H["fore"] * k, 0.06 * k)
    f.bone("weapon", "minerarm4", 0, -0.02 * k, 0.6 * k)


def humanoid_slots(f):
    # back to front
    for name, bone, att in [
        ("shadow", "root", "shadow"),
        ("root", "root", None),
        ("Quiver1", "torso", None),
        ("backarm1", "backarm1", "backarm1"),
        ("backarm2", "backarm2", "backarm2"),
        ("backarm3", "backarm3", "backhand"),
        ("legBack1", "legBack1", "thighBack"),
        ("legBack2", "legBack2", "shinBack"),
        ("footBack", "footBack", "bootBack"),
        ("legFront1", "legFront1", "thigh"),
        ("legFront2", "legFront2", "shin"),
        ("footFront", "footFront", "boot"),
        ("torso", "torso", "tunic"),
        ("bag", "torso", None),
        ("head", "head", "head"),
        ("helm", "head", None),
        ("Arrow1", "backarm3", None),
        ("Swoosh", "weapon", None),
        ("weapon", "weapon", None),
        ("minerarm1", "minerarm1", "sleeve"),
        ("minerarm2", "minerarm2", "forearm"),
        ("minerarm4", "minerarm4", "hand"),
    ]:
        f.slot(name, bone, att)


def ellipse(cx, cy, rx, ry, n=14):
    return [[cx + rx * math.cos(2 * math.pi * i / n), cy + ry * math.sin(2 * math.pi * i / n)] for i in range(n)]


def ground_marker(rx, ry, color):
    """The selection mark on the ground under a controlled unit: a glowing ring around its feet, drawn
    behind the legs, so it never covers the floating star above the head."""
    ring = ellipse(0, 0, rx, ry, n=28)
    return group(poly(ring, list(color[:3]) + [0.22]),
                 outline(ring, 0.05, [0, 0, 0, 0.35]),
                 outline(ring, 0.03, color))


def humanoid_body(f):
    ink = 0.035
    f.att("shadow", "shadow", poly(ellipse(0, 0.0, 0.32, 0.06), [0, 0, 0, 0.28]))
    f.att("root", "Starwdropshadow", ground_marker(0.46, 0.1, GOLD))
    f.att("root", "StarEnemy", ground_marker(0.46, 0.1, [0.92, 0.16, 0.12]))
    f.att("legBack1", "thighBack", limb(H["thigh"], 0.15, TROUSER_BACK, ink=ink))
    f.att("legBack2", "shinBack", limb(H["shin"], 0.13, TROUSER_BACK, ink=ink))
    f.att("footBack", "bootBack", group(stroke([-0.03, -0.02], [0.12, -0.03], 0.12, INK),
                                        stroke([-0.03, -0.02], [0.12, -0.03], 0.09, BOOT)))
    f.att("legFront1", "thigh", limb(H["thigh"], 0.15, TROUSER, ink=ink))
    f.att("legFront2", "shin", limb(H["shin"], 0.13, TROUSER, ink=ink))
    f.att("footFront", "boot", group(stroke([-0.03, -0.02], [0.12, -0.03], 0.12, INK),
                                     stroke([-0.03, -0.02], [0.12, -0.03], 0.09, BOOT)))
    # arms: upper arm in the team's colour (sleeve), forearm and hand bare
    f.att("backarm1", "backarm1", limb(H["upper"], 0.12, [0.8, 0.8, 0.8], tinted=True, ink=ink))
    f.att("backarm2", "backarm2", limb(H["fore"], 0.1, SKIN_DARK, ink=ink))
    f.att("backarm3", "backhand", group(disc([0, -0.02], 0.075, INK), disc([0, -0.02], 0.058, SKIN_DARK)))
    f.att("minerarm1", "sleeve", limb(H["upper"], 0.12, [0.8, 0.8, 0.8], tinted=True, ink=ink))
    f.att("minerarm2", "forearm", limb(H["fore"], 0.1, SKIN, ink=ink))
    f.att("minerarm4", "hand", group(disc([0, -0.02], 0.075, INK), disc([0, -0.02], 0.058, SKIN)))
    tunic = [[-0.17, -0.24], [0.19, -0.24], [0.16, 0.47], [-0.14, 0.47]]
    f.att("torso", "tunic", group(inked(tunic, [0.8, 0.8, 0.8], ink, tinted=True),
                                  stroke([-0.16, 0.0], [0.18, 0.0], 0.06, LEATHER),
                                  disc([0.05, 0.0], 0.035, GOLD)))
    f.att("head", "head", group(disc([0.02, 0.15], H["head"] + 0.02, INK), disc([0.02, 0.15], H["head"], SKIN),
                                disc([0.1, 0.18], 0.024, INK), stroke([0.16, 0.12], [0.19, 0.1], 0.04, SKIN_DARK)))


def humanoid_kind_skins(f):
    """Kinds that are not soldiers wear a skin that replaces the tunic (and the mage's head)."""
    ink = 0.035
    robe = [[-0.2, -0.7], [0.24, -0.7], [0.15, 0.47], [-0.14, 0.47]]
    f.att("torso", "tunic", group(inked(robe, [0.8, 0.8, 0.8], ink, tinted=True),
                                  stroke([-0.14, 0.02], [0.17, 0.02], 0.05, [0.25, 0.2, 0.35]),
                                  poly([[0.0, 0.47], [0.06, 0.2], [0.12, 0.47]], [0.95, 0.85, 0.4])),
          skin="Zavazezo")
    f.att("head", "head", group(disc([0.02, 0.15], H["head"] + 0.02, INK), disc([0.02, 0.15], H["head"], SKIN),
                                disc([0.1, 0.18], 0.024, INK),
                                poly([[-0.04, 0.02], [0.14, -0.12], [0.06, 0.04]], [0.85, 0.85, 0.88])),  # beard
          skin="Zavazezo")
    f.att("torso", "tunic", group(inked(robe, [0.96, 0.95, 0.9], ink),
                                  stroke([0.12, 0.45], [-0.1, -0.2], 0.09, [0.8, 0.8, 0.8], tinted=True),  # sash
                                  stroke([-0.14, 0.02], [0.17, 0.02], 0.05, GOLD)),
          skin="Zezaz")
    apron = [[-0.17, -0.24], [0.19, -0.24], [0.16, 0.47], [-0.14, 0.47]]
    f.att("torso", "tunic", group(inked(apron, [0.8, 0.8, 0.8], ink, tinted=True),
                                  poly([[0.02, -0.2], [0.19, -0.2], [0.16, 0.3], [0.04, 0.3]], LEATHER),
                                  stroke([-0.16, 0.0], [0.18, 0.0], 0.06, [0.3, 0.2, 0.12])),
          skin="Miner")


def humanoid_gear(f):
    ink = 0.03
    # swords by "ruriduzuze_sword" level: longer, wider, brighter
    for n in range(1, 5):
        m, md = METAL[n - 1], METAL_DARK[n - 1]
        length = 0.5 + 0.07 * n
        w = 0.055 + 0.01 * n
        blade = [[0.1, -w / 2], [0.1 + length, -w / 2], [0.1 + length + 0.09, 0], [0.1 + length, w / 2], [0.1, w / 2]]
        f.att("weapon", f"sword{n}", group(
            inked(blade, m, ink),
            stroke([0.14, 0], [0.06 + length, 0], 0.015, md),
            stroke([0.1, -0.09 - 0.01 * n], [0.1, 0.09 + 0.01 * n], 0.05, INK),
            stroke([0.1, -0.08 - 0.01 * n], [0.1, 0.08 + 0.01 * n], 0.032, md if n < 4 else GOLD),
            stroke([-0.06, 0], [0.08, 0], 0.05, LEATHER),
            disc([-0.08, 0], 0.035, md)))
    # the Zovuvazi's short sword drawn after the spear is thrown
    f.att("weapon", "spearsword", group(
        inked([[0.08, -0.03], [0.5, -0.03], [0.58, 0], [0.5, 0.03], [0.08, 0.03]], METAL[1], ink),
        stroke([0.08, -0.08], [0.08, 0.08], 0.04, METAL_DARK[1]), stroke([-0.05, 0], [0.07, 0], 0.045, LEATHER)))
    # pickaxes by "miner_pickaxe" level
    for n in range(1, 4):
        m = METAL[n - 1]
        # the head crosses the end of the handle and bows away from the hand
        head = arc_points(0.3, 0, 0.34, -40 - 3 * n, 40 + 3 * n, 8)
        f.att("weapon", f"pickaxe{n}", group(
            stroke([-0.12, 0], [0.66, 0], 0.07, INK), stroke([-0.12, 0], [0.66, 0], 0.048, WOOD),
            [stroke(head[i], head[i + 1], 0.075 + 0.01 * n, INK) for i in range(len(head) - 1)],
            [stroke(head[i], head[i + 1], 0.05 + 0.01 * n, m) for i in range(len(head) - 1)]))
    # spears by "zovuvazi_spear" level
    for n in range(1, 4):
        m = METAL[n]
        tip = [[1.05, -0.05 - 0.008 * n], [1.25 + 0.03 * n, 0], [1.05, 0.05 + 0.008 * n]]
        f.att("weapon", f"spear{n}", group(
            stroke([-0.5, 0], [1.08, 0], 0.065, INK), stroke([-0.5, 0], [1.08, 0], 0.042, WOOD),
            inked(tip, m, ink), stroke([1.0, 0], [1.07, 0], 0.07, METAL_DARK[n])))
    # bows by "dudidari_arrow" look; upright while the bow hand's bones add up to 0 degrees
    for n in range(1, 4):
        m = [WOOD, [0.35, 0.22, 0.12], [0.3, 0.3, 0.34]][n - 1]
        pts = arc_points(-0.32, 0, 0.55, -52, 52, 8)
        f.att("weapon", f"bow{n}", group(
            stroke(pts[0], pts[-1], 0.014, [0.95, 0.95, 0.9]),
            [stroke(pts[i], pts[i + 1], 0.07, INK) for i in range(len(pts) - 1)],
            [stroke(pts[i], pts[i + 1], 0.045, m) for i in range(len(pts) - 1)],
            disc(pts[0], 0.03, GOLD if n == 3 else LEATHER), disc(pts[-1], 0.03, GOLD if n == 3 else LEATHER)))
    # mage staffs by "zavazezo_stun" level, healer staff
    for n in range(1, 4):
        gem = [[0.45, 0.65, 1.0], [0.6, 0.45, 1.0], [1.0, 0.35, 0.7]][n - 1]
        f.att("weapon", f"staff{n}", group(
            stroke([-0.45, 0], [0.8, 0], 0.07, INK), stroke([-0.45, 0], [0.8, 0], 0.048, WOOD),
            disc([0.86, 0], 0.1 + 0.015 * n, INK), disc([0.86, 0], 0.085 + 0.015 * n, gem),
            disc([0.83, 0.03], 0.03, [1, 1, 1, 0.8])))
    f.att("weapon", "healstaff", group(
        stroke([-0.45, 0], [0.8, 0], 0.07, INK), stroke([-0.45, 0], [0.8, 0], 0.048, [0.85, 0.75, 0.5]),
        stroke([0.8, -0.1], [0.8, 0.1], 0.06, GOLD), stroke([0.72, 0], [0.95, 0], 0.06, GOLD),
        disc([0.8, 0], 0.04, [0.5, 1.0, 0.6])))
    # helmets: "helm0".."helm3" (Ruriduzuze and castle archers), spearman crests, mage hats, caps
    for n in range(0, 4):
        m = [LEATHER] + METAL[1:]
        cap = arc_points(0.02, 0.15, 0.185, -10, 190, 10)
        shapes = [inked(cap, m[n] if n else LEATHER, 0.03)]
        if n >= 1:
            shapes.append(stroke([0.17, 0.16], [0.19, 0.02], 0.045, METAL_DARK[n]))  # nose guard
        if n >= 2:
            shapes.append(stroke([-0.1, 0.3], [0.12, 0.36], 0.06, [0.85, 0.15, 0.12]))  # crest
        if n == 3:
            shapes.append(poly([[-0.05, 0.33], [0.02, 0.5], [0.09, 0.33]], GOLD))
        f.att("helm", f"helm{n}", group(shapes))
    for n in range(0, 4):
        cap = arc_points(0.02, 0.15, 0.19, -15, 195, 10)
        crest = [[-0.12, 0.3], [-0.02, 0.42 + 0.03 * n], [0.12, 0.36]]
        f.att("helm", f"spearhelm{n}", group(
            inked(cap, METAL[min(n, 3)], 0.03), inked(crest, [0.8, 0.8, 0.8], 0.025, tinted=True),
            stroke([-0.16, 0.1], [-0.18, -0.04], 0.05, METAL_DARK[min(n, 3)])))
    for n in range(0, 4):
        hat = [[-0.2, 0.22], [0.24, 0.22], [0.04 - 0.02 * n, 0.62 + 0.05 * n]]
        f.att("helm", f"magehat{n}", group(
            inked(hat, [0.8, 0.8, 0.8], 0.03, tinted=True), stroke([-0.22, 0.22], [0.26, 0.22], 0.06, [0.25, 0.2, 0.35]),
            [disc([0.04, 0.38 + 0.08 * i], 0.025, GOLD) for i in range(n)]))
    f.att("helm", "healerhood", group(inked(arc_points(0.0, 0.14, 0.2, 40, 250, 9), [0.96, 0.95, 0.9], 0.03)))
    f.att("helm", "minercap", group(inked(arc_points(0.02, 0.16, 0.175, -5, 185, 9), [0.75, 0.6, 0.2], 0.03),
                                    disc([0.17, 0.24], 0.04, [1, 0.95, 0.6])))
    f.att("helm", "archerhood", group(inked([[-0.18, 0.06], [-0.12, 0.3], [0.04, 0.36], [0.2, 0.24], [0.16, 0.3],
                                             [0.0, 0.42], [-0.22, 0.3]], [0.8, 0.8, 0.8], 0.03, tinted=True)))
    # bags by "miner_bag" level: bigger, fuller
    for n in range(1, 4):
        s = 0.14 + 0.035 * n
        sack = ellipse(-0.2 - 0.02 * n, 0.2, s * 0.8, s)
        shapes = [inked(sack, [0.72, 0.6, 0.4], 0.03), stroke([-0.08, 0.44], [0.1, -0.1], 0.04, LEATHER)]
        shapes += [disc([-0.22 - 0.02 * n + 0.07 * i, 0.2 + s * 0.8], 0.04, GOLD) for i in range(n)]
        f.att("bag", f"bag{n}", group(shapes))
    # quivers by "dudidari_arrow" (and castle archer) level, on the back
    for n in range(1, 4):
        tube = [[-0.3, 0.1], [-0.18, 0.05], [-0.02, 0.56], [-0.14, 0.6]]
        fl = [[0.85, 0.2, 0.15], [0.2, 0.55, 0.9], [1.0, 0.8, 0.2]][n - 1]
        f.att("Quiver1", f"quiver{n}", group(
            [stroke([-0.1 + 0.03 * i, 0.5], [-0.02 + 0.04 * i, 0.72], 0.04, fl) for i in range(n + 1)],
            inked(tube, [LEATHER, [0.4, 0.25, 0.15], [0.3, 0.3, 0.36]][n - 1], 0.03)))
    # the nocked arrow (held by the string hand, pointing along +x) and the Zovuvazi's shields
    for n in range(1, 4):
        fl = [[0.85, 0.2, 0.15], [0.2, 0.55, 0.9], [1.0, 0.8, 0.2]][n - 1]
        f.att("Arrow1", f"arrow{n}", group(
            stroke([-0.04, 0], [0.72, 0], 0.035, INK), stroke([-0.04, 0], [0.72, 0], 0.02, WOOD),
            poly([[0.7, -0.04], [0.82, 0], [0.7, 0.04]], METAL[n]),
            poly([[-0.05, 0], [0.06, 0], [0.02, 0.05], [-0.08, 0.05]], fl)))
    for n in range(1, 4):
        s = 0.3 + 0.03 * n
        face = [[0.04, -s], [0.1, -s * 0.9], [0.12, s * 0.9], [0.06, s], [-0.04, s * 0.95], [-0.06, -s * 0.95]]
        shapes = [inked(face, [0.8, 0.8, 0.8], 0.04, tinted=True),
                  stroke([0.03, -s * 0.85], [0.05, s * 0.85], 0.03, METAL_DARK[n])]
        if n >= 2:
            shapes.append(disc([0.04, 0], 0.06 + 0.01 * n, METAL[n]))
        if n == 3:
            shapes += outline(face, 0.02, GOLD)
        f.att("Arrow1", f"shield{n}", group(shapes))
    # weapon trail: a fading crescent behind a downward swing, in the weapon bone's space
    outer = arc_points(0, 0, 0.8, 0, 60, 8)
    inner = arc_points(0, 0, 0.3, 60, 0, 6)
    f.att("Swoosh", "swoosh", group(poly(outer + inner, [1, 1, 1, 0.35]),
                                    [stroke(outer[i], outer[i + 1], 0.04, [1, 1, 1, 0.6]) for i in range(len(outer) - 1)]))


# ---------------------------------------------------------------------------------------------------
# poses (shared bone names)

# relaxed stance with the weapon up and forward
STAND = {"torso": -3, "head": 2, "bone3": 0,
         "minerarm1": 22, "minerarm2": 48, "minerarm4": 0, "weapon": -10,
         "backarm1": -8, "backarm2": 30, "backarm3": 0,
         "legFront1": 12, "legFront2": -8, "footFront": 0, "legBack1": -10, "legBack2": -4, "footBack": 0,
         "hip.t": (0, 0), "root": 0, "root.t": (0, 0)}


def shield(a1, a2, tilt=0):
    """Back-arm angles that keep the shield (or the string hand's arrow) upright: the hand undoes the arm."""
    return {"backarm1": a1, "backarm2": a2, "backarm3": -(a1 + a2) + tilt}


def P(**changes):
    """The stand pose with some bones changed (keyword names cannot hold dots: hip_t for hip.t)."""
    pose = dict(STAND)
    for k, v in changes.items():
        pose[k.replace("_t", ".t").replace("_c", ".c")] = v
    return pose


def run_cycle(f, name, duration, stride, lean, arm_swing, lift, bob, scale=1.0, sound="FootstepGrass",
              weapon_arm=(15, 55), loop_steps=True, only_legs=False, backwards=False):
    """A two-step loop: contact, passing, contact with the other foot, passing. Footstep sounds on contacts."""
    s = -1 if backwards else 1
    half = duration / 2
    q = duration / 4

    def pose(phase):
        # phase 0: front foot forward on contact; phase 1: passing with the back leg lifted
        front = [s * stride, 0, -s * stride * 0.8, 0][phase]
        back = [-s * stride * 0.8, 0, s * stride, 0][phase]
        fknee = [-6, -20, -35, -lift][phase]
        bknee = [-35, -lift, -6, -20][phase]
        p = {"legFront1": front + (lift * 0.4 if phase == 3 else 0), "legFront2": fknee,
             "legBack1": back + (lift * 0.4 if phase == 1 else 0), "legBack2": bknee,
             "footFront": [8, 0, -10, 0][phase], "footBack": [-10, 0, 8, 0][phase],
             "hip.t": (0, [-bob, bob, -bob, bob][phase]), "torso": lean, "head": -lean * 0.5}
        if not only_legs:
            swing = [-arm_swing, 0, arm_swing, 0][phase]
            p.update({"backarm1": swing, "backarm2": 55, "backarm3": 0,
                      "minerarm1": weapon_arm[0] - swing * 0.4, "minerarm2": weapon_arm[1], "weapon": -15})
        return p

    keys = [(0, pose(0), "soft"), (q, pose(1), "soft"), (half, pose(2), "soft"), (3 * q, pose(3), "soft")]
    events = steps([0, half], sound) if loop_steps else []
    f.anim(name, duration, keys, events=events, loop=True, scale=scale)


def humanoid_animations(f, scale=1.0):
    A = f.anim
    # stands (loops): breathing, weight on the back foot
    A("Stand", 1.6, [(0, P(), "ease"), (0.8, P(torso=-5, head=4, minerarm1=24, hip_t=(0, -0.012)), "ease")],
      loop=True, scale=scale)
    A("Stand2", 2.0, [(0, P(torso=-1, legFront1=18, legBack1=-14, weapon=5, minerarm1=15), "ease"),
                      (1.0, P(torso=-3, legFront1=18, legBack1=-14, weapon=0, minerarm1=18, head=-2,
                              hip_t=(0, -0.015)), "ease")], loop=True, scale=scale)
    # runs (loops) with footsteps
    run_cycle(f, "Run", 0.6, 34, -10, 32, 75, 0.03, scale)
    run_cycle(f, "Run2", 0.52, 40, -18, 40, 85, 0.035, scale, weapon_arm=(55, 20))
    # attacks: wind-up, strike ("Hit"), follow-through, back to the stance
    A("Attack1", 0.7, [
        (0, P(), "out"),
        (0.24, P(torso=10, head=6, minerarm1=165, minerarm2=35, weapon=25, backarm1=40, backarm2=60,
                 legFront1=22, legBack1=-18, hip_t=(0, 0.01)), "in"),
        (0.36, P(torso=-16, head=-6, minerarm1=40, minerarm2=8, weapon=-28, backarm1=-35, backarm2=40,
                 legFront1=30, legFront2=-20, legBack1=-24, hip_t=(0.05, -0.04)), "ease"),
        (0.5, P(torso=-14, minerarm1=30, minerarm2=10, weapon=-35, legFront1=30, legFront2=-20, legBack1=-24,
                hip_t=(0.05, -0.04)), "ease"),
        (0.7, P(), "linear")],
      events=[(0.36, "Hit")], attachments=[(0, "Swoosh", None), (0.27, "Swoosh", "swoosh"), (0.44, "Swoosh", None)],
      scale=scale)
    A("Attack2", 0.65, [
        (0, P(), "out"),
        (0.22, P(torso=6, minerarm1=-45, minerarm2=70, weapon=70, backarm1=35, legFront1=20, legBack1=-16), "in"),
        (0.32, P(torso=-12, minerarm1=100, minerarm2=4, weapon=-100, backarm1=-30, legFront1=28, legBack1=-22,
                 hip_t=(0.04, -0.03)), "ease"),
        (0.46, P(torso=-10, minerarm1=110, minerarm2=4, weapon=-115, backarm1=-30, legFront1=28, legBack1=-22,
                 hip_t=(0.04, -0.03)), "ease"),
        (0.65, P(), "linear")],
      events=[(0.32, "Hit")], attachments=[(0, "Swoosh", None), (0.25, "Swoosh", "swoosh"), (0.4, "Swoosh", None)],
      scale=scale)
    A("Attack3", 0.6, [
        (0, P(), "out"),
        (0.2, P(torso=4, minerarm1=-25, minerarm2=110, weapon=-85, legFront1=5, legBack1=-5), "in"),
        (0.3, P(torso=-14, minerarm1=82, minerarm2=6, weapon=-88, backarm1=-40, legFront1=40, legFront2=-10,
                legBack1=-32, legBack2=-10, hip_t=(0.1, -0.05)), "ease"),
        (0.42, P(torso=-12, minerarm1=80, minerarm2=6, weapon=-86, backarm1=-40, legFront1=40, legFront2=-10,
                 legBack1=-32, legBack2=-10, hip_t=(0.1, -0.05)), "ease"),
        (0.6, P(), "linear")],
      events=[(0.3, "Hit")], scale=scale)
    # second line: a high poke over the heads of the front row
    A("Attack-SecondLine", 0.7, [
        (0, P(), "out"),
        (0.26, P(torso=6, minerarm1=150, minerarm2=60, weapon=-185, backarm1=20, legFront1=16, legBack1=-14,
                 hip_t=(0, 0.02)), "in"),
        (0.36, P(torso=-8, minerarm1=128, minerarm2=2, weapon=-150, backarm1=-30, legFront1=24, legBack1=-20,
                 hip_t=(0.04, 0.05), footBack=-25), "ease"),
        (0.5, P(torso=-8, minerarm1=126, minerarm2=2, weapon=-148, legFront1=24, legBack1=-20, hip_t=(0.04, 0.05),
                footBack=-25), "ease"),
        (0.7, P(), "linear")],
      events=[(0.36, "Hit")], scale=scale)
    # guard (track 1, arms only; holds): shield arm across the body, weapon ready
    A("Block", 1.0, [
        (0, {**shield(78, 42), "minerarm1": 62, "minerarm2": 75, "weapon": -50}, "ease"),
        (0.5, {**shield(80, 40), "minerarm1": 64, "minerarm2": 73, "weapon": -48},
         "ease")], loop=True, scale=scale)
    A("Guard", 1.0, [
        (0, {**shield(95, 20, 8), "minerarm1": 150, "minerarm2": 45, "weapon": -140},
         "ease"),
        (0.5, {**shield(97, 18, 8), "minerarm1": 152, "minerarm2": 45, "weapon": -138},
         "ease")], loop=True, scale=scale)
    BRACED = P(torso=-9, head=6, legFront1=28, legFront2=-28, legBack1=-22, legBack2=-18, footBack=12,
               hip_t=(0, -0.06))
    A("Stand-Blocking", 1.2, [(0, BRACED, "ease"), (0.6, dict(BRACED, **{"hip.t": (0, -0.07), "torso": -10}), "ease")],
      loop=True, scale=scale)
    run_cycle(f, "Run-Blocking", 0.75, 20, -8, 8, 45, 0.015, scale, weapon_arm=(60, 70))
    A("Block-Attack", 0.6, [
        (0, P(backarm1=80, backarm2=40, backarm3=-120, minerarm1=30, minerarm2=100, weapon=-130), "out"),
        (0.18, P(backarm1=80, backarm2=40, backarm3=-120, minerarm1=-10, minerarm2=110, weapon=-100, torso=4), "in"),
        (0.28, P(backarm1=84, backarm2=36, backarm3=-120, minerarm1=75, minerarm2=10, weapon=-85, torso=-10,
                 legFront1=30, legBack1=-24, hip_t=(0.06, -0.04)), "ease"),
        (0.6, P(backarm1=80, backarm2=40, backarm3=-120, minerarm1=30, minerarm2=100, weapon=-130), "linear")],
      events=[(0.28, "Hit")], scale=scale)
    # jump attacks: crouch, leap with the blade raised, strike on landing ("Hit")
    A("Jump-Attack", 0.9, [
        (0, P(), "out"),
        (0.14, P(torso=-18, legFront1=50, legFront2=-70, legBack1=10, legBack2=-60, hip_t=(0, -0.14),
                 minerarm1=-30, minerarm2=60), "out"),
        (0.34, P(torso=8, legFront1=55, legFront2=-80, legBack1=-10, legBack2=-90, root_t=(0.25, 0.5),
                 minerarm1=170, minerarm2=30, weapon=30, backarm1=120), "in"),
        (0.52, P(torso=-25, legFront1=45, legFront2=-50, legBack1=-30, legBack2=-40, root_t=(0.55, 0),
                 hip_t=(0, -0.1), minerarm1=30, minerarm2=5, weapon=-40, backarm1=-50), "ease"),
        (0.7, P(torso=-20, legFront1=40, legFront2=-45, legBack1=-28, legBack2=-30, root_t=(0.55, 0),
                hip_t=(0, -0.08), minerarm1=25, minerarm2=8, weapon=-40), "ease"),
        (0.9, P(root_t=(0.55, 0)), "linear")],
      events=[(0.52, "Hit")], attachments=[(0, "Swoosh", None), (0.42, "Swoosh", "swoosh"), (0.6, "Swoosh", None)],
      scale=scale)
    A("Jump-Attack2", 0.95, [
        (0, P(), "out"),
        (0.16, P(torso=-20, legFront1=45, legFront2=-70, legBack1=5, legBack2=-60, hip_t=(0, -0.15),
                 minerarm1=-20, minerarm2=100, weapon=-80), "out"),
        (0.38, P(torso=-5, legFront1=70, legFront2=-30, legBack1=-40, legBack2=-70, root_t=(0.35, 0.4),
                 minerarm1=-30, minerarm2=110, weapon=-80), "in"),
        (0.55, P(torso=-20, legFront1=45, legFront2=-40, legBack1=-35, legBack2=-20, root_t=(0.7, 0),
                 hip_t=(0, -0.08), minerarm1=85, minerarm2=4, weapon=-88), "ease"),
        (0.95, P(root_t=(0.7, 0)), "linear")],
      events=[(0.55, "Hit")], scale=scale)
    # knocked down and back up: lying still until 0.8 s, standing again by the end
    A("Fall", 1.4, [
        (0, P(), "out"),
        (0.12, P(torso=20, head=20, root=10, minerarm1=120, backarm1=110, legFront1=30), "in"),
        (0.34, P(root=86, root_t=(-0.45, 0.16), torso=5, head=10, minerarm1=150, minerarm2=20, backarm1=140,
                 legFront1=20, legFront2=-10, legBack1=5), "out"),
        (0.8, P(root=88, root_t=(-0.5, 0.16), torso=0, head=-5, minerarm1=160, minerarm2=10, backarm1=150,
                legFront1=15, legFront2=-5, legBack1=0), "ease"),
        (1.05, P(root=20, root_t=(-0.45, 0.0), torso=-40, head=-10, legFront1=80, legFront2=-120, legBack1=20,
                 legBack2=-100, hip_t=(0, -0.3), minerarm1=60, backarm1=40), "ease"),
        (1.4, P(root_t=(-0.45, 0)), "linear")], scale=scale)
    # deaths: the body stays down at the end
    def death(name, fall_dir, push, extra=None, head_snap=0.0, duration=1.0, at=0.12):
        hit = P(torso=18 * fall_dir, head=head_snap or 12 * fall_dir, minerarm1=90, backarm1=70 * fall_dir,
                root=6 * fall_dir)
        down = P(root=88 * fall_dir, root_t=(-push * fall_dir, 0.15), torso=4 * fall_dir, head=8 * fall_dir,
                 minerarm1=150 if fall_dir > 0 else 20, minerarm2=20, backarm1=150 if fall_dir > 0 else -30,
                 legFront1=25, legFront2=-20, legBack1=-5, legBack2=-10)
        if extra:
            down.update(extra)
        settle = dict(down)
        settle["root.t"] = (-push * fall_dir * 1.05, 0.14)
        A(name, duration, [(0, P(), "out"), (at, hit, "in"), (duration * 0.55, down, "out"), (duration, settle, "linear")],
          scale=scale)

    death("Death", 1, 0.5)
    death("Death2", -1, 0.1, extra={"legFront2": -60, "legBack2": -50})
    A("Death3", 1.2, [
        (0, P(), "out"),
        (0.2, P(torso=-30, head=-20, legFront1=60, legFront2=-110, legBack1=-10, legBack2=-100, hip_t=(0, -0.3),
                minerarm1=40, backarm1=-20), "in"),
        (0.45, P(torso=-55, head=-25, legFront1=90, legFront2=-150, legBack1=70, legBack2=-150, hip_t=(0.05, -0.52),
                 minerarm1=10, minerarm2=10, backarm1=-10), "out"),
        (0.8, P(root=-84, root_t=(0.55, 0.14), torso=-10, head=-5, legFront1=30, legFront2=-40, legBack1=10,
                legBack2=-30, minerarm1=0, backarm1=-20), "ease"),
        (1.2, P(root=-86, root_t=(0.58, 0.14), torso=-8, head=-2, legFront1=28, legFront2=-38, legBack1=10,
                legBack2=-30, minerarm1=0, backarm1=-20), "linear")], scale=scale)
    # head shots: the head snaps, the body drops at once; spear hits knock it farther back
    death("Death-Headshot", 1, 0.55, head_snap=45, duration=0.8, at=0.06)
    death("Death-Headshot-Forward", -1, 0.15, head_snap=-45, duration=0.8, at=0.06)
    death("Death-Headshot-Spear", 1, 0.9, head_snap=40, duration=0.85, at=0.06)
    death("Death-Headshot-Zovuvazi-Spear", 1, 1.2, head_snap=50, duration=0.9, at=0.05)
    death("Death-Headshot-Forward-Spear", -1, 0.5, head_snap=-50, duration=0.85, at=0.06)
    # cheering (loop): weapon punched up, little hops
    A("Cheering", 0.8, [
        (0, P(minerarm1=175, minerarm2=10, weapon=-95, backarm1=160, backarm2=20, head=12, torso=5), "out"),
        (0.2, P(minerarm1=160, minerarm2=30, weapon=-100, backarm1=150, backarm2=30, head=15, torso=6,
                root_t=(0, 0.08), legFront1=20, legFront2=-30, legBack1=-5, legBack2=-30), "in"),
        (0.4, P(minerarm1=175, minerarm2=10, weapon=-95, backarm1=160, backarm2=20, head=12, torso=5), "out")],
      loop=True, scale=scale)
    # idles: played now and then while nothing is near; each ends in the stance
    A("Idle", 2.4, [
        (0, P(), "ease"), (0.5, P(head=22, torso=2), "ease"), (1.1, P(head=22, torso=2), "ease"),
        (1.6, P(head=-14, torso=-4), "ease"), (2.0, P(head=-14, torso=-4), "ease"), (2.4, P(), "linear")],
      scale=scale)
    A("Idle2", 2.2, [
        (0, P(), "ease"),
        (0.5, P(backarm1=150, backarm2=120, head=-10, legFront1=5, legBack1=-5), "ease"),
        (0.7, P(backarm1=150, backarm2=135, head=-12), "ease"), (0.9, P(backarm1=150, backarm2=118, head=-10), "ease"),
        (1.1, P(backarm1=150, backarm2=135, head=-12), "ease"), (1.6, P(), "ease"), (2.2, P(), "linear")],
      events=steps([1.7]), scale=scale)
    # picked by the player: a salute with the weapon, then back to the stance
    A("Control-Unit1", 0.8, [
        (0, P(), "out"), (0.2, P(minerarm1=70, minerarm2=100, weapon=-80, torso=4, head=8, hip_t=(0, 0.02)), "ease"),
        (0.5, P(minerarm1=72, minerarm2=100, weapon=-78, torso=4, head=-6, hip_t=(0, 0.02)), "ease"),
        (0.8, P(), "linear")], scale=scale)
    f.alias("UnitSelected", "Control-Unit1")


def miner_animations(f):
    A = f.anim
    # two-handed pickaxe swings; "Mine" as the head strikes the rock, a shuffle of the feet before it
    TWO = dict(backarm3=0)
    A("Mine1", 0.9, [
        (0, P(minerarm1=30, minerarm2=40, weapon=0, backarm1=30, backarm2=40, **TWO), "out"),
        (0.3, P(torso=12, head=6, minerarm1=185, minerarm2=30, weapon=-10, backarm1=175, backarm2=40,
                legFront1=22, legBack1=-16, hip_t=(0, 0.02)), "in"),
        (0.48, P(torso=-28, head=-10, minerarm1=55, minerarm2=5, weapon=-35, backarm1=50, backarm2=10,
                 legFront1=26, legFront2=-24, legBack1=-22, hip_t=(0.03, -0.06)), "ease"),
        (0.62, P(torso=-26, minerarm1=50, minerarm2=8, weapon=-30, backarm1=46, backarm2=12, legFront1=26,
                 legFront2=-24, legBack1=-22, hip_t=(0.03, -0.06)), "ease"),
        (0.9, P(minerarm1=30, minerarm2=40, weapon=0, backarm1=30, backarm2=40), "linear")],
      events=[(0.1, "Sound", "Step"), (0.48, "Mine")])
    A("Mine2", 0.85, [
        (0, P(minerarm1=20, minerarm2=40, weapon=10, backarm1=20, backarm2=40), "out"),
        (0.28, P(torso=8, minerarm1=-60, minerarm2=80, weapon=40, backarm1=-50, backarm2=80, legFront1=20,
                 legBack1=-15), "in"),
        (0.45, P(torso=-20, minerarm1=75, minerarm2=5, weapon=-70, backarm1=70, backarm2=10, legFront1=26,
                 legFront2=-20, legBack1=-22, hip_t=(0.03, -0.05)), "ease"),
        (0.6, P(torso=-18, minerarm1=72, minerarm2=6, weapon=-68, backarm1=68, backarm2=12, legFront1=26,
                legFront2=-20, legBack1=-22, hip_t=(0.03, -0.05)), "ease"),
        (0.85, P(minerarm1=20, minerarm2=40, weapon=10, backarm1=20, backarm2=40), "linear")],
      events=[(0.08, "Sound", "Step"), (0.45, "Mine")])


def archer_animations(f):
    A = f.anim
    # bow arm out front, the bow upright: minerarm1 + minerarm2 + minerarm4 + weapon add up to 0
    HOLD = {"minerarm1": 35, "minerarm2": 20, "minerarm4": 0, "weapon": -55,
            "backarm1": 15, "backarm2": 50, "backarm3": -65}
    A("Dudidari-Hold", 1.4, [(0, HOLD, "ease"), (0.7, dict(HOLD, minerarm1=38, weapon=-58), "ease")], loop=True)
    # the bow animations (track 1): 0-0.46 s the draw (scrubbed by draw power), held to 0.575,
    # the release at 0.575 ("Hit" spawns the arrow just after), then back to the hold
    REST = {"minerarm1": 88, "minerarm2": 2, "minerarm4": 0, "weapon": -90,
            "backarm1": 80, "backarm2": 5, "backarm3": -85}
    HALF = {"minerarm1": 90, "minerarm2": 0, "minerarm4": 0, "weapon": -90,
            "backarm1": -25, "backarm2": 150, "backarm3": -125}
    FULL = {"minerarm1": 90, "minerarm2": 0, "minerarm4": 0, "weapon": -90,
            "backarm1": -95, "backarm2": 185, "backarm3": -90}
    LOOSE = {"minerarm1": 86, "minerarm2": 4, "minerarm4": 0, "weapon": -90,
             "backarm1": -125, "backarm2": 160, "backarm3": -35}
    for name, anchor in [("Dudidari-Attack", 0), ("Dudidari-Attack2", 12)]:
        full = dict(FULL, backarm1=FULL["backarm1"] + anchor, backarm3=FULL["backarm3"] - anchor)
        A(name, 1.0, [
            (0, REST, "linear"), (0.23, HALF, "linear"), (0.46, full, "ease"),
            (0.575, full, "snap"), (0.62, LOOSE, "out"), (0.85, HOLD, "ease"), (1.0, HOLD, "linear")],
          events=[(0.6, "Hit")],
          attachments=[(0, "Arrow1", "arrow1"), (0.575, "Arrow1", None), (0.85, "Arrow1", "arrow1")])
    # legs while the bow is up or down (track 0)
    run_cycle(f, "Dudidari-Run", 0.58, 36, -12, 30, 80, 0.03, only_legs=True)
    run_cycle(f, "Dudidari-Walk", 0.9, 20, -3, 0, 45, 0.012, only_legs=True)
    run_cycle(f, "Dudidari-Walk2", 1.0, 18, 2, 0, 40, 0.01, only_legs=True, backwards=True)


def spearman_animations(f):
    A = f.anim
    SHIELD = shield(80, 40)
    A("Spear-Attack1", 0.65, [
        (0, P(minerarm1=20, minerarm2=70, weapon=-90, **SHIELD), "out"),
        (0.22, P(minerarm1=-20, minerarm2=100, weapon=-80, torso=6, **SHIELD), "in"),
        (0.32, P(minerarm1=70, minerarm2=15, weapon=-85, torso=-14, legFront1=36, legBack1=-28,
                 hip_t=(0.1, -0.05), **SHIELD), "ease"),
        (0.46, P(minerarm1=68, minerarm2=15, weapon=-83, torso=-12, legFront1=36, legBack1=-28,
                 hip_t=(0.1, -0.05), **SHIELD), "ease"),
        (0.65, P(minerarm1=20, minerarm2=70, weapon=-90, **SHIELD), "linear")],
      events=[(0.32, "Hit")])
    A("Spear-Attack2", 0.7, [
        (0, P(minerarm1=20, minerarm2=70, weapon=-90, **SHIELD), "out"),
        (0.25, P(minerarm1=160, minerarm2=50, weapon=-215, torso=8, **SHIELD), "in"),
        (0.35, P(minerarm1=115, minerarm2=10, weapon=-140, torso=-12, legFront1=30, legBack1=-24,
                 hip_t=(0.06, -0.04), **SHIELD), "ease"),
        (0.5, P(minerarm1=112, minerarm2=10, weapon=-137, torso=-10, legFront1=30, legBack1=-24,
                hip_t=(0.06, -0.04), **SHIELD), "ease"),
        (0.7, P(minerarm1=20, minerarm2=70, weapon=-90, **SHIELD), "linear")],
      events=[(0.35, "Hit")])
    A("Zovuvazi-Block", 1.0, [
        (0, {**shield(85, 30), "minerarm1": 150, "minerarm2": 40, "weapon": -205},
         "ease"),
        (0.5, {**shield(87, 28), "minerarm1": 152, "minerarm2": 40, "weapon": -203},
         "ease")], loop=True)
    # shield shoved forward while the spear comes down over it
    A("Zovuvazi-Block-Attack2", 0.65, [
        (0, P(backarm1=85, backarm2=30, backarm3=-115, minerarm1=150, minerarm2=40, weapon=-205), "out"),
        (0.2, P(backarm1=80, backarm2=40, backarm3=-120, minerarm1=170, minerarm2=55, weapon=-220, torso=6), "in"),
        (0.3, P(backarm1=100, backarm2=10, backarm3=-110, minerarm1=110, minerarm2=10, weapon=-135, torso=-14,
                legFront1=32, legBack1=-26, hip_t=(0.08, -0.05)), "ease"),
        (0.45, P(backarm1=98, backarm2=12, backarm3=-110, minerarm1=108, minerarm2=10, weapon=-133, torso=-12,
                 legFront1=32, legBack1=-26, hip_t=(0.08, -0.05)), "ease"),
        (0.65, P(backarm1=85, backarm2=30, backarm3=-115, minerarm1=150, minerarm2=40, weapon=-205), "linear")],
      events=[(0.3, "Hit")])
    # the throw: spear drawn back high, body coils, arm whips through; "Hit" at the release
    A("Spear-Throw", 0.9, [
        (0, P(minerarm1=20, minerarm2=70, weapon=-90, **SHIELD), "out"),
        (0.3, P(minerarm1=200, minerarm2=20, weapon=-205, torso=14, head=8, legFront1=30, legFront2=-10,
                legBack1=-20, backarm1=60, backarm2=30), "in"),
        (0.42, P(minerarm1=95, minerarm2=5, weapon=-95, torso=-18, head=-6, legFront1=34, legFront2=-20,
                 legBack1=-30, legBack2=-20, hip_t=(0.08, -0.05), backarm1=-30), "out"),
        (0.6, P(minerarm1=40, minerarm2=10, weapon=-50, torso=-20, legFront1=34, legFront2=-20, legBack1=-30,
                legBack2=-20, hip_t=(0.08, -0.05), backarm1=-20), "ease"),
        (0.9, P(**SHIELD), "linear")],
      events=[(0.42, "Hit")])
    # the run to the stunned giant king at the end of the campaign, spear held high
    run_cycle(f, "Zovuvazi-Run", 0.62, 30, -12, 20, 40, 0.05, weapon_arm=(160, 50))
    # the finale: caught up by the giant king (whose "Giant-Grabbng-Zovuvazi" keeps time with this),
    # lifted to his face, the spear drawn back slowly (the slow-motion part the player taps through),
    # the thrust, the drop when the king lets go, and the spear raised over the fallen giant
    HELD = dict(legFront1=-8, legFront2=-20, legBack1=18, legBack2=-35, footFront=-20, footBack=-25)
    A("Zovuvazi-Lifted", 7.5, [
        (0, P(minerarm1=20, minerarm2=70, weapon=-90, **SHIELD), "ease"),
        (0.8, P(minerarm1=60, minerarm2=60, weapon=-100, torso=8, head=10, backarm1=90, backarm2=40,
                legFront1=20, legBack1=-14), "ease"),
        (1.0, P(minerarm1=80, minerarm2=50, weapon=-110, torso=10, head=12, root_t=(0.05, 0.25), **HELD), "out"),
        (2.2, P(minerarm1=120, minerarm2=40, weapon=-150, torso=6, head=14, backarm1=150, backarm2=20,
                root_t=(0.75, 3.35), **HELD), "ease"),
        (2.8, P(minerarm1=170, minerarm2=45, weapon=-200, torso=12, head=8, backarm1=160,
                root_t=(0.78, 3.4), **dict(HELD, legFront1=10)), "ease"),
        (3.4, P(minerarm1=190, minerarm2=40, weapon=-215, torso=18, head=4, backarm1=150,
                root_t=(0.74, 3.36), **dict(HELD, legBack1=30)), "ease"),
        (4.2, P(minerarm1=200, minerarm2=35, weapon=-220, torso=22, head=2, backarm1=140,
                root_t=(0.76, 3.38), **HELD), "in"),
        (4.45, P(minerarm1=100, minerarm2=0, weapon=-60, torso=-20, head=-8, backarm1=20,
                 root_t=(0.8, 3.4), **HELD), "out"),
        (4.7, P(minerarm1=95, minerarm2=0, weapon=-55, torso=-18, head=-6, backarm1=20,
                root_t=(0.7, 3.3), **HELD), "in"),
        (5.25, P(minerarm1=60, minerarm2=30, weapon=-80, torso=-25, head=-10, legFront1=70, legFront2=-100,
                 legBack1=40, legBack2=-110, root_t=(0.55, -0.35)), "out"),
        (6.0, P(minerarm1=60, minerarm2=30, weapon=-80, torso=-20, head=-5, legFront1=60, legFront2=-90,
                legBack1=35, legBack2=-100, root_t=(0.55, -0.3)), "ease"),
        (6.8, P(minerarm1=170, minerarm2=15, weapon=-95, torso=4, head=16, backarm1=40, root_t=(0.55, 0)), "ease"),
        (7.5, P(minerarm1=165, minerarm2=20, weapon=-92, torso=2, head=14, backarm1=35, root_t=(0.55, 0)),
         "linear")],
      events=[(4.45, "Sound", "StrikeGeneric"), (5.25, "Sound", "FootstepGrass")])


def caster_animations(f):
    A = f.anim
    STAFF = dict(minerarm1=30, minerarm2=40, weapon=20)
    A("Mage-Attack", 0.75, [
        (0, P(**STAFF), "out"),
        (0.26, P(minerarm1=150, minerarm2=30, weapon=0, torso=8, backarm1=30), "in"),
        (0.38, P(minerarm1=60, minerarm2=5, weapon=-40, torso=-14, legFront1=24, legBack1=-20,
                 hip_t=(0.04, -0.03)), "ease"),
        (0.75, P(**STAFF), "linear")],
      events=[(0.38, "Hit")], attachments=[(0, "Swoosh", None), (0.3, "Swoosh", "swoosh"), (0.45, "Swoosh", None)])
    # the stun: the staff is raised high and driven into the ground ahead ("Hit" at the blow)
    A("Mage-Stun", 1.1, [
        (0, P(**STAFF), "out"),
        (0.4, P(minerarm1=175, minerarm2=5, weapon=-75, backarm1=160, backarm2=20, torso=10, head=12,
                hip_t=(0, 0.03)), "in"),
        (0.55, P(minerarm1=60, minerarm2=0, weapon=-150, backarm1=40, torso=-22, head=-8, legFront1=30,
                 legFront2=-25, legBack1=-24, hip_t=(0.05, -0.08)), "ease"),
        (0.8, P(minerarm1=58, minerarm2=0, weapon=-148, backarm1=40, torso=-20, legFront1=30, legFront2=-25,
                legBack1=-24, hip_t=(0.05, -0.08)), "ease"),
        (1.1, P(**STAFF), "linear")],
      events=[(0.55, "Hit")])
    # the summon: both arms sweep up and out; the minion appears at "Hit"
    A("Mage-Summon", 1.2, [
        (0, P(**STAFF), "out"),
        (0.35, P(minerarm1=100, minerarm2=60, weapon=-70, backarm1=100, backarm2=60, torso=6, head=10), "ease"),
        (0.7, P(minerarm1=160, minerarm2=10, weapon=-80, backarm1=150, backarm2=10, torso=12, head=18,
                hip_t=(0, 0.04)), "out"),
        (0.95, P(minerarm1=150, minerarm2=15, weapon=-85, backarm1=140, backarm2=15, torso=10, head=14,
                 hip_t=(0, 0.04)), "ease"),
        (1.2, P(**STAFF), "linear")],
      events=[(0.7, "Hit")])
    # healer: the heal is its attack ("Hit" heals the target); the separate cast has no "Hit"
    A("Healer-Heal", 0.8, [
        (0, P(**STAFF), "out"),
        (0.3, P(minerarm1=120, minerarm2=20, weapon=-50, backarm1=60, backarm2=40, torso=6, head=10), "in"),
        (0.45, P(minerarm1=135, minerarm2=5, weapon=-60, backarm1=80, backarm2=30, torso=8, head=12,
                 hip_t=(0, 0.03)), "ease"),
        (0.8, P(**STAFF), "linear")],
      events=[(0.45, "Hit")])
    A("Healer-Cast", 1.0, [
        (0, P(**STAFF), "out"),
        (0.35, P(minerarm1=170, minerarm2=5, weapon=-85, backarm1=165, backarm2=5, torso=10, head=20,
                 hip_t=(0, 0.05)), "ease"),
        (0.7, P(minerarm1=165, minerarm2=8, weapon=-85, backarm1=160, backarm2=8, torso=10, head=20,
                hip_t=(0, 0.05)), "ease"),
        (1.0, P(**STAFF), "linear")])


def build_humanoid():
    f = Figure("Humanoid")
    humanoid_bones(f)
    humanoid_slots(f)
    humanoid_body(f)
    humanoid_kind_skins(f)
    humanoid_gear(f)
    import skins  # the skins' equipment by family and level; shares this file's helpers
    skins.add_skin_gear(f)
    # the set-up look: a swordsman with a leather cap
    for s in f.slots:
        if s["name"] == "weapon":
            s["attachment"] = "sword1"
        if s["name"] == "helm":
            s["attachment"] = "helm0"
    humanoid_animations(f)
    miner_animations(f)
    archer_animations(f)
    spearman_animations(f)
    caster_animations(f)
    return f


# ---------------------------------------------------------------------------------------------------
# giant: the same bone names, twice the size, thick limbs, a club

GK = 2.0  # size against the humanoid


def build_giant():
    f = Figure("Giant")
    humanoid_bones(f, GK, wide=2.2)
    humanoid_slots(f)
    ink = 0.06
    k = GK
    f.att("shadow", "shadow", poly(ellipse(0, 0, 0.75, 0.12), [0, 0, 0, 0.3]))
    f.att("root", "Starwdropshadow", ground_marker(1.0, 0.19, GOLD))
    f.att("root", "StarEnemy", ground_marker(1.0, 0.19, [0.92, 0.16, 0.12]))
    GSKIN = [0.78, 0.66, 0.52]
    GSKIN_DARK = [0.64, 0.53, 0.42]
    f.att("legBack1", "thighBack", limb(H["thigh"] * k, 0.38, GSKIN_DARK, ink=ink))
    f.att("legBack2", "shinBack", limb(H["shin"] * k, 0.32, GSKIN_DARK, ink=ink))
    f.att("footBack", "bootBack", group(stroke([-0.06, -0.04], [0.26, -0.06], 0.24, INK),
                                        stroke([-0.06, -0.04], [0.26, -0.06], 0.18, [0.3, 0.22, 0.15])))
    f.att("legFront1", "thigh", limb(H["thigh"] * k, 0.38, GSKIN, ink=ink))
    f.att("legFront2", "shin", limb(H["shin"] * k, 0.32, GSKIN, ink=ink))
    f.att("footFront", "boot", group(stroke([-0.06, -0.04], [0.26, -0.06], 0.24, INK),
                                     stroke([-0.06, -0.04], [0.26, -0.06], 0.18, [0.36, 0.26, 0.18])))
    f.att("backarm1", "backarm1", limb(H["upper"] * k, 0.3, GSKIN_DARK, ink=ink))
    f.att("backarm2", "backarm2", limb(H["fore"] * k, 0.27, GSKIN_DARK, ink=ink))
    f.att("backarm3", "backhand", group(disc([0, -0.04], 0.17, INK), disc([0, -0.04], 0.14, GSKIN_DARK)))
    # a domed shoulder guard in the team's colour over the near shoulder
    f.att("minerarm1", "sleeve", group(limb(H["upper"] * k, 0.32, GSKIN, ink=ink),
                                       inked(arc_points(0, -0.1, 0.24, -25, 205, 9), [0.8, 0.8, 0.8], ink,
                                             tinted=True)))
    f.att("minerarm2", "forearm", limb(H["fore"] * k, 0.28, GSKIN, ink=ink))
    f.att("minerarm4", "hand", group(disc([0, -0.04], 0.18, INK), disc([0, -0.04], 0.15, GSKIN)))
    belly = ellipse(0.06, 0.42, 0.5, 0.62, 16)
    cloth = [[-0.46, -0.5], [0.52, -0.5], [0.5, 0.05], [-0.44, 0.05]]
    f.att("torso", "tunic", group(inked(belly, GSKIN, ink), inked(cloth, [0.8, 0.8, 0.8], ink, tinted=True),
                                  stroke([-0.44, 0.05], [0.5, 0.05], 0.1, LEATHER),
                                  stroke([-0.3, 0.95], [0.35, 0.2], 0.09, LEATHER)))
    f.att("head", "head", group(disc([0.06, 0.22], 0.3, INK), disc([0.06, 0.22], 0.26, GSKIN),
                                stroke([0.08, 0.32], [0.3, 0.3], 0.08, INK),  # brow
                                disc([0.22, 0.25], 0.035, INK), poly([[0.24, 0.12], [0.34, 0.02], [0.2, 0.04]], [1, 1, 0.9])))
    for n, (name, colour) in enumerate([("club1", WOOD), ("club2", [0.4, 0.28, 0.16]), ("club3", [0.45, 0.45, 0.5])]):
        head = [[0.7, -0.2], [1.5, -0.28], [1.6, 0], [1.5, 0.28], [0.7, 0.2]]
        shapes = [stroke([-0.2, 0], [0.8, 0], 0.2, INK), stroke([-0.2, 0], [0.8, 0], 0.15, WOOD),
                  inked(head, colour, ink)]
        if n >= 1:
            shapes += [poly([[x, y], [x + 0.06, y + (0.16 if y > 0 else -0.16)], [x + 0.12, y]], METAL[1])
                       for x, y in [(0.9, 0.22), (1.2, 0.26), (0.9, -0.22), (1.2, -0.26)]]
        if n == 2:
            shapes.append(stroke([1.0, -0.26], [1.0, 0.26], 0.08, GOLD))
        f.att("weapon", name, group(shapes))
    f.att("helm", "helm0", group(stroke([-0.2, 0.32], [0.3, 0.36], 0.09, [0.8, 0.8, 0.8], tinted=True)))
    f.att("helm", "helm1", group(inked(arc_points(0.06, 0.22, 0.31, 0, 180, 10), METAL[1], 0.05),
                                 poly([[-0.2, 0.38], [-0.42, 0.62], [-0.12, 0.46]], [0.95, 0.92, 0.85]),
                                 poly([[0.3, 0.38], [0.52, 0.62], [0.22, 0.46]], [0.95, 0.92, 0.85])))
    f.att("helm", "helm2", group(inked([[-0.2, 0.4], [-0.24, 0.68], [-0.08, 0.54], [0.06, 0.74], [0.2, 0.54],
                                        [0.36, 0.68], [0.32, 0.4]], GOLD, 0.05),
                                 disc([0.06, 0.5], 0.05, [0.9, 0.1, 0.2])))
    outer = arc_points(0, 0, 1.6, 0, 60, 8)
    inner = arc_points(0, 0, 0.6, 60, 0, 6)
    f.att("Swoosh", "swoosh", group(poly(outer + inner, [1, 1, 1, 0.35])))
    for s in f.slots:
        if s["name"] == "weapon":
            s["attachment"] = "club1"
        if s["name"] == "helm":
            s["attachment"] = "helm0"

    A = lambda *a, **kw: f.anim(*a, scale=GK, **kw)
    CLUB = dict(minerarm1=25, minerarm2=35, weapon=10, torso=-6, head=4, backarm1=-5, backarm2=25)
    A("Giant-Stand", 2.2, [(0, P(**CLUB), "ease"), (1.1, P(**dict(CLUB, torso=-8, head=6, hip_t=(0, -0.02))), "ease")],
      loop=True)
    # heavy walk: every footfall thuds ("Sound" "Step": the giant's footstep)
    run_cycle(f, "Giant-Walk", 1.3, 24, -8, 16, 50, 0.03, GK, sound="Step", weapon_arm=(25, 35))
    # overhead smash: the club head lands about 1.8 ahead, where the ground slam is placed
    A("Giant-Attack", 1.3, [
        (0, P(**CLUB), "out"),
        (0.5, P(torso=14, head=8, minerarm1=175, minerarm2=30, weapon=20, backarm1=120, backarm2=40, legFront1=20,
                legBack1=-14, hip_t=(0, 0.02)), "in"),
        (0.68, P(torso=-22, head=-8, minerarm1=55, minerarm2=0, weapon=-85, backarm1=-30, legFront1=28,
                 legFront2=-24, legBack1=-22, hip_t=(0.05, -0.06)), "ease"),
        (0.95, P(torso=-20, minerarm1=52, minerarm2=0, weapon=-82, legFront1=28, legFront2=-24, legBack1=-22,
                 hip_t=(0.05, -0.06)), "ease"),
        (1.3, P(**CLUB), "linear")],
      events=[(0.68, "Hit")], attachments=[(0, "Swoosh", None), (0.56, "Swoosh", "swoosh"), (0.76, "Swoosh", None)])
    # wide sweep reaching farther (about 2.2 ahead)
    A("Giant-Attack2", 1.4, [
        (0, P(**CLUB), "out"),
        (0.55, P(torso=10, minerarm1=-60, minerarm2=50, weapon=80, backarm1=40, legFront1=15, legBack1=-12), "in"),
        (0.74, P(torso=-18, minerarm1=88, minerarm2=0, weapon=-105, backarm1=-40, legFront1=34, legFront2=-20,
                 legBack1=-28, hip_t=(0.08, -0.05)), "ease"),
        (1.0, P(torso=-16, minerarm1=100, minerarm2=0, weapon=-118, legFront1=34, legFront2=-20, legBack1=-28,
                hip_t=(0.08, -0.05)), "ease"),
        (1.4, P(**CLUB), "linear")],
      events=[(0.74, "Hit")], attachments=[(0, "Swoosh", None), (0.62, "Swoosh", "swoosh"), (0.82, "Swoosh", None)])
    # stomp: the front foot comes down just ahead (about 0.7)
    A("Giant-Stomp", 1.1, [
        (0, P(**CLUB), "out"),
        (0.4, P(**dict(CLUB, legFront1=70, legFront2=-70, footFront=20, torso=8, hip_t=(0, 0.04), backarm1=40,
                       minerarm1=60)), "in"),
        (0.55, P(**dict(CLUB, legFront1=30, legFront2=-10, footFront=0, torso=-12, hip_t=(0, -0.07), backarm1=-20,
                        minerarm1=10)), "ease"),
        (0.8, P(**dict(CLUB, legFront1=28, legFront2=-10, torso=-10, hip_t=(0, -0.06))), "ease"),
        (1.1, P(**CLUB), "linear")],
      events=[(0.55, "Hit"), (0.55, "Sound", "Step")])
    # the boss's end: dazed after his fall, swaying where he stands
    STUNNED = dict(torso=-12, head=-25, minerarm1=8, minerarm2=12, weapon=-20, backarm1=-6, backarm2=10,
                   legFront1=10, legFront2=-12, legBack1=-8, hip_t=(0, -0.06))
    A("Giant-Stunned", 2.4, [(0, P(**STUNNED), "ease"),
                             (1.2, P(**dict(STUNNED, torso=-5, head=12, minerarm1=14, backarm1=4,
                                            hip_t=(0.03, -0.03))), "ease")], loop=True)
    # the king waking inside his broken statue: crouched in the rubble, a shove that throws off the
    # stones (the shock at 2.2 s), then rising to his full height and a roar
    CROUCH = dict(torso=-42, head=-30, minerarm1=40, minerarm2=30, weapon=-30, backarm1=30, backarm2=20,
                  legFront1=85, legFront2=-115, footFront=25, legBack1=40, legBack2=-110, hip_t=(0, -0.5))
    A("Giant-Awaken", 8.5, [
        (0, P(**CROUCH), "ease"),
        (1.9, P(**dict(CROUCH, torso=-48, head=-36, hip_t=(0, -0.55))), "in"),
        (2.2, P(**dict(CROUCH, torso=-20, head=-5, minerarm1=90, backarm1=100, hip_t=(0, -0.38))), "out"),
        (3.2, P(**dict(CROUCH, torso=-26, head=-12, hip_t=(0, -0.42))), "ease"),
        (5.6, P(torso=-8, head=4, minerarm1=30, minerarm2=30, weapon=-10, backarm1=10, legFront1=14,
                legFront2=-16, hip_t=(0, -0.05)), "ease"),
        (6.6, P(torso=18, head=28, minerarm1=150, minerarm2=20, weapon=-60, backarm1=140, backarm2=20,
                hip_t=(0, 0.02)), "ease"),
        (7.6, P(torso=20, head=30, minerarm1=155, minerarm2=15, weapon=-60, backarm1=145, backarm2=15,
                hip_t=(0, 0.02)), "ease"),
        (8.5, P(**CLUB), "linear")],
      events=[(2.2, "Sound", "Step"), (6.6, "Sound", "Step")])
    # the finale (in step with the Zovuvazi's "Zovuvazi-Lifted"): the club dropped, the Zovuvazi caught
    # and lifted to the king's face, held there while he struggles, the spear's thrust, the king
    # reeling back and falling
    A("Giant-Grabbng-Zovuvazi", 7.5, [
        (0, P(**STUNNED), "ease"),
        (0.7, P(torso=-55, head=-12, minerarm1=92, minerarm2=8, weapon=-20, backarm1=40, backarm2=30,
                legFront1=40, legFront2=-40, legBack1=-10, hip_t=(0.2, -0.4)), "out"),
        (1.0, P(torso=-52, head=-8, minerarm1=90, minerarm2=10, weapon=-20, backarm1=40, backarm2=30,
                legFront1=40, legFront2=-40, legBack1=-10, hip_t=(0.2, -0.38)), "ease"),
        (2.2, P(torso=4, head=18, minerarm1=128, minerarm2=-40, weapon=-20, backarm1=20, backarm2=40,
                legFront1=12, legFront2=-10, hip_t=(0, -0.04)), "ease"),
        (3.0, P(torso=8, head=24, minerarm1=132, minerarm2=-44, backarm1=30, backarm2=50, legFront1=12,
                legFront2=-10, hip_t=(0.02, -0.03)), "ease"),
        (3.8, P(torso=2, head=14, minerarm1=126, minerarm2=-38, backarm1=16, backarm2=40, legFront1=12,
                legFront2=-10, hip_t=(-0.02, -0.04)), "ease"),
        (4.45, P(torso=6, head=20, minerarm1=130, minerarm2=-40, backarm1=24, backarm2=46, legFront1=12,
                 legFront2=-10, hip_t=(0, -0.04)), "snap"),
        (4.8, P(torso=26, head=55, minerarm1=60, minerarm2=20, backarm1=120, backarm2=60, legFront1=20,
                legFront2=-20, legBack1=-20, hip_t=(-0.1, 0)), "ease"),
        (5.4, P(torso=20, head=45, minerarm1=40, minerarm2=20, backarm1=90, legFront1=30, legFront2=-30,
                legBack1=-30, hip_t=(-0.2, -0.05)), "in"),
        (6.6, P(root=86, root_t=(-0.45, 0.25), torso=6, head=20, minerarm1=140, backarm1=120, legFront1=20,
                legFront2=-20), "out"),
        (7.5, P(root=88, root_t=(-0.47, 0.24), torso=6, head=20, minerarm1=140, backarm1=120, legFront1=20,
                legFront2=-20), "linear")],
      events=[(4.45, "Sound", "Step"), (6.6, "Sound", "Step")],
      attachments=[(0.6, "weapon", None)])
    # shared vocabulary at the giant's size
    giant_common(f)
    return f


def giant_common(f):
    scale = GK
    f.anim("Cheering", 1.1, [
        (0, P(minerarm1=170, minerarm2=15, weapon=-90, backarm1=150, backarm2=30, head=12, torso=5), "out"),
        (0.3, P(minerarm1=155, minerarm2=35, weapon=-95, backarm1=140, backarm2=40, head=16, torso=6,
                hip_t=(0, -0.04)), "in"),
        (0.55, P(minerarm1=170, minerarm2=15, weapon=-90, backarm1=150, backarm2=30, head=12, torso=5), "out")],
      loop=True, scale=scale, events=steps([0.3], "Step"))
    f.anim("Idle", 3.0, [(0, P(), "ease"), (0.8, P(head=20, torso=4), "ease"), (1.8, P(head=-10, torso=-2), "ease"),
                         (3.0, P(), "linear")], scale=scale)
    f.anim("Control-Unit1", 1.0, [(0, P(), "out"), (0.3, P(minerarm1=150, minerarm2=20, weapon=-80, head=14,
                                                           torso=6), "ease"),
                                  (0.6, P(minerarm1=150, minerarm2=20, weapon=-80, head=14, torso=6), "ease"),
                                  (1.0, P(), "linear")], scale=scale)
    f.alias("UnitSelected", "Control-Unit1")

    def death(name, fall_dir, push, head_snap, duration):
        f.anim(name, duration, [
            (0, P(), "out"),
            (duration * 0.15, P(torso=16 * fall_dir, head=head_snap, minerarm1=80, root=5 * fall_dir), "in"),
            (duration * 0.6, P(root=86 * fall_dir, root_t=(-push * fall_dir, 0.25), torso=4 * fall_dir,
                               minerarm1=140 if fall_dir > 0 else 20, backarm1=120 if fall_dir > 0 else -20,
                               legFront1=20, legFront2=-20), "out"),
            (duration, P(root=88 * fall_dir, root_t=(-push * fall_dir * 1.05, 0.24), torso=4 * fall_dir,
                         minerarm1=140 if fall_dir > 0 else 20, backarm1=120 if fall_dir > 0 else -20,
                         legFront1=20, legFront2=-20), "linear")],
            scale=scale, events=[(duration * 0.6, "Sound", "Step")])

    death("Death", 1, 0.3, 12, 1.6)
    death("Death2", -1, 0.05, -12, 1.7)
    death("Death-Headshot", 1, 0.35, 40, 1.3)
    death("Death-Headshot-Forward", -1, 0.1, -40, 1.3)
    death("Death-Headshot-Spear", 1, 0.45, 35, 1.35)
    death("Death-Headshot-Zovuvazi-Spear", 1, 0.55, 45, 1.4)
    death("Death-Headshot-Forward-Spear", -1, 0.2, -45, 1.35)


# ---------------------------------------------------------------------------------------------------
# minion: the Zavazezo's summoned imp, half size, big head and horns, a dagger

MK = 0.55


def build_minion():
    f = Figure("Minion")
    humanoid_bones(f, MK)
    humanoid_slots(f)
    k = MK
    ink = 0.03
    f.att("shadow", "shadow", poly(ellipse(0, 0, 0.2, 0.04), [0, 0, 0, 0.28]))
    f.att("root", "Starwdropshadow", ground_marker(0.3, 0.07, GOLD))
    f.att("root", "StarEnemy", ground_marker(0.3, 0.07, [0.92, 0.16, 0.12]))
    BODY = [0.45, 0.3, 0.55]
    BODY_DARK = [0.36, 0.24, 0.45]
    for slot, name, length, width, col in [("legBack1", "thighBack", H["thigh"], 0.09, BODY_DARK),
                                           ("legBack2", "shinBack", H["shin"], 0.08, BODY_DARK),
                                           ("legFront1", "thigh", H["thigh"], 0.09, BODY),
                                           ("legFront2", "shin", H["shin"], 0.08, BODY),
                                           ("backarm1", "backarm1", H["upper"], 0.075, BODY_DARK),
                                           ("backarm2", "backarm2", H["fore"], 0.065, BODY_DARK),
                                           ("minerarm1", "sleeve", H["upper"], 0.075, BODY),
                                           ("minerarm2", "forearm", H["fore"], 0.065, BODY)]:
        f.att(slot, name, limb(length * k, width, col, ink=ink))
    for slot, name, col in [("footBack", "bootBack", BODY_DARK), ("footFront", "boot", BODY)]:
        f.att(slot, name, group(stroke([0, -0.01], [0.08, -0.02], 0.08, INK), stroke([0, -0.01], [0.08, -0.02], 0.055, col)))
    for slot, name, col in [("backarm3", "backhand", BODY_DARK), ("minerarm4", "hand", BODY)]:
        f.att(slot, name, group(disc([0, -0.01], 0.05, INK), disc([0, -0.01], 0.037, col)))
    body = ellipse(0.0, 0.12, 0.15, 0.2, 12)
    f.att("torso", "tunic", group(inked(body, [0.8, 0.8, 0.8], ink, tinted=True)))
    f.att("head", "head", group(disc([0.02, 0.14], 0.19, INK), disc([0.02, 0.14], 0.165, BODY),
                                disc([0.1, 0.17], 0.045, [1, 0.9, 0.2]), disc([0.115, 0.17], 0.02, INK),
                                inked([[-0.1, 0.26], [-0.2, 0.44], [-0.02, 0.3]], [0.85, 0.78, 0.6], 0.025),
                                inked([[0.06, 0.29], [0.08, 0.48], [0.14, 0.26]], [0.85, 0.78, 0.6], 0.025),
                                stroke([0.08, 0.06], [0.16, 0.08], 0.025, INK)))
    f.att("helm", "helm0", group(stroke([-0.14, 0.24], [0.16, 0.26], 0.04, [0.8, 0.8, 0.8], tinted=True)))
    f.att("weapon", "dagger", group(inked([[0.04, -0.025], [0.3, -0.02], [0.36, 0], [0.3, 0.02], [0.04, 0.025]],
                                          METAL[1], 0.02), stroke([0.04, -0.05], [0.04, 0.05], 0.03, METAL_DARK[1]),
                                    stroke([-0.04, 0], [0.03, 0], 0.035, LEATHER)))
    f.att("weapon", "claws", group([stroke([0, 0], [0.14, 0.03 * i], 0.025, [0.95, 0.9, 0.8]) for i in (-1, 0, 1)]))
    outer = arc_points(0, 0, 0.42, 0, 60, 8)
    inner = arc_points(0, 0, 0.15, 60, 0, 6)
    f.att("Swoosh", "swoosh", group(poly(outer + inner, [1, 1, 1, 0.35])))
    for s in f.slots:
        if s["name"] == "weapon":
            s["attachment"] = "dagger"
        if s["name"] == "helm":
            s["attachment"] = "helm0"

    A = lambda *a, **kw: f.anim(*a, scale=MK, **kw)
    A("Stand", 1.0, [(0, P(torso=-8, head=6), "ease"), (0.5, P(torso=-11, head=2, hip_t=(0, -0.02)), "ease")], loop=True)
    run_cycle(f, "Run", 0.4, 38, -16, 40, 85, 0.04, MK)
    A("Attack1", 0.5, [
        (0, P(), "out"),
        (0.16, P(torso=8, minerarm1=160, minerarm2=40, weapon=20, legFront1=20, legBack1=-15), "in"),
        (0.24, P(torso=-18, minerarm1=40, minerarm2=5, weapon=-30, legFront1=30, legBack1=-24,
                 hip_t=(0.06, -0.05)), "ease"),
        (0.5, P(), "linear")],
      events=[(0.24, "Hit")], attachments=[(0, "Swoosh", None), (0.18, "Swoosh", "swoosh"), (0.3, "Swoosh", None)])
    A("Attack2", 0.45, [
        (0, P(), "out"),
        (0.14, P(torso=4, minerarm1=-30, minerarm2=110, weapon=-80), "in"),
        (0.22, P(torso=-16, minerarm1=85, minerarm2=4, weapon=-90, legFront1=40, legBack1=-32,
                 hip_t=(0.1, -0.05)), "ease"),
        (0.45, P(), "linear")],
      events=[(0.22, "Hit")])
    f.anim("Fall", 1.2, [
        (0, P(), "out"), (0.25, P(root=85, root_t=(-0.4, 0.1), minerarm1=140, backarm1=130), "out"),
        (0.8, P(root=88, root_t=(-0.45, 0.1), minerarm1=150, backarm1=140), "ease"),
        (1.2, P(root_t=(-0.45, 0)), "linear")], scale=MK)
    humanoid_deaths_and_common_for_small(f)
    return f


def humanoid_deaths_and_common_for_small(f):
    scale = MK
    for name, d, push, snap, dur in [("Death", 1, 0.5, 12, 0.8), ("Death2", -1, 0.1, -12, 0.8),
                                     ("Death-Headshot", 1, 0.6, 45, 0.6), ("Death-Headshot-Forward", -1, 0.2, -45, 0.6),
                                     ("Death-Headshot-Spear", 1, 0.9, 40, 0.65),
                                     ("Death-Headshot-Zovuvazi-Spear", 1, 1.2, 50, 0.7),
                                     ("Death-Headshot-Forward-Spear", -1, 0.5, -50, 0.65)]:
        f.anim(name, dur, [
            (0, P(), "out"), (dur * 0.12, P(torso=18 * d, head=snap, minerarm1=90, root=6 * d), "in"),
            (dur * 0.55, P(root=88 * d, root_t=(-push * d, 0.1), head=8 * d, minerarm1=150 if d > 0 else 20,
                           backarm1=150 if d > 0 else -30, legFront1=25, legFront2=-20), "out"),
            (dur, P(root=88 * d, root_t=(-push * d * 1.05, 0.1), head=8 * d, minerarm1=150 if d > 0 else 20,
                    backarm1=150 if d > 0 else -30, legFront1=25, legFront2=-20), "linear")], scale=scale)
    f.anim("Cheering", 0.6, [
        (0, P(minerarm1=170, minerarm2=10, weapon=-95, backarm1=160, head=12), "out"),
        (0.15, P(minerarm1=150, minerarm2=30, weapon=-100, backarm1=140, head=15, root_t=(0, 0.12),
                 legFront1=20, legFront2=-40, legBack2=-40), "in"),
        (0.3, P(minerarm1=170, minerarm2=10, weapon=-95, backarm1=160, head=12), "out")], loop=True, scale=scale)
    f.anim("Idle", 1.6, [(0, P(), "ease"), (0.4, P(head=25), "ease"), (0.9, P(head=-20), "ease"),
                         (1.6, P(), "linear")], scale=scale)
    f.anim("Control-Unit1", 0.6, [(0, P(), "out"), (0.2, P(minerarm1=150, weapon=-90, head=14, root_t=(0, 0.1)), "in"),
                                  (0.6, P(), "linear")], scale=scale)
    f.alias("UnitSelected", "Control-Unit1")


# ---------------------------------------------------------------------------------------------------


# ---------------------------------------------------------------------------------------------------
# docs/figures.md: written from the figures themselves, so names and timings cannot drift

DOC_PATH = os.path.normpath(os.path.join(HERE, "..", "..", "docs", "figures.md"))

LOOPING = {"Stand", "Stand2", "Run", "Run2", "Block", "Guard", "Stand-Blocking", "Run-Blocking", "Cheering",
           "Dudidari-Hold", "Dudidari-Run", "Dudidari-Walk", "Dudidari-Walk2", "Zovuvazi-Block", "Giant-Stand",
           "Giant-Walk"}
TRACK1 = {"Block", "Guard", "Zovuvazi-Block", "Dudidari-Hold", "Dudidari-Attack", "Dudidari-Attack2"}

ANIMATION_PURPOSE = {
    "Stand": "`standAnimations`: relaxed stance, weapon up, breathing.",
    "Stand2": "`standAnimations`: second stance, weight forward.",
    "Run": "`runAnimations`: two-stride run, footstep on each contact.",
    "Run2": "`runAnimations`: faster charge with the weapon forward.",
    "Attack1": "`attackAnimations`: overhead chop; wind-up to 0.24 s, blow at 0.36 s, trail shown 0.27-0.44 s.",
    "Attack2": "`attackAnimations`: side slash; wind-up to 0.22 s, blow at 0.32 s.",
    "Attack3": "`attackAnimations`: lunging thrust; pull-back to 0.2 s, blow at 0.3 s.",
    "Attack-SecondLine": "`attackAnimationsSecondLine`: high poke over the front row, on the toes.",
    "Block": "`blockAnimations` (track 1, arms only, hold): shield arm across the body, blade ready.",
    "Guard": "`blockAnimations` (track 1, arms only, hold): high guard with the blade over the head.",
    "Stand-Blocking": "`standWhileBlockingAnimations`: braced legs, body low.",
    "Run-Blocking": "`runWhileBlockingAnimations`: short shuffling strides behind the guard.",
    "Block-Attack": "`attackWhileBlockingAnimations`: thrust from behind the shield.",
    "Jump-Attack": "`jumpAttackAnimations`: crouch, leap (0.34 s, blade raised), blow on landing.",
    "Jump-Attack2": "`jumpAttackAnimations`: crouch, long leap, thrust on landing.",
    "Fall": "`fallAnimations`: knocked back, lying still until 0.8 s (the drag switch), up again by the end.",
    "Death": "`deathAnimations`: falls on the back; the body stays down.",
    "Death2": "`deathAnimations`: crumples forward onto the face.",
    "Death3": "`deathAnimations`: knees buckle, then falls forward.",
    "Death-Headshot": "`headShotDeathAnimations`: head snaps back, drops backwards at once.",
    "Death-Headshot-Forward": "`headShotFrontDeathAnimation`: head snaps forward, drops on the face.",
    "Death-Headshot-Spear": "`headShotSpearDeathAnimations`: thrown far back by a spear.",
    "Death-Headshot-Zovuvazi-Spear": "`headShotSpearDeathAnimations`: thrown farthest back by a Zovuvazi spear.",
    "Death-Headshot-Forward-Spear": "`headShotSpearFrontDeathAnimation`: a spear from behind; falls forward.",
    "Cheering": "\"Cheering\" (fixed name): weapon punched up, little hops; the end-of-battle win.",
    "Idle": "`idleAnimations`: looks around; ends in the stance.",
    "Idle2": "`idleAnimations`: scratches the head, shuffles a foot.",
    "Control-Unit1": "`unitSelectedAnimation` (its default name): salute when the player picks the unit.",
    "UnitSelected": "the same salute under the name the selection sound uses, for templates that name it so.",
    "Mine1": "miner `mineAnimations`: overhead two-handed swing; \"Mine\" as the pick strikes.",
    "Mine2": "miner `mineAnimations`: low side swing; \"Mine\" as the pick strikes.",
    "Dudidari-Hold": "\"Dudidari-Hold\" (track 1): bow held low and ready; queued after every shot.",
    "Dudidari-Attack": "Dudidari `attackAnimations` (track 1): 0-0.46 s the draw (scrubbed by draw power), "
                       "held to 0.575 s, release from 0.575 s, \"Hit\" at 0.6 s spawns the arrow, back to the hold. "
                       "Keys \"Arrow1\": arrow1 from 0, empty from 0.575 (it flew), arrow1 again from 0.85.",
    "Dudidari-Attack2": "Dudidari `attackAnimations` (track 1): the same timing, drawn to the ear.",
    "Dudidari-Run": "\"Dudidari-Run\": legs only, the run while the bow is down.",
    "Dudidari-Walk": "\"Dudidari-Walk\": legs only, walking forward while drawing.",
    "Dudidari-Walk2": "\"Dudidari-Walk2\": legs only, walking backwards while drawing (facing the target).",
    "Spear-Attack1": "Zovuvazi `attackAnimations`: underarm thrust behind the shield.",
    "Spear-Attack2": "Zovuvazi `attackAnimations`: overhand stab.",
    "Zovuvazi-Block": "Zovuvazi `blockAnimations` (track 1, hold): shield forward, spear over it.",
    "Zovuvazi-Block-Attack2": "\"Zovuvazi-Block-Attack2\": `attackWhileBlockingAnimations`, shield shove with a "
                              "stab over it.",
    "Spear-Throw": "`spearThrowAnimation`: coil back (0.3 s), whip through; \"Hit\" at the release spawns the spear "
                   "and empties the weapon slot.",
    "Mage-Attack": "Zavazezo `attackAnimations`: staff swing.",
    "Mage-Stun": "`stunAnimation`: staff raised high, driven into the ground; \"Hit\" stuns.",
    "Mage-Summon": "`summonAnimation`: arms sweep up; \"Hit\" brings the minion.",
    "Healer-Heal": "Zezaz `attackAnimations`: staff raised in blessing; \"Hit\" heals the target.",
    "Healer-Cast": "`healingAnimation`: both arms raised; no \"Hit\" (the heal is the attack's).",
    "Giant-Stand": "giant `standAnimations`: heavy breathing with the club on the shoulder.",
    "Giant-Walk": "giant `runAnimations`: slow stride, \"Sound\" \"Step\" on each footfall.",
    "Giant-Attack": "\"Giant-Attack\": overhead smash; \"Hit\" as the club lands (the ground slam is put 1.8 ahead).",
    "Giant-Attack2": "\"Giant-Attack2\": wide sweep reaching farther (ground slam 2.2 ahead).",
    "Giant-Stomp": "\"Giant-Stomp\": front foot raised and stamped down (ground slam 0.7 ahead).",
}

SLOT_PURPOSE = {
    "shadow": "soft shadow under the feet",
    "root": "\"root\": the selection ring on the ground (`starSlot`; empty unless selected)",
    "Quiver1": "\"Quiver1\": quiver on the back (`slot_quiver`)",
    "backarm1": "far upper arm (team sleeve)", "backarm2": "far forearm", "backarm3": "far hand",
    "legBack1": "far thigh", "legBack2": "far shin", "footBack": "far boot",
    "legFront1": "near thigh", "legFront2": "near shin", "footFront": "near boot",
    "torso": "tunic, robe or apron (team-tinted); the kind skins replace it",
    "bag": "\"bag\": the miner's gold sack on the back (`slot_bag`)",
    "head": "head with eye and nose",
    "helm": "\"helm\": helmet, hat or hood (`slot_helm`)",
    "Arrow1": "\"Arrow1\": the nocked arrow in the string hand, or the Zovuvazi's shield on the far arm (`slot_arrow1`)",
    "Swoosh": "\"Swoosh\": the weapon trail, keyed on by the swings (`swooshSlot`)",
    "weapon": "\"weapon\": sword, spear, bow, staff, pickaxe or club in the weapon hand (`slot_weapon`)",
    "minerarm1": "near upper arm (team sleeve)", "minerarm2": "near forearm",
    "minerarm4": "near hand, the weapon hand",
}

ATTACHMENT_PURPOSE = {
    "sword": "Ruriduzuze swords by \"ruriduzuze_sword\" level, longer and brighter (bronze, iron, steel, gold)",
    "spearsword": "the Zovuvazi's short sword drawn after a throw (`sword`)",
    "pickaxe": "miner pickaxes by \"miner_pickaxe\" level",
    "spear": "Zovuvazi spears by \"zovuvazi_spear\" level",
    "bow": "Dudidari bows",
    "staff": "Zavazezo staffs by \"zavazezo_stun\" level (gem colour)",
    "healstaff": "Zezaz staff",
    "helm": "helmets by level: leather cap, iron with nose guard, steel with crest, gold with plume",
    "spearhelm": "Zovuvazi helmets by \"zovuvazi_helmet\" level, team-tinted crest",
    "magehat": "Zavazezo hats by \"zavazezo_summon\" level (stars)",
    "healerhood": "Zezaz hood", "minercap": "miner's cap with lamp", "archerhood": "Dudidari hood",
    "bag": "miner bags by \"miner_bag\" level, bigger and fuller",
    "quiver": "quivers by \"dudidari_arrow\" or \"castle_archer\" level",
    "arrow": "nocked arrows (fletching colours)",
    "shield": "Zovuvazi shields by \"zovuvazi_shield\" level, team-tinted face",
    "swoosh": "weapon trail crescent",
    "Starwdropshadow": "\"Starwdropshadow\": gold ring on the ground around the feet, the player's unit",
    "StarEnemy": "\"StarEnemy\": red ring on the ground, the opponent's controlled unit",
    "club": "giant clubs: wood (GIANT), spiked (GIANT_LEADER), banded stone (GIANT_BOSS)",
    "dagger": "minion dagger", "claws": "minion claws",
    "shadow": "ground shadow",
}


def attachment_purpose(slot, name):
    if name in ATTACHMENT_PURPOSE:
        return ATTACHMENT_PURPOSE[name]
    stem = name.rstrip("0123456789")
    if stem in ATTACHMENT_PURPOSE and slot in ("weapon", "helm", "bag", "Quiver1", "Arrow1"):
        return ATTACHMENT_PURPOSE[stem]
    return "body part"


def fmt_events(a):
    out = []
    for e in a.get("events", []):
        text = f"{e['time']} {e['name']}"
        if "string" in e:
            text += f" \"{e['string']}\""
        out.append(text)
    return ", ".join(out) if out else "-"


def document(figures):
    lines = ["# Unit figures", "",
             "The skeletons in `assets/Skeletons/` (format: `docs/animation-format.md`), written by",
             "`tools/figures/make_figures.py` from poses in code; this page is written by the same script, so the",
             "names and times below are the ones in the files. Check poses by eye with",
             "`python3 tools/figures/preview.py <Figure> out.png <Animation>:<seconds> ...`.", "",
             "## Conventions", "",
             "- Side view, facing +x, y up, feet on y = 0, world units at scale 1 (the humanoid is about 1.6 tall).",
             "  The unit mirrors the figure with `SkeletonAnimation::SetFlipped` (or a negative x scale) and scales",
             "  it by depth through its transform.",
             "- All three figures share bone names, so game code can ask any of them for the same bones:",
             "  `minerarm4` is the weapon hand (arrows and thrown spears start at its world position) and `bone3`",
             "  is the shoulder pivot carrying both arms (the bow aim sets its rotation: positive raises the aim",
             "  in the figure's own unflipped frame). Arm bones contain \"arm\", so `RunWithOnlyArms` copied from",
             "  a run keeps both arms and nothing else.",
             "- Bone world positions (`Bone::WorldX/WorldY` after the pose in LateUpdate) are already world",
             "  units with the unit's position, depth scale and flip folded in: an arrow starts at",
             "  `minerarm4`'s world position as it is, without adding the unit's position or scale again.",
             "- Setting a bone by hand after the animations (the bow aim on `bone3`): do it in a",
             "  `SkeletonPoseListener` (called between the animations and the world transforms), or call",
             "  `Skeleton().UpdateWorldTransform()` after changing it later in the frame.",
             "- Team colour: shapes marked team-tinted (sleeves, tunics, shields, crests) take",
             "  `SkeletonRenderer::teamColor`.",
             "- Equipment slots are empty in the set-up pose except `weapon` and `helm`; the unit sets them from",
             "  its `slot_*` fields. The kind skins `Zavazezo`, `Zezaz` and `Miner` replace the tunic (and the",
             "  mage's head); every other attachment comes from the default skin.",
             "- Events (defined in every figure): \"Hit\" (the blow lands, the arrow or spear leaves, the spell",
             "  goes off), \"Mine\" (the pickaxe strikes), \"Sound\" (string: the sound name, \"FootstepGrass\"",
             "  or \"Step\"; float: the volume, 1).", ""]
    for f in figures:
        doc = f.document()
        lines += [f"## {f.name}", "", "### Slots (back to front) and attachments", "",
                  "| slot | bone | set-up | attachments | purpose |", "| --- | --- | --- | --- | --- |"]
        for slot in doc["slots"]:
            names = []
            for skin, slots in doc["skins"].items():
                for n in slots.get(slot["name"], {}):
                    names.append(n if skin == "default" else f"{n} ({skin} skin)")
            lines.append(f"| `{slot['name']}` | `{slot['bone']}` | {slot.get('attachment') or '-'} | "
                         f"{', '.join(names) or '-'} | {SLOT_PURPOSE.get(slot['name'], '')} |")
        lines += ["", "Attachment looks:", ""]
        seen = set()
        for skin, slots in doc["skins"].items():
            for slot, atts in slots.items():
                for n in atts:
                    stem = n.rstrip("0123456789")
                    key = (slot, stem if stem in ATTACHMENT_PURPOSE else n)
                    if key in seen or slot not in ("weapon", "helm", "bag", "Quiver1", "Arrow1", "root", "Swoosh"):
                        continue
                    seen.add(key)
                    purpose = attachment_purpose(slot, n)
                    if f.name == "Giant" and slot == "helm":
                        purpose = "giant headgear by kind: headband (0), horned helm (1), crown (2)"
                    if f.name == "Minion" and slot == "helm":
                        purpose = "minion headband"
                    shown = n if stem not in ATTACHMENT_PURPOSE or stem == n else stem + "N"
                    lines.append(f"- `{slot}` / {shown}: {purpose}")
        lines += ["", "### Animations", "",
                  "| animation | track | loops | seconds | events (s name) | purpose |",
                  "| --- | --- | --- | --- | --- | --- |"]
        for name, a in doc["animations"].items():
            purpose = ANIMATION_PURPOSE.get(name, "")
            if f.name == "Minion" and name in ("Attack1", "Attack2"):
                purpose = "minion `attackAnimations`: quick stab."
            if f.name == "Minion" and name == "Run":
                purpose = "minion `runAnimations`."
            if f.name == "Minion" and name == "Stand":
                purpose = "minion `standAnimations`: hunched, twitchy."
            track = "1" if name in TRACK1 else "0"
            loops = "yes" if name in LOOPING else "no"
            lines.append(f"| \"{name}\" | {track} | {loops} | {a['duration']} | {fmt_events(a)} | {purpose} |")
        lines.append("")
    return "\n".join(lines)


def dump(value, indent=0):
    """Readable and diff-friendly: short values and whole shapes on one line, bigger objects opened up."""
    compact = json.dumps(value, separators=(", ", ": "))
    if not isinstance(value, (dict, list)) or len(compact) <= 110 or (isinstance(value, dict) and "kind" in value):
        return compact
    pad = "  " * (indent + 1)
    if isinstance(value, list):
        return "[\n" + ",\n".join(pad + dump(v, indent + 1) for v in value) + "\n" + "  " * indent + "]"
    items = [pad + json.dumps(k) + ": " + dump(v, indent + 1) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + "  " * indent + "}"


def render(figure):
    return dump(figure.document()) + "\n"


def main():
    check = "--check" in sys.argv
    stale = []
    import zombies  # the dead of Zaruduz Urizu share this file's helpers and bone names
    LOOPING.update(zombies.LOOPING)
    ANIMATION_PURPOSE.update(zombies.ANIMATION_PURPOSE)
    ATTACHMENT_PURPOSE.update(zombies.ATTACHMENT_PURPOSE)
    import skins
    ATTACHMENT_PURPOSE.update(skins.ATTACHMENT_PURPOSE)
    figures = (build_humanoid(), build_giant(), build_minion(), zombies.build_zombie())
    outputs = [(os.path.join(OUT_DIR, f.name + ".json"), render(f), f) for f in figures]
    outputs.append((DOC_PATH, document(figures), None))
    outputs += [(path, text, None) for path, text in skins.skin_files()]
    for path, text, figure in outputs:
        if check:
            with open(path, encoding="utf-8") as f:
                if f.read() != text:
                    stale.append(path)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        print(f"wrote {path}")
    if stale:
        print("stale (run tools/figures/make_figures.py):", *stale, sep="\n  ")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
