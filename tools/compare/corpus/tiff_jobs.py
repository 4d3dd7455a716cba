#!/usr/bin/python3
"""Usage: tiff_jobs.py WORK OUT

Prints the jobs for TIFF pages from ImageMagick, libtiff's tools, GDAL and tifffile:
grey and RGB, 8 and 16 bit, alpha and unspecified extra samples, tiled and stripped,
interleaved and planar, over the sources in WORK/raster.
"""
import subprocess

from jobs_common import HERE, arguments, folders, in_folder, job, shell

# Without these, ImageMagick stamps each page with the time of the run.
MAGICK_STABLE = ("+set", "date:create", "+set", "date:modify", "-define", "tiff:timestamp=false")
TIFFCP_SOURCES = ("rgb-640x480.png", "grey-640x480.png", "rgba-640x480.png", "rgb16-400x300.ppm",
                  "grey16-512x384.pgm")


def imagemagick_jobs(src, out):
    def im(name, source, *options):
        target = out / f"{name}.tif"
        job(60, target, shell("convert", src / source, *MAGICK_STABLE, *options, target))

    for compression in ("None", "LZW", "Zip", "RLE", "JPEG"):
        im(f"rgb-{compression}", "rgb-640x480.png", "-compress", compression)
        im(f"grey-{compression}", "grey-640x480.png", "-compress", compression)
    im("rgb16", "rgb16-400x300.ppm", "-depth", "16", "-compress", "Zip")
    im("grey16", "grey16-512x384.pgm", "-depth", "16")
    im("grey16-lsb", "grey16-512x384.pgm", "-depth", "16", "-endian", "LSB")
    im("rgb16-msb", "rgb16-400x300.ppm", "-depth", "16", "-endian", "MSB", "-compress", "LZW")
    im("rgba-unassociated", "rgba-640x480.png", "-define", "tiff:alpha=unassociated")
    im("rgba-associated", "rgba-640x480.png", "-define", "tiff:alpha=associated", "-compress", "LZW")
    im("rgba-unspecified", "rgba-640x480.png", "-define", "tiff:alpha=unspecified")
    im("rgba16", "rgba-640x480.png", "-depth", "16", "-compress", "Zip")
    im("grey-alpha", "greyalpha-640x480.png", "-type", "GrayscaleAlpha")
    im("grey-alpha16", "greyalpha-640x480.png", "-type", "GrayscaleAlpha", "-depth", "16")
    im("tiled-64", "rgb-1001x777.png", "-define", "tiff:tile-geometry=64x64")
    im("tiled-256-grey", "grey-640x480.png", "-define", "tiff:tile-geometry=256x256", "-compress", "LZW")
    im("tiled-rgba", "rgba-640x480.png", "-define", "tiff:tile-geometry=128x128", "-compress", "Zip")
    im("planar", "rgb-640x480.png", "-interlace", "plane")
    im("planar-rgba", "rgba-640x480.png", "-interlace", "plane", "-compress", "LZW")
    im("planar16", "rgb16-400x300.ppm", "-interlace", "plane", "-depth", "16")
    im("strip-1row", "rgb-640x480.png", "-define", "tiff:rows-per-strip=1")
    im("strip-whole", "grey-640x480.png", "-define", "tiff:rows-per-strip=480")
    im("predictor", "rgb-1001x777.png", "-compress", "LZW", "-define", "tiff:predictor=2")
    im("predictor16", "grey16-512x384.pgm", "-depth", "16", "-compress", "Zip", "-define", "tiff:predictor=2")
    im("palette", "palette16-640x480.png", "-type", "Palette")
    im("bilevel-g4", "bilevel-640x480.png", "-compress", "Group4")
    im("bilevel-none", "bilevel-640x480.png", "-type", "Bilevel", "-compress", "None")
    im("cmyk", "rgb-640x480.png", "-colorspace", "CMYK")
    im("odd-size", "rgb-37x23.png", "-compress", "Zip")


