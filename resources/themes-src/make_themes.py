#!/usr/bin/env python3
"""Makes the themes that ship with Pelorix: for each, a "<Name>.px5skin"
bundle with Contents/Info.plist, Contents/Resources/Theme.plist, its images
(plain PNGs and nine-piece "px5image" bundles) and a preview.

    make_themes.py OUTPUT_FOLDER

Everything a theme is made of is in this file and art.py: the theme
dictionaries below, and the drawing of every image. Change them here and
build again."""

import math
import os
import plistlib
import shutil
import sys

from art import (Canvas, ellipse, horizontal, inside, mix, outside, ring, round_rect, vertical)

VERSION = "5.0"


# ---- Theme dictionary vocabulary ----

def colour(r, g, b):
    return {"Red": r, "Green": g, "Blue": b}


def text(r, g, b, emboss=False, font=None, alpha=None):
    d = {"Red": r, "Green": g, "Blue": b, "Emboss": emboss}
    if font is not None:
        d["ThemeFontID"] = font
    if alpha is not None:
        d["Alpha"] = alpha
    return d


def slice_(kind, name=None, **keys):
    d = {"Kind": kind}
    if name:
        d["Name"] = name
    d.update(keys)
    return d


def mask(name, **keys):
    return slice_("Mask", name, **keys)


def image(name, **keys):
    return slice_("Image", name, **keys)


def fill(name, **keys):
    return slice_("Fill", name, **keys)


def adorn(name, **keys):
    return slice_("Adornment", name, **keys)


def state(normal, selected=None, **keys):
    d = {"Normal": {"Slices": normal}}
    if selected is not None:
        d["Selected"] = {"Slices": selected}
    d.update(keys)
    return d


def layer(active, inactive=None, rollover=None, rollover_inactive=None, **keys):
    """Each state is a list of slices (its "Normal" sub-state) or a state()."""
    def as_state(s):
        return s if isinstance(s, dict) else state(s)
    d = {"Active": as_state(active)}
    for key, s in (("Inactive", inactive), ("Rollover", rollover),
                   ("RolloverInactive", rollover_inactive)):
        if s is not None:
            d[key] = as_state(s)
    d.update(keys)
    return d


def variant(background=None, foreground=None, border=None, **keys):
    d = {}
    if background is not None:
        d["Background"] = background
    if foreground is not None:
        d["Foreground"] = foreground
    if border is not None:
        d["Border"] = dict(zip(("Top", "Left", "Bottom", "Right"), border))
    d.update(keys)
    return d


def bounds(**keys):
    return {"Bounds": keys}


def title_bar(bar, buttons, text_colour, size=12):
    """The title-bar widgets and the title. A widget's "Border" is its
    rectangle measured from the frame's top-left corner, the title's are its
    insets; a bar along the left edge has its own variants, used as written.
    buttons: "Close", "Collapse", "Zoom" in order, each a background layer."""
    top = (bar - size) // 2
    parts = {}
    for i, (name, background) in enumerate(buttons):
        left = 8 + i * (size + 6)
        parts[name] = {
            "Horizontal": variant(background, border=(top, left, top + size, left + size)),
            "Vertical": variant(background, border=(left, top, left + size, top + size),
                                DoNotRotate=True),
        }
    start = 8 + len(buttons) * (size + 6) + 4
    parts["TitlebarText"] = {
        "Horizontal": variant(border=(1, start, bar - 2, 8), TextColour=text_colour),
        "Vertical": variant(border=(start, 1, 8, bar - 2), DoNotRotate=True,
                            TextColour=text_colour),
    }
    return parts


def add_side_bar_frame(theme):
    """The frame of a dock whose title bar runs down its left edge: the
    frame with the bar along the top, its insets transposed, used as written
    (the turn it would otherwise be derived by puts the bar on the right)."""
    window = theme["Window"]
    across = window["Horizontal"]
    down = dict(across)
    b = across["Border"]
    down["Border"] = {"Top": b["Left"], "Left": b["Top"], "Bottom": b["Right"], "Right": b["Bottom"]}
    down["DoNotRotate"] = True
    # A slice bounded to the bar's band along the top runs down the left
    # edge instead (a band left along the top would be a seam there).
    down["Background"] = transposed_bounds(down.get("Background"))
    if down["Background"] is None:
        del down["Background"]
    window["Vertical"] = down


def transposed_bounds(tree):
    """A copy of tree whose slices' "Bounds" have their sides and sizes
    swapped across the diagonal (Top with Left, Height with Width)."""
    swap = {"Top": "Left", "Left": "Top", "Bottom": "Right", "Right": "Bottom",
            "Height": "Width", "Width": "Height"}
    if isinstance(tree, list):
        return [transposed_bounds(t) for t in tree]
    if not isinstance(tree, dict):
        return tree
    copy = {}
    for key, value in tree.items():
        if key == "Bounds":
            copy[key] = {swap.get(k, k): ("Width" if v == "Height" else
                                          "Height" if v == "Width" else v)
                         for k, v in value.items()}
        else:
            copy[key] = transposed_bounds(value)
    return copy


def drawn_tabs(behind, front, rim, text_colour, radius=5):
    """Layer tabs drawn as tab shapes: the tabs behind in one colour, the
    front tab in another with a rim, so that each tab shows as a shape of
    its own with its name inside it."""
    def part():
        return {"North": variant(
            layer(state([mask("NorthTab", Radius=radius), fill("Plain", **behind)],
                        [mask("SelectedNorthTab", Radius=radius), fill("Plain", **front),
                         mask("SelectedNorthTabFrame", Radius=radius, Width=1),
                         fill("Plain", **rim)])),
            foreground=layer(state([mask("NorthTabFrame", Radius=radius, Width=1),
                                    fill("Plain", **rim)], [])),
            border=(2, 8, 2, 8), TextColour=text_colour)}
    return {name: part() for name in ("SingleTab", "FirstTab", "MiddleTab", "LastTab")}


def running(slices):
    """The running mark: drawn in the background layer under the icon, or in
    the foreground over it, by the dock's settings."""
    return {"North": variant(layer(slices), foreground=layer(slices))}


# ---- Image helpers ----

