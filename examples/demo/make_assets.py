#!/usr/bin/env python3
"""Draws the demo game's images and sheets and writes its sounds, from the shapes and tones in
this file (Python's standard library only; the outputs are committed: run it again only to
change them).

usage: make_assets.py [GAME_DIR]     (default: game/ beside this script)

Writes images/icons.png + icons.plist (the inventory's icons, one sheet), images/trophy.png +
trophy.plist (the win animation, a sheet of its own because an animated sprite plays every frame
of its sheet), images/spark.png (particles), images/bg.png, images/logo.png, the button and tab
images, and sounds/click.wav, sounds/win.wav. Sizes are pixels for the simulator's high-resolution
mode (two pixels a point). The text is drawn by the game with DejaVu Sans, the engine's font.
"""
import math
import struct
import sys
import wave
import zlib
from pathlib import Path

# ---------------------------------------------------------------------------------------------
# A tiny canvas: straight RGBA floats, shapes as signed distances (negative inside, in pixels)
# with one pixel of anti-aliasing at the edge.


class Canvas:
    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.pixels = [[list(fill) for _ in range(width)] for _ in range(height)]

    def blend(self, x, y, colour, coverage):
        r, g, b, a = colour
        a *= coverage
        if a <= 0:
            return
        dst = self.pixels[y][x]
        out_a = a + dst[3] * (1 - a)
        if out_a <= 0:
            return
        for i, c in enumerate((r, g, b)):
            dst[i] = (c * a + dst[i] * dst[3] * (1 - a)) / out_a
        dst[3] = out_a

    def shape(self, distance, colour, box=None):
        """Fills where distance(x, y) < 0; colour may be a function of (x, y)."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        for y in range(max(0, int(y0)), min(self.height, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.width, int(math.ceil(x1)))):
                d = distance(x + 0.5, y + 0.5)
                coverage = min(1.0, max(0.0, 0.5 - d))
                if coverage > 0:
                    self.blend(x, y, colour(x + 0.5, y + 0.5) if callable(colour) else colour, coverage)

    def outlined(self, distance, colour, outline=(0.12, 0.1, 0.16, 1), width=2.0):
        self.shape(lambda x, y: distance(x, y) - width, outline)
        self.shape(distance, colour)

    def rows(self):
        return [[tuple(int(round(max(0, min(1, c)) * 255)) for c in p) for p in row] for row in self.pixels]


def rgb(hex_text, a=1.0):
    v = int(hex_text, 16)
    return (v >> 16 & 255) / 255, (v >> 8 & 255) / 255, (v & 255) / 255, a


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def box(cx, cy, hw, hh, radius=0.0):
    def d(x, y):
        qx, qy = abs(x - cx) - hw + radius, abs(y - cy) - hh + radius
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius
    return d


def segment(ax, ay, bx, by, r):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - r
    return d


def polygon(points):
    """Exact distance to a simple polygon (negative inside)."""
    def d(x, y):
        best, inside = float("inf"), False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            vx, vy, px, py = bx - ax, by - ay, x - ax, y - ay
            t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(px - vx * t, py - vy * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * vx / vy:
                inside = not inside
        return -best if inside else best
    return d


def union(*ds):
    return lambda x, y: min(d(x, y) for d in ds)


def minus(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def star_points(cx, cy, outer, inner, points=5, turn=0.0):
    out = []
    for i in range(points * 2):
        angle = turn + math.pi * i / points - math.pi / 2
        r = outer if i % 2 == 0 else inner
        out.append((cx + r * math.cos(angle), cy + r * math.sin(angle)))
    return out


def vertical(top, bottom, y0, y1):
    """A colour function running from top to bottom between rows y0 and y1."""
    def c(x, y):
        t = max(0.0, min(1.0, (y - y0) / (y1 - y0)))
        return tuple(a + (b - a) * t for a, b in zip(top, bottom))
    return c


# ---------------------------------------------------------------------------------------------
# Icons, 64 x 64 pixels (32 points).

def gem(c, colour):
    light = tuple(min(1, v * 1.35 + 0.1) for v in colour[:3]) + (1,)
    dark = tuple(v * 0.65 for v in colour[:3]) + (1,)
    outline = [(18, 22), (46, 22), (56, 32), (32, 58), (8, 32)]
    c.outlined(polygon(outline), vertical(light, dark, 22, 58))
    c.shape(polygon([(18, 22), (46, 22), (40, 32), (24, 32)]), light)
    c.shape(polygon([(24, 32), (40, 32), (32, 56)]), colour)
    c.shape(polygon([(20, 25), (27, 25), (24, 29)]), (1, 1, 1, 0.8))


def potion(c):
    c.outlined(union(circle(32, 40, 16), box(32, 16, 6, 8)), (0.85, 0.9, 0.95, 1))
    c.shape(minus(circle(32, 40, 13), box(32, 27, 20, 8)), vertical(rgb("e05ac8"), rgb("8a2a9a"), 32, 53))
    c.shape(box(32, 9, 8, 3, 1.5), rgb("8a5a2a"))
    c.shape(circle(25, 38, 3), (1, 1, 1, 0.7))


def sword(c):
    blade = segment(18, 46, 50, 14, 4.5)
    c.outlined(blade, vertical(rgb("f0f4fa"), rgb("9aa4b4"), 10, 48))
    c.outlined(segment(12, 40, 24, 52, 3), rgb("d8a030"))
    c.outlined(segment(16, 48, 8, 56, 3), rgb("7a4a20"))
    c.shape(segment(22, 42, 46, 18, 1), (1, 1, 1, 0.6))


def shield(c):
    outline = [(12, 10), (52, 10), (52, 30), (32, 58), (12, 30)]
    c.outlined(polygon(outline), vertical(rgb("4a7ad8"), rgb("24408a"), 10, 58))
    c.shape(polygon([(18, 16), (46, 16), (46, 30), (32, 50), (18, 30)]), rgb("e8c040"))
    c.shape(polygon(star_points(32, 30, 10, 4.5)), rgb("c0392b"))


def coin(c):
    c.outlined(circle(32, 32, 24), vertical(rgb("ffe070"), rgb("c08a10"), 8, 56))
    c.shape(minus(circle(32, 32, 18), circle(32, 32, 15)), rgb("a06c08"))
    c.shape(polygon(star_points(32, 32, 10, 4.5)), rgb("fff2b0"))


def star(c):
    c.outlined(polygon(star_points(32, 34, 27, 12)), vertical(rgb("fff07a"), rgb("f0a010"), 8, 58))
    c.shape(polygon(star_points(32, 34, 14, 6)), (1, 1, 1, 0.35))


def key(c):
    c.outlined(minus(circle(20, 24, 12), circle(20, 24, 6)), rgb("e8b830"))
    c.outlined(union(segment(28, 32, 52, 56, 3.5), segment(44, 48, 50, 42, 3), segment(48, 52, 54, 46, 3)),
               rgb("e8b830"))


def scroll(c):
    c.outlined(box(32, 32, 18, 20, 3), vertical(rgb("f6e6bc"), rgb("d8bc80"), 12, 52))
    c.outlined(box(32, 12, 22, 4, 4), rgb("b08850"))
    c.outlined(box(32, 52, 22, 4, 4), rgb("b08850"))
    for y in (22, 29, 36, 43):
        c.shape(box(32, y, 12, 1), rgb("8a6a40"))


def apple(c):
    c.outlined(union(circle(25, 36, 16), circle(39, 36, 16)), vertical(rgb("f05040"), rgb("a01818"), 20, 52))
    c.outlined(segment(32, 20, 34, 10, 2), rgb("6a4020"))
    c.shape(polygon([(35, 16), (48, 8), (46, 18)]), rgb("4caf50"))
    c.shape(circle(22, 30, 4), (1, 1, 1, 0.5))


def ring(c):
    c.outlined(minus(circle(32, 38, 19), circle(32, 38, 13)), vertical(rgb("ffe070"), rgb("b07a10"), 19, 57))
    c.outlined(polygon([(24, 16), (40, 16), (44, 22), (32, 32), (20, 22)]), rgb("40c8e8"))
    c.shape(polygon([(26, 18), (31, 18), (28, 22)]), (1, 1, 1, 0.8))


ICONS = {
    "gem_red": lambda c: gem(c, rgb("d83040")),
    "gem_blue": lambda c: gem(c, rgb("3070e0")),
    "gem_green": lambda c: gem(c, rgb("30b060")),
    "potion": potion, "sword": sword, "shield": shield, "coin": coin, "star": star,
    "key": key, "scroll": scroll, "apple": apple, "ring": ring,
}


# ---------------------------------------------------------------------------------------------
# Files

def png(path, rows):
    """rows: from the top, (r, g, b, a) tuples; each row filtered with "up", which suits gradients."""
    height, width = len(rows), len(rows[0])
    raw, previous = bytearray(), bytes(width * 4)
    for row in rows:
        line = bytes(v for p in row for v in p)
        raw += b"\2" + bytes((a - b) & 255 for a, b in zip(line, previous))
        previous = line

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                           + chunk(b"IEND", b""))


def sheet(folder, name, frames, columns):
    """frames: (frame name, Canvas) of one size, packed in a grid; writes name.png and name.plist."""
    w, h = frames[0][1].width, frames[0][1].height
    rows_of_frames = (len(frames) + columns - 1) // columns
    pixels = [[(0, 0, 0, 0)] * (w * columns) for _ in range(h * rows_of_frames)]
    entries = []
    for i, (frame_name, canvas) in enumerate(frames):
        fx, fy = (i % columns) * w, (i // columns) * h
        for y, row in enumerate(canvas.rows()):
            pixels[fy + y][fx:fx + w] = row
        entries.append("""        <key>%s</key>
        <dict>
            <key>frame</key><string>{{%d,%d},{%d,%d}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>rotated</key><false/>
            <key>sourceSize</key><string>{%d,%d}</string>
        </dict>
""" % (frame_name, fx, fy, w, h, w, h))
    png(folder / (name + ".png"), pixels)
    (folder / (name + ".plist")).write_text("""<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
%s    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>2</integer>
        <key>textureFileName</key><string>%s.png</string>
    </dict>
</dict>
</plist>
""" % ("".join(entries), name))


def trophy_frame(k, frames):
    c = Canvas(96, 96)
    # A glow that grows and shrinks, the cup, and a sparkle going round it.
    glow = 30 + 8 * math.sin(2 * math.pi * k / frames)
    c.shape(circle(48, 46, glow), lambda x, y: (1, 0.85, 0.3, max(0, 0.45 * (1 - math.hypot(x - 48, y - 46) / glow))))
    gold = vertical(rgb("fff07a"), rgb("c08010"), 18, 80)
    c.outlined(minus(union(circle(26, 34, 10), circle(70, 34, 10)), union(circle(26, 34, 5), circle(70, 34, 5))),
               rgb("e0a020"))
    c.outlined(union(polygon([(26, 18), (70, 18), (64, 46), (56, 56), (40, 56), (32, 46)]), box(48, 64, 5, 8),
                     box(48, 78, 16, 5, 2)), gold)
    c.shape(polygon(star_points(48, 34, 10, 4.5)), rgb("fff8d0"))
    band = 20 + 50 * k / (frames - 1)
    c.shape(lambda x, y: max(abs((x - band) + (y - 36) * 0.4) - 3, abs(y - 36) - 17), (1, 1, 1, 0.35),
            box=(0, 18, 96, 56))
    angle = 2 * math.pi * k / frames
    sx, sy = 48 + 38 * math.cos(angle), 46 + 38 * math.sin(angle)
    c.shape(polygon(star_points(sx, sy, 8, 2.5, 4, angle)), (1, 1, 0.9, 1))
    return c


def button(width, height, top, bottom, border):
    c = Canvas(width, height)
    c.shape(box(width / 2, height / 2, width / 2 - 1, height / 2 - 1, 12), border)
    c.shape(box(width / 2, height / 2, width / 2 - 4, height / 2 - 4, 9), vertical(top, bottom, 4, height - 4))
    c.shape(box(width / 2, height * 0.3, width / 2 - 10, height * 0.12, 5), (1, 1, 1, 0.18))
    return c


def background(width, height):
    rows = []
    top, bottom = rgb("1c2a4a"), rgb("0c1224")
    for y in range(height):
        t = y / (height - 1)
        row = []
        for x in range(width):
            light = max(0.0, 1 - math.hypot((x - width * 0.5) / (width * 0.6), (y - height * 0.15) / (height * 0.7)))
            stripe = 0.012 if (x + y) // 16 % 2 == 0 else 0.0
            colour = [a + (b - a) * t + light * 0.12 + stripe for a, b in zip(top[:3], bottom[:3])]
            row.append(tuple(int(round(max(0, min(1, v)) * 255)) for v in colour) + (255,))
        rows.append(row)
    return rows


def logo():
    c = Canvas(128, 128)
    c.outlined(circle(64, 64, 56), vertical(rgb("5a8ae8"), rgb("2a3f8a"), 8, 120), width=3)
    c.shape(minus(circle(64, 64, 48), circle(64, 64, 44)), (1, 1, 1, 0.35))
    c.outlined(polygon(star_points(64, 68, 34, 15)), vertical(rgb("fff07a"), rgb("f0a010"), 34, 102))
    return c


def spark():
    c = Canvas(32, 32)
    c.shape(circle(16, 16, 15), lambda x, y: (1, 1, 1, max(0, 1 - math.hypot(x - 16, y - 16) / 15) ** 1.5))
    return c


def tone(path, notes, rate=22050):
    """notes: (frequency, seconds); each with a short attack and a decay, 16-bit mono."""
    samples = bytearray()
    for frequency, seconds in notes:
        n = int(rate * seconds)
        for i in range(n):
            envelope = min(1.0, i / (rate * 0.005)) * (1 - i / n) ** 2
            samples += struct.pack("<h", int(12000 * envelope * math.sin(2 * math.pi * frequency * i / rate)))
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(bytes(samples))


def main():
    game = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent / "game"
    images, sounds = game / "images", game / "sounds"
    images.mkdir(parents=True, exist_ok=True)
    sounds.mkdir(parents=True, exist_ok=True)

    icons = []
    for name, draw in ICONS.items():
        canvas = Canvas(64, 64)
        draw(canvas)
        icons.append((name + ".png", canvas))
    sheet(images, "icons", icons, 4)
    frames = 8
    sheet(images, "trophy", [("trophy_%02d.png" % (k + 1), trophy_frame(k, frames)) for k in range(frames)], 4)

    png(images / "spark.png", spark().rows())
    png(images / "logo.png", logo().rows())
    # Half size: the game shows it twice as large. A smooth picture loses nothing, and a quarter of
    # the pixels decode in a quarter of the time on the first frame.
    png(images / "bg.png", background(480, 320))
    png(images / "button.png", button(240, 64, rgb("4f7fd8"), rgb("2c4f9c"), rgb("0e1a38")).rows())
    png(images / "button_pressed.png", button(240, 64, rgb("2c4f9c"), rgb("1e3a78"), rgb("0e1a38")).rows())
    png(images / "tab.png", button(152, 60, rgb("3a4868"), rgb("262f48"), rgb("0e1220")).rows())
    png(images / "tab_pressed.png", button(152, 60, rgb("5a6e98"), rgb("3a4868"), rgb("0e1220")).rows())

    tone(sounds / "click.wav", [(1200, 0.04)])
    tone(sounds / "win.wav", [(523, 0.12), (659, 0.12), (784, 0.12), (1047, 0.3)])
    print("make_assets: wrote %s and %s" % (images, sounds))


if __name__ == "__main__":
    main()
