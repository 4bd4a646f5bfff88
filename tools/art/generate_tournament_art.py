#!/usr/bin/env python3
"""Writes the tournament's pictures: the opponents' statues, the profile portraits of every entrant
and avatar, and the opponents' full-length pictures.

    python3 tools/art/generate_tournament_art.py [assets folder]   (default: assets/ of this checkout)

Deterministic (no random draws): running it twice writes the same bytes. Commit the tool together with
its output. docs/art.md describes the files.

- Statues/<Stone>.json: battle statue templates for the opponents (the player's statue in a new
  stone): "Mossy" for the bottom tier, "Sandstone" for the middle, "Obsidian" for the top.
- Tournament/Profiles/<Name>.json: a square interface picture (UiImage shapes, fractions of the
  rectangle, y down) of a personality or avatar. <Name> is the type's name with a capital first letter
  ("Goth", "Filler3", "Miner"); the ladder's cards and the battle's speech box instantiate them.
- Tournament/Characters/<Name>Full.json: the opponent at full length (1 wide by 2.4 tall) for the
  ladder's opponent panel.
"""

import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_art as art  # noqa: E402  (the battle art's shapes and statue)

# ---- opponents' statues ------------------------------------------------------------------------------

STONES = {
    # name: (stone, light, shade, dark) replacing the player's grey stone
    "Mossy": ("#8f9a7c", "#b4bf9d", "#6e7a5d", "#3c4532"),
    "Sandstone": ("#c9a36b", "#e3c48f", "#a7814d", "#5e4527"),
    "Obsidian": ("#57526a", "#7d7794", "#3d3949", "#17151c"),
}


def statue_in_stone(palette):
    text = json.dumps(art.statue_unit_template())
    for old, new in zip((art.STONE, art.STONE_LIGHT, art.STONE_SHADE, art.STONE_DARK), palette):
        text = text.replace('"%s"' % old, '"%s"' % new)
    return json.loads(text)


# ---- portraits ---------------------------------------------------------------------------------------
# Drawn in a square of side 1 (y down). A full-length picture puts the same head and shoulders at the
# top of a 2 by 3 rectangle and carries the body down; `Fit` maps the square's units into it.

SKIN = {"light": ("#f4d2b5", "#d9ab87"), "mid": ("#d9a27a", "#b57d56"), "dark": ("#8d5a3b", "#6a4029"),
        "pale": ("#f3e6ea", "#d2bcc4"), "green": ("#9dbf7a", "#6f9350"), "grey": ("#b9a89a", "#8f7e70")}


class Fit:
    def __init__(self, height_ratio=1.0):
        self.h = height_ratio  # the rectangle's height over its width

    def p(self, x, y):
        return [round(x, 3), round(y / self.h, 3)]

    def rect(self, x0, y0, x1, y1, color):
        return {"kind": "RECT", "min": self.p(x0, y0), "max": self.p(x1, y1), "color": color}

    def disc(self, x, y, r, color):
        return {"kind": "DISC", "center": self.p(x, y), "radius": round(r, 3), "color": color}

    def poly(self, points, color):
        return {"kind": "POLYGON", "points": [self.p(x, y) for x, y in points], "color": color}


def ellipse(cx, cy, rx, ry, count=20, start=0.0, end=360.0):
    return [(x, y) for x, y in art.ellipse_points(cx, cy, rx, ry, count, start, end)]


