"""The dead of Zaruduz Urizu: the "Zombie" figure with one skin per kind and every animation the
zombie code plays (rising out of the ground, the fall into a crawl, crawling, pouncing, throwing,
summoning, the Zad's conversion, the deaths).

Written by make_figures.py together with the army's figures; the helpers and pose vocabulary are
the ones there, and the bones have the same names, so "minerarm4" is again the hand that throws.

What makes a zombie read as one at phone size, against the army's clean blue and red figures: a
sickly green skin, a hunched body that leads with the head, arms reaching forward, glowing eyes,
rags with a torn hem, and a lurching walk. The team colour still marks the side, on a torn patch of
the rags and the leaders' capes.
"""

import math

from make_figures import (INK, GOLD, METAL, METAL_DARK, Figure, H, P, arc_points, disc, ellipse,
                          ground_marker, group, humanoid_bones, humanoid_slots, inked, limb, outline,
                          poly, steps, stroke)

# ---------------------------------------------------------------------------------------------------
# colours

ZSKIN = [0.56, 0.69, 0.44]
ZSKIN_DARK = [0.42, 0.54, 0.34]
PALE = [0.66, 0.71, 0.64]       # the runner's grey, bloodless skin
PALE_DARK = [0.52, 0.57, 0.51]
BLOAT = [0.5, 0.62, 0.4]        # the tank's swollen skin
BLOAT_DARK = [0.38, 0.48, 0.31]
EARTH = [0.47, 0.52, 0.36]      # a riser's skin, caked with grave dirt
EARTH_DARK = [0.36, 0.4, 0.27]
DIRT = [0.36, 0.27, 0.17]
BONE = [0.9, 0.87, 0.76]
BONE_DARK = [0.7, 0.66, 0.55]
RAG = [0.44, 0.37, 0.29]
RAG_DARK = [0.34, 0.28, 0.22]
SHROUD = [0.78, 0.75, 0.66]
SHROUD_DARK = [0.6, 0.57, 0.5]
ROBE = [0.2, 0.18, 0.22]
BLOOD = [0.5, 0.06, 0.05]
WOUND = [0.3, 0.05, 0.06]
GLOW = [0.95, 0.98, 0.35]       # the eyes: a yellow-green glow no soldier has
ZAD_GLOW = [0.45, 1.0, 0.55]
GUTS = [0.72, 0.28, 0.32]
GUTS_DARK = [0.48, 0.12, 0.16]
TINT = [0.8, 0.8, 0.8]          # shapes marked tinted take the team colour

INK_W = 0.035


def eye(x, y, glow=GLOW, size=1.0):
    """A glowing eye in a dark socket: reads as a bright dot at any size."""
    return group(disc([x, y], 0.046 * size, INK), disc([x, y], 0.03 * size, glow),
                 disc([x, y], 0.055 * size, list(glow) + [0.25]))


def jaw(x, y, w, h):
    """A slack open mouth with a row of teeth."""
    mouth = [[x, y], [x + w, y + 0.01], [x + w * 0.9, y - h], [x + w * 0.1, y - h * 0.9]]
    return group(poly(mouth, WOUND), outline(mouth, 0.02),
                 [stroke([x + w * (0.2 + 0.2 * i), y - 0.005], [x + w * (0.2 + 0.2 * i), y - h * 0.35], 0.018, BONE)
                  for i in range(4)])


def ragged(x0, x1, y, depth, teeth, phase=0.0):
    """Points of a torn hem from x0 to x1 at height y, hanging `depth` in `teeth` tatters."""
    pts = []
    for i in range(teeth * 2 + 1):
        u = i / (teeth * 2)
        d = depth * (0.55 + 0.45 * math.sin(7.3 * u + phase)) if i % 2 else 0.0
        pts.append([x0 + (x1 - x0) * u, y - d])
    return pts


# ---------------------------------------------------------------------------------------------------
# body parts, per skin


def zombie_limbs(f, skin, col, dark, width=1.0, skin_name="default", sleeve=RAG, trouser=RAG_DARK):
    """Arms and legs: torn sleeves and trousers over bare, wounded skin; clawed hands, bare feet."""
    ink = INK_W
    s = skin_name
    f.att("legBack1", "thighBack", group(limb(H["thigh"], 0.15 * width, trouser, ink=ink),
                                         stroke([0, -0.3], [0.02, -0.38], 0.1 * width, dark)), skin=s)
    f.att("legBack2", "shinBack", group(limb(H["shin"], 0.12 * width, dark, ink=ink)), skin=s)
    f.att("footBack", "bootBack", group(stroke([-0.03, -0.02], [0.12, -0.04], 0.11, INK),
                                        stroke([-0.03, -0.02], [0.12, -0.04], 0.08, dark)), skin=s)
    f.att("legFront1", "thigh", group(limb(H["thigh"], 0.15 * width, trouser, ink=ink),
                                      poly([[-0.08 * width, -0.3], [0.08 * width, -0.3], [0.02, -0.42]], trouser)),
          skin=s)
    f.att("legFront2", "shin", group(limb(H["shin"], 0.12 * width, col, ink=ink),
                                     stroke([0.02, -0.12], [0.0, -0.2], 0.05, WOUND)), skin=s)
    f.att("footFront", "boot", group(stroke([-0.03, -0.02], [0.12, -0.04], 0.11, INK),
                                     stroke([-0.03, -0.02], [0.12, -0.04], 0.08, col),
                                     stroke([0.12, -0.04], [0.16, -0.06], 0.025, INK)), skin=s)
    for slot, name, c, sleeve_c in [("backarm1", "backarm1", dark, sleeve), ("minerarm1", "sleeve", col, sleeve)]:
        f.att(slot, name, group(limb(H["upper"], 0.11 * width, c, ink=ink),
                                stroke([0, 0.02], [0, -0.13], 0.135 * width, INK),
                                stroke([0, 0.02], [0, -0.12], 0.11 * width, sleeve_c),
                                poly([[-0.065 * width, -0.1], [0.065 * width, -0.1], [0.0, -0.18]], sleeve_c)),
              skin=s)
    f.att("backarm2", "backarm2", group(limb(H["fore"], 0.09 * width, dark, ink=ink)), skin=s)
    f.att("minerarm2", "forearm", group(limb(H["fore"], 0.09 * width, col, ink=ink),
                                        stroke([0.01, -0.08], [-0.01, -0.15], 0.045, WOUND)), skin=s)
    for slot, name, c in [("backarm3", "backhand", dark), ("minerarm4", "hand", col)]:
        f.att(slot, name, group(disc([0, -0.02], 0.07, INK), disc([0, -0.02], 0.053, c),
                                [stroke([0.02 * i, -0.05], [0.04 * i + 0.02, -0.13], 0.022, INK) for i in (-1, 0, 1)]),
              skin=s)


