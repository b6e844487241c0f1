"""Course covers and avatars as real PNG pictures, drawn here so that no
picture file needs to ship with the demo."""

import struct
import zlib


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, pixel):
    """A truecolour PNG; `pixel(x, y)` gives (r, g, b)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(pixel(x, y))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + _chunk(b"IDAT", zlib.compress(bytes(rows), 6))
            + _chunk(b"IEND", b""))


def _mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


# Two colours per picture name; unknown names get a grey pair.
PALETTES = {
    "python": ((32, 86, 160), (250, 196, 40)),
    "english": ((200, 60, 70), (250, 160, 120)),
    "method": ((30, 140, 110), (150, 220, 170)),
}


def cover(name, width=320, height=180):
    """A diagonal blend of the course's two colours with a light band across,
    so covers tell courses apart at a glance."""
    first, second = PALETTES.get(name, ((110, 110, 120), (190, 190, 200)))
    span = float(width + height)

    def pixel(x, y):
        colour = _mix(first, second, (x + y) / span)
        if height * 0.62 < y < height * 0.78:
            colour = _mix(colour, (255, 255, 255), 0.35)
        return colour

    return png(width, height, pixel)


def avatar(uid, size=96):
    """A round face on a colour that follows the account number."""
    hue = ((uid * 67) % 200 + 40, (uid * 131) % 200 + 40, (uid * 29) % 200 + 40)
    centre = size / 2.0

    def pixel(x, y):
        dx, dy = x - centre, y - centre
        if dx * dx + dy * dy < (size * 0.42) ** 2:
            eye = (abs(dx - size * 0.14) < size * 0.05 or abs(dx + size * 0.14) < size * 0.05) and \
                abs(dy + size * 0.1) < size * 0.05
            smile = abs(dx) < size * 0.18 and size * 0.12 < dy < size * 0.17
            return (60, 60, 70) if eye or smile else (250, 225, 190)
        return hue

    return png(size, size, pixel)


def app_code(size=150, cells=15):
    """A square block pattern standing where a school shows its app's code."""
    cell = size // cells

    def pixel(x, y):
        cx, cy = x // cell, y // cell
        corner = (cx < 4 and cy < 4) or (cx > cells - 5 and cy < 4) or (cx < 4 and cy > cells - 5)
        dark = ((cx * 7 + cy * 13 + cx * cy) % 3 == 0) if not corner else (cx % 3 != 1 or cy % 3 != 1)
        return (20, 20, 20) if dark else (255, 255, 255)

    return png(size, size, pixel)
