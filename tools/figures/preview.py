#!/usr/bin/env python3
"""Draws figure poses into a PNG contact sheet, for checking silhouettes and poses by eye.

    python3 tools/figures/preview.py Humanoid out.png Stand:0 Attack1:0.24 Attack1:0.36 ...
    python3 tools/figures/preview.py Humanoid out.png --skin Zavazezo --set weapon=staff1 Stand:0
    python3 tools/figures/preview.py Minion out.png --size 1.4 Stand:0      # zoom: world units per cell
    python3 tools/figures/preview.py Zombie out.png --enemy --skin Runner Zombie-Run:0   # the enemy's colour
    (--skin and --set apply to the frames after them; --skin starts again from the set-up attachments)

Samples keys linearly (ease curves are ignored), which is close enough to judge a pose.
Pure Python: no imaging library needed.
"""

import json
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SKELETONS = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "Skeletons"))
PX = 110  # pixels per world unit when a cell shows 2.3 world units


def sample(keys, t, fields, default):
    if not keys:
        return default
    if t <= keys[0]["time"]:
        return [keys[0].get(f, d) for f, d in zip(fields, default)]
    for a, b in zip(keys, keys[1:]):
        if t <= b["time"]:
            span = b["time"] - a["time"]
            u = 0 if span <= 0 else (t - a["time"]) / span
            if a.get("curve") == "stepped":
                u = 0
            return [a.get(f, d) + (b.get(f, d) - a.get(f, d)) * u for f, d in zip(fields, default)]
    return [keys[-1].get(f, d) for f, d in zip(fields, default)]


def pose(data, anim, t):
    bones = data["bones"]
    local = {}
    tl = data["animations"][anim]["bones"] if anim else {}
    for b in bones:
        x, y, rot = b.get("x", 0), b.get("y", 0), b.get("rotationDegrees", 0)
        ch = tl.get(b["name"], {})
        if "rotate" in ch:
            rot += sample(ch["rotate"], t, ["angle"], [0])[0]
        if "translate" in ch:
            dx, dy = sample(ch["translate"], t, ["x", "y"], [0, 0])
            x += dx
            y += dy
        local[b["name"]] = (x, y, rot)
    world = {}
    for b in bones:
        x, y, rot = local[b["name"]]
        c, s = math.cos(math.radians(rot)), math.sin(math.radians(rot))
        m = (c, -s, s, c)
        if "parent" in b:
            pa, pb, pc, pd, px, py = world[b["parent"]]
            wx, wy = pa * x + pb * y + px, pc * x + pd * y + py
            a = pa * m[0] + pb * m[2]
            bb = pa * m[1] + pb * m[3]
            cc = pc * m[0] + pd * m[2]
            d = pc * m[1] + pd * m[3]
            world[b["name"]] = (a, bb, cc, d, wx, wy)
        else:
            world[b["name"]] = (m[0], m[1], m[2], m[3], x, y)
    return world


