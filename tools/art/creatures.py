"""The seven creature kinds, their face parts and everything drawn in the piece batch.

Everything is drawn in piece space: 40 x 40 points, y downwards (SVG). A face part is
cut out of that space around the point where the piece places it, so the parts line up
with the body exactly as on the board. Piece positions are given y-up (as the game uses
them) and flipped here.
"""

import math

from svgkit import (FONT, doc, lin_grad, polar, rad_grad, shade, sparkle_path, star_path,
                    uid)

INK = "#3a2440"  # eyes, mouths and lines

# Per kind: base colour and outline. Each kind also has its own silhouette and marking. The
# base colours are tuned so that every kind stays apart for colour-blind players too
# (palette.py checks them in every art build).
KINDS = {
    1: dict(name="cat", base="#f44d65", line="#a31d36"),
    2: dict(name="glasses", base="#e78409", line="#a85200"),
    3: dict(name="chick", base="#ffd42e", line="#a87800"),
    4: dict(name="flower", base="#64db5d", line="#1e7a28"),
    5: dict(name="cyclops", base="#0378fa", line="#1a3f9e"),
    6: dict(name="ghost", base="#be7fe7", line="#5a27a0"),
    7: dict(name="drop", base="#fe85c8", line="#b0357c"),
}

# Where the piece places each face part (piece space, y up) and the part's frame size.
PARTS = {
    "1-eye": ((20, 18), (26, 14)),
    "1-tongue": ((27, 10), (8, 10)),
    "2-eye": ((20, 18), (26, 18)),
    "2-accessory": ((20, 24), (32, 14)),
    "2-accessory-shin": ((22, 22), (12, 12)),
    "3-eye": ((20, 16), (26, 14)),
    "3-eyelip-l": ((13, 23), (10, 6)),
    "3-eyelip-r": ((27, 23), (10, 6)),
    "4-eye": ((20, 18), (26, 14)),
    "4-ribbon": ((8, 29), (15, 13)),
    "5-eye": ((20, 18), (20, 18)),
    "6-eye": ((13, 18), (10, 10)),
    "7-eye": ((20, 18), (26, 14)),
    "7-tear-l": ((11, 8), (6, 11)),
    "7-tear-r": ((29, 8), (6, 11)),
}


def sv(p):
    """Piece point (y up) to SVG point (y down)."""
    return p[0], 40 - p[1]


# ---------------------------------------------------------------- bodies

def _silhouette(k):
    """The outline shapes of a kind (unstyled SVG elements)."""
    if k == 1:  # round cat with pointed ears
        return ('<circle cx="20" cy="22.5" r="15"/>'
                '<path d="M6.8 17 L8.2 5 Q8.8 3 10.8 4 L18.5 10 Z"/>'
                '<path d="M33.2 17 L31.8 5 Q31.2 3 29.2 4 L21.5 10 Z"/>')
    if k == 2:  # rounded square
        return '<rect x="5" y="6" width="30" height="30" rx="10.5"/>'
    if k == 3:  # chick: round, feather tuft and little wings
        return ('<circle cx="20" cy="22.5" r="14.8"/>'
                '<ellipse cx="16.5" cy="7.5" rx="2.2" ry="4.2" transform="rotate(-25 16.5 7.5)"/>'
                '<ellipse cx="20.5" cy="6" rx="2.4" ry="4.8"/>'
                '<ellipse cx="24" cy="8" rx="2" ry="3.6" transform="rotate(30 24 8)"/>'
                '<ellipse cx="6.3" cy="25" rx="3.5" ry="5.5" transform="rotate(25 6.3 25)"/>'
                '<ellipse cx="33.7" cy="25" rx="3.5" ry="5.5" transform="rotate(-25 33.7 25)"/>')
    if k == 4:  # scalloped flower edge
        bumps = []
        for i in range(10):
            a = math.radians(i * 36 + 18)
            bumps.append(f'<circle cx="{20 + 13.2 * math.cos(a):.2f}" '
                         f'cy="{21 + 13.2 * math.sin(a):.2f}" r="4.6"/>')
        return '<circle cx="20" cy="21" r="14"/>' + "".join(bumps)
    if k == 5:  # cyclops with antenna
        return ('<circle cx="20" cy="23" r="15"/>'
                '<path d="M19 9 L23 2.5 L25 3.6 L21.6 9.6 Z"/>'
                '<circle cx="25" cy="3.6" r="2.8"/>')
    if k == 6:  # ghost with wavy hem
        return ('<path d="M5.5 22 C5.5 12 12 5.5 20 5.5 C28 5.5 34.5 12 34.5 22 L34.5 35 '
                'Q32 38 29.6 35.2 Q27.2 32.6 24.8 35.4 Q22.4 38.2 20 35.4 Q17.6 32.6 15.2 35.4 '
                'Q12.8 38.2 10.4 35.2 Q8 32.6 5.5 35 Z"/>')
    if k == 7:  # drop
        return ('<path d="M20 3.2 C23 9 34.5 14.5 34.5 23.5 C34.5 31.5 28 37 20 37 '
                'C12 37 5.5 31.5 5.5 23.5 C5.5 14.5 17 9 20 3.2 Z"/>')
    raise ValueError(k)


