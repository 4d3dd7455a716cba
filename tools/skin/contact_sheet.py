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
        sheet.alpha_composite(small, (x + CELL_GAP, y + CELL_GAP))
        sheet.alpha_composite(large, (x + 2 * CELL_GAP + small.width, y + CELL_GAP))
        draw.text((x + CELL_GAP, y + h - 16), name, fill=(0x9A, 0x9A, 0xA6, 255))
    sheet.save(target)


if __name__ == "__main__":
    main()
