"""The achievements' pictures (assets/Achievements/<NAME>.json), written by generate_art.py.

Each picture is a round badge in the unit square of a card's picture ((0, 0) top-left, y down): a rim
and a field whose colour says the kind of goal (the campaign's green, the army's blue, the upgrades'
purple, the tournament's gold, the nights' deep blue), and one bold emblem on it, drawn from the same
vocabulary as the battle items' pictures so the whole game reads as one set. The achievements screen
fades the picture of one not yet unlocked.
"""

import math

from generate_art import GOLD, GOLD_DARK, GOLD_LIGHT, STONE, STONE_LIGHT, WOOD, WOOD_DARK, WOOD_LIGHT, pic_bar, \
    pic_disc, pic_poly, pic_rect, pic_star

STEEL = "#d6dbe2"
STEEL_DARK = "#8a929c"
BRONZE = "#c88a4a"
SILVER = "#d8dde6"
RED = "#d63a2f"
WHITE = "#ffffff"
BONE = "#ece4cf"
BONE_DARK = "#9a9078"
NIGHT = "#1a2246"
MOON = "#f4ecc4"

FIELDS = {  # (rim, field)
    "campaign": ("#1f5a2e", "#3a8a4a"),
    "army": ("#1d4a99", "#2f6fd6"),
    "upgrades": ("#3b1d6e", "#6a3bb8"),
    "crown": ("#8a5a10", "#c8901e"),
    "nights": ("#0c1028", "#263470"),
}


def badge(kind):
    rim, field = FIELDS[kind]
    return [pic_disc(0.5, 0.5, 0.48, rim), pic_disc(0.5, 0.5, 0.42, field)]


def sword(x0, y0, x1, y1, blade=STEEL):
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    nx, ny = -uy, ux
    gx, gy = x0 + ux * 0.2 * length, y0 + uy * 0.2 * length
    return [
        pic_bar(gx, gy, x1 - ux * 0.08, y1 - uy * 0.08, 0.1, blade),
        pic_poly([(x1 - ux * 0.09 + nx * 0.05, y1 - uy * 0.09 + ny * 0.05), (x1, y1),
                  (x1 - ux * 0.09 - nx * 0.05, y1 - uy * 0.09 - ny * 0.05)], blade),
        pic_bar(gx + nx * 0.12, gy + ny * 0.12, gx - nx * 0.12, gy - ny * 0.12, 0.055, GOLD_DARK),
        pic_bar(x0, y0, gx, gy, 0.06, WOOD_DARK),
        pic_disc(x0, y0, 0.045, GOLD),
    ]


