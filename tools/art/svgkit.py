"""Small helpers for writing SVG documents in design points."""

import colorsys
import hashlib
import math

# Bold Latin face for the few words and digits drawn into pictures; the CJK face that the
# build machine always has stands in when DejaVu is missing.
FONT = "DejaVu Sans, WenQuanYi Micro Hei, sans-serif"


def uid(prefix, key):
    """An id for a gradient, filter or clip path, derived from what it defines: equal
    definitions share an id, and a change elsewhere never renames (and re-renders) others."""
    return prefix + hashlib.sha1(repr(key).encode()).hexdigest()[:10]


def doc(w, h, body, vx=0.0, vy=0.0, vw=None, vh=None):
    """A whole SVG document of w x h points showing the view box (vx, vy, vw, vh)."""
    vw = w if vw is None else vw
    vh = h if vh is None else vh
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
        f'width="{w}" height="{h}" viewBox="{vx:g} {vy:g} {vw:g} {vh:g}">\n{body}\n</svg>\n'
    )


def hex_to_rgb(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def rgb_to_hex(r, g, b):
    clamp = lambda v: max(0, min(255, int(round(v * 255))))
    return f"#{clamp(r):02x}{clamp(g):02x}{clamp(b):02x}"


def shade(c, f):
    """Darken (f < 1) or lighten towards white (f > 1) a colour."""
    r, g, b = hex_to_rgb(c)
    if f <= 1:
        return rgb_to_hex(r * f, g * f, b * f)
    t = f - 1
    return rgb_to_hex(r + (1 - r) * t, g + (1 - g) * t, b + (1 - b) * t)


def grey(c, amount=1.0):
    """Desaturate a colour (amount 1 = fully grey)."""
    r, g, b = hex_to_rgb(c)
    h, l, s = colorsys.rgb_to_hls(r, g, b)
    r, g, b = colorsys.hls_to_rgb(h, l, s * (1 - amount))
    return rgb_to_hex(r, g, b)


def lin_grad(stops, x1=0, y1=0, x2=0, y2=1, gid=None):
    """A linear gradient definition; stops are (offset, colour[, opacity])."""
    gid = gid or uid("lg", (stops, x1, y1, x2, y2))
    s = "".join(
        f'<stop offset="{o}" stop-color="{c}" stop-opacity="{a[0] if a else 1}"/>'
        for o, c, *a in stops)
    return gid, (f'<linearGradient id="{gid}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">'
                 f'{s}</linearGradient>')


def rad_grad(stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, gid=None, user=False):
    gid = gid or uid("rg", (stops, cx, cy, r, fx, fy, user))
    fx = cx if fx is None else fx
    fy = cy if fy is None else fy
    units = ' gradientUnits="userSpaceOnUse"' if user else ""
    s = "".join(
        f'<stop offset="{o}" stop-color="{c}" stop-opacity="{a[0] if a else 1}"/>'
        for o, c, *a in stops)
    return gid, (f'<radialGradient id="{gid}" cx="{cx}" cy="{cy}" r="{r}" fx="{fx}" fy="{fy}"'
                 f'{units}>{s}</radialGradient>')


def blur_filter(std, fid=None):
    fid = fid or uid("f", std)
    return fid, (f'<filter id="{fid}" x="-50%" y="-50%" width="200%" height="200%">'
                 f'<feGaussianBlur stdDeviation="{std}"/></filter>')


def polar(cx, cy, r, deg):
    """The point r away from (cx, cy) at deg degrees (clockwise on screen from +x)."""
    a = math.radians(deg)
    return cx + r * math.cos(a), cy + r * math.sin(a)


def star_path(cx, cy, r_out, r_in, points=5, rot=-90.0):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / points)
        pts.append(f"{cx + r * math.cos(a):.2f},{cy + r * math.sin(a):.2f}")
    return "M" + " L".join(pts) + " Z"


def sparkle_path(cx, cy, r, w=0.28):
    """A four-pointed twinkle."""
    k = r * w
    return (f"M{cx},{cy - r} Q{cx + k},{cy - k} {cx + r},{cy} Q{cx + k},{cy + k} {cx},{cy + r} "
            f"Q{cx - k},{cy + k} {cx - r},{cy} Q{cx - k},{cy - k} {cx},{cy - r} Z")


def text(x, y, s, size, fill="#fff", stroke=None, sw=0, anchor="middle", weight="bold",
         family=FONT, extra=""):
    st = f' stroke="{stroke}" stroke-width="{sw}" stroke-linejoin="round" paint-order="stroke"' \
        if stroke else ""
    return (f'<text x="{x}" y="{y}" font-family="{family}" font-size="{size}" '
            f'font-weight="{weight}" text-anchor="{anchor}" fill="{fill}"{st} {extra}>{s}</text>')