def plain_pages(src, base):
    """tiffcp and the other libtiff tools read TIFF only: plain pages made by ImageMagick."""
    pages = {}
    for source in TIFFCP_SOURCES:
        page = base / (source.rsplit(".", 1)[0] + ".tif")
        subprocess.run(["convert", src / source, *MAGICK_STABLE, page], check=True)
        pages[page.stem] = page
    return pages


def tiffcp_jobs(pages, out):
    def tiffcp(name, page, *options):
        job(60, out / f"{name}.tif", shell("tiffcp", *options, page, out / f"{name}.tif"))

    for name, page in pages.items():
        # tiffcp splits interleaved samples into planes only at 8 bits.
        if "16-" not in name:
            tiffcp(f"{name}-separate", page, "-p", "separate")
            tiffcp(f"{name}-tiled-separate-lzw", page, "-p", "separate", "-t", "-w", "128", "-l", "32", "-c", "lzw:2")
        tiffcp(f"{name}-tiled-64", page, "-t", "-w", "64", "-l", "64")
        tiffcp(f"{name}-strip-1-zip", page, "-r", "1", "-c", "zip")
        tiffcp(f"{name}-big-endian-packbits", page, "-B", "-c", "packbits")
    tiffcp("rgb-jpeg", pages["rgb-640x480"], "-c", "jpeg:75")
    tiffcp("rgb-jpeg-ycbcr", pages["rgb-640x480"], "-c", "jpeg:r:90")
    tiffcp("grey-little-endian-none", pages["grey-640x480"], "-L", "-c", "none", "-r", "7")


def libtiff_tool_jobs(src, pages, base, out):
    raw = base / "grey-640x480.raw"
    raw.write_bytes((src / "grey-640x480.pgm").read_bytes()[-640 * 480:])
    for name, words in (
        ("ppm2tiff-rgb", ["ppm2tiff", "-c", "lzw", src / "rgb-640x480.ppm"]),
        ("ppm2tiff-grey16", ["ppm2tiff", "-c", "zip", src / "grey16-512x384.pgm"]),
        ("tiff2bw", ["tiff2bw", "-c", "lzw", pages["rgb-640x480"]]),
        ("tiffdither", ["tiffdither", "-c", "g4", pages["grey-640x480"]]),
        ("tiffcrop-rotated", ["tiffcrop", "-R", "90", pages["rgb-640x480"]]),
        ("tiffcrop-region", ["tiffcrop", "-U", "px", "-m", "10,20,30,40", pages["rgba-640x480"]]),
        ("raw2tiff-grey", ["raw2tiff", "-w", "640", "-l", "480", "-d", "byte", "-c", "packbits", raw]),
        ("tiffmedian", ["tiffmedian", "-C", "64", pages["rgb-640x480"]]),
    ):
        program, *options, source = words
        job(60, out / f"{name}.tif",
            in_folder(source.parent, shell(program, *options, source.name, out / f"{name}.tif")))


