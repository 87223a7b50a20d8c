#!/usr/bin/env python3
"""Makes the title-bar widget images of the program's two window frames
into a bundle's Resources folder, as PNGs named after the widget and its look:

    make_frame_images.py RESOURCES_FOLDER

The small frame of dock windows uses 8 x 8 pixel widgets ("Close",
"Minimise Pressed", "Inactive", "Graphite" ...); the unified title bar of the
settings windows 14 x 15 pixel ones ("LargeClose", "LargeZoomRollover",
"LargeDirtyClose" ...). Each is a lozenge in the widget's colour, with its
sign drawn while the mouse is over the widgets or the widget is pressed."""

import math
import os
import sys

from art import Canvas, ellipse, inside, ring, round_rect, vertical

RED = (0.86, 0.30, 0.27)
YELLOW = (0.94, 0.72, 0.22)
GREEN = (0.35, 0.74, 0.29)
GRAPHITE = (0.55, 0.60, 0.68)
INACTIVE = (0.80, 0.80, 0.80)


def darker(c, k=0.72):
    return tuple(v * k for v in c)


def lighter(c, k=0.45):
    return tuple(v + (1 - v) * k for v in c)


def line(x0, y0, x1, y1, width):
    """A stroke from (x0, y0) to (x1, y1) with round ends."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def shape(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - width / 2
    return shape


def sign(kind, w, h):
    """The widget's sign as shapes: a cross, a bar or a plus; a dot marks
    unsaved changes."""
    cx, cy, r = w / 2, h / 2, min(w, h) * 0.22
    t = max(1.0, min(w, h) / 8)
    if kind == "close":
        return [line(cx - r, cy - r, cx + r, cy + r, t), line(cx - r, cy + r, cx + r, cy - r, t)]
    if kind == "minimise":
        return [line(cx - r, cy, cx + r, cy, t)]
    if kind == "zoom":
        return [line(cx - r, cy, cx + r, cy, t), line(cx, cy - r, cx, cy + r, t)]
    return [ellipse(cx - r * 0.8, cy - r * 0.8, cx + r * 0.8, cy + r * 0.8)]


def widget(w, h, base, pressed=False, kind=None):
    """A round widget in base, darker when pressed, with a highlight at the
    top, a rim, and kind's sign on top when given."""
    c = Canvas(w, h)
    size = min(w, h)
    x0, y0 = (w - size) / 2, (h - size) / 2
    body = ellipse(x0 + 0.5, y0 + 0.5, x0 + size - 0.5, y0 + size - 0.5)
    fill = darker(base) if pressed else base
    c.paint(body, vertical(y0, y0 + size, lighter(fill) + (1.0,), fill + (1.0,),
                           darker(fill, 0.9) + (1.0,)))
    c.paint(ring(body, 1.0), darker(fill, 0.55) + (0.9,))
    if size >= 10:
        gloss = ellipse(x0 + size * 0.25, y0 + size * 0.1, x0 + size * 0.75, y0 + size * 0.45)
        c.paint(inside(gloss, body), (1.0, 1.0, 1.0, 0.45))
    if kind:
        for s in sign(kind, w, h):
            c.paint(s, darker(fill, 0.35) + (0.9,))
    return c


SMALL = {
    "Close": widget(8, 8, RED),
    "Close Pressed": widget(8, 8, RED, True, "close"),
    "Minimise": widget(8, 8, YELLOW),
    "Minimise Pressed": widget(8, 8, YELLOW, True, "minimise"),
    "Zoom": widget(8, 8, GREEN),
    "Zoom Pressed": widget(8, 8, GREEN, True, "zoom"),
    "Inactive": widget(8, 8, INACTIVE),
    "Graphite": widget(8, 8, GRAPHITE),
    "Graphite Pressed": widget(8, 8, GRAPHITE, True),
}


def large():
    images = {}
    for name, colour, kind in (("Close", RED, "close"), ("Minimise", YELLOW, "minimise"),
                               ("Zoom", GREEN, "zoom")):
        for graphite in (False, True):
            base = GRAPHITE if graphite else colour
            suffix = "Graphite" if graphite else ""
            images["Large" + name + suffix] = widget(14, 15, base)
            images["Large" + name + "Rollover" + suffix] = widget(14, 15, base, False, kind)
            images["Large" + name + "Pressed" + suffix] = widget(14, 15, base, True, kind)
    images["LargeInactive"] = widget(14, 15, INACTIVE)
    images["LargeInactiveDirtyClose"] = widget(14, 15, INACTIVE, False, "dirty")
    images["LargeDirtyClose"] = widget(14, 15, RED, False, "dirty")
    images["LargeDirtyClosePressed"] = widget(14, 15, RED, True, "dirty")
    images["LargeDirtyCloseGraphite"] = widget(14, 15, GRAPHITE, False, "dirty")
    images["LargeDirtyClosePressedGraphite"] = widget(14, 15, GRAPHITE, True, "dirty")
    return images


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, canvas in list(SMALL.items()) + list(large().items()):
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(canvas.png())


if __name__ == "__main__":
    main()
