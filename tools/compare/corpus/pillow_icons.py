#!/usr/bin/python3
"""Usage: pillow_icons.py SOURCES OUT

Writes icons with Pillow, as a Python program saving its own icon would: PNG
entries (Pillow's default) and bitmap entries, from one size to all of them.
"""
import sys
from pathlib import Path

from PIL import Image

SIZE_SETS = {
    "all": [(16, 16), (24, 24), (32, 32), (48, 48), (64, 64), (128, 128), (256, 256)],
    "small": [(16, 16), (32, 32), (48, 48)],
    "only-256": [(256, 256)],
}


def main():
    sources, out = Path(sys.argv[1]), Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    for source in ("icon-256", "icon-opaque-256", "icon-pal256-256"):
        picture = Image.open(sources / f"{source}.png")
        for label, sizes in SIZE_SETS.items():
            for entry_format in ("png", "bmp"):
                target = out / f"{source}-{label}-{entry_format}.ico"
                picture.save(target, sizes=sizes, bitmap_format=entry_format)


if __name__ == "__main__":
    main()
