#!/usr/bin/env python3
"""Paint the sample pictures of samples/ as 24-bit bottom-up BMP files.

Everything is computed here from simple formulas, so the pictures can be
rebuilt at any time with `./dev samples`.
"""
import math
import os
import struct
import sys


def write_bmp(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b) with y = 0 at the top."""
    pad = (4 - (3 * width) % 4) % 4
    row_len = 3 * width + pad
    header = struct.pack("<2sIHHI", b"BM", 54 + row_len * height, 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, row_len * height, 2835, 2835, 0, 0)
    rows = bytearray()
    for y in range(height - 1, -1, -1):
        for x in range(width):
            r, g, b = pixel(x, y)
            rows += bytes((b, g, r))
        rows += b"\0" * pad
    with open(path, "wb") as f:
        f.write(header + info + rows)


def clamp(v):
    return max(0, min(255, int(v)))


def gradient(w, h):
    def pixel(x, y):
        return (clamp(255 * x / (w - 1)), clamp(255 * y / (h - 1)), clamp(255 - 255 * x / (w - 1)))
    return pixel


def shapes(w, h):
    def pixel(x, y):
        r, g, b = 235, 235, 220
        if (x - w * 0.3) ** 2 + (y - h * 0.4) ** 2 < (min(w, h) * 0.22) ** 2:
            r, g, b = 220, 40, 40
        if w * 0.55 < x < w * 0.9 and h * 0.2 < y < h * 0.6:
            r, g, b = 40, 90, 210
        if y > h * 0.7 and abs(x - w / 2) < (y - h * 0.7) * 1.2:
            r, g, b = 30, 160, 60
        return (r, g, b)
    return pixel


def waves(w, h):
    def pixel(x, y):
        v = math.sin(x / 9.0) + math.sin(y / 7.0) + math.sin((x + y) / 23.0)
        return (clamp(128 + 40 * v), clamp(128 + 40 * math.cos(x / 13.0)), clamp(90 + 50 * math.sin(y / 17.0)))
    return pixel


def checker(w, h):
    def pixel(x, y):
        on = ((x // 16) + (y // 16)) % 2 == 0
        base = 200 if on else 60
        return (base, clamp(base * y / h + 30), clamp(255 - base))
    return pixel


def rings(w, h):
    cx, cy = w / 2, h / 2
    def pixel(x, y):
        d = math.hypot(x - cx, y - cy)
        t = 0.5 + 0.5 * math.cos(d / 6.0)
        return (clamp(255 * t), clamp(255 * (1 - t) * x / w + 40), clamp(180 * y / h + 50))
    return pixel


SAMPLES = [
    ("gradient-600x400.bmp", 600, 400, gradient),   # larger than a zone both ways
    ("waves-1000x500.bmp", 1000, 500, waves),       # wide: zone A shows it reduced
    ("shapes-200x150.bmp", 200, 150, shapes),       # smaller than a zone
    ("checker-333x257.bmp", 333, 257, checker),     # odd width: rows carry padding
    ("rings-451x377.bmp", 451, 377, rings),         # odd width, larger than a zone
]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "samples"
    os.makedirs(out, exist_ok=True)
    for name, w, h, painter in SAMPLES:
        write_bmp(os.path.join(out, name), w, h, painter(w, h))
        print(os.path.join(out, name))


if __name__ == "__main__":
    main()