def _marking(k, base, line):
    """Marks and mouth on the body (drawn over the fill)."""
    if k == 1:
        return (f'<path d="M9 7.5 L10 13.5 L14.5 11.5 Z" fill="#ffb3c1"/>'
                f'<path d="M31 7.5 L30 13.5 L25.5 11.5 Z" fill="#ffb3c1"/>'
                f'<g stroke="{line}" stroke-width="0.9" stroke-linecap="round" opacity="0.8">'
                f'<path d="M3.5 22.5 L9.5 24"/><path d="M3.8 27 L9.5 26"/>'
                f'<path d="M36.5 22.5 L30.5 24"/><path d="M36.2 27 L30.5 26"/></g>'
                f'<path d="M13 27.2 Q21 37 29.2 27.2 Q21 30 13 27.2 Z" fill="#7a1530" '
                f'stroke="{INK}" stroke-width="1" stroke-linejoin="round"/>')
    if k == 2:
        return (f'<g fill="{shade(base, 0.78)}"><circle cx="10.5" cy="26" r="0.9"/>'
                f'<circle cx="12.5" cy="27.6" r="0.9"/><circle cx="9.6" cy="28.4" r="0.9"/>'
                f'<circle cx="29.5" cy="26" r="0.9"/><circle cx="27.5" cy="27.6" r="0.9"/>'
                f'<circle cx="30.4" cy="28.4" r="0.9"/></g>'
                f'<path d="M15.5 28.5 Q20 32.5 24.5 28.5" fill="none" stroke="{INK}" '
                f'stroke-width="1.5" stroke-linecap="round"/>')
    if k == 3:
        return ('<path d="M16.6 29 L20 27.3 L23.4 29 L20 33 Z" fill="#ff8a1e" stroke="#b35400" '
                'stroke-width="0.9" stroke-linejoin="round"/>'
                '<path d="M16.6 29 L23.4 29" stroke="#b35400" stroke-width="0.7"/>')
    if k == 4:
        return (f'<circle cx="20" cy="21" r="9.5" fill="{shade(base, 1.35)}" opacity="0.45"/>'
                f'<path d="M16 28 Q20 31.5 24 28" fill="none" stroke="{INK}" stroke-width="1.5" '
                f'stroke-linecap="round"/>')
    if k == 5:
        return (f'<g fill="{shade(base, 1.4)}" opacity="0.7"><circle cx="9.5" cy="19" r="1.6"/>'
                f'<circle cx="31" cy="18" r="2"/><circle cx="29" cy="31" r="1.3"/>'
                f'<circle cx="11" cy="30.5" r="1.1"/></g>'
                f'<path d="M15 29.5 Q20 34.5 25 29.5 Z" fill="#2a1840" stroke="{INK}" '
                f'stroke-width="1" stroke-linejoin="round"/>'
                f'<path d="M17.5 31.6 Q20 33 22.5 31.6" fill="#ff7fa6"/>')
    if k == 6:
        return (f'<ellipse cx="20" cy="29" rx="2.2" ry="2.6" fill="#2a1840"/>'
                f'<path d="M5.5 27 Q2.5 25 3.2 21.5" fill="none" stroke="{line}" '
                f'stroke-width="1.2" stroke-linecap="round"/>'
                f'<path d="M34.5 27 Q37.5 25 36.8 21.5" fill="none" stroke="{line}" '
                f'stroke-width="1.2" stroke-linecap="round"/>')
    if k == 7:
        return (f'<path d="M15 28 Q20 34.5 25 28 Z" fill="#7a1a50" stroke="{INK}" '
                f'stroke-width="1" stroke-linejoin="round"/>'
                f'<ellipse cx="20" cy="13" rx="1.6" ry="2.4" fill="#fff" opacity="0.55"/>')
    return ""


def _cheeks(k):
    if k in (3,):
        y, dx = 28.5, 10
    elif k == 6:
        y, dx = 27, 10
    else:
        y, dx = 27.5, 10.5
    return (f'<ellipse cx="{20 - dx}" cy="{y}" rx="2.6" ry="1.6" fill="#ff6f91" opacity="0.45"/>'
            f'<ellipse cx="{20 + dx}" cy="{y}" rx="2.6" ry="1.6" fill="#ff6f91" opacity="0.45"/>')


def body_group(k):
    """The body of kind k without face parts, piece space."""
    c = KINDS[k]
    base, line = c["base"], c["line"]
    gid, g = rad_grad([(0, shade(base, 1.45)), (0.55, base), (1, shade(base, 0.78))],
                      cx=0.38, cy=0.3, r=0.75)
    sil = _silhouette(k)
    mark = _marking(k, base, line)
    cheeks = "" if k in (1,) else _cheeks(k)
    return (f'<defs>{g}</defs>'
            f'<g fill="#000" opacity="0.18" transform="translate(0 1.2)">{sil}</g>'
            f'<g fill="{line}" stroke="{line}" stroke-width="2.4" stroke-linejoin="round">{sil}</g>'
            f'<g fill="url(#{gid})">{sil}</g>'
            f'<ellipse cx="13.5" cy="13.5" rx="5" ry="3" fill="#fff" opacity="0.55" '
            f'transform="rotate(-35 13.5 13.5)"/>'
            f'<circle cx="9.6" cy="18.6" r="1.1" fill="#fff" opacity="0.6"/>'
            f'{cheeks}{mark}')


# ---------------------------------------------------------------- face parts

def _eye(x, y, rx=4.2, ry=5, pupil=2.7, iris=None, look=(0.5, 0.8)):
    iris_el = (f'<circle cx="{x + look[0]}" cy="{y + look[1]}" r="{pupil + 0.9}" fill="{iris}"/>'
               if iris else "")
    return (f'<ellipse cx="{x}" cy="{y}" rx="{rx}" ry="{ry}" fill="#fff" stroke="{INK}" '
            f'stroke-width="0.9"/>{iris_el}'
            f'<circle cx="{x + look[0]}" cy="{y + look[1]}" r="{pupil}" fill="{INK}"/>'
            f'<circle cx="{x + look[0] + 1}" cy="{y + look[1] - 1.2}" r="{pupil * 0.42}" '
            f'fill="#fff"/>')


def _closed(x, y, w=4.6, lashes=False):
    s = (f'<path d="M{x - w} {y - 0.5} Q{x} {y + 3.2} {x + w} {y - 0.5}" fill="none" '
         f'stroke="{INK}" stroke-width="1.6" stroke-linecap="round"/>')
    if lashes:
        s += (f'<path d="M{x - w + 0.2} {y - 0.4} l-1.6 -1.3 M{x + w - 0.2} {y - 0.4} l1.6 -1.3" '
              f'stroke="{INK}" stroke-width="1" stroke-linecap="round"/>')
    return s


