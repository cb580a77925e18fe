#!/usr/bin/python3
"""Composes previews of the editor from the committed artwork, for looking at.

Usage: preview.py OUTPUT_DIR [IMAGE_DIR]

Writes editor.png (the editor at its defaults, meters showing sample levels),
editor-about.png (the About overlay open) and editor-x3.png (both, enlarged three times).
The controls are placed on the same rectangles the editor uses; the texts are set in
Liberation Sans, which has Arial's metrics, so they sit about where the editor's will.
"""

import math
import os
import sys

import cairo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_artwork as art  # noqa: E402
import pngfile  # noqa: E402

# Parameter defaults as normalised positions (value, min, max, curve exponent).
AMPLITUDE = (1.5, 0.707, 10.0, 3.6)
FREQUENCY = (80.0, 10.0, 2000.0, 3.0)
MIX = (100.0, 0.0, 100.0, 1.0)
GAIN = 0.5


def normalised(value, lo, hi, shape):
    return ((value - lo) / (hi - lo)) ** (1.0 / shape)


def knob_frame(n):
    return min(art.KNOB_FRAMES, max(1, int((art.KNOB_FRAMES - 1) * n + 0.5) + 1))


def paint_at(ctx, image, x, y, src_y=0, w=None, h=None):
    w = image.get_width() if w is None else w
    h = image.get_height() if h is None else h
    ctx.save()
    ctx.rectangle(x, y, w, h)
    ctx.clip()
    ctx.set_source_surface(image, x, y - src_y)
    ctx.paint()
    ctx.restore()


def gdi_text(ctx, text, rect, size, colour, align):
    """Text as the editor draws it: a font of cell height size, from the rectangle's
    top, one line per line break."""
    left, top, right, _ = rect
    em = size / 1.117  # Liberation Sans: ascent 0.905 + descent 0.212 of the em
    ctx.select_font_face("Liberation Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(em)
    ctx.set_source_rgba(colour[0] / 255.0, colour[1] / 255.0, colour[2] / 255.0, 1)
    y = top + 0.905 * em
    for line in text.split("\n"):
        w = ctx.text_extents(line).x_advance
        x = left if align == "left" else (right - w if align == "right" else (left + right) / 2.0 - w / 2.0)
        ctx.move_to(round(x), round(y))
        ctx.show_text(line)
        y += size


def meter(ctx, x, level):
    f = math.log10(level) * 20.0 / art.METER_FLOOR_DB if level > 0 else 1.0
    f = min(1.0, max(0.0000001, f))
    red = max(0, min(255, int((4 * level - 1) * 255)))
    blue = max(0, min(255, int((2 - 2 * level) * 255)))
    green = int(blue * 0.588)
    top = art.METER_TOP + int(art.METER_H * f)
    ctx.rectangle(x, top, art.METER_W, art.METER_TOP + art.METER_H - top)
    ctx.set_source_rgba(red / 255.0, green / 255.0, blue / 255.0, 225 / 255.0)
    ctx.fill()


ABOUT_TEXT = (
    "Grovane \nv1.2.1\nFormat: VST 2 - 64 Bit\n\n2026 Tessaly\nAll rights reserved.\n\n"
    "Credits\nSignal design: A. Tessaly\nInterface: B. Tessaly\nTesting: C. Tessaly"
)


def compose(images, about_open):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, art.EDITOR_W, art.EDITOR_H)
    ctx = cairo.Context(surface)
    options = cairo.FontOptions()
    options.set_antialias(cairo.ANTIALIAS_GRAY)
    options.set_hint_style(cairo.HINT_STYLE_SLIGHT)
    ctx.set_font_options(options)
    paint_at(ctx, images["BG.png"], 0, 0)
    meter(ctx, art.METER_XS[0], 10 ** (-14 / 20.0))
    meter(ctx, art.METER_XS[1], 10 ** (-5 / 20.0))
    handle_top = art.FADER_Y + int((art.FADER_TRAVEL - art.HANDLE_H) * (1 - GAIN))
    paint_at(ctx, images["cursor.png"], art.FADER_X, handle_top)
    texts = {"AMPLITUDE": "1.50", "FREQUENCY": "80.00", "MIX": "100.0"}
    positions = {"AMPLITUDE": AMPLITUDE, "FREQUENCY": FREQUENCY, "MIX": MIX}
    for label, (kx, ky), rect in art.KNOBS:
        frame = knob_frame(normalised(*positions[label]))
        src_y = int(art.KNOB_H * art.KNOB_FRAMES * (frame - 1) / art.KNOB_FRAMES + 0.5) if frame >= 2 else 0
        paint_at(ctx, images["knobBig2.png"], kx, ky, src_y, art.KNOB_W, art.KNOB_H)
        gdi_text(ctx, texts[label], rect, 14, (255, 255, 255), "right")
    gdi_text(ctx, "%", (50, 399, 70, 414), 14, (255, 255, 255), "right")
    paint_at(ctx, images["reset.png"], 96, 407, 0, art.BUTTON_W, art.BUTTON_H)
    if about_open:
        paint_at(ctx, images["aboutBG2.png"], 0, 0)
        gdi_text(ctx, ABOUT_TEXT, (24, 75, 201, 200), 12, (255, 255, 255), "centre")
        gdi_text(ctx, "tessaly.example", (24, 243, 201, 243), 14, (100, 150, 255), "centre")
        for name, (x, y, _, _) in art.ICONS.items():
            paint_at(ctx, images[name + ".png"], x, y)
    return surface


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    out_dir = argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    image_dir = argv[2] if len(argv) > 2 else os.path.join(here, "..", "..", "effect", "resources", "img")
    os.makedirs(out_dir, exist_ok=True)
    images = {name: pngfile.load_surface(os.path.join(image_dir, name)) for _, name, _ in art.IMAGES}
    closed = compose(images, False)
    opened = compose(images, True)
    closed.write_to_png(os.path.join(out_dir, "editor.png"))
    opened.write_to_png(os.path.join(out_dir, "editor-about.png"))
    scale = 3
    big = cairo.ImageSurface(cairo.FORMAT_ARGB32, art.EDITOR_W * 2 * scale + 8 * scale, art.EDITOR_H * scale)
    ctx = cairo.Context(big)
    ctx.set_source_rgb(1, 1, 1)
    ctx.paint()
    ctx.scale(scale, scale)
    for i, s in enumerate((closed, opened)):
        ctx.set_source_surface(s, i * (art.EDITOR_W + 8), 0)
        ctx.get_source().set_filter(cairo.FILTER_NEAREST)
        ctx.paint()
    big.write_to_png(os.path.join(out_dir, "editor-x3.png"))
    print("wrote", out_dir)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
