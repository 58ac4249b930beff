#!/usr/bin/env python3
"""Writes the sprite sheet both sides of the side-by-side scenes draw: sheet.png, 256 x 256 pixels
holding 64 frames of 32 x 32 (each its own colour, with a darker edge), and sheet.plist naming them
f0.png ... f63.png for Veld's sprite frame cache.

usage: make_sheet.py OUT_DIR
"""
import struct
import sys
import zlib
from pathlib import Path

SIZE, FRAME = 256, 32


def png(path, width, height, rows):
    raw = b"".join(b"\0" + row for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                           + chunk(b"IEND", b""))


def main(out):
    out = Path(out)
    rows = []
    for y in range(SIZE):
        row = bytearray()
        for x in range(SIZE):
            edge = x % FRAME in (0, FRAME - 1) or y % FRAME in (0, FRAME - 1)
            row += bytes((20, 20, 20, 160) if edge else (x, y, 160, 255))
        rows.append(bytes(row))
    png(out / "sheet.png", SIZE, SIZE, rows)
    frames = []
    columns = SIZE // FRAME
    for f in range(columns * columns):
        x, y = (f % columns) * FRAME, (f // columns) * FRAME
        frames.append(f"""        <key>f{f}.png</key>
        <dict>
            <key>frame</key><string>{{{{{x},{y}}},{{{FRAME},{FRAME}}}}}</string>
            <key>offset</key><string>{{0,0}}</string>
            <key>rotated</key><false/>
            <key>sourceSize</key><string>{{{FRAME},{FRAME}}}</string>
        </dict>""")
    (out / "sheet.plist").write_text("""<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
%s
    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>2</integer>
        <key>textureFileName</key><string>sheet.png</string>
    </dict>
</dict>
</plist>
""" % "\n".join(frames))


if __name__ == "__main__":
    main(sys.argv[1])