def _lashes(x, y, side):
    return (f'<path d="M{x + side * 3.5} {y - 4} l{side * 1.8} -1.6 M{x + side * 4.3} {y - 2} '
            f'l{side * 2} -0.6" stroke="{INK}" stroke-width="0.9" stroke-linecap="round"/>')


def eye_pair(k, frame):
    """Content of the k-eye-frame picture, piece space."""
    if k == 1:
        if frame == 1:
            return _eye(14, 21.5, iris="#7bd46a") + _eye(26, 21.5, iris="#7bd46a")
        return _closed(14, 21.5) + _closed(26, 21.5)
    if k == 2:  # looking through the glasses
        if frame == 1:
            return (_eye(13.5, 16.5, 3.4, 3.9, 2.2, look=(0.4, 0.5)) +
                    _eye(26.5, 16.5, 3.4, 3.9, 2.2, look=(0.4, 0.5)))
        return _closed(13.5, 16.5, 3.6) + _closed(26.5, 16.5, 3.6)
    if k == 3:
        if frame == 1:
            return _eye(13.5, 23.5, 3.8, 4.4, 2.5) + _eye(26.5, 23.5, 3.8, 4.4, 2.5)
        return _closed(13.5, 23.5, 4) + _closed(26.5, 23.5, 4)
    if k == 4:
        if frame == 1:
            return (_eye(14, 21.5) + _eye(26, 21.5) + _lashes(14, 21.5, -1) +
                    _lashes(26, 21.5, 1))
        return _closed(14, 21.5, lashes=True) + _closed(26, 21.5, lashes=True)
    if k == 5:  # one big eye
        if frame == 1:
            return (f'<ellipse cx="20" cy="21.5" rx="8" ry="7.6" fill="#fff" stroke="{INK}" '
                    f'stroke-width="1"/><circle cx="20.8" cy="22.3" r="4.6" fill="#4cc2ff"/>'
                    f'<circle cx="20.8" cy="22.3" r="2.8" fill="{INK}"/>'
                    f'<circle cx="22.6" cy="20.3" r="1.4" fill="#fff"/>'
                    f'<circle cx="18.8" cy="24.6" r="0.7" fill="#fff"/>')
        return (f'<path d="M12 21.5 Q20 28 28 21.5" fill="none" stroke="{INK}" stroke-width="1.8" '
                f'stroke-linecap="round"/><path d="M14 23.6 l-1.2 1.6 M20 25.2 l0 2 '
                f'M26 23.6 l1.2 1.6" stroke="{INK}" stroke-width="1" stroke-linecap="round"/>')
    if k == 7:
        if frame == 1:
            return (_eye(14, 21, 4.4, 5.2, 3.1, look=(0.3, 0.6)) +
                    _eye(26, 21, 4.4, 5.2, 3.1, look=(0.3, 0.6)) +
                    '<circle cx="12.6" cy="22.8" r="0.8" fill="#fff"/>'
                    '<circle cx="24.6" cy="22.8" r="0.8" fill="#fff"/>')
        return _closed(14, 21.5) + _closed(26, 21.5)
    raise ValueError(k)


def ghost_eye():
    """One eye of kind 6; it spins, so the pupil sits off centre."""
    x, y = sv(PARTS["6-eye"][0])
    return (f'<circle cx="{x}" cy="{y}" r="4.3" fill="#fff" stroke="{INK}" stroke-width="0.9"/>'
            f'<circle cx="{x + 1.3}" cy="{y - 1.2}" r="2.4" fill="{INK}"/>'
            f'<circle cx="{x + 1.9}" cy="{y - 1.9}" r="0.8" fill="#fff"/>')


def ghost_eyes_both():
    x2 = sv(PARTS["6-eye"][0])
    a = ghost_eye()
    return a + f'<g transform="translate({27 - x2[0]} 0)">{a}</g>'


def tongue():
    """Kind 1's tongue, unrotated (it hangs down); centred on its part position."""
    x, y = sv(PARTS["1-tongue"][0])
    return (f'<path d="M{x - 3.3} {y - 4.5} L{x - 3.3} {y + 1.2} Q{x - 3.3} {y + 4.6} {x} {y + 4.6} '
            f'Q{x + 3.3} {y + 4.6} {x + 3.3} {y + 1.2} L{x + 3.3} {y - 4.5} Z" fill="#ff7d9a" '
            f'stroke="#a31d36" stroke-width="0.9" stroke-linejoin="round"/>'
            f'<path d="M{x} {y - 3} L{x} {y + 1.6}" stroke="#d94d6e" stroke-width="0.8" '
            f'stroke-linecap="round"/>')


def glasses():
    return (f'<g fill="#bfe8ff" fill-opacity="0.35" stroke="{INK}" stroke-width="1.6">'
            f'<circle cx="13.5" cy="16.5" r="5.6"/><circle cx="26.5" cy="16.5" r="5.6"/></g>'
            f'<path d="M19 15.5 Q20 14.3 21 15.5" fill="none" stroke="{INK}" stroke-width="1.5"/>'
            f'<path d="M7.9 15.8 L5.2 14.6 M32.1 15.8 L34.8 14.6" stroke="{INK}" '
            f'stroke-width="1.4" stroke-linecap="round"/>'
            f'<path d="M10 13.6 Q11.5 12 13.5 12" fill="none" stroke="#fff" stroke-width="1" '
            f'stroke-linecap="round" opacity="0.9"/>'
            f'<path d="M23 13.6 Q24.5 12 26.5 12" fill="none" stroke="#fff" stroke-width="1" '
            f'stroke-linecap="round" opacity="0.9"/>')


