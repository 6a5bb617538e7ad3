#!/usr/bin/env python3
"""Write the seed corpora of the fuzz targets (<program>/fuzz/corpus/<target>/).

Small files made here byte by byte: pictures both readers accept and one file
for each kind of refusal, so that fuzzing starts from every branch of the
readers. Run again after changing this script; the files are kept in the
repository.
"""
import base64
import os
import struct
import sys
import zlib


def header(width, height, offset=54, info=40, planes=1, bits=24, compression=0, sig=b"BM"):
    row = 3 * abs(width) + (4 - (3 * abs(width)) % 4) % 4
    size = offset + row * abs(height)
    return (struct.pack("<2sIHHI", sig, size & 0xFFFFFFFF, 0, 0, offset)
            + struct.pack("<IiiHHIIiiII", info, width, height, planes, bits, compression, 0, 0, 0, 0, 0))


def rows(width, height, pad_byte=0, last_padding=True):
    pad = (4 - (3 * width) % 4) % 4
    out = bytearray()
    for i in range(height):
        for x in range(width):
            out += bytes(((7 * x + i) % 256, (x * i + 40) % 256, (200 - x) % 256))
        if i < height - 1 or last_padding:
            out += bytes([pad_byte]) * pad
    return bytes(out)


def bmp(width, height, **kw):
    gap = kw.pop("gap", 0)
    pad_byte = kw.pop("pad_byte", 0)
    last_padding = kw.pop("last_padding", True)
    return header(width, height, **kw) + b"\xEE" * gap + rows(width, height, pad_byte, last_padding)


def bmp_seeds():
    good = bmp(2, 2)
    seeds = {
        # pictures both readers accept
        "ok-1x1": bmp(1, 1),
        "ok-2x2": good,
        "ok-3x1": bmp(3, 1),
        "ok-4x1": bmp(4, 1),
        "ok-5x3-padding-ignored": bmp(5, 3, pad_byte=0x55),
        "ok-13x11": bmp(13, 11),
        "ok-v5-header-offset-138": bmp(3, 2, info=124, offset=138, gap=84),
        "ok-offset-0": bmp(2, 3, offset=0),
        "ok-width-0": header(0, 5),
        "ok-height-0": header(7, 0),
        "ok-bytes-after-last-row": good + b"\x12" * 10,
        # a pipe-like stream once refused it while a file was read
        "ok-0x0-offset-after-1000-bytes": header(0, 0, offset=1055) + bytes(1001),
        # refusals
        "bad-empty": b"",
        "bad-53-bytes": good[:53],
        "bad-signature": b"BX" + good[2:],
        "bad-negative-width": header(-2, 2) + rows(2, 2),
        "bad-top-down": header(2, -2) + rows(2, 2),
        "bad-planes-2": bmp(2, 2, planes=2),
        "bad-32-bits": header(2, 2, bits=32) + b"\x40" * 16,
        "bad-8-bits-palette": header(4, 2, bits=8, offset=54 + 1024) + b"\x33" * 1024 + b"\x01" * 8,
        "bad-rle8": header(4, 2, bits=8, compression=1, offset=54 + 1024) + b"\x33" * 1024
        + bytes((4, 1, 0, 0, 4, 2, 0, 1)),
        "bad-ends-in-header": good[:30],
        "bad-ends-in-pixel": good[:58],
        "bad-last-padding-missing": bmp(1, 2, last_padding=False),
        "bad-offset-past-end": bmp(2, 2, offset=0xFFFFFFF0),
        "bad-declares-huge": header(2147483647, 2147483647) + b"\x01" * 64,
        "bad-declares-just-over-4gib": header(65536, 21846) + b"\x01" * 64,
        "bad-declares-more-than-it-holds": header(50000, 25000) + b"\x01" * 64,
    }
    return seeds


def args(*words):
    """An argument list as the batch-mode targets read it: NUL between arguments."""
    return b"\0".join(w.encode("utf-8", "surrogateescape") if isinstance(w, str) else w for w in words)