def gdal_jobs(src, out):
    def gdal(name, source, *options):
        target = out / f"{name}.tif"
        job(60, target, shell("gdal_translate", "-q", "-of", "GTiff", *options, src / source, target))

    def co(*settings):
        return [word for setting in settings for word in ("-co", setting)]

    gdal("rgb", "rgb-640x480.png")
    gdal("rgb-band", "rgb-640x480.png", *co("INTERLEAVE=BAND"))
    gdal("rgb-tiled", "rgb-1001x777.png", *co("TILED=YES", "BLOCKXSIZE=128", "BLOCKYSIZE=64"))
    gdal("rgb-tiled-band", "rgb-1001x777.png", *co("TILED=YES", "INTERLEAVE=BAND", "COMPRESS=DEFLATE"))
    gdal("rgb-minisblack", "rgb-640x480.png", *co("PHOTOMETRIC=MINISBLACK"))
    gdal("rgb-ycbcr-jpeg", "rgb-640x480.png", *co("COMPRESS=JPEG", "PHOTOMETRIC=YCBCR"))
    gdal("rgba", "rgba-640x480.png")
    gdal("rgba-alpha-yes", "rgba-640x480.png", *co("ALPHA=YES"))
    gdal("rgba-alpha-no", "rgba-640x480.png", *co("ALPHA=NO"))
    gdal("rgba-unassociated-band", "rgba-640x480.png", *co("ALPHA=UNASSOCIATED", "INTERLEAVE=BAND"))
    gdal("rgba-premultiplied", "rgba-640x480.png", *co("ALPHA=PREMULTIPLIED", "TILED=YES"))
    gdal("rgba-minisblack-alpha-no", "rgba-640x480.png", *co("ALPHA=NO", "PHOTOMETRIC=MINISBLACK"))
    gdal("rgba-minisblack-alpha-yes", "rgba-640x480.png", *co("ALPHA=YES", "PHOTOMETRIC=MINISBLACK"))
    gdal("rgba-rgb-alpha-no-band", "rgba-640x480.png", *co("ALPHA=NO", "PHOTOMETRIC=RGB", "INTERLEAVE=BAND"))
    gdal("grey", "grey-640x480.png")
    gdal("grey-alpha", "greyalpha-640x480.png")
    gdal("grey-alpha-no", "greyalpha-640x480.png", *co("ALPHA=NO"))
    gdal("grey-alpha-band-tiled", "greyalpha-640x480.png",
         *co("INTERLEAVE=BAND", "TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256"))
    gdal("grey16", "grey16-512x384.pgm", *co("COMPRESS=LZW", "PREDICTOR=2"))
    gdal("grey16-tiled", "grey16-512x384.pgm", *co("TILED=YES", "COMPRESS=DEFLATE"))
    gdal("rgb16", "rgb16-400x300.ppm")
    gdal("rgb16-band", "rgb16-400x300.ppm", *co("INTERLEAVE=BAND", "COMPRESS=PACKBITS"))
    gdal("rgb16-tiled", "rgb16-400x300.ppm", *co("TILED=YES", "BLOCKXSIZE=64", "BLOCKYSIZE=64"))
    gdal("grey-nbits-4", "grey-640x480.png", *co("NBITS=4"), "-scale", "0", "255", "0", "15")
    gdal("grey-nbits-12", "grey16-512x384.pgm", *co("NBITS=12"), "-scale", "0", "65535", "0", "4095")
    gdal("palette", "palette16-640x480.png")
    gdal("rgb-lzw-predictor", "rgb-1001x777.png", *co("COMPRESS=LZW", "PREDICTOR=2"))
    gdal("rgb-zstd", "rgb-640x480.png", *co("COMPRESS=ZSTD"))
    gdal("rgb-big-endian", "rgb-640x480.png", *co("ENDIANNESS=BIG"))
    gdal("rgb-five-bands", "rgba-640x480.png", "-b", "1", "-b", "2", "-b", "3", "-b", "4", "-b", "1",
         *co("PHOTOMETRIC=RGB"))


def main():
    work, out = arguments()
    src = work / "raster"
    magick_dir, tiffcp_dir, tools_dir, gdal_dir, tifffile_dir = folders(
        out / "tiff", "imagemagick", "tiffcp", "libtiff-tools", "gdal", "tifffile")
    (base,) = folders(work, "tiff-base")
    pages = plain_pages(src, base)
    imagemagick_jobs(src, magick_dir)
    tiffcp_jobs(pages, tiffcp_dir)
    libtiff_tool_jobs(src, pages, base, tools_dir)
    gdal_jobs(src, gdal_dir)
    job(120, tifffile_dir, shell("/usr/bin/python3", HERE / "tifffile_pages.py", src, tifffile_dir))


if __name__ == "__main__":
    main()