def glasses_shine():
    x, y = sv(PARTS["2-accessory-shin"][0])
    return (f'<path d="{sparkle_path(x, y, 5.6, 0.22)}" fill="#fff" stroke="#ffe680" '
            f'stroke-width="0.5"/><circle cx="{x}" cy="{y}" r="1.2" fill="#fff7c2"/>')


def eyebrow(side):
    name = "3-eyelip-l" if side < 0 else "3-eyelip-r"
    x, y = sv(PARTS[name][0])
    return (f'<path d="M{x - 3.6} {y + 1.4} Q{x - side * 0.5} {y - 2.4} {x + 3.6} {y + 1.4}" '
            f'fill="none" stroke="#7a4a00" stroke-width="2" stroke-linecap="round"/>')


def ribbon():
    x, y = sv(PARTS["4-ribbon"][0])
    return (f'<g stroke="#b01e6a" stroke-width="0.9" stroke-linejoin="round" fill="#ff5fae">'
            f'<path d="M{x} {y} L{x - 4.8} {y - 4.4} Q{x - 5.6} {y} {x - 4.8} {y + 4.4} Z"/>'
            f'<path d="M{x} {y} L{x + 4.8} {y - 4.4} Q{x + 5.6} {y} {x + 4.8} {y + 4.4} Z"/>'
            f'</g><circle cx="{x}" cy="{y}" r="2.1" fill="#ffd1ea" stroke="#b01e6a" '
            f'stroke-width="0.9"/>'
            f'<path d="M{x - 5} {y - 2} L{x - 3} {y - 0.8} M{x + 5} {y - 2} L{x + 3} {y - 0.8}" '
            f'stroke="#ffc4e4" stroke-width="0.8" stroke-linecap="round"/>')


def tear(side, frame):
    name = "7-tear-l" if side < 0 else "7-tear-r"
    x, y = sv(PARTS[name][0])
    if frame == 1:
        cy, r = y - 1.8, 1.9
    else:
        cy, r = y + 1.6, 2.3
    return (f'<path d="M{x} {cy - r * 2.1} Q{x + r * 1.1} {cy - r * 0.4} {x + r} {cy} '
            f'A{r} {r} 0 0 1 {x - r} {cy} Q{x - r * 1.1} {cy - r * 0.4} {x} {cy - r * 2.1} Z" '
            f'fill="#8fdcff" stroke="#2f7fc4" stroke-width="0.7"/>'
            f'<circle cx="{x - r * 0.35}" cy="{cy - r * 0.1}" r="{r * 0.35}" fill="#fff"/>')


def part_frames():
    """Face parts: name -> (w, h, content in piece space, centre in svg space)."""
    out = {}

    def add(frame_name, part, content):
        (pos, (w, h)) = PARTS[part]
        out[frame_name] = (w, h, content, sv(pos))

    for k in (1, 2, 3, 4, 5, 7):
        for f in (1, 2):
            add(f"{k}-eye-{f}.png", f"{k}-eye", eye_pair(k, f))
    add("1-tongue.png", "1-tongue", tongue())
    add("2-accessory.png", "2-accessory", glasses())
    add("2-accessory-shin.png", "2-accessory-shin", glasses_shine())
    add("3-eyelip-l.png", "3-eyelip-l", eyebrow(-1))
    add("3-eyelip-r.png", "3-eyelip-r", eyebrow(1))
    add("4-ribbon.png", "4-ribbon", ribbon())
    add("6-eye.png", "6-eye", ghost_eye())
    for f in (1, 2):
        add(f"7-tear-l-{f}.png", "7-tear-l", tear(-1, f))
        add(f"7-tear-r-{f}.png", "7-tear-r", tear(1, f))
    return out


def face_group(k, blink=False):
    """The assembled face of kind k as the piece shows it at rest (for illustrations)."""
    f = 2 if blink else 1
    if k == 1:
        x, y = sv(PARTS["1-tongue"][0])
        return (f'<g transform="rotate(-40 {x} {y})">{tongue()}</g>' +
                eye_pair(1, f))
    if k == 2:
        return eye_pair(2, f) + glasses()
    if k == 3:
        return eye_pair(3, f) + eyebrow(-1) + eyebrow(1)
    if k == 4:
        return eye_pair(4, f) + ribbon()
    if k == 5:
        return eye_pair(5, f)
    if k == 6:
        return ghost_eyes_both()
    if k == 7:
        return eye_pair(7, f) + tear(-1, 1) + tear(1, 1)
    return ""


def creature(k, x=0, y=0, scale=1.0, blink=False, rot=0):
    """A whole creature (body and face) whose 40 x 40 box has its top-left at (x, y)."""
    inner = golden_body() if k == 103 else body_group(k) + face_group(k, blink)
    return (f'<g transform="translate({x:g} {y:g}) scale({scale:g}) rotate({rot} 20 20)">'
            f'{inner}</g>')


# ---------------------------------------------------------------- golden piece

def golden_body(glint=None):
    gid, g = rad_grad([(0, "#fffbe0"), (0.35, "#ffe066"), (0.8, "#f2a900"), (1, "#c47a00")],
                      cx=0.38, cy=0.32, r=0.72)
    rid, rg = lin_grad([(0, "#fff3b0"), (1, "#d08a00")])
    star = star_path(20, 21, 9.5, 4.3)
    s = (f'<defs>{g}{rg}</defs>'
         f'<circle cx="20" cy="21.2" r="16.6" fill="#000" opacity="0.18"/>'
         f'<circle cx="20" cy="20" r="16.6" fill="#9c5c00"/>'
         f'<circle cx="20" cy="20" r="15.4" fill="url(#{gid})"/>'
         f'<circle cx="20" cy="20" r="12.4" fill="none" stroke="url(#{rid})" stroke-width="1.4"/>'
         f'<path d="{star}" fill="#fff6c8" stroke="#c98200" stroke-width="1.1" '
         f'stroke-linejoin="round"/>'
         f'<path d="{star_path(20, 21, 5.5, 2.5)}" fill="#ffe27a"/>'
         f'<ellipse cx="13.5" cy="12.5" rx="5" ry="2.6" fill="#fff" opacity="0.7" '
         f'transform="rotate(-35 13.5 12.5)"/>')
    if glint is not None:
        s += glint
    return s


