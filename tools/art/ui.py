"""Buttons, icons, panels and badges of the screens: one candy style for every screen."""

import math
import os
import re

from svgkit import doc, grey, lin_grad, polar, rad_grad, shade, sparkle_path, star_path, text, uid

ICONS = {}


def load_icons(folder):
    """Reads the hand-drawn icons (100 x 100 boxes, painted in currentColor)."""
    for fn in sorted(os.listdir(folder)):
        if fn.endswith(".svg"):
            with open(os.path.join(folder, fn), encoding="utf-8") as f:
                s = f.read()
            inner = re.sub(r"^.*?<svg[^>]*>", "", s, flags=re.S)
            inner = re.sub(r"</svg>\s*$", "", inner, flags=re.S)
            ICONS[fn[:-4]] = inner.strip()


def icon(name, cx, cy, size, color="#fff", shadow="#000", shadow_op=0.3):
    """The icon centred at (cx, cy), size points across, with a soft drop shadow."""
    s = size / 100.0
    body = ICONS[name]
    out = ""
    if shadow:
        out += (f'<g color="{shadow}" opacity="{shadow_op}" transform="translate({cx - size / 2:.2f} '
                f'{cy - size / 2 + size * 0.06:.2f}) scale({s:.4f})">{body}</g>')
    out += (f'<g color="{color}" transform="translate({cx - size / 2:.2f} {cy - size / 2:.2f}) '
            f'scale({s:.4f})">{body}</g>')
    return out


def _shape(kind, x, y, w, h, r=None):
    if kind == "circle":
        return f'<ellipse cx="{x + w / 2:.2f}" cy="{y + h / 2:.2f}" rx="{w / 2:.2f}" ry="{h / 2:.2f}"/>'
    r = h / 2 if r is None else r
    return f'<rect x="{x:.2f}" y="{y:.2f}" width="{w:.2f}" height="{h:.2f}" rx="{r:.2f}"/>'


def button(w, h, color, icon_name=None, pressed=False, muted=False, kind="circle",
           icon_size=None, radius=None, extra=""):
    """A candy button on a w x h canvas. The pressed look is darker, lower, with less shadow."""
    m = 2.0
    fw, fh = w - 2 * m, h - 2 * m - 3
    lift = 0 if not pressed else 2
    fx, fy = m, m + lift
    col = shade(color, 0.8) if pressed else color
    gid, g = lin_grad([(0, shade(col, 1.45)), (0.5, col), (1, shade(col, 0.82))])
    shadow_dy = 3.2 if not pressed else 1.2
    rim_dy = 2.6 if not pressed else 1.0
    r = radius
    out = [f'<defs>{g}</defs>']
    out.append(f'<g fill="#000" opacity="{0.28 if not pressed else 0.18}">'
               f'{_shape(kind, fx, fy + shadow_dy, fw, fh, r)}</g>')
    out.append(f'<g fill="{shade(col, 0.58)}">{_shape(kind, fx, fy + rim_dy, fw, fh, r)}</g>')
    out.append(f'<g fill="url(#{gid})" stroke="{shade(col, 0.55)}" stroke-width="1.2">'
               f'{_shape(kind, fx, fy, fw, fh, r)}</g>')
    inset = 2.2
    rr = None if r is None else max(0.0, r - inset)
    ring = _shape(kind, fx + inset, fy + inset, fw - 2 * inset, fh - 2 * inset, rr)
    out.append(f'<g fill="none" stroke="#fff" stroke-opacity="{0.55 if not pressed else 0.3}" '
               f'stroke-width="1.2">{ring}</g>')
    gl_w, gl_h = fw * 0.7, fh * 0.34
    out.append(f'<ellipse cx="{fx + fw / 2:.2f}" cy="{fy + fh * 0.27:.2f}" rx="{gl_w / 2:.2f}" '
               f'ry="{gl_h / 2:.2f}" fill="#fff" opacity="{0.38 if not pressed else 0.16}"/>')
    cx, cy = fx + fw / 2, fy + fh / 2
    if icon_name:
        size = icon_size or min(fw, fh) * 0.56
        out.append(icon(icon_name, cx, cy, size, "#fff" if not pressed else "#f0f0f0",
                        shade(col, 0.45), 0.6))
    if extra:
        out.append(f'<g transform="translate(0 {lift})">{extra}</g>')
    if muted:
        d = min(fw, fh) * 0.3
        line = f'M{cx - d:.2f} {cy - d:.2f} L{cx + d:.2f} {cy + d:.2f}'
        out.append(f'<path d="{line}" stroke="#fff" stroke-width="6.5" stroke-linecap="round"/>'
                   f'<path d="{line}" stroke="#e8202a" stroke-width="3.8" stroke-linecap="round"/>')
    return doc(w, h, "".join(out))


