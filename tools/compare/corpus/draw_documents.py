#!/usr/bin/python3
"""Writes LibreOffice Draw documents (flat .fodg) for its EMF and WMF export.

LibreOffice writes gradients as clipped polygon runs, rotated text with its own
font records and hatches as line sets; each document mixes those with shapes
that are turned and sheared. Fixed seeds keep the bytes stable.
"""
import math
import random
import sys
from pathlib import Path

NAMESPACES = (
    'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
    'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
    'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
    'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
    'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
    'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
    'xmlns:loext="urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0"'
)
GRADIENT_STYLES = ("linear", "axial", "radial", "ellipsoid", "square", "rectangular")


def colour(rng):
    return f"#{rng.randrange(1 << 24):06x}"


def gradients(rng, count):
    return "".join(
        f'<draw:gradient draw:name="g{i}" draw:style="{GRADIENT_STYLES[i % len(GRADIENT_STYLES)]}" '
        f'draw:cx="{rng.randrange(101)}%" draw:cy="{rng.randrange(101)}%" draw:start-color="{colour(rng)}" '
        f'draw:end-color="{colour(rng)}" draw:start-intensity="100%" draw:end-intensity="100%" '
        f'draw:angle="{rng.randrange(3600)}" draw:border="{rng.randrange(0, 60)}%"/>'
        for i in range(count)
    )


def hatches(rng, count):
    return "".join(
        f'<draw:hatch draw:name="h{i}" draw:style="{("single", "double", "triple")[i % 3]}" '
        f'draw:color="{colour(rng)}" draw:distance="0.{1 + i % 5}cm" draw:rotation="{rng.randrange(3600)}"/>'
        for i in range(count)
    )


def graphic_styles(rng, gradient_count, hatch_count):
    styles = []
    for i in range(gradient_count):
        styles.append(
            f'<style:style style:name="fg{i}" style:family="graphic"><style:graphic-properties '
            f'draw:fill="gradient" draw:fill-gradient-name="g{i}" draw:gradient-step-count="{(0, 16, 64, 0)[i % 4]}" '
            f'draw:stroke="solid" svg:stroke-width="{rng.choice((0, 0.02, 0.1, 0.4))}cm" '
            f'svg:stroke-color="{colour(rng)}" draw:stroke-linejoin="{("round", "bevel", "miter")[i % 3]}"/>'
            f"</style:style>"
        )
    for i in range(hatch_count):
        styles.append(
            f'<style:style style:name="fh{i}" style:family="graphic"><style:graphic-properties '
            f'draw:fill="hatch" draw:fill-hatch-name="h{i}" draw:fill-hatch-solid="{"true" if i % 2 else "false"}" '
            f'draw:fill-color="{colour(rng)}" draw:stroke="solid" svg:stroke-width="0.05cm"/></style:style>'
        )
    for i, width in enumerate((0, 0.03, 0.1, 0.3, 0.8)):
        styles.append(
            f'<style:style style:name="ln{i}" style:family="graphic"><style:graphic-properties draw:fill="none" '
            f'draw:stroke="{"dash" if i == 2 else "solid"}" draw:stroke-dash="d0" svg:stroke-width="{width}cm" '
            f'svg:stroke-color="{colour(rng)}" draw:stroke-linejoin="{("round", "bevel", "miter")[i % 3]}"/>'
            f"</style:style>"
        )
    styles.append(
        '<style:style style:name="tx" style:family="graphic"><style:graphic-properties draw:fill="none" '
        'draw:stroke="none" draw:auto-grow-height="true" draw:auto-grow-width="true"/></style:style>'
    )
    for i, size in enumerate((7, 12, 20, 36, 60)):
        styles.append(
            f'<style:style style:name="P{i}" style:family="paragraph"><style:text-properties '
            f'fo:font-size="{size}pt" style:font-name="{("DejaVu Sans", "Liberation Serif")[i % 2]}" '
            f'fo:font-family="{("DejaVu Sans", "Liberation Serif")[i % 2]}" fo:color="{colour(rng)}" '
            f'fo:font-weight="{"bold" if i % 2 else "normal"}" fo:font-style="{"italic" if i % 3 == 0 else "normal"}"/>'
            f"</style:style>"
        )
    return "".join(styles)


