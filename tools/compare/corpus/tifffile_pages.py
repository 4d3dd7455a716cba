#!/usr/bin/python3
"""Usage: tifffile_pages.py SOURCES OUT

Writes TIFF pages with tifffile, the writer that lets a page carry any list of
extra samples: grey or RGB with associated, unassociated or unspecified extras,
8 and 16 bit, tiled or stripped, interleaved or planar.
"""
import sys
from pathlib import Path

import numpy
import tifffile
from PIL import Image


def load(path):
    return numpy.asarray(Image.open(path))


def pages(sources):
    rgb = load(sources / "rgb-640x480.png")
    grey = load(sources / "grey-640x480.png")
    alpha = load(sources / "rgba-640x480.png")[:, :, 3]
    ramp = numpy.broadcast_to(numpy.arange(640, dtype=numpy.uint8)[None, :] // 3, grey.shape)
    wide = lambda a: a.astype(numpy.uint16) * 257  # noqa: E731

    yield "grey", grey, dict(photometric="minisblack")
    yield "grey16", wide(grey), dict(photometric="minisblack")
    yield "rgb", rgb, dict(photometric="rgb")
    yield "rgb16-planar", wide(numpy.moveaxis(rgb, 2, 0)), dict(photometric="rgb", planarconfig="separate")
    yield "grey-unassalpha", numpy.dstack([grey, alpha]), dict(photometric="minisblack", extrasamples=["unassalpha"])
    yield "grey-assocalpha", numpy.dstack([grey, alpha]), dict(photometric="minisblack", extrasamples=["assocalpha"])
    yield "grey-unspecified", numpy.dstack([grey, ramp]), dict(photometric="minisblack", extrasamples=["unspecified"])
    yield "grey-unassalpha-unspecified", numpy.dstack([grey, alpha, ramp]), dict(
        photometric="minisblack", extrasamples=["unassalpha", "unspecified"])
    yield "grey-unspecified-unassalpha", numpy.dstack([grey, ramp, alpha]), dict(
        photometric="minisblack", extrasamples=["unspecified", "unassalpha"])
    yield "grey16-unassalpha-unspecified-planar", wide(numpy.stack([grey, alpha, ramp])), dict(
        photometric="minisblack", planarconfig="separate", extrasamples=["unassalpha", "unspecified"])
    yield "grey-three-unspecified", numpy.dstack([grey, ramp, alpha, ramp]), dict(
        photometric="minisblack", extrasamples=["unspecified"] * 3)
    yield "rgb-unassalpha", numpy.dstack([rgb, alpha]), dict(photometric="rgb", extrasamples=["unassalpha"])
    yield "rgb-assocalpha-tiled", numpy.dstack([rgb, alpha]), dict(
        photometric="rgb", extrasamples=["assocalpha"], tile=(64, 64))
    yield "rgb-unassalpha-unspecified", numpy.dstack([rgb, alpha, ramp]), dict(
        photometric="rgb", extrasamples=["unassalpha", "unspecified"])
    yield "rgb-unspecified-unassalpha-planar", numpy.stack([*numpy.moveaxis(rgb, 2, 0), ramp, alpha]), dict(
        photometric="rgb", planarconfig="separate", extrasamples=["unspecified", "unassalpha"])
    yield "rgb16-unassalpha-tiled-planar", wide(numpy.stack([*numpy.moveaxis(rgb, 2, 0), alpha])), dict(
        photometric="rgb", planarconfig="separate", extrasamples=["unassalpha"], tile=(128, 128))
    yield "grey-tiled-zlib", grey, dict(photometric="minisblack", tile=(32, 48), compression="zlib")
    yield "rgb-strips-16-zlib", rgb, dict(photometric="rgb", rowsperstrip=16, compression="zlib")
    yield "grey16-strips-1", wide(grey), dict(photometric="minisblack", rowsperstrip=1)
    yield "rgb-big-endian", rgb, dict(photometric="rgb", byteorder=">")


def main():
    sources, out = Path(sys.argv[1]), Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    for name, data, options in pages(sources):
        try:
            tifffile.imwrite(out / f"{name}.tif", data, metadata=None, **options)
        except Exception as error:  # one page tifffile cannot write does not spoil the others
            print(f"skipped {name}: {error}", file=sys.stderr)


if __name__ == "__main__":
    main()