def pair(prefix, w, h, color, icon_name=None, suffix=("1", "2"), **kw):
    """Normal and pressed pictures of one button."""
    return {f"{prefix}{suffix[0]}.png": (w, h, button(w, h, color, icon_name, False, **kw)),
            f"{prefix}{suffix[1]}.png": (w, h, button(w, h, color, icon_name, True, **kw))}


# ---------------------------------------------------------------- panels

def panel_body(w, h, color="#ff8fc8", inner=("#5a2d82", "#3a1d5a"), r=18, border=7,
               shadow=True):
    """A rounded candy panel: glossy coloured frame around a deep inside that keeps the
    game's white labels readable; soft shadow below."""
    gid, g = lin_grad([(0, shade(color, 1.3)), (1, shade(color, 0.85))])
    iid, ig = lin_grad([(0, inner[0]), (1, inner[1])])
    out = f'<defs>{g}{ig}</defs>'
    if shadow:
        out += (f'<rect x="3" y="6" width="{w - 6}" height="{h - 7}" rx="{r}" fill="#000" '
                f'opacity="0.25"/>')
    out += (f'<rect x="2" y="2" width="{w - 4}" height="{h - 7}" rx="{r}" fill="url(#{gid})" '
            f'stroke="{shade(color, 0.55)}" stroke-width="1.5"/>'
            f'<rect x="{2 + border}" y="{2 + border}" width="{w - 4 - 2 * border}" '
            f'height="{h - 7 - 2 * border}" rx="{max(4, r - border)}" fill="url(#{iid})" '
            f'stroke="{shade(color, 0.6)}" stroke-width="1.2"/>'
            f'<rect x="{4 + border}" y="{4 + border}" width="{w - 8 - 2 * border}" '
            f'height="{(h - 7 - 2 * border) * 0.3:.1f}" rx="{max(3, r - border - 2)}" '
            f'fill="#fff" opacity="0.07"/>'
            f'<path d="M{r + 4} 4.5 L{w - r - 4} 4.5" stroke="#fff" stroke-opacity="0.6" '
            f'stroke-width="1.6" stroke-linecap="round"/>')
    # Sugar beads along the lower frame.
    n = max(2, int((w - 2 * r) / 22))
    for i in range(n):
        x = r + 6 + i * (w - 2 * r - 12) / max(1, n - 1)
        out += (f'<circle cx="{x:.1f}" cy="{h - 5 - border / 2 - 0.5:.1f}" r="1.3" fill="#fff" '
                f'opacity="0.75"/>')
    return out


def common_board():
    w, h = 280, 112
    return doc(w, h, panel_body(w, h, "#ffb020", ("#e8407e", "#a01e66"), 22, 8) +
               f'<path d="{sparkle_path(20, 20, 6)}" fill="#fff"/>'
               f'<path d="{sparkle_path(w - 22, h - 26, 5)}" fill="#fff"/>')


def option_panel():
    w, h = 236, 170
    return doc(w, h, panel_body(w, h, "#9b6bff", ("#41307a", "#2a1d52"), 20, 8) +
               f'<rect x="{w / 2 - 34}" y="-0" width="68" height="22" rx="11" fill="#ff5fa8" '
               f'stroke="#a3105a" stroke-width="1.2"/>'
               + icon("pause", w / 2, 11, 15, "#fff", "#a3105a", 0.5)
               + f'<path d="M26 78 L{w - 26} 78" stroke="#8a78c8" stroke-width="1.5" '
                 f'stroke-dasharray="2 4" stroke-linecap="round"/>')


def option_confirm():
    w, h = 204, 106
    return doc(w, h, panel_body(w, h, "#ff6f7d", ("#5a2d82", "#3a1d5a"), 18, 7) +
               icon("question", 20, 20, 12, "#ff6f7d", None))


def option_bg():
    return doc(320, 512, '<rect width="320" height="512" fill="#1c1030" opacity="0.6"/>')


