#!/usr/bin/python3
"""Draws Grovane's editor artwork and writes the nine PNG images.

Usage: make_artwork.py [OUTPUT_DIR]   (default: effect/resources/img of this repository)

Needs python3-cairo and the Liberation fonts (Debian: python3-cairo, fonts-liberation).
The images are committed; a build never runs this script. Every position below is in
editor pixels (224 x 434, origin top left) unless a function says it works in the local
coordinates of its own image. The geometry that the editor's controls depend on (meter,
fader, knob and button rectangles) is written out where it is used.
"""

import math
import os
import random
import sys

import cairo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pngfile  # noqa: E402

EDITOR_W, EDITOR_H = 224, 434

# Palette: a dark matte panel and one accent colour (azure, near the meters' quiet blue).
ACCENT = (0.16, 0.60, 1.0)
PANEL_TOP = (0.145, 0.155, 0.172)
PANEL_BOTTOM = (0.098, 0.106, 0.118)
PLATE_TOP = (0.180, 0.192, 0.210)
PLATE_BOTTOM = (0.135, 0.145, 0.160)
RECESS = (0.050, 0.056, 0.064)
LABEL = (0.74, 0.77, 0.81)
LABEL_DIM = (0.47, 0.50, 0.55)
SCALE_TEXT = (0.66, 0.69, 0.74)

SANS = "Liberation Sans"
NARROW = "Liberation Sans Narrow"

# Knob filmstrip: 101 frames of 64 x 87, the knob's centre in frame coordinates, and the
# frame rows where the value box sits (the value text rectangle is frame rows 71..85 for
# Amplitude and Mix, 73..87 for Frequency).
KNOB_FRAMES = 101
KNOB_W, KNOB_H = 64, 87
KNOB_CX, KNOB_CY = 32.0, 35.0
KNOB_SWEEP = 270.0  # degrees, symmetric about straight up
RING_SEGMENTS = 27
RING_INNER, RING_OUTER = 23.5, 29.5
RING_SEGMENT_WIDTH = 2.2  # px, measured along the ring's middle
CAP_RADIUS = 19.0

# The three knob controls: label, knob frame origin, value text rectangle.
KNOBS = (
    ("AMPLITUDE", (12, 38), (15, 109, 70, 124)),
    ("FREQUENCY", (12, 180), (15, 253, 70, 268)),
    ("MIX", (12, 328), (15, 399, 55, 414)),
)

# Meters: IN and OUT bars, 13 x 324 from y 14; 0 dB at the top, -72 dB at the bottom,
# 4.5 px per dB (27 px per 6 dB step).
METER_TOP, METER_H, METER_W = 14, 324, 13
METER_XS = (104, 144)
METER_FLOOR_DB = -72.0

# Fader: handle 15 x 16 on a track from y 7, travel 338. The handle's row 8 is its
# pointer, so at +36 dB it points at row 15 and at -36 dB at row 337.
FADER_X, FADER_Y, FADER_TRAVEL = 172, 7, 338
HANDLE_W, HANDLE_H = 15, 16
HANDLE_POINT_ROW = 8

# Buttons: RESET's bitmap rectangle and ABOUT's hit rectangle while the overlay is closed.
RESET_RECT = (96, 407, 155, 428)
ABOUT_RECT = (156, 407, 212, 426)
BUTTON_W, BUTTON_H = 59, 21

# About overlay: link icons (left, top, width, height) and the text areas drawn on top.
ICONS = {
    "youtube": (38, 292, 35, 34),
    "facebook": (95, 292, 34, 34),
    "twitter": (154, 292, 34, 34),
}


def meter_row(db):
    """Top row of a meter bar showing db (the first row the bar fills)."""
    return METER_TOP + int(METER_H * (db / METER_FLOOR_DB))


def trim_row(db):
    """Row the fader handle's pointer sits on for a gain of db (-36..+36)."""
    value = (db + 36.0) / 72.0
    return FADER_Y + int((FADER_TRAVEL - HANDLE_H) * (1.0 - value)) + HANDLE_POINT_ROW


# ---------------------------------------------------------------------------- helpers


def new_surface(w, h):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(surface)
    options = cairo.FontOptions()
    options.set_antialias(cairo.ANTIALIAS_GRAY)
    options.set_hint_style(cairo.HINT_STYLE_SLIGHT)
    options.set_hint_metrics(cairo.HINT_METRICS_OFF)
    ctx.set_font_options(options)
    return surface, ctx


def rgb(ctx, colour, alpha=1.0):
    ctx.set_source_rgba(colour[0], colour[1], colour[2], alpha)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def rounded_rect(ctx, x, y, w, h, r):
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def vertical_gradient(y0, y1, stops):
    g = cairo.LinearGradient(0, y0, 0, y1)
    for offset, colour, alpha in stops:
        g.add_color_stop_rgba(offset, colour[0], colour[1], colour[2], alpha)
    return g


