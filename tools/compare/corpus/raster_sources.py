#!/usr/bin/python3
"""Writes the source pictures that the JPEG 2000, TIFF and icon producers encode.

Each is a mix of smooth ramps, hard edges, noise and text, so every coding path of
the producers has work; the noise comes from a fixed seed, so the bytes are stable.
PNG carries 8-bit pictures; 16-bit ones go to PGM/PPM, which Pillow writes for grey
only and opj_compress, ImageMagick and GDAL all read.
"""
import sys
from pathlib import Path

import numpy
from PIL import Image, ImageDraw, ImageFont


def font(size):
    try:
        return ImageFont.truetype("DejaVuSans.ttf", size)
    except OSError:
        return ImageFont.load_default()


def scene(width, height, seed):
    """An RGB picture of ramps, discs, lines, noise and a line of text."""
    rng = numpy.random.default_rng(seed)
    y, x = numpy.mgrid[0:height, 0:width]
    red = (x * 255 // max(width - 1, 1)).astype(numpy.uint8)
    green = (y * 255 // max(height - 1, 1)).astype(numpy.uint8)
    blue = ((numpy.sin(x / 17.0) * numpy.cos(y / 11.0) + 1) * 127).astype(numpy.uint8)
    picture = numpy.dstack([red, green, blue])
    noisy = rng.random((height, width)) < 0.1
    picture[noisy] = rng.integers(0, 256, (int(noisy.sum()), 3), dtype=numpy.uint8)
    image = Image.fromarray(picture, "RGB")
    draw = ImageDraw.Draw(image)
    for index in range(12):
        cx, cy = rng.integers(0, width), rng.integers(0, height)
        radius = int(rng.integers(2, max(3, min(width, height) // 4)))
        draw.ellipse((cx - radius, cy - radius, cx + radius, cy + radius),
                     fill=tuple(int(v) for v in rng.integers(0, 256, 3)))
        draw.line((0, index * height // 12, width, height - index * height // 12), fill=(0, 0, 0), width=1 + index % 3)
    draw.text((width // 20, height // 2), "Vantor 0123 AVWgjq", fill=(255, 255, 255), font=font(max(8, height // 12)))
    return image


def white_page(width, height):
    """A white page with one line of text: mostly empty packets once encoded."""
    image = Image.new("RGB", (width, height), (255, 255, 255))
    ImageDraw.Draw(image).text((width // 10, height // 2), "The quick brown fox jumps over the lazy dog",
                               fill=(0, 0, 0), font=font(height // 30))
    return image


def with_alpha(image, seed):
    """Adds an alpha channel with a fully clear corner, a ramp and a hole."""
    width, height = image.size
    y, x = numpy.mgrid[0:height, 0:width]
    alpha = ((x + y) * 255 // max(width + height - 2, 1)).astype(numpy.uint8)
    alpha[: height // 4, : width // 4] = 0
    alpha[height // 2: height // 2 + height // 8, width // 2: width // 2 + width // 8] = 0
    alpha[-height // 4:, -width // 4:] = 255
    rgba = image.convert("RGBA")
    rgba.putalpha(Image.fromarray(alpha, "L"))
    return rgba


def write_pnm16(path, image, seed):
    """Writes a 16-bit PGM/PPM whose low bytes carry detail of their own."""
    rng = numpy.random.default_rng(seed)
    data = numpy.asarray(image).astype(numpy.uint16) * 257
    data ^= rng.integers(0, 256, data.shape, dtype=numpy.uint16)
    channels = 1 if data.ndim == 2 else data.shape[2]
    height, width = data.shape[:2]
    magic = b"P5" if channels == 1 else b"P6"
    path.write_bytes(magic + f"\n{width} {height}\n65535\n".encode() + data.astype(">u2").tobytes())


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    rgb = scene(640, 480, 1)
    rgb.save(out / "rgb-640x480.png")
    rgb.save(out / "rgb-640x480.ppm")
    rgb.convert("L").save(out / "grey-640x480.png")
    rgb.convert("L").save(out / "grey-640x480.pgm")
    with_alpha(rgb, 2).save(out / "rgba-640x480.png")
    with_alpha(rgb.convert("L"), 3).convert("LA").save(out / "greyalpha-640x480.png")
    scene(1001, 777, 4).save(out / "rgb-1001x777.png")
    scene(37, 23, 5).save(out / "rgb-37x23.png")
    scene(2048, 1536, 6).save(out / "rgb-2048x1536.png")
    white_page(2000, 1500).save(out / "page-2000x1500.png")
    white_page(2000, 1500).convert("L").save(out / "page-grey-2000x1500.png")
    write_pnm16(out / "grey16-512x384.pgm", scene(512, 384, 7).convert("L"), 8)
    write_pnm16(out / "rgb16-400x300.ppm", scene(400, 300, 9), 10)
    rgb.quantize(colors=16).save(out / "palette16-640x480.png")
    rgb.convert("1").save(out / "bilevel-640x480.png")
    icon = with_alpha(scene(256, 256, 11), 12)
    for size in (16, 24, 32, 48, 64, 128, 256):
        icon.resize((size, size), Image.LANCZOS).save(out / f"icon-{size}.png")
        icon.resize((size, size), Image.LANCZOS).convert("RGB").save(out / f"icon-opaque-{size}.png")
        icon.resize((size, size), Image.LANCZOS).convert("RGB").quantize(colors=16).save(out / f"icon-pal16-{size}.png")
        icon.resize((size, size), Image.LANCZOS).convert("RGB").quantize(colors=256).save(out / f"icon-pal256-{size}.png")
        icon.resize((size, size), Image.LANCZOS).convert("1").save(out / f"icon-mono-{size}.png")


if __name__ == "__main__":
    main()