def face(f, c):
    """Head, ears, eyes and mouth; `c` is the character's look."""
    skin, skin_dark = SKIN[c.get("skin", "light")]
    s = [f.disc(0.30, 0.47, 0.05, skin_dark), f.disc(0.70, 0.47, 0.05, skin_dark),  # ears
         f.rect(0.44, 0.58, 0.56, 0.72, skin_dark),                                 # neck
         f.disc(0.5, 0.45, 0.2, skin)]
    eye = c.get("eyes", "#2a1f1a")
    if c.get("eyeShadow"):
        s += [f.disc(0.42, 0.44, 0.045, c["eyeShadow"]), f.disc(0.58, 0.44, 0.045, c["eyeShadow"])]
    s += [f.disc(0.42, 0.44, 0.022, eye), f.disc(0.58, 0.44, 0.022, eye),
          f.disc(0.428, 0.434, 0.007, "#ffffff"), f.disc(0.588, 0.434, 0.007, "#ffffff")]
    mouth = c.get("mouth", "#9c3a2e")
    if c.get("smile", True):
        s += [f.poly([(0.43, 0.53), (0.57, 0.53), (0.54, 0.56), (0.46, 0.56)], mouth)]
    else:
        s += [f.rect(0.45, 0.535, 0.55, 0.55, mouth)]
    if c.get("cheeks"):
        s += [f.disc(0.37, 0.51, 0.025, c["cheeks"]), f.disc(0.63, 0.51, 0.025, c["cheeks"])]
    return s


def shoulders(f, c, full=False):
    cloth, trim = c["cloth"], c.get("trim", c["cloth"])
    if full:
        outline = [(0.14, 1.0), (0.2, 0.76), (0.36, 0.68), (0.64, 0.68), (0.8, 0.76), (0.86, 1.0)]
    else:
        # inside the round badge: the bottom follows its rim
        rim = [(0.5 + 0.47 * math.cos(math.radians(a)), 0.5 + 0.47 * math.sin(math.radians(a)))
               for a in range(30, 151, 15)]
        outline = rim + [(0.1, 0.74), (0.2, 0.71), (0.36, 0.68), (0.64, 0.68), (0.8, 0.71), (0.9, 0.74)]
        outline = [(round(x, 3), round(y, 3)) for x, y in outline]
    return [f.poly(outline, cloth), f.poly([(0.42, 0.68), (0.58, 0.68), (0.5, 0.78)], trim)]


def body(f, c):
    """The rest of the figure below the shoulders (full-length pictures, 2.4 tall)."""
    cloth, trim = c["cloth"], c.get("trim", c["cloth"])
    legs, shoes = c.get("legs", "#3a3f55"), c.get("shoes", "#2a2420")
    skin, _ = SKIN[c.get("skin", "light")]
    return [f.poly([(0.2, 0.78), (0.8, 0.78), (0.77, 1.58), (0.23, 1.58)], cloth),
            f.rect(0.23, 1.52, 0.77, 1.58, trim),
            f.poly([(0.2, 0.8), (0.11, 1.36), (0.2, 1.38), (0.28, 0.92)], cloth),   # arms
            f.poly([(0.8, 0.8), (0.89, 1.36), (0.8, 1.38), (0.72, 0.92)], cloth),
            f.disc(0.155, 1.41, 0.05, skin), f.disc(0.845, 1.41, 0.05, skin),
            f.poly([(0.26, 1.58), (0.49, 1.58), (0.47, 2.28), (0.3, 2.28)], legs),
            f.poly([(0.51, 1.58), (0.74, 1.58), (0.7, 2.28), (0.53, 2.28)], legs),
            f.rect(0.25, 2.27, 0.48, 2.38, shoes), f.rect(0.52, 2.27, 0.75, 2.38, shoes)]


def hair_short(f, color):
    return [f.poly(ellipse(0.5, 0.42, 0.215, 0.22, 14, 180, 360) + [(0.72, 0.4), (0.28, 0.4)], color)]


