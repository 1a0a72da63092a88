"""Full-screen pictures: backgrounds, boards, title, balloons, tutorial pages, the story,
and the free decoration sheets."""

import math

import creatures as cr
import ui
from svgkit import FONT, doc, lin_grad, rad_grad, shade, sparkle_path, star_path, text

W, H = 320, 512
# The cells of the board, in SVG space of a full screen (y down): x -1..319, y 89..409.
CELLS_TOP, CELLS_BOTTOM = 512 - 423, 512 - 103


def cloud(x, y, s=1.0, op=0.9, color="#fff"):
    return (f'<g transform="translate({x} {y}) scale({s})" fill="{color}" opacity="{op}">'
            f'<ellipse cx="0" cy="0" rx="22" ry="10"/><circle cx="-9" cy="-6" r="9"/>'
            f'<circle cx="6" cy="-9" r="11"/><circle cx="17" cy="-3" r="7"/></g>')


def sparkles(points, color="#fff", op=0.85):
    return "".join(f'<path d="{sparkle_path(x, y, r)}" fill="{color}" opacity="{op}"/>'
                   for x, y, r in points)


def lollipop(x, y, s=1.0, c1="#ff5fa8", c2="#fff"):
    return (f'<g transform="translate({x} {y}) scale({s})">'
            f'<rect x="-1.6" y="0" width="3.2" height="34" rx="1.6" fill="#f4e6d0" stroke="#b89a7a" '
            f'stroke-width="0.8"/><circle cx="0" cy="-2" r="12" fill="{c1}" stroke="{shade(c1, 0.6)}" '
            f'stroke-width="1.2"/><path d="M0 -2 m-8 0 a8 8 0 0 1 8 -8 a6 6 0 0 1 6 6 a4 4 0 0 1 -4 4 '
            f'a2 2 0 0 1 -2 -2" fill="none" stroke="{c2}" stroke-width="2.4" stroke-linecap="round"/>'
            f'</g>')


def hills(y, colors, amp=14):
    out = ""
    for i, c in enumerate(colors):
        yy = y + i * 16
        ph = i * 70
        d = f"M0 {yy}"
        for x in range(0, 321, 20):
            d += f" L{x} {yy + amp * math.sin((x + ph) / 48.0):.1f}"
        d += f" L320 {H} L0 {H} Z"
        out += f'<path d="{d}" fill="{c}"/>'
    return out


def stripes(x0, y0, w, h, color, op, step=18, width=7):
    out = f'<g opacity="{op}" fill="{color}">'
    for x in range(int(x0) - int(h), int(x0 + w), step):
        out += f'<path d="M{x} {y0 + h} L{x + h} {y0} L{x + h + width} {y0} L{x + width} {y0 + h} Z"/>'
    return out + "</g>"


# ---------------------------------------------------------------- menu

def menu_background():
    gid, g = lin_grad([(0, "#7fd3ff"), (0.55, "#c8b6ff"), (1, "#ffc4e0")])
    sun, sg = rad_grad([(0, "#fff8c0", 0.9), (1, "#fff8c0", 0)])
    rays = "".join(
        f'<path d="M160 150 L{160 + 420 * math.cos(math.radians(a)):.0f} '
        f'{150 + 420 * math.sin(math.radians(a)):.0f} L{160 + 420 * math.cos(math.radians(a + 9)):.0f} '
        f'{150 + 420 * math.sin(math.radians(a + 9)):.0f} Z" fill="#fff" opacity="0.12"/>'
        for a in range(0, 360, 18))
    body = (f'<defs>{g}{sg}</defs><rect width="{W}" height="{H}" fill="url(#{gid})"/>{rays}'
            f'<circle cx="160" cy="150" r="150" fill="url(#{sun})"/>'
            + cloud(40, 60, 1.1) + cloud(270, 110, 0.9) + cloud(250, 280, 0.8, 0.7)
            + cloud(50, 300, 0.7, 0.6)
            + hills(430, ["#9be37a", "#6fcf5a", "#4db64a"], 10)
            + lollipop(26, 414, 0.9) + lollipop(296, 420, 0.8, "#4fb3ff")
            + cr.creature(1, 60, 458, 0.9, rot=-8) + cr.creature(3, 104, 466, 0.85)
            + cr.creature(5, 176, 464, 0.85, rot=6) + cr.creature(7, 226, 458, 0.9, rot=-4)
            + cr.creature(4, 264, 470, 0.8, rot=10)
            + sparkles([(20, 150, 5), (300, 40, 4), (150, 40, 3), (300, 200, 5), (16, 380, 4)]))
    return doc(W, H, body)