def font(ctx, face, size, bold=False):
    weight = cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL
    ctx.select_font_face(face, cairo.FONT_SLANT_NORMAL, weight)
    ctx.set_font_size(size)


def text_width(ctx, text, tracking=0.0):
    return sum(ctx.text_extents(ch).x_advance for ch in text) + tracking * (len(text) - 1)


def draw_text(ctx, text, x, baseline, align="left", tracking=0.0):
    """Text with extra letter spacing; align is left, centre or right of x."""
    w = text_width(ctx, text, tracking) if tracking else ctx.text_extents(text).x_advance
    if align == "centre":
        x -= w / 2.0
    elif align == "right":
        x -= w
    if not tracking:
        # Whole pixels keep small text crisp.
        ctx.move_to(round(x), round(baseline))
        ctx.show_text(text)
        return
    for ch in text:
        ctx.move_to(x, baseline)
        ctx.show_text(ch)
        x += ctx.text_extents(ch).x_advance + tracking


def engraved_text(ctx, text, x, baseline, colour, align="left", tracking=0.0, alpha=1.0):
    """Text printed on the panel: a faint dark line above lifts it off the surface."""
    rgb(ctx, (0, 0, 0), 0.55 * alpha)
    draw_text(ctx, text, x, baseline + 1, align, tracking)
    rgb(ctx, colour, alpha)
    draw_text(ctx, text, x, baseline, align, tracking)


def bevel_box(ctx, x, y, w, h, r, top, bottom, light=0.07, dark=0.45):
    """A raised plate: gradient face, light top edge, dark outline."""
    rounded_rect(ctx, x + 0.5, y + 0.5, w - 1, h - 1, r)
    ctx.set_source(vertical_gradient(y, y + h, [(0, top, 1), (1, bottom, 1)]))
    ctx.fill_preserve()
    rgb(ctx, (0, 0, 0), dark)
    ctx.set_line_width(1)
    ctx.stroke()
    rounded_rect(ctx, x + 1.5, y + 1.5, w - 3, h - 3, max(0.5, r - 1))
    ctx.set_source(vertical_gradient(y, y + h, [(0, (1, 1, 1), light), (0.5, (1, 1, 1), 0), (1, (1, 1, 1), 0)]))
    ctx.stroke()


def recess_box(ctx, x, y, w, h, r, fill=RECESS):
    """A hole in the panel: dark fill, shadowed top edge, lit bottom edge."""
    rounded_rect(ctx, x + 0.5, y + 0.5, w - 1, h - 1, r)
    rgb(ctx, fill)
    ctx.fill_preserve()
    ctx.set_line_width(1)
    ctx.set_source(vertical_gradient(y, y + h, [(0, (0, 0, 0), 0.8), (0.6, (0, 0, 0), 0.35), (1, (1, 1, 1), 0.10)]))
    ctx.stroke()


# ------------------------------------------------------------------------- logos


def draw_grovane_mark(ctx, cx, cy, r):
    """The product mark: a disc holding one slow, deep wave in the accent colour."""
    g = cairo.RadialGradient(cx, cy - r * 0.4, r * 0.1, cx, cy, r)
    g.add_color_stop_rgb(0, 0.20, 0.22, 0.25)
    g.add_color_stop_rgb(1, 0.08, 0.09, 0.10)
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_source(g)
    ctx.fill()
    ctx.arc(cx, cy, r - 0.5, 0, 2 * math.pi)
    rgb(ctx, ACCENT, 0.9)
    ctx.set_line_width(1.2)
    ctx.stroke()
    # One period of a low sine, widest at its trough: the low end, lifted.
    ctx.save()
    ctx.arc(cx, cy, r - 2.2, 0, 2 * math.pi)
    ctx.clip()
    steps = 48
    for i in range(steps + 1):
        t = i / steps
        x = cx - r * 0.78 + t * r * 1.56
        y = cy + math.sin(t * 2 * math.pi) * r * 0.42
        if i == 0:
            ctx.move_to(x, y)
        else:
            ctx.line_to(x, y)
    rgb(ctx, ACCENT)
    ctx.set_line_width(max(1.6, r * 0.16))
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()
    ctx.restore()