def nine(canvas, left, top, right, bottom, tile_edges=False, tile_main=False):
    """A nine-piece image cut from canvas with corner bands of the sizes."""
    w, h = canvas.width, canvas.height
    xs, ys = (0, left, w - right, w), (0, top, h - bottom, h)
    names = (("TopLeft", "Top", "TopRight"), ("Left", "Main", "Right"),
             ("BottomLeft", "Bottom", "BottomRight"))
    pieces = {}
    for row in range(3):
        for col in range(3):
            pw, ph = xs[col + 1] - xs[col], ys[row + 1] - ys[row]
            if pw <= 0 or ph <= 0:
                continue
            name = names[row][col]
            entry = {"canvas": canvas.crop(xs[col], ys[row], pw, ph)}
            if name in ("Top", "Bottom") and tile_edges:
                entry["TileHorizontally"] = True
            if name in ("Left", "Right") and tile_edges:
                entry["TileVertically"] = True
            if name == "Main" and tile_main:
                entry["TileHorizontally"] = entry["TileVertically"] = True
            pieces[name] = entry
    return pieces


def write_image_bundle(folder, name, pieces):
    resources = os.path.join(folder, name, "Contents", "Resources")
    os.makedirs(resources)
    base = name.rsplit(".", 1)[0]
    with open(os.path.join(folder, name, "Contents", "Info.plist"), "wb") as f:
        plistlib.dump({"CFBundleIdentifier": "example.orrinworks.pelorix.themeimage." + base}, f)
    table = {}
    for piece, entry in pieces.items():
        file_name = "%s-%s.png" % (base, piece)
        with open(os.path.join(resources, file_name), "wb") as f:
            f.write(entry["canvas"].png())
        table[piece] = {k: v for k, v in entry.items() if k != "canvas"}
        table[piece]["Name"] = file_name
    with open(os.path.join(resources, "ThemeImage.plist"), "wb") as f:
        plistlib.dump({"ThemeImage": table}, f)


def write_theme(out, name, identifier, author, theme, images, preview):
    bundle = os.path.join(out, name + ".px5skin")
    shutil.rmtree(bundle, ignore_errors=True)
    resources = os.path.join(bundle, "Contents", "Resources")
    os.makedirs(resources)
    info = {
        "CFBundleIdentifier": identifier,
        "CFBundleName": name,
        "CFBundleVersion": VERSION,
        "PXThemeRequiredVersion": "5.0",
        "PXThemeAuthor": author,
        "PXThemePreview": "Preview.png",
        "PXThemePreviewPreLeopard": "Preview.png",
    }
    with open(os.path.join(bundle, "Contents", "Info.plist"), "wb") as f:
        plistlib.dump(info, f)
    with open(os.path.join(resources, "Theme.plist"), "wb") as f:
        plistlib.dump({"Theme": theme}, f)
    for file_name, made in images.items():
        if isinstance(made, Canvas):
            with open(os.path.join(resources, file_name), "wb") as f:
                f.write(made.png())
        else:
            write_image_bundle(resources, file_name, made)
    with open(os.path.join(resources, "Preview.png"), "wb") as f:
        f.write(preview.png())


# ---- Drawings shared by the themes ----

def panel(w, h, radius, top, bottom, edge, edge_width=1.0, inset=0.5):
    c = Canvas(w, h)
    body = round_rect(inset, inset, w - inset, h - inset, radius)
    c.paint(body, vertical(0, h, top, bottom))
    if edge:
        c.paint(ring(body, edge_width), edge)
    return c


def tab(w, h, radius, top, bottom, edge):
    c = Canvas(w, h)
    body = round_rect(0.5, 0.5, w - 0.5, h + radius, radius)
    c.paint(inside(body, round_rect(0, 0, w, h, 0)), vertical(0, h, top, bottom))
    c.paint(inside(ring(body, 1), round_rect(0, 0, w, h, 0)), edge)
    return c


def dot(size, inner, edge):
    c = Canvas(size, size)
    c.paint(ellipse(0.5, 0.5, size - 0.5, size - 0.5), edge)
    c.paint(ellipse(1.5, 1.5, size - 1.5, size - 1.5), inner)
    return c


def gloss(w, h):
    c = Canvas(w, h)
    c.paint(round_rect(0, 0, w, h * 0.5, 0), vertical(0, h * 0.5, (1, 1, 1, 0.7), (1, 1, 1, 0.1)))
    return c


def preview(palette, tabs=False, drawer=False, rows=2, cols=5):
    """A small dock in the theme's colours, for the theme choosers."""
    w, h = 240, 112
    c = Canvas(w, h)
    top = 26 if tabs else 18
    frame = round_rect(4, 4, w - 4, h - 4, palette["radius"])
    c.paint(frame, vertical(4, h - 4, palette["frame_top"], palette["frame_bottom"]))
    c.paint(ring(frame, 1), palette["edge"])
    if tabs:
        # The front tab last, over the ones behind it.
        for i, front in reversed(list(enumerate((True, False, False)))):
            x = 14 + i * 46
            shape = round_rect(x, 10, x + 50, top + 6, 6, (True, True, False, False))
            c.paint(inside(shape, round_rect(0, 0, w, top + 1, 0)),
                    palette["tab_front"] if front else palette["tab_back"])
    else:
        tints = palette.get("widgets", ((0.93, 0.33, 0.3, 1), (0.98, 0.76, 0.25, 1),
                                        (0.4, 0.78, 0.35, 1)))
        for i, tint in enumerate(tints):
            x = 14 + i * 14
            if palette.get("diamonds"):
                c.paint(lambda px, py, cx=x + 4.5: (abs(px - cx) + abs(py - 10.5) - 5) * 0.7071,
                        tint, (x, 5, x + 10, 16))
            else:
                c.paint(ellipse(x, 6, x + 9, 15), tint)
    slots = round_rect(10, top + 2, w - 10, h - 22, 4)
    c.paint(slots, palette["slots"])
    cell_w, cell_h = (w - 28) / cols, (h - 28 - top) / rows
    for r in range(rows):
        for k in range(cols):
            x, y = 14 + k * cell_w, top + 6 + r * cell_h
            cell = round_rect(x + 2, y + 2, x + cell_w - 2, y + cell_h - 2, 5)
            selected = (r, k) == (0, 1)
            c.paint(cell, palette["slot_selected"] if selected else palette["slot"])
            icon = ellipse(x + cell_w / 2 - 9, y + cell_h / 2 - 9, x + cell_w / 2 + 9,
                           y + cell_h / 2 + 9)
            c.paint(icon, vertical(y, y + cell_h, palette["icon_top"], palette["icon_bottom"]))
    c.paint(round_rect(10, h - 19, w - 10, h - 8, 5), palette["name_bar"])
    if drawer:
        lip = round_rect(w / 2 - 30, h - 6, w / 2 + 30, h, 3, (False, False, True, True))
        c.paint(lip, palette["tab_front"])
    return c