def menu_title():
    w, h = 280, 72
    pid, pg = lin_grad([(0, "#ffd0ea"), (0.5, "#ff5fa8"), (1, "#c0207a")])
    body = (f'<defs>{pg}</defs>'
            f'<ellipse cx="140" cy="42" rx="128" ry="26" fill="#fff" opacity="0.35"/>'
            + text(140, 56, "Zimble", 54, f"url(#{pid})", "#5a0a3a", 7, family=FONT,
                   extra='textLength="196" lengthAdjust="spacingAndGlyphs"')
            + text(140, 56, "Zimble", 54, "none", "#fff", 1.4,
                   extra='textLength="196" lengthAdjust="spacingAndGlyphs" opacity="0.6"')
            + cr.creature(2, 4, 2, 0.85, rot=-12) + cr.creature(6, 242, 0, 0.85, rot=12)
            + sparkles([(60, 10, 6), (226, 62, 5), (120, 6, 4)], "#fff", 1))
    return doc(w, h, body)


def balloon(n):
    """Balloons hang from their string's end: bottom centre (1), bottom left (2), near it (3)."""
    colors = {1: "#ff5a7a", 2: "#4fb3ff", 3: "#ffd23f"}
    c = colors[n]
    gid, g = rad_grad([(0, shade(c, 1.5)), (0.6, c), (1, shade(c, 0.75))], cx=0.35, cy=0.3)
    if n == 1:
        w, h, bx, by, tie = 46, 110, 23, 26, (23, 110)
    elif n == 2:
        w, h, bx, by, tie = 52, 96, 30, 24, (1, 96)
    else:
        w, h, bx, by, tie = 46, 84, 27, 22, (4.6, 75.6)
    s = (f'<defs>{g}</defs><path d="M{bx} {by + 24} Q{(bx + tie[0]) / 2 + 6} {(by + tie[1]) / 2 + 10} '
         f'{tie[0]} {tie[1]}" fill="none" stroke="#8a6a8a" stroke-width="1.2"/>'
         f'<path d="M{bx} {by + 22} l-3 4 l6 0 Z" fill="{shade(c, 0.7)}"/>'
         f'<ellipse cx="{bx}" cy="{by}" rx="19" ry="22.5" fill="url(#{gid})" '
         f'stroke="{shade(c, 0.6)}" stroke-width="1.2"/>'
         f'<ellipse cx="{bx - 7}" cy="{by - 9}" rx="4" ry="7" fill="#fff" opacity="0.6" '
         f'transform="rotate(20 {bx - 7} {by - 9})"/>')
    # A little face so the balloons belong with the creatures.
    s += (f'<circle cx="{bx - 5}" cy="{by + 1}" r="1.8" fill="{cr.INK}"/>'
          f'<circle cx="{bx + 5}" cy="{by + 1}" r="1.8" fill="{cr.INK}"/>'
          f'<path d="M{bx - 4} {by + 7} Q{bx} {by + 10.5} {bx + 4} {by + 7}" fill="none" '
          f'stroke="{cr.INK}" stroke-width="1.3" stroke-linecap="round"/>')
    return w, h, doc(w, h, s)


# ---------------------------------------------------------------- game