def menu_option_background():
    w, h = 66, 206
    gid, g = lin_grad([(0, "#ffffff", 0.85), (1, "#f0e4ff", 0.75)])
    return doc(w, h, f'<defs>{g}</defs><rect x="3" y="5" width="{w - 6}" height="{h - 7}" rx="29" '
               f'fill="#000" opacity="0.2"/><rect x="2" y="2" width="{w - 4}" height="{h - 6}" '
               f'rx="29" fill="url(#{gid})" stroke="#9b6bff" stroke-width="2.2"/>'
               f'<rect x="6" y="6" width="{w - 12}" height="{h - 14}" rx="25" fill="none" '
               f'stroke="#fff" stroke-width="1.2" opacity="0.8"/>')


def item_background():
    w, h = 300, 184
    gid, g = lin_grad([(0, "#e0782a"), (1, "#a04a10")])
    body = panel_body(w, h, "#4fb3ff", ("#235a9e", "#17406f"), 20, 7)
    # Header strip holding the caption and the coin count.
    body += (f'<defs>{g}</defs><rect x="14" y="11" width="{w - 28}" height="26" rx="13" '
             f'fill="url(#{gid})" stroke="#c47a00" stroke-width="1.2"/>'
             f'<rect x="18" y="13" width="{w - 36}" height="9" rx="4.5" fill="#fff" opacity="0.35"/>')
    # Three rows, one per item, separated by dotted lines.
    for i, y in enumerate((84, 131)):
        body += (f'<path d="M22 {y} L{w - 22} {y}" stroke="#5f8fcf" stroke-width="1.5" '
                 f'stroke-dasharray="2 4" stroke-linecap="round"/>')
    return doc(w, h, body)


def coin(size=20):
    return doc(size, size, coin_group(size / 2, size / 2, size / 2 - 1))


def coin_group(cx, cy, r):
    gid, g = rad_grad([(0, "#fff7c0"), (0.5, "#ffd23f"), (1, "#e09000")], cx=0.35, cy=0.3)
    return (f'<defs>{g}</defs><circle cx="{cx}" cy="{cy + r * 0.1}" r="{r}" fill="#a86400"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{r * 0.95}" fill="url(#{gid})" stroke="#b87200" '
            f'stroke-width="{r * 0.1:.2f}"/>'
            f'<path d="{star_path(cx, cy + r * 0.05, r * 0.55, r * 0.25)}" fill="#fff2a0" '
            f'stroke="#c98200" stroke-width="{r * 0.07:.2f}"/>')


def item_tile(i, on):
    """Item i's button: bright with a tick when held, grey and flat when not."""
    w = h = 44
    colors = {1: "#35b6ff", 2: "#ff5a4a", 3: "#ffb020"}
    icons = {1: "clock", 2: "bomb", 3: "bolt"}
    c = colors[i] if on else grey(shade(colors[i], 0.95), 0.85)
    gid, g = lin_grad([(0, shade(c, 1.4)), (1, shade(c, 0.85))])
    out = [f'<defs>{g}</defs>']
    out.append(f'<rect x="2" y="{5 if on else 4}" width="40" height="37" rx="10" fill="#000" '
               f'opacity="{0.3 if on else 0.15}"/>')
    out.append(f'<rect x="2" y="{3.5 if on else 4}" width="40" height="37" rx="10" '
               f'fill="{shade(c, 0.55)}"/>')
    out.append(f'<rect x="2" y="{1 if on else 3}" width="40" height="37" rx="10" fill="url(#{gid})" '
               f'stroke="{shade(c, 0.55)}" stroke-width="1.2"/>')
    y0 = 1 if on else 3
    out.append(f'<ellipse cx="22" cy="{y0 + 9}" rx="14" ry="5.5" fill="#fff" '
               f'opacity="{0.4 if on else 0.15}"/>')
    out.append(icon(icons[i], 22, y0 + 18.5, 24, "#fff" if on else "#e6e6e6", shade(c, 0.45), 0.6))
    if i == 1:
        out.append(f'<g transform="translate(28 {y0 + 6})">'
                   + icon("plus", 4, 4, 11, "#fff" if on else "#ddd", shade(c, 0.4), 0.7) + '</g>')
    if on:
        out.append('<circle cx="36" cy="34" r="7.5" fill="#3fbf4a" stroke="#fff" stroke-width="1.6"/>'
                   + icon("check", 36, 34, 9, "#fff", None))
    else:
        out.append('<rect x="2" y="3" width="40" height="37" rx="10" fill="#ffffff" opacity="0.25"/>')
    return doc(w, h, "".join(out))


