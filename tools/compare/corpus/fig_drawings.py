#!/usr/bin/python3
"""Writes xfig drawings for fig2dev's EMF output.

Thin and thick lines, dashes, arrows, pattern and shade fills, splines, arcs and
rotated text: the record kinds fig2dev writes. Fixed seeds keep the bytes stable.
"""
import math
import random
import sys
from pathlib import Path

HEADER = "#FIG 3.2  Produced by the corpus script\nLandscape\nCenter\nInches\nLetter\n100.00\nSingle\n-2\n1200 2\n"


def point_lines(points):
    return "\t" + " ".join(f"{x} {y}" for x, y in points) + "\n"


def polyline(points, sub_type, thickness, style, fill_colour, area_fill, join, cap, arrows=False):
    arrow = "1 0 " if arrows else "0 0 "
    head = (f"2 {sub_type} {style} {thickness} 0 {fill_colour} 50 -1 {area_fill} 4.000 {join} {cap} -1 "
            f"{arrow}{len(points)}\n")
    arrow_line = f"\t1 1 {max(thickness, 1)}.00 {60 + thickness * 10}.00 {120 + thickness * 10}.00\n" if arrows else ""
    return head + arrow_line + point_lines(points)


def spline(points, closed, thickness, area_fill, rng):
    sub_type = 5 if closed else 4
    shape = " ".join(f"{rng.choice((-1, 0, 0.5, 1)):.3f}" for _ in points)
    if not closed:
        shape = "0.000 " + " ".join(shape.split()[1:-1]) + " 0.000"
    return (f"3 {sub_type} 0 {thickness} 1 3 40 -1 {area_fill} 0.000 0 0 0 {len(points)}\n"
            + point_lines(points) + "\t" + shape + "\n")


def ellipse(cx, cy, rx, ry, angle, thickness, fill_colour, area_fill):
    return (f"1 1 0 {thickness} 4 {fill_colour} 45 -1 {area_fill} 0.000 1 {angle:.4f} "
            f"{cx} {cy} {rx} {ry} {cx} {cy} {cx + rx} {cy}\n")


def arc(cx, cy, radius, start, end, thickness, pie, area_fill):
    mid = (start + end) / 2
    ends = [(round(cx + radius * math.cos(a)), round(cy - radius * math.sin(a))) for a in (start, mid, end)]
    coords = " ".join(f"{x} {y}" for x, y in ends)
    return f"5 {2 if pie else 1} 0 {thickness} 2 6 45 -1 {area_fill} 0.000 1 0 0 0 {cx:.1f} {cy:.1f} {coords}\n"


def text(x, y, string, font, size, angle, colour):
    return f"4 0 {colour} 30 -1 {font} {size} {angle:.4f} 4 {size * 15} {len(string) * size * 9} {x} {y} {string}\\001\n"


def drawing(index):
    rng = random.Random(index)
    thickness = (1, 2, 3, 5, 8, 12, 20, 30)[index % 8]
    join, cap, style = index % 3, (index // 3) % 3, (0, 1, 2, 3, 4, 5)[index % 6]
    body = []
    zigzag = [(600 + i * 500, 1200 + (700 if i % 2 else 0)) for i in range(14)]
    body.append(polyline(zigzag, 1, thickness, style, 7, -1, join, cap, arrows=index % 2 == 0))
    for box in range(6):
        x, y = 600 + box * 1100, 2600
        corners = [(x, y), (x + 900, y), (x + 900, y + 900), (x, y + 900), (x, y)]
        area_fill = (41 + (box + index * 6) % 22) if box % 2 == 0 else (box * 5 + index) % 41
        body.append(polyline(corners, 2, max(1, thickness // 4), 0, (box + index) % 32, area_fill, join, cap))
    walk = [(4000, 5000)]
    for _ in range(40 + index * 60):
        x, y = walk[-1]
        walk.append((min(max(x + rng.randint(-300, 300), 0), 8000), min(max(y + rng.randint(-300, 300), 3800), 6800)))
    body.append(polyline(walk, 1, thickness, style, 7, -1, join, cap))
    polygon = [(rng.randint(500, 3500), rng.randint(4000, 6500)) for _ in range(9)]
    body.append(polyline(polygon + polygon[:1], 3, thickness, 0, 12, 20, join, cap))
    body.append(spline([(rng.randint(5000, 9000), rng.randint(1000, 6000)) for _ in range(8)], index % 2 == 1,
                       thickness, 30 if index % 2 else -1, rng))
    body.append(ellipse(8000, 1800, 900, 500, index * 0.3, thickness, 5, 20 if index % 2 else 50))
    body.append(arc(7000, 6500, 800, 0.2, 0.2 + 1 + index % 5, thickness, index % 2 == 0, 20 if index % 2 == 0 else -1))
    for line in range(3):
        body.append(text(800, 7300 + line * 400, f"Vantor fig {index}.{line}", (index + line) % 35,
                         (8, 14, 24)[line], (0.0, 0.5236, 1.5708)[(index + line) % 3], line))
    return HEADER + "".join(body)


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for index in range(24):
        (out / f"drawing-{index:02d}.fig").write_text(drawing(index), encoding="ascii")


if __name__ == "__main__":
    main()
