"""Reads the sheets' XML property lists (format 2) back, for the checks and the contact sheet."""

import re
import xml.etree.ElementTree as ET


def _as_dict(node):
    out, key = {}, None
    for child in node:
        if child.tag == "key":
            key = child.text
        else:
            out[key] = child
    return out


def read_plist(path):
    """({frame name: (x, y, w, h)}, texture file name, format, (texture w, texture h)).

    Raises AssertionError for a rotated frame: our packer never rotates."""
    top = _as_dict(ET.parse(path).getroot().find("dict"))
    frames = {}
    for name, d in _as_dict(top["frames"]).items():
        dd = _as_dict(d)
        frames[name] = tuple(int(v) for v in re.findall(r"-?\d+", dd["frame"].text))[:4]
        assert dd["rotated"].tag == "false", name
    meta = _as_dict(top["metadata"])
    size = tuple(int(v) for v in re.findall(r"\d+", meta["size"].text))
    return frames, meta["textureFileName"].text, int(meta["format"].text), size