# ---- The four themes ----

def classic():
    """Close to the theme defaults: middle grey, a light highlight, black
    shadows, the dock's own colours where it has them."""
    images = {
        "ClassicFrame.px5image": nine(
            panel(48, 48, 9, (0.93, 0.93, 0.93, 1), (0.72, 0.72, 0.72, 1), (0.35, 0.35, 0.35, 1)),
            12, 12, 12, 12, tile_edges=True),
        "ClassicRunning.png": dot(8, (0.1, 0.1, 0.1, 1), (1, 1, 1, 0.9)),
    }
    light_grey = colour(0.9, 0.9, 0.9)
    buttons = []
    for name, hue in (("Close", (0.86, 0.3, 0.28)), ("Collapse", (0.95, 0.74, 0.24)),
                      ("Zoom", (0.38, 0.75, 0.32))):
        buttons.append((name, layer(
            [mask("Oval"), fill("Gradient", Tube=True, HighlightColour=colour(1, 1, 1),
                                MainColour=colour(*hue), ShadowColour=colour(*[v * 0.6 for v in hue])),
             adorn("FrameOval", Width=1, MainColour=colour(*[v * 0.5 for v in hue]))],
            inactive=[mask("Oval"), fill("Plain", MainColour=light_grey),
                      adorn("FrameOval", Width=1, MainColour=colour(0.55, 0.55, 0.55))],
            rollover=[mask("Oval"), fill("Plain", MainColour=colour(*hue)),
                      adorn("FrameOval", Width=2, Alpha=0.7)])))
    frame_active = [image("ClassicFrame.px5image", FillWindow=True)]
    theme = {
        "SupportsColours": True,
        "SupportsInactiveState": True,
        "Slot": {"North": variant(
            layer(state([], [mask("RoundRect", Radius="15%"), fill("Plain", Alpha="0.35")]),
                  rollover=[mask("RoundRect", Radius=6), fill("Plain", Alpha=0.2)]),
            SpacingHeight=4, SpacingWidth=4)},
        "EmptySlot": {"North": variant(layer(
            [adorn("FrameRoundRect", Radius=6, Width=1, Alpha=0.3,
                   **bounds(Top=3, Left=3, Bottom=3, Right=3))]))},
        "Window": {
            "Horizontal": variant(layer(frame_active, inactive=[
                image("ClassicFrame.px5image", FillWindow=True, Alpha=0.85)]),
                border=(22, 6, 6, 6)),
            "NoTitlebar": variant(layer(frame_active), border=(6, 6, 6, 6)),
            "NorthDrawer": variant(layer([mask("RoundRect", Radius=6),
                                          image("ClassicFrame.px5image")]),
                                   border=(2, 6, 6, 6)),
        },
        "Content": {"Horizontal": variant(
            layer([mask("RoundRect", Radius=5), fill("Plain", Alpha=0.25)]),
            border=(2, 2, 2, 2))},
        "Slots": {"North": variant(
            layer([fill("Gradient", StartAlpha=0.35, MidAlpha=0.2, EndAlpha=0.1)]),
            foreground=layer([adorn("RaisedBorder", Invert=True, Alpha=0.6)]),
            border=(2, 2, 2, 2))},
        "NameBar": {"North": variant(
            layer([fill("Gradient", Horizontal=True, StartAlpha="0.4", MidAlpha=0.8,
                        EndAlpha=0.4)]),
            foreground=layer([adorn("FrameRectOptionalSides", Top=True, Width=1, Alpha=0.5)]),
            border=(1, 4, 1, 4), TextColour=text(0, 0, 0))},
        "Tabs": {"North": variant(layer([fill("Plain", Alpha="0.2", FillTabBar=True)]),
                                  border=(2, 2, 0, 2))},
        "Label": {"North": variant(layer([mask("RoundedEndRect"),
                                          fill("Plain", MainColour=colour(0.2, 0.2, 0.2),
                                               Alpha=0.6)]),
                                   TextColour=text(1, 1, 1))},
        "LabelSelectionRing": {"North": variant(layer([
            mask("RoundedEndRect"), fill("Plain", MainColour=colour(0.22, 0.46, 0.84))]))},
        "SelectionRing": {"North": variant(foreground=layer([
            adorn("FrameRoundRect", Radius="20%", Width=2)]))},
        "RunningAppIndicator": running([
            image("ClassicRunning.png", **bounds(Height=6, Width="Height", Bottom=1))]),
        "MinimisedDock": {"North": variant(layer([fill("Plain"), adorn("RaisedBorder")]),
                                           border=(3, 3, 3, 3))},
        "Drawer": {"Height": 8,
                   "NorthDrawer": variant(layer([mask("RoundedEndRect"), fill("Gradient")]))},
        "TextColour": text(0, 0, 0),
    }
    theme.update(title_bar(22, buttons, text(0.1, 0.1, 0.1, emboss=True)))
    theme.update(drawn_tabs({"MainColour": colour(0.78, 0.78, 0.78)},
                            {"MainColour": colour(0.96, 0.96, 0.96)},
                            {"MainColour": colour(0.4, 0.4, 0.4)}, text(0, 0, 0)))
    palette = {
        "radius": 9, "frame_top": (0.93, 0.93, 0.93, 1), "frame_bottom": (0.72, 0.72, 0.72, 1),
        "edge": (0.35, 0.35, 0.35, 1), "slots": (0.6, 0.6, 0.6, 0.35),
        "slot": (1, 1, 1, 0), "slot_selected": (0.5, 0.5, 0.5, 0.35),
        "icon_top": (0.45, 0.65, 0.95, 1), "icon_bottom": (0.15, 0.35, 0.75, 1),
        "name_bar": (0.55, 0.55, 0.55, 0.6), "tab_front": (0.9, 0.9, 0.9, 1),
        "tab_back": (0.7, 0.7, 0.7, 1),
    }
    return theme, images, preview(palette)