def shapes(rng, index, gradient_count, hatch_count):
    body = []
    for i in range(4 + index % 6):
        angle = rng.uniform(-math.pi, math.pi) if (i + index) % 2 else 0
        transform = f' draw:transform="rotate ({angle:.4f}) translate ({rng.uniform(2, 22):.2f}cm {rng.uniform(2, 16):.2f}cm)"'
        size = f'svg:width="{rng.uniform(2, 9):.2f}cm" svg:height="{rng.uniform(1, 7):.2f}cm"'
        place = transform if angle else f' svg:x="{rng.uniform(0, 20):.2f}cm" svg:y="{rng.uniform(0, 14):.2f}cm"'
        fill = f"fg{rng.randrange(gradient_count)}" if i % 3 else f"fh{rng.randrange(hatch_count)}"
        tag = ("draw:rect", "draw:ellipse", "draw:rect")[i % 3]
        radius = f' draw:corner-radius="{rng.uniform(0, 1):.2f}cm"' if i % 3 == 2 else ""
        body.append(f'<{tag} draw:style-name="{fill}" {size}{place}{radius}/>')
    points = " ".join(f"{rng.randrange(0, 24000)},{rng.randrange(0, 18000)}" for _ in range(20 + index * 40))
    body.append(
        f'<draw:polyline draw:style-name="ln{index % 5}" svg:x="1cm" svg:y="1cm" svg:width="24cm" svg:height="18cm" '
        f'svg:viewBox="0 0 24000 18000" draw:points="{points}"/>'
    )
    curve = "M 0 9000 " + " ".join(
        f"C {rng.randrange(24000)} {rng.randrange(18000)} {rng.randrange(24000)} {rng.randrange(18000)} "
        f"{rng.randrange(24000)} {rng.randrange(18000)}" for _ in range(6 + index)
    ) + " Z"
    body.append(
        f'<draw:path draw:style-name="fg{index % gradient_count}" svg:x="2cm" svg:y="2cm" svg:width="22cm" '
        f'svg:height="16cm" svg:viewBox="0 0 24000 18000" svg:d="{curve}" '
        f'draw:transform="skewX ({0.1 * (index % 4):.2f}) rotate ({0.3 * (index % 5):.2f}) translate (2cm 2cm)"/>'
    )
    for line in range(3 + index % 3):
        angle = (0, math.pi / 2, math.pi / 6, -math.pi / 4, math.pi)[(line + index) % 5]
        body.append(
            f'<draw:frame draw:style-name="tx" svg:width="12cm" svg:height="2cm" '
            f'draw:transform="rotate ({angle:.4f}) translate ({4 + line * 3}cm {4 + line * 2.5}cm)">'
            f'<draw:text-box><text:p text:style-name="P{(line + index) % 5}">Vantor drawing {index}.{line} '
            f"ÄÖÜ gjqy</text:p></draw:text-box></draw:frame>"
        )
    return "".join(body)


def document(index):
    rng = random.Random(index)
    gradient_count, hatch_count = 6, 3
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<office:document {NAMESPACES} office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.graphics">'
        f"<office:styles>{gradients(rng, gradient_count)}{hatches(rng, hatch_count)}"
        '<draw:stroke-dash draw:name="d0" draw:style="rect" draw:dots1="1" draw:dots1-length="0.3cm" '
        'draw:dots2="1" draw:dots2-length="0.1cm" draw:distance="0.15cm"/></office:styles>'
        "<office:automatic-styles>"
        '<style:page-layout style:name="PM1"><style:page-layout-properties fo:margin-top="0cm" fo:margin-bottom="0cm" '
        'fo:margin-left="0cm" fo:margin-right="0cm" fo:page-width="28cm" fo:page-height="21cm"/></style:page-layout>'
        '<style:style style:name="dp1" style:family="drawing-page"/>'
        f"{graphic_styles(rng, gradient_count, hatch_count)}</office:automatic-styles>"
        '<office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1" '
        'draw:style-name="dp1"/></office:master-styles>'
        '<office:body><office:drawing><draw:page draw:name="page1" draw:master-page-name="Default">'
        f"{shapes(rng, index, gradient_count, hatch_count)}</draw:page></office:drawing></office:body></office:document>\n"
    )


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for index in range(16):
        (out / f"document-{index:02d}.fodg").write_text(document(index), encoding="utf-8")


if __name__ == "__main__":
    main()