def plain_head(col, dark, glow=GLOW):
    """A green head leaning forward: brow ridge, one glowing eye, slack jaw, a few hairs."""
    return group(disc([0.03, 0.15], H["head"] + 0.022, INK), disc([0.03, 0.15], H["head"], col),
                 poly([[-0.1, 0.05], [0.02, 0.0], [-0.12, 0.16]], dark),
                 stroke([0.06, 0.23], [0.17, 0.2], 0.035, dark),
                 eye(0.11, 0.18, glow),
                 jaw(0.07, 0.09, 0.11, 0.08),
                 stroke([-0.06, 0.29], [-0.1, 0.36], 0.018, INK), stroke([0.0, 0.3], [0.01, 0.37], 0.018, INK),
                 stroke([-0.1, 0.22], [-0.06, 0.12], 0.02, [0.25, 0.35, 0.2]))  # stitches


def zombie_default(f):
    """The shambler, ZOMBIE: rags with a torn hem and a team-coloured patch."""
    ink = INK_W
    f.att("shadow", "shadow", poly(ellipse(0, 0.0, 0.34, 0.06), [0, 0, 0, 0.3]))
    f.att("root", "Starwdropshadow", ground_marker(0.46, 0.1, GOLD))
    f.att("root", "StarEnemy", ground_marker(0.46, 0.1, [0.92, 0.16, 0.12]))
    zombie_limbs(f, "default", ZSKIN, ZSKIN_DARK)
    shirt = [[-0.15, 0.47], [0.16, 0.47]] + list(reversed(ragged(-0.17, 0.19, -0.2, 0.08, 4)))
    f.att("torso", "tunic", group(
        inked(shirt, RAG, ink),
        poly([[0.02, 0.3], [0.15, 0.32], [0.12, 0.05], [0.03, 0.1]], TINT, tinted=True),  # the torn patch
        outline([[0.02, 0.3], [0.15, 0.32], [0.12, 0.05], [0.03, 0.1]], 0.02),
        poly([[-0.1, 0.32], [0.0, 0.34], [-0.02, 0.12], [-0.12, 0.16]], ZSKIN_DARK),  # a tear: skin and ribs
        [stroke([-0.1, 0.28 - 0.05 * i], [-0.02, 0.29 - 0.05 * i], 0.018, BONE_DARK) for i in range(3)],
        stroke([0.05, -0.05], [0.14, -0.12], 0.03, BLOOD)))
    f.att("head", "head", plain_head(ZSKIN, ZSKIN_DARK))


def zombie_runner(f):
    """ZOMBIE_RUNNER: lean and grey, a bare ribcage and torn shorts, arms thrown back as it sprints."""
    ink = INK_W
    s = "Runner"
    zombie_limbs(f, "Runner", PALE, PALE_DARK, width=0.8, skin_name=s, sleeve=PALE, trouser=TINT)
    # torn shorts in the team's colour, thin bare legs
    f.att("legFront1", "thigh", group(limb(H["thigh"], 0.12, PALE, ink=ink),
                                      stroke([0, 0.02], [0.0, -0.16], 0.16, INK),
                                      stroke([0, 0.02], [0.0, -0.15], 0.13, TINT, tinted=True)), skin=s)
    f.att("legBack1", "thighBack", group(limb(H["thigh"], 0.12, PALE_DARK, ink=ink),
                                         stroke([0, 0.02], [0.0, -0.16], 0.16, INK),
                                         stroke([0, 0.02], [0.0, -0.15], 0.13, TINT, tinted=True)), skin=s)
    chest = [[-0.12, 0.47], [0.13, 0.47], [0.14, 0.1], [0.1, -0.2], [-0.1, -0.2], [-0.13, 0.1]]
    f.att("torso", "tunic", group(
        inked(chest, PALE, ink),
        [stroke([-0.09, 0.38 - 0.07 * i], [0.11, 0.37 - 0.07 * i], 0.022, PALE_DARK) for i in range(5)],
        stroke([0.0, 0.44], [0.0, 0.0], 0.025, PALE_DARK),
        stroke([-0.04, -0.05], [0.08, -0.14], 0.04, WOUND)), skin=s)
    f.att("head", "head", group(disc([0.03, 0.15], H["head"] + 0.02, INK), disc([0.03, 0.15], H["head"] - 0.005, PALE),
                                eye(0.11, 0.19), eye(0.03, 0.2, size=0.8),
                                jaw(0.05, 0.1, 0.14, 0.1),
                                stroke([-0.1, 0.27], [-0.16, 0.33], 0.03, INK)), skin=s)