def night():
    """Dark: brushed dark metal, ribs, hard frames, fixed colours (the
    dock's own colours are not taken)."""
    dark = colour(0.13, 0.14, 0.16)
    black = colour(0, 0, 0)
    white = colour(1, 1, 1)
    accent = colour(0.35, 0.6, 0.95)

    def night_tab(seam_left=True, seam_right=True):
        """A layer tab: dark metal behind, the accent in front with a light
        rim, a rollover glow, and dark seams between neighbours."""
        behind = [mask("NorthTab", Radius=4), fill("Plain", MainColour=colour(0.2, 0.2, 0.23)),
                  fill("Ribbed", Horizontal=True, Alpha=0.08, HighlightColour=white,
                       ShadowColour=black)]
        front = [mask("SelectedNorthTab", Radius=4), fill("Plain", MainColour=accent),
                 mask("SelectedNorthTabFrame", Radius=4, Width=1),
                 fill("Plain", MainColour=colour(0.6, 0.78, 1.0))]
        seams = []
        if seam_left:
            seams.append(adorn("FrameRectOptionalSides", Left=True, Width=1, MainColour=black,
                               Alpha=0.8))
        if seam_right:
            seams.append(adorn("FrameRectOptionalSides", Right=True, Width=1, MainColour=black,
                               Alpha=0.8))
        return {"North": variant(
            layer(state(behind, front),
                  inactive=state([mask("NorthTab", Radius=4),
                                  fill("Plain", MainColour=colour(0.16, 0.16, 0.18))],
                                 [mask("SelectedNorthTab", Radius=4),
                                  fill("Plain", MainColour=accent, Alpha=0.6)]),
                  rollover=state(behind + [mask("NorthTab", Radius=4),
                                           fill("Plain", MainColour=white, Alpha=0.1)],
                                 front)),
            foreground=layer(state(seams, [])),
            border=(2, 8, 2, 8), TextColour=text(0.92, 0.92, 0.94, font=3))}
    slot_canvas = panel(32, 32, 7, (0.24, 0.25, 0.28, 0.9), (0.12, 0.12, 0.14, 0.9),
                        (0.05, 0.05, 0.06, 1))
    selected_canvas = panel(32, 32, 7, (0.3, 0.45, 0.7, 0.95), (0.16, 0.26, 0.45, 0.95),
                            (0.55, 0.75, 1.0, 1), edge_width=2)
    mini = panel(24, 24, 5, (0.2, 0.2, 0.22, 1), (0.08, 0.08, 0.09, 1), (0.4, 0.4, 0.45, 1))
    images = {
        "NightSlot.px5image": nine(slot_canvas, 8, 8, 8, 8, tile_edges=True, tile_main=True),
        "NightSlotSelected.px5image": nine(selected_canvas, 8, 8, 8, 8),
        "NightMinimised.png": mini,
    }
    frame = [fill("ColouredMetal", MainColour=dark),
             fill("Ribbed", Horizontal=True, Alpha=0.06, HighlightColour=white,
                  ShadowColour=black)]
    theme = {
        "NoWindowShadow": False,
        "ForceNameBackgrounds": True,
        "TextColour": text(0.92, 0.92, 0.94, font=3, alpha="1.0"),
        "Window": {
            "Horizontal": variant(
                layer(frame, inactive=[fill("Metal", Alpha=0.7),
                                       fill("Plain", MainColour=black, Alpha=0.55)]),
                foreground=layer([adorn("FrameRect", Width=1, MainColour=black)]),
                border=(20, 5, 5, 5)),
            "NoTitlebar": variant(layer(frame),
                                  foreground=layer([adorn("FrameRect", Width=2,
                                                          MainColour=black)]),
                                  border=(5, 5, 5, 5)),
            "NorthDrawer": variant(layer([fill("Stripes", Alpha=0.25, FillBounds=True),
                                          fill("Plain", MainColour=dark, Alpha=0.85)]),
                                   border=(0, 4, 4, 4)),
        },
        "Content": {"Horizontal": variant(
            layer([fill("Clear", **bounds(Top=1, Left=1, Bottom=1, Right=1)),
                   fill("Plain", MainColour=dark, Alpha=0.9)]),
            border=(3, 3, 3, 3))},
        "Slots": {"North": variant(
            layer([fill("Unified", FillBounds=True, Alpha=0.2),
                   mask("InverseRoundRect", Radius=6), fill("Plain", MainColour=black,
                                                           Alpha=0.5)],
                  inactive=[fill("Unified", Active=False, FillBounds=True, Alpha=0.2)]),
            border=(2, 2, 2, 2))},
        "NameBar": {"North": variant(
            layer([fill("Gradient", Diagonal=True, HighlightColour=colour(0.3, 0.3, 0.34),
                        MainColour=colour(0.18, 0.18, 0.2), ShadowColour=black)]),
            foreground=layer([adorn("FrameRect", Width=1, MainColour=black, Alpha=0.8)]),
            border=(2, 4, 2, 4))},
        "Tabs": {"North": variant(layer([fill("Plain", MainColour=black, Alpha=0.4)]))},
        "TabsSurround": {"North": variant(foreground=layer([
            adorn("FrameRectOptionalSides", Bottom=True, Width=1, MainColour=accent)]))},
        "SingleTab": night_tab(),
        # Tabs side by side: each its own rounded shape with a dark seam at
        # its open edges, so the labels keep apart; the ends lean outwards.
        "FirstTab": night_tab(seam_left=False),
        "MiddleTab": night_tab(),
        "LastTab": night_tab(seam_right=False),
        "Slot": {"North": variant(layer(
            state([image("NightSlot.px5image")], [image("NightSlotSelected.px5image")]),
            rollover=[image("NightSlot.px5image"),
                      mask("RoundRect", Radius=7), fill("Plain", MainColour=white, Alpha=0.12)]),
            SpacingHeight=6, SpacingWidth=6)},
        "SelectionRing": {"North": variant(foreground=layer([
            adorn("FrameOval", Width=2, MainColour=accent,
                  **bounds(Height="Width", Width="90%", MaxWidth=64, MinWidth=8))]))},
        "LabelSelectionRing": {"North": variant(layer([
            mask("RoundedEndRect"), fill("Plain", MainColour=accent, Alpha=0.9)]))},
        "Label": {"North": variant(layer([mask("RoundedEndRect"),
                                          fill("Plain", MainColour=black, Alpha=0.7)]),
                                   TextColour=text(1, 1, 1))},
        "RunningAppIndicator": running([
            mask("Diamond", **bounds(Height=6, Width=6, Bottom=0)),
            fill("Plain", MainColour=accent)]),
        "MinimisedDock": {"North": variant(layer([image("NightMinimised.png")]),
                                           border=(4, 4, 4, 4))},
        "Drawer": {"Height": 7,
                   "NorthDrawer": variant(layer([
                       fill("Stripes", Alpha=0.3),
                       mask("BottomHighlightRoundRect", Radius=3),
                       fill("Plain", MainColour=dark)]))},
    }
    theme.update(title_bar(20, [
        ("Close", layer([mask("Diamond"), fill("Plain", MainColour=colour(0.85, 0.3, 0.3))],
                        inactive=[mask("Diamond"), fill("Plain", MainColour=colour(0.3, 0.3, 0.3))])),
        ("Collapse", layer([mask("Diamond"), fill("Plain", MainColour=colour(0.9, 0.7, 0.25))])),
        ("Zoom", layer([mask("Diamond"), fill("Plain", MainColour=colour(0.35, 0.75, 0.35))])),
    ], text(0.85, 0.85, 0.9)))
    palette = {
        "radius": 3, "diamonds": True, "frame_top": (0.2, 0.21, 0.23, 1), "frame_bottom": (0.1, 0.1, 0.12, 1),
        "edge": (0, 0, 0, 1), "slots": (0, 0, 0, 0.45),
        "slot": (0.2, 0.2, 0.23, 0.9), "slot_selected": (0.25, 0.4, 0.65, 0.95),
        "icon_top": (0.75, 0.78, 0.85, 1), "icon_bottom": (0.4, 0.42, 0.5, 1),
        "name_bar": (0.22, 0.22, 0.25, 1), "tab_front": (0.35, 0.6, 0.95, 1),
        "tab_back": (0.2, 0.2, 0.23, 1),
    }
    return theme, images, preview(palette)


