"""The art of Zaruduz Urizu's nights, written by generate_art.py with the rest of the effects:

- Effects/DirtRise.json: the grave bursting open where a riser climbs out (a mound that hides its
  crouch, clods and dust);
- Effects/Guts.json: the thrower's projectile, an Arrow that tumbles (Spin) and drips;
- Effects/ConversionChannel.json: the Zad's spirit, a green skull wisp with a trail and a tether
  back to its caster;
- Effects/Lightning.json: a bolt in the night sky;
- LevelBackgrounds/Graveyard/Night.json: what makes the Graveyard scenery a night: the veils that
  darken the sky, the hills and the ground (thinning toward the dawn), the stars, the rain and the
  sunrise's light.

Deterministic like generate_art.py: the stars come from a seeded source.
"""

import math
import random

from generate_art import (EFFECT_ORDER, animator, burst, disc, emitter, keys, obj, polygon, returns_after,
                          rgba, shapes_renderer, stroke, track, ellipse_points)

DIRT = "#3b2a1a"
DIRT_LIGHT = "#5a4330"
DIRT_DARK = "#24190f"
SPIRIT = "#7dffa0"
SPIRIT_DARK = "#1f8a4a"


def dirt_rise():
    """A mound heaves up in front of the riser (drawn at the figures' order, a little nearer than the
    riser, so depth puts it in front), clods fly, and the mound settles away as the riser stands."""
    mound = [(x, max(0.0, y)) for x, y in ellipse_points(0, -0.05, 0.75, 0.62, 18, 0, 180)]
    mound_shapes = [polygon(mound, DIRT), polygon([(x * 0.8, y * 0.55 + 0.03) for x, y in mound], DIRT_LIGHT),
                    disc(-0.4, 0.18, 0.09, DIRT_DARK), disc(0.3, 0.28, 0.07, DIRT_DARK), disc(0.05, 0.42, 0.06, DIRT_DARK)]
    return obj("DirtRise", tag="Effect", behaviours=[returns_after(2.0)], children=[
        obj("Mound", behaviours=[
            shapes_renderer(mound_shapes, 0),
            animator([{"name": "Heave", "shouldHoldAtEnd": True, "tracks": [
                track("SCALE", [(0, [0.6, 0.1]), (0.12, [1.05, 1.1]), (0.25, [1, 1]), (1.2, [1, 0.95]),
                                (1.9, [0.9, 0])], "OUT_QUAD")]}]),
        ]),
        obj("Clods", position=[0, 0.2, 0], behaviours=[emitter(
            order=0, capacity=24, durationSeconds=0.6, bursts=[burst(12), burst(6, 0.35)], lifetimeMinSeconds=0.4,
            lifetimeMaxSeconds=0.8, speedMin=2.0, speedMax=4.5, directionDegrees=90, coneDegrees=110,
            spawnRadius=0.3, gravity=[0, -12], startSize=0.08, endSize=0.06,
            colors=keys((0, rgba(DIRT_LIGHT)), (0.8, rgba(DIRT)), (1, rgba(DIRT, 0.0))))]),
        obj("Dust", position=[0, 0.15, 0], behaviours=[emitter(
            order=0, capacity=16, durationSeconds=0.3, bursts=[burst(10)], lifetimeMinSeconds=0.6,
            lifetimeMaxSeconds=1.1, speedMin=0.4, speedMax=1.2, directionDegrees=90, coneDegrees=160,
            spawnRadius=0.45, gravity=[0, 0.3], drag=1.5, startSize=0.18, endSize=0.4,
            colors=keys((0, rgba("#6b5a48", 0.6)), (1, rgba("#6b5a48", 0.0))))]),
    ])


def guts():
    blob = [disc(0.02, -0.02, 0.15, "#2a0808"), disc(0, 0, 0.13, "#b8404c"), disc(0.05, 0.04, 0.06, "#7a1a26"),
            disc(-0.05, -0.03, 0.05, "#d8707a"), stroke(-0.1, 0.05, -0.2, 0.12, 0.05, "#b8404c")]
    return obj("Guts", tag="Effect", behaviours=[
        {"type": "Rigidbody2D", "gravityScale": 1, "massKg": 0.1, "hasContactResponse": False},
        {"type": "BoxCollider2D", "isTrigger": True, "size": [0.3, 0.3], "categoryBits": 4, "maskBits": 2},
        {"type": "Arrow", "projectileSpeed": 12, "doesStickIn": False, "causesHeadShotAnimation": False,
         "poisonAmount": 0, "hasReducedDamageToStatue": False},
    ], children=[
        obj("Picture", behaviours=[shapes_renderer(blob, EFFECT_ORDER), {"type": "Spin", "turnSpeed": 320,
                                                                          "startTurnDegrees": 10}]),
        obj("Drip", behaviours=[emitter(
            capacity=16, isLooping=True, durationSeconds=1.0, ratePerSecond=12, lifetimeMinSeconds=0.3,
            lifetimeMaxSeconds=0.5, speedMin=0.1, speedMax=0.4, directionDegrees=270, coneDegrees=90,
            gravity=[0, -6], startSize=0.05, endSize=0.02,
            colors=keys((0, rgba("#a8303c")), (1, rgba("#5a0a10", 0.0))))]),
    ])