def score_lvl_bg():
    """Classic's score panel: the level on top, the score below (130 x 50). The game puts it
    with its right 4.5 points and top 3 points off the screen, so the panel is drawn inside
    x 0..125 and y 3..50 and keeps its rounded ends on screen."""
    w, h = 130, 50
    right, top = 124.5, 4.0
    bw = right - 1.5
    gid, g = lin_grad([(0, "#6a3a9a"), (1, "#44236e")])
    return doc(w, h, f'<defs>{g}</defs><rect x="2" y="{top + 2}" width="{bw - 1}" '
               f'height="{h - top - 3}" rx="9" fill="#000" opacity="0.22"/>'
               f'<rect x="1.5" y="{top}" width="{bw}" height="{h - top - 4}" rx="9" '
               f'fill="url(#{gid})" stroke="#c25a00" stroke-width="1.8"/>'
               f'<rect x="5" y="{top + 3}" width="{bw - 7}" height="17" rx="7" fill="#e8407e" '
               f'opacity="0.9"/>'
               f'<rect x="7.5" y="{top + 4}" width="{bw - 12}" height="6" rx="3" fill="#fff" '
               f'opacity="0.35"/>'
               f'<path d="M9 {top + 23.5} L{right - 9} {top + 23.5}" stroke="#8a68b8" '
               f'stroke-width="1"/>')


def small_bar(w, h, color, icon_svg="", right=None, radius=None):
    """A rounded bar on a w x h canvas whose visible part ends at x = `right` (default: the
    canvas's right edge less 2 points)."""
    right = w - 2 if right is None else right
    bw = right - 2
    r = (h - 5) / 2 if radius is None else radius
    gid, g = lin_grad([(0, "#6a3a9a"), (1, "#44236e")])
    return doc(w, h, f'<defs>{g}</defs><rect x="2" y="3.5" width="{bw}" height="{h - 4}" '
               f'rx="{r}" fill="#000" opacity="0.22"/><rect x="2" y="2" width="{bw}" '
               f'height="{h - 5}" rx="{r}" fill="url(#{gid})" stroke="{color}" '
               f'stroke-width="1.8"/><rect x="8" y="4" width="{bw - 12}" height="5" rx="2.5" '
               f'fill="#fff" opacity="0.18"/>{icon_svg}')


def sugar_panel():
    import creatures
    c = (f'<g transform="translate(1 -4) scale(0.58)">{creatures.sugar_badge()}</g>')
    return small_bar(130, 30, "#e0307f", c)


def score_panel():
    """Blitz's score panel. The game puts its right 6.2 points off the screen, so the bar
    ends at x 117 with tighter corners that leave the score room."""
    star = (f'<path d="{star_path(16, 14.5, 9, 4.2)}" fill="#ffd23f" stroke="#c47a00" '
            f'stroke-width="1.2" stroke-linejoin="round"/>')
    return small_bar(124, 30, "#c25a00", star, right=116.8, radius=8)


def multiple_panel():
    """Blitz's multiplier badge; the number is drawn at its centre by the game."""
    return doc(72, 62, multiple_group())


def _capped_star(cx, cy, r_out, r_in, points, top):
    """A star whose points are shortened where they would reach above y = `top`."""
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(-90.0 + i * 180.0 / points)
        if math.sin(a) < 0:
            r = min(r, (cy - top) / -math.sin(a))
        pts.append(f"{cx + r * math.cos(a):.2f},{cy + r * math.sin(a):.2f}")
    return "M" + " L".join(pts) + " Z"