def glass():
    """Translucent glass: light gradients at low alpha, a gloss over the
    top half, see-through corners, and the dock's own colours."""
    images = {"GlassGloss.png": gloss(64, 64),
              "GlassOrb.png": dot(12, (1, 1, 1, 0.85), (1, 1, 1, 0.35))}
    window = [fill("Gradient", GradientFillsWindow=True, StartAlpha=0.55, MidAlpha=0.4,
                   EndAlpha=0.25, FillWindow=True, Mask="RoundRect", Radius=10),
              image("GlassGloss.png", ImageFillsWindow=True, Alpha=0.35,
                    Mask="TopHighlightRoundRect", Radius=10, FillWindow=True),
              adorn("FrameRoundRect", Radius=10, Width=1, Alpha=0.6, FillWindow=True)]
    faint = [fill("Gradient", GradientFillsWindow=True, StartAlpha=0.3, EndAlpha=0.1,
                  FillWindow=True, Mask="RoundRect", Radius=10),
             adorn("FrameRoundRect", Radius=10, Width=1, Alpha=0.3, FillWindow=True)]
    theme = {
        "SupportsColours": True,
        "NoWindowShadow": True,
        "SupportsInactiveState": True,
        "ForceNameBackgrounds": True,
        "TextColour": text(1, 1, 1, emboss=True, alpha=0.95),
        "Window": {
            "Horizontal": variant(layer(window, inactive=faint), border=(20, 8, 8, 8)),
            "NoTitlebar": variant(layer(window, inactive=faint), border=(8, 8, 8, 8)),
            "NorthDrawer": variant(layer([
                mask("RoundRectOptionalCorners", Radius=10, BottomLeft=True, BottomRight=True),
                fill("Gradient", StartAlpha=0.5, EndAlpha=0.2)]), border=(0, 8, 8, 8)),
        },
        "Content": {"Horizontal": variant(layer([mask("InverseRoundRect", Radius=6),
                                                 fill("Clear")]), border=(2, 2, 2, 2))},
        "Slots": {"North": variant(layer(
            [fill("Gradient", Diagonal=True, StartAlpha=0.2, EndAlpha=0.05, FillSlots=True)],
            inactive=[fill("Plain", Alpha=0.08, FillSlots=True)]),
            border=(3, 3, 3, 3))},
        "NameBar": {"North": variant(
            layer([mask("BottomHighlightRoundRectOptionalCorners", Radius=6, BottomLeft=True,
                        BottomRight=True),
                   fill("Plain", Alpha=0.3)]),
            border=(1, 6, 1, 6))},
        "Slot": {"North": variant(layer(
            state([], [mask("RoundRectOptionalCorners", Radius=8, TopLeft=True,
                            BottomRight=True),
                       fill("Plain", Alpha=0.4, MainColour=colour(0.75, 0.87, 1.0))]),
            rollover=[mask("Oval"), fill("Gradient", Tube=True, StartAlpha=0.1, MidAlpha=0.35,
                                         EndAlpha=0.1)],
            rollover_inactive=[mask("Oval"), fill("Plain", Alpha=0.1)]),
            SpacingHeight=2, SpacingWidth=8, DoNotRotate=True)},
        "EmptySlot": {"North": variant(layer([
            adorn("FrameOval", Width=1, Alpha=0.25, **bounds(Height="60%", Width="Height"))]))},
        "SelectionRing": {"North": variant(foreground=layer([
            adorn("FrameRoundRect", Radius=8, Width=2, MainColour=colour(1, 1, 1), Alpha=0.8)]))},
        "Label": {"North": variant(layer([mask("RoundedEndRect"),
                                          fill("Plain", MainColour=colour(0, 0, 0),
                                               Alpha=0.45)]),
                                   TextColour=text(1, 1, 1))},
        "LabelSelectionRing": {"North": variant(layer([
            mask("FrameRoundedEndRect", Width=2), fill("Plain", MainColour=colour(1, 1, 1))]))},
        "RunningAppIndicator": running([
            image("GlassOrb.png", **bounds(Height=8, Width="Height", Bottom=0,
                                           ScaleHeightFromBottom="75%"))]),
        "MinimisedDock": {"North": variant(layer([
            mask("RoundRect", Radius="30%"), fill("Gradient", StartAlpha=0.6, EndAlpha=0.3),
            image("GlassGloss.png", Alpha=0.4)]))},
        "Drawer": {"Width": 9,
                   "NorthDrawer": variant(layer([
                       mask("InverseOval", **bounds(Height="200%")),
                       fill("Gradient", StartAlpha=0.45, EndAlpha=0.2)]))},
    }
    orb = layer([image("GlassOrb.png"), mask("InverseDiamond"), fill("Plain", Alpha=0.1)],
                inactive=[image("GlassOrb.png", Alpha=0.4)])
    theme.update(title_bar(20, [("Close", orb), ("Collapse", orb), ("Zoom", orb)],
                           text(1, 1, 1, emboss=True)))
    theme.update(drawn_tabs({"MainColour": colour(1, 1, 1), "Alpha": 0.2},
                            {"MainColour": colour(0.75, 0.87, 1.0), "Alpha": 0.55},
                            {"MainColour": colour(1, 1, 1), "Alpha": 0.7},
                            text(1, 1, 1, emboss=True), radius=6))
    palette = {
        "radius": 10, "widgets": ((1, 1, 1, 0.85),) * 3, "frame_top": (0.75, 0.85, 0.97, 0.55), "frame_bottom": (0.35, 0.45, 0.6, 0.25),
        "edge": (1, 1, 1, 0.6), "slots": (1, 1, 1, 0.12),
        "slot": (1, 1, 1, 0.0), "slot_selected": (0.75, 0.87, 1.0, 0.4),
        "icon_top": (0.95, 0.6, 0.3, 1), "icon_bottom": (0.8, 0.3, 0.15, 1),
        "name_bar": (0, 0, 0, 0.3), "tab_front": (1, 1, 1, 0.5), "tab_back": (1, 1, 1, 0.2),
    }
    return theme, images, preview(palette)