def golden_glow(i):
    """Frame i (1..4) of the golden piece's idle glow loop."""
    a = (i - 1) * 90
    rays = "".join(
        f'<path d="M20 20 L{20 + 19 * math.cos(math.radians(a / 2 + j * 45 - 4)):.2f} '
        f'{20 + 19 * math.sin(math.radians(a / 2 + j * 45 - 4)):.2f} '
        f'L{20 + 19 * math.cos(math.radians(a / 2 + j * 45 + 4)):.2f} '
        f'{20 + 19 * math.sin(math.radians(a / 2 + j * 45 + 4)):.2f} Z" fill="#fff3a0" '
        f'opacity="0.5"/>' for j in range(8))
    spots = [(29, 11), (31, 27), (12, 30), (9, 13)]
    sx, sy = spots[i - 1]
    glint = (f'<path d="{sparkle_path(sx, sy, 4.6 + (i % 2), 0.2)}" fill="#fff"/>'
             f'<circle cx="{sx}" cy="{sy}" r="1.1" fill="#fff"/>')
    sweep_x = 8 + (i - 1) * 8
    clip = uid("c", "golden face")
    sweep = (f'<clipPath id="{clip}"><circle cx="20" cy="20" r="15.4"/></clipPath>'
             f'<g clip-path="url(#{clip})"><rect x="{sweep_x}" y="0" width="4" height="44" '
             f'fill="#fff" opacity="0.45" transform="rotate(25 20 20)"/></g>')
    return f'<g>{rays}</g>' + golden_body(sweep + glint)


def golden_burst(i):
    """Frame i of the burst drawn around a golden piece when it fires (80 x 80, centre 40)."""
    rot = (i - 1) * 11.25
    rays = []
    for j in range(8):
        a = math.radians(rot + j * 45)
        b = 0.13
        rays.append(f'<path d="M40 40 L{40 + 39 * math.cos(a - b):.2f} {40 + 39 * math.sin(a - b):.2f} '
                    f'L{40 + 39 * math.cos(a + b):.2f} {40 + 39 * math.sin(a + b):.2f} Z"/>')
    gid, g = rad_grad([(0, "#fff", 1), (0.4, "#ffe45c", 0.9), (1, "#ff9d00", 0)])
    core = 16 + (i % 2) * 3
    return (f'<defs>{g}</defs><g fill="#ffd84a" opacity="0.75">{"".join(rays)}</g>'
            f'<circle cx="40" cy="40" r="{core + 12}" fill="url(#{gid})"/>'
            f'<circle cx="40" cy="40" r="{core}" fill="none" stroke="#fff" stroke-width="2" '
            f'opacity="0.8"/>'
            f'<path d="{sparkle_path(*polar(40, 40, 24, rot * 3), 5, 0.2)}" '
            f'fill="#fff"/>')


# ---------------------------------------------------------------- vanish and specials

def vanish(k, i):
    """Frame i (1..4) of kind k bursting apart: 48 x 48, centred on the piece."""
    base = KINDS[k]["base"]
    line = KINDS[k]["line"]
    if i == 1:
        return (f'<g transform="translate(20 20) scale(1.12) translate(-20 -20)">'
                f'{body_group(k)}</g>'
                f'<g fill="#fff" opacity="0.55"><g transform="translate(20 20) scale(1.12) '
                f'translate(-20 -20)">{_silhouette(k)}</g></g>'
                f'<path d="{sparkle_path(33, 8, 4)}" fill="#fff"/>'
                f'<path d="{sparkle_path(7, 31, 3)}" fill="#fff"/>')
    rad = {2: 10, 3: 16, 4: 21}[i]
    size = {2: 5.5, 3: 4.2, 4: 2.6}[i]
    op = {2: 1.0, 3: 0.85, 4: 0.55}[i]
    parts = []
    for j in range(8):
        a = math.radians(j * 45 + 22.5 + i * 6)
        x, y = 20 + rad * math.cos(a), 20 + rad * math.sin(a)
        if j % 2 == 0:
            parts.append(f'<path d="{star_path(x, y, size, size * 0.5)}" fill="{base}" '
                         f'stroke="{line}" stroke-width="0.8" stroke-linejoin="round"/>')
        else:
            parts.append(f'<circle cx="{x:.2f}" cy="{y:.2f}" r="{size * 0.7:.2f}" fill="{base}" '
                         f'stroke="{line}" stroke-width="0.8"/>')
    ring_r = rad + 2
    ring = (f'<circle cx="20" cy="20" r="{ring_r}" fill="none" stroke="#fff" '
            f'stroke-width="{5 - i}" opacity="{0.9 - 0.25 * i}"/>')
    core = ""
    if i == 2:
        core = (f'<circle cx="20" cy="20" r="7" fill="#fff" opacity="0.85"/>'
                f'<circle cx="20" cy="20" r="4" fill="{shade(base, 1.5)}"/>')
    sparks = "".join(
        f'<path d="{sparkle_path(*polar(20, 20, rad + 4, j * 90 + 45), 2.5 if i < 4 else 1.8)}" '
        f'fill="#fff"/>' for j in range(4))
    return f'<g opacity="{op}">{ring}{core}{"".join(parts)}{sparks}</g>'