def game_background(mode):
    """Full-screen frame with a clear window over the cells, where board and pieces show."""
    if mode == 1:
        top = ("#ff8fb8", "#ff6f7d")
        bottom = ("#ffb36b", "#ff7a3d")
        lace, accent = "#fff2f6", "#ffd23f"
    else:
        top = ("#3a2a8a", "#6a3ad0")
        bottom = ("#5a2ab0", "#2a1a6a")
        lace, accent = "#d6ccff", "#5fe0ff"
    tg, tgd = lin_grad([(0, top[0]), (1, top[1])])
    bg, bgd = lin_grad([(0, bottom[0]), (1, bottom[1])])
    t, b = CELLS_TOP, CELLS_BOTTOM
    # The window's top edge is flat, 1 point below the cells' top, under an icing band that
    # tucks under the time bar: a rim hanging into the window would let pieces coming in from
    # above show between its scallops before they reach the cells.
    top_edge = f"M0 0 L{W} 0 L{W} {t} L0 {t} Z"
    bot_edge = f"M0 {H} L{W} {H} L{W} {b}"
    for x in range(W, 0, -10):
        bot_edge += f" Q{x - 5} {b - 6} {x - 10} {b}"
    bot_edge += " Z"
    body = f'<defs>{tgd}{bgd}</defs>'
    body += f'<path d="{top_edge}" fill="url(#{tg})"/>'
    body += f'<path d="{bot_edge}" fill="url(#{bg})"/>'
    body += f'<g clip-path="none">{stripes(0, 0, W, t - 2, "#fff", 0.08)}</g>'
    body += stripes(0, b + 2, W, H - b - 2, "#fff", 0.07)
    # Icing along the window: a band at the top, scallops at the bottom.
    wave_b = f"M0 {b}"
    for x in range(0, W, 10):
        wave_b += f" Q{x + 5} {b - 6} {x + 10} {b}"
    body += (f'<rect x="0" y="{t - 4}" width="{W}" height="5" fill="{lace}"/>'
             f'<rect x="0" y="{t}" width="{W}" height="1" fill="{shade(top[1], 0.85)}" '
             f'opacity="0.6"/>'
             f'<path d="{wave_b}" fill="none" stroke="{lace}" stroke-width="2.2"/>')
    # The empty groove of the time bar (its frame lies over it, the fill between them).
    groove = "#5a2410" if mode == 1 else "#140c36"
    body += (f'<rect x="3" y="71" width="314" height="12" rx="6" fill="{groove}"/>'
             f'<rect x="5" y="78" width="310" height="4" rx="2" fill="#fff" opacity="0.12"/>')
    if mode == 1:
        body += (cloud(150, 38, 0.7, 0.35) + cloud(60, 30, 0.5, 0.3)
                 + sparkles([(150, 12, 4), (190, 56, 3), (70, 60, 3)], "#fff", 0.8))
        body += hills(476, ["#ffc98a", "#ffa85a"], 6)
        for x in (120, 200):
            body += lollipop(x, 468, 0.55, "#ff5fa8" if x < 160 else "#4fb3ff")
        body += sparkles([(160, 430, 4), (20, 500, 3), (300, 498, 3)], "#fff", 0.7)
    else:
        stars = [(12, 20, 3), (150, 10, 2.5), (178, 56, 3.5), (96, 70, 2.5), (300, 62, 2),
                 (250, 76, 3)]
        body += "".join(f'<path d="{star_path(x, y, r * 1.6, r * 0.7)}" fill="#fff" opacity="0.7"/>'
                        for x, y, r in stars)
        for i, x in enumerate(range(20, 320, 60)):
            body += (f'<path d="M{x} 430 l8 14 l-5 0 l7 14 l-14 -17 l6 0 Z" fill="{accent}" '
                     f'opacity="0.35"/>')
        body += sparkles([(160, 432, 4), (20, 500, 3), (300, 496, 3)], accent, 0.8)
    return doc(W, H, body)