def draw_grovane_logo(ctx, cx, cy, size, with_tagline=True):
    """Mark and wordmark centred on (cx, cy); size is the wordmark's font size."""
    font(ctx, SANS, size, bold=True)
    tracking = size * 0.16
    word_w = text_width(ctx, "GROVANE", tracking)
    mark_r = size * 0.78
    gap = size * 0.45
    total = mark_r * 2 + gap + word_w
    left = cx - total / 2.0
    draw_grovane_mark(ctx, left + mark_r, cy, mark_r)
    text_x = left + mark_r * 2 + gap
    baseline = cy + size * 0.36 - (size * 0.22 if with_tagline else 0)
    rgb(ctx, (0, 0, 0), 0.6)
    draw_text(ctx, "GROVANE", text_x, baseline + 1, tracking=tracking)
    ctx.set_source(vertical_gradient(baseline - size, baseline, [(0, (0.95, 0.96, 0.98), 1), (1, (0.70, 0.73, 0.78), 1)]))
    draw_text(ctx, "GROVANE", text_x, baseline, tracking=tracking)
    if with_tagline:
        font(ctx, NARROW, size * 0.42, bold=True)
        tag = "LOW-END ENHANCER"
        tag_tracking = size * 0.08
        tw = text_width(ctx, tag, tag_tracking)
        rgb(ctx, ACCENT, 0.95)
        draw_text(ctx, tag, text_x + (word_w - tw) / 2.0, baseline + size * 0.62, tracking=tag_tracking)


def draw_tessaly_mark(ctx, cx, cy, r):
    """The maker's mark: three rhombi tiling a hexagon (a tessellated cube)."""
    pts = [(cx + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a))) for a in range(-90, 270, 60)]
    faces = (
        ([pts[0], pts[1], (cx, cy), pts[5]], mix(ACCENT, (1, 1, 1), 0.35)),
        ([pts[1], pts[2], pts[3], (cx, cy)], ACCENT),
        ([pts[5], (cx, cy), pts[3], pts[4]], mix(ACCENT, (0, 0, 0), 0.45)),
    )
    for quad, colour in faces:
        ctx.move_to(*quad[0])
        for p in quad[1:]:
            ctx.line_to(*p)
        ctx.close_path()
        rgb(ctx, colour)
        ctx.fill_preserve()
        rgb(ctx, (0.05, 0.06, 0.07), 1)
        ctx.set_line_width(max(1.0, r * 0.09))
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.stroke()


def draw_tessaly_logo(ctx, cx, cy):
    r = 13
    font(ctx, SANS, 17, bold=True)
    tracking = 3.2
    word_w = text_width(ctx, "TESSALY", tracking)
    total = 2 * r + 9 + word_w
    left = cx - total / 2.0
    draw_tessaly_mark(ctx, left + r, cy, r)
    x = left + 2 * r + 9
    rgb(ctx, (0.90, 0.92, 0.95))
    draw_text(ctx, "TESSALY", x, cy + 2, tracking=tracking)
    font(ctx, NARROW, 8, bold=True)
    rgb(ctx, LABEL_DIM)
    draw_text(ctx, "SOUND TOOLS", x + word_w / 2.0, cy + 12, align="centre", tracking=2.4)


# ------------------------------------------------------------------------- background


def draw_knob_well(ctx, label, origin, text_rect):
    kx, ky = origin
    tl, tt, tr, tb = text_rect
    cx, cy = kx + KNOB_CX, ky + KNOB_CY
    top = ky - 28
    bottom = max(tb, ky + KNOB_H) + 6
    bevel_box(ctx, 5, top, 79, bottom - top, 6, PLATE_TOP, PLATE_BOTTOM)
    font(ctx, NARROW, 10, bold=True)
    engraved_text(ctx, label, cx, ky - 12, LABEL, align="centre", tracking=1.6)
    # A small accent bar under the label marks the section.
    rgb(ctx, ACCENT, 0.85)
    rounded_rect(ctx, cx - 7, ky - 7, 14, 2, 1)
    ctx.fill()
    # The knob's well: a soft round hollow under the ring.
    g = cairo.RadialGradient(cx, cy + 2, RING_OUTER - 6, cx, cy, RING_OUTER + 5)
    g.add_color_stop_rgba(0, 0, 0, 0, 0.55)
    g.add_color_stop_rgba(0.6, 0, 0, 0, 0.35)
    g.add_color_stop_rgba(1, 0, 0, 0, 0)
    ctx.arc(cx, cy, RING_OUTER + 5, 0, 2 * math.pi)
    ctx.set_source(g)
    ctx.fill()
    ctx.arc(cx, cy, RING_OUTER + 2.5, 0, 2 * math.pi)
    rgb(ctx, (0.07, 0.075, 0.085))
    ctx.fill_preserve()
    ctx.set_line_width(1)
    ctx.set_source(vertical_gradient(cy - RING_OUTER, cy + RING_OUTER, [(0, (0, 0, 0), 0.7), (1, (1, 1, 1), 0.12)]))
    ctx.stroke()
    # Min and max dots at the ends of the sweep.
    for angle in (-KNOB_SWEEP / 2, KNOB_SWEEP / 2):
        a = math.radians(angle)
        px = cx + math.sin(a) * (RING_OUTER + 0.5)
        py = cy - math.cos(a) * (RING_OUTER + 0.5)
        ctx.arc(px, py, 1.1, 0, 2 * math.pi)
        rgb(ctx, LABEL_DIM, 0.9)
        ctx.fill()
    # The value box: the text rectangle with a little room around it; the same width
    # for all three knobs (Mix's percent sign sits inside it).
    recess_box(ctx, kx + 1, tt - 2, 62, tb - tt + 4, 3, fill=(0.035, 0.040, 0.046))