def special_vanish(i):
    """Frames of a piece removed by a blast: a flash that bursts outwards (48 x 48)."""
    if i == 1:
        gid, g = rad_grad([(0, "#fff"), (0.6, "#fff6c0"), (1, "#ffd23f")])
        return (f'<defs>{g}</defs><circle cx="20" cy="20" r="17" fill="url(#{gid})" '
                f'stroke="#ffb400" stroke-width="1.5"/>'
                f'<path d="{star_path(20, 20, 10, 4.5)}" fill="#fff"/>')
    t = (i - 1) / 5.0
    r = 10 + 14 * t
    op = 1 - 0.75 * t
    rays = "".join(
        f'<path d="M{polar(20, 20, r - 8, a)[0]:.2f} {polar(20, 20, r - 8, a)[1]:.2f} '
        f'L{polar(20, 20, r, a)[0]:.2f} {polar(20, 20, r, a)[1]:.2f}" '
        f'stroke="#ffe25a" stroke-width="{3.2 - 2 * t:.2f}" stroke-linecap="round"/>'
        for a in range(0, 360, 30))
    core_r = max(0.5, 13 * (1 - t))
    return (f'<g opacity="{op:.2f}"><circle cx="20" cy="20" r="{core_r:.2f}" fill="#fff" '
            f'opacity="0.85"/><circle cx="20" cy="20" r="{r - 3:.2f}" fill="none" stroke="#fff" '
            f'stroke-width="{2.5 - 1.5 * t:.2f}"/>{rays}'
            + "".join(f'<path d="{sparkle_path(*polar(20, 20, r + 1, a), 3)}" fill="#fff"/>'
                      for a in range(15, 360, 90)) + '</g>')


def bomb_overlay(i):
    """Bomb mark over the body; frame 2 flickers the spark and the warning glow."""
    glow = "#ff3b1f" if i == 2 else "#ff9d1f"
    spark_r = 5.5 if i == 2 else 4
    gid, g = rad_grad([(0, "#6c6c8a"), (0.6, "#2c2c40"), (1, "#101018")], cx=0.35, cy=0.3,
                      r=0.8)
    return (f'<defs>{g}</defs>'
            f'<circle cx="20" cy="21" r="17.5" fill="none" stroke="{glow}" stroke-width="2.2" '
            f'opacity="0.9" stroke-dasharray="4 2.6"/>'
            f'<circle cx="20" cy="23" r="9.2" fill="url(#{gid})" stroke="#0c0c14" stroke-width="1"/>'
            f'<rect x="22.5" y="11.5" width="5" height="4" rx="1" fill="#4a4a60" '
            f'transform="rotate(40 25 13.5)"/>'
            f'<path d="M26.5 12 Q29 7.5 31 7.8" fill="none" stroke="#c58a4a" stroke-width="1.4"/>'
            f'<path d="{star_path(31.5, 7, spark_r, spark_r * 0.45, 6)}" fill="#ffdd33" '
            f'stroke="{glow}" stroke-width="0.8"/>'
            f'<circle cx="31.5" cy="7" r="1.4" fill="#fff"/>'
            f'<ellipse cx="16.5" cy="19.5" rx="3" ry="1.8" fill="#fff" opacity="0.6" '
            f'transform="rotate(-35 16.5 19.5)"/>')


def cross_background():
    """The beams of light shown behind a cross piece (72 x 72, centred on the piece)."""
    gid, g = lin_grad([(0, "#ff8a00", 0), (0.5, "#ffc000", 1), (1, "#ff8a00", 0)], 0, 0, 1, 0)
    gid2, g2 = lin_grad([(0, "#ff8a00", 0), (0.5, "#ffd000", 1), (1, "#ff8a00", 0)], 0, 0, 0, 1)
    rid, rg = rad_grad([(0, "#fff3a0", 1), (0.45, "#ffb000", 0.9), (1, "#ff7a00", 0)])
    return (f'<defs>{g}{g2}{rg}</defs><circle cx="20" cy="20" r="27" fill="url(#{rid})"/>'
            f'<rect x="-16" y="12" width="72" height="16" rx="8" fill="url(#{gid})"/>'
            f'<rect x="12" y="-16" width="16" height="72" rx="8" fill="url(#{gid2})"/>'
            f'<rect x="-13" y="18.2" width="66" height="3.6" rx="1.8" fill="#fff" opacity="0.9"/>'
            f'<rect x="18.2" y="-13" width="3.6" height="66" rx="1.8" fill="#fff" opacity="0.9"/>')


def cross_overlay(i):
    """Four arrows pointing along the row and column; frame 2 pushes them out."""
    d = 0 if i == 1 else 2
    fill = "#ffffff" if i == 1 else "#fff6a8"
    arrows = []
    for rot in (0, 90, 180, 270):
        arrows.append(f'<path d="M{33 + d} 20 L{27 + d} 14.5 L{27 + d} 25.5 Z" '
                      f'transform="rotate({rot} 20 20)"/>')
    return (f'<g fill="{fill}" stroke="#c25a00" stroke-width="1.2" stroke-linejoin="round">'
            f'{"".join(arrows)}</g>'
            f'<rect x="17.6" y="12" width="4.8" height="16" rx="2" fill="{fill}" stroke="#c25a00" '
            f'stroke-width="1"/><rect x="12" y="17.6" width="16" height="4.8" rx="2" '
            f'fill="{fill}" stroke="#c25a00" stroke-width="1"/>'
            f'<rect x="18.4" y="12.8" width="3.2" height="14.4" rx="1.4" fill="{fill}"/>')


# ---------------------------------------------------------------- badges