def tabbed():
    """Strong layer tabs and drawer lips: nine-piece tab images, a deep lip
    with a grip, overlapping tabs, a tab strip with a gradient that keeps its
    direction, and drawn shapes on every side."""
    front = tab(40, 26, 8, (1, 0.97, 0.88, 1), (0.96, 0.83, 0.55, 1), (0.55, 0.38, 0.1, 1))
    back = tab(40, 26, 8, (0.78, 0.74, 0.68, 1), (0.62, 0.57, 0.5, 1), (0.4, 0.35, 0.28, 1))
    lip = panel(40, 14, 6, (0.96, 0.83, 0.55, 1), (0.8, 0.62, 0.3, 1), (0.55, 0.38, 0.1, 1))
    grip = Canvas(24, 6)
    for i in range(4):
        grip.paint(ellipse(2 + i * 6, 1, 6 + i * 6, 5), (0.45, 0.3, 0.08, 0.9))
    images = {
        "TabFront.px5image": nine(front, 10, 10, 10, 2, tile_edges=True),
        "TabBack.px5image": nine(back, 10, 10, 10, 2, tile_edges=True),
        "DrawerLip.px5image": nine(lip, 8, 4, 8, 6),
        "DrawerGrip.png": grip,
    }
    amber = colour(0.96, 0.83, 0.55)
    brown = colour(0.55, 0.38, 0.1)
    cream = colour(1, 0.97, 0.88)

    def tab_part(extra_selected=()):
        return {
            "North": variant(
                layer(state([image("TabBack.px5image")],
                            [image("TabFront.px5image")] + list(extra_selected)),
                      inactive=state([image("TabBack.px5image", Alpha=0.6)],
                                     [image("TabFront.px5image", Alpha=0.75)]),
                      rollover=state([image("TabBack.px5image"),
                                      mask("NorthTab", Radius=8),
                                      fill("Plain", MainColour=cream, Alpha=0.25)],
                                     [image("TabFront.px5image")])),
                foreground=layer(state([], [mask("SelectedNorthTabFrame", Radius=8, Width=1),
                                            fill("Plain", MainColour=brown)])),
                border=(4, 10, 2, 10), TextColour=text(0.3, 0.2, 0.05)),
            # Tabs along the left edge are drawn as they are, not turned.
            "West": variant(layer(state(
                [mask("WestTab", Radius=6), fill("Gradient", Horizontal=True)],
                [mask("SelectedWestTab", Radius=6), fill("Plain", MainColour=amber),
                 mask("SelectedWestTabFrame", Radius=6), fill("Plain", MainColour=brown)])),
                border=(10, 4, 10, 2), DoNotRotate=True),
        }
    theme = {
        "SupportsColours": True,
        "HideDrawerContentBorderWithTabsShowing": True,
        "TransitionWholeContent": True,
        "MinimisedHack": True,
        "WindowRedrawOnDockDraw": True,
        "TextColour": text(0.2, 0.13, 0.02),
        "Tabs": {"Overlap": 6, "North": variant(
            layer([fill("Gradient", FillTabBar=True, DoNotRotateGradient=True,
                        HighlightColour=cream, MainColour=amber, ShadowColour=brown,
                        StartAlpha=0.2, EndAlpha=0.6)]),
            border=(2, 6, 0, 6))},
        "TabsSurround": {"North": variant(foreground=layer([
            adorn("FrameRectOptionalSides", Bottom=True, Width=2, MainColour=brown,
                  FillTabs=True)]))},
        "SingleTab": tab_part(),
        "FirstTab": tab_part([mask("Triangle", TopLeft=True, **bounds(Width=6, Height=6,
                                                                       Top=2, Left=2)),
                              fill("Plain", MainColour=brown, Alpha=0.5)]),
        "MiddleTab": tab_part(),
        "LastTab": tab_part([mask("Triangle", TopRight=True, **bounds(Width=6, Height=6,
                                                                        Top=2, Right=2)),
                             fill("Plain", MainColour=brown, Alpha=0.5)]),
        "Window": {
            "Horizontal": variant(layer([fill("Plain", MainColour=cream, FillWindow=True),
                                         mask("Curves", **bounds(Height=20, Top=0)),
                                         fill("Gradient", Invert=True, MainColour=amber,
                                              OnlyDrawWhenTitlebar=True)]),
                                  foreground=layer([adorn("FrameRect", Width=1,
                                                          MainColour=brown, FillWindow=True)]),
                                  border=(20, 4, 4, 4)),
            "NoTitlebar": variant(layer([fill("Plain", MainColour=cream, FillWindow=True)]),
                                  foreground=layer([adorn("FrameRect", Width=2,
                                                          MainColour=brown)]),
                                  border=(3, 3, 3, 3)),
            "NorthDrawer": variant(layer([fill("Plain", MainColour=cream)],
                                         OnlyDrawWhenNoTitlebar=True),
                                   foreground=layer([adorn("FrameRectOptionalSides",
                                                           Left=True, Right=True, Bottom=True,
                                                           Width=2, MainColour=brown)]),
                                   border=(0, 3, 3, 3)),
        },
        "Content": {"Horizontal": variant(layer([fill("Plain", MainColour=cream,
                                                      FillContent=True)]),
                                          border=(1, 1, 1, 1))},
        "Slots": {"North": variant(layer([
            fill("Plain", MainColour=colour(1, 1, 1), Alpha=0.5, FillSlotsAndNameBar=True),
            adorn("FrameRect", Width=1, MainColour=amber, FillSlots=True)]),
            border=(2, 2, 2, 2))},
        "NameBar": {"North": variant(layer([
            mask("VerticalYing"), fill("Plain", MainColour=amber, Alpha=0.5)]),
            foreground=layer([mask("VerticalYang"), fill("Plain", MainColour=cream,
                                                         Alpha=0.5)]),
            border=(1, 4, 1, 4))},
        "Slot": {"North": variant(layer(
            state([], [mask("Ying"), fill("Plain", MainColour=amber, Alpha=0.6),
                       mask("Yang"), fill("Plain", MainColour=cream, Alpha=0.6)]),
            rollover=[mask("HorizontalYing"), fill("Plain", MainColour=amber, Alpha=0.3)],
            rollover_inactive=[mask("HorizontalYang"), fill("Plain", MainColour=amber,
                                                            Alpha=0.15)]),
            SpacingHeight=4, SpacingWidth=2)},
        "EmptySlot": {"North": variant(layer([
            adorn("FrameRoundRect", Radius=6, Width=1, MainColour=amber,
                  **bounds(Top=3, Left=3, Bottom=3, Right=3))]))},
        "SelectionRing": {"North": variant(foreground=layer([
            mask("FrameRoundRectOptionalCorners", Radius=6, Width=2, TopLeft=True,
                 TopRight=True),
            fill("Plain", MainColour=brown)]))},
        "Label": {"North": variant(layer([mask("RoundRect", Radius="50%"),
                                          fill("Plain", MainColour=cream, Alpha=0.85)]),
                                   TextColour=text(0.2, 0.13, 0.02))},
        "LabelSelectionRing": {"North": variant(layer([
            mask("FrameRoundRect", Radius=4, Width=2), fill("Plain", MainColour=brown)]))},
        "RunningAppIndicator": running([
            mask("InverseRoundRectOptionalCorners", Radius=3, BottomLeft=True),
            fill("Plain", MainColour=brown, **bounds(Height=3, Bottom=0, Width="50%",
                                                     ScaleWidthFromLeft="80%"))]),
        "MinimisedDock": {"North": variant(layer([
            mask("TopHighlightRoundRectOptionalCorners", Radius=5, TopLeft=True, TopRight=True),
            fill("Plain", MainColour=amber, FillSlotsAndNameBar=True),
            image("DrawerLip.px5image", **bounds(Height="40%", Top=0,
                                                  ScaleHeightFromTop="90%"))]),
            border=(2, 2, 2, 2))},
        "Drawer": {"Height": 14,
                   "North": variant(layer([image("DrawerLip.px5image")])),
                   "NorthDrawer": variant(
                       layer([image("DrawerLip.px5image"),
                              image("DrawerGrip.png", **bounds(Width=24, Height=6))],
                             rollover=[image("DrawerLip.px5image"),
                                       mask("FrameRoundedEndRect", Width=1),
                                       fill("Plain", MainColour=brown)]),
                       foreground=layer([mask("FrameRect", Width=1),
                                         fill("Plain", MainColour=brown, Alpha=0.6)],
                                        OnlyDrawWhenTitlebar=False))},
    }
    knob = layer([mask("Oval"), fill("Plain", MainColour=brown),
                  mask("InverseOval", **bounds(Top=3, Left=3, Bottom=3, Right=3)),
                  fill("Plain", MainColour=cream)])
    theme.update(title_bar(20, [("Close", knob), ("Collapse", knob), ("Zoom", knob)],
                           text(0.3, 0.2, 0.05, font=0)))
    palette = {
        "radius": 4, "frame_top": (1, 0.97, 0.88, 1), "frame_bottom": (0.96, 0.9, 0.75, 1),
        "edge": (0.55, 0.38, 0.1, 1), "slots": (1, 1, 1, 0.5),
        "slot": (1, 1, 1, 0), "slot_selected": (0.96, 0.83, 0.55, 0.7),
        "icon_top": (0.45, 0.7, 0.45, 1), "icon_bottom": (0.2, 0.45, 0.2, 1),
        "name_bar": (0.96, 0.83, 0.55, 0.6), "tab_front": (0.96, 0.83, 0.55, 1),
        "tab_back": (0.7, 0.65, 0.58, 1),
    }
    return theme, images, preview(palette, tabs=True, drawer=True)