def zombie_tank(f):
    """ZOMBIE_TANK: swollen and huge, a belly bound with rope, thick limbs, a small head."""
    ink = 0.04
    s = "Tank"
    zombie_limbs(f, "Tank", BLOAT, BLOAT_DARK, width=1.7, skin_name=s, sleeve=BLOAT, trouser=RAG_DARK)
    belly = ellipse(0.08, 0.16, 0.3, 0.36, 18)
    f.att("torso", "tunic", group(
        inked(belly, BLOAT, ink),
        poly(ellipse(0.14, 0.1, 0.17, 0.2, 12), [0.58, 0.7, 0.47]),
        [stroke([0.0 + 0.07 * i, 0.34], [0.04 + 0.07 * i, 0.28], 0.02, INK) for i in range(4)],  # stitches
        stroke([-0.2, -0.08], [0.36, -0.1], 0.07, INK), stroke([-0.2, -0.08], [0.36, -0.1], 0.05, TINT, tinted=True),
        stroke([0.22, 0.0], [0.3, -0.08], 0.03, BLOOD)), skin=s)
    f.att("head", "head", group(disc([0.04, 0.12], 0.15, INK), disc([0.04, 0.12], 0.128, BLOAT),
                                stroke([0.06, 0.19], [0.17, 0.16], 0.04, BLOAT_DARK),
                                eye(0.12, 0.15), jaw(0.07, 0.06, 0.1, 0.06)), skin=s)


def zombie_thrower(f):
    """ZOMBIE_THROWER: hunchbacked, a sack of guts on the back, red to the elbows."""
    ink = INK_W
    s = "Thrower"
    zombie_limbs(f, "Thrower", ZSKIN, ZSKIN_DARK, skin_name=s)
    f.att("minerarm2", "forearm", group(limb(H["fore"], 0.095, BLOOD, ink=ink),
                                        stroke([0, 0], [0, -0.08], 0.095, ZSKIN)), skin=s)
    f.att("minerarm4", "hand", group(disc([0, -0.02], 0.075, INK), disc([0, -0.02], 0.058, BLOOD)), skin=s)
    shirt = [[-0.15, 0.47], [0.16, 0.47]] + list(reversed(ragged(-0.17, 0.19, -0.2, 0.07, 3, 1.0)))
    hump = ellipse(-0.16, 0.36, 0.13, 0.16, 12)
    f.att("torso", "tunic", group(
        inked(hump, ZSKIN_DARK, ink),
        inked(shirt, RAG, ink),
        poly([[-0.14, 0.1], [0.0, 0.08], [-0.02, -0.12], [-0.15, -0.1]], TINT, tinted=True),
        stroke([0.02, 0.2], [0.14, 0.06], 0.05, BLOOD)), skin=s)
    # the gut sack on the back (bag slot)
    sack = ellipse(-0.24, 0.18, 0.13, 0.17, 12)
    f.att("bag", "gutsack", group(inked(sack, [0.5, 0.42, 0.32], ink), disc([-0.2, 0.32], 0.06, GUTS),
                                  disc([-0.27, 0.3], 0.05, GUTS_DARK),
                                  stroke([-0.1, 0.44], [0.08, -0.08], 0.035, RAG_DARK)))
    f.att("head", "head", plain_head(ZSKIN, ZSKIN_DARK), skin=s)


def zombie_riser(f):
    """ZOMBIE_RISER: out of a fresh grave, in a dirty burial shroud, caked with earth."""
    ink = INK_W
    s = "Riser"
    zombie_limbs(f, "Riser", EARTH, EARTH_DARK, skin_name=s, sleeve=SHROUD, trouser=SHROUD_DARK)
    shroud = [[-0.16, 0.47], [0.17, 0.47]] + list(reversed(ragged(-0.2, 0.22, -0.42, 0.1, 5, 2.0)))
    f.att("torso", "tunic", group(
        inked(shroud, SHROUD, ink),
        poly([[-0.15, -0.1], [0.1, -0.2], [0.2, -0.3], [-0.18, -0.3]], DIRT),
        disc([0.08, 0.2], 0.07, DIRT), disc([-0.08, 0.05], 0.05, DIRT),
        poly([[0.04, 0.42], [0.14, 0.44], [0.1, 0.3]], TINT, tinted=True)), skin=s)
    f.att("head", "head", group(plain_head(EARTH, EARTH_DARK), disc([-0.05, 0.24], 0.06, DIRT)), skin=s)


def zombie_crawler(f):
    """ZOMBIE_RISER_CRAWLER: what is left of a corpse, dragging itself on its arms on stumps."""
    s = "Crawler"
    zombie_limbs(f, "Crawler", EARTH, EARTH_DARK, skin_name=s, sleeve=RAG, trouser=RAG_DARK)
    nothing = group()
    for slot, name in [("legBack2", "shinBack"), ("footBack", "bootBack"), ("legFront2", "shin"),
                       ("footFront", "boot")]:
        f.att(slot, name, nothing, skin=s)
    for slot, name, c in [("legBack1", "thighBack", EARTH_DARK), ("legFront1", "thigh", EARTH)]:
        f.att(slot, name, group(limb(0.2, 0.15, RAG_DARK, ink=INK_W), disc([0, -0.22], 0.075, INK),
                                disc([0, -0.22], 0.055, WOUND), disc([0.01, -0.22], 0.025, BONE)), skin=s)
    torso = [[-0.15, 0.47], [0.16, 0.47]] + list(reversed(ragged(-0.15, 0.16, 0.0, 0.06, 3, 0.5)))
    f.att("torso", "tunic", group(inked(torso, RAG, INK_W),
                                  poly([[0.0, 0.4], [0.13, 0.42], [0.1, 0.2]], TINT, tinted=True),
                                  [stroke([-0.08 + 0.05 * i, 0.02], [-0.06 + 0.05 * i, -0.1], 0.04, GUTS_DARK)
                                   for i in range(3)]), skin=s)
    f.att("head", "head", plain_head(EARTH, EARTH_DARK), skin=s)