def sugar_badge():
    """A wrapped sweet (40 x 40; shown at 0.3 on a piece, where it must still read at a
    glance: a big round sweet filling its box, a white halo and a dark outline that stand out
    on every kind's colour, and bold stripes)."""
    sid, sg = rad_grad([(0, "#fff"), (0.4, "#ff5fae"), (1, "#c8106a")], cx=0.35, cy=0.3)
    wraps = ('<path d="M8 20 L1.8 11 Q0.8 20 1.8 29 Z"/>'
             '<path d="M32 20 L38.2 11 Q39.2 20 38.2 29 Z"/>')
    body = '<circle cx="20" cy="20" r="13.6"/>'
    return (f'<defs>{sg}</defs><g transform="rotate(-20 20 20)">'
            f'<g fill="#fff" stroke="#fff" stroke-width="5.5" stroke-linejoin="round">'
            f'{wraps}{body}</g>'
            f'<g fill="#ffd23f" stroke="#6a3000" stroke-width="2.6" stroke-linejoin="round">'
            f'{wraps}</g>'
            f'<circle cx="20" cy="20" r="13.6" fill="url(#{sid})" stroke="#5a0430" '
            f'stroke-width="3"/>'
            f'<path d="M14 9.5 Q20 20 14 30.5 M23.5 7.5 Q30 20 23.5 32.5" fill="none" '
            f'stroke="#fff" stroke-width="3.6" stroke-linecap="round"/>'
            f'<ellipse cx="13.5" cy="13" rx="3.5" ry="2" fill="#fff" opacity="0.85" '
            f'transform="rotate(-30 13.5 13)"/></g>')


def multiple_badge():
    """The multiplier mark carried by a piece: a gold star with a times sign (28 x 28)."""
    return (f'<path d="{star_path(14, 15, 13.5, 7)}" fill="#ffcf1f" stroke="#b06a00" '
            f'stroke-width="1.6" stroke-linejoin="round"/>'
            f'<path d="{star_path(14, 15, 9.5, 4.9)}" fill="#fff3a6"/>'
            f'<path d="M10 11 L18 19 M18 11 L10 19" stroke="#d2401c" stroke-width="3" '
            f'stroke-linecap="round"/>')


def fire_badge():
    """The bomb mark carried by a piece (item 2): a little bomb with a burning fuse."""
    return (f'<circle cx="11" cy="14.5" r="8" fill="#2e2e44" stroke="#0e0e16" stroke-width="1.2"/>'
            f'<ellipse cx="8.5" cy="11.5" rx="2.6" ry="1.6" fill="#fff" opacity="0.6" '
            f'transform="rotate(-35 8.5 11.5)"/>'
            f'<path d="M16 8.5 Q18 5 19.5 5" fill="none" stroke="#c58a4a" stroke-width="1.6"/>'
            f'<path d="M19.5 0.8 Q23.5 4.5 20.5 8.5 Q16.5 7.5 17.5 4 Q18.4 5.3 19.5 5 Q18.2 3 19.5 0.8 Z" '
            f'fill="#ff7a1a" stroke="#c43a00" stroke-width="0.7"/>'
            f'<circle cx="19.8" cy="5.6" r="1.3" fill="#ffe45c"/>')


def focus_ring():
    """The selection ring: a thick glowing candy ring with pink corner brackets (40 x 40). It
    keeps 1 point clear at each side: the left column's pieces stand 1 point over the
    screen's left edge."""
    brackets = "".join(
        f'<path d="M3.2 11.5 L3.2 5.7 Q3.2 3.2 5.7 3.2 L11.5 3.2" transform="rotate({r} 20 20)"/>'
        for r in (0, 90, 180, 270))
    return (f'<circle cx="20" cy="20" r="16.2" fill="none" stroke="#fff" stroke-width="5.5" '
            f'opacity="0.55"/>'
            f'<circle cx="20" cy="20" r="16.2" fill="none" stroke="#c05000" stroke-width="4"/>'
            f'<circle cx="20" cy="20" r="16.2" fill="none" stroke="#ffe23a" stroke-width="2.6"/>'
            f'<circle cx="20" cy="20" r="16.2" fill="none" stroke="#fff" stroke-width="1" '
            f'stroke-dasharray="3 4"/>'
            f'<g fill="none" stroke="#8a1050" stroke-width="4" stroke-linecap="round">'
            f'{brackets}</g>'
            f'<g fill="none" stroke="#ff4fa3" stroke-width="2.6" stroke-linecap="round">'
            f'{brackets}</g>'
            f'<g fill="none" stroke="#fff" stroke-width="0.9" stroke-linecap="round" '
            f'opacity="0.8">{brackets}</g>')


# ---------------------------------------------------------------- combo digits

def combo_digit(d):
    gid, g = lin_grad([(0, "#fff59a"), (0.5, "#ffc21a"), (1, "#ff7a00")])
    return (f'<defs>{g}</defs>' +
            f'<text x="8" y="19.5" font-family="{FONT}" font-weight="bold" font-size="21" '
            f'text-anchor="middle" fill="url(#{gid})" stroke="#8a2a00" stroke-width="2.6" '
            f'stroke-linejoin="round" paint-order="stroke">{d}</text>')


def combo_word():
    gid, g = lin_grad([(0, "#ffe0f0"), (0.5, "#ff6fb7"), (1, "#d01f6f")])
    return (f'<defs>{g}</defs>'
            f'<text x="30" y="17" font-family="{FONT}" font-weight="bold" font-size="14.5" '
            f'text-anchor="middle" fill="url(#{gid})" stroke="#5a0a30" stroke-width="2.4" '
            f'stroke-linejoin="round" paint-order="stroke" textLength="53" '
            f'lengthAdjust="spacingAndGlyphs">COMBO</text>')


# ---------------------------------------------------------------- blast effects