def draw_meter_panel(ctx):
    bevel_box(ctx, 90, 4, 130, 354, 6, PLATE_TOP, PLATE_BOTTOM)
    # IN and OUT slots: the bar fills x..x+13 from y 14 to 338; the slot frames it.
    for x in METER_XS:
        recess_box(ctx, x - 2, METER_TOP - 2, METER_W + 4, METER_H + 4, 2, fill=(0.03, 0.034, 0.04))
        # Faint ladder lines: they show through the translucent bar as LED segments.
        for y in range(METER_TOP + 2, METER_TOP + METER_H, 3):
            rgb(ctx, (1, 1, 1), 0.035)
            ctx.rectangle(x, y, METER_W, 1)
            ctx.fill()
        # The top 6 dB tinted warm, as on a hardware meter.
        rgb(ctx, (1.0, 0.25, 0.2), 0.07)
        ctx.rectangle(x, METER_TOP, METER_W, meter_row(-6.0) - METER_TOP)
        ctx.fill()
    # dB scale between the slots: ticks on both inner edges, a number at every 6 dB.
    font(ctx, NARROW, 8.5)
    centre = (METER_XS[0] + METER_W + METER_XS[1]) / 2.0
    for step in range(13):
        db = -6.0 * step
        row = meter_row(db) if step < 12 else METER_TOP + METER_H - 1
        major = step % 2 == 0
        length = 3 if major else 2
        colour = (0.95, 0.45, 0.40) if step == 0 else SCALE_TEXT
        rgb(ctx, colour, 0.9 if major else 0.6)
        # Clear of the slots' rims: from 3 px right of IN, ending 3 px left of OUT.
        ctx.rectangle(METER_XS[0] + METER_W + 3, row, length, 1)
        ctx.rectangle(METER_XS[1] - 3 - length, row, length, 1)
        ctx.fill()
        label = "0" if step == 0 else "-%d" % (6 * step)
        rgb(ctx, colour, 1.0 if major else 0.75)
        draw_text(ctx, label, centre + 0.5, row + 4, align="centre")
    font(ctx, NARROW, 9, bold=True)
    label_base = 353
    for x, label in zip(METER_XS, ("IN", "OUT")):
        engraved_text(ctx, label, x + METER_W / 2.0, label_base, LABEL, align="centre", tracking=1.0)
    draw_trim(ctx, label_base)


def draw_trim(ctx, label_base):
    track_cx = FADER_X + 7.5
    top, bottom = trim_row(36.0), trim_row(-36.0)
    # The groove the handle slides in.
    recess_box(ctx, track_cx - 3, top - 5, 6, bottom - top + 11, 3, fill=(0.02, 0.022, 0.026))
    # A dim rail down the middle of the groove.
    rgb(ctx, (1, 1, 1), 0.07)
    ctx.rectangle(track_cx - 0.5, top - 2, 1, bottom - top + 5)
    ctx.fill()
    # Scale: a tick every 6 dB, a number every 12 dB.
    font(ctx, NARROW, 8.5)
    tick_x = FADER_X + HANDLE_W + 2
    for step in range(13):
        db = 36.0 - 6.0 * step
        row = trim_row(db)
        major = step % 2 == 0
        colour = ACCENT if db == 0 else SCALE_TEXT
        rgb(ctx, colour, 0.95 if major else 0.6)
        ctx.rectangle(tick_x, row, 5 if major else 3, 1)
        ctx.fill()
        # Short guide ticks on the track's left side too.
        ctx.rectangle(FADER_X - 3, row, 3 if major else 2, 1)
        ctx.fill()
        if major:
            label = "0" if db == 0 else "%+d" % db
            rgb(ctx, colour, 1.0)
            draw_text(ctx, label, 217, row + 4, align="right")
    font(ctx, NARROW, 9, bold=True)
    engraved_text(ctx, "TRIM", track_cx + 1, label_base, LABEL, align="centre", tracking=1.0)
    font(ctx, NARROW, 7.5)
    engraved_text(ctx, "dB", 214, label_base, LABEL_DIM, align="centre")
    engraved_text(ctx, "dB", (METER_XS[0] + METER_W + METER_XS[1]) / 2.0 + 0.5, label_base, LABEL_DIM, align="centre")


