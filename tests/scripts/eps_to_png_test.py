#!/usr/bin/env python3
"""scripts/eps-to-png on the demo's two pages: one landscape PNG per page,
written by Ghostscript at the resolution asked for, anti-aliased.

Usage: eps_to_png_test.py MIRANO SOURCE_DIR
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib


def read_png(path):
    """Width, height and rows of an 8-bit grey PNG (only what the test needs)."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour = header[:4]
    assert (depth, colour) == (8, 0), f"{path}: depth {depth}, colour type {colour}"
    raw = zlib.decompress(idat)
    rows, previous = [], bytes(width)
    for r in range(height):
        line = raw[r * (width + 1):(r + 1) * (width + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(width):
            left = row[i - 1] if i > 0 else 0
            up, corner = previous[i], previous[i - 1] if i > 0 else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(row))
        previous = row
    return width, height, rows


def main():
    mirano, source = sys.argv[1], sys.argv[2]
    script = os.path.join(source, "scripts", "eps-to-png")
    failures = []
    with tempfile.TemporaryDirectory() as work:
        eps = os.path.join(work, "demo.eps")
        subprocess.run([mirano, "-q", "-Pps", "-o", eps, os.path.join(source, "examples", "demo.mrp"),
                        os.path.join(source, "examples", "speech.wav")], check=True, stderr=subprocess.DEVNULL)
        prefix = os.path.join(work, "page")
        printed = subprocess.run([script, eps, prefix, "80"], check=True, capture_output=True,
                                 text=True).stdout.split()
        if printed != [prefix + "-1.png", prefix + "-2.png"]:
            failures.append(f"printed {printed}")
        for path in printed:
            width, height, rows = read_png(path)
            # The bounding box, 10.5 by 8 inches once turned, at 80 dpi.
            if (width, height) != (840, 640):
                failures.append(f"{path}: {width} x {height}")
            # Anti-aliased strokes leave greys between black and white: the
            # band of the time axis numbers holds strokes only.
            band = rows[height * 89 // 100:height * 94 // 100]
            greys = sum(1 for row in band for v in row if 0 < v < 255)
            if greys < 200:
                failures.append(f"{path}: {greys} grey pixels among the time axis numbers")
            # Landscape, time left to right: the time axis numbers lie below
            # the spectrogram, the title above it, so the top rows hold ink
            # only at the left (the title), never at the right.
            top = rows[:50]
            if not any(v < 128 for row in top for v in row[:400]):
                failures.append(f"{path}: no title at the top left")
            if any(v < 128 for row in top for v in row[600:]):
                failures.append(f"{path}: ink at the top right")
    for failure in failures:
        print("FAIL", failure)
    if failures:
        sys.exit(1)
    print("eps-to-png: every check passed")


if __name__ == "__main__":
    main()
