#!/usr/bin/env python3
"""Draws the game's icon (the loading screen's mark: a white question mark on the accent
square) as PNGs in the sizes desktops ask for, and as SVG. Standard library only.
usage: tools/draw-icon.py [OUT_DIR]   (default assets/icons)"""
import math
import os
import struct
import sys
import zlib

SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
ACCENT = (0xFF, 0x55, 0x55)
SHADE = (0xD9, 0x3F, 0x4A)  # the square's lower edge, so it reads on a light panel too
SIGN = (0xF4, 0xF4, 0xF4)

# The shapes on a 512 grid.
MARGIN, RADIUS = 24, 104
HOOK_C, HOOK_R, STROKE = (256.0, 196.0), 88.0, 60.0
HOOK_END = math.radians(38)  # where the hook turns down, below its right side
STEM = ((256.0, 300.0), (256.0, 330.0))
DOT_C, DOT_R = (256.0, 412.0), 36.0


def seg_dist(p, a, b):
    ax, ay = a
    bx, by = b
    px, py = p
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def hook_end_point():
    return (HOOK_C[0] + HOOK_R * math.cos(HOOK_END), HOOK_C[1] + HOOK_R * math.sin(HOOK_END))


def in_sign(x, y):
    cx, cy = HOOK_C
    a = math.atan2(y - cy, x - cx)
    half = STROKE / 2
    if a <= HOOK_END and abs(math.hypot(x - cx, y - cy) - HOOK_R) <= half:
        return True
    left = (cx - HOOK_R, cy)
    if math.hypot(x - left[0], y - left[1]) <= half:
        return True
    if seg_dist((x, y), hook_end_point(), STEM[0]) <= half:
        return True
    if seg_dist((x, y), STEM[0], STEM[1]) <= half:
        return True
    return math.hypot(x - DOT_C[0], y - DOT_C[1]) <= DOT_R


def in_square(x, y):
    lo, hi = MARGIN, 512 - MARGIN
    qx = min(max(x, lo + RADIUS), hi - RADIUS)
    qy = min(max(y, lo + RADIUS), hi - RADIUS)
    return lo <= x <= hi and lo <= y <= hi and math.hypot(x - qx, y - qy) <= RADIUS


def render(size):
    n = 4 if size >= 64 else 6  # samples per side
    scale = 512.0 / size
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            cover = 0
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) * scale
                    y = (py + (sy + 0.5) / n) * scale
                    if not in_square(x, y):
                        continue
                    cover += 1
                    if in_sign(x, y):
                        colour = SIGN
                    elif y > 512 - MARGIN - 28:
                        colour = SHADE
                    else:
                        colour = ACCENT
                    for i in range(3):
                        acc[i] += colour[i]
            if cover:
                row += bytes(round(acc[i] / cover) for i in range(3)) + bytes([round(255 * cover / (n * n))])
            else:
                row += b"\0\0\0\0"
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + r for r in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def svg():
    ex, ey = hook_end_point()
    lx = HOOK_C[0] - HOOK_R
    hex_ = lambda c: "#%02X%02X%02X" % c
    side = 512 - 2 * MARGIN
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">
  <clipPath id="square"><rect x="{MARGIN}" y="{MARGIN}" width="{side}" height="{side}" rx="{RADIUS}"/></clipPath>
  <g clip-path="url(#square)">
    <rect x="0" y="0" width="512" height="512" fill="{hex_(SHADE)}"/>
    <rect x="0" y="0" width="512" height="{512 - MARGIN - 28}" fill="{hex_(ACCENT)}"/>
  </g>
  <path d="M {lx:.1f} {HOOK_C[1]:.1f} A {HOOK_R} {HOOK_R} 0 1 1 {ex:.1f} {ey:.1f} L {STEM[0][0]} {STEM[0][1]} L {STEM[1][0]} {STEM[1][1]}"
        fill="none" stroke="{hex_(SIGN)}" stroke-width="{STROKE}" stroke-linecap="round" stroke-linejoin="round"/>
  <circle cx="{DOT_C[0]}" cy="{DOT_C[1]}" r="{DOT_R}" fill="{hex_(SIGN)}"/>
</svg>
"""


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "icons")
    os.makedirs(out, exist_ok=True)
    for size in SIZES:
        write_png(os.path.join(out, f"halvory-{size}.png"), size, render(size))
    with open(os.path.join(out, "halvory.svg"), "w") as f:
        f.write(svg())


if __name__ == "__main__":
    main()
