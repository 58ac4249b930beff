#!/usr/bin/env python3
"""Writes the PNG and property-list fixtures of the image and sprite-sheet tests into DIR,
using only the standard library, plus corrupt copies of them."""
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


if __name__ == "__main__":
    main(sys.argv[1])
