#!/bin/bash
# Usage: tools/compare/make_corpus.sh OUT [-j JOBS]
#
# Fills OUT with pictures written by real producers, for comparing two builds of the
# image library (tools/compare): metafiles from gnuplot, LibreOffice, Inkscape, fig2dev
# and pstoedit; JPEG 2000 from opj_compress, ImageMagick and GDAL; TIFF from
# ImageMagick, libtiff's tools, GDAL and tifffile; icons and cursors from icotool,
# ImageMagick and Pillow. Files go to OUT/<format>/<producer>/; the same producer
# versions write the same bytes on every run. Producers come from Debian and are
# installed when missing (as root). A file a producer fails on, or takes longer than
# its job's limit for, is left out and listed at the end.
#
# No Debian package writes camera-raw (DNG) files, so the corpus has none.
set -euo pipefail

usage() {
  echo "usage: $0 OUT [-j JOBS]" >&2
  exit 2
}
[ $# -ge 1 ] || usage
out=$1
shift
jobs=4
while [ $# -gt 0 ]; do
  case $1 in
    -j) jobs=${2:?}; shift 2 ;;
    *) usage ;;
  esac
done

here=$(cd "$(dirname "$0")" && pwd)
corpus=$here/corpus
started=$(date +%s)

packages=(
  gnuplot-nox inkscape libreoffice-draw libreoffice-core fig2dev pstoedit openclipart-svg
  libopenjp2-tools imagemagick libtiff-tools gdal-bin python3-tifffile python3-numpy python3-pil
  icoutils fonts-dejavu-core fonts-liberation
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f '${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=900 "${missing[@]}" >/dev/null ||
    { apt-get update -q >/dev/null && apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=900 "${missing[@]}" >/dev/null; }
fi

# The producers run side by side: one thread each, and no display for any of them.
export MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1 GDAL_NUM_THREADS=1
# GDAL would leave an .aux.xml beside some of its files.
export GDAL_PAM_ENABLED=NO
unset DISPLAY
export LC_ALL=C.UTF-8 TZ=UTC SOURCE_DATE_EPOCH=0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
out=$(cd "$out" && pwd)

/usr/bin/python3 "$corpus/svg_drawings.py" "$work/svg"
/usr/bin/python3 "$corpus/fig_drawings.py" "$work/fig"
/usr/bin/python3 "$corpus/draw_documents.py" "$work/fodg"
/usr/bin/python3 "$corpus/gnuplot_plots.py" "$work/gnuplot"
/usr/bin/python3 "$corpus/raster_sources.py" "$work/raster"

{
  /usr/bin/python3 "$corpus/metafile_jobs.py" "$work" "$out" "$jobs"
  /usr/bin/python3 "$corpus/jpeg2000_jobs.py" "$work" "$out"
  /usr/bin/python3 "$corpus/tiff_jobs.py" "$work" "$out"
  /usr/bin/python3 "$corpus/icon_jobs.py" "$work" "$out"
} >"$work/jobs.txt"
# The slowest jobs (long Inkscape and LibreOffice runs) start first, so the run does not
# end on one of them alone.
sort -t$'\t' -k1,1nr -s "$work/jobs.txt" >"$work/jobs-sorted.txt"
echo "running $(wc -l <"$work/jobs.txt") jobs, $jobs at a time"
xargs -a "$work/jobs-sorted.txt" -d '\n' -n 1 -P "$jobs" bash "$corpus/run_job.sh" | sort >"$work/skipped.txt"

echo
echo "files per folder in $out:"
find "$out" -type f -printf '%h\n' | sed "s|^$out/||" | sort | uniq -c | awk '{printf "%6d  %s\n", $1, $2}'
echo "$(find "$out" -type f | wc -l) files, $(du -sh "$out" | cut -f1)"
if [ -s "$work/skipped.txt" ]; then
  echo
  echo "left out ($(wc -l <"$work/skipped.txt")):"
  cat "$work/skipped.txt"
fi
echo "took $(( $(date +%s) - started )) s"