def game_board(mode):
    """The checker of cells behind the pieces: 320 x 336, cells at x -1..319, y 4..324."""
    w, h = 320, 336
    if mode == 1:
        base, light, dark, line = "#fff3e6", "#fff8ef", "#ffe1cc", "#f0c8a8"
    else:
        base, light, dark, line = "#e8e4ff", "#f2efff", "#d6d0fa", "#b8b0e8"
    body = f'<rect x="0" y="0" width="{w}" height="{h}" rx="10" fill="{base}"/>'
    for c in range(8):
        for r in range(8):
            x = -1 + 40 * c
            y = 4 + 40 * (7 - r)
            fill = light if (c + r) % 2 == 0 else dark
            body += (f'<rect x="{x + 1.5}" y="{y + 1.5}" width="37" height="37" rx="7" '
                     f'fill="{fill}" stroke="{line}" stroke-width="0.8"/>')
    return doc(w, h, body)


# ---------------------------------------------------------------- tutorial

def tutorial_background():
    gid, g = lin_grad([(0, "#8fdcff"), (1, "#c8b6ff")])
    body = (f'<defs>{g}</defs><rect width="{W}" height="{H}" fill="url(#{gid})"/>'
            + stripes(0, 0, W, H, "#fff", 0.08, 28, 10)
            + cloud(50, 40, 0.9, 0.7) + cloud(270, 30, 0.7, 0.6)
            # Dark band for the two white text lines.
            + f'<rect x="12" y="340" width="296" height="62" rx="18" fill="#2a1d52" opacity="0.55"/>'
            + hills(470, ["#9be37a", "#6fcf5a"], 6)
            + sparkles([(300, 120, 5), (18, 210, 4), (160, 20, 4)]))
    return doc(W, H, body)


def _page_frame(inner):
    w, h = 280, 240
    return doc(w, h, ui.panel_body(w, h, "#ffb020", ("#fff8ec", "#ffeedd"), 20, 7) + inner)


def _arrow(x1, y1, x2, y2, color="#ff3f8a", width=4):
    ang = math.atan2(y2 - y1, x2 - x1)
    hx, hy = x2 - 8 * math.cos(ang), y2 - 8 * math.sin(ang)
    p1 = (hx + 6 * math.cos(ang + math.pi / 2), hy + 6 * math.sin(ang + math.pi / 2))
    p2 = (hx - 6 * math.cos(ang + math.pi / 2), hy - 6 * math.sin(ang + math.pi / 2))
    return (f'<path d="M{x1} {y1} L{hx:.1f} {hy:.1f}" stroke="{color}" stroke-width="{width}" '
            f'stroke-linecap="round"/><path d="M{x2} {y2} L{p1[0]:.1f} {p1[1]:.1f} '
            f'L{p2[0]:.1f} {p2[1]:.1f} Z" fill="{color}" stroke="{color}" stroke-width="1.5" '
            f'stroke-linejoin="round"/>')


def _cell_grid(x0, y0, cols, rows, size=30):
    s = ""
    for c in range(cols):
        for r in range(rows):
            fill = "#fff4e6" if (c + r) % 2 == 0 else "#ffe4cf"
            s += (f'<rect x="{x0 + c * size + 1}" y="{y0 + r * size + 1}" width="{size - 2}" '
                  f'height="{size - 2}" rx="6" fill="{fill}"/>')
    return s


def _piece(k, x, y, size=30, **kw):
    """A creature whose cell's top-left is (x, y), drawn size points across."""
    return cr.creature(k, x, y, size / 40.0, **kw)


