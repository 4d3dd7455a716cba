#!/usr/bin/python3
"""Usage: metafile_jobs.py WORK OUT SLOTS

Prints the jobs of the metafile part of the corpus. WORK holds the generated
drawings, plots and documents; OUT/metafile gets one folder per producer and format.
"""
from pathlib import Path

from jobs_common import HERE, arguments, folders, in_folder, job, safe_name, shell

# gnuplot's emf terminal as users set it: colour or monochrome, butt or rounded ends,
# a base line width, and sizes from a small inline plot to a wide page.
GNUPLOT_TERMINALS = {
    "colour-1024x768": "emf color enhanced size 1024,768 font 'Arial,12'",
    "mono-dashed-640x480": "emf monochrome dashed rounded size 640,480 font 'Times,10'",
    "colour-lw2-1600x1200": "emf color butt linewidth 2 size 1600,1200 font 'Arial,16'",
}
OPENCLIPART = Path("/usr/share/openclipart/svg")
AUSTRALIA = OPENCLIPART / "geography/australia-outline-without-boundaries.svg"
# Every n-th drawing in name order: a given package version always yields the same sample.
OPENCLIPART_STRIDE = 32
OPENCLIPART_LARGEST = 1500 * 1024
LIBREOFFICE_BATCH = 6
# What soffice_metafiles.sh allows a document in one start.
LIBREOFFICE_SECONDS_PER_DOCUMENT = 90


def gnuplot_jobs(work, out):
    emf_dir, pstoedit_dir, fig2dev_dir = folders(out, "gnuplot-emf", "pstoedit-emf", "fig2dev-emf")
    (intermediate,) = folders(work, "gnuplot-intermediate")
    for script in sorted((work / "gnuplot").glob("*.gp")):
        name = script.stem
        for label, terminal in GNUPLOT_TERMINALS.items():
            target = emf_dir / f"{name}-{label}.emf"
            job(120, target, shell("gnuplot", "-e", f"set term {terminal}; set output '{target}'", script))
        for suffix, terminal, driver in (
            ("", "postscript eps color solid lw 2 font 'Helvetica,14'", "emf"),
            ("-oo", "postscript eps monochrome dashed font 'Times-Roman,10'", "emf:-OO"),
        ):
            eps = intermediate / f"{name}{suffix}.eps"
            target = pstoedit_dir / f"{name}{suffix}.emf"
            job(120, target, shell("gnuplot", "-e", f"set term {terminal}; set output '{eps}'", script)
                + " && " + shell("pstoedit", "-f", driver, eps, target))
        fig = f"{name}.fig"
        target = fig2dev_dir / f"gnuplot-{name}.emf"
        job(120, target, in_folder(intermediate, shell(
            "gnuplot", "-e", f"set term fig color linewidth 2 fontsize 12; set output '{fig}'", script)
            + " && " + shell("fig2dev", "-L", "emf", fig, target)))


def fig2dev_jobs(work, out):
    (fig2dev_dir,) = folders(out, "fig2dev-emf")
    for drawing in sorted((work / "fig").glob("*.fig")):
        for suffix, magnification in (("", "1"), ("-x2", "2")):
            target = fig2dev_dir / f"{drawing.stem}{suffix}.emf"
            job(60, target, in_folder(drawing.parent, shell("fig2dev", "-L", "emf", "-m", magnification,
                                                            drawing.name, target)))


def inkscape_job(drawing, emf, wmf):
    job(120, [emf, wmf], shell(HERE / "inkscape_metafiles.sh", drawing, emf, wmf))


def inkscape_jobs(work, out):
    emf_dir, wmf_dir = folders(out, "inkscape-emf", "inkscape-wmf")
    for drawing in sorted((work / "svg").glob("*.svg")):
        inkscape_job(drawing, emf_dir / f"{drawing.stem}.emf", wmf_dir / f"{drawing.stem}.wmf")
    if not OPENCLIPART.is_dir():
        return
    emf_dir, wmf_dir = folders(out, "inkscape-openclipart-emf", "inkscape-openclipart-wmf")
    clipart = sorted(str(p.relative_to(OPENCLIPART)) for p in OPENCLIPART.rglob("*.svg")
                     if p.stat().st_size < OPENCLIPART_LARGEST)
    sample = clipart[::OPENCLIPART_STRIDE]
    if AUSTRALIA.is_file():
        sample.insert(0, str(AUSTRALIA.relative_to(OPENCLIPART)))
    for relative in dict.fromkeys(sample):
        name = safe_name(relative)[: -len(".svg")]
        inkscape_job(OPENCLIPART / relative, emf_dir / f"{name}.emf", wmf_dir / f"{name}.wmf")


def libreoffice_jobs(work, out, slots):
    emf_dir, wmf_dir = folders(out, "libreoffice-emf", "libreoffice-wmf")
    (profiles,) = folders(work, "soffice")
    # Its own documents, and SVG drawings of the kinds it treats apart: gradients, text,
    # clipping, dashes, many shapes and long paths.
    svg = work / "svg"
    inputs = sorted((work / "fodg").glob("*.fodg"))
    for pattern in ("gradients-*", "text-*", "clip-*", "shapes-*", "strokes-w*-dashed", "walk-3000-w*",
                    "spiral-3000-w*", "long-strokes-*"):
        inputs += sorted(svg.glob(f"{pattern}.svg"))[::2]
    # Enough documents a start to spread its cost, and batches enough to keep every slot busy.
    batch = max(1, min(LIBREOFFICE_BATCH, -(-len(inputs) // slots)))
    for first in range(0, len(inputs), batch):
        documents = inputs[first:first + batch]
        outputs = [folder / f"{d.stem}.{kind}" for d in documents for folder, kind in ((emf_dir, "emf"), (wmf_dir, "wmf"))]
        # Each format: the batch's start, then in the worst case one start a document.
        worst = 2 * (30 + 2 * LIBREOFFICE_SECONDS_PER_DOCUMENT * len(documents)) + 60
        job(worst, outputs,
            shell(HERE / "soffice_metafiles.sh", profiles, slots, LIBREOFFICE_SECONDS_PER_DOCUMENT, emf_dir, wmf_dir,
                  *documents))


def main():
    work, out, slots = arguments()
    slots = int(slots)
    out = out / "metafile"
    gnuplot_jobs(work, out)
    fig2dev_jobs(work, out)
    inkscape_jobs(work, out)
    libreoffice_jobs(work, out, slots)


if __name__ == "__main__":
    main()