def pexary_args_seeds():
    return {
        "ok-chain": args("--open", "in.bmp", "--select", "0,0", "--negative", "--save", "out.bmp"),
        "ok-click-gamma": args("--quiet", "--open", "in.bmp", "--click", "200,100", "--gamma", "0.5"),
        "ok-ranges": args("--brightness", "-255", "--contrast", "1e-05", "--blur", "4"),
        "ok-three-numbers": args("--threshold", "2,128,255", "--ordered", "2,2,2,1024"),
        "ok-matrix": args("--special", ",".join(str(i - 12) for i in range(25))),
        "ok-switches": args("--new", "--absorption", "on", "--emission", "off"),
        "ok-help": args("--negative", "--help"),
        "ok-version": args("--version"),
        "bad-unknown-option": args("--bogus"),
        "bad-stray-argument": args("--negative", "stray.bmp"),
        "bad-missing-parameter": args("--open", "--negative"),
        "bad-out-of-range": args("--gamma", "10.5"),
        "bad-not-a-number": args("--brightness", "1x"),
        "bad-too-few-numbers": args("--threshold", "2,3"),
        "bad-on-off": args("--absorption", "yes"),
        "bad-controls": args("--bo\x1b[31mgus\n"),
        "window-file": args("picture.bmp"),
        "window-empty": args(""),
    }


def corvane_args_seeds():
    return {
        "ok-chain": args("--open", "in.bmp", "--select", "0,0", "--invert", "--save", "out.bmp"),
        "ok-click": args("--open", "in.bmp", "--click", "100,100", "--desaturate"),
        "ok-copies": args("--copy-right", "--copy-left", "--new"),
        "ok-switches": args("--absorption", "on", "--emission", "off"),
        "ok-help": args("--select", "x", "--help"),
        "ok-version": args("--version"),
        "bad-unknown-option": args("--bogus"),
        "bad-stray-argument": args("--invert", "stray.bmp"),
        "bad-missing-parameter": args("--save", "--invert"),
        "bad-not-integers": args("--select", "1,a"),
        "bad-too-many": args("--click", "1,2,3"),
        "bad-beyond-32-bits": args("--select", "4294967296,0"),
        "bad-on-off": args("--absorption", "yes"),
        "bad-controls": args("--bo\x1b[31mgus\n"),
        "window-file": args("picture.bmp"),
        "window-empty": args(""),
    }


def config_seeds():
    """Volume configurations: three sections, each a count line and its records."""
    good = ("// absorption\n3\n0 0.0\n50 0.5\n100 1.0\n"
            "// emission\n2\n0 0 0 0\n100 255 128 64\n"
            "// charges\n2\n0.5 0.5 0.5 1.0\n0.25 0.75 0.1 -2.5e-1\n")
    return {
        "ok-basic": good.encode(),
        "ok-crlf": good.replace("\n", "\r\n").encode(),
        "ok-empty-sections": b"0\n0\n0\n",
        "ok-comments-after-data": b"1 // one knot\n0 0.5 // start\n1\n100 1 2 3\n0\n",
        "ok-blank-lines": b"\n\n1\n\n0 0.5\n\n0\n\n0\n",
        "bad-negative-count": b"-1\n0\n0\n",
        "bad-letters-for-count": b"many\n0\n0\n",
        "bad-promises-two-billion": b"2000000000\n0 0.5\n50 0.5\n",
        "bad-knot-out-of-range": b"1\n101 0.5\n0\n0\n",
        "bad-channel-out-of-range": b"0\n1\n0 256 0 0\n0\n",
        "bad-charge-missing": b"0\n0\n2\n0.5 0.5 0.5 1\n",
        "bad-ends-after-cr": b"0\n0\n0\r",
        "bad-nan-and-inf": b"1\n0 nan\n0\n1\ninf 0 0 1\n",
        "bad-long-line": b"1\n" + b"7" * 5000 + b"\n0\n0\n",
        "bad-empty": b"",
    }


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, depth, colour, raw_rows, extra=b""):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0)
    data = zlib.compress(b"".join(b"\0" + r for r in raw_rows))
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + extra
            + png_chunk(b"IDAT", data) + png_chunk(b"IEND", b""))