def tutorial_page(n):
    if n == 1:  # swap two pieces to make a line of three
        grid = [[4, 2, 5, 6, 3], [1, 1, 3, 1, 7], [6, 5, 2, 4, 2], [3, 7, 6, 5, 4]]
        s = _cell_grid(65, 30, 5, 4)
        for r, row in enumerate(grid):
            for c, k in enumerate(row):
                s += _piece(k, 65 + c * 30, 30 + r * 30)
        # Swapping the chick with the cat to its right finishes the row of three cats.
        s += (f'<rect x="{65 + 60}" y="60" width="60" height="30" rx="9" fill="none" '
              f'stroke="#ff3f8a" stroke-width="2.5" stroke-dasharray="5 3"/>')
        s += (f'<path d="M140 58 Q155 46 170 58" fill="none" stroke="#ff3f8a" stroke-width="3" '
              f'stroke-linecap="round"/><path d="M172 61 L162 57 L170 51 Z" fill="#ff3f8a"/>'
              f'<path d="M170 93 Q155 105 140 93" fill="none" stroke="#ff3f8a" stroke-width="3" '
              f'stroke-linecap="round"/><path d="M138 90 L148 94 L140 100 Z" fill="#ff3f8a"/>')
        # Result below: the line of three glows and pops.
        s += f'<rect x="45" y="160" width="190" height="58" rx="14" fill="#ffe9f2"/>'
        for i in range(3):
            s += _piece(1, 60 + i * 32, 172, 32)
        s += (f'<rect x="56" y="168" width="102" height="40" rx="12" fill="none" stroke="#ffd23f" '
              f'stroke-width="3"/>')
        s += _arrow(166, 189, 190, 189, "#ff8a24", 3)
        s += sparkles([(212, 182, 9), (222, 200, 5), (200, 198, 4)], "#ffb020", 1)
        return _page_frame(s)
    if n == 2:  # four makes a bomb, L or T a cross, five the golden piece
        s = ""
        rows = [(4, None, 101), (5, None, 103)]
        y = 22
        for count, _, special in rows:
            for i in range(count):
                s += _piece(5 if special == 101 else 3, 22 + i * 26, y, 26)
            s += _arrow(24 + count * 26 + 4, y + 13, 24 + count * 26 + 30, y + 13, "#ff8a24", 3)
            x = 24 + count * 26 + 40
            if special == 101:
                s += (f'<g transform="translate({x} {y - 4}) scale(0.85)">{cr.body_group(5)}'
                      f'{cr.bomb_overlay(1)}</g>')
            else:
                s += f'<g transform="translate({x} {y - 4}) scale(0.85)">{cr.golden_body()}</g>'
            y += 50
        # An L shape of five makes the cross piece.
        lx, ly = 30, 124
        for i in range(3):
            s += _piece(4, lx, ly + i * 26, 26)
        for i in range(1, 3):
            s += _piece(4, lx + i * 26, ly + 52, 26)
        tx, ty = 120, 124
        for i in range(3):
            s += _piece(7, tx + i * 26, ty, 26)
        for i in range(1, 3):
            s += _piece(7, tx + 26, ty + i * 26, 26)
        s += _arrow(206, 164, 222, 164, "#ff8a24", 3)
        s += (f'<g transform="translate(226 146) scale(0.9)">{cr.cross_background()}'
              f'{cr.body_group(4)}{cr.cross_overlay(1)}</g>')
        s += text(58, 222, "L", 14, "#b05a00") + text(160, 222, "T", 14, "#b05a00")
        return _page_frame(s)
    if n == 3:  # Classic: clears fill the time bar, a full bar is the next level
        # The game's bar shows the time left: low at first, clears push it back up.
        s = (f'<rect x="30" y="30" width="220" height="20" rx="10" fill="#7a3a10"/>'
             f'<rect x="33" y="34" width="40" height="12" rx="6" fill="#6ad83a"/>'
             f'<rect x="36" y="35" width="34" height="4" rx="2" fill="#fff" opacity="0.5"/>'
             f'<g transform="translate(14 24)">{ui.clock_group()}</g>')
        s += _arrow(80, 64, 140, 64, "#3fbf4a", 4)
        s += text(160, 70, "+", 22, "#3fbf4a", "#fff", 3)
        for i in range(3):
            s += _piece(2, 70 + i * 34, 100, 34)
        s += sparkles([(80, 96, 6), (160, 140, 5), (120, 92, 4)], "#ffb020", 1)
        s += _arrow(140, 146, 140, 170, "#ff8a24", 3)
        s += (f'<rect x="30" y="176" width="130" height="20" rx="10" fill="#7a3a10"/>'
              f'<rect x="33" y="180" width="124" height="12" rx="6" fill="#6ad83a"/>'
              f'<rect x="36" y="181" width="118" height="4" rx="2" fill="#fff" opacity="0.5"/>'
              f'<g transform="translate(14 170)">{ui.clock_group()}</g>')
        s += _arrow(166, 186, 184, 186, "#ff8a24", 3)
        s += (f'<g transform="translate(188 166) scale(0.36)">'
              + ui.levelup_group() + '</g>')
        return _page_frame(s)
    if n == 4:  # Blitz: quick clears raise the multiplier
        s = ""
        for i in range(4):
            s += _piece(6, 24 + i * 28, 30, 28)
        s += sparkles([(40, 28, 5), (90, 56, 4), (118, 26, 5)], "#ffb020", 1)
        s += _arrow(140, 44, 164, 44, "#ff8a24", 3)
        s += (f'<g transform="translate(170 10)">{ui.multiple_group()}</g>')
        s += text(206, 50, "2", 22, "#ffd23f", "#5a1a00", 4)
        # A piece carrying the multiplier star gives it too.
        s += (f'<g transform="translate(40 110) scale(1.2)">{cr.body_group(5)}{cr.eye_pair(5, 1)}'
              f'<g transform="translate(30 35) scale(0.6) translate(-14 -14)">{cr.multiple_badge()}'
              f'</g></g>')
        s += _arrow(100, 134, 150, 134, "#ff8a24", 3)
        s += (f'<g transform="translate(160 100)">{ui.multiple_group()}</g>')
        s += text(196, 140, "3", 22, "#ffd23f", "#5a1a00", 4)
        # The whole game lasts sixty seconds: clear fast.
        s += (f'<g transform="translate(70 178)">{ui.clock_group()}</g>')
        s += text(140, 206, "60s", 24, "#ff3f8a", "#fff", 3)
        s += ui.icon("bolt", 196, 196, 26, "#ffb020", "#b05a00", 0.6)
        s += ui.icon("bolt", 222, 196, 20, "#ffb020", "#b05a00", 0.6)
        return _page_frame(s)
    raise ValueError(n)


