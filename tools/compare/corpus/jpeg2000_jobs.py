#!/usr/bin/python3
"""Usage: jpeg2000_jobs.py WORK OUT

Prints the jobs for JPEG 2000 streams from opj_compress, ImageMagick and GDAL, made
from the source pictures in WORK/raster (all under 4 megapixels).
"""
from jobs_common import arguments, folders, job, shell

CODE_BLOCKS = ("4,4", "8,8", "16,16", "32,32", "64,64", "4,64", "64,4", "8,128", "128,8", "32,16")


def poc_entries(resolutions, components, order, last_resolution_whole=False):
    """One progression change per resolution and component, as a page's encoder may list them.

    With last_resolution_whole, the last resolution takes one change for all components,
    which gives lists of other lengths that still reach every packet.
    """
    split = resolutions - 1 if last_resolution_whole else resolutions
    entries = [f"T1={r},{c},1,{r + 1},{c + 1},{order}" for r in range(split) for c in range(components)]
    if last_resolution_whole:
        entries.append(f"T1={split},0,1,{resolutions},{components},{order}")
    return "/".join(entries)


def opj_compress_jobs(src, out):
    def opj(name, source, extension, *options):
        target = out / f"{name}.{extension}"
        job(120, target, shell("opj_compress", "-i", src / source, "-o", target, *options))

    for size in CODE_BLOCKS:
        label = size.replace(",", "x")
        opj(f"cblk-{label}-rgb", "rgb-640x480.png", "j2k", "-b", size)
        opj(f"cblk-{label}-grey", "grey-640x480.pgm", "j2k", "-b", size)
        opj(f"cblk-{label}-layers", "grey-640x480.pgm", "jp2", "-b", size, "-r", "60,20,5")
    # One size for each resolution: given once, opj_compress halves it per resolution down to
    # a size the format has no code for.
    opj("precincts-16", "rgb-640x480.png", "j2k", "-c", ",".join(["[16,16]"] * 6), "-b", "8,8")
    opj("precincts-descending", "rgb-640x480.png", "jp2", "-c", "[256,256],[128,128],[64,64],[32,32],[16,16]",
        "-b", "16,16")
    opj("precincts-rpcl", "rgb-1001x777.png", "j2k", "-c", "[64,64],[32,32]", "-p", "RPCL", "-b", "32,32",
        "-r", "40,10")
    opj("precincts-sop-eph", "rgb-640x480.png", "j2k", "-c", "[32,32]", "-SOP", "-EPH", "-r", "30,10,1")

    opj("poc-18-page", "page-2000x1500.png", "j2k", "-c", ",".join(["[16,16]"] * 6),
        "-POC", poc_entries(6, 3, "LRCP"))
    opj("poc-30-page-n10", "page-2000x1500.png", "j2k", "-n", "10", "-POC", poc_entries(10, 3, "RLCP"))
    opj("poc-9-2048", "rgb-2048x1536.png", "j2k", "-n", "3", "-POC", poc_entries(3, 3, "LRCP"))
    opj("poc-16-2048", "rgb-2048x1536.png", "jp2", "-n", "6", "-POC", poc_entries(6, 3, "CPRL", True))
    opj("poc-31-2048", "rgb-2048x1536.png", "j2k", "-n", "11", "-POC", poc_entries(11, 3, "RPCL", True))
    opj("poc-4-tiles", "rgb-1001x777.png", "j2k", "-t", "256,256", "-n", "4", "-r", "20,5",
        "-POC", "T1=0,0,2,4,3,RLCP/T1=0,0,1,4,3,PCRL")

    for layers in ("80,40,20,10", "100,50,25,12,6,3,1", "30,10", "2"):
        opj(f"layers-{layers.replace(',', '-')}", "rgb-640x480.png", "j2k", "-r", layers)
    opj("layers-psnr", "rgb-1001x777.png", "jp2", "-q", "30,40,50")
    opj("layers-irreversible", "rgb-640x480.png", "jp2", "-I", "-r", "20,10,5")
    for resolutions in (1, 2, 3, 5, 8):
        opj(f"resolutions-{resolutions}", "rgb-640x480.png", "j2k", "-n", resolutions)

    opj("tiles-128", "rgb-640x480.png", "j2k", "-t", "128,128")
    opj("tiles-256-tp-r", "rgb-1001x777.png", "j2k", "-t", "256,256", "-TP", "R", "-r", "20,5")
    opj("tiles-64-tp-c", "rgb-640x480.png", "j2k", "-t", "64,64", "-TP", "C", "-b", "16,16")
    opj("tiles-200x150-offsets", "rgb-1001x777.png", "jp2", "-t", "200,150", "-d", "17,9", "-T", "5,3")
    opj("tiles-tlm-plt", "rgb-1001x777.png", "j2k", "-t", "300,300", "-TLM", "-PLT")

    # -M: 1 bypass, 2 reset, 4 terminate every pass (TERMALL), 8 vertically causal,
    # 16 predictable termination, 32 segmentation symbols.
    for mode in (1, 2, 4, 8, 16, 32, 5, 63):
        opj(f"mode-{mode}", "rgb-640x480.png", "j2k", "-M", mode, "-r", "20,5")
    opj("mode-termall-40-layers", "rgb-640x480.png", "j2k", "-M", "4", "-r", ",".join(map(str, range(200, 43, -4))))
    opj("mode-termall-cblk-4", "grey-640x480.pgm", "j2k", "-M", "4", "-b", "4,4", "-r", "40,10")
    for order in ("LRCP", "RLCP", "RPCL", "PCRL", "CPRL"):
        opj(f"order-{order}", "rgb-1001x777.png", "j2k", "-p", order, "-r", "30,10", "-c", "[64,64]")

    opj("grey16", "grey16-512x384.pgm", "j2k")
    opj("grey16-irreversible", "grey16-512x384.pgm", "jp2", "-I", "-r", "10")
    opj("rgb16", "rgb16-400x300.ppm", "jp2", "-r", "40,10")
    opj("rgba", "rgba-640x480.png", "jp2")
    opj("grey-alpha", "greyalpha-640x480.png", "jp2", "-r", "20")
    opj("no-mct", "rgb-640x480.png", "j2k", "-mct", "0")
    opj("roi", "rgb-640x480.png", "j2k", "-ROI", "c=0,U=3", "-r", "40")
    opj("tiny", "rgb-37x23.png", "j2k", "-n", "2", "-b", "4,4")
    opj("subsampled", "rgb-640x480.png", "j2k", "-s", "2,2")
    opj("comment", "rgb-640x480.png", "jp2", "-C", "made by the corpus script")


