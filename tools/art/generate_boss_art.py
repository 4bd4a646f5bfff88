#!/usr/bin/env python3
"""Writes the giant king's statue, the enemy statue of the campaign's last battle:
assets/Statues/GiantKing.json.

    python3 tools/art/generate_boss_art.py            # writes into assets/

Deterministic (no random draws). Commit the tool together with its output. docs/art.md describes the
file. The statue is a stone giant king with his club on a broad plinth, drawn facing +x (the battle
mirrors the enemy's). It is drawn from pieces of stone, so that it can break: "Body" is the whole
statue as one picture; "BreakApart" holds the same pieces one object each (each about its own centre,
so it can spin as it flies) and the cracks that open in the stone before it bursts; "Burst" is the
cloud of dust and stones of the burst; "DormantGiant" is the king himself, hidden inside, the size of
the boss giant (the figure "Giant" at 1.9).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_art as art  # noqa: E402  (the battle art's shapes and helpers)

# A darker, older stone than the player's statue: granite with a cold light.
STONE = "#7d7b86"
STONE_LIGHT = "#a6a4b0"
STONE_SHADE = "#5e5c67"
STONE_DARK = "#2f2e36"
CRACK_GLOW = "#ffb347"
CRACK_CORE = "#fff1c4"

ORDER = art.layer_order(art.BAND_MIDDLE)


def piece(name, centre, shapes):
    """A piece of the statue: its shapes in statue space and the centre it spins about."""
    return {"name": name, "centre": centre, "shapes": shapes}


def shifted(shape, dx, dy):
    """`shape` moved by (dx, dy)."""
    s = dict(shape)
    if "points" in s:
        pts = s["points"]
        s["points"] = [art.r3(v + (dx if i % 2 == 0 else dy)) for i, v in enumerate(pts)]
    for key in ("min", "max", "center", "from", "to"):
        if key in s:
            s[key] = [art.r3(s[key][0] + dx), art.r3(s[key][1] + dy)]
    return s


def pieces():
    """The statue in eight pieces of stone, bottom up: 0.0 is the ground, the crown tops out near 7.4."""
    rounded, polygon, disc, stroke = art.rounded, art.polygon, art.disc, art.stroke
    p = []
    p.append(piece("PlinthLeft", (-0.8, 0.45), [
        rounded(-1.7, -0.08, 0.05, 0.34, 0.06, STONE_DARK), rounded(-1.62, 0.0, 0.05, 0.3, 0.05, STONE_SHADE),
        rounded(-1.5, 0.3, 0.05, 1.0, 0.05, STONE_DARK), rounded(-1.44, 0.34, 0.05, 0.96, 0.04, STONE),
        rect_line(-1.44, 0.46, 0.05, 0.52)]))
    p.append(piece("PlinthRight", (0.8, 0.45), [
        rounded(-0.05, -0.08, 1.7, 0.34, 0.06, STONE_DARK), rounded(-0.05, 0.0, 1.62, 0.3, 0.05, STONE_SHADE),
        rounded(-0.05, 0.3, 1.5, 1.0, 0.05, STONE_DARK), rounded(-0.05, 0.34, 1.44, 0.96, 0.04, STONE),
        rect_line(-0.05, 0.46, 1.44, 0.52), stroke(0.3, 0.66, 1.1, 0.66, 0.06, STONE_SHADE)]))
    p.append(piece("LegBack", (-0.35, 1.8), [
        rounded(-0.78, 1.0, -0.02, 2.7, 0.14, STONE_DARK), rounded(-0.72, 1.04, -0.08, 2.64, 0.12, STONE_SHADE),
        rounded(-0.9, 1.0, 0.0, 1.3, 0.08, STONE_DARK)]))
    p.append(piece("LegFront", (0.4, 1.8), [
        rounded(0.02, 1.0, 0.78, 2.7, 0.14, STONE_DARK), rounded(0.08, 1.04, 0.72, 2.64, 0.12, STONE),
        rounded(0.0, 1.0, 1.05, 1.3, 0.08, STONE_DARK), stroke(0.62, 1.2, 0.6, 2.5, 0.05, STONE_LIGHT)]))
    belly = art.ellipse_points(0.05, 3.55, 1.15, 1.2, 20)
    p.append(piece("Torso", (0.05, 3.6), [
        polygon(belly, STONE_DARK), polygon(art.ellipse_points(0.05, 3.55, 1.07, 1.12, 20), STONE),
        polygon([(-1.05, 2.45), (1.1, 2.45), (1.02, 3.0), (-0.98, 3.0)], STONE_SHADE),
        stroke(-0.95, 2.95, 1.0, 2.95, 0.1, STONE_DARK),
        stroke(-0.75, 4.45, 0.7, 2.75, 0.12, STONE_DARK),  # the strap across his chest
        stroke(0.85, 3.2, 0.6, 4.3, 0.06, STONE_LIGHT)]))
    p.append(piece("ArmBack", (-1.0, 3.9), [
        stroke(-0.85, 4.45, -1.25, 3.4, 0.5, STONE_DARK), stroke(-0.85, 4.45, -1.25, 3.4, 0.4, STONE_SHADE),
        stroke(-1.25, 3.4, -1.05, 2.7, 0.42, STONE_DARK), stroke(-1.25, 3.4, -1.05, 2.7, 0.33, STONE_SHADE),
        disc(-1.02, 2.6, 0.24, STONE_DARK), disc(-1.02, 2.6, 0.19, STONE_SHADE)]))
    p.append(piece("ArmAndClub", (1.35, 3.6), [
        # the club held upright beside him, its head on the plinth
        polygon([(1.45, 1.0), (1.95, 1.0), (2.1, 2.3), (1.85, 2.55), (1.55, 2.55), (1.32, 2.3)], STONE_DARK),
        polygon([(1.51, 1.06), (1.89, 1.06), (2.02, 2.27), (1.82, 2.47), (1.58, 2.47), (1.4, 2.27)], STONE),
        stroke(1.7, 2.5, 1.7, 4.1, 0.22, STONE_DARK), stroke(1.7, 2.5, 1.7, 4.1, 0.14, STONE_SHADE),
        stroke(0.85, 4.45, 1.55, 3.7, 0.52, STONE_DARK), stroke(0.85, 4.45, 1.55, 3.7, 0.42, STONE),
        disc(1.68, 3.8, 0.27, STONE_DARK), disc(1.68, 3.8, 0.21, STONE)]))
    crown = [(-0.62, 6.28), (-0.7, 6.92), (-0.42, 6.62), (-0.2, 7.1), (0.05, 6.66), (0.32, 7.12), (0.55, 6.62),
             (0.82, 6.94), (0.74, 6.28)]
    p.append(piece("Head", (0.06, 5.6), [
        disc(0.06, 5.45, 0.78, STONE_DARK), disc(0.06, 5.45, 0.7, STONE),
        polygon([(0.55, 5.55), (0.82, 5.25), (0.55, 5.18)], STONE_SHADE),  # nose
        stroke(0.25, 5.75, 0.62, 5.72, 0.1, STONE_DARK),                   # brow
        disc(0.48, 5.58, 0.06, STONE_DARK),                                 # eye
        polygon([(-0.55, 4.95), (0.7, 4.95), (0.52, 4.62), (-0.35, 4.55)], STONE_SHADE),  # beard
        art.polygon(crown, STONE_DARK),
        art.polygon([(x * 0.9 + 0.006, 6.3 + (y - 6.28) * 0.82) for x, y in crown], STONE_LIGHT)]))
    return p


def rect_line(x0, y0, x1, y1):
    return art.rect(x0, y0, x1, y1, STONE_SHADE)


def cracks():
    """Three cracks that open one after the other as the statue rumbles: glowing lines in the stone."""
    runs = [
        [(0.1, 1.0), (0.25, 1.6), (0.05, 2.2), (0.3, 2.9), (0.15, 3.4)],
        [(-0.6, 2.7), (-0.3, 3.3), (-0.5, 3.9), (-0.1, 4.5), (-0.2, 5.1), (0.1, 5.6)],
        [(0.9, 0.5), (0.6, 0.9), (0.9, 1.6), (0.7, 2.6), (1.0, 3.4), (0.6, 4.2), (0.4, 4.9)],
    ]
    return [art.picture("Crack%d" % (i + 1),
                        [art.polyline(run, 0.16, CRACK_GLOW), art.polyline(run, 0.06, CRACK_CORE)],
                        ORDER, position=[0, 0, -0.2], active=False)
            for i, run in enumerate(runs)]


def burst_emitter():
    return art.emitter(
        ORDER + 5, capacity=260, shouldPlayOnEnable=True, durationSeconds=1.0, bursts=[art.burst(140), art.burst(60, 0.25)],
        lifetimeMinSeconds=0.8, lifetimeMaxSeconds=2.0, speedMin=3.0, speedMax=9.0, directionDegrees=90,
        coneDegrees=160, gravity=[0, -9], drag=0.6, startSize=0.22, endSize=0.08, isWorldSpace=True,
        colors=art.keys((0.0, art.rgba(STONE_LIGHT)), (0.5, art.rgba(STONE)), (1.0, art.rgba(STONE_SHADE, 0.0))))


def giant_king_statue():
    parts = pieces()
    body_shapes = []
    for part in parts:
        body_shapes += part["shapes"]
    # Each piece about its own centre: the object sits at the centre, the shapes are moved back by it.
    broken = [art.picture(part["name"], [shifted(s, -part["centre"][0], -part["centre"][1]) for s in part["shapes"]],
                          ORDER, position=[part["centre"][0], part["centre"][1], 0])
              for part in parts]
    children = [
        art.picture("Body", body_shapes, ORDER),
        art.obj("BreakApart", children=broken + cracks(), active=False),
        art.obj("Burst", behaviours=[burst_emitter()], position=[0, 3.5, -0.5], active=False),
        art.obj("DormantGiant", position=[0.2, 0, -0.3], scale=[1.9, 1.9, 1.9], active=False,
                behaviours=[{"type": "SkeletonAnimation", "skeletonName": "Giant", "animationName": "Giant-Awaken",
                             "isLooping": False},
                            {"type": "SkeletonRenderer", "sortingLayer": "Stage", "orderInLayer": ORDER,
                             "teamColor": art.ENEMY}]),
    ]
    return {
        "name": "StatueGiantKing",
        "prefabType": "STATUE",
        "tag": "Unit",
        "behaviours": [
            {"type": "Rigidbody2D", "bodyType": "KINEMATIC", "gravityScale": 0, "massKg": 1000,
             "hasContactResponse": False},
            {"type": "BoxCollider2D", "size": [3.2, 7.2], "offset": [0, 3.6], "categoryBits": 3},
            {"type": "Statue", "unitType": "STATUE", "maxHealth": 4000, "healthBarShowTimeAfterChange": 3600,
             "passiveIncomePerSecond": 1, "passiveIncomeUpgradePerLevel": 1, "passiveIncomeAwardPeriod": 5,
             "statueHealthUpgradePercentagePerLevel": 0.1},
        ],
        "children": children,
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets")
    art.write(os.path.join(assets, "Statues"), "GiantKing", giant_king_statue())


if __name__ == "__main__":
    main()
