#!/usr/bin/env python3
"""Writes the images and the sheet the reference scenes draw (committed; run again only to change them).

usage: make_assets.py OUT_DIR (tests/golden/game/images)
"""
import struct
import sys
import zlib
from pathlib import Path


def png(path, width, height, pixels):
    """pixels: rows from the top of (r, g, b, a) tuples."""
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                           + chunk(b"IEND", b""))


def letter_f(size):
    """An F on a light square: no symmetry, so a flip or a wrong turn shows."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            border = x < 2 or y < 2 or x >= size - 2 or y >= size - 2
            stem = 6 <= x < 12 and 6 <= y < size - 6
            top = 6 <= y < 12 and 6 <= x < size - 6
            middle = 14 <= y < 19 and 6 <= x < size - 12
            if border:
                row.append((30, 30, 30, 255))
            elif stem or top or middle:
                row.append((200, 40, 40, 255))
            else:
                row.append((240, 230, 200, 255))
        rows.append(row)
    return rows


def turned_clockwise(rows):
    """The picture turned 90 degrees clockwise, as sheet packers store a rotated frame."""
    height, width = len(rows), len(rows[0])
    return [[rows[height - 1 - x][y] for x in range(height)] for y in range(width)]


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    size = 32
    f = letter_f(size)
    png(out / "letter.png", size, size, f)

    # A 64 x 32 sheet: the F as it is at the left, stored turned at the right.
    turned = turned_clockwise(f)
    sheet = [f[y] + turned[y] for y in range(size)]
    png(out / "sheet.png", 2 * size, size, sheet)
    (out / "sheet.plist").write_text("""<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>plain.png</key>
        <dict>
            <key>frame</key><string>{{0,0},{32,32}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>rotated</key><false/>
            <key>sourceSize</key><string>{32,32}</string>
        </dict>
        <key>turned.png</key>
        <dict>
            <key>frame</key><string>{{32,0},{32,32}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>rotated</key><true/>
            <key>sourceSize</key><string>{32,32}</string>
        </dict>
    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>2</integer>
        <key>textureFileName</key><string>sheet.png</string>
    </dict>
</dict>
</plist>
""")

    # A soft white dot for particles.
    dot = []
    for y in range(16):
        row = []
        for x in range(16):
            d = ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5 / 8
            a = max(0, min(255, int(round((1 - d) * 255))))
            row.append((255, 255, 255, a))
        dot.append(row)
    png(out / "dot.png", 16, 16, dot)


if __name__ == "__main__":
    main()
