#!/usr/bin/python3
"""Usage: icon_jobs.py WORK OUT

Prints the jobs for icons and cursors from icotool, ImageMagick and Pillow, up to 256
pixels a side and from 1-bit to 32-bit entries, over the sources in WORK/raster.
"""
from jobs_common import HERE, arguments, folders, job, shell

SIZES = (16, 24, 32, 48, 64, 128, 256)


def icotool_jobs(src, out):
    def icotool(name, *words):
        job(60, out / name, shell("icotool", "-c", "-o", out / name, *words))

    for size in SIZES:
        icotool(f"rgba-{size}.ico", src / f"icon-{size}.png")
        icotool(f"opaque-{size}.ico", "-b", "24", src / f"icon-opaque-{size}.png")
        icotool(f"pal256-{size}.ico", "-b", "8", src / f"icon-pal256-{size}.png")
        icotool(f"pal16-{size}.ico", "-b", "4", src / f"icon-pal16-{size}.png")
        icotool(f"mono-{size}.ico", "-b", "1", src / f"icon-mono-{size}.png")
    icotool("all-sizes.ico", *[src / f"icon-{size}.png" for size in SIZES[:-1]], f"--raw={src / 'icon-256.png'}")
    icotool("raw-256.ico", f"--raw={src / 'icon-256.png'}")
    icotool("raw-48-and-bitmaps.ico", src / "icon-16.png", f"--raw={src / 'icon-48.png'}", "-b", "8",
            src / "icon-pal256-32.png")
    icotool("mixed-depths.ico", "-b", "1", src / "icon-mono-16.png", "-b", "4", src / "icon-pal16-32.png",
            "-b", "8", src / "icon-pal256-48.png", "-b", "32", src / "icon-64.png")
    for size in (16, 32, 48, 64, 128, 256):
        icotool(f"cursor-{size}.cur", "--cursor", "-X", size // 4, "-Y", size // 3, src / f"icon-{size}.png")
    icotool("cursor-mono-32.cur", "--cursor", "-X", "0", "-Y", "0", "-b", "1", src / "icon-mono-32.png")
    icotool("cursor-pal16-32.cur", "--cursor", "-X", "31", "-Y", "31", "-b", "4", src / "icon-pal16-32.png")


def imagemagick_jobs(src, out):
    def im(name, source, *options):
        job(60, out / name, shell("convert", src / source, *options, out / name))

    im("auto-resize.ico", "icon-256.png", "-define", "icon:auto-resize=256,128,64,48,32,16")
    im("auto-resize-opaque.ico", "icon-opaque-256.png", "-define", "icon:auto-resize=256,48,32,16")
    im("single-256.ico", "icon-256.png")
    im("single-48.ico", "icon-48.png")
    im("palette-16.ico", "icon-pal16-32.png", "-type", "Palette", "-colors", "16")
    im("palette-256.ico", "icon-pal256-48.png", "-type", "Palette")
    im("grey.ico", "icon-opaque-64.png", "-colorspace", "Gray")
    im("bilevel.ico", "icon-mono-32.png", "-type", "Bilevel")
    im("odd-size-37x23.ico", "rgb-37x23.png")
    im("stretched-100x60.ico", "icon-256.png", "-resize", "100x60!")
    im("cursor-32.cur", "icon-32.png")
    im("cursor-256.cur", "icon-256.png")
    im("cursor-opaque-48.cur", "icon-opaque-48.png")


def main():
    work, out = arguments()
    src = work / "raster"
    icotool_dir, magick_dir, pillow_dir = folders(out / "icon", "icotool", "imagemagick", "pillow")
    icotool_jobs(src, icotool_dir)
    imagemagick_jobs(src, magick_dir)
    job(120, pillow_dir, shell("/usr/bin/python3", HERE / "pillow_icons.py", src, pillow_dir))


if __name__ == "__main__":
    main()
