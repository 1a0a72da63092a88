#!/usr/bin/env python3
"""Quick check of the built art: every name the game asks for exists in both densities,
imagehd is exactly twice image, the fixed sizes hold, and sheet frames lie inside their
texture without overlapping.

    check_art.py build/dev/res
"""

import os
import sys

from PIL import Image

from sheet_plist import read_plist


def rng(fmt, a, b):
    return [fmt % i for i in range(a, b + 1)]


def pairs(folder, *names):
    return [f"{folder}/{n}{s}.png" for n in names for s in ("1", "2")]


PICTURES = (
    ["common/common_board.png"] + pairs("common", "common_option", "common_facebook",
                                        "common_weibo", "common_tutorial")
    + [f"game/{n}.png" for n in ("mode1_background", "mode2_background", "mode1_board",
                                 "mode2_board", "game_timebar", "game_progressbar", "game_clock",
                                 "game_blazing", "game_levelup", "game_score_lvl_bg",
                                 "mode2_score_bg", "mode2_sugar_bg", "mode2_multiple")]
    + pairs("game", "game_pause", "game_hint")
    + ["item/item_background.png", "item/item_coin.png"]
    + [f"item/item{i}_{s}.png" for i in (1, 2, 3) for s in ("on", "off")]
    + pairs("item", "item_add")
    + ["menu/menu_background.png", "menu/menu_title.png", "menu/menu_option_background.png"]
    + rng("menu/menu_ballon%d.png", 1, 3)
    + [f"menu/menu_button{b}_{s}.png" for b in (1, 2, 4) for s in (1, 2)]
    + ["option/option_bg.png", "option/option_panel.png", "option/option_confirm.png"]
    + pairs("option", "option_yes", "option_no", "option_music", "option_sound",
            "option_support", "option_restart", "option_home", "option_tutorial", "option_resume")
    + [f"option/option_{n}{s}m.png" for n in ("music", "sound") for s in ("1", "2")]
    + ["summary/summary_background.png", "summary/summary_award.png"]
    + pairs("summary", "summary_home", "summary_restart", "summary_ranking", "summary_achievement")
    + ["tutorial/tutorial_background.png"] + rng("tutorial/tutorial_%d.png", 1, 4)
    + pairs("tutorial", "tutorial_back", "tutorial_next")
    + rng("story/story1_%d.png", 1, 4))

IMAGES_FRAMES = (
    rng("%d.png", 1, 7) + ["103.png"]
    + ["1-eye-1.png", "1-eye-2.png", "1-tongue.png", "2-eye-1.png", "2-eye-2.png",
       "2-accessory.png", "2-accessory-shin.png", "3-eye-1.png", "3-eye-2.png", "3-eyelip-l.png",
       "3-eyelip-r.png", "4-eye-1.png", "4-eye-2.png", "4-ribbon.png", "5-eye-1.png",
       "5-eye-2.png", "6-eye.png", "7-eye-1.png", "7-eye-2.png", "7-tear-l-1.png",
       "7-tear-l-2.png", "7-tear-r-1.png", "7-tear-r-2.png"]
    + [f"{k}-v{i}.png" for k in range(1, 8) for i in range(1, 5)]
    + rng("103-z%d.png", 1, 4) + rng("103-v%d.png", 1, 4)
    + ["101-z1.png", "101-z2.png", "102-background.png", "102-z1.png", "102-z2.png"]
    + rng("special-v%d.png", 1, 6)
    + ["common_sugar.png", "common_multiple.png", "fire.png", "common_focus.png"])

SHEETS = {
    "game/images": IMAGES_FRAMES,
    "game/combo": rng("combo_%d.png", 0, 9) + ["game_combo.png"],
    "game/special": rng("101-e%d.png", 1, 6) + rng("102-e%d.png", 1, 4) + rng("103-e%d.png", 1, 3),
    "common/background": [],
    "game/level": [],
}

FIXED = {"game/mode1_background.png": (320, 512), "game/mode2_background.png": (320, 512),
         "menu/menu_background.png": (320, 512), "game/game_progressbar.png": (1, None)}
FIXED_FRAMES = {n: (40, 40) for n in rng("%d.png", 1, 7) + ["103.png"]}


def main(argv):
    res = argv[1]
    errors = []
    sizes = {}
    for folder, d in (("image", 1), ("imagehd", 2)):
        for name in PICTURES:
            path = os.path.join(res, folder, name)
            if not os.path.exists(path):
                errors.append(f"{folder}/{name}: missing")
                continue
            sizes[(folder, name)] = Image.open(path).size
        for sheet, names in SHEETS.items():
            frames, texture, fmt, size = read_plist(os.path.join(res, folder, sheet + ".plist"))
            tex = Image.open(os.path.join(res, folder, os.path.dirname(sheet), texture))
            if fmt != 2 or tex.size != size:
                errors.append(f"{folder}/{sheet}: format {fmt}, size {size} vs {tex.size}")
            if not frames:
                errors.append(f"{folder}/{sheet}: no frames")
            for n in names:
                if n not in frames:
                    errors.append(f"{folder}/{sheet}: frame {n} missing")
            rects = list(frames.items())
            for n, (x, y, w, h) in rects:
                sizes[(folder, sheet + ":" + n)] = (w, h)
                if x < 0 or y < 0 or x + w > tex.size[0] or y + h > tex.size[1]:
                    errors.append(f"{folder}/{sheet}: {n} outside the texture")
            for i, (a, (ax, ay, aw, ah)) in enumerate(rects):
                for b, (bx, by, bw, bh) in rects[i + 1:]:
                    if ax < bx + bw + 1 and bx < ax + aw + 1 and ay < by + bh + 1 and by < ay + ah + 1:
                        errors.append(f"{folder}/{sheet}: {a} and {b} closer than 1 pixel")
    for (folder, name), (w, h) in sizes.items():
        if folder != "image":
            continue
        hd = sizes.get(("imagehd", name))
        if hd and hd != (2 * w, 2 * h):
            errors.append(f"{name}: imagehd {hd} is not twice {w}x{h}")
        key = name.split(":")[-1] if ":" in name else name
        want = FIXED_FRAMES.get(key) if ":" in name else FIXED.get(name)
        if want and (want[0] != w or (want[1] is not None and want[1] != h)):
            errors.append(f"{name}: {w}x{h}, want {want}")
    for e in errors:
        print("check_art:", e)
    print(f"check_art: {len(sizes)} pictures and frames, {len(errors)} problems")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
