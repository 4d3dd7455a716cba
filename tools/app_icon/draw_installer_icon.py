#!/usr/bin/python3
"""Draws the installer program's icon (resource 108) as a Windows ICO file.

    draw_installer_icon.py OUTPUT.ico [PREVIEW.png]

Every size is drawn on its own from the skin's application icon (tools/skin/draw_images.py), so the small
sizes are as sharp as the large ones and the program looks like its windows' logo. With PREVIEW, the
sizes are also laid side by side on the main window's background colour, for a person to look at.
"""
import io
import os
import struct
import sys

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "skin"))
from draw_images import CONTENT, app_icon, rgba  # noqa: E402

SIZES = (16, 20, 24, 32, 40, 48, 64, 96, 128, 256)


def icon_images():
    return [app_icon(size)(1) for size in SIZES]


def dib_entry(image):
    """An icon image as a 32-bit DIB: the header with the doubled height, bottom-up BGRA rows and the
    1-bit AND mask (all zero: the alpha channel decides). Every Windows version reads these."""
    w, h = image.size
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    r, g, b, a = image.convert("RGBA").split()
    bgra = Image.merge("RGBA", (b, g, r, a)).transpose(Image.FLIP_TOP_BOTTOM).tobytes()
    mask_row = ((w + 31) // 32) * 4
    return header + bgra + bytes(mask_row * h)


def png_entry(image):
    out = io.BytesIO()
    image.save(out, format="PNG", optimize=True)
    return out.getvalue()


# From this size up the images are stored as PNG (Vista and later read them): as DIBs they would take ten
# times the bytes in the shipped program.
PNG_FROM_SIZE = 64


def ico_bytes(images):
    """The ICO container: the large images as PNG, the small ones as DIBs."""
    entries = [png_entry(im) if im.size[0] >= PNG_FROM_SIZE else dib_entry(im) for im in images]
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for image, data in zip(images, entries):
        w, h = image.size
        directory += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return directory + b"".join(entries)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: draw_installer_icon.py OUTPUT.ico [PREVIEW.png]")
    images = icon_images()
    with open(sys.argv[1], "wb") as out:
        out.write(ico_bytes(images))
    if len(sys.argv) == 3:
        gap = 12
        preview = Image.new("RGBA", (sum(SIZES) + gap * (len(SIZES) + 1), SIZES[-1] + 2 * gap), rgba(CONTENT))
        x = gap
        for size, image in zip(SIZES, images):
            preview.alpha_composite(image, (x, gap + SIZES[-1] - size))
            x += size + gap
        preview.save(sys.argv[2])


if __name__ == "__main__":
    main()
