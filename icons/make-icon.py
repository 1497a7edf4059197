#!/usr/bin/env python3
"""Draws the Tovin application icon and writes icon.png and icon.icns.

The mark is a rounded square in a calm blue-teal with a white "T", drawn from
signed distances so that every size is anti-aliased without supersampling.
Only the standard library is used, so the icons can be regenerated anywhere:

    python3 icons/make-icon.py            # writes next to this script
    python3 icons/make-icon.py OUT_DIR
"""

import math
import os
import struct
import sys
import zlib

DESIGN = 1024.0  # every shape below is given on a 1024-unit canvas

# Rounded square on the usual macOS icon grid: 824 units wide, 100 units of
# transparent margin on each side, so the corners stay fully transparent.
PLATE = (512.0, 512.0, 412.0, 412.0, 185.0)  # centre x, centre y, half width, half height, radius
PLATE_TOP = (0x4A, 0x9C, 0xB8)
PLATE_BOTTOM = (0x2A, 0x6F, 0x8F)

# The "T": a bar with softly rounded ends and a stem with a rounded foot.
BAR = (512.0, 348.0, 226.0, 56.0, 40.0)
STEM = (512.0, 520.0, 58.0, 212.0, 44.0)
MARK = (0xFF, 0xFF, 0xFF)


def rounded_box_distance(x, y, box):
    cx, cy, hw, hh, r = box
    qx = abs(x - cx) - hw + r
    qy = abs(y - cy) - hh + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    inside = min(max(qx, qy), 0.0)
    return outside + inside - r


def coverage(distance_in_pixels):
    return min(max(0.5 - distance_in_pixels, 0.0), 1.0)


def render(size):
    """Returns `size` rows of straight-alpha RGBA bytes."""
    scale = size / DESIGN
    rows = []
    for py in range(size):
        y = (py + 0.5) / scale
        t = min(max((y - (PLATE[1] - PLATE[3])) / (2 * PLATE[3]), 0.0), 1.0)
        plate = [PLATE_TOP[i] + (PLATE_BOTTOM[i] - PLATE_TOP[i]) * t for i in range(3)]
        row = bytearray()
        for px in range(size):
            x = (px + 0.5) / scale
            a = coverage(rounded_box_distance(x, y, PLATE) * scale)
            if a == 0.0:
                row += b"\0\0\0\0"
                continue
            d = min(rounded_box_distance(x, y, BAR), rounded_box_distance(x, y, STEM))
            m = coverage(d * scale)
            row += bytes(
                round(plate[i] + (MARK[i] - plate[i]) * m) for i in range(3)
            ) + bytes((round(255 * a),))
        rows.append(bytes(row))
    return rows


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def encode_png(rows):
    size = len(rows)
    stride = size * 4
    raw = bytearray()
    previous = bytes(stride)
    for row in rows:
        # Filter "Up": smooth vertical gradients compress far better this way.
        raw.append(2)
        raw += bytes((row[i] - previous[i]) & 0xFF for i in range(stride))
        previous = row
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (
        b"\x89PNG\r\n\x1a\n"
        + png_chunk(b"IHDR", header)
        + png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        + png_chunk(b"IEND", b"")
    )


# ICNS element types that hold PNG data, by pixel size.
ICNS_TYPES = [
    (b"icp4", 16),
    (b"icp5", 32),
    (b"icp6", 64),
    (b"ic07", 128),
    (b"ic08", 256),
    (b"ic09", 512),
    (b"ic10", 1024),
    (b"ic11", 32),
    (b"ic12", 64),
    (b"ic13", 256),
    (b"ic14", 512),
]


def encode_icns(pngs):
    elements = b""
    for kind, size in ICNS_TYPES:
        data = pngs[size]
        elements += kind + struct.pack(">I", len(data) + 8) + data
    return b"icns" + struct.pack(">I", len(elements) + 8) + elements


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    pngs = {}
    for size in sorted({size for _, size in ICNS_TYPES}):
        pngs[size] = encode_png(render(size))
    with open(os.path.join(out_dir, "icon.png"), "wb") as f:
        f.write(pngs[1024])
    with open(os.path.join(out_dir, "icon.icns"), "wb") as f:
        f.write(encode_icns(pngs))


if __name__ == "__main__":
    main()
