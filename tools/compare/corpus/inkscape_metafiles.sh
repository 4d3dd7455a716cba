#!/bin/bash
# Usage: inkscape_metafiles.sh IN.svg OUT.emf OUT.wmf
# One Inkscape start writes both metafiles; it names them after its input, so the input
# is linked into a private folder under a fixed name.
set -u
input=$(realpath "$1")
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
ln -s "$input" "$folder/drawing.svg"
inkscape --export-type=emf,wmf "$folder/drawing.svg" >/dev/null 2>&1
wrote=1
for kind in emf wmf; do
  target=$2
  [ "$kind" = wmf ] && target=$3
  if [ -s "$folder/drawing.$kind" ]; then
    mv "$folder/drawing.$kind" "$target"
    wrote=0
  fi
done
exit $wrote