def imagemagick_jobs(src, out):
    def im(name, source, extension, *options):
        target = out / f"{name}.{extension}"
        job(120, target, shell("convert", src / source, *options, target))

    im("default", "rgb-640x480.png", "jp2")
    im("quality-40", "rgb-640x480.png", "j2k", "-quality", "40")
    im("grey", "grey-640x480.png", "jp2", "-quality", "75")
    im("grey16", "grey16-512x384.pgm", "jp2", "-depth", "16")
    im("rgba", "rgba-640x480.png", "jp2")
    im("resolutions-3", "rgb-1001x777.png", "jpc", "-define", "jp2:number-resolutions=3")
    im("order-rpcl", "rgb-1001x777.png", "j2k", "-define", "jp2:progression-order=RPCL", "-quality", "60")
    im("psnr-layers", "rgb-640x480.png", "jp2", "-define", "jp2:quality=25,35,45")
    im("rate", "rgb-640x480.png", "j2c", "-define", "jp2:rate=0.05")
    im("palette", "palette16-640x480.png", "jp2")


def gdal_jobs(src, out):
    def gdal(name, source, extension, *options):
        target = out / f"{name}.{extension}"
        job(120, target, shell("gdal_translate", "-q", "-of", "JP2OpenJPEG", *options, src / source, target))

    gdal("default", "rgb-640x480.png", "jp2")
    gdal("reversible", "rgb-640x480.png", "jp2", "-co", "REVERSIBLE=YES", "-co", "QUALITY=100")
    gdal("quality-25", "rgb-1001x777.png", "jp2", "-co", "QUALITY=25")
    gdal("tiles-256", "rgb-1001x777.png", "jp2", "-co", "BLOCKXSIZE=256", "-co", "BLOCKYSIZE=256")
    gdal("codestream", "rgb-640x480.png", "j2k", "-co", "CODEC=J2K", "-co", "QUALITY=40")
    gdal("resolutions-2", "rgb-640x480.png", "jp2", "-co", "RESOLUTIONS=2")
    gdal("order-rpcl", "rgb-1001x777.png", "jp2", "-co", "PROGRESSION=RPCL", "-co", "PRECINCTS={64,64},{32,32}")
    gdal("sop-eph", "rgb-640x480.png", "j2k", "-co", "CODEC=J2K", "-co", "SOP=YES", "-co", "EPH=YES")
    gdal("ycbcr420", "rgb-640x480.png", "jp2", "-co", "YCBCR420=YES")
    gdal("cblk-16x16", "rgb-640x480.png", "jp2", "-co", "CODEBLOCK_WIDTH=16", "-co", "CODEBLOCK_HEIGHT=16")
    gdal("cblk-style", "rgb-640x480.png", "jp2", "-co", "CODEBLOCK_STYLE=BYPASS,TERMALL,SEGSYM", "-co", "QUALITY=30")
    gdal("rgba", "rgba-640x480.png", "jp2", "-co", "REVERSIBLE=YES")
    gdal("grey-alpha", "greyalpha-640x480.png", "jp2")
    gdal("grey16", "grey16-512x384.pgm", "jp2", "-co", "REVERSIBLE=YES")
    gdal("nbits-12", "grey16-512x384.pgm", "jp2", "-co", "NBITS=12", "-scale", "0", "65535", "0", "4095")


def main():
    work, out = arguments()
    src = work / "raster"
    opj_dir, magick_dir, gdal_dir = folders(out / "jpeg2000", "opj_compress", "imagemagick", "gdal")
    opj_compress_jobs(src, opj_dir)
    imagemagick_jobs(src, magick_dir)
    gdal_jobs(src, gdal_dir)


if __name__ == "__main__":
    main()
