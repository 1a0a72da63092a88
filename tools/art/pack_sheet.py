#!/usr/bin/env python3
"""Packs frame PNGs into one sprite-sheet texture plus its property list (format 2).

Shelf packing, tallest frames first, with one pixel of transparent padding around every
frame so that filtering never bleeds a neighbour in. The texture is not forced to a
power of two. Rectangles in the property list are in pixels of the texture.
"""

import math
import os
import sys
from xml.sax.saxutils import escape

from PIL import Image

PAD = 1


def shelf_pack(sizes, pad=PAD):
    """sizes: {name: (w, h)} -> ({name: (x, y)}, W, H)."""
    area = sum((w + pad) * (h + pad) for w, h in sizes.values())
    widest = max(w for w, _ in sizes.values()) + 2 * pad
    best = None
    # Try a few widths around the square and keep the smallest texture.
    side = max(widest, int(math.sqrt(area) * 0.9))
    for width in sorted({max(widest, int(side * f)) for f in (0.8, 0.9, 1.0, 1.1, 1.25, 1.5)}):
        pos, x, y, shelf_h, used_w = {}, pad, pad, 0, 0
        order = sorted(sizes, key=lambda n: (-sizes[n][1], -sizes[n][0], n))
        for n in order:
            w, h = sizes[n]
            if x + w + pad > width:
                x, y, shelf_h = pad, y + shelf_h + pad, 0
            pos[n] = (x, y)
            x += w + pad
            shelf_h = max(shelf_h, h)
            used_w = max(used_w, x)
        total_h = y + shelf_h + pad
        cand = (used_w * total_h, used_w, total_h, pos)
        if best is None or cand[0] < best[0]:
            best = cand
    _, W, H, pos = best
    return pos, W, H


def plist_text(rects, W, H, texture):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
           '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', '<dict>', '    <key>frames</key>', '    <dict>']
    for name in sorted(rects):
        x, y, w, h = rects[name]
        out += [f'        <key>{escape(name)}</key>', '        <dict>',
                '            <key>frame</key>', f'            <string>{{{{{x},{y}}},{{{w},{h}}}}}</string>',
                '            <key>offset</key>', '            <string>{0,0}</string>',
                '            <key>rotated</key>', '            <false/>',
                '            <key>sourceColorRect</key>',
                f'            <string>{{{{0,0}},{{{w},{h}}}}}</string>',
                '            <key>sourceSize</key>', f'            <string>{{{w},{h}}}</string>',
                '        </dict>']
    out += ['    </dict>', '    <key>metadata</key>', '    <dict>',
            '        <key>format</key>', '        <integer>2</integer>',
            '        <key>realTextureFileName</key>', f'        <string>{escape(texture)}</string>',
            '        <key>size</key>', f'        <string>{{{W},{H}}}</string>',
            '        <key>textureFileName</key>', f'        <string>{escape(texture)}</string>',
            '    </dict>', '</dict>', '</plist>', '']
    return "\n".join(out)


def pack(frames, png_out, plist_out):
    """frames: {frame name: path of its PNG}. Writes the texture and the property list."""
    images = {n: Image.open(p).convert("RGBA") for n, p in frames.items()}
    pos, W, H = shelf_pack({n: im.size for n, im in images.items()})
    sheet = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    rects = {}
    for n, im in images.items():
        x, y = pos[n]
        sheet.paste(im, (x, y))
        rects[n] = (x, y, im.size[0], im.size[1])
    os.makedirs(os.path.dirname(png_out), exist_ok=True)
    sheet.save(png_out, optimize=False, compress_level=6)
    with open(plist_out, "w", encoding="utf-8") as f:
        f.write(plist_text(rects, W, H, os.path.basename(png_out)))
    return W, H


def main(argv):
    """pack_sheet.py OUT.png OUT.plist frame1.png [frame2.png ...] (names are base names)."""
    if len(argv) < 4:
        print(main.__doc__, file=sys.stderr)
        return 2
    frames = {os.path.basename(p): p for p in argv[3:]}
    W, H = pack(frames, argv[1], argv[2])
    print(f"{argv[1]}: {len(frames)} frames, {W}x{H}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