def zombie_leader(f):
    """ZOMBIE_LEADER: a dead lord with a rusted crown and a cape in the team's colour."""
    s = "Leader"
    zombie_limbs(f, "Leader", ZSKIN, ZSKIN_DARK, skin_name=s, sleeve=[0.3, 0.26, 0.3])
    coat = [[-0.16, 0.47], [0.17, 0.47]] + list(reversed(ragged(-0.2, 0.22, -0.3, 0.08, 4, 3.0)))
    f.att("torso", "tunic", group(
        inked(coat, [0.3, 0.26, 0.3], INK_W),
        stroke([0.0, 0.46], [0.0, -0.26], 0.04, GOLD),
        [disc([0.05, 0.36 - 0.12 * i], 0.025, GOLD) for i in range(4)],
        stroke([-0.18, -0.02], [0.2, -0.04], 0.05, [0.45, 0.33, 0.18])), skin=s)
    f.att("head", "head", group(plain_head(ZSKIN, ZSKIN_DARK), eye(0.04, 0.19, size=0.8)), skin=s)


def zombie_zad(f):
    """ZOMBIE_ZAD: the champion of the dead, a skull in a dark hood, a robe to the ankles, a bone staff."""
    s = "Zad"
    zombie_limbs(f, "Zad", BONE_DARK, [0.55, 0.52, 0.44], width=0.85, skin_name=s, sleeve=ROBE, trouser=ROBE)
    robe = [[-0.17, 0.47], [0.18, 0.47]] + list(reversed(ragged(-0.24, 0.26, -0.7, 0.1, 5, 4.0)))
    f.att("torso", "tunic", group(
        inked(robe, ROBE, INK_W),
        stroke([0.08, 0.46], [0.12, -0.66], 0.06, TINT, tinted=True),
        [stroke([-0.09, 0.34 - 0.06 * i], [0.03, 0.35 - 0.06 * i], 0.02, BONE) for i in range(3)],
        disc([0.0, 0.44], 0.05, ZAD_GLOW)), skin=s)
    skull = group(disc([0.03, 0.15], H["head"] + 0.022, INK), disc([0.03, 0.15], H["head"], BONE),
                  poly([[0.08, 0.0], [0.17, 0.02], [0.16, 0.09], [0.08, 0.08]], BONE_DARK),
                  eye(0.1, 0.18, ZAD_GLOW, 1.1), eye(0.02, 0.18, ZAD_GLOW, 0.9),
                  poly([[0.14, 0.12], [0.17, 0.1], [0.13, 0.09]], INK),
                  [stroke([0.09 + 0.025 * i, 0.05], [0.09 + 0.025 * i, 0.01], 0.015, INK) for i in range(3)])
    f.att("head", "head", skull, skin=s)


def zombie_gear(f):
    """What the kinds carry or wear on top: crowns, helms, capes, the gut clump, the Zad's staff."""
    ink = 0.03
    crown = [[-0.12, 0.26], [0.17, 0.26], [0.19, 0.42], [0.12, 0.33], [0.06, 0.44], [0.0, 0.33], [-0.07, 0.43],
             [-0.12, 0.33]]
    f.att("helm", "crown", group(inked(crown, [0.72, 0.58, 0.22], ink), disc([0.03, 0.3], 0.03, [0.8, 0.1, 0.15])))
    horned = arc_points(0.04, 0.12, 0.16, -10, 190, 10)
    f.att("helm", "hornhelm", group(inked(horned, METAL[1], ink),
                                    inked([[-0.08, 0.22], [-0.24, 0.42], [-0.03, 0.27]], BONE, 0.025),
                                    inked([[0.12, 0.24], [0.26, 0.44], [0.16, 0.24]], BONE, 0.025),
                                    stroke([-0.12, 0.13], [0.2, 0.13], 0.04, METAL_DARK[1])))
    hood = [[-0.2, 0.02], [-0.17, 0.3], [0.0, 0.38], [0.18, 0.3], [0.22, 0.14], [0.14, 0.26], [0.0, 0.3],
            [-0.1, 0.22], [-0.12, 0.0]]
    f.att("helm", "zadhood", group(inked(hood, ROBE, ink), stroke([0.14, 0.27], [0.21, 0.13], 0.03, TINT, tinted=True)))
    cape = [[-0.1, 0.46], [0.06, 0.46]] + list(reversed(ragged(-0.42, -0.02, -0.55, 0.1, 4, 5.0)))
    f.att("Quiver1", "cape", group(inked(cape, TINT, ink, tinted=True),
                                   poly([[-0.08, 0.44], [0.04, 0.44], [-0.04, 0.3]], [0, 0, 0, 0.3])))
    f.att("weapon", "guts", group(disc([0.03, -0.02], 0.11, INK), disc([0.03, -0.02], 0.09, GUTS),
                                  disc([0.07, 0.02], 0.045, GUTS_DARK), stroke([-0.02, -0.06], [-0.06, -0.14], 0.03, GUTS)))
    f.att("weapon", "bonestaff", group(stroke([-0.4, 0], [0.85, 0], 0.07, INK), stroke([-0.4, 0], [0.85, 0], 0.048, BONE),
                                       disc([0.9, 0], 0.11, INK), disc([0.9, 0], 0.09, BONE),
                                       disc([0.92, 0.02], 0.03, ZAD_GLOW), disc([0.86, 0.02], 0.025, ZAD_GLOW)))


# ---------------------------------------------------------------------------------------------------
# poses: hunched, head first, arms reaching forward

ZSTAND = {"torso": -20, "head": 18, "bone3": 0,
          "minerarm1": 100, "minerarm2": 14, "minerarm4": 0, "weapon": 0,
          "backarm1": 82, "backarm2": 22, "backarm3": 0,
          "legFront1": 12, "legFront2": -14, "footFront": 0, "legBack1": -8, "legBack2": -10, "footBack": 0,
          "hip.t": (0, -0.04), "root": 0, "root.t": (0, 0)}


def Z(**changes):
    """The zombie stance with some bones changed (hip_t for hip.t, as P does)."""
    pose = dict(ZSTAND)
    for k, v in changes.items():
        pose[k.replace("_t", ".t")] = v
    return pose


