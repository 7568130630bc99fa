#!/usr/bin/env python3
# Draws the program's icon, a cartridge whose label shows a menu, as tolvmmw.svg and a 64 x 64 tolvmmw.png.
import struct
import sys
import zlib
from pathlib import Path

SIZE = 64
BODY = (0x3B, 0x42, 0x52)
GRIP = (0x2E, 0x34, 0x40)
LABEL = (0x2A, 0x9D, 0x8F)
LINE = (0xF4, 0xF1, 0xDE)
CURSOR = (0xF4, 0xA2, 0x61)

# Each shape: kind, colour, geometry in a 64 x 64 box; later shapes cover earlier ones.
SHAPES = [
    ("round", BODY, (6, 4, 52, 58, 6)),        # the cartridge
    ("rect", GRIP, (14, 4, 36, 5)),            # the grip at its top
    ("round", LABEL, (12, 14, 40, 34, 3)),     # the label
    ("tri", CURSOR, ((16, 19), (16, 27), (22, 23))),
    ("rect", LINE, (25, 21, 22, 4)),           # three menu lines
    ("rect", LINE, (25, 30, 18, 4)),
    ("rect", LINE, (25, 39, 20, 4)),
    ("rect", GRIP, (14, 54, 36, 4)),           # the contacts
]


def inside(kind, g, x, y):
    if kind == "rect":
        gx, gy, w, h = g
        return gx <= x < gx + w and gy <= y < gy + h
    if kind == "round":
        gx, gy, w, h, r = g
        if not (gx <= x < gx + w and gy <= y < gy + h):
            return False
        cx = min(max(x, gx + r), gx + w - r)
        cy = min(max(y, gy + r), gy + h - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    (x1, y1), (x2, y2), (x3, y3) = g
    d1 = (x - x2) * (y1 - y2) - (x1 - x2) * (y - y2)
    d2 = (x - x3) * (y2 - y3) - (x2 - x3) * (y - y3)
    d3 = (x - x1) * (y3 - y1) - (x3 - x1) * (y - y1)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def png(path):
    n = 4  # samples per pixel side
    rows = []
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            acc = [0, 0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    x = px + (sx + 0.5) / n
                    y = py + (sy + 0.5) / n
                    colour = None
                    for kind, c, g in SHAPES:
                        if inside(kind, g, x, y):
                            colour = c
                    if colour is not None:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 255
            covered = acc[3] // 255
            if covered:
                row += bytes([acc[0] // covered, acc[1] // covered, acc[2] // covered, acc[3] // (n * n)])
            else:
                row += bytes([0, 0, 0, 0])
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    data += chunk(b"IEND", b"")
    path.write_bytes(data)


def svg(path):
    def fill(c):
        return "#%02x%02x%02x" % c

    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">']
    for kind, c, g in SHAPES:
        if kind == "rect":
            x, y, w, h = g
            parts.append(f'  <rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{fill(c)}"/>')
        elif kind == "round":
            x, y, w, h, r = g
            parts.append(f'  <rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="{fill(c)}"/>')
        else:
            points = " ".join(f"{x},{y}" for x, y in g)
            parts.append(f'  <polygon points="{points}" fill="{fill(c)}"/>')
    parts.append("</svg>")
    path.write_text("\n".join(parts) + "\n")


if __name__ == "__main__":
    here = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent
    svg(here / "tolvmmw.svg")
    png(here / "tolvmmw.png")