# An 8 x 8 baseline JPEG as the toolkit writes one (quality 95).
JPEG_8X8 = base64.b64decode(
    "/9j/4AAQSkZJRgABAQEAZABkAAD/2wBDAAIBAQEBAQIBAQECAgICAgQDAgICAgUEBAMEBgUGBgYFBgYGBwkIBgcJ"
    "BwYGCAsICQoKCgoKBggLDAsKDAkKCgr/2wBDAQICAgICAgUDAwUKBwYHCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoK"
    "CgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgr/wAARCAAIAAgDASIAAhEBAxEB/8QAHwAAAQUBAQEBAQEAAAAAAAAA"
    "AAECAwQFBgcICQoL/8QAtRAAAgEDAwIEAwUFBAQAAAF9AQIDAAQRBRIhMUEGE1FhByJxFDKBkaEII0KxwRVS0fAk"
    "M2JyggkKFhcYGRolJicoKSo0NTY3ODk6Q0RFRkdISUpTVFVWV1hZWmNkZWZnaGlqc3R1dnd4eXqDhIWGh4iJipKT"
    "lJWWl5iZmqKjpKWmp6ipqrKztLW2t7i5usLDxMXGx8jJytLT1NXW19jZ2uHi4+Tl5ufo6erx8vP09fb3+Pn6/8QA"
    "HwEAAwEBAQEBAQEBAQAAAAAAAAECAwQFBgcICQoL/8QAtREAAgECBAQDBAcFBAQAAQJ3AAECAxEEBSExBhJBUQdh"
    "cRMiMoEIFEKRobHBCSMzUvAVYnLRChYkNOEl8RcYGRomJygpKjU2Nzg5OkNERUZHSElKU1RVVldYWVpjZGVmZ2hp"
    "anN0dXZ3eHl6goOEhYaHiImKkpOUlZaXmJmaoqOkpaanqKmqsrO0tba3uLm6wsPExcbHyMnK0tPU1dbX2Nna4uPk"
    "5ebn6Onq8vP09fb3+Pn6/9oADAMBAAIRAxEAPwDyP9m7/gsl/qCfFfp/y2ooor+ovBnwk4H/ANR6P+z/AJdl5H6D"
    "wtw1lP8AZMPcP//Z")


def with_orientation(jpeg, orientation):
    exif = (b"\xff\xe1" + struct.pack(">H", 34) + b"Exif\0\0" + b"MM\0\x2a" + struct.pack(">I", 8)
            + struct.pack(">HHHIHH", 1, 0x0112, 3, 1, orientation, 0) + struct.pack(">I", 0))
    return jpeg[:2] + exif + jpeg[2:]


def picture_seeds():
    rgb = png(3, 2, 8, 2, [bytes(range(9)), bytes(range(100, 109))])
    return {
        "ok-png-rgb": rgb,
        "ok-png-rgba": png(2, 2, 8, 6, [bytes([255, 0, 0, 128, 0, 255, 0, 0]), bytes(8)]),
        "ok-png-grey-16": png(2, 2, 16, 0, [bytes([1, 2, 250, 251]), bytes([0, 0, 255, 255])]),
        "ok-png-palette-transparent": png(2, 2, 8, 3, [bytes([0, 1]), bytes([1, 0])],
                                          png_chunk(b"PLTE", bytes([10, 20, 30, 200, 100, 0]))
                                          + png_chunk(b"tRNS", bytes([64]))),
        "ok-jpeg": JPEG_8X8,
        "ok-jpeg-turned": with_orientation(JPEG_8X8, 6),
        "ok-gif": (b"GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                   b"!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00"
                   b"\x00\x02\x02D\x01\x00;"),
        "ok-bmp-24": bmp(3, 2),
        "ok-bmp-32": header(2, 2, bits=32) + bytes(16),
        "bad-png-declares-100000-square": png(100000, 100000, 8, 2, []),
        "bad-png-truncated": rgb[:len(rgb) - 20],
        "bad-jpeg-truncated": JPEG_8X8[:300],
        # The MNG reader reports success for this and gives no picture.
        "bad-mng-no-picture": b"\x8aMNG\r\n\x1a\n" + bytes(20),
        "bad-text": b"not a picture",
        "bad-empty": b"",
    }


def write(folder, seeds):
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def main(root):
    write(os.path.join(root, "pexary/fuzz/corpus/bmp_reader_fuzz"), bmp_seeds())
    write(os.path.join(root, "corvane/fuzz/corpus/bmp_load_fuzz"), bmp_seeds())
    write(os.path.join(root, "pexary/fuzz/corpus/batch_args_fuzz"), pexary_args_seeds())
    write(os.path.join(root, "corvane/fuzz/corpus/batch_args_fuzz"), corvane_args_seeds())
    write(os.path.join(root, "corvane/fuzz/corpus/config_loader_fuzz"), config_seeds())
    write(os.path.join(root, "pexary/fuzz/corpus/config_loader_fuzz"), config_seeds())
    write(os.path.join(root, "pexary/fuzz/corpus/picture_import_fuzz"), picture_seeds())
    write(os.path.join(root, "corvane/fuzz/corpus/picture_import_fuzz"), picture_seeds())


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
