#!/usr/bin/python3
"""Writes the SVG drawings that Inkscape and LibreOffice turn into metafiles.

The drawings stress what the metafile weigher charges: pens from a hair to 60 px
with every join, dashes, thousands of nodes in one path, gradients, text and
clipping. Every drawing comes from a fixed seed, so a run writes the same bytes.
"""
import math
import random
import sys
from pathlib import Path

JOINS = ("round", "bevel", "miter")


def document(width, height, body, defs=""):
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
        f'width="{width}" height="{height}" viewBox="0 0 {width} {height}">\n'
        f"<defs>{defs}</defs>\n"
        f'<rect width="{width}" height="{height}" fill="#ffffff"/>\n'
        f"{body}\n</svg>\n"
    )


def points_attr(points):
    return " ".join(f"{x:.2f},{y:.2f}" for x, y in points)


def stroke_style(width, join, colour="#1f3a93", dashed=False):
    dash = f' stroke-dasharray="{width * 3:g},{width * 2:g}"' if dashed else ""
    return (
        f'fill="none" stroke="{colour}" stroke-width="{width:g}" stroke-linejoin="{join}" '
        f'stroke-linecap="{"round" if join == "round" else "butt"}" stroke-miterlimit="4"{dash}'
    )


def random_walk(rng, count, width, height, step):
    x, y = width / 2, height / 2
    points = []
    for _ in range(count):
        x = min(max(x + rng.uniform(-step, step), 0), width)
        y = min(max(y + rng.uniform(-step, step), 0), height)
        points.append((x, y))
    return points


def spiral(count, cx, cy, turns, radius):
    return [
        (cx + radius * i / count * math.cos(turns * 2 * math.pi * i / count),
         cy + radius * i / count * math.sin(turns * 2 * math.pi * i / count))
        for i in range(count)
    ]


def stroke_shapes(width, join, dashed):
    zigzag = [(60 + i * 45, 120 + (60 if i % 2 else -60)) for i in range(16)]
    style = stroke_style(width, join, dashed=dashed)
    body = [
        f'<polyline points="{points_attr(zigzag)}" {style}/>',
        f'<path d="M 60 300 C 200 180 300 480 450 300 S 700 150 760 380" {style}/>',
        f'<rect x="80" y="420" width="260" height="140" {style}/>',
        f'<path d="M 420 560 L 560 420 L 700 560 Z" {stroke_style(width, join, "#b03a2e", dashed)}/>',
        f'<line x1="40" y1="590" x2="760" y2="585" {style}/>',
    ]
    return document(800, 600, "\n".join(body))


def walk_drawing(seed, count, width, join, dashed, page=(800, 600)):
    rng = random.Random(seed)
    points = random_walk(rng, count, page[0], page[1], 25)
    body = f'<polyline points="{points_attr(points)}" {stroke_style(width, join, dashed=dashed)}/>'
    return document(page[0], page[1], body)


def spiral_drawing(count, width, join):
    points = spiral(count, 500, 400, 12, 380)
    body = f'<polyline points="{points_attr(points)}" {stroke_style(width, join, "#0b6e4f")}/>'
    return document(1000, 800, body)


def long_strokes_drawing(seed, count, width, closed, join):
    rng = random.Random(seed)
    points = [(rng.uniform(-50, 1050), rng.uniform(-50, 850)) for _ in range(count)]
    tag = "polygon" if closed else "polyline"
    fill = ' fill-opacity="0.3" fill="#f4d03f"' if closed else ""
    style = stroke_style(width, join, "#512e5f")
    if closed:
        style = style.replace('fill="none" ', "")
    return document(1000, 800, f'<{tag} points="{points_attr(points)}" {style}{fill}/>')


def gradient_drawing(index):
    rng = random.Random(1000 + index)
    spread = ("pad", "reflect", "repeat")[index % 3]
    stops = "".join(
        f'<stop offset="{i / (index % 6 + 1):.3f}" stop-color="#{rng.randrange(1 << 24):06x}" '
        f'stop-opacity="{1 if index % 4 else rng.uniform(0.3, 1):.2f}"/>'
        for i in range(index % 6 + 2)
    )
    angle = index * 23 % 360
    defs = (
        f'<linearGradient id="lin" x1="0" y1="0" x2="0.{3 + index % 6}" y2="0.2" spreadMethod="{spread}" '
        f'gradientTransform="rotate({angle} 0.5 0.5)">{stops}</linearGradient>'
        f'<radialGradient id="rad" cx="0.5" cy="0.5" r="0.{2 + index % 7}" fx="0.3" fy="0.4" '
        f'spreadMethod="{spread}">{stops}</radialGradient>'
    )
    body = [
        '<rect x="40" y="40" width="340" height="240" fill="url(#lin)"/>',
        '<ellipse cx="600" cy="170" rx="160" ry="120" fill="url(#rad)"/>',
        f'<path d="M 60 340 Q 200 560 380 340 T 760 360 L 760 560 L 60 560 Z" fill="url(#lin)" '
        f'stroke="url(#rad)" stroke-width="{index % 5 * 6 + 2}" transform="rotate({index * 7 % 30} 400 450)"/>',
    ]
    return document(800, 600, "\n".join(body), defs)