# ---------------------------------------------------------------- story

STORY_SIZES = {1: (300, 88), 2: (300, 96), 3: (300, 128), 4: (300, 96)}


def story_panel(n):
    w, h = STORY_SIZES[n]
    sky = {1: ("#9fe0ff", "#e6f7ff"), 2: ("#5a5a8a", "#9a9ac0"), 3: ("#ffd9a0", "#fff3d6"),
           4: ("#ffb6dc", "#fff0f8")}[n]
    gid, g = lin_grad([(0, sky[0]), (1, sky[1])])
    clip = f"story{n}"
    s = (f'<defs>{g}<clipPath id="{clip}"><rect x="4" y="4" width="{w - 8}" height="{h - 8}" '
         f'rx="10"/></clipPath></defs>'
         f'<rect x="1" y="3" width="{w - 2}" height="{h - 3}" rx="13" fill="#000" opacity="0.25"/>'
         f'<rect x="1" y="1" width="{w - 2}" height="{h - 3}" rx="13" fill="#fff" stroke="#3a2440" '
         f'stroke-width="1.5"/>'
         f'<g clip-path="url(#{clip})"><rect width="{w}" height="{h}" fill="url(#{gid})"/>')
    ground = h - 22
    if n == 1:  # the creatures play in the candy meadow around their big jar of sweets
        s += cloud(60, 22, 0.7) + cloud(240, 18, 0.6)
        s += hills(ground, ["#8fe070"], 4)
        s += (f'<g transform="translate(130 {ground - 38})"><rect x="0" y="6" width="40" height="38" '
              f'rx="8" fill="#e8f6ff" opacity="0.85" stroke="#7ab0d0" stroke-width="1.5"/>'
              f'<rect x="4" y="0" width="32" height="8" rx="3" fill="#ff5fa8"/></g>')
        for i, (x, y) in enumerate(((136, ground - 16), (148, ground - 24), (160, ground - 14))):
            s += f'<g transform="translate({x} {y}) scale(0.3)">{cr.sugar_badge()}</g>'
        s += (cr.creature(1, 40, ground - 34, 0.9, rot=-10) + cr.creature(3, 84, ground - 40, 0.9)
              + cr.creature(5, 190, ground - 38, 0.9, rot=8) + cr.creature(7, 238, ground - 34, 0.9))
        s += sparkles([(120, 20, 5), (200, 30, 4)], "#fff")
    elif n == 2:  # a grumpy storm cloud blows in and snatches the jar
        s += hills(ground, ["#6aa060"], 4)
        s += (f'<g transform="translate(150 30)">{cloud(0, 0, 2.2, 1, "#4a4a6a")}'
              f'<circle cx="-8" cy="-6" r="3" fill="#fff"/><circle cx="14" cy="-8" r="3" fill="#fff"/>'
              f'<circle cx="-7" cy="-5" r="1.5" fill="#000"/><circle cx="13" cy="-7" r="1.5" fill="#000"/>'
              f'<path d="M-10 -14 l6 3 M16 -16 l-6 3" stroke="#000" stroke-width="2"/>'
              f'<path d="M-4 6 Q3 2 10 6" fill="none" stroke="#000" stroke-width="2"/></g>')
        s += (f'<g transform="translate(186 24) rotate(15)"><rect x="0" y="6" width="30" height="28" '
              f'rx="6" fill="#e8f6ff" opacity="0.85" stroke="#7ab0d0" stroke-width="1.5"/>'
              f'<rect x="3" y="0" width="24" height="7" rx="3" fill="#ff5fa8"/>'
              f'<g transform="translate(3 14) scale(0.3)">{cr.sugar_badge()}</g>'
              f'<g transform="translate(12 20) scale(0.3)">{cr.sugar_badge()}</g></g>')
        # The jar's path from the meadow up into the cloud.
        s += (f'<path d="M150 {ground - 6} Q168 {ground - 14} 184 62" fill="none" stroke="#fff" '
              f'stroke-width="2" stroke-dasharray="4 4" opacity="0.8"/>'
              f'<path d="M182 56 L189 64 L179 66 Z" fill="#fff" opacity="0.8"/>')
        s += (f'<path d="M120 56 l-8 14 l6 0 l-6 14 l14 -18 l-6 0 l6 -10 Z" fill="#ffe14a"/>')
        s += (cr.creature(6, 40, ground - 34, 0.9, rot=-6) + cr.creature(2, 84, ground - 36, 0.9, rot=6)
              + cr.creature(7, 238, ground - 36, 0.9))
        for x in (30, 70, 110, 250, 280):
            s += f'<path d="M{x} {40 + x % 30} l-3 8" stroke="#b0c8ff" stroke-width="1.5"/>'
    elif n == 3:  # they line up three in a row and their power bursts upwards
        s += hills(ground, ["#8fe070"], 4)
        for i, k in enumerate((4, 4, 4)):
            s += cr.creature(k, 90 + i * 42, ground - 44, 1.0)
        s += (f'<rect x="86" y="{ground - 48}" width="132" height="46" rx="14" fill="none" '
              f'stroke="#ffd23f" stroke-width="3"/>')
        beam_id, bg = lin_grad([(0, "#fff", 0), (1, "#ffe45c", 0.9)])
        s += (f'<defs>{bg}</defs><path d="M120 {ground - 48} L140 0 L170 0 L190 {ground - 48} Z" '
              f'fill="url(#{beam_id})"/>')
        s += (f'<g transform="translate(150 26)">{cloud(0, 0, 1.6, 0.9, "#6a6a8a")}</g>'
              + sparkles([(150, 22, 10), (120, 36, 6), (182, 30, 7), (100, 16, 4), (204, 14, 5)],
                         "#fff", 1))
        s += cr.creature(5, 24, ground - 36, 0.9, rot=-10) + cr.creature(1, 250, ground - 36, 0.9,
                                                                          rot=10)
    elif n == 4:  # the cloud bursts into sweets and everyone cheers
        s += hills(ground, ["#8fe070"], 4)
        for i, (x, y, r) in enumerate(((40, 14, 20), (90, 34, -30), (140, 10, 50), (200, 28, 10),
                                       (250, 12, -40), (280, 40, 30), (20, 44, 0), (170, 44, -10))):
            s += f'<g transform="translate({x} {y}) rotate({r}) scale(0.35)">{cr.sugar_badge()}</g>'
        s += (cr.creature(1, 30, ground - 40, 0.9, rot=-12) + cr.creature(2, 76, ground - 44, 0.9)
              + cr.creature(3, 122, ground - 46, 0.9, rot=6) + cr.creature(4, 168, ground - 44, 0.9)
              + cr.creature(6, 212, ground - 42, 0.9, rot=-6)
              + cr.creature(7, 256, ground - 40, 0.9, rot=12))
        s += sparkles([(60, 20, 5), (230, 24, 5), (150, 30, 4)], "#fff")
    s += '</g>'
    s += (f'<circle cx="18" cy="16" r="10" fill="#ff5fa8" stroke="#fff" stroke-width="1.5"/>'
          + text(18, 21, str(n), 13, "#fff"))
    return w, h, doc(w, h, s)