def spear(x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    nx, ny = -uy, ux
    bx, by = x1 - ux * 0.2, y1 - uy * 0.2
    return [pic_bar(x0, y0, bx, by, 0.045, WOOD),
            pic_poly([(bx + nx * 0.07, by + ny * 0.07), (x1, y1), (bx - nx * 0.07, by - ny * 0.07),
                      (bx - ux * 0.04, by - uy * 0.04)], STEEL)]


def bow():
    arc = [(0.3 + 0.34 * math.sin(math.radians(a)), 0.5 - 0.34 * math.cos(math.radians(a))) for a in range(0, 181, 20)]
    parts = [pic_bar(arc[i][0], arc[i][1], arc[i + 1][0], arc[i + 1][1], 0.06, WOOD) for i in range(len(arc) - 1)]
    parts.append(pic_bar(0.3, 0.16, 0.3, 0.84, 0.015, WHITE))
    parts += arrow(0.2, 0.5, 0.86, 0.5)
    return parts


def arrow(x0, y0, x1, y1, color=WOOD_LIGHT):
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    nx, ny = -uy, ux
    return [pic_bar(x0, y0, x1 - ux * 0.08, y1 - uy * 0.08, 0.035, color),
            pic_poly([(x1, y1), (x1 - ux * 0.12 + nx * 0.06, y1 - uy * 0.12 + ny * 0.06),
                      (x1 - ux * 0.12 - nx * 0.06, y1 - uy * 0.12 - ny * 0.06)], STEEL),
            pic_poly([(x0, y0), (x0 - ux * 0.04 + nx * 0.07, y0 - uy * 0.04 + ny * 0.07), (x0 + ux * 0.1, y0 + uy * 0.1)],
                     RED),
            pic_poly([(x0, y0), (x0 - ux * 0.04 - nx * 0.07, y0 - uy * 0.04 - ny * 0.07), (x0 + ux * 0.1, y0 + uy * 0.1)],
                     "#a8281f")]


def staff():
    return [pic_bar(0.28, 0.84, 0.66, 0.3, 0.06, WOOD), pic_disc(0.7, 0.25, 0.13, "#3a2a6e"),
            pic_disc(0.7, 0.25, 0.1, "#8a6cf0"), pic_disc(0.67, 0.22, 0.035, WHITE)] + sparkle(0.86, 0.14, 0.06)


def club():
    return [pic_poly([(0.3, 0.84), (0.38, 0.88), (0.62, 0.4), (0.5, 0.34)], WOOD_DARK),
            pic_poly([(0.48, 0.38), (0.66, 0.46), (0.78, 0.22), (0.64, 0.12), (0.5, 0.18)], WOOD),
            pic_disc(0.62, 0.24, 0.03, WOOD_LIGHT), pic_disc(0.7, 0.34, 0.025, WOOD_LIGHT)]


def pickaxe():
    head = [(0.5 + 0.32 * math.cos(math.radians(a)), 0.32 + 0.14 * math.sin(math.radians(a))) for a in range(200, 341, 20)]
    parts = [pic_bar(0.3, 0.86, 0.56, 0.24, 0.06, WOOD)]
    parts += [pic_bar(head[i][0], head[i][1], head[i + 1][0], head[i + 1][1], 0.07, STEEL) for i in range(len(head) - 1)]
    return parts


def coins(cx, cy, count=3):
    parts = []
    for i in range(count):
        x = cx + (i - (count - 1) / 2) * 0.13
        y = cy + (0.02 if i % 2 else 0)
        parts += [pic_disc(x, y, 0.085, GOLD_DARK), pic_disc(x, y - 0.01, 0.065, GOLD), pic_disc(x - 0.02, y - 0.03, 0.02,
                                                                                                  GOLD_LIGHT)]
    return parts


def bag():
    return [pic_poly([(0.3, 0.42), (0.7, 0.42), (0.8, 0.7), (0.66, 0.86), (0.34, 0.86), (0.2, 0.7)], "#b8955a"),
            pic_poly([(0.38, 0.3), (0.62, 0.3), (0.7, 0.44), (0.3, 0.44)], "#8a6a3a"),
            pic_rect(0.34, 0.42, 0.66, 0.47, WOOD_DARK)] + coins(0.5, 0.26, 3)


def shield(cx, cy, scale, color="#2f6fd6", trim=GOLD):
    s = scale
    return [pic_poly([(cx - 0.16 * s, cy - 0.2 * s), (cx + 0.16 * s, cy - 0.2 * s), (cx + 0.16 * s, cy + 0.06 * s),
                      (cx, cy + 0.24 * s), (cx - 0.16 * s, cy + 0.06 * s)], trim),
            pic_poly([(cx - 0.12 * s, cy - 0.16 * s), (cx + 0.12 * s, cy - 0.16 * s), (cx + 0.12 * s, cy + 0.04 * s),
                      (cx, cy + 0.18 * s), (cx - 0.12 * s, cy + 0.04 * s)], color)]


def person(cx, cy, scale, color):
    s = scale
    return [pic_disc(cx, cy - 0.12 * s, 0.07 * s, "#f0d0b0"),
            pic_poly([(cx - 0.1 * s, cy + 0.14 * s), (cx - 0.08 * s, cy - 0.03 * s), (cx + 0.08 * s, cy - 0.03 * s),
                      (cx + 0.1 * s, cy + 0.14 * s)], color)]


def crown(cx, cy, scale, color, dark):
    """A band with three points (each piece convex, as the pictures' polygons must be)."""
    s = scale
    parts = []
    for px, top in ((-0.22, -0.14), (0.0, -0.22), (0.22, -0.14)):
        parts.append(pic_poly([(cx + (px - 0.1) * s, cy + 0.02 * s), (cx + px * s, cy + top * s),
                               (cx + (px + 0.1) * s, cy + 0.02 * s)], color))
        parts.append(pic_disc(cx + px * s, cy + top * s, 0.03 * s, GOLD_LIGHT))
    return parts + [pic_rect(cx - 0.3 * s, cy, cx + 0.3 * s, cy + 0.16 * s, color),
                    pic_rect(cx - 0.3 * s, cy + 0.12 * s, cx + 0.3 * s, cy + 0.18 * s, dark),
                    pic_disc(cx, cy + 0.07 * s, 0.045 * s, RED)]


def sparkle(x, y, size, color=GOLD_LIGHT):
    return [pic_poly([(x, y - size), (x + size * 0.3, y), (x, y + size), (x - size * 0.3, y)], color),
            pic_poly([(x - size, y), (x, y - size * 0.3), (x + size, y), (x, y + size * 0.3)], color)]


def stars(count, y=0.82, color=GOLD):
    parts = []
    for i in range(count):
        parts += pic_star(0.5 + (i - (count - 1) / 2) * 0.16, y, 0.075, 0.034, color)
    return parts


def flag(color):
    return [pic_bar(0.34, 0.86, 0.34, 0.16, 0.045, WOOD_DARK),
            pic_poly([(0.36, 0.17), (0.74, 0.26), (0.36, 0.44)], color), pic_disc(0.34, 0.15, 0.035, GOLD)]


def skull(cx, cy, s, color=BONE):
    return [pic_disc(cx, cy, 0.17 * s, color), pic_rect(cx - 0.1 * s, cy + 0.08 * s, cx + 0.1 * s, cy + 0.22 * s, color),
            pic_disc(cx - 0.065 * s, cy + 0.01 * s, 0.05 * s, "#1a1a22"),
            pic_disc(cx + 0.065 * s, cy + 0.01 * s, 0.05 * s, "#1a1a22"),
            pic_poly([(cx, cy + 0.06 * s), (cx + 0.03 * s, cy + 0.11 * s), (cx - 0.03 * s, cy + 0.11 * s)], "#1a1a22"),
            pic_rect(cx - 0.06 * s, cy + 0.17 * s, cx - 0.04 * s, cy + 0.22 * s, BONE_DARK),
            pic_rect(cx + 0.04 * s, cy + 0.17 * s, cx + 0.06 * s, cy + 0.22 * s, BONE_DARK)]


def moon(count):
    return [pic_disc(0.56, 0.42, 0.2, MOON), pic_disc(0.66, 0.36, 0.18, FIELDS["nights"][1])] + \
        stars(count, 0.78, GOLD_LIGHT)


def upgrade_arrow(color=GOLD):
    return [pic_poly([(0.74, 0.14), (0.88, 0.32), (0.6, 0.32)], color), pic_rect(0.7, 0.3, 0.78, 0.48, color)]


def frame(cx, cy, s, inner):
    return [pic_rect(cx - 0.15 * s, cy - 0.18 * s, cx + 0.15 * s, cy + 0.18 * s, GOLD_DARK),
            pic_rect(cx - 0.12 * s, cy - 0.15 * s, cx + 0.12 * s, cy + 0.15 * s, inner)]


def kill_mark():
    return [pic_disc(0.78, 0.76, 0.1, "#8a1a12"), pic_disc(0.78, 0.76, 0.075, RED)] + skull(0.78, 0.74, 0.35, WHITE)


def statue():
    return [pic_rect(0.3, 0.74, 0.7, 0.86, STONE), pic_rect(0.4, 0.36, 0.6, 0.74, STONE_LIGHT),
            pic_disc(0.5, 0.28, 0.09, STONE_LIGHT), pic_bar(0.62, 0.86, 0.66, 0.14, 0.03, WOOD)]


def barricade():
    parts = [pic_bar(0.18, 0.82, 0.82, 0.36, 0.08, WOOD_DARK), pic_bar(0.18, 0.36, 0.82, 0.82, 0.08, WOOD_DARK)]
    for x in (0.26, 0.42, 0.58, 0.74):
        parts += [pic_rect(x - 0.05, 0.34, x + 0.05, 0.84, WOOD), pic_poly([(x - 0.05, 0.34), (x + 0.05, 0.34), (x, 0.24)],
                                                                          WOOD_LIGHT)]
    return parts


def pictures():
    p = {}
    # the campaign
    for name, color, count in (("FINISH_NORMAL", BRONZE, 1), ("FINISH_HARD", SILVER, 2), ("FINISH_INSANE", GOLD, 3)):
        p[name] = badge("campaign") + flag(RED) + stars(count, 0.74, color)
    p["DONT_NEED_NO_UPGRADES"] = badge("campaign") + flag("#2f6fd6") + upgrade_arrow("#b0b8c4") + \
        [pic_bar(0.6, 0.14, 0.9, 0.5, 0.05, RED)]
    # direct control
    p["FIRST_KILL_AS_RURIDUZUZE"] = badge("army") + sword(0.24, 0.8, 0.76, 0.2) + kill_mark()
    p["FIRST_KILL_AS_ARCHER"] = badge("army") + bow() + kill_mark()
    p["FIRST_KILL_AS_ZOVUVAZI"] = badge("army") + spear(0.2, 0.82, 0.8, 0.18) + shield(0.36, 0.56, 1.0) + kill_mark()
    p["FIRST_KILL_AS_ZAVAZEZO"] = badge("army") + staff() + kill_mark()
    p["FIRST_KILL_AS_GIANT"] = badge("army") + club() + kill_mark()
    p["DAMAGE_FROM_BEHIND"] = badge("army") + person(0.58, 0.5, 2.2, "#d63a2f") + arrow(0.14, 0.56, 0.5, 0.52)
    p["THROW_A_SPEAR"] = badge("army") + spear(0.18, 0.74, 0.84, 0.24) + \
        [pic_bar(0.12, 0.5, 0.3, 0.42, 0.025, WHITE), pic_bar(0.18, 0.62, 0.36, 0.54, 0.025, WHITE)]
    p["SWORD_JUMP"] = badge("army") + sword(0.36, 0.62, 0.78, 0.18) + \
        [pic_bar(0.2 + 0.05 * i, 0.84 - 0.1 * i, 0.25 + 0.05 * i, 0.74 - 0.12 * i, 0.03, WHITE) for i in range(3)]
    p["DROP_OFF_GOLD"] = badge("army") + bag()
    # the army
    p["MAX_POPULATION"] = badge("army") + person(0.3, 0.56, 1.5, "#1d4a99") + person(0.7, 0.56, 1.5, "#1d4a99") + \
        person(0.5, 0.5, 1.9, "#ffffff") + stars(1, 0.82)
    p["EIGHT_MINERS"] = badge("army") + pickaxe() + coins(0.5, 0.76, 3)
    p["PHALANX"] = badge("army") + [part for i in range(4) for part in spear(0.24 + 0.17 * i, 0.7, 0.24 + 0.17 * i, 0.14)] + \
        [part for i in range(4) for part in shield(0.24 + 0.17 * i, 0.64, 0.85)]
    p["ARCHER_CLAN"] = badge("army") + arrow(0.2, 0.8, 0.8, 0.2) + arrow(0.5, 0.86, 0.5, 0.14) + arrow(0.8, 0.8, 0.2, 0.2)
    # upgrades: the unit's emblem and the rising arrow
    p["FULL_MINER"] = badge("upgrades") + pickaxe() + upgrade_arrow()
    p["FULL_DUDIDARI"] = badge("upgrades") + bow() + upgrade_arrow()
    p["FULL_RURIDUZUZE"] = badge("upgrades") + sword(0.24, 0.8, 0.7, 0.26) + upgrade_arrow()
    p["FULL_ZOVUVAZI"] = badge("upgrades") + spear(0.2, 0.82, 0.66, 0.24) + shield(0.38, 0.58, 1.0) + upgrade_arrow()
    p["FULL_ZAVAZEZO"] = badge("upgrades") + staff() + upgrade_arrow()
    p["FULL_STATUE"] = badge("upgrades") + statue() + upgrade_arrow()
    p["FULL_GIANT"] = badge("upgrades") + club() + upgrade_arrow()
    # the tournament
    for name, color, dark in (("WIN_NORMAL_CROWN", BRONZE, "#7a4a1a"), ("WIN_HARD_CROWN", SILVER, STEEL_DARK),
                              ("WIN_INSANE_CROWN", GOLD, GOLD_DARK)):
        p[name] = badge("crown") + crown(0.5, 0.5, 1.3, color, dark) + sparkle(0.8, 0.24, 0.07)
    p["UNLOCK_ALL_AVATARS"] = badge("crown") + [part for x, y in ((0.34, 0.34), (0.66, 0.34), (0.34, 0.66), (0.66, 0.66))
                                                for part in frame(x, y, 0.9, "#2c3448") + person(x, y + 0.02, 0.8, GOLD)]
    for name, emblem in (("UNLOCK_DUDIDARI_AVATAR", bow()), ("UNLOCK_ZOVUVAZI_AVATAR", spear(0.3, 0.78, 0.7, 0.22)),
                         ("UNLOCK_ZAVAZEZO_AVATAR", staff()), ("UNLOCK_GIANT_AVATAR", club())):
        p[name] = badge("crown") + frame(0.5, 0.5, 2.2, "#2c3448") + emblem
    # Zaruduz Urizu
    for name, count in (("ENDLESS_DEAD_1_DAY", 1), ("ENDLESS_DEAD_5_DAY", 2), ("ENDLESS_DEAD_10_DAY", 3),
                        ("ENDLESS_DEAD_20_DAY", 4)):
        p[name] = badge("nights") + moon(count)
    p["ENDLESS_DEAD_KILL_100"] = badge("nights") + skull(0.5, 0.46, 1.6)
    p["ENDLESS_DEAD_KILL_1000"] = badge("nights") + skull(0.3, 0.56, 1.0) + skull(0.7, 0.56, 1.0) + skull(0.5, 0.4, 1.3)
    p["ENDLESS_DEAD_KILL_ZAD_WITH_USER"] = badge("nights") + \
        [pic_poly([(0.22, 0.7), (0.3, 0.24), (0.5, 0.14), (0.7, 0.24), (0.78, 0.7)], "#3a1a4a")] + \
        skull(0.5, 0.46, 1.2, "#9ad0a0") + sword(0.2, 0.86, 0.8, 0.3)
    p["ENDLESS_DEAD_BARRICADE"] = badge("nights") + barricade()
    p["ENDLESS_DEAD_DOVIREZ_LIVES"] = badge("nights") + spear(0.26, 0.84, 0.7, 0.16) + shield(0.44, 0.56, 1.2) + \
        [pic_disc(0.7, 0.7, 0.07, RED), pic_disc(0.8, 0.7, 0.07, RED), pic_poly([(0.64, 0.72), (0.86, 0.72), (0.75, 0.86)], RED)]
    return p


def write_all(write, folder):
    for name, shape in pictures().items():
        write(folder, name, {"name": name, "behaviours": [{"type": "UiRect"},
                                                          {"type": "UiImage", "isRaycastTarget": False, "shape": shape}]})
