#!/usr/bin/env python3
"""Draws Dazod's application logo, a 1024 x 1024 PNG: a bright ring with sound arcs on either
side, glowing on a dark blue tile. Run it to regenerate src/app/logo/dazod-logo.png."""
import math
import struct
import sys
import zlib

SIZE = 1024
CX, CY = 520.0, 352.0


def band(distance, centre, half_width, glow):
    """1 inside the band, falling off smoothly to 0 over `glow` pixels outside it."""
    d = abs(distance - centre) - half_width
    if d <= 0:
        return 1.0
    if d >= glow:
        return 0.0
    t = 1.0 - d / glow
    return t * t


def pixel(x, y):
    dx, dy = x + 0.5 - CX, y + 0.5 - CY
    r = math.hypot(dx, dy)
    angle = abs(math.degrees(math.atan2(dy, abs(dx))))   # 0 at the sides, 90 straight up or down

    light = band(r, 190.0, 16.0, 46.0)
    for radius, reach in ((262.0, 38.0), (326.0, 30.0)):
        if angle < reach:
            fade = min(1.0, (reach - angle) / 8.0)
            light = max(light, band(r, radius, 11.0, 30.0) * fade)

    # The tile: a dark blue gradient with rounded corners.
    corner = 180.0
    qx = max(abs(x + 0.5 - SIZE / 2) - (SIZE / 2 - corner), 0.0)
    qy = max(abs(y + 0.5 - SIZE / 2) - (SIZE / 2 - corner), 0.0)
    inside = math.hypot(qx, qy) <= corner
    if not inside and light == 0.0:
        return (0, 0, 0, 0)
    base = (12 + y * 18 // SIZE, 22 + y * 20 // SIZE, 38 + y * 26 // SIZE)
    top = (190, 232, 255)
    colour = tuple(int(b + (t - b) * light) for b, t in zip(base, top))
    return colour + (255 if inside else int(255 * light),)


def main(out):
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)
        for x in range(SIZE):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(out, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "src/app/logo/dazod-logo.png")