# Each look's pieces: drawn behind the head ("back") and over it ("front").
def look_pieces(f, c):
    kind = c["kind"]
    back, front = [], []
    hair = c.get("hair", "#3a2a1e")
    if kind == "bun":  # grandma
        back += [f.disc(0.5, 0.2, 0.09, hair)]
        front += [f.poly(ellipse(0.5, 0.43, 0.215, 0.2, 14, 180, 360) + [(0.7, 0.38), (0.3, 0.38)], hair)]
        for x in (0.42, 0.58):  # round glasses
            front += [f.disc(x, 0.44, 0.055, "#5a4a3a"), f.disc(x, 0.44, 0.044, "#e8f0f4"),
                      f.disc(x, 0.44, 0.02, "#2a1f1a")]
        front += [f.rect(0.465, 0.435, 0.535, 0.447, "#5a4a3a")]
    elif kind == "ponytail":  # cheerleader
        back += [f.poly([(0.66, 0.3), (0.86, 0.34), (0.9, 0.62), (0.78, 0.7), (0.7, 0.45)], hair)]
        front += hair_short(f, hair) + [f.disc(0.7, 0.3, 0.035, c["trim"])]
    elif kind == "headband":  # footballer
        front += hair_short(f, hair) + [f.rect(0.29, 0.33, 0.71, 0.37, c["trim"])]
    elif kind == "beanie":  # climber
        front += [f.poly(ellipse(0.5, 0.4, 0.225, 0.22, 14, 180, 360) + [(0.725, 0.37), (0.275, 0.37)], c["trim"]),
                  f.rect(0.27, 0.34, 0.73, 0.39, c["cloth"]), f.disc(0.5, 0.17, 0.045, "#ffffff")]
    elif kind == "helmet":  # biker
        front += [f.poly(ellipse(0.5, 0.44, 0.24, 0.25, 16, 180, 360) + [(0.74, 0.5), (0.26, 0.5)], "#1c1c22"),
                  f.rect(0.31, 0.38, 0.69, 0.47, "#3f7fae"), f.rect(0.31, 0.38, 0.69, 0.4, "#7fb8dc")]
        front += [f.poly([(0.38, 0.54), (0.62, 0.54), (0.58, 0.65), (0.42, 0.65)], hair)]  # beard
    elif kind == "longhair":  # goth
        back += [f.poly([(0.27, 0.32), (0.73, 0.32), (0.8, 0.78), (0.2, 0.78)], hair)]
        front += [f.poly(ellipse(0.5, 0.43, 0.215, 0.21, 14, 180, 360) + [(0.62, 0.35), (0.36, 0.42), (0.285, 0.42)], hair)]
    elif kind == "shades":  # bro
        front += [f.poly(ellipse(0.5, 0.43, 0.205, 0.2, 12, 190, 350), hair),
                  f.rect(0.36, 0.41, 0.48, 0.47, "#111111"), f.rect(0.52, 0.41, 0.64, 0.47, "#111111"),
                  f.rect(0.47, 0.42, 0.53, 0.435, "#111111")]
    elif kind == "cap":  # skater, the cap turned back
        front += hair_short(f, hair)
        front += [f.poly(ellipse(0.5, 0.38, 0.215, 0.17, 14, 180, 360) + [(0.715, 0.37), (0.285, 0.37)], c["trim"]),
                  f.poly([(0.22, 0.33), (0.3, 0.33), (0.3, 0.38), (0.16, 0.38)], c["trim"])]
    elif kind == "glasses":  # nerd
        front += [f.poly(ellipse(0.5, 0.42, 0.215, 0.22, 14, 180, 360) + [(0.72, 0.37), (0.45, 0.33), (0.28, 0.4)], hair)]
        for x0 in (0.35, 0.52):
            front += [f.rect(x0, 0.4, x0 + 0.13, 0.48, "#20242e"), f.rect(x0 + 0.015, 0.412, x0 + 0.115, 0.468, "#dfeef6"),
                      f.disc(x0 + 0.065, 0.44, 0.02, "#2a1f1a")]
        front += [f.rect(0.48, 0.425, 0.52, 0.44, "#20242e"),
                  f.poly([(0.44, 0.7), (0.5, 0.73), (0.44, 0.76)], "#c23a3a"),
                  f.poly([(0.56, 0.7), (0.5, 0.73), (0.56, 0.76)], "#c23a3a")]
    elif kind == "headset":  # gamer
        front += hair_short(f, hair)
        front += [f.poly([(0.26, 0.36), (0.3, 0.24), (0.5, 0.19), (0.7, 0.24), (0.74, 0.36), (0.7, 0.36),
                          (0.66, 0.27), (0.5, 0.23), (0.34, 0.27), (0.3, 0.36)], "#1f2a22"),
                  f.disc(0.28, 0.46, 0.07, "#1f2a22"), f.disc(0.72, 0.46, 0.07, "#1f2a22"),
                  f.disc(0.28, 0.46, 0.04, c["trim"]), f.disc(0.72, 0.46, 0.04, c["trim"]),
                  f.poly([(0.28, 0.5), (0.31, 0.5), (0.44, 0.58), (0.42, 0.6)], "#1f2a22")]
    elif kind == "leaves":  # wildfen
        back += [f.poly([(0.26, 0.3), (0.74, 0.3), (0.82, 0.74), (0.18, 0.74)], c["cloth"])]  # hood
        front += [f.rect(0.37, 0.47, 0.42, 0.5, "#3f6b2a"), f.rect(0.58, 0.47, 0.63, 0.5, "#3f6b2a")]
        for i in range(5):
            x = 0.3 + 0.1 * i
            front += [f.poly([(x - 0.05, 0.3), (x, 0.15 if i % 2 == 0 else 0.2), (x + 0.05, 0.3)], "#4f9a36")]
    elif kind == "laurel":  # the pro
        front += hair_short(f, hair)
        for side in (-1, 1):
            for i in range(4):
                x = 0.5 + side * (0.1 + 0.045 * i)
                y = 0.3 + 0.02 * i * i
                front += [f.poly([(x, y - 0.04), (x + side * 0.05, y), (x, y + 0.04)], "#e6b422")]
        front += [f.disc(0.5, 0.27, 0.03, "#c0302a")]
    elif kind == "miner":
        front += [f.poly(ellipse(0.5, 0.38, 0.23, 0.2, 14, 180, 360) + [(0.74, 0.38), (0.26, 0.38)], "#e8b42a"),
                  f.rect(0.24, 0.36, 0.76, 0.4, "#a87a12"), f.disc(0.5, 0.27, 0.05, "#fff6c0"),
                  f.disc(0.5, 0.27, 0.03, "#ffe066")]
    elif kind == "swordsman":
        front += [f.poly(ellipse(0.5, 0.41, 0.23, 0.22, 14, 180, 360) + [(0.73, 0.42), (0.27, 0.42)], "#9aa4ae"),
                  f.rect(0.48, 0.22, 0.52, 0.52, "#6c7680"), f.rect(0.27, 0.4, 0.73, 0.43, "#6c7680"),
                  f.poly([(0.44, 0.2), (0.5, 0.1), (0.56, 0.2)], "#c0302a")]
    elif kind == "archer":
        back += [f.poly([(0.24, 0.5), (0.34, 0.2), (0.5, 0.12), (0.66, 0.2), (0.76, 0.5), (0.8, 0.74), (0.2, 0.74)], "#3f7a3a")]
        front += [f.poly([(0.3, 0.4), (0.38, 0.26), (0.5, 0.22), (0.62, 0.26), (0.7, 0.4), (0.62, 0.33), (0.38, 0.33)], "#2f5f2b")]
    elif kind == "spearman":
        front += [f.poly(ellipse(0.5, 0.41, 0.22, 0.22, 14, 180, 360) + [(0.72, 0.44), (0.28, 0.44)], "#b08a3a"),
                  f.rect(0.28, 0.41, 0.72, 0.45, "#7a5a1a"),
                  f.poly([(0.5, 0.2), (0.58, 0.08), (0.66, 0.1), (0.56, 0.22)], "#d63a2f"),
                  f.rect(0.8, 0.1, 0.83, 0.95, "#6b4a2a"), f.poly([(0.78, 0.12), (0.815, 0.0), (0.85, 0.12)], "#c8d0d8")]
    elif kind == "wizard":
        back += [f.poly([(0.24, 0.36), (0.76, 0.36), (0.66, 0.25), (0.5, 0.0), (0.34, 0.25)], "#5a3a9a")]
        front += [f.rect(0.22, 0.33, 0.78, 0.38, "#3f2a70"), f.disc(0.56, 0.16, 0.025, "#ffe066"),
                  f.poly([(0.4, 0.54), (0.6, 0.54), (0.56, 0.72), (0.5, 0.78), (0.44, 0.72)], "#e8e8f0")]
    elif kind == "giant":
        front += [f.poly(ellipse(0.5, 0.42, 0.2, 0.2, 14, 200, 340), "#8f7e70"),
                  f.rect(0.36, 0.395, 0.48, 0.41, "#4a3a30"), f.rect(0.52, 0.395, 0.64, 0.41, "#4a3a30"),
                  f.disc(0.3, 0.53, 0.02, "#e6b422")]
    elif kind == "villager":
        front += hair_short(f, hair)
        if c.get("scarf"):
            front += [f.rect(0.36, 0.66, 0.64, 0.72, c["scarf"])]
    return back, front