def text_drawing(index):
    families = ("DejaVu Sans", "DejaVu Serif", "Liberation Mono", "Liberation Sans")
    family = families[index % len(families)]
    body = []
    for line in range(6):
        size = (6, 12, 24, 48, 96, 120)[(line + index) % 6]
        angle = (0, 90, -30, 45, 180, 12)[(line + index) % 6]
        weight = "bold" if (line + index) % 2 else "normal"
        style = "italic" if (line + index) % 3 == 0 else "normal"
        x, y = 60 + line * 90, 80 + line * 90
        body.append(
            f'<text x="{x}" y="{y}" font-family="{family}" font-size="{size}" font-weight="{weight}" '
            f'font-style="{style}" letter-spacing="{(line + index) % 3}" '
            f'transform="rotate({angle} {x} {y}) scale({1 + index % 3 * 0.5} 1)" '
            f'fill="#{(line * 0x234567 + index * 0x1357) % (1 << 24):06x}">Vantor AVWgjq 0123 '
            f'<tspan fill="#c0392b" dy="4">ÆØÅ äöü</tspan></text>'
        )
    return document(800, 600, "\n".join(body))


def clip_drawing(index):
    rng = random.Random(2000 + index)
    star = [
        (400 + (250 if i % 2 == 0 else 100) * math.cos(math.pi * i / 5),
         300 + (250 if i % 2 == 0 else 100) * math.sin(math.pi * i / 5))
        for i in range(10)
    ]
    defs = (
        f'<clipPath id="clip"><polygon points="{points_attr(star)}"/>'
        f'<circle cx="{rng.randrange(100, 700)}" cy="{rng.randrange(100, 500)}" r="{rng.randrange(40, 160)}"/></clipPath>'
        '<linearGradient id="g"><stop offset="0" stop-color="#1abc9c"/><stop offset="1" stop-color="#8e44ad"/></linearGradient>'
    )
    stripes = "".join(
        f'<rect x="{i * 20}" y="0" width="10" height="600" fill="url(#g)" transform="rotate({index * 15} 400 300)"/>'
        for i in range(40)
    )
    walk = points_attr(random_walk(rng, 400, 800, 600, 40))
    body = (
        f'<g clip-path="url(#clip)">{stripes}'
        f'<polyline points="{walk}" {stroke_style(3 + index * 4, JOINS[index % 3])}/></g>'
    )
    return document(800, 600, body, defs)


def shapes_drawing(index):
    rng = random.Random(3000 + index)
    body = []
    for _ in range(60 + index * 40):
        colour = f"#{rng.randrange(1 << 24):06x}"
        kind = rng.randrange(4)
        opacity = f'opacity="{rng.uniform(0.2, 1):.2f}"'
        if kind == 0:
            body.append(
                f'<ellipse cx="{rng.uniform(0, 800):.1f}" cy="{rng.uniform(0, 600):.1f}" rx="{rng.uniform(2, 120):.1f}" '
                f'ry="{rng.uniform(2, 90):.1f}" fill="{colour}" {opacity} transform="rotate({rng.randrange(90)})"/>'
            )
        elif kind == 1:
            body.append(
                f'<path d="M {rng.uniform(0, 800):.1f} {rng.uniform(0, 600):.1f} A {rng.uniform(10, 200):.1f} '
                f'{rng.uniform(10, 200):.1f} {rng.randrange(180)} {rng.randrange(2)} {rng.randrange(2)} '
                f'{rng.uniform(0, 800):.1f} {rng.uniform(0, 600):.1f}" fill="none" stroke="{colour}" '
                f'stroke-width="{rng.uniform(0.5, 25):.1f}"/>'
            )
        elif kind == 2:
            d = "M " + " C ".join(
                " ".join(f"{rng.uniform(0, 800):.1f} {rng.uniform(0, 600):.1f}" for _ in range(3)) for _ in range(5)
            )
            body.append(f'<path d="{d}" fill="{colour}" fill-rule="evenodd" {opacity}/>')
        else:
            body.append(
                f'<rect x="{rng.uniform(0, 700):.1f}" y="{rng.uniform(0, 500):.1f}" width="{rng.uniform(1, 200):.1f}" '
                f'height="{rng.uniform(1, 200):.1f}" rx="{rng.uniform(0, 30):.1f}" fill="{colour}" '
                f'stroke="#000000" stroke-width="{rng.choice((0.1, 0.5, 1, 2))}"/>'
            )
    return document(800, 600, "\n".join(body))


def drawings():
    """Yields (name, svg text) for every drawing of the corpus."""
    for width in (1, 2, 3, 5, 10, 20, 40, 60):
        for join in JOINS:
            yield f"strokes-w{width}-{join}", stroke_shapes(width, join, dashed=False)
        yield f"strokes-w{width}-dashed", stroke_shapes(width, JOINS[width % 3], dashed=True)
    for count in (500, 1000, 2000, 3000):
        for width in (1, 5, 10, 15, 20, 30):
            join = JOINS[(count // 500 + width) % 3]
            yield f"walk-{count}-w{width}-{join}", walk_drawing(count + width, count, width, join, dashed=width == 20)
    for width in (30, 45, 60):
        yield f"walk-500-wide-w{width}", walk_drawing(77 + width, 500, width, JOINS[width % 3], dashed=False)
    for width in (1, 5, 10, 20, 40, 60):
        yield f"spiral-3000-w{width}", spiral_drawing(3000, width, JOINS[width % 3])
    for count, width, closed in ((200, 1, False), (500, 4, True), (1000, 10, False), (2065, 25, True),
                                 (2065, 50, False), (3000, 2, True)):
        yield f"long-strokes-{count}-w{width}", long_strokes_drawing(count, count, width, closed, JOINS[count % 3])
    for index in range(10):
        yield f"gradients-{index}", gradient_drawing(index)
    for index in range(8):
        yield f"text-{index}", text_drawing(index)
    for index in range(6):
        yield f"clip-{index}", clip_drawing(index)
    for index in range(6):
        yield f"shapes-{index}", shapes_drawing(index)


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, text in drawings():
        (out / f"{name}.svg").write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