def multiple_group():
    """A raspberry star burst with a deep centre, so the gold digits stand out. The game
    puts the badge's top 11 points above the screen, so the upper spikes are shortened to
    stay below that line; the digits' centre (36, 31) stays the burst's centre."""
    gid, g = rad_grad([(0, "#ff9ccc"), (0.6, "#ff3f8a"), (1, "#c0206a")])
    cid, cg = rad_grad([(0, "#6a2a9a"), (1, "#3a1460")])
    burst = _capped_star(36, 31, 30, 22, 10, 13.0)
    return (f'<defs>{g}{cg}</defs>'
            f'<path d="{burst}" fill="#000" opacity="0.2" transform="translate(0 2)"/>'
            f'<path d="{burst}" fill="url(#{gid})" stroke="#7a0a40" '
            f'stroke-width="1.8" stroke-linejoin="round"/>'
            f'<circle cx="36" cy="31" r="16" fill="url(#{cid})" stroke="#ffd23f" stroke-width="2"/>'
            f'<ellipse cx="31" cy="22" rx="8" ry="3" fill="#fff" opacity="0.2"/>'
            f'<path d="M9.5 27 L15.5 33 M15.5 27 L9.5 33" stroke="#fff" stroke-width="2.8" '
            f'stroke-linecap="round"/>')


def timebar_frame():
    """Frame around the time bar; the fill shows through its open middle."""
    w, h = 320, 20
    clip = uid("m", "time bar channel")
    return doc(w, h, f'<defs><mask id="{clip}"><rect width="{w}" height="{h}" fill="#fff"/>'
               f'<rect x="3" y="4" width="{w - 6}" height="12" rx="6" fill="#000"/></mask></defs>'
               f'<g mask="url(#{clip})"><rect x="0" y="1" width="{w}" height="18" rx="9" '
               f'fill="#7a3a10"/><rect x="1" y="1.5" width="{w - 2}" height="6" rx="3" '
               f'fill="#b86a30"/></g>'
               f'<rect x="3" y="4" width="{w - 6}" height="12" rx="6" fill="none" stroke="#4a1e00" '
               f'stroke-width="1"/>'
               f'<rect x="6" y="5" width="{w - 12}" height="3" rx="1.5" fill="#fff" opacity="0.45"/>')


def progressbar():
    gid, g = lin_grad([(0, "#e0ff9a"), (0.45, "#6ad83a"), (1, "#2e9a1e")])
    return doc(1, 12, f'<defs>{g}</defs><rect x="0" y="0" width="1" height="12" fill="url(#{gid})"/>')


def clock():
    return doc(32, 32, clock_group())


def clock_group():
    gid, g = rad_grad([(0, "#fff"), (1, "#d8ecff")])
    return (f'<defs>{g}</defs><circle cx="16" cy="18" r="13" fill="#000" opacity="0.2"/>'
               f'<rect x="12" y="1.5" width="8" height="4" rx="1.5" fill="#ff5a4a" stroke="#a31d36"/>'
               f'<circle cx="16" cy="17" r="13" fill="#ff5a4a" stroke="#a31d36" stroke-width="1.4"/>'
               f'<circle cx="16" cy="17" r="10" fill="url(#{gid})"/>'
               f'<path d="M16 10 L16 17 L21 19.5" fill="none" stroke="#3a2440" stroke-width="2" '
               f'stroke-linecap="round" stroke-linejoin="round"/><circle cx="16" cy="17" r="1.4" '
               f'fill="#3a2440"/><ellipse cx="11.5" cy="9.5" rx="3.5" ry="1.8" fill="#fff" '
               f'opacity="0.6" transform="rotate(-30 11.5 9.5)"/>')