# Prone: the hip turned a quarter clockwise lays the body along the ground, head toward +x, while the
# root and its shadow stay flat. In that frame an arm "raised" (about 180) reaches forward along the
# ground and an arm at 90 points down into it; a positive torso or head angle lifts them off the
# ground. The hip's translation brings it down to a body's thickness above the ground.
PRONE_HIP_T = (-0.12, -0.64)
PRONE = {"root": 0, "root.t": (0, 0), "hip": -88, "hip.t": PRONE_HIP_T, "torso": 6, "head": 40, "bone3": 0,
         "minerarm1": 150, "minerarm2": 20, "minerarm4": 0, "weapon": 0,
         "backarm1": 120, "backarm2": 40, "backarm3": 0,
         "legFront1": -4, "legFront2": 0, "footFront": 40, "legBack1": 6, "legBack2": -6, "footBack": 40}


def C(**changes):
    pose = dict(PRONE)
    for k, v in changes.items():
        pose[k.replace("_t", ".t")] = v
    return pose


def shamble(f, name, duration, stride, lean, lift, bob, arms=(100, 82), sway=6, sound_volume=0.35):
    """The walk of the dead: a stiff step forward, the other foot dragged behind, the body rolling
    over the planted leg and the arms held out in front, drifting a little with each step."""
    q = duration / 4

    def pose(phase):
        front = [stride, stride * 0.3, -stride * 0.6, -stride * 0.1][phase]
        back = [-stride * 0.6, -stride * 0.1, stride, stride * 0.3][phase]
        fknee = [-4, -lift, -10, -18][phase]
        bknee = [-10, -18, -4, -lift][phase]
        drift = [-sway, 0, sway, 0][phase]
        return {"legFront1": front, "legFront2": fknee, "legBack1": back, "legBack2": bknee,
                "footFront": [6, 14, -6, 0][phase], "footBack": [-6, 0, 6, 14][phase],
                "hip.t": (0, [-bob, bob * 0.4, -bob, bob * 0.4][phase] - 0.04),
                "torso": lean + [2, -2, 2, -2][phase], "head": 18 + [4, -3, 6, -2][phase],
                "minerarm1": arms[0] + drift, "minerarm2": 14 - drift * 0.5,
                "backarm1": arms[1] - drift, "backarm2": 22 + drift * 0.5, "backarm3": 0,
                "root": 0, "root.t": (0, 0)}

    keys = [(0, pose(0), "soft"), (q, pose(1), "soft"), (2 * q, pose(2), "soft"), (3 * q, pose(3), "soft")]
    f.anim(name, duration, keys, events=[(0, "Sound", "FootstepGrass", sound_volume),
                                         (2 * q, "Sound", "FootstepGrass", sound_volume)], loop=True)


def sprint(f, name, duration):
    """The runner's sprint: long strides, head down, arms flung back."""
    q = duration / 4

    def pose(phase):
        front = [48, 5, -40, 5][phase]
        back = [-40, 5, 48, 5][phase]
        return {"legFront1": front, "legFront2": [-8, -95, -30, -20][phase],
                "legBack1": back, "legBack2": [-30, -20, -8, -95][phase],
                "footFront": [10, 0, -15, 0][phase], "footBack": [-15, 0, 10, 0][phase],
                "hip.t": (0, [-0.05, 0.04, -0.05, 0.04][phase]),
                "torso": -34, "head": 30,
                "minerarm1": [-50, -20, 20, -20][phase], "minerarm2": 30,
                "backarm1": [20, -20, -50, -20][phase], "backarm2": 30, "backarm3": 0,
                "root": 0, "root.t": (0, 0)}

    keys = [(0, pose(0), "soft"), (q, pose(1), "soft"), (2 * q, pose(2), "soft"), (3 * q, pose(3), "soft")]
    f.anim(name, duration, keys, events=[(0, "Sound", "FootstepGrass", 0.6), (2 * q, "Sound", "FootstepGrass", 0.6)],
           loop=True)


def crawl_cycle(f, name, duration):
    """Dragging itself on its arms: one arm reaches forward and claws, the other pulls back; the body
    slides along between the pulls and the head bobs."""
    q = duration / 4

    def pose(phase):
        near = [185, 150, 115, 150][phase]
        far = [115, 150, 185, 150][phase]
        return C(minerarm1=near, minerarm2=[5, 30, 45, 30][phase], backarm1=far, backarm2=[45, 30, 5, 30][phase],
                 hip_t=(PRONE_HIP_T[0] + [0.0, 0.02, 0.0, 0.02][phase], PRONE_HIP_T[1] + [0.0, 0.02, 0.0, 0.02][phase]),
                 head=[38, 44, 38, 44][phase], torso=[6, 2, 6, 2][phase],
                 legFront1=[-4, 4, -4, 4][phase], legBack1=[6, -2, 6, -2][phase])

    keys = [(0, pose(0), "soft"), (q, pose(1), "soft"), (2 * q, pose(2), "soft"), (3 * q, pose(3), "soft")]
    f.anim(name, duration, keys, events=[(q, "Sound", "FootstepGrass", 0.25), (3 * q, "Sound", "FootstepGrass", 0.25)],
           loop=True)