def bomb_blast(i):
    """Explosion over the 3 x 3 block around a bomb (120 x 120, centre 60)."""
    t = (i - 1) / 5.0
    out = []
    if i <= 4:
        r = 18 + 44 * (i / 4.0)
        gid, g = rad_grad([(0, "#fff", 1), (0.35, "#ffe066", 0.95), (0.7, "#ff7a1a", 0.85),
                           (1, "#d0201a", 0)])
        out.append(f'<defs>{g}</defs><circle cx="60" cy="60" r="{r:.1f}" fill="url(#{gid})"/>')
    for j in range(10):
        a = math.radians(j * 36 + i * 7)
        d = 14 + 46 * t
        pr = 9 - 4 * t
        col = "#ffcf40" if i < 3 else ("#ff8a2a" if i < 5 else "#9a8a8a")
        op = 1 if i < 5 else 0.6 - 0.2 * (i - 5)
        out.append(f'<circle cx="{60 + d * math.cos(a):.1f}" cy="{60 + d * math.sin(a):.1f}" '
                   f'r="{pr:.1f}" fill="{col}" opacity="{op:.2f}"/>')
    if i >= 3:
        rr = 30 + 28 * t
        out.append(f'<circle cx="60" cy="60" r="{rr:.1f}" fill="none" stroke="#fff" '
                   f'stroke-width="{6 - 4 * t:.1f}" opacity="{1 - t * 0.8:.2f}"/>')
    for j in range(8):
        a = math.radians(j * 45 + 20)
        d = 20 + 38 * t
        out.append(f'<path d="{sparkle_path(60 + d * math.cos(a), 60 + d * math.sin(a), 6 - 3 * t)}" '
                   f'fill="#fff" opacity="{1 - 0.7 * t:.2f}"/>')
    return "".join(out)


def cross_beam(i):
    """Vertical beam along a column (36 x 340); the game turns it for rows."""
    width = {1: 6, 2: 16, 3: 26, 4: 14}[i]
    op = {1: 1, 2: 1, 3: 0.95, 4: 0.55}[i]
    gid, g = lin_grad([(0, "#ffb000", 0), (0.3, "#ffe45c", 0.9), (0.5, "#fff", 1),
                       (0.7, "#ffe45c", 0.9), (1, "#ffb000", 0)], 0, 0, 1, 0)
    x = 18 - width / 2
    sparks = "".join(
        f'<path d="{sparkle_path(18 + ((j * 7) % 11 - 5) * (i / 2), 20 + j * 38 + i * 9, 3 + (j + i) % 3)}" '
        f'fill="#fff"/>' for j in range(8)) if i >= 2 else ""
    return (f'<defs>{g}</defs><g opacity="{op}"><rect x="{x}" y="0" width="{width}" height="340" '
            f'rx="{width / 2}" fill="url(#{gid})"/>'
            f'<rect x="{18 - width / 6:.2f}" y="4" width="{width / 3:.2f}" height="332" '
            f'rx="{width / 6:.2f}" fill="#fff"/>{sparks}</g>')


def golden_flyer(i):
    """A golden comet flying left (its head on the left), 64 x 32."""
    gid, g = lin_grad([(0, "#fff6a0", 1), (0.3, "#ffc21a", 0.8), (1, "#ff7a00", 0)], 0, 0, 1, 0)
    tail = 44 + (i - 1) * 4
    head_r = 9 + (i % 2)
    sparks = "".join(
        f'<path d="{sparkle_path(22 + j * 11 + (i * 3) % 7, 16 + (6 if (j + i) % 2 else -6), 2.6)}" '
        f'fill="#fff"/>' for j in range(4))
    return (f'<defs>{g}</defs>'
            f'<path d="M12 {16 - head_r} L{12 + tail} 12 L{12 + tail + 6} 16 L{12 + tail} 20 '
            f'L12 {16 + head_r} Z" fill="url(#{gid})"/>'
            f'<circle cx="14" cy="16" r="{head_r}" fill="#ffe45c" opacity="0.6"/>'
            f'<path d="{star_path(14, 16, head_r - 1, (head_r - 1) * 0.45, 5, -90 + i * 24)}" '
            f'fill="#fff8c4" stroke="#e08a00" stroke-width="1"/>{sparks}')


# ---------------------------------------------------------------- the piece sheet

def sheet_images():
    """Every frame of game/images.plist: name -> (w, h, svg document)."""
    frames = {}
    for k in range(1, 8):
        frames[f"{k}.png"] = (40, 40, doc(40, 40, body_group(k)))
        for i in range(1, 5):
            frames[f"{k}-v{i}.png"] = (48, 48, doc(48, 48, vanish(k, i), -4, -4, 48, 48))
    for name, (w, h, content, (cx, cy)) in part_frames().items():
        frames[name] = (w, h, doc(w, h, content, cx - w / 2, cy - h / 2, w, h))
    frames["103.png"] = (40, 40, doc(40, 40, golden_body()))
    for i in range(1, 5):
        frames[f"103-z{i}.png"] = (40, 40, doc(40, 40, golden_glow(i)))
        frames[f"103-v{i}.png"] = (80, 80, doc(80, 80, golden_burst(i)))
    for i in (1, 2):
        frames[f"101-z{i}.png"] = (40, 40, doc(40, 40, bomb_overlay(i)))
        frames[f"102-z{i}.png"] = (40, 40, doc(40, 40, cross_overlay(i)))
    frames["102-background.png"] = (72, 72, doc(72, 72, cross_background(), -16, -16, 72, 72))
    for i in range(1, 7):
        frames[f"special-v{i}.png"] = (48, 48, doc(48, 48, special_vanish(i), -4, -4, 48, 48))
    frames["common_sugar.png"] = (40, 40, doc(40, 40, sugar_badge()))
    frames["common_multiple.png"] = (28, 28, doc(28, 28, multiple_badge()))
    frames["fire.png"] = (24, 24, doc(24, 24, fire_badge()))
    frames["common_focus.png"] = (40, 40, doc(40, 40, focus_ring()))
    return frames


def sheet_combo():
    frames = {f"combo_{d}.png": (16, 24, doc(16, 24, combo_digit(d))) for d in range(10)}
    frames["game_combo.png"] = (60, 24, doc(60, 24, combo_word()))
    return frames


def sheet_special():
    frames = {}
    for i in range(1, 7):
        frames[f"101-e{i}.png"] = (120, 120, doc(120, 120, bomb_blast(i)))
    for i in range(1, 5):
        frames[f"102-e{i}.png"] = (36, 340, doc(36, 340, cross_beam(i)))
    for i in range(1, 4):
        frames[f"103-e{i}.png"] = (64, 32, doc(64, 32, golden_flyer(i)))
    return frames