def attachments(data, anim, t, skin, overrides):
    shown = {}
    for s in data["slots"]:
        shown[s["name"]] = s.get("attachment")
    shown.update(overrides)
    if anim:
        for slot, tl in data["animations"][anim].get("slots", {}).items():
            for k in tl.get("attachment", []):
                if k["time"] <= t:
                    shown[slot] = k["name"]
    out = []
    for s in data["slots"]:
        name = shown.get(s["name"])
        if not name:
            continue
        shape = data["skins"].get(skin, {}).get(s["name"], {}).get(name) or \
            data["skins"]["default"].get(s["name"], {}).get(name)
        if shape:
            out.append((s["bone"], shape))
    return out


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.93, 0.9, 0.82] for _ in range(w * h)]

    def blend(self, x, y, col):
        if 0 <= x < self.w and 0 <= y < self.h:
            a = col[3] if len(col) > 3 else 1
            p = self.px[y * self.w + x]
            for i in range(3):
                p[i] = p[i] * (1 - a) + col[i] * a

    def capsule(self, a, b, radius, col):
        x0, x1 = int(min(a[0], b[0]) - radius) - 1, int(max(a[0], b[0]) + radius) + 1
        y0, y1 = int(min(a[1], b[1]) - radius) - 1, int(max(a[1], b[1]) + radius) + 1
        dx, dy = b[0] - a[0], b[1] - a[1]
        ll = dx * dx + dy * dy
        for y in range(max(y0, 0), min(y1, self.h)):
            for x in range(max(x0, 0), min(x1, self.w)):
                px, py = x + 0.5 - a[0], y + 0.5 - a[1]
                u = 0 if ll == 0 else max(0, min(1, (px * dx + py * dy) / ll))
                ex, ey = px - u * dx, py - u * dy
                if ex * ex + ey * ey <= radius * radius:
                    self.blend(x, y, col)

    def polygon(self, pts, col):
        y0, y1 = int(min(p[1] for p in pts)), int(max(p[1] for p in pts)) + 1
        for y in range(max(y0, 0), min(y1, self.h)):
            cy = y + 0.5
            xs = []
            for i in range(len(pts)):
                (ax, ay), (bx, by) = pts[i], pts[(i + 1) % len(pts)]
                if (ay <= cy < by) or (by <= cy < ay):
                    xs.append(ax + (cy - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(max(int(xs[i] + 0.5), 0), min(int(xs[i + 1] + 0.5), self.w)):
                    self.blend(x, y, col)

    def png(self, path):
        raw = b"".join(b"\x00" + bytes(int(max(0, min(1, c)) * 255) for p in self.px[y * self.w:(y + 1) * self.w]
                                       for c in p) for y in range(self.h))

        def chunk(tag, body):
            return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xffffffff)

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)) +
                    chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def draw_shape(canvas, shape, m, to_px, scale, team):
    a, b, c, d, wx, wy = m
    det = math.sqrt(abs(a * d - b * c))

    def w(p):
        return to_px(a * p[0] + b * p[1] + wx, c * p[0] + d * p[1] + wy)

    col = shape.get("color", [1, 1, 1])
    if shape.get("isTeamTinted"):
        col = team + ([col[3]] if len(col) > 3 else [])
    kind = shape["kind"]
    if kind == "group":
        for s in shape["shapes"]:
            draw_shape(canvas, s, m, to_px, scale, team)
    elif kind == "stroke":
        canvas.capsule(w(shape["from"]), w(shape["to"]), shape["width"] * det * scale / 2, col)
    elif kind == "disc":
        ctr = w(shape.get("centre", [0, 0]))
        canvas.capsule(ctr, ctr, shape["radius"] * det * scale, col)
    elif kind == "polygon":
        canvas.polygon([w(p) for p in shape["points"]], col)


def main():
    args = sys.argv[1:]
    name, out = args[0], args[1]
    skin, overrides, frames, size, team = "default", {}, [], None, [0.2, 0.4, 0.85]
    i = 2
    while i < len(args):
        if args[i] == "--skin":  # for the frames after it
            skin = args[i + 1]
            overrides = {}
            i += 2
        elif args[i] == "--enemy":  # the enemy's red instead of the player's blue
            team = [0.78, 0.2, 0.16]
            i += 1
        elif args[i] == "--size":
            size = float(args[i + 1])
            i += 2
        elif args[i] == "--set":
            k, v = args[i + 1].split("=")
            overrides[k] = v
            i += 2
        else:
            anim, t = args[i].split(":")
            frames.append((anim, float(t), skin, dict(overrides)))
            i += 1
    with open(os.path.join(SKELETONS, name + ".json")) as f:
        data = json.load(f)
    size = size or (4.6 if name == "Giant" else 2.3)  # world units per cell
    cell = int(2.3 * PX)  # pixels per cell, whatever the zoom
    scale = cell / size
    cols = min(len(frames), 6)
    rows = (len(frames) + cols - 1) // cols
    canvas = Canvas(cell * cols, cell * rows)
    for n, (anim, t, skin, overrides) in enumerate(frames):
        ox, oy = (n % cols) * cell, (n // cols) * cell

        def to_px(x, y, ox=ox, oy=oy):
            return (ox + cell / 2 + x * scale, oy + cell - 0.08 * cell - y * scale)

        canvas.capsule((ox, oy + cell - 0.08 * cell), (ox + cell, oy + cell - 0.08 * cell), 0.5, [0.5, 0.45, 0.35])
        world = pose(data, anim if anim != "-" else None, t)
        for bone, shape in attachments(data, anim if anim != "-" else None, t, skin, overrides):
            draw_shape(canvas, shape, world[bone], to_px, scale, team)
    canvas.png(out)


if __name__ == "__main__":
    main()
