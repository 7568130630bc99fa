#!/usr/bin/env python3
# Turns the window's 64 x 64 RGBA PNG icon into a Windows .ico with 64, 32 and 16 pixel images (32-bit DIBs).
import struct
import sys
import zlib
from pathlib import Path


def read_png(data):
    """The PNG's width, height and rows of RGBA pixels; only 8-bit RGBA without interlacing is taken."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("make_ico: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 6 or interlace != 0:
        sys.exit("make_ico: the PNG must be 8-bit RGBA, not interlaced")
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 0xFF
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        previous = line
    return width, height, rows


def shrink(rows, factor):
    """Each factor x factor block becomes one pixel: alpha averaged, colour averaged by alpha."""
    size = len(rows) // factor
    out = []
    for y in range(size):
        line = []
        for x in range(size):
            block = [rows[y * factor + j][x * factor + i] for j in range(factor) for i in range(factor)]
            alpha = sum(p[3] for p in block)
            if alpha == 0:
                line.append((0, 0, 0, 0))
                continue
            colour = tuple((sum(p[c] * p[3] for p in block) + alpha // 2) // alpha for c in range(3))
            line.append(colour + ((alpha + len(block) // 2) // len(block),))
        out.append(line)
    return out


def dib(rows):
    """One icon image: a BITMAPINFOHEADER of twice the height, BGRA rows bottom up, then the AND mask."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for line in reversed(rows) for (r, g, b, a) in line)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for line in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(line):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_ico.py ICON.png OUT.ico")
    width, height, rows = read_png(Path(sys.argv[1]).read_bytes())
    if width != 64 or height != 64:
        sys.exit("make_ico: the PNG must be 64 x 64")
    images = [(64, dib(rows)), (32, dib(shrink(rows, 2))), (16, dib(shrink(rows, 4)))]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    out += b"".join(image for _, image in images)
    Path(sys.argv[2]).write_bytes(out)


if __name__ == "__main__":
    main()