def zombie_animations(f):
    A = f.anim
    # standing: swaying on the spot, head lolling, jaw working
    A("Zombie-Stand", 2.2, [(0, Z(), "ease"),
                            (0.7, Z(torso=-24, head=24, minerarm1=106, backarm1=76, hip_t=(0.0, -0.06)), "ease"),
                            (1.5, Z(torso=-17, head=10, minerarm1=96, backarm1=86, hip_t=(0.0, -0.03)), "ease")],
      loop=True)
    A("Zombie-Idle", 2.0, [(0, Z(), "ease"), (0.4, Z(head=-6, torso=-16), "snap"), (0.55, Z(head=30, torso=-22), "ease"),
                           (1.2, Z(head=34, torso=-23, minerarm1=80), "ease"), (2.0, Z(), "linear")])
    shamble(f, "Zombie-Walk", 1.3, 22, -20, 30, 0.03)
    shamble(f, "Zombie-Walk2", 1.5, 18, -26, 24, 0.04, arms=(88, 94), sway=10)
    sprint(f, "Zombie-Run", 0.5)
    # the claw: arm pulled back, raked down across the victim ("Hit" as it lands)
    A("Zombie-Attack1", 0.8, [
        (0, Z(), "out"),
        (0.3, Z(torso=-8, head=10, minerarm1=170, minerarm2=30, backarm1=60, legFront1=18, legBack1=-14), "in"),
        (0.42, Z(torso=-32, head=22, minerarm1=60, minerarm2=4, backarm1=100, legFront1=26, legFront2=-22,
                 legBack1=-20, hip_t=(0.06, -0.08)), "ease"),
        (0.58, Z(torso=-30, minerarm1=50, minerarm2=6, backarm1=96, legFront1=26, legFront2=-22, legBack1=-20,
                 hip_t=(0.06, -0.08)), "ease"),
        (0.8, Z(), "linear")],
      events=[(0.42, "Hit")])
    # the bite: both hands grab and the head lunges in
    A("Zombie-Bite", 0.85, [
        (0, Z(), "out"),
        (0.28, Z(torso=-10, head=0, minerarm1=125, backarm1=120, legFront1=4, legBack1=-4, hip_t=(-0.04, -0.02)), "in"),
        (0.44, Z(torso=-40, head=40, minerarm1=96, minerarm2=30, backarm1=92, backarm2=34, legFront1=34,
                 legFront2=-26, legBack1=-24, hip_t=(0.12, -0.08)), "ease"),
        (0.62, Z(torso=-36, head=30, minerarm1=96, minerarm2=30, backarm1=92, backarm2=34, legFront1=32,
                 legFront2=-24, legBack1=-22, hip_t=(0.1, -0.07)), "ease"),
        (0.85, Z(), "linear")],
      events=[(0.44, "Hit")])
    # the throw: a handful of guts from the sack, hurled overhand ("Hit" at the release); the hand is
    # empty from the release until it reaches back into the sack
    A("Zombie-Attack2", 1.0, [
        (0, Z(), "out"),
        (0.2, Z(torso=-5, head=8, minerarm1=-40, minerarm2=60, backarm1=60), "ease"),
        (0.45, Z(torso=8, head=6, minerarm1=200, minerarm2=40, backarm1=40, legFront1=20, legBack1=-16), "in"),
        (0.56, Z(torso=-30, head=24, minerarm1=110, minerarm2=2, backarm1=100, legFront1=28, legFront2=-20,
                 legBack1=-22, hip_t=(0.05, -0.06)), "out"),
        (0.75, Z(torso=-28, minerarm1=70, minerarm2=10, legFront1=26, legFront2=-20, legBack1=-20,
                 hip_t=(0.05, -0.06)), "ease"),
        (1.0, Z(), "linear")],
      events=[(0.56, "Hit")],
      attachments=[(0, "weapon", "guts"), (0.56, "weapon", None), (0.9, "weapon", "guts")])
    # the leader's summon: arms raised to the sky, then swept down to call the dead up ("Hit")
    A("Zombie-Summon", 1.2, [
        (0, Z(), "out"),
        (0.45, Z(torso=10, head=-10, minerarm1=175, minerarm2=10, backarm1=165, backarm2=10, hip_t=(0, 0.0)), "ease"),
        (0.65, Z(torso=-30, head=26, minerarm1=40, minerarm2=10, backarm1=30, backarm2=10, legFront1=24,
                 legFront2=-30, legBack1=-16, hip_t=(0.02, -0.12)), "out"),
        (0.9, Z(torso=-28, head=24, minerarm1=44, backarm1=34, legFront1=24, legFront2=-30, legBack1=-16,
                hip_t=(0.02, -0.12)), "ease"),
        (1.2, Z(), "linear")],
      events=[(0.65, "Hit")])
    # the Zad's conversion: the staff and the free hand thrust at the victim and hold ("Hit" sends the spirit)
    A("Zombie-Convert", 1.3, [
        (0, Z(), "out"),
        (0.4, Z(torso=6, head=0, minerarm1=150, minerarm2=50, backarm1=150, backarm2=40, hip_t=(-0.03, 0.0)), "in"),
        (0.55, Z(torso=-18, head=12, minerarm1=92, minerarm2=0, backarm1=98, backarm2=0, legFront1=26,
                 legFront2=-16, legBack1=-20, hip_t=(0.06, -0.05)), "ease"),
        (1.0, Z(torso=-20, head=14, minerarm1=94, minerarm2=0, backarm1=100, backarm2=2, legFront1=26,
                legFront2=-16, legBack1=-20, hip_t=(0.06, -0.05)), "ease"),
        (1.3, Z(), "linear")],
      events=[(0.55, "Hit")])
    # the pounce: a crouch, a leap with both claws out (airborne to 60 %), the blow on landing
    A("Zombie-Pounce", 1.0, [
        (0, Z(), "out"),
        (0.2, Z(torso=-40, head=36, legFront1=60, legFront2=-90, legBack1=20, legBack2=-80, hip_t=(0, -0.2),
                minerarm1=20, backarm1=10), "out"),
        (0.42, Z(torso=-60, head=50, legFront1=40, legFront2=-60, legBack1=-40, legBack2=-70, root_t=(0.3, 0.45),
                 minerarm1=150, minerarm2=10, backarm1=140, backarm2=10), "in"),
        (0.55, Z(torso=-50, head=40, legFront1=50, legFront2=-50, legBack1=-30, legBack2=-40, root_t=(0.6, 0.0),
                 hip_t=(0, -0.12), minerarm1=80, minerarm2=4, backarm1=70, backarm2=4), "ease"),
        (0.8, Z(torso=-36, legFront1=40, legFront2=-40, legBack1=-24, root_t=(0.6, 0.0), hip_t=(0, -0.1)), "ease"),
        (1.0, Z(root_t=(0.6, 0.0)), "linear")],
      events=[(0.55, "Hit"), (0.55, "Sound", "FootstepGrass", 0.8)])
    # rising out of the grave: crouched low behind the dirt, a hand claws up, then the other, then it
    # hauls itself upright and lurches into its stance. Every part stays above the feet: the dirt
    # mound drawn in front hides the crouch.
    A("Zombie-Rise-Up", 1.8, [
        (0, Z(torso=-70, head=50, hip_t=(0, -0.56), legFront1=110, legFront2=-150, legBack1=100, legBack2=-150,
              footFront=40, footBack=40, minerarm1=130, minerarm2=60, backarm1=120, backarm2=70), "ease"),
        (0.35, Z(torso=-64, head=60, hip_t=(0, -0.54), legFront1=110, legFront2=-150, legBack1=100, legBack2=-150,
                 footFront=40, footBack=40, minerarm1=170, minerarm2=10, backarm1=120, backarm2=70), "ease"),
        (0.7, Z(torso=-50, head=50, hip_t=(0, -0.5), legFront1=105, legFront2=-145, legBack1=95, legBack2=-145,
                footFront=40, footBack=40, minerarm1=165, minerarm2=20, backarm1=170, backarm2=10), "out"),
        (1.15, Z(torso=-40, head=30, hip_t=(0, -0.3), legFront1=70, legFront2=-100, legBack1=40, legBack2=-90,
                 footFront=20, footBack=30, minerarm1=120, minerarm2=30, backarm1=110, backarm2=30), "ease"),
        (1.5, Z(torso=-28, head=24, hip_t=(0.02, -0.08), legFront1=24, legFront2=-26, legBack1=-10, legBack2=-20),
         "ease"),
        (1.8, Z(), "linear")],
      events=[(0.35, "Sound", "FootstepGrass", 0.8), (1.15, "Sound", "FootstepGrass", 0.8)])
    # knocked down (a stun with a fall): flat on its back, then up again
    A("Zombie-Fall", 1.4, [
        (0, Z(), "out"),
        (0.14, Z(torso=16, head=20, root=12, minerarm1=140, backarm1=130, legFront1=30), "in"),
        (0.36, Z(root=86, root_t=(-0.45, 0.16), torso=4, head=8, minerarm1=160, minerarm2=20, backarm1=150,
                 legFront1=20, legFront2=-10, legBack1=5), "out"),
        (0.8, Z(root=88, root_t=(-0.5, 0.16), torso=0, head=-4, minerarm1=170, minerarm2=30, backarm1=160,
                legFront1=14, legFront2=-6, legBack1=0), "ease"),
        (1.1, Z(root=24, root_t=(-0.45, 0.0), torso=-50, head=20, legFront1=80, legFront2=-120, legBack1=20,
                legBack2=-100, hip_t=(0, -0.3), minerarm1=100, backarm1=80), "ease"),
        (1.4, Z(root_t=(-0.45, 0)), "linear")])

    # the first death: it pitches forward onto the ground and lies in the crawl pose, still moving
    A("Zombie-Deathinto-Crawl", 1.0, [
        (0, Z(), "out"),
        (0.15, Z(torso=6, head=-20, root=8, minerarm1=150, backarm1=140, hip_t=(0, -0.02)), "in"),
        (0.4, Z(torso=-50, head=30, root=-20, root_t=(0.05, 0.0), legFront1=40, legFront2=-70, legBack1=10,
                legBack2=-60, hip_t=(0, -0.2), minerarm1=140, backarm1=130), "in"),
        (0.62, C(hip_t=(-0.1, -0.68), head=20, minerarm1=120, backarm1=100, minerarm2=40, backarm2=50), "out"),
        (0.8, C(head=34), "ease"),
        (1.0, C(), "linear")],
      events=[(0.62, "Sound", "FootstepGrass", 1.0)])
    crawl_cycle(f, "Zombie-Crawl", 1.2)
    A("Zombie-Crawl-Idle", 1.8, [(0, C(), "ease"), (0.9, C(head=50, minerarm1=160, backarm1=112), "ease")], loop=True)
    # prone attacks: a claw up at the legs in front, and a lunge with the teeth
    A("Zombie-Crawler-Attack1", 0.8, [
        (0, C(), "out"),
        (0.28, C(minerarm1=210, minerarm2=40, head=30, torso=10), "in"),
        (0.4, C(minerarm1=120, minerarm2=4, head=50, torso=12, hip_t=(-0.02, -0.6)), "ease"),
        (0.55, C(minerarm1=118, minerarm2=6, head=48, torso=10, hip_t=(-0.02, -0.6)), "ease"),
        (0.8, C(), "linear")],
      events=[(0.4, "Hit")])
    A("Zombie-Crawler-Attack2", 0.85, [
        (0, C(), "out"),
        (0.3, C(minerarm1=120, backarm1=110, head=20, torso=0, hip_t=(-0.2, -0.66)), "in"),
        (0.45, C(minerarm1=190, backarm1=185, head=50, torso=22, hip_t=(0.05, -0.58)), "ease"),
        (0.6, C(minerarm1=185, backarm1=180, head=46, torso=18, hip_t=(0.04, -0.6)), "ease"),
        (0.85, C(), "linear")],
      events=[(0.45, "Hit")])
    # the end of a crawler: it jerks, then the head drops and the body lies still
    A("Zombie-Crawl-Death", 1.0, [
        (0, C(), "out"),
        (0.15, C(head=70, torso=16, minerarm1=200, backarm1=190, hip_t=(-0.12, -0.6)), "in"),
        (0.5, C(head=8, torso=0, minerarm1=170, minerarm2=10, backarm1=160, backarm2=10, hip_t=(-0.14, -0.68)),
         "out"),
        (1.0, C(head=6, torso=0, minerarm1=172, minerarm2=12, backarm1=162, backarm2=12, hip_t=(-0.15, -0.69)),
         "linear")],
      events=[(0.5, "Sound", "FootstepGrass", 0.8)])

    # final deaths for the kinds that do not crawl, and head shots: the body stays down
    def death(name, fall_dir, push, head_snap, duration, at):
        hit = Z(torso=14 * fall_dir - 10, head=head_snap, minerarm1=130, backarm1=110, root=6 * fall_dir)
        down = Z(root=88 * fall_dir, root_t=(-push * fall_dir, 0.15), torso=4 * fall_dir, head=10 * fall_dir,
                 minerarm1=160 if fall_dir > 0 else 40, minerarm2=30, backarm1=150 if fall_dir > 0 else 20,
                 legFront1=25, legFront2=-20, legBack1=-5, legBack2=-10, hip_t=(0, 0))
        settle = dict(down)
        settle["root.t"] = (-push * fall_dir * 1.05, 0.14)
        A(name, duration, [(0, Z(), "out"), (at, hit, "in"), (duration * 0.55, down, "out"), (duration, settle, "linear")],
          events=[(duration * 0.55, "Sound", "FootstepGrass", 1.0)])

    death("Zombie-Death", -1, 0.1, -30, 1.0, 0.14)
    death("Zombie-Death2", 1, 0.45, 24, 1.0, 0.12)
    death("Zombie-Death-Headshot", 1, 0.6, 60, 0.8, 0.05)
    death("Zombie-Death-Headshot-Forward", -1, 0.2, -55, 0.8, 0.05)


