#!/usr/bin/env python3
"""How far apart the seven creature colours are, for every player.

Each pair of body colours is compared with the CIE76 colour difference (delta E in CIELAB)
as seen with normal vision and under simulated deuteranopia and protanopia (the full-severity
matrices of Machado, Oliveira and Fernandes 2009, applied to linear RGB). The art build
refuses a palette in which two kinds come closer than the limits below, because a player who
cannot tell two kinds apart cannot play.

    palette.py            prints the table and exits 1 when a pair falls short
"""

import itertools
import sys

MIN_NORMAL = 30.0
MIN_SIMULATED = 20.0

MACHADO = {
    "deuteranopia": ((0.367322, 0.860646, -0.227968),
                     (0.280085, 0.672501, 0.047413),
                     (-0.011820, 0.042940, 0.968881)),
    "protanopia": ((0.152286, 1.052583, -0.204868),
                   (0.114503, 0.786281, 0.099216),
                   (-0.003882, -0.048116, 1.051998)),
}

VISIONS = ("normal", "deuteranopia", "protanopia")


def _to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def hex_to_linear(h):
    h = h.lstrip("#")
    return tuple(_to_linear(int(h[i:i + 2], 16) / 255.0) for i in (0, 2, 4))


def simulate(rgb, vision):
    """Linear RGB as a viewer with `vision` sees it (clamped to the displayable range)."""
    if vision == "normal":
        return rgb
    m = MACHADO[vision]
    return tuple(min(1.0, max(0.0, sum(m[i][j] * rgb[j] for j in range(3)))) for i in range(3))


def linear_to_lab(rgb):
    r, g, b = rgb
    x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b
    y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b
    z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b
    white = (0.95047, 1.0, 1.08883)

    def f(t):
        return t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116

    fx, fy, fz = f(x / white[0]), f(y / white[1]), f(z / white[2])
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)


def delta_e(hex_a, hex_b, vision):
    la = linear_to_lab(simulate(hex_to_linear(hex_a), vision))
    lb = linear_to_lab(simulate(hex_to_linear(hex_b), vision))
    return sum((p - q) ** 2 for p, q in zip(la, lb)) ** 0.5


def pair_table(colors):
    """[(kind_a, kind_b, {vision: delta E})] for every pair of {kind: hex colour}."""
    rows = []
    for a, b in itertools.combinations(sorted(colors), 2):
        rows.append((a, b, {v: delta_e(colors[a], colors[b], v) for v in VISIONS}))
    return rows


def shortfalls(colors):
    """Text of every pair closer than the limits (empty: the palette is fine)."""
    out = []
    for a, b, d in pair_table(colors):
        for v in VISIONS:
            limit = MIN_NORMAL if v == "normal" else MIN_SIMULATED
            if d[v] < limit:
                out.append(f"kinds {a} and {b}: delta E {d[v]:.1f} under {v}, want {limit:g}")
    return out


def format_table(colors, names=None):
    names = names or {}
    lines = [f"{'pair':<24} {'normal':>7} {'deuter.':>7} {'protan.':>7}"]
    for a, b, d in pair_table(colors):
        label = f"{a} {names.get(a, '')}/{b} {names.get(b, '')}"
        lines.append(f"{label:<24} " + " ".join(f"{d[v]:7.1f}" for v in VISIONS))
    lows = {v: min(d[v] for _, _, d in pair_table(colors)) for v in VISIONS}
    lines.append(f"{'lowest':<24} " + " ".join(f"{lows[v]:7.1f}" for v in VISIONS))
    return "\n".join(lines)


def kind_colors():
    import creatures
    return ({k: v["base"] for k, v in creatures.KINDS.items()},
            {k: v["name"] for k, v in creatures.KINDS.items()})


def main():
    colors, names = kind_colors()
    print(format_table(colors, names))
    problems = shortfalls(colors)
    for p in problems:
        print("palette:", p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.path.insert(0, __import__("os").path.dirname(__import__("os").path.abspath(__file__)))
    sys.exit(main())
