#!/usr/bin/python3
# Draws the client's icon at any size, as res/client-16/32/64.png are drawn: a rounded
# square with a blue-to-teal gradient from top to bottom, a white arrow pointing down and a
# white bar below it, with hard edges (each pixel is in or out, sampled at its centre).
# Usage: draw-icon.py <size> <output.png>
import struct
import sys
import zlib

TOP = (0x1E, 0x5A, 0xC8)
BOTTOM = (0x46, 0x96, 0xAA)


def inside_rounded_square(x, y):
    # The square spans 1/32 to 31/32 of the icon, its corners rounded by 0.22 of the icon.
    lo, hi, r = 1 / 32, 31 / 32, 0.22
    if not (lo <= x <= hi and lo <= y <= hi):
        return False
    cx = min(max(x, lo + r), hi - r)
    cy = min(max(y, lo + r), hi - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def inside_arrow(x, y):
    # Shaft, head (a triangle from the shaft's end down to its tip), bar.
    if 0.40625 <= x <= 0.59375 and 0.1875 <= y < 0.5:
        return True
    half, depth = 0.234, 0.225
    if 0.5 <= y <= 0.5 + depth and abs(x - 0.5) <= half * (1 - (y - 0.5) / depth):
        return True
    return 0.25 <= x <= 0.75 and 0.78125 <= y <= 0.855


def pixel(size, px, py):
    x, y = (px + 0.5) / size, (py + 0.5) / size
    if not inside_rounded_square(x, y):
        return (0, 0, 0, 0)
    if inside_arrow(x, y):
        return (255, 255, 255, 255)
    t = py / (size - 1)
    return tuple(round(a + (b - a) * t) for a, b in zip(TOP, BOTTOM)) + (255,)


def png(size):
    rows = b"".join(
        b"\0" + bytes(c for px in range(size) for c in pixel(size, px, py)) for py in range(size))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
            chunk(b"IEND", b""))


if __name__ == "__main__":
    with open(sys.argv[2], "wb") as f:
        f.write(png(int(sys.argv[1])))