def draw_button_plate(ctx, rect, label, lit):
    """A small pill button with its label; lit draws the glowing label over it."""
    left, top, right, bottom = rect
    x, y, w, h = left + 2, top + 1, right - left - 4, 18
    if not lit:
        bevel_box(ctx, x, y, w, h, 4, (0.22, 0.235, 0.255), (0.15, 0.16, 0.175), light=0.10)
    font(ctx, NARROW, 9.5, bold=True)
    cx, base = x + w / 2.0, y + 12.5
    if lit:
        for spread, alpha in ((2.0, 0.10), (1.0, 0.18)):
            rgb(ctx, ACCENT, alpha)
            for dx, dy in ((-spread, 0), (spread, 0), (0, -spread), (0, spread)):
                draw_text(ctx, label, cx + dx, base + dy, align="centre", tracking=1.4)
        rgb(ctx, mix(ACCENT, (1, 1, 1), 0.45))
        draw_text(ctx, label, cx, base, align="centre", tracking=1.4)
    else:
        engraved_text(ctx, label, cx, base, LABEL, align="centre", tracking=1.4)


def grain_surface(w, h, seed, strength=3):
    """Translucent grey noise: each pixel a little lighter or darker than the paint."""
    rng = random.Random(seed)
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    stride = surface.get_stride()
    data = surface.get_data()
    for y in range(h):
        row = bytearray(stride)
        for x in range(w):
            v = rng.randint(-strength, strength)
            if v > 0:  # premultiplied white at alpha v
                row[4 * x : 4 * x + 4] = bytes((v, v, v, v))
            elif v < 0:  # black at alpha -v
                row[4 * x + 3] = -v
        data[y * stride : (y + 1) * stride] = bytes(row)
    surface.mark_dirty()
    return surface


def make_background():
    surface, ctx = new_surface(EDITOR_W, EDITOR_H)
    ctx.set_source(vertical_gradient(0, EDITOR_H, [(0, PANEL_TOP, 1), (1, PANEL_BOTTOM, 1)]))
    ctx.paint()
    # A soft vignette keeps the eye on the controls.
    g = cairo.RadialGradient(EDITOR_W / 2, EDITOR_H * 0.45, 60, EDITOR_W / 2, EDITOR_H * 0.45, 300)
    g.add_color_stop_rgba(0, 0, 0, 0, 0)
    g.add_color_stop_rgba(1, 0, 0, 0, 0.35)
    ctx.set_source(g)
    ctx.paint()
    # The panel's outer bevel.
    ctx.set_line_width(1)
    rgb(ctx, (1, 1, 1), 0.06)
    ctx.move_to(0, 0.5)
    ctx.line_to(EDITOR_W, 0.5)
    ctx.move_to(0.5, 0)
    ctx.line_to(0.5, EDITOR_H)
    ctx.stroke()
    rgb(ctx, (0, 0, 0), 0.6)
    ctx.move_to(0, EDITOR_H - 0.5)
    ctx.line_to(EDITOR_W, EDITOR_H - 0.5)
    ctx.move_to(EDITOR_W - 0.5, 0)
    ctx.line_to(EDITOR_W - 0.5, EDITOR_H)
    ctx.stroke()
    for label, origin, text_rect in KNOBS:
        draw_knob_well(ctx, label, origin, text_rect)
    draw_meter_panel(ctx)
    draw_grovane_logo(ctx, 155, 382, 15)
    draw_button_plate(ctx, RESET_RECT, "RESET", lit=False)
    draw_button_plate(ctx, (ABOUT_RECT[0], ABOUT_RECT[1], ABOUT_RECT[2], ABOUT_RECT[1] + BUTTON_H), "ABOUT", lit=False)
    # A faint grain over everything gives the paint its matte look (seeded: always the
    # same grain).
    ctx.set_source_surface(grain_surface(EDITOR_W, EDITOR_H, 0x6772766E), 0, 0)
    ctx.paint()
    return surface


# ------------------------------------------------------------------------------ knob


