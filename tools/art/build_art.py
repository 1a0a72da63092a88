#!/usr/bin/env python3
"""Renders the game's pictures and sprite sheets from our SVG sources.

    build_art.py --src assets/art --out build/dev/res --work build/dev/assets/art_work

Writes image/ (1 pixel per point) and imagehd/ (2 pixels per point) under --out. Every
picture is generated as an SVG document (tools/art/*.py, with hand-drawn icons from
assets/art/icons), rendered with rsvg-convert in parallel, and sheet frames are packed
by pack_sheet.py. Unchanged SVGs are not rendered again. The build fails when two creature
colours are too close to tell apart (palette.py).
"""

import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import creatures  # noqa: E402
import cursor  # noqa: E402
import pack_sheet  # noqa: E402
import palette  # noqa: E402
import screens  # noqa: E402
import ui  # noqa: E402

DENSITIES = (("image", 1), ("imagehd", 2))

SHEETS = {
    "game/images": creatures.sheet_images,
    "game/combo": creatures.sheet_combo,
    "game/special": creatures.sheet_special,
    "common/background": screens.sheet_background,
    "game/level": screens.sheet_level,
}


def collect(src):
    ui.load_icons(os.path.join(src, "icons"))
    singles = {}
    singles.update(ui.pictures())
    singles.update(screens.pictures())
    singles.update(cursor.pictures())
    sheets = {name: make() for name, make in SHEETS.items()}
    return singles, sheets


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return False
    except OSError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return True


def render(rsvg, svg, png, w, h):
    os.makedirs(os.path.dirname(png), exist_ok=True)
    tmp = png + ".tmp"
    r = subprocess.run([rsvg, "-w", str(w), "-h", str(h), "-f", "png", "-o", tmp, svg],
                       capture_output=True, text=True)
    if r.returncode != 0:
        return f"{svg}: {r.stderr.strip()}"
    os.replace(tmp, png)
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--src", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--rsvg", default="rsvg-convert")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    a = ap.parse_args()
    t0 = time.time()

    # Kinds that colour-blind players cannot tell apart make the game unplayable for them.
    colors, names = palette.kind_colors()
    problems = palette.shortfalls(colors)
    if problems:
        print(palette.format_table(colors, names), file=sys.stderr)
        for p in problems:
            print("art: creature colours too close:", p, file=sys.stderr)
        return 1

    singles, sheets = collect(a.src)
    items = {}  # key -> (w, h, svg)
    for name, v in singles.items():
        items["pictures/" + name] = v
    for sheet, frames in sheets.items():
        for name, v in frames.items():
            items[f"sheets/{sheet}/{name}"] = v

    jobs = []
    for key, (w, h, svg) in items.items():
        svg_path = os.path.join(a.work, "svg", key[:-4] + ".svg")
        changed = write_if_changed(svg_path, svg)
        for folder, d in DENSITIES:
            png = os.path.join(a.work, folder, key)
            if changed or not os.path.exists(png):
                jobs.append((svg_path, png, int(round(w * d)), int(round(h * d))))

    errors = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        for err in pool.map(lambda j: render(a.rsvg, *j), jobs):
            if err:
                errors.append(err)
    if errors:
        for e in errors:
            print("art: render failed:", e, file=sys.stderr)
        return 1

    for folder, d in DENSITIES:
        out_root = os.path.join(a.out, folder)
        for name in singles:
            dst = os.path.join(out_root, name)
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            shutil.copyfile(os.path.join(a.work, folder, "pictures", name), dst)
        for sheet, frames in sheets.items():
            paths = {n: os.path.join(a.work, folder, "sheets", sheet, n) for n in frames}
            pack_sheet.pack(paths, os.path.join(out_root, sheet + ".png"),
                            os.path.join(out_root, sheet + ".plist"))

    n_frames = sum(len(f) for f in sheets.values())
    print(f"art: {len(singles)} pictures, {len(sheets)} sheets with {n_frames} frames, "
          f"{len(jobs)} renders, {time.time() - t0:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