def portrait(c, height_ratio=1.0, full=False):
    f = Fit(height_ratio)
    shapes = []
    if not full:
        shapes += [f.disc(0.5, 0.5, 0.5, c["bgDark"]), f.disc(0.5, 0.5, 0.47, c["bg"])]
    back, front = look_pieces(f, c)
    shapes += back
    if full:
        shapes += body(f, c)
    shapes += shoulders(f, c, full) + face(f, c) + front
    return shapes


LOOKS = {
    # personalities
    "Grandma": dict(kind="bun", hair="#d8d4d0", skin="light", cloth="#c76b9a", trim="#f0d0e0", bg="#c9b6e4", bgDark="#7a62a0", cheeks="#e8a0a0"),
    "Cheerleader": dict(kind="ponytail", hair="#f2cf5a", skin="light", cloth="#e8487a", trim="#ffffff", bg="#ffc0d8", bgDark="#c2507a", cheeks="#f29aa8"),
    "Skater": dict(kind="cap", hair="#6a4a2a", skin="mid", cloth="#3a8f8f", trim="#d63a2f", bg="#9fe0d8", bgDark="#2f7f78"),
    "Bro": dict(kind="shades", hair="#3a2a1e", skin="mid", cloth="#f08a2a", trim="#ffffff", bg="#ffd08a", bgDark="#b8681a"),
    "Goth": dict(kind="longhair", hair="#15121c", skin="pale", cloth="#2a1f33", trim="#8a2a8a", bg="#5a3f72", bgDark="#241a30", mouth="#6a1f5a", eyeShadow="#6a4a8a", smile=False),
    "Biker": dict(kind="helmet", hair="#5a3a22", skin="mid", cloth="#23232b", trim="#c0c0c8", bg="#8a8f99", bgDark="#3f434c", smile=False),
    "Footballer": dict(kind="headband", hair="#2a1f1a", skin="dark", cloth="#2f9a4a", trim="#ffffff", bg="#8fd88f", bgDark="#2f7a3a"),
    "Climber": dict(kind="beanie", hair="#8a5a2a", skin="light", cloth="#3f6fb0", trim="#f07a2a", bg="#a8d8f8", bgDark="#3f7fb8", cheeks="#f0a090"),
    "Nerd": dict(kind="glasses", hair="#5a3a1a", skin="light", cloth="#8aa0c0", trim="#ffffff", bg="#d0e4f4", bgDark="#6a8ab0"),
    "Gamer": dict(kind="headset", hair="#2a2a3a", skin="mid", cloth="#2a2f3a", trim="#3aff8a", bg="#3a4a3f", bgDark="#12201a"),
    "Wildfen": dict(kind="leaves", hair="#2a3a1a", skin="green", cloth="#5a4a2a", trim="#3f6b2a", bg="#6f9a5a", bgDark="#2f4a22", smile=False),
    "Pro": dict(kind="laurel", hair="#1a1410", skin="mid", cloth="#b02a2a", trim="#e6b422", bg="#f0d070", bgDark="#a87a12"),
    # avatars (the player's card)
    "Miner": dict(kind="miner", skin="light", cloth="#7a5a3a", trim="#a87a4a", bg="#f2d68a", bgDark="#a8843a"),
    "Ruriduzuze": dict(kind="swordsman", skin="light", cloth="#3a5aa8", trim="#9aa4ae", bg="#a8c0f0", bgDark="#3a5aa8", smile=False),
    "Dudidari": dict(kind="archer", skin="mid", cloth="#3f7a3a", trim="#2f5f2b", bg="#b8e0a0", bgDark="#4f8a3a"),
    "Zovuvazi": dict(kind="spearman", skin="dark", cloth="#8a6a2a", trim="#b08a3a", bg="#f0c890", bgDark="#9a6a2a", smile=False),
    "Zavazezo": dict(kind="wizard", skin="light", cloth="#5a3a9a", trim="#e6b422", bg="#c8b0f0", bgDark="#5a3a9a"),
    "Giant": dict(kind="giant", skin="grey", cloth="#6a5a4a", trim="#4a3a30", bg="#c8b8a8", bgDark="#6a5a4a", smile=False),
}
FILLER_HAIR = ["#3a2a1e", "#8a5a2a", "#d8b05a", "#1a1410", "#a83a1a", "#6a6a6a", "#5a3a1a", "#2a1f1a", "#c89a5a", "#4a3a2a"]
FILLER_CLOTH = ["#8a6a4a", "#4a6a8a", "#6a8a4a", "#8a4a4a", "#6a4a8a", "#4a8a7a", "#9a7a3a", "#5a5a6a", "#8a5a6a", "#3a6a5a"]
FILLER_SKIN = ["light", "mid", "dark", "light", "mid", "light", "dark", "mid", "light", "mid"]
for i in range(18):
    LOOKS["Filler%d" % (i + 1)] = dict(kind="villager", hair=FILLER_HAIR[i % 10], skin=FILLER_SKIN[i % 10],
                                       cloth=FILLER_CLOTH[i % 10], trim=FILLER_CLOTH[(i + 3) % 10],
                                       scarf=FILLER_CLOTH[(i + 5) % 10] if i % 3 == 0 else None,
                                       bg="#d8d0c0", bgDark="#8a8070", smile=i % 2 == 0)
LOOKS["Filler"] = dict(LOOKS["Filler1"])

FULL_HEIGHT = 2.4  # a full-length picture's height over its width

OPPONENTS = ["Grandma", "Cheerleader", "Skater", "Bro", "Goth", "Biker", "Footballer", "Climber", "Nerd",
             "Gamer", "Wildfen", "Pro"]


def picture_template(name, shapes):
    """An interface picture that fills its parent."""
    return {"name": name, "behaviours": [{"type": "UiImage", "isRaycastTarget": False,
                                          "shape": shapes}]}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets")
    for name, palette in STONES.items():
        template = statue_in_stone(palette)
        template["name"] = "Statue" + name
        art.write(os.path.join(assets, "Statues"), name, template)
    for name, look in sorted(LOOKS.items()):
        art.write(os.path.join(assets, "Tournament", "Profiles"), name, picture_template(name, portrait(look)))
    for name in OPPONENTS:
        art.write(os.path.join(assets, "Tournament", "Characters"), name + "Full",
                  picture_template(name + "Full", portrait(LOOKS[name], height_ratio=FULL_HEIGHT, full=True)))


if __name__ == "__main__":
    main()