def draw_knob_frame(ctx, oy, position):
    """One filmstrip frame at rows oy..oy+87 for a normalised position 0..1."""
    cx, cy = KNOB_CX, oy + KNOB_CY
    half = math.radians(KNOB_SWEEP / 2)
    seg_angle = math.radians(KNOB_SWEEP) / RING_SEGMENTS
    mid = (RING_INNER + RING_OUTER) / 2.0
    gap = seg_angle - RING_SEGMENT_WIDTH / mid
    lit_amount = position * RING_SEGMENTS
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    # Ring: unlit segments first, then each segment's light by how far the knob covers it.
    for i in range(RING_SEGMENTS):
        a0 = -half + i * seg_angle + gap / 2
        a1 = a0 + seg_angle - gap
        # cairo angles run clockwise from +x; ours from straight up.
        s0, s1 = a0 - math.pi / 2, a1 - math.pi / 2
        mid = (RING_INNER + RING_OUTER) / 2.0
        ctx.set_line_width(RING_OUTER - RING_INNER)
        ctx.arc(cx, cy, mid, s0, s1)
        rgb(ctx, (0.16, 0.175, 0.195))
        ctx.stroke()
        level = max(0.0, min(1.0, lit_amount - i))
        if level > 0.0:
            ctx.set_line_width(RING_OUTER - RING_INNER + 3.0)
            ctx.arc(cx, cy, mid, s0 - 0.02, s1 + 0.02)
            rgb(ctx, ACCENT, 0.16 * level)
            ctx.stroke()
            ctx.set_line_width(RING_OUTER - RING_INNER)
            ctx.arc(cx, cy, mid, s0, s1)
            rgb(ctx, mix((0.16, 0.175, 0.195), ACCENT, level))
            ctx.stroke()
            ctx.set_line_width(1.2)
            ctx.arc(cx, cy, mid + 0.3, s0 + 0.01, s1 - 0.01)
            rgb(ctx, (1, 1, 1), 0.35 * level)
            ctx.stroke()
    # Cap shadow.
    g = cairo.RadialGradient(cx, cy + 2.5, CAP_RADIUS - 3, cx, cy + 2.5, CAP_RADIUS + 3.5)
    g.add_color_stop_rgba(0, 0, 0, 0, 0.7)
    g.add_color_stop_rgba(1, 0, 0, 0, 0)
    ctx.arc(cx, cy + 2.5, CAP_RADIUS + 3.5, 0, 2 * math.pi)
    ctx.set_source(g)
    ctx.fill()
    # Cap body: a matte skirt lit from above.
    ctx.arc(cx, cy, CAP_RADIUS, 0, 2 * math.pi)
    ctx.set_source(vertical_gradient(cy - CAP_RADIUS, cy + CAP_RADIUS, [(0, (0.34, 0.36, 0.39), 1), (1, (0.10, 0.11, 0.12), 1)]))
    ctx.fill()
    # Grip flutes around the skirt turn with the knob.
    angle = -half + position * math.radians(KNOB_SWEEP)
    ctx.set_line_width(1.0)
    for k in range(30):
        a = angle + k * 2 * math.pi / 30 - math.pi / 2
        ux, uy = math.cos(a), math.sin(a)
        shade = 0.5 - 0.5 * uy  # lighter on the upper half
        rgb(ctx, (0, 0, 0), 0.28 + 0.1 * (1 - shade))
        ctx.move_to(cx + ux * (CAP_RADIUS - 3.2), cy + uy * (CAP_RADIUS - 3.2))
        ctx.line_to(cx + ux * (CAP_RADIUS - 0.3), cy + uy * (CAP_RADIUS - 0.3))
        ctx.stroke()
    # Top face: slightly dished.
    face = CAP_RADIUS - 4.0
    ctx.arc(cx, cy, face, 0, 2 * math.pi)
    ctx.set_source(vertical_gradient(cy - face, cy + face, [(0, (0.17, 0.18, 0.20), 1), (1, (0.27, 0.285, 0.31), 1)]))
    ctx.fill()
    ctx.arc(cx, cy, face, 0, 2 * math.pi)
    ctx.set_line_width(1.0)
    ctx.set_source(vertical_gradient(cy - face, cy + face, [(0, (0, 0, 0), 0.45), (1, (1, 1, 1), 0.25)]))
    ctx.stroke()
    ctx.arc(cx, cy, CAP_RADIUS - 0.5, 0, 2 * math.pi)
    ctx.set_source(vertical_gradient(cy - CAP_RADIUS, cy + CAP_RADIUS, [(0, (1, 1, 1), 0.30), (0.5, (1, 1, 1), 0.0), (1, (0, 0, 0), 0.5)]))
    ctx.stroke()
    # Pointer line.
    ux, uy = math.sin(angle), -math.cos(angle)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(2.2)
    rgb(ctx, (0, 0, 0), 0.5)
    ctx.move_to(cx + ux * 6.5, cy + uy * 6.5 + 0.8)
    ctx.line_to(cx + ux * (face - 1.5), cy + uy * (face - 1.5) + 0.8)
    ctx.stroke()
    rgb(ctx, (0.93, 0.95, 0.98))
    ctx.move_to(cx + ux * 6.5, cy + uy * 6.5)
    ctx.line_to(cx + ux * (face - 1.5), cy + uy * (face - 1.5))
    ctx.stroke()


