"""Small drawing kit for the theme images: shapes given by signed distance
functions, painted with smooth edges into a premultiplied RGBA canvas, and
written as PNG. Python standard library only, so the build needs nothing
beyond python3."""

import math
import struct
import zlib


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def paint(self, shape, colour, box=None):
        """Paints colour (an (r, g, b, a) tuple or a function of x, y giving
        one) where shape(x, y) <= 0, with a one-pixel soft edge."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        x0, y0 = max(0, int(math.floor(x0)) - 1), max(0, int(math.floor(y0)) - 1)
        x1, y1 = min(self.width, int(math.ceil(x1)) + 1), min(self.height, int(math.ceil(y1)) + 1)
        flat = None if callable(colour) else colour
        for y in range(y0, y1):
            cy = y + 0.5
            row = y * self.width
            for x in range(x0, x1):
                cx = x + 0.5
                cover = clamp(0.5 - shape(cx, cy))
                if cover <= 0:
                    continue
                r, g, b, a = flat or colour(cx, cy)
                a *= cover
                p = self.px[row + x]
                k = 1 - a
                p[0] = r * a + p[0] * k
                p[1] = g * a + p[1] * k
                p[2] = b * a + p[2] * k
                p[3] = a + p[3] * k

    def clear(self, shape, box=None):
        """Takes coverage away where shape(x, y) <= 0."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        for y in range(max(0, int(y0) - 1), min(self.height, int(math.ceil(y1)) + 1)):
            for x in range(max(0, int(x0) - 1), min(self.width, int(math.ceil(x1)) + 1)):
                keep = 1 - clamp(0.5 - shape(x + 0.5, y + 0.5))
                p = self.px[y * self.width + x]
                for i in range(4):
                    p[i] *= keep

    def crop(self, x, y, w, h):
        part = Canvas(w, h)
        for j in range(h):
            for i in range(w):
                part.px[j * w + i] = list(self.px[(y + j) * self.width + x + i])
        return part

    def png(self):
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)
            for x in range(self.width):
                r, g, b, a = self.px[y * self.width + x]
                if a > 0:
                    r, g, b = r / a, g / a, b / a
                rows += bytes(int(round(clamp(c) * 255)) for c in (r, g, b, a))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


# ---- Shapes: signed distance, negative inside ----

def round_rect(x0, y0, x1, y1, radius, corners=(True, True, True, True)):
    """corners: top-left, top-right, bottom-right, bottom-left rounded."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hw, hh = (x1 - x0) / 2, (y1 - y0) / 2
    radius = min(radius, hw, hh)

    def shape(x, y):
        right, below = x >= cx, y >= cy
        index = (2 if below else 0) + (right if not below else not right)
        r = radius if corners[index] else 0.0
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        outside = math.hypot(max(qx, 0), max(qy, 0))
        return outside + min(max(qx, qy), 0) - r
    return shape


def ellipse(x0, y0, x1, y1):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    rx, ry = (x1 - x0) / 2, (y1 - y0) / 2

    def shape(x, y):
        d = math.hypot((x - cx) / rx, (y - cy) / ry)
        return (d - 1) * min(rx, ry)
    return shape


def ring(shape, width):
    return lambda x, y: abs(shape(x, y) + width / 2) - width / 2


def inside(a, b):
    return lambda x, y: max(a(x, y), b(x, y))


def outside(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


# ---- Colours ----

def vertical(y0, y1, *stops):
    """A top-to-bottom gradient through evenly spaced (r, g, b, a) stops."""
    def colour(x, y):
        t = clamp((y - y0) / max(1e-6, y1 - y0)) * (len(stops) - 1)
        i = min(int(t), len(stops) - 2)
        return mix(stops[i], stops[i + 1], t - i)
    return colour


def horizontal(x0, x1, *stops):
    gradient = vertical(x0, x1, *stops)
    return lambda x, y: gradient(y, x)