def marble_texture(period, seed=7):
    """A colour function of x, y for white marble with grey veins, repeating
    every period pixels both ways so that its pieces tile without seams."""
    import random
    rng = random.Random(seed)
    grids = []
    for cells in (3, 6, 12, 24):
        grids.append((cells, [[rng.random() for _ in range(cells)] for _ in range(cells)]))

    def noise(x, y):
        total, weight, amplitude = 0.0, 0.0, 1.0
        for cells, grid in grids:
            u, v = x / period * cells, y / period * cells
            i, j = int(math.floor(u)), int(math.floor(v))
            fu, fv = u - i, v - j
            fu, fv = fu * fu * (3 - 2 * fu), fv * fv * (3 - 2 * fv)
            a = grid[j % cells][i % cells]
            b = grid[j % cells][(i + 1) % cells]
            c = grid[(j + 1) % cells][i % cells]
            d = grid[(j + 1) % cells][(i + 1) % cells]
            top, bottom = a + (b - a) * fu, c + (d - c) * fu
            total += amplitude * (top + (bottom - top) * fv)
            weight += amplitude
            amplitude *= 0.5
        return total / weight

    stone, vein = (0.94, 0.93, 0.9), (0.52, 0.53, 0.58)

    def colour(x, y):
        phase = 2 * math.pi * ((x + y) / period) + 9.0 * noise(x, y)
        strength = abs(math.sin(phase)) ** 0.25
        r, g, b = mix(vein, stone, strength)
        return (r, g, b, 1.0)
    return colour


