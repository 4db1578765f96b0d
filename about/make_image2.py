#!/usr/bin/env python3
"""Draws the about window's picture: a gold cup on a night-blue ground,
60 x 60 pixels in the 16 standard colours, written as an uncompressed
4-bit Windows bitmap (Image2.bmp, 2,038 bytes).

Run it from this folder when the picture changes: python3 make_image2.py
"""
import math
import os
import struct

W = H = 60
# The 16 standard colours, in their usual order (R, G, B).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER, GRAY, RED, LIME, \
    YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(16)

px = [[NAVY] * W for _ in range(H)]


def put(x, y, c):
    if 0 <= x < W and 0 <= y < H:
        px[y][x] = c


CX = 30
# Bowl: a half ellipse from the rim (y = 9) down to y = 33.
for y in range(9, 34):
    t = (y - 9) / 25.0
    half = int(round(17 * math.sqrt(max(0.0, 1 - t * t))))
    for x in range(CX - half, CX + half + 1):
        c = YELLOW
        if x >= CX + half * 0.45:
            c = OLIVE
        put(x, y, c)
    # Highlight stripe on the left of the bowl.
    if 11 <= y <= 27:
        put(CX - half + 3, y, WHITE)
# Rim.
for x in range(CX - 17, CX + 18):
    put(x, 9, OLIVE)
    put(x, 10, YELLOW if x < CX + 8 else OLIVE)

# Handles: half rings on each side of the bowl.
for side in (-1, 1):
    hx, hy = CX + side * 17, 17
    for y in range(H):
        for x in range(W):
            d = math.hypot((x - hx) / 7.0, (y - hy) / 7.5)
            outside = (x - hx) * side > 0
            if outside and 0.72 <= d <= 1.0:
                put(x, y, YELLOW if side < 0 else OLIVE)

# Stem and knot.
for y in range(34, 42):
    half = 2 if y not in (37, 38) else 4
    for x in range(CX - half, CX + half + 1):
        put(x, y, YELLOW if x <= CX else OLIVE)
# Foot.
for y in range(42, 46):
    half = 6 + (y - 42) * 2
    for x in range(CX - half, CX + half + 1):
        put(x, y, YELLOW if x < CX + half // 2 else OLIVE)
# Plinth with a silver plate.
for y in range(46, 55):
    for x in range(CX - 14, CX + 15):
        put(x, y, MAROON)
for x in range(CX - 14, CX + 15):
    put(x, 46, RED)
for y in range(48, 53):
    for x in range(CX - 8, CX + 9):
        put(x, y, SILVER if y > 48 and x > CX - 8 else WHITE)
for x in range(CX - 5, CX + 6, 2):
    put(x, 50, GRAY)

# Stars.
for sx, sy, c in ((7, 7, WHITE), (52, 5, YELLOW), (6, 40, AQUA), (54, 38, WHITE), (47, 56, YELLOW), (11, 55, WHITE)):
    put(sx, sy, c)
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        put(sx + dx, sy + dy, c if c != WHITE else SILVER)

# Uncompressed 4-bit bitmap: rows bottom up, two pixels a byte, rows
# padded to four bytes.
row_bytes = ((W * 4 + 31) // 32) * 4
pixels = bytearray()
for y in range(H - 1, -1, -1):
    row = bytearray()
    for x in range(0, W, 2):
        hi = px[y][x]
        lo = px[y][x + 1] if x + 1 < W else 0
        row.append((hi << 4) | lo)
    row += b"\0" * (row_bytes - len(row))
    pixels += row
palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
offset = 14 + 40 + len(palette)
size = offset + len(pixels)
header = struct.pack("<2sIHHI", b"BM", size, 0, 0, offset)
info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 4, 0, len(pixels), 3780, 3780, 16, 0)
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Image2.bmp")
with open(out, "wb") as f:
    f.write(header + info + palette + pixels)
print(out, size, "bytes")
