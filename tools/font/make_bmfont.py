#!/usr/bin/env python3
"""Makes the multiplier badge's bitmap font: bold outlined digits (and "x") rendered from a TTF,
packed on one page, described in the AngelCode text .fnt format.

    make_bmfont.py --font FILE.ttf --out-sd DIR --out-hd DIR [--name multiple_20]

DIR/NAME.fnt and DIR/NAME.png are written for both densities; the hd page has exactly twice
the pixels of the sd page and its .fnt gives every measure in hd pixels (twice the sd ones, up
to rounding), as the engine divides .fnt measures by the content scale factor.
"""

import argparse
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

CHARS = "0123456789xX+.,"
FONT_SIZE = 22  # digits come out about 16 px tall, with outline and shadow about 22 px
OUTLINE = 2  # points of dark outline around each glyph
BOLDEN = 0.6  # points of extra stroke in the fill colour (the face has no bold cut)
SHADOW = 1  # points the shadow falls below the glyph
GAP = 1  # pixels of empty space between packed glyphs against bleeding
PAGE_WIDTH = 128  # sd page width in pixels

FILL_TOP = (255, 248, 170)
FILL_BOTTOM = (255, 176, 20)
OUTLINE_COLOUR = (110, 40, 10, 255)
SHADOW_COLOUR = (40, 10, 0, 150)


class Glyph:
    """One rendered character: its picture and its metrics in pixels at one scale."""

    def __init__(self, char, font, scale):
        self.char = char
        outline = OUTLINE * scale
        bold = max(1, round(BOLDEN * scale))
        shadow = SHADOW * scale
        stroke = outline + bold
        left, top, right, bottom = font.getbbox(char, anchor="ls", stroke_width=stroke)
        # The picture starts at the pen and the pen moves past all of it, so no glyph reaches
        # outside the label's box (the outline gives the spacing).
        self.xoffset = 0
        self.top = top  # relative to the baseline (negative: above it)
        self.width = right - left
        self.height = bottom - top + shadow
        self.xadvance = max(self.width, math.ceil(font.getlength(char)) + 2 * outline)
        self.image = self._render(char, font, stroke, bold, shadow, -left, -top)

    def _render(self, char, font, stroke, bold, shadow, ox, oy):
        size = (max(self.width, 1), max(self.height, 1))
        picture = Image.new("RGBA", size, (0, 0, 0, 0))
        draw = ImageDraw.Draw(picture)
        draw.text((ox, oy + shadow), char, font=font, anchor="ls", fill=SHADOW_COLOUR,
                  stroke_width=stroke, stroke_fill=SHADOW_COLOUR)
        draw.text((ox, oy), char, font=font, anchor="ls", fill=OUTLINE_COLOUR,
                  stroke_width=stroke, stroke_fill=OUTLINE_COLOUR)
        mask = Image.new("L", size, 0)
        ImageDraw.Draw(mask).text((ox, oy), char, font=font, anchor="ls", fill=255,
                                  stroke_width=bold, stroke_fill=255)
        picture.paste(_gradient(size), (0, 0), mask)
        return picture


def _gradient(size):
    """Vertical light-to-warm gradient of the glyph fill."""
    w, h = size
    column = Image.new("RGBA", (1, h))
    for y in range(h):
        t = y / max(h - 1, 1)
        column.putpixel((0, y), tuple(round(a + (b - a) * t) for a, b in zip(FILL_TOP, FILL_BOTTOM))
                        + (255,))
    return column.resize((w, h))


def shelf_pack(sizes, page_width):
    """Places boxes (w, h) left to right in rows, tallest first; returns positions and height."""
    order = sorted(range(len(sizes)), key=lambda i: -sizes[i][1])
    positions = [None] * len(sizes)
    x = y = row = GAP
    row_height = 0
    for i in order:
        w, h = sizes[i]
        if x + w + GAP > page_width:
            x, y = GAP, y + row_height + GAP
            row_height = 0
        positions[i] = (x, y)
        x += w + GAP
        row_height = max(row_height, h)
        row = y + row_height
    return positions, row + GAP


def write_fnt(path, face, scale, glyphs, positions, page_size, page_file, ascent, descent):
    line_height = ascent + descent + 2 * OUTLINE * scale
    base = ascent + OUTLINE * scale
    lines = [
        f'info face="{face}" size={FONT_SIZE * scale} bold=1 italic=0 charset="" unicode=1 '
        f"stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing={GAP},{GAP} outline={OUTLINE * scale}",
        f"common lineHeight={line_height} base={base} scaleW={page_size[0]} scaleH={page_size[1]} "
        "pages=1 packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0",
        f'page id=0 file="{page_file}"',
        f"chars count={len(glyphs) + 1}",
    ]
    space = math.ceil(glyphs[0].xadvance * 0.6)
    lines.append(f"char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance={space} "
                 "page=0 chnl=15")
    for g, (x, y) in zip(glyphs, positions):
        lines.append(
            f"char id={ord(g.char)} x={x} y={y} width={g.width} height={g.height} "
            f"xoffset={g.xoffset} yoffset={base + g.top} xadvance={g.xadvance} page=0 chnl=15")
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(tmp, path)


def save_png(picture, path):
    tmp = path + ".tmp"
    picture.save(tmp, format="PNG")
    os.replace(tmp, path)


def render_density(font_path, scale, cells, page_size):
    font = ImageFont.truetype(font_path, FONT_SIZE * scale, index=0)
    glyphs = [Glyph(c, font, scale) for c in CHARS]
    positions = [(x * scale, y * scale) for x, y in cells]
    page = Image.new("RGBA", (page_size[0] * scale, page_size[1] * scale), (0, 0, 0, 0))
    for g, pos in zip(glyphs, positions):
        page.alpha_composite(g.image, pos)
    ascent, descent = font.getmetrics()
    return font, glyphs, positions, page, ascent, descent


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--font", required=True)
    parser.add_argument("--out-sd", required=True)
    parser.add_argument("--out-hd", required=True)
    parser.add_argument("--name", default="multiple_20")
    args = parser.parse_args()

    # One layout for both densities: each sd cell is big enough for the sd glyph and for half
    # the hd glyph, so the hd page is the sd layout doubled.
    sd_font = ImageFont.truetype(args.font, FONT_SIZE, index=0)
    hd_font = ImageFont.truetype(args.font, FONT_SIZE * 2, index=0)
    sizes = []
    for c in CHARS:
        sd, hd = Glyph(c, sd_font, 1), Glyph(c, hd_font, 2)
        sizes.append((max(sd.width, math.ceil(hd.width / 2)),
                      max(sd.height, math.ceil(hd.height / 2))))
    cells, height = shelf_pack(sizes, PAGE_WIDTH)
    page_size = (PAGE_WIDTH, height)

    page_file = args.name + ".png"
    for scale, out_dir in ((1, args.out_sd), (2, args.out_hd)):
        font, glyphs, positions, page, ascent, descent = render_density(
            args.font, scale, cells, page_size)
        os.makedirs(out_dir, exist_ok=True)
        save_png(page, os.path.join(out_dir, page_file))
        write_fnt(os.path.join(out_dir, args.name + ".fnt"), font.getname()[0], scale, glyphs,
                  positions, page.size, page_file, ascent, descent)
    return 0


if __name__ == "__main__":
    sys.exit(main())