def marble():
    """Polished white marble with grey veins, a grey rim, drawn layer tabs
    and the dock's own colours left aside."""
    texture = marble_texture(72)
    edge = (0.42, 0.42, 0.45, 1)
    frame = Canvas(96, 96)
    body = round_rect(0.5, 0.5, 95.5, 95.5, 10)
    frame.paint(body, lambda x, y: texture(x - 12, y - 12))
    frame.paint(ring(body, 1.5), edge)
    tile = Canvas(72, 72)
    tile.paint(round_rect(0, 0, 72, 72, 0), texture)
    images = {
        "MarbleFrame.px5image": nine(frame, 12, 12, 12, 12, tile_edges=True, tile_main=True),
        "MarbleSlab.png": tile,
        "MarbleRunning.png": dot(8, (0.3, 0.3, 0.34, 1), (1, 1, 1, 0.9)),
    }
    grey = colour(0.42, 0.42, 0.45)
    dark = colour(0.25, 0.25, 0.28)
    buttons = []
    for name, hue in (("Close", (0.75, 0.3, 0.28)), ("Collapse", (0.8, 0.66, 0.3)),
                      ("Zoom", (0.4, 0.62, 0.38))):
        buttons.append((name, layer(
            [mask("Oval"), fill("Plain", MainColour=colour(*hue)),
             adorn("FrameOval", Width=1, MainColour=dark)],
            inactive=[mask("Oval"), fill("Plain", MainColour=colour(0.85, 0.85, 0.85)),
                      adorn("FrameOval", Width=1, MainColour=grey)])))
    framed = [image("MarbleFrame.px5image", FillWindow=True)]
    theme = {
        "Window": {
            "Horizontal": variant(layer(framed), border=(22, 6, 6, 6)),
            "NoTitlebar": variant(layer(framed), border=(6, 6, 6, 6)),
            "NorthDrawer": variant(layer([mask("RoundRect", Radius=8),
                                          image("MarbleFrame.px5image")]),
                                   border=(2, 6, 6, 6)),
        },
        "Content": {"Horizontal": variant(
            layer([mask("RoundRect", Radius=6), fill("Plain", MainColour=colour(1, 1, 1),
                                                     Alpha=0.25)]),
            border=(2, 2, 2, 2))},
        "Slots": {"North": variant(
            layer([fill("Plain", MainColour=colour(1, 1, 1), Alpha=0.2)]),
            foreground=layer([adorn("FrameRect", Width=1, MainColour=grey, Alpha=0.5)]),
            border=(2, 2, 2, 2))},
        "NameBar": {"North": variant(
            layer([fill("Plain", MainColour=colour(0.3, 0.3, 0.33), Alpha=0.15)]),
            border=(1, 4, 1, 4), TextColour=text(0.15, 0.15, 0.18))},
        "Slot": {"North": variant(
            layer(state([], [mask("RoundRect", Radius=8),
                             fill("Plain", MainColour=colour(0.55, 0.57, 0.62), Alpha=0.45)]),
                  rollover=[mask("RoundRect", Radius=8),
                            fill("Plain", MainColour=colour(1, 1, 1), Alpha=0.35)]),
            SpacingHeight=4, SpacingWidth=4)},
        "EmptySlot": {"North": variant(layer([
            adorn("FrameRoundRect", Radius=7, Width=1, MainColour=grey, Alpha=0.45,
                  **bounds(Top=3, Left=3, Bottom=3, Right=3))]))},
        "Tabs": {"North": variant(layer([fill("Plain", MainColour=grey, Alpha=0.15,
                                              FillTabBar=True)]),
                                  border=(2, 2, 0, 2))},
        "Label": {"North": variant(layer([mask("RoundedEndRect"),
                                          fill("Plain", MainColour=colour(0.22, 0.22, 0.25),
                                               Alpha=0.85)]),
                                   TextColour=text(1, 1, 1))},
        "LabelSelectionRing": {"North": variant(layer([
            mask("RoundedEndRect"), fill("Plain", MainColour=colour(0.45, 0.5, 0.6))]))},
        "SelectionRing": {"North": variant(foreground=layer([
            adorn("FrameRoundRect", Radius=8, Width=2, MainColour=dark)]))},
        "RunningAppIndicator": running([
            image("MarbleRunning.png", **bounds(Height=6, Width="Height", Bottom=1))]),
        "MinimisedDock": {"North": variant(layer([image("MarbleSlab.png"),
                                                  adorn("FrameRect", Width=1, MainColour=grey)]),
                                           border=(3, 3, 3, 3))},
        "Drawer": {"Height": 8,
                   "NorthDrawer": variant(layer([mask("RoundedEndRect"),
                                                 image("MarbleSlab.png"),
                                                 adorn("FrameRect", Width=1,
                                                       MainColour=grey)]))},
        "TextColour": text(0.15, 0.15, 0.18),
    }
    theme.update(title_bar(22, buttons, text(0.2, 0.2, 0.24)))
    theme.update(drawn_tabs({"MainColour": colour(0.82, 0.82, 0.84)},
                            {"MainColour": colour(0.97, 0.96, 0.94)},
                            {"MainColour": grey}, text(0.15, 0.15, 0.18)))
    palette = {
        "radius": 10, "frame_top": (0.94, 0.93, 0.9, 1), "frame_bottom": (0.82, 0.82, 0.83, 1),
        "edge": edge, "slots": (1, 1, 1, 0.2),
        "slot": (1, 1, 1, 0), "slot_selected": (0.55, 0.57, 0.62, 0.45),
        "icon_top": (0.6, 0.62, 0.7, 1), "icon_bottom": (0.3, 0.32, 0.4, 1),
        "name_bar": (0.3, 0.3, 0.33, 0.15), "tab_front": (0.97, 0.96, 0.94, 1),
        "tab_back": (0.82, 0.82, 0.84, 1),
        "widgets": ((0.75, 0.3, 0.28, 1), (0.8, 0.66, 0.3, 1), (0.4, 0.62, 0.38, 1)),
    }
    return theme, images, preview(palette, tabs=True)


THEMES = (
    ("Pelorix Classic", "example.orrinworks.pelorix.theme.classic", classic),
    ("Pelorix Night", "example.orrinworks.pelorix.theme.night", night),
    ("Pelorix Glass", "example.orrinworks.pelorix.theme.glass", glass),
    ("Pelorix Tabs", "example.orrinworks.pelorix.theme.tabs", tabbed),
    # The theme stored docks and preferences name when they name none.
    ("Pelorix Marble", "example.orrinworks.pelorix.theme.marble", marble),
)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_themes.py OUTPUT_FOLDER")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, identifier, make in THEMES:
        theme, images, shown = make()
        add_side_bar_frame(theme)
        write_theme(out, name, identifier, "Pelorix", theme, images, shown)


if __name__ == "__main__":
    main()
