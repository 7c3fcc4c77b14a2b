#!/usr/bin/python3
"""Draws the program's icon and writes assets/windows/tessaloo.ico.

The drawing: a dark rounded square holding four rounded tiles (three
colours and a slate tile with a prompt chevron). Each size is rendered from
the same shapes with 4 x 4 samples a pixel, so the file comes out the same on
every run. The 256 px image is stored as PNG, the others as 32-bit bitmaps
with alpha, as Windows icon files hold them.

Run: /usr/bin/python3 tools/make_icon.py
"""

import math
import os
import struct
import zlib

SIZES = (16, 24, 32, 48, 256)
SAMPLES = 4  # per axis, per pixel

BACKGROUND = (0x16, 0x18, 0x1D)
TILES = (  # left, top, colour
    (0.14, 0.14, (0x2E, 0xC4, 0xB6)),
    (0.53, 0.14, (0xFF, 0xB3, 0x47)),
    (0.14, 0.53, (0x8E, 0x7C, 0xFF)),
    (0.53, 0.53, (0x3A, 0x3F, 0x4B)),
)
TILE = 0.33
CHEVRON = ((0.61, 0.60), (0.73, 0.695), (0.61, 0.79))
CHEVRON_WIDTH = 0.05
CHEVRON_COLOUR = (0xF2, 0xF4, 0xF8)


def in_rounded_rect(x, y, left, top, size, radius):
    if x < left or y < top or x > left + size or y > top + size:
        return False
    cx = min(max(x, left + radius), left + size - radius)
    cy = min(max(y, top + radius), top + size - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def near_segment(x, y, a, b, half_width):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    px, py = ax + t * dx, ay + t * dy
    return math.hypot(x - px, y - py) <= half_width


def colour_at(x, y):
    """The colour at a point of the unit square, or None outside the icon."""
    if not in_rounded_rect(x, y, 0.02, 0.02, 0.96, 0.2):
        return None
    for i in range(len(CHEVRON) - 1):
        if near_segment(x, y, CHEVRON[i], CHEVRON[i + 1], CHEVRON_WIDTH / 2):
            return CHEVRON_COLOUR
    for left, top, colour in TILES:
        if in_rounded_rect(x, y, left, top, TILE, 0.07):
            return colour
    return BACKGROUND


def render(size):
    """Rows of (r, g, b, a) tuples, top row first, straight alpha."""
    rows = []
    n = SAMPLES * SAMPLES
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        covered += 1
            if covered:
                row.append((r // covered, g // covered, b // covered, (covered * 255 + n // 2) // n))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def png(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    size = len(rows)
    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def bitmap(rows):
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    return header + pixels + b"\0" * (mask_row * size)  # alpha decides; the mask is all visible


def icon_file():
    images = [png(render(s)) if s >= 256 else bitmap(render(s)) for s in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        side = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = os.path.join(root, "assets", "windows", "tessaloo.ico")
    with open(target + ".tmp", "wb") as f:
        f.write(icon_file())
    os.replace(target + ".tmp", target)
    print("wrote", target)


if __name__ == "__main__":
    main()