def build_zombie():
    f = Figure("Zombie")
    humanoid_bones(f, 1.0, wide=1.1)
    humanoid_slots(f)
    zombie_default(f)
    zombie_runner(f)
    zombie_tank(f)
    zombie_thrower(f)
    zombie_riser(f)
    zombie_crawler(f)
    zombie_leader(f)
    zombie_zad(f)
    zombie_gear(f)
    zombie_animations(f)
    return f


# for docs/figures.md

LOOPING = {"Zombie-Stand", "Zombie-Walk", "Zombie-Walk2", "Zombie-Run", "Zombie-Crawl", "Zombie-Crawl-Idle"}

ANIMATION_PURPOSE = {
    "Zombie-Stand": "`normalStandAnimations`: hunched, swaying, head lolling.",
    "Zombie-Idle": "`idleAnimations`: a twitch of the head; ends in the stance.",
    "Zombie-Walk": "`normalWalkAnimations`: the shamble, a stiff step and a dragged foot, arms out in front.",
    "Zombie-Walk2": "`normalWalkAnimations`: a slower, deeper lurch (riser, tank).",
    "Zombie-Run": "the runner's `normalWalkAnimations`: a sprint, head down, arms flung back.",
    "Zombie-Attack1": "`normalAttackAnimations`: a raking claw; \"Hit\" as it lands.",
    "Zombie-Bite": "`normalAttackAnimations`: both hands grab, the head lunges in; \"Hit\" at the bite.",
    "Zombie-Attack2": "`zombieThrowAnimation` (the default name): guts hurled overhand; \"Hit\" at the release "
                      "spawns the \"Guts\" projectile. Keys \"weapon\": guts, empty from the release, guts again at 0.9 s.",
    "Zombie-Summon": "the leader's `zombieThrowAnimation`: arms raised, swept down; \"Hit\" raises a riser.",
    "Zombie-Convert": "the Zad's `zombieThrowAnimation`: staff and hand thrust at the victim; \"Hit\" starts the "
                      "conversion channel.",
    "Zombie-Pounce": "`pounceAttackAnimations`: crouch, leap, \"Hit\" on landing at 0.55 s (before 60 %, while it "
                     "still counts as a pounce).",
    "Zombie-Rise-Up": "`riseAnimation`: crouched in the grave behind the dirt, claws up and hauls itself upright; "
                      "ends in the stance.",
    "Zombie-Fall": "`fallAnimations`: knocked flat by a stun, lying still until 0.8 s, up again by the end.",
    "Zombie-Deathinto-Crawl": "`transitionToCrawlModeAnimation` and the upright `normalDeathAnimations`: pitches "
                              "forward into the prone crawl pose.",
    "Zombie-Crawl": "`crawlWalkAnimations`: drags itself along on its arms.",
    "Zombie-Crawl-Idle": "`crawlStandAnimations`: prone, lifting the head.",
    "Zombie-Crawler-Attack1": "`crawlAttackAnimations`: a claw up from the ground; \"Hit\".",
    "Zombie-Crawler-Attack2": "`crawlAttackAnimations`: a lunge with the teeth; \"Hit\".",
    "Zombie-Crawl-Death": "`crawlDeathAnimations`: a last jerk, then it lies still.",
    "Zombie-Death": "`normalDeathAnimations` of kinds that cannot crawl: crumples forward.",
    "Zombie-Death2": "`normalDeathAnimations`: thrown on its back.",
    "Zombie-Death-Headshot": "`headShotDeathAnimations`: the head snaps back, the body drops at once.",
    "Zombie-Death-Headshot-Forward": "`headShotFrontDeathAnimation`: a shot from behind; drops on its face.",
}

SLOT_PURPOSE = {}

ATTACHMENT_PURPOSE = {
    "crown": "ZOMBIE_LEADER's rusted crown",
    "hornhelm": "ZOMBIE_TANK_LEADER's horned helm",
    "zadhood": "the Zad's hood",
    "cape": "the leaders' cape in the team's colour (slot \"Quiver1\", behind the body)",
    "guts": "the gut clump in a thrower's hand",
    "bonestaff": "the Zad's bone staff",
    "gutsack": "the thrower's sack of guts",
}