def blazing():
    """Energy-mode glow: warm light along the screen's edges and behind the panels and buttons
    above and below the board. The window over the cells (x 0..320, y 89..409 in picture
    space) stays clear, so the pieces keep their colours while the glow is on."""
    gid, g = lin_grad([(0, "#ff6a00", 0.75), (0.18, "#ffb000", 0.25), (0.5, "#ffd000", 0),
                       (0.82, "#ffb000", 0.25), (1, "#ff6a00", 0.75)], 0, 0, 1, 0)
    gid2, g2 = lin_grad([(0, "#ff6a00", 0.7), (0.12, "#ffb000", 0.2), (0.5, "#ffd000", 0),
                         (0.88, "#ffb000", 0.2), (1, "#ff6a00", 0.7)])
    # Glow rising from the window's rims into the interface strips.
    gid3, g3 = lin_grad([(0, "#ffb000", 0), (1, "#ff8a00", 0.45)])
    gid4, g4 = lin_grad([(0, "#ff8a00", 0.45), (1, "#ffb000", 0)])
    mid = uid("m", "blazing window")
    fade_in, fi = lin_grad([(0, "#fff"), (1, "#000")])
    fade_out, fo = lin_grad([(0, "#000"), (1, "#fff")])
    mask = (f'{fi}{fo}<mask id="{mid}" maskUnits="userSpaceOnUse" x="0" y="0" width="320" '
            f'height="512"><rect width="320" height="512" fill="#fff"/>'
            f'<rect y="80" width="320" height="8" fill="url(#{fade_in})"/>'
            f'<rect y="88" width="320" height="322" fill="#000"/>'
            f'<rect y="410" width="320" height="8" fill="url(#{fade_out})"/></mask>')
    flames = "".join(
        f'<path d="M{x} 512 Q{x + 6} 496 {x + 2} {482 - (x * 7) % 18} Q{x + 12} 496 {x + 16} 512 Z" '
        f'fill="#ff8a00" opacity="0.55"/>' for x in range(0, 320, 16))
    sparks = "".join(f'<path d="{sparkle_path(x, y, 4)}" fill="#fff6a0" opacity="0.8"/>'
                     for x, y in ((12, 440), (306, 470), (10, 30), (240, 60), (160, 8)))
    return doc(320, 512, f'<defs>{g}{g2}{g3}{g4}{mask}</defs><g mask="url(#{mid})">'
               f'<rect width="320" height="512" fill="url(#{gid})"/>'
               f'<rect width="320" height="512" fill="url(#{gid2})"/>'
               f'<rect y="40" width="320" height="45" fill="url(#{gid3})"/>'
               f'<rect y="413" width="320" height="45" fill="url(#{gid4})"/>'
               f'{flames}{sparks}</g>')


def levelup():
    return doc(220, 120, levelup_group())


def levelup_group():
    """A level won, without words: a big arrow climbing out of a burst of light, with stars."""
    gid, g = lin_grad([(0, "#9af07a"), (0.5, "#3fbf4a"), (1, "#1e8a2a")])
    rays = "".join(
        f'<path d="M110 62 L{polar(110, 62, 120, a)[0]:.1f} {polar(110, 62, 120, a)[1]:.1f} '
        f'L{polar(110, 62, 120, a + 10)[0]:.1f} {polar(110, 62, 120, a + 10)[1]:.1f} Z" '
        f'fill="#fff3a0" opacity="0.45"/>' for a in range(0, 360, 30))
    rid, rg = rad_grad([(0, "#fff", 1), (1, "#fff", 0)])
    arrow = "M110 8 L152 52 L128 52 L128 96 L92 96 L92 52 L68 52 Z"
    return (f'<defs>{g}{rg}</defs><ellipse cx="110" cy="62" rx="108" ry="58" '
            f'fill="url(#{rid})" opacity="0.8"/>{rays}'
            f'<path d="{arrow}" fill="#000" opacity="0.2" transform="translate(0 4)"/>'
            f'<path d="{arrow}" fill="url(#{gid})" stroke="#1e5a24" stroke-width="3" '
            f'stroke-linejoin="round"/>'
            f'<path d="M110 18 L138 48 L122 48 L122 60 L98 60 L98 48 L82 48 Z" fill="#fff" '
            f'opacity="0.3"/>'
            + "".join(f'<path d="{star_path(x, y, r, r * 0.45)}" fill="#ffe14a" stroke="#c47a00" '
                      f'stroke-width="1.2"/>' for x, y, r in ((40, 40, 13), (182, 36, 14),
                                                               (190, 96, 10), (32, 98, 9),
                                                               (66, 16, 7), (156, 110, 7)))
            + f'<path d="{sparkle_path(110, 110, 7)}" fill="#fff"/>')


AWARD_W, AWARD_H = 104, 60