def conversion_channel():
    skull = [disc(0, 0, 0.42, rgba_hex(SPIRIT, 0.12)), disc(0, 0, 0.3, rgba_hex(SPIRIT, 0.2)),
             polygon([(-0.16, 0.05), (-0.12, 0.2), (0.0, 0.26), (0.13, 0.2), (0.17, 0.04), (0.1, -0.08), (0.08, -0.18),
                      (-0.07, -0.18), (-0.1, -0.08)], "#d8ffe0e0"),
             disc(-0.07, 0.06, 0.05, SPIRIT_DARK), disc(0.07, 0.06, 0.05, SPIRIT_DARK),
             polygon([(0.0, -0.02), (0.03, -0.07), (-0.03, -0.07)], SPIRIT_DARK),
             polygon([(-0.16, 0.02), (-0.34, -0.1), (-0.5, -0.02), (-0.3, 0.1)], rgba_hex(SPIRIT, 0.45))]
    return obj("ConversionChannel", tag="Effect", behaviours=[
        {"type": "ConversionChannel", "repeatMoveRate": 6, "convertTimeLimit": 5},
    ], children=[
        obj("Spirit", position=[0, 0, -0.2], behaviours=[
            shapes_renderer(skull, EFFECT_ORDER),
            animator([{"name": "Pulse", "isLooping": True, "tracks": [
                track("SCALE", [(0, [1, 1]), (0.4, [1.1, 0.92]), (0.8, [1, 1])], "IN_OUT_QUAD")]}]),
        ]),
        obj("Trail", behaviours=[emitter(
            capacity=40, isLooping=True, durationSeconds=1.0, ratePerSecond=30, lifetimeMinSeconds=0.4,
            lifetimeMaxSeconds=0.8, speedMin=0.1, speedMax=0.5, directionDegrees=90, coneDegrees=360,
            spawnRadius=0.2, gravity=[0, 0.6], startSize=0.07, endSize=0.0,
            colors=keys((0, rgba(SPIRIT, 0.9)), (1, rgba(SPIRIT_DARK, 0.0))))]),
        obj("Tether", behaviours=[{"type": "LightningBolt", "sortingLayer": "Stage", "orderInLayer": EFFECT_ORDER - 1,
                                   "segmentCount": 10, "jitterWorld": 0.12, "jitterPerSecond": 14,
                                   "lifetimeSeconds": 0, "width": 0.035, "glowWidth": 0.16,
                                   "color": rgba("#d8ffe0", 0.85), "glowColor": rgba(SPIRIT, 0.35)}]),
    ])


def lightning():
    return obj("Lightning", tag="Effect", behaviours=[returns_after(0.6)], children=[
        obj("Bolt", behaviours=[{"type": "LightningBolt", "sortingLayer": "Background", "orderInLayer": 41,
                                 "segmentCount": 18, "jitterWorld": 0.5, "jitterPerSecond": 20, "lifetimeSeconds": 0.45,
                                 "width": 0.09, "glowWidth": 0.5, "color": rgba("#ffffff"),
                                 "glowColor": rgba("#b8c8ff", 0.5)}]),
    ])


def night():
    rng = random.Random(606)
    stars = []
    while len(stars) < 80:
        x, y = rng.uniform(-16, 16), rng.uniform(0.6, 5.2)
        # fewer stars low down, where the hills and the haze are
        if rng.random() < (y - 0.4) / 4.0:
            stars.append([round(x, 3), round(y, 3), round(rng.uniform(0.018, 0.045), 3), round(rng.uniform(0, 6.28), 3)])
    return obj("Night", children=[
        # over the sky and the far ranges (orders 0 to 30 on "Background")
        obj("SkyVeil", behaviours=[{"type": "NightVeil", "sortingLayer": "Background", "orderInLayer": 40,
                                    "color": rgba("#070b1e", 0.74)}]),
        obj("Stars", behaviours=[{"type": "StarField", "sortingLayer": "Background", "orderInLayer": 42,
                                  "color": rgba("#f2f4ff"), "twinklePerSecond": 1.7, "stars": stars}]),
        # over the hills of the middle ground (orders -2100 and -2000 on "Middleground")
        obj("HillsVeil", behaviours=[{"type": "NightVeil", "sortingLayer": "Middleground", "orderInLayer": -1900,
                                      "color": rgba("#0a1028", 0.62)}]),
        # over the ground and its details (orders -1000 and -990 on "Stage"), under every figure
        obj("GroundVeil", behaviours=[{"type": "NightVeil", "sortingLayer": "Stage", "orderInLayer": -980,
                                       "color": rgba("#0b1126", 0.42)}]),
        obj("Rain", position=[0, 7.5, 0], behaviours=[dict(emitter(
            capacity=220, isLooping=True, durationSeconds=1.0, ratePerSecond=200, lifetimeMinSeconds=0.7,
            lifetimeMaxSeconds=0.9, speedMin=15, speedMax=18, directionDegrees=258, coneDegrees=4,
            spawnRadius=13, gravity=[0, -4], startSize=0.025, endSize=0.02, shape="STREAK", streakSeconds=0.025,
            isWorldSpace=False, colors=keys((0, rgba("#b8c4dc", 0.35)), (1, rgba("#b8c4dc", 0.2)))),
            sortingLayer="Foreground")]),
        # the sunrise's light over everything; the night director raises it
        obj("SunriseLight", behaviours=[{"type": "NightVeil", "sortingLayer": "Overlay", "orderInLayer": 0,
                                         "color": rgba("#fff0c8", 0.3), "strength": 0}]),
    ])


def rgba_hex(hex_text, alpha):
    h = hex_text.lstrip("#")
    return "#" + h[:6] + "%02x" % int(round(alpha * 255))


def write_all(write, effects, night_folder):
    for file_name, template in [("DirtRise", dirt_rise()), ("Guts", guts()),
                                ("ConversionChannel", conversion_channel()), ("Lightning", lightning())]:
        write(effects, file_name, template)
    write(night_folder, "Night", night())
