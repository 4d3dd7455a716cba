#!/usr/bin/python3
"""Lays every drawn skin image out on one sheet, 100 % on the left of each cell and 200 % on the right.

    contact_sheet.py IMAGE_DIR OUTPUT.png
"""
import os
import sys

from PIL import Image, ImageDraw

BACKDROP = (0x17, 0x17, 0x1F, 255)
CELL_GAP = 12
MAX_PREVIEW = 260
# Images that are mostly shadow or transparency are shown over a checkerboard.
TRANSPARENT_ON_CHECKER = ("common/shadow_bottom", "common/mainframe_shadow", "common/main_bg_mask",
                          "common/mainfram_noshadow")


def checker(size):
    """Light and dark squares behind an image, so that shadows and transparency show."""
    tile = 8
    board = Image.new("RGBA", size, (0x9A, 0x9A, 0xA4, 255))
    d = ImageDraw.Draw(board)
    for y in range(0, size[1], tile):
        for x in range((y // tile) % 2 * tile, size[0], 2 * tile):
            d.rectangle([x, y, x + tile - 1, y + tile - 1], fill=(0xB4, 0xB4, 0xBE, 255))
    return board


def fit(img):
    if max(img.size) <= MAX_PREVIEW:
        return img
    f = MAX_PREVIEW / max(img.size)
    return img.resize((max(1, round(img.width * f)), max(1, round(img.height * f))), Image.LANCZOS)


def main():
    root, target = sys.argv[1], sys.argv[2]
    names = sorted(os.path.relpath(os.path.join(d, f), root).replace(os.sep, "/")
                   for d, _, files in os.walk(root) for f in files
                   if f.endswith(".png") and not os.path.relpath(d, root).startswith("enlarge200"))
    cells = []
    for name in names:
        small = fit(Image.open(os.path.join(root, name)).convert("RGBA"))
        large = fit(Image.open(os.path.join(root, "enlarge200", name)).convert("RGBA"))
        w = max(small.width + large.width + 3 * CELL_GAP, 6 * len(name) + 2 * CELL_GAP)
        h = max(small.height, large.height) + 2 * CELL_GAP + 14
        cells.append((name, small, large, w, h))
    width = 1400
    x = y = row_h = 0
    placed = []
    for cell in cells:
        if x + cell[3] > width:
            x, y, row_h = 0, y + row_h, 0
        placed.append((x, y, cell))
        x += cell[3]
        row_h = max(row_h, cell[4])
    sheet = Image.new("RGBA", (width, y + row_h), BACKDROP)
    draw = ImageDraw.Draw(sheet)
    for x, y, (name, small, large, w, h) in placed:
        draw.rectangle([x + 2, y + 2, x + w - 3, y + h - 3], outline=(0x30, 0x30, 0x3C, 255))
        for img, left in ((small, x + CELL_GAP), (large, x + 2 * CELL_GAP + small.width)):
            if name.startswith(TRANSPARENT_ON_CHECKER):
                sheet.alpha_composite(checker(img.size), (left, y + CELL_GAP))
            sheet.alpha_composite(img, (left, y + CELL_GAP))
        draw.text((x + CELL_GAP, y + h - 16), name, fill=(0x9A, 0x9A, 0xA6, 255))
    sheet.save(target)


if __name__ == "__main__":
    main()