def award():
    """A new best: a gold medal with a crown. The game hangs the picture by the point
    (0.7 w, 0.5 h), at the right end of the value labels, and rocks it 15 degrees either way
    around that point; the medal lies wholly to the right of it (4 to 29 points), so that it
    never covers a value and stays on the screen."""
    w, h = AWARD_W, AWARD_H
    cx, cy, r = 0.7 * w + 16.5, 0.5 * h - 5, 11.5  # SVG space (y down)
    gid, g = rad_grad([(0, "#fff7c0"), (0.6, "#ffd23f"), (1, "#e08a00")], cx=0.4, cy=0.35)
    ribbons = (f'<path d="M{cx - 6} {cy + 6} L{cx - 8} {cy + 19} L{cx - 4.5} {cy + 16.5} '
               f'L{cx - 2} {cy + 20} L{cx} {cy + 8} Z" fill="#4f8cff" stroke="#1a3f9e" '
               f'stroke-width="1"/>'
               f'<path d="M{cx + 6} {cy + 6} L{cx + 8} {cy + 19} L{cx + 4.5} {cy + 16.5} '
               f'L{cx + 2} {cy + 20} L{cx} {cy + 8} Z" fill="#ff5fa8" stroke="#a3105a" '
               f'stroke-width="1"/>')
    crown = (f'<path d="M{cx - 7} {cy - 6} L{cx - 8} {cy - 15} L{cx - 3.5} {cy - 11} '
             f'L{cx} {cy - 17} L{cx + 3.5} {cy - 11} L{cx + 8} {cy - 15} L{cx + 7} {cy - 6} Z" '
             f'fill="#fff" stroke="#c47a00" stroke-width="1.2" stroke-linejoin="round"/>'
             f'<circle cx="{cx}" cy="{cy - 17}" r="1.5" fill="#3fbf4a"/>')
    return doc(w, h, f'<defs>{g}</defs>{ribbons}'
               f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="url(#{gid})" stroke="#b06a00" '
               f'stroke-width="1.6"/>'
               f'<circle cx="{cx}" cy="{cy}" r="{r - 3.5}" fill="none" stroke="#fff2a0" '
               f'stroke-width="1.2"/>'
               f'<path d="{star_path(cx, cy + 0.5, 6, 2.6)}" fill="#fff7c0" stroke="#c98200" '
               f'stroke-width="0.9"/>{crown}'
               f'<path d="{sparkle_path(cx + 10, cy - 14, 3.5)}" fill="#fff"/>')


def summary_background():
    """The summary board; captions and values run in four rows across its middle."""
    import creatures
    w, h = 300, 312
    body = panel_body(w, h, "#ff7a3d", ("#4a2a7a", "#311a56"), 24, 9)
    # Rows: centres at y = 155 - 75 ... (board centre 156 in its own space).
    for i, dy in enumerate((75, 45, 15, -15)):
        y = 156 - dy
        fill = "#6a3f9e" if i == 0 else ("#553186" if i % 2 else "#5e3892")
        body += f'<rect x="24" y="{y - 13}" width="{w - 48}" height="26" rx="13" fill="{fill}"/>'
    # Banner on top: a wrapped sweet between two sparkles, the same whatever the score (no
    # stars, which would read as a rating).
    gid, g = lin_grad([(0, "#ffd36b"), (1, "#ffa020")])
    body += (f'<defs>{g}</defs><path d="M40 20 L260 20 L270 36 L260 52 L40 52 L30 36 Z" '
             f'fill="url(#{gid})" stroke="#c25a00" stroke-width="1.5" stroke-linejoin="round"/>'
             f'<rect x="48" y="23" width="204" height="8" rx="4" fill="#fff" opacity="0.4"/>')
    body += f'<g transform="translate(132 18) scale(0.9) rotate(10 20 20)">{creatures.sugar_badge()}</g>'
    for x in (100, 200):
        body += f'<path d="{sparkle_path(x, 36, 7)}" fill="#fff" opacity="0.9"/>'
    body += (f'<circle cx="70" cy="36" r="2.2" fill="#fff" opacity="0.7"/>'
             f'<circle cx="230" cy="36" r="2.2" fill="#fff" opacity="0.7"/>')
    # Two creatures cheering in the free corner next to the buttons.
    body += creatures.creature(4, 196, 236, 1.0)
    body += creatures.creature(7, 236, 244, 0.9, rot=8)
    body += (f'<path d="{sparkle_path(232, 232, 5)}" fill="#ffd23f"/>'
             f'<path d="{sparkle_path(276, 238, 4)}" fill="#ff8fc8"/>')
    return doc(w, h, body)


