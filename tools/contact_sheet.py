#!/usr/bin/env python3
"""Draws every picture and sprite-sheet frame of one art density on one labelled sheet.

    contact_sheet.py RES_DIR DENSITY OUT.png      e.g. build/dev/res image out.png

RES_DIR/DENSITY holds the built art (image or imagehd). Single pictures are shown by
folder; each sheet's frames are cut out of its texture by its property list. Every
thumbnail stands on a checker so that transparency shows, with its name and its size in
pixels under it.
"""

import os
import re
import sys

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "art"))
from sheet_plist import read_plist  # noqa: E402

CELL = 132
THUMB = 112
LABEL_H = 26
COLS = 12
MARGIN = 10
HEADER_H = 26


def font(size, bold=False):
    name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
    for folder in ("/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu"):
        path = os.path.join(folder, name)
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


def checker(w, h, step=8):
    im = Image.new("RGB", (w, h), (236, 236, 240))
    d = ImageDraw.Draw(im)
    for y in range(0, h, step):
        for x in range((y // step) % 2 * step, w, 2 * step):
            d.rectangle([x, y, x + step - 1, y + step - 1], fill=(214, 214, 222))
    return im


def collect(root):
    """Groups of (title, [(label, image)])."""
    groups = []
    sheets, singles = [], {}
    for dirpath, _, files in os.walk(root):
        for fn in sorted(files):
            path = os.path.join(dirpath, fn)
            rel = os.path.relpath(path, root)
            if fn.endswith(".plist"):
                sheets.append(rel)
            elif fn.endswith(".png"):
                singles.setdefault(os.path.dirname(rel) or ".", []).append(rel)
    textures = set()
    for rel in sorted(sheets):
        frames, texture, _, _ = read_plist(os.path.join(root, rel))
        tex_rel = os.path.join(os.path.dirname(rel), texture)
        textures.add(tex_rel)
        tex = Image.open(os.path.join(root, tex_rel)).convert("RGBA")
        items = [(name, tex.crop((x, y, x + w, y + h)))
                 for name, (x, y, w, h) in sorted(frames.items(), key=lambda kv: natural(kv[0]))]
        groups.append((f"sheet {rel} ({tex.size[0]}x{tex.size[1]}, {len(frames)} frames)", items))
    for folder in sorted(singles):
        items = [(os.path.basename(r), Image.open(os.path.join(root, r)).convert("RGBA"))
                 for r in sorted(singles[folder], key=natural) if r not in textures]
        if items:
            groups.append((f"{folder}/", items))
    return groups


def natural(s):
    return [int(t) if t.isdigit() else t for t in re.split(r"(\d+)", s)]


def draw(groups, title):
    f_label, f_head = font(10), font(14, True)
    height = MARGIN + HEADER_H
    for _, items in groups:
        rows = (len(items) + COLS - 1) // COLS
        height += HEADER_H + rows * (CELL + LABEL_H - 10) + MARGIN
    width = MARGIN * 2 + COLS * CELL
    sheet = Image.new("RGB", (width, height), (250, 250, 252))
    d = ImageDraw.Draw(sheet)
    d.text((MARGIN, MARGIN), title, fill=(40, 30, 60), font=f_head)
    y = MARGIN + HEADER_H
    for head, items in groups:
        d.text((MARGIN, y + 4), head, fill=(120, 40, 90), font=f_head)
        y += HEADER_H
        for i, (name, im) in enumerate(items):
            cx = MARGIN + (i % COLS) * CELL
            cy = y + (i // COLS) * (CELL + LABEL_H - 10)
            w, h = im.size
            # Shrink big pictures to fit; blow small ones up (whole steps, at most 2x).
            s = min(THUMB / max(w, 1), THUMB / max(h, 1))
            s = s if s < 1 else float(min(2, int(s)))
            tw, th = max(1, int(w * s)), max(1, int(h * s))
            if w <= 4 or h <= 4:  # stretch slivers so they can be seen
                tw, th = max(tw, 12), max(th, 12)
            thumb = im.resize((tw, th), Image.NEAREST if s >= 1 else Image.LANCZOS)
            bx, by = cx + (CELL - THUMB) // 2, cy
            bg = checker(THUMB, THUMB)
            bg.paste(thumb, ((THUMB - tw) // 2, (THUMB - th) // 2), thumb)
            sheet.paste(bg, (bx, by))
            d.rectangle([bx - 1, by - 1, bx + THUMB, by + THUMB], outline=(200, 200, 210))
            d.text((cx + CELL // 2, by + THUMB + 3), name, fill=(20, 20, 30), font=f_label,
                   anchor="ma")
            d.text((cx + CELL // 2, by + THUMB + 14), f"{w}x{h}", fill=(120, 120, 130),
                   font=f_label, anchor="ma")
        rows = (len(items) + COLS - 1) // COLS
        y += rows * (CELL + LABEL_H - 10) + MARGIN
    return sheet


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    res, density, out = argv[1], argv[2], argv[3]
    root = os.path.join(res, density)
    if not os.path.isdir(root):
        print(f"contact_sheet: no art folder {root}", file=sys.stderr)
        return 1
    groups = collect(root)
    n = sum(len(items) for _, items in groups)
    sheet = draw(groups, f"{density}: {n} pictures and frames")
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    sheet.save(out)
    print(f"contact_sheet: {out} ({n} pictures and frames)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