def make_knob_strip():
    surface, ctx = new_surface(KNOB_W, KNOB_H * KNOB_FRAMES)
    for frame in range(KNOB_FRAMES):
        oy = frame * KNOB_H
        ctx.save()
        ctx.rectangle(0, oy, KNOB_W, KNOB_H)
        ctx.clip()
        draw_knob_frame(ctx, oy, frame / (KNOB_FRAMES - 1))
        ctx.restore()
    return surface


# --------------------------------------------------------------------- fader handle


def make_fader_handle():
    """15 x 16: a body with a point at the right, aimed at the TRIM scale; row 8 is
    the point's row."""
    surface, ctx = new_surface(HANDLE_W, HANDLE_H)
    mid = HANDLE_POINT_ROW + 0.5

    def outline():
        ctx.move_to(1.0, 1.5)
        ctx.line_to(9.0, 1.5)
        ctx.line_to(14.5, mid)
        ctx.line_to(9.0, 15.0)
        ctx.line_to(1.0, 15.0)
        ctx.close_path()

    outline()
    ctx.set_source(vertical_gradient(1, 15, [(0, (0.78, 0.80, 0.83), 1), (0.5, (0.56, 0.58, 0.62), 1), (1, (0.34, 0.36, 0.39), 1)]))
    ctx.fill_preserve()
    rgb(ctx, (0.02, 0.02, 0.03), 0.9)
    ctx.set_line_width(1.0)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()
    # Grip lines and the accent index line on the pointer's row.
    for y in (4.5, 12.5):
        rgb(ctx, (0, 0, 0), 0.35)
        ctx.rectangle(2.5, y - 0.5, 6, 1)
        ctx.fill()
    rgb(ctx, ACCENT)
    ctx.rectangle(2, HANDLE_POINT_ROW, 11, 1)
    ctx.fill()
    return surface


# ---------------------------------------------------------------------- buttons


def make_two_frame_label(label, rect_w):
    """59 x 42: frame 1 fully transparent, frame 2 the lit label where the background
    paints the unlit one."""
    surface, ctx = new_surface(BUTTON_W, 2 * BUTTON_H)
    ctx.translate(0, BUTTON_H)
    draw_button_plate(ctx, (0, 0, rect_w, BUTTON_H), label, lit=True)
    return surface


# ---------------------------------------------------------------- About overlay


def make_about_overlay():
    surface, ctx = new_surface(EDITOR_W, EDITOR_H)
    # A translucent veil dims the panel around the card; the panel shows through it.
    rgb(ctx, (0.0, 0.0, 0.01), 0.62)
    ctx.paint()
    card = (8, 6, EDITOR_W - 16, EDITOR_H - 12)
    for grow, alpha in ((4, 0.10), (2, 0.18)):
        rounded_rect(ctx, card[0] - grow, card[1] - grow, card[2] + 2 * grow, card[3] + 2 * grow, 9 + grow)
        rgb(ctx, (0, 0, 0), alpha)
        ctx.fill()
    rounded_rect(ctx, card[0] + 0.5, card[1] + 0.5, card[2] - 1, card[3] - 1, 9)
    ctx.set_source(vertical_gradient(card[1], card[1] + card[3], [(0, (0.135, 0.145, 0.16), 1), (1, (0.075, 0.08, 0.09), 1)]))
    ctx.fill_preserve()
    rgb(ctx, ACCENT, 0.45)
    ctx.set_line_width(1)
    ctx.stroke()
    rounded_rect(ctx, card[0] + 1.5, card[1] + 1.5, card[2] - 3, card[3] - 3, 8)
    ctx.set_source(vertical_gradient(card[1], card[1] + 60, [(0, (1, 1, 1), 0.08), (1, (1, 1, 1), 0)]))
    ctx.stroke()

    draw_grovane_logo(ctx, EDITOR_W / 2, 38, 17)

    # The text panel behind the About text (from y 75) and the site link (y 243).
    recess_box(ctx, 18, 68, EDITOR_W - 36, 202, 6, fill=(0.035, 0.039, 0.045))
    rgb(ctx, ACCENT, 0.55)
    ctx.rectangle(EDITOR_W / 2 - 16, 234, 32, 1)
    ctx.fill()

    font(ctx, NARROW, 8.5, bold=True)
    engraved_text(ctx, "FOLLOW US", EDITOR_W / 2, 286, LABEL_DIM, align="centre", tracking=2.0)

    rgb(ctx, (1, 1, 1), 0.06)
    ctx.rectangle(30, 339, EDITOR_W - 60, 1)
    ctx.fill()
    draw_tessaly_logo(ctx, EDITOR_W / 2, 368)
    font(ctx, SANS, 8.5)
    rgb(ctx, LABEL_DIM, 0.85)
    draw_text(ctx, "click anywhere to close", EDITOR_W / 2, 414, align="centre")
    return surface