def pictures():
    p = {}
    # Main menu and the four icon buttons under it.
    p["common/common_board.png"] = (280, 112, common_board())
    for n, col, ic in (("option", "#9b6bff", "gear"), ("facebook", "#3b66c4", "facebook"),
                       ("weibo", "#f0503c", "weibo"), ("tutorial", "#35c26a", "question")):
        p.update({f"common/{k}": v for k, v in pair(f"common_{n}", 56, 58, col, ic).items()})
    for n, col in (("1", "#ff5a7a"), ("2", "#4a7dff"), ("4", "#ffa726")):
        sp = (f'<path d="{sparkle_path(124, 13, 4.5)}" fill="#fff" opacity="0.9"/>'
              f'<circle cx="14" cy="31" r="2" fill="#fff" opacity="0.7"/>')
        p[f"menu/menu_button{n}_1.png"] = (138, 50, button(138, 50, col, kind="rect",
                                                           radius=20, extra=sp))
        p[f"menu/menu_button{n}_2.png"] = (138, 50, button(138, 50, col, pressed=True,
                                                           kind="rect", radius=20, extra=sp))
    p["menu/menu_option_background.png"] = (66, 206, menu_option_background())
    # Game screen.
    p.update({f"game/{k}": v for k, v in pair("game_pause", 54, 56, "#ff8a24", "pause").items()})
    p.update({f"game/{k}": v for k, v in pair("game_hint", 54, 56, "#22bfc4", "hint").items()})
    p["game/game_timebar.png"] = (320, 20, timebar_frame())
    p["game/game_progressbar.png"] = (1, 12, progressbar())
    p["game/game_clock.png"] = (32, 32, clock())
    p["game/game_blazing.png"] = (320, 512, blazing())
    p["game/game_levelup.png"] = (220, 120, levelup())
    p["game/game_score_lvl_bg.png"] = (130, 50, score_lvl_bg())
    p["game/mode2_score_bg.png"] = (124, 30, score_panel())
    p["game/mode2_sugar_bg.png"] = (130, 30, sugar_panel())
    p["game/mode2_multiple.png"] = (72, 62, multiple_panel())
    # Item shop.
    p["item/item_background.png"] = (300, 184, item_background())
    p["item/item_coin.png"] = (20, 20, coin(20))
    for i in (1, 2, 3):
        p[f"item/item{i}_on.png"] = (44, 44, item_tile(i, True))
        p[f"item/item{i}_off.png"] = (44, 44, item_tile(i, False))
    p.update({f"item/{k}": v for k, v in pair("item_add", 36, 38, "#3fbf4a", "plus").items()})
    # Options and pause.
    p["option/option_bg.png"] = (320, 512, option_bg())
    p["option/option_panel.png"] = (236, 170, option_panel())
    p["option/option_confirm.png"] = (204, 106, option_confirm())
    S = 46
    for n, col, ic in (("yes", "#3fbf4a", "check"), ("no", "#f0503c", "cross"),
                       ("support", "#22bfa8", "mail"), ("restart", "#ff8a24", "restart"),
                       ("home", "#9b6bff", "home"), ("tutorial", "#35c26a", "question"),
                       ("resume", "#3fbf4a", "play")):
        p.update({f"option/{k}": v for k, v in pair(f"option_{n}", S, S + 2, col, ic).items()})
    for n, col, ic in (("music", "#ff5fa8", "music"), ("sound", "#4a8cff", "sound")):
        p.update({f"option/{k}": v for k, v in pair(f"option_{n}", S, S + 2, col, ic).items()})
        p.update({f"option/{k}": v for k, v in pair(
            f"option_{n}", S, S + 2, grey(col, 0.55), ic, suffix=("1m", "2m"), muted=True).items()})
    # Summary.
    p["summary/summary_background.png"] = (300, 312, summary_background())
    for n, col, ic in (("home", "#9b6bff", "home"), ("restart", "#ff8a24", "restart"),
                       ("ranking", "#4a8cff", "ranking"), ("achievement", "#ffb020", "trophy")):
        p.update({f"summary/{k}": v for k, v in pair(f"summary_{n}", 52, 54, col, ic).items()})
    p["summary/summary_award.png"] = (AWARD_W, AWARD_H, award())
    # Tutorial buttons.
    p.update({f"tutorial/{k}": v for k, v in pair("tutorial_back", 78, 48, "#ff8a24", "back",
                                                   kind="rect", radius=18, icon_size=26).items()})
    p.update({f"tutorial/{k}": v for k, v in pair("tutorial_next", 78, 48, "#3fbf4a", "next",
                                                   kind="rect", radius=18, icon_size=26).items()})
    return p
