#!/usr/bin/env python3
"""Writes app.ico (16 and 32 px, 32-bit) and about.bmp (24-bit) beside this
script: a blue rounded badge with a white upward arrow, the upgrade sign.
Run it again after a change; the outputs are committed."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def badge(size, x, y):
    """RGBA of the pixel (x, y) of a size x size badge, y from the top."""
    u = (x + 0.5) / size
    v = (y + 0.5) / size
    r = 0.18
    dx = max(r - u, 0, u - (1 - r))
    dy = max(r - v, 0, v - (1 - r))
    if dx * dx + dy * dy > r * r:
        return (0, 0, 0, 0)
    head = v < 0.55 and abs(u - 0.5) < (v - 0.15) * 0.9
    shaft = 0.55 <= v < 0.85 and abs(u - 0.5) < 0.12
    if head or shaft:
        return (255, 255, 255, 255)
    shade = int(200 - 80 * v)
    return (20, 90, shade, 255)


def dib32(size):
    rows = []
    for y in reversed(range(size)):  # bottom-up
        rows.append(b"".join(bytes((b, g, r, a)) for (r, g, b, a) in (badge(size, x, y) for x in range(size))))
    pixels = b"".join(rows)
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)  # alpha carries the transparency
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def write_ico(path, sizes):
    images = [dib32(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


def write_bmp(path, width, height):
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            side = min(width, height)
            bx, by = x - (width - side) // 2, y - (height - side) // 2
            r, g, b, a = badge(side, bx, by) if 0 <= bx < side and 0 <= by < side else (0, 0, 0, 0)
            if a == 0:
                r, g, b = 240, 240, 240
            row += bytes((b, g, r))
        rows.append(bytes(row) + bytes(stride - width * 3))
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(head + info + pixels)


if __name__ == "__main__":
    write_ico(os.path.join(HERE, "app.ico"), [16, 32])
    write_bmp(os.path.join(HERE, "about.bmp"), 120, 100)
