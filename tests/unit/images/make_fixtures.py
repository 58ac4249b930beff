#!/usr/bin/env python3
"""Writes the PNG and property-list fixtures of the image and sprite-sheet tests into DIR,
using only the standard library, plus corrupt copies of them."""
import os
import plistlib
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, color_type, rows, bit_depth=8, palette=None, trns=None):
    raw = b"".join(b"\x00" + row for row in rows)  # filter type 0 on every row
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, bit_depth, color_type, 0, 0, 0))
    if palette:
        out += chunk(b"PLTE", palette)
    if trns:
        out += chunk(b"tRNS", trns)
    return out + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def write(directory, name, data):
    with open(directory + "/" + name, "wb") as f:
        f.write(data)


def main(directory):
    # 3 x 2 RGBA: red, green, blue / white, half-transparent grey, fully transparent.
    rgba_rows = [bytes([255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255]),
                 bytes([255, 255, 255, 255, 200, 100, 50, 128, 9, 9, 9, 0])]
    rgba = png(3, 2, 6, rgba_rows)
    write(directory, "rgba.png", rgba)
    write(directory, "rgb.png", png(2, 2, 2, [bytes([1, 2, 3, 4, 5, 6]), bytes([7, 8, 9, 10, 11, 12])]))
    write(directory, "gray.png", png(2, 1, 0, [bytes([0, 200])]))
    write(directory, "gray16.png", png(1, 1, 0, [bytes([0x80, 0x00])], bit_depth=16))
    write(directory, "palette.png", png(2, 1, 3, [bytes([0, 1])], palette=bytes([10, 20, 30, 40, 50, 60]),
                                        trns=bytes([255, 0])))
    # 64 x 32 for the sheet: every pixel's red is its x, green its y.
    sheet_rows = [b"".join(bytes([x, y, 0, 255]) for x in range(64)) for y in range(32)]
    write(directory, "sheet.png", png(64, 32, 6, sheet_rows))

    sheet = png(64, 32, 6, sheet_rows)
    write(directory, "format1.png", sheet)  # found by the sheet's own name
    os.makedirs(directory + "/sub", exist_ok=True)
    write(directory, "sub/inner.png", sheet)
    write_sheets(directory)

    write(directory, "truncated.png", rgba[: len(rgba) - 30])
    bad_crc = bytearray(rgba)
    bad_crc[30] ^= 0xFF  # inside IHDR's data, so the chunk's CRC no longer matches
    write(directory, "badcrc.png", bytes(bad_crc))
    huge = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4096, 4096, 8, 6, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(b"\x00" * 10)) + chunk(b"IEND", b"")
    write(directory, "huge.png", huge)
    wide = png(5000, 1, 0, [bytes(5000)])
    write(directory, "wide.png", wide)
    write(directory, "empty.png", b"")
    write(directory, "garbage.png", b"this is not an image at all")
    # 100 x 50, opaque grey, for the clipped sprites of the widget tests.
    write(directory, "clip.png", png(100, 50, 2, [bytes([90, 90, 90]) * 100] * 50))


def sheet_file(directory, name, frames, metadata):
    data = {"frames": frames}
    if metadata is not None:
        data["metadata"] = metadata
    write(directory, name, plistlib.dumps(data, fmt=plistlib.FMT_XML))


def write_sheets(directory):
    sheet_file(directory, "format0.plist", {
        "f0.png": {"x": 1, "y": 2, "width": 10, "height": 8, "offsetX": 1.5, "offsetY": -1,
                   "originalWidth": 12, "originalHeight": -10},
    }, {"format": 0, "textureFileName": "sheet.png"})
    sheet_file(directory, "format1.plist", {
        "f1.png": {"frame": "{{0,0},{16,16}}", "offset": "{0,0}", "sourceSize": "{16,16}"},
    }, {"format": 1})
    sheet_file(directory, "format2.plist", {
        "f2.png": {"frame": "{{20,0},{10,30}}", "offset": "{2,-3}", "rotated": True, "sourceSize": "{14,34}"},
        "outside.png": {"frame": "{{60,0},{10,10}}", "offset": "{0,0}", "rotated": False, "sourceSize": "{10,10}"},
        "broken.png": {"frame": "{{1,2},{3}}", "offset": "{0,0}", "sourceSize": "{1,1}"},
    }, {"format": 2, "textureFileName": "sheet.png"})
    sheet_file(directory, "format3.plist", {
        "f3.png": {"textureRect": "{{0,16},{8,8}}", "spriteOffset": "{1,2}", "spriteSourceSize": "{12,12}",
                   "textureRotated": False, "spriteSize": "{8,8}", "aliases": ["alias.png"]},
    }, {"format": 3, "textureFileName": "sheet.png"})
    sheet_file(directory, "sub/inner.plist", {
        "inner.png": {"frame": "{{0,0},{4,4}}", "offset": "{0,0}", "sourceSize": "{4,4}"},
    }, {"format": 2, "textureFileName": "inner.png"})
    # Frames named so that their order as strings differs from their numbers.
    sheet_file(directory, "run.plist", {
        name: {"frame": "{{%d,0},{8,8}}" % (8 * i), "offset": "{0,0}", "sourceSize": "{8,8}"}
        for i, name in enumerate(["run1.png", "run10.png", "run2.png"])
    }, {"format": 2, "textureFileName": "sheet.png"})
    sheet_file(directory, "missing_texture.plist", {
        "m.png": {"frame": "{{0,0},{4,4}}", "offset": "{0,0}", "sourceSize": "{4,4}"},
    }, {"format": 2, "textureFileName": "nothere.png"})
    # createSprite looks a sheet's frame up by the last part of the path it was given.
    sheet_file(directory, "one.plist", {
        "one.plist": {"frame": "{{0,0},{6,4}}", "offset": "{0,0}", "sourceSize": "{6,4}"},
    }, {"format": 2, "textureFileName": "sheet.png"})
    sheet_file(directory, "format9.plist", {}, {"format": 9})
    write(directory, "noframes.plist", plistlib.dumps({"metadata": {"format": 2}}))
    write(directory, "array.plist", plistlib.dumps(["not", "a", "dictionary"]))
    write(directory, "deep.plist", b"<plist>" + b"<array>" * 100 + b"</array>" * 100 + b"</plist>")
    write(directory, "entities.plist", b'<?xml version="1.0"?><!DOCTYPE plist [<!ENTITY a "aaaaaaaaaa">'
          b'<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]><plist><dict><key>k</key><string>&b;</string></dict></plist>')
    write(directory, "unknown.plist", b"<plist><dict><key>k</key><thing/></dict></plist>")
    write(directory, "cut.plist", plistlib.dumps({"frames": {}})[:-20])


if __name__ == "__main__":
    main(sys.argv[1])