# ---------------------------------------------------------------- decorations

def sheet_background():
    f = {}
    for i, s in enumerate((1.0, 0.7), 1):
        f[f"bg_cloud{i}.png"] = (int(60 * s) + 2, int(34 * s) + 2,
                                 doc(int(60 * s) + 2, int(34 * s) + 2,
                                     cloud(30 * s + 1, 24 * s + 1, s)))
    for i, (r, c) in enumerate(((10, "#ffe14a"), (7, "#ff8fc8"), (5, "#ffffff")), 1):
        d = 2 * r + 2
        f[f"bg_star{i}.png"] = (d, d, doc(d, d, f'<path d="{star_path(r + 1, r + 1.5, r, r * 0.45)}" '
                                             f'fill="{c}" stroke="{shade(c, 0.7)}" stroke-width="1"/>'))
    f["bg_sparkle.png"] = (16, 16, doc(16, 16, f'<path d="{sparkle_path(8, 8, 7.5)}" fill="#fff"/>'))
    return f


def sheet_level():
    f = {}
    for i, c in enumerate(("#ffd23f", "#ff5fa8", "#5fe0ff"), 1):
        f[f"level_star{i}.png"] = (24, 24, doc(24, 24, f'<path d="{star_path(12, 12.5, 11, 5)}" '
                                                      f'fill="{c}" stroke="{shade(c, 0.65)}" '
                                                      f'stroke-width="1.2"/>'))
    f["level_sparkle.png"] = (20, 20, doc(20, 20, f'<path d="{sparkle_path(10, 10, 9.5)}" fill="#fff"/>'))
    f["level_ring.png"] = (40, 40, doc(40, 40, '<circle cx="20" cy="20" r="17" fill="none" '
                                              'stroke="#fff" stroke-width="3" opacity="0.8"/>'))
    return f


def pictures():
    p = {}
    p["menu/menu_background.png"] = (W, H, menu_background())
    p["menu/menu_title.png"] = (280, 72, menu_title())
    for n in (1, 2, 3):
        w, h, s = balloon(n)
        p[f"menu/menu_ballon{n}.png"] = (w, h, s)
    p["game/mode1_background.png"] = (W, H, game_background(1))
    p["game/mode2_background.png"] = (W, H, game_background(2))
    p["game/mode1_board.png"] = (320, 336, game_board(1))
    p["game/mode2_board.png"] = (320, 336, game_board(2))
    p["tutorial/tutorial_background.png"] = (W, H, tutorial_background())
    for n in (1, 2, 3, 4):
        p[f"tutorial/tutorial_{n}.png"] = (280, 240, tutorial_page(n))
    for n in (1, 2, 3, 4):
        w, h, s = story_panel(n)
        p[f"story/story1_{n}.png"] = (w, h, s)
    return p