# -------------------------------------------------------------------- link icons


def icon_base(w, h):
    surface, ctx = new_surface(w, h)
    cx, cy, r = w / 2.0, h / 2.0, min(w, h) / 2.0 - 1.0
    ctx.arc(cx, cy + 0.8, r + 0.6, 0, 2 * math.pi)
    rgb(ctx, (0, 0, 0), 0.45)
    ctx.fill()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_source(vertical_gradient(cy - r, cy + r, [(0, (0.24, 0.255, 0.28), 1), (1, (0.12, 0.13, 0.145), 1)]))
    ctx.fill()
    ctx.arc(cx, cy, r - 0.5, 0, 2 * math.pi)
    rgb(ctx, ACCENT, 0.55)
    ctx.set_line_width(1)
    ctx.stroke()
    ctx.arc(cx, cy, r - 1.5, 0, 2 * math.pi)
    ctx.set_source(vertical_gradient(cy - r, cy + r, [(0, (1, 1, 1), 0.16), (0.5, (1, 1, 1), 0), (1, (1, 1, 1), 0)]))
    ctx.stroke()
    return surface, ctx, cx, cy


def glyph_colour(ctx):
    rgb(ctx, (0.90, 0.93, 0.97))


def make_video_icon():
    """A play mark in a rounded screen."""
    surface, ctx, cx, cy = icon_base(35, 34)
    rounded_rect(ctx, cx - 9.5, cy - 6.5, 19, 13, 3.5)
    rgb(ctx, ACCENT)
    ctx.fill()
    ctx.move_to(cx - 2.8, cy - 3.8)
    ctx.line_to(cx + 4.2, cy)
    ctx.line_to(cx - 2.8, cy + 3.8)
    ctx.close_path()
    glyph_colour(ctx)
    ctx.fill()
    return surface


def make_people_icon():
    """First social site: two heads and shoulders, one behind the other."""
    surface, ctx, cx, cy = icon_base(34, 34)
    for dx, colour, scale in ((4.5, mix(ACCENT, (0, 0, 0), 0.15), 0.85), (-2.0, (0.90, 0.93, 0.97), 1.0)):
        hx = cx + dx
        ctx.arc(hx, cy - 4.0 * scale, 3.6 * scale, 0, 2 * math.pi)
        rgb(ctx, colour)
        ctx.fill()
        ctx.save()
        ctx.arc(cx, cy, 12.0, 0, 2 * math.pi)
        ctx.clip()
        ctx.move_to(hx - 7.0 * scale, cy + 8.5)
        ctx.curve_to(hx - 7.0 * scale, cy + 1.0, hx + 7.0 * scale, cy + 1.0, hx + 7.0 * scale, cy + 8.5)
        ctx.close_path()
        ctx.fill()
        ctx.restore()
    return surface


def make_bubble_icon():
    """Second social site: a speech bubble with three dots."""
    surface, ctx, cx, cy = icon_base(34, 34)
    rounded_rect(ctx, cx - 9.0, cy - 7.5, 18, 12.5, 5)
    ctx.move_to(cx - 4.0, cy + 4.0)
    ctx.line_to(cx - 6.5, cy + 9.0)
    ctx.line_to(cx + 0.5, cy + 4.0)
    ctx.close_path()
    glyph_colour(ctx)
    ctx.fill()
    for dx in (-4.5, 0.0, 4.5):
        ctx.arc(cx + dx, cy - 1.2, 1.4, 0, 2 * math.pi)
        rgb(ctx, ACCENT)
        ctx.fill()
    return surface


# ----------------------------------------------------------------------------- main

# File names as the editor's loader knows them, with the resource IDs of the script.
IMAGES = (
    (101, "BG.png", make_background),
    (102, "knobBig2.png", make_knob_strip),
    (103, "cursor.png", make_fader_handle),
    (104, "about.png", lambda: make_two_frame_label("ABOUT", ABOUT_RECT[2] - ABOUT_RECT[0])),
    (105, "aboutBG2.png", make_about_overlay),
    (106, "reset.png", lambda: make_two_frame_label("RESET", RESET_RECT[2] - RESET_RECT[0])),
    (107, "youtube.png", make_video_icon),
    (108, "twitter.png", make_bubble_icon),
    (109, "facebook.png", make_people_icon),
)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = argv[1] if len(argv) > 1 else os.path.join(here, "..", "..", "effect", "resources", "img")
    os.makedirs(out_dir, exist_ok=True)
    for resource_id, name, make in IMAGES:
        surface = make()
        size = pngfile.write_surface(surface, os.path.join(out_dir, name))
        print("%d %-14s %3d x %-5d %7d bytes" % (resource_id, name, surface.get_width(), surface.get_height(), size))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
