#!/usr/bin/env python3
"""Paints the installed application icons of both programs.

Usage: python3 tools/make_icons.py   (from the repository's root)

Each icon is a list of shapes on a 64 x 64 canvas, written once as an SVG and
rasterised here, with 4 x 4 samples per pixel, into PNGs of 48, 64, 128 and
256 pixels. The motifs are the programs' own 32-pixel icons drawn larger:
Pexary's white panel with a landscape, its enlarged sun and the grey result;
Corvane's dark slab with its three zones. Only the standard library is used,
so the output is the same on every machine.
"""

import os
import struct
import sys
import zlib

CANVAS = 64
SIZES = (48, 64, 128, 256)
SAMPLES = 4


def grey(colour):
    r, g, b = colour
    y = int(0.299 * r + 0.587 * g + 0.114 * b + 0.5)
    return (y, y, y)


def rect(x, y, w, h, colour, rx=0.0):
    return ("rect", x, y, w, h, rx, colour)


def circle(cx, cy, r, colour):
    return ("circle", cx, cy, r, colour)


def frame(x, y, w, h, t, colour):
    """An outline of thickness t inside the rectangle, as four bars."""
    return [rect(x, y, w, t, colour), rect(x, y + h - t, w, t, colour),
            rect(x, y + t, t, h - 2 * t, colour), rect(x + w - t, y + t, t, h - 2 * t, colour)]


def pexary_shapes():
    sky, grass, sun = (128, 192, 255), (0, 160, 0), (255, 208, 0)
    shapes = [rect(2, 10, 60, 44, (43, 43, 43), 4), rect(4, 12, 56, 40, (255, 255, 255), 2.5)]
    # Zone A: the whole landscape with a small sun and the selection over it.
    shapes += [rect(7, 17, 15, 30, sky), rect(7, 38, 15, 9, grass),
               circle(17.5, 23.5, 2, sun)]
    shapes += frame(13, 19.5, 9, 8, 1, (0, 0, 0))
    # Zones B and C: the selected sun at full size, then the same in grey.
    for left, paint in ((24.5, lambda c: c), (42, grey)):
        shapes += [rect(left, 17, 15, 30, paint(sky)), circle(left + 7.5, 28, 5.5, paint(sun)),
                   rect(left, 41, 15, 6, paint(grass))]
    return shapes


def corvane_shapes():
    blue, amber, silver = (70, 110, 200), (230, 170, 40), (160, 160, 160)
    shapes = [rect(2, 12, 60, 40, (28, 31, 38), 5)]
    for i, colour in enumerate((blue, amber, silver)):
        shapes.append(rect(6 + i * 19, 18, 14, 28, colour, 2))
    # The selection window on the first zone; a glowing volume on the last.
    shapes += frame(9, 21, 8, 8, 1.2, (255, 255, 255))
    shapes += [circle(51, 32, 6, (200, 200, 200)), circle(51, 32, 4, (224, 224, 224)),
               circle(51, 32, 2, (248, 248, 248))]
    return shapes


def flatten(shapes):
    flat = []
    for shape in shapes:
        flat.extend(shape if isinstance(shape, list) else [shape])
    return flat


def inside(shape, px, py):
    if shape[0] == "circle":
        _, cx, cy, r, _ = shape
        return (px - cx) ** 2 + (py - cy) ** 2 <= r * r
    _, x, y, w, h, rx, _ = shape
    if not (x <= px <= x + w and y <= py <= y + h):
        return False
    if rx <= 0:
        return True
    # In a corner square, the point must lie within the corner's circle.
    cx = min(max(px, x + rx), x + w - rx)
    cy = min(max(py, y + rx), y + h - rx)
    return (px - cx) ** 2 + (py - cy) ** 2 <= rx * rx


def bounds(shape):
    if shape[0] == "circle":
        _, cx, cy, r, _ = shape
        return cx - r, cy - r, cx + r, cy + r
    _, x, y, w, h, _, _ = shape
    return x, y, x + w, y + h


def rasterise(shapes, size):
    """Straight-alpha RGBA rows, each shape painted over the ones before."""
    scale = CANVAS / size
    pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]  # premultiplied
    for shape in shapes:
        colour = shape[-1]
        left, top, right, bottom = (v / scale for v in bounds(shape))
        for py in range(max(0, int(top)), min(size, int(bottom) + 1)):
            for px in range(max(0, int(left)), min(size, int(right) + 1)):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside(shape, (px + (sx + 0.5) / SAMPLES) * scale,
                                  (py + (sy + 0.5) / SAMPLES) * scale):
                            hits += 1
                if hits == 0:
                    continue
                a = hits / (SAMPLES * SAMPLES)
                p = pixels[py * size + px]
                for k in range(3):
                    p[k] = colour[k] / 255.0 * a + p[k] * (1 - a)
                p[3] = a + p[3] * (1 - a)
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r, g, b, a = pixels[py * size + px]
            if a == 0:
                row += bytes(4)
            else:
                row += bytes(int(c / a * 255 + 0.5) for c in (r, g, b)) + bytes([int(a * 255 + 0.5)])
        rows.append(bytes(row))
    return rows


def png(rows, size):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def number(v):
    return f"{v:g}"


def svg(shapes):
    lines = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{CANVAS}" height="{CANVAS}" '
             f'viewBox="0 0 {CANVAS} {CANVAS}">']
    for shape in shapes:
        fill = "#%02x%02x%02x" % shape[-1]
        if shape[0] == "circle":
            _, cx, cy, r, _ = shape
            lines.append(f'  <circle cx="{number(cx)}" cy="{number(cy)}" r="{number(r)}" '
                         f'fill="{fill}"/>')
        else:
            _, x, y, w, h, rx, _ = shape
            corner = f' rx="{number(rx)}"' if rx > 0 else ""
            lines.append(f'  <rect x="{number(x)}" y="{number(y)}" width="{number(w)}" '
                         f'height="{number(h)}"{corner} fill="{fill}"/>')
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def write_icons(folder, icon_id, shapes):
    shapes = flatten(shapes)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, icon_id + ".svg"), "w", encoding="ascii") as f:
        f.write(svg(shapes))
    for size in SIZES:
        sized = os.path.join(folder, str(size))
        os.makedirs(sized, exist_ok=True)
        with open(os.path.join(sized, icon_id + ".png"), "wb") as f:
            f.write(png(rasterise(shapes, size), size))


def main():
    if len(sys.argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    write_icons("pexary/install/icons", "org.pexary.Pexary", pexary_shapes())
    write_icons("corvane/install/icons", "org.corvane.Corvane", corvane_shapes())
    return 0


if __name__ == "__main__":
    sys.exit(main())
