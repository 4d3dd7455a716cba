#!/usr/bin/env bash
# Made once with Inkscape 1.2.2 (Debian); not run by the build or CI.
# A small drawing on its page with two filled rectangles a million pixels off
# it, which Inkscape writes as they are (some 12.5 million units away).
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/inkscape-offpage.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="100" height="75" viewBox="0 0 100 75">
  <rect x="0" y="0" width="100" height="75" fill="#f0e8d0"/>
  <rect x="10" y="10" width="60" height="40" fill="#2050c0"/>
  <circle cx="70" cy="45" r="20" fill="#e03020"/>
  <rect x="-1000000" y="-1000000" width="200" height="100" fill="#20a040"/>
  <rect x="1000000" y="30" width="50" height="50" fill="#806010"/>
</svg>
SVG
inkscape --export-type=emf --export-filename="$PWD/inkscape-offpage.emf" "$work/inkscape-offpage.svg"
inkscape --export-type=wmf --export-filename="$PWD/inkscape-offpage.wmf" "$work/inkscape-offpage.svg"
